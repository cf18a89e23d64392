// om_make_example <output folder>: writes the artist files of the shipped
// example into the folder (made when missing): example.psk, a small skinned
// model, and example.psa, its animations.
//
// Exit status 0 when both files were written; 1 when they cannot be (with the
// system's reason; neither file is changed then, and no folder made for them
// stays); 2 for a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "actorx_writer.h"
#include "command_line.h"
#include "example_animations.h"
#include "example_model.h"
#include "orl_output_file.h"
#include "output_path.h"

namespace {

const char kVersion[] = "om_make_example 1.0\n";
const char kUsage[] = "Usage: om_make_example <output folder>\n";
const char kHelp[] =
    "Writes the artist files of the shipped example into the folder, which is\n"
    "made when missing: example.psk (a small skinned model with two materials)\n"
    "and example.psa (its animations sway and nod). Files of those names are\n"
    "replaced.\n"
    "\n"
    "Options:\n"
    "  -h, --help       show this help\n"
    "  --version        show the program's version\n"
    "\n"
    "Example:\n"
    "  om_make_example . && omedia example.oms\n";

const om::tools::ToolText kTool = {"om_make_example", kVersion, kUsage, kHelp, "output folder"};

struct ArtistFile {
  std::string path;
  std::vector<uint8_t> bytes;
};

int CouldNotWrite(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "om_make_example: could not write %s: %s\n", path.c_str(), reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  om::tools::CommandLine line(kTool, argc, argv);
  int status = 0;
  while (line.Next())
    if (!line.TakeOtherWord(&status)) return status;
  if (!line.Input()) return line.NoInputError();
  const std::string folder = line.Input();

  const ArtistFile files[] = {{folder + "/example.psk", om::actorx::PskFileBytes(ExampleModel())},
                              {folder + "/example.psa", om::actorx::PsaFileBytes(ExampleAnimations(ExampleModel()))}};
  om::tools::OutputFolders folders;
  std::string error;
  if (!folders.Make(folder, &error)) return CouldNotWrite(files[0].path, error);
  // Both files go to temporary files before either replaces what was there;
  // a failed write is reported by Commit with its reason.
  OXP::OutputFile outputs[] = {OXP::OutputFile(files[0].path), OXP::OutputFile(files[1].path)};
  for (int i = 0; i < 2; ++i) {
    if (!outputs[i].Open(&error)) return CouldNotWrite(files[i].path, error);
    outputs[i].Write(files[i].bytes.data(), files[i].bytes.size());
  }
  for (int i = 0; i < 2; ++i)
    if (!outputs[i].Commit(&error)) return CouldNotWrite(files[i].path, error);
  folders.Keep();
  for (const ArtistFile& file : files) std::printf("Wrote %s\n", file.path.c_str());
  return 0;
}
