// ompreview <model.dpm> -o <sheet.png> [options]: draws a contact sheet of a
// DPM model's frames as a PNG file, so a conversion can be looked at right
// after the build.
//
// Exit status 0 when the sheet was written; 1 when the model cannot be read
// or drawn, or the PNG cannot be written (no PNG is written then, and no
// folder made for it stays), also when the PNG would replace the model; 2 for
// a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "contact_sheet.h"
#include "dpm_checks.h"
#include "dpm_reader.h"
#include "error_report.h"
#include "frame_selection.h"
#include "orl_output_file.h"
#include "output_path.h"
#include "png_output.h"
#include "whole_file.h"

namespace {

// Reads the command line into sheet options, then reads and checks the model, chooses its frames,
// draws the contact sheet, encodes it as PNG and writes it, and each step runs only when the one
// before it succeeded. The frame list stays raw text until the model is loaded, because names in
// it are matched against the model's frames. The output's folders and file are touched only after
// drawing and encoding have both succeeded.
const char kVersion[] = "ompreview 1.0\n";
const char kUsage[] =
    "Usage: ompreview <model.dpm> -o <sheet.png> [--frames LIST] [--size WxH]\n"
    "                 [--view VIEW] [--up z|y]\n";
const char kHelp[] =
    "Draws the frames of a DPM model as a contact sheet: one labelled tile per\n"
    "frame, all at one scale, written as a PNG file.\n"
    "\n"
    "Options:\n"
    "  -o FILE          the PNG file to write (required; missing folders are made)\n"
    "  --frames LIST    frames to show, at most 256: indices, ranges and animation\n"
    "                   names as stored or as the .qh file names them, e.g.\n"
    "                   0,10-20,97 or run (default: the base frame and up to 15\n"
    "                   frames spread evenly over the rest)\n"
    "  --size WxH       sheet size in pixels, each from 16 to 8192 (default\n"
    "                   1024x1024)\n"
    "  --view VIEW      where the camera looks from: front (+x, the default),\n"
    "                   back (-x), side (+y), top (from above) or three-quarter\n"
    "                   (from +x +y, above); or the model's axis +x, -x, +y, -y,\n"
    "                   +z or -z. front, back and side keep the up axis up.\n"
    "  --up z|y         the model's up axis (default z); named views are taken\n"
    "                   around the model stood up\n"
    "  -h, --help       show this help\n"
    "  --version        show the program's version\n"
    "\n"
    "Example:\n"
    "  ompreview example.dpm -o example.png --frames 0,nod\n";

const om::tools::ToolText kTool = {"ompreview", kVersion, kUsage, kHelp, "model"};

// Accepts exactly WIDTHxHEIGHT. sscanf must match two numbers and nothing after them: "1024x768"
// returns 2 and passes, but "1024x768px" also fills end, returns 3 and fails. The 5-digit fields
// make "123456x16" stop after 12345 and miss the 'x'.
bool ParseSize(const std::string& text, int* width, int* height) {
  unsigned w = 0, h = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%5ux%5u%c", &w, &h, &end) != 2) return false;
  // Both sides must lie in 16..8192, and width and height are written only when both pass.
  if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// Maps a --view word to a View by exact, case-sensitive match against the table; on false, *view
// is left unchanged.
bool ParseView(const std::string& text, om::preview::View* view) {
  using om::preview::View;
  const struct {
    const char* name;
    View view;
  } views[] = {{"front", View::kFront},   {"back", View::kBack},   {"side", View::kSide}, {"top", View::kTop},
               {"three-quarter", View::kThreeQuarter},             {"+x", View::kPlusX},  {"-x", View::kMinusX},
               {"+y", View::kPlusY},      {"-y", View::kMinusY},   {"+z", View::kPlusZ},  {"-z", View::kMinusZ}};
  for (const auto& entry : views)
    if (text == entry.name) {
      *view = entry.view;
      return true;
    }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const char* output = nullptr;
  const char* frameList = nullptr;
  om::preview::SheetOptions options;
  om::tools::CommandLine line(kTool, argc, argv);
  int status = 0;
  while (line.Next()) {
    const std::string& arg = line.Word();
    // Every option that needs a value is taken here, so a missing value gives the same kind of
    // message for each of them.
    if (arg == "-o" || arg == "--frames" || arg == "--size" || arg == "--view" || arg == "--up") {
      const char* valueText = line.TakeValue();
      if (!valueText) return line.UsageError(arg + " needs a value");
      const std::string value = valueText;
      if (arg == "-o") {
        output = valueText;
      } else if (arg == "--frames") {
        // Only stored for now; it is parsed after the model is read, since names in it are matched
        // against the model's frames.
        frameList = valueText;
      } else if (arg == "--size") {
        if (!ParseSize(value, &options.width, &options.height))
          return line.UsageError("--size takes WxH, each from 16 to 8192 pixels: " + value);
      } else if (arg == "--view") {
        if (!ParseView(value, &options.view)) return line.UsageError("unknown view " + value);
      } else if (value == "z" || value == "y") {
        options.up = value == "z" ? om::preview::UpAxis::kZ : om::preview::UpAxis::kY;
      } else {
        return line.UsageError("--up takes z or y: " + value);
      }
    } else if (!line.TakeOtherWord(&status)) {
      return status;
    }
  }
  const char* input = line.Input();
  if (!input) return line.NoInputError();
  if (!output) return line.UsageError("no output file given (-o sheet.png)");
  // Checked before the model is read, so the model file is never overwritten. As the tests show,
  // ./ spellings and hard links to the model are caught too.
  if (om::tools::IsSameFile(input, output)) {
    std::fprintf(stderr, "ompreview: could not write %s: it is the model being drawn\n", output);
    return 1;
  }

  std::vector<uint8_t> bytes;
  om::Error readError;
  if (!om::dpm::ReadWholeFile(input, &bytes, &readError)) {
    om::tools::ReportError("ompreview", readError);
    return 1;
  }
  std::string error;
  om::dpm::Model model;
  om::dpm::ReadError modelError;
  if (!om::dpm::ReadModel(bytes.data(), bytes.size(), &model, &modelError)) {
    // The reader's error is kept, but its headline and file are replaced so the report names the
    // input path.
    om::Error failure = modelError;
    failure.what = std::string("Could not read ") + input;
    failure.where.file = input;
    om::tools::ReportError("ompreview", failure);
    return 1;
  }
  const om::dpm::CheckReport report = om::dpm::CheckModel(model);
  if (!report.Drawable()) {
    // At most one line is printed: the first finding that is neither a weight-sum nor a
    // zero-pose-matrix one.
    for (const om::dpm::Finding& finding : report.findings)
      if (finding.kind != om::dpm::Violation::kWeightSum && finding.kind != om::dpm::Violation::kZeroPoseMatrix) {
        std::fprintf(stderr, "ompreview: %s: cannot be drawn: %s\n", input, finding.text.c_str());
        break;
      }
    return 1;
  }
  // Refused before frames are chosen, so neither ParseFrameList nor DefaultFrames sees a model
  // without frames.
  if (model.frames.empty()) {
    std::fprintf(stderr, "ompreview: %s: the model has no frames\n", input);
    return 1;
  }
  if (frameList) {
    // A bad list counts as a command-line mistake, even though it can only be judged after the
    // model is read.
    if (!om::preview::ParseFrameList(frameList, model, &options.frames, &error)) return line.UsageError(error);
  } else {
    // With 17 frames this gives frame 0 and then every frame up to 16 except frame 8.
    options.frames = om::preview::DefaultFrames(static_cast<uint32_t>(model.frames.size()));
  }
  // Runs only after options.frames is filled, so it sees the final selection as well as the size.
  if (!om::preview::CheckSheetSize(options, &error)) return line.UsageError(error);

  om::preview::Image image;
  std::vector<uint8_t> png;
  // Drawing and encoding share one error string; || stops at the first failure, so the message
  // printed is that step's.
  if (!om::preview::DrawContactSheet(model, options, &image, &error) || !om::preview::EncodePng(image, &png, &error)) {
    std::fprintf(stderr, "ompreview: %s: %s\n", input, error.c_str());
    return 1;
  }
  om::tools::OutputFolders folders;
  // Missing folders are made first. If either step fails, Keep is never reached, so the folders
  // made here are not kept.
  if (!folders.MakeFor(output, &error) || !OXP::WriteFileAtomically(output, png.data(), png.size(), &error)) {
    std::fprintf(stderr, "ompreview: could not write %s: %s\n", output, error.c_str());
    return 1;
  }
  folders.Keep();
  return 0;
}
