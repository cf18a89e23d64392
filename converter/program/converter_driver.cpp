/*
 * Runs the converter from the command line. RunCommandLine checks the parsed options and hands two
 * files to Convert. Convert reads the input and registers the DPM and its side files in one
 * OutputTransaction. It then converts into the DPM stream, writes the side texts, commits, and may
 * print a summary. RunConverter catches run failures, library exceptions and allocation failures,
 * prints them, and flushes both streams before returning the status.
 */
#include "converter_driver.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "command_line.h"
#include "conversion.h"
#include "dpm_format.h"
#include "file_paths.h"
#include "frame_pass.h"
#include "input_file.h"
#include "messages.h"
#include "orl.h"
#include "output_file_stream.h"
#include "output_transaction.h"
#include "side_file_text.h"
#include "side_files.h"
#include "working_directory.h"

namespace ORVA {

namespace {

void PrintSummary(const ConvertedModel& model, const OutputTransaction& outputs) {
  std::printf("Bones: %u\nMeshes: %u\nVertices: %llu\nTriangles: %llu\nFrames: %llu\n", model.bones, model.meshes,
              static_cast<unsigned long long>(model.vertices), static_cast<unsigned long long>(model.triangles),
              static_cast<unsigned long long>(model.frames));
  for (const std::unique_ptr<Output>& output : outputs.Outputs())
    std::printf(output->unchanged ? "Kept %s (%llu bytes, unchanged)\n" : "Wrote %s (%llu bytes)\n",
                output->name.c_str(), static_cast<unsigned long long>(output->size));
}

int Convert(const CommandLine& line) {
  const std::string& inputName = line.files[0];
  const std::string& outputName = line.files[1];
  const std::string directory = CurrentDirectory();
  // An empty current directory is reported as failing to open the input; an errno of 0 becomes
  // ENOENT, so the message carries a system error.
  if (directory.empty()) Fail(OpenForInputMessage(inputName), SystemReason(errno ? errno : ENOENT));
  const std::string root = directory + "/";

  Input input = ReadInput(root, inputName);
  OutputTransaction outputs(root, input.identity);

  // The side files sit beside the DPM and are named after its file name.
  const std::string folder = FolderOf(outputName);
  const std::string baseName = SideFileBaseName(LastComponent(outputName));
  Output& dpm = outputs.Add(outputName);
  // The .qc and .qh use kWhenChanged, unlike the DPM; the summary lists outputs marked unchanged
  // as "Kept".
  Output& qc = outputs.Add(folder + baseName + ".qc", Rewrite::kWhenChanged);
  Output& header = outputs.Add(folder + baseName + ".qh", Rewrite::kWhenChanged);
  // Registered only with --framegroups, and named after the full DPM name, whereas .qc and .qh use
  // the base name.
  Output* framegroups =
      line.framegroups ? &outputs.Add(outputName + ".framegroups", Rewrite::kWhenChanged) : nullptr;

  OutputFileStream dpmStream(dpm.file);
  // A thread count of 0 from the command line means automatic.
  const unsigned threads = line.threads ? line.threads : kAutomaticThreads;
  const ConversionResult result = ConvertImage(input.image.data(), static_cast<uint32_t>(input.image.size()),
                                               &dpmStream, om::dpm::kMaxFileSize, threads, line.model);
  // Assigning a fresh vector releases the input buffer, which nothing after ConvertImage reads.
  input.image = std::vector<uint8_t>();
  switch (result.status) {
    case ConversionStatus::kConverted:
      break;
    case ConversionStatus::kRefused: {
      om::Error error = result.error;
      // A refusal that points into the input names the input.
      if (error.where.HasOffset()) error.where.file = inputName;
      Fail(error);
    }
    case ConversionStatus::kTooLarge:
      Fail(WriteMessage(outputName), "the model is too large for a DPM file (more than 4 GiB)");
    case ConversionStatus::kWriteFailed:
      // A stream error of 0 is reported as EIO.
      Fail(WriteMessage(outputName), SystemReason(dpmStream.Error() ? dpmStream.Error() : EIO));
  }
  // The DPM's size is where the stream ended, as the summary prints it.
  dpm.size = dpmStream.End();

  // The side files are made only after a successful conversion, from the animation frames in DPM
  // frame order.
  const SideFileTexts side = MakeSideFiles(baseName, result.model.animations);
  for (const std::string& warning : result.warnings) std::fprintf(stderr, "Warning: %s\n", warning.c_str());
  for (const std::string& warning : side.warnings) std::fprintf(stderr, "Warning: %s\n", warning.c_str());
  outputs.WriteText(qc, side.qc);
  outputs.WriteText(header, side.header);
  if (framegroups) outputs.WriteText(*framegroups, side.framegroups);
  outputs.Commit();
  // The summary comes after Commit and reads each output's size and unchanged flag.
  if (line.verbose) PrintSummary(result.model, outputs);
  return 0;
}

int RunCommandLine(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  // Unknown options, then bad --threads, then a missing --model value are checked before help and
  // version; for example, "--help --bogus" reports the unknown option.
  if (!line.unknownOption.empty()) {
    std::fprintf(stderr, "Unknown option %s\n", line.unknownOption.c_str());
    std::fputs(kUsageHint, stderr);
    return kFailureStatus;
  }
  if (line.badThreads) {
    std::fprintf(stderr, "Option --threads needs a number from 1 to %u\n", kMaxThreads);
    if (line.threadsValueMissing)
      std::fprintf(stderr, "%sfound the end of the arguments\n", kDetailIndent);
    else
      std::fprintf(stderr, "%sfound '%s'\n", kDetailIndent, line.threadsValue.c_str());
    std::fputs(kUsageHint, stderr);
    return kFailureStatus;
  }
  if (line.modelValueMissing) {
    std::fputs("Option --model needs a model name\n", stderr);
    std::fprintf(stderr, "%sfound the end of the arguments\n", kDetailIndent);
    std::fputs(kUsageHint, stderr);
    return kFailureStatus;
  }
  if (line.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (line.version) {
    std::fputs(kVersion, stdout);
    return 0;
  }
  // Exactly two files are needed, the input and then the output.
  if (line.files.size() != 2) Fail(kSyntax);
  return Convert(line);
}

}  // namespace

int RunConverter(int argc, char** argv) {
  // Starts as failure, so every caught exception returns kFailureStatus.
  int status = kFailureStatus;
  try {
    status = RunCommandLine(argc, argv);
  } catch (const RunFailure& failure) {
    PrintFailure(failure);
  } catch (const OXP::orlException& failure) {
    PrintFailure(RunFailure{failure.ToError()});
  } catch (const std::bad_alloc&) {
    // An allocation failure prints the library's allocation message to stdout.
    std::printf("%s\n", OXP::orlVectorAllocationException().Message());
  }
  // Both streams are flushed on every path before the status is returned.
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

}  // namespace ORVA
