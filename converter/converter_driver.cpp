/*
 * Carries out one omrf2dpm run from start to finish. It opens the input below the current
 * directory and creates the DPM, .qc and .qh outputs. It writes the side-file openings, reads the
 * whole input into memory and converts it. It then appends the rest of the side files and closes
 * the three outputs. Every failure is thrown as a RunFailure carrying its message, and
 * RunConverter turns it, or a library or allocation exception, into printed text and status 255.
 * RunFiles owns every stream, so leaving by an exception still closes whatever is open.
 */
#include "converter_driver.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "checked_output.h"
#include "conversion.h"
#include "dpm_layout.h"
#include "orl.h"
#include "orl_file_system.h"
#include "side_file_text.h"
#include "side_files.h"
#include "working_directory.h"

namespace ORVA {

namespace {

// A process status is kept to its low eight bits, so 255 is what -1 gives.
constexpr int kFailureStatus = 255;  // -1 as a process exit status

// Thrown to leave the run with a message; caught once in RunConverter.
struct RunFailure {
  std::string message;
};

[[noreturn]] void Fail(const std::string& message) { throw RunFailure{message}; }

std::string OpenForOutputMessage(const std::string& name) { return "Could not open " + name + " for output\n"; }
std::string WriteMessage(const std::string& name) { return "Could not write " + name + "\n"; }

struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// Anything that is not a regular file, a missing path included, gets exists false, and SameFile
// never matches such an identity.
FileIdentity IdentityOf(const std::string& path) {
  struct stat info;
  FileIdentity identity;
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
  }
  return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// The files of one run, owned by the run.
struct RunFiles {
  std::string root;
  std::unique_ptr<OXP::orlCFSFileSystem> fileSystem;
  std::unique_ptr<OXP::orlFileStream> input;  // open until the image is read
  FileIdentity inputIdentity;
  std::vector<FileIdentity> outputs;
  std::unique_ptr<CheckedOutput> dpm;
  std::unique_ptr<CheckedOutput> qc;
  std::unique_ptr<CheckedOutput> header;
};

// Creates an output below the root, refusing a name that is the input file
// (truncating it would destroy the model being converted) or an output
// already open (two streams would overwrite each other's bytes).
std::unique_ptr<CheckedOutput> CreateOutput(RunFiles& files, const std::string& name) {
  const std::string path = files.root + name;
  // The identity is taken before creating, since creating would truncate the file; an output named
  // like the input is refused here with nothing changed.
  const FileIdentity existing = IdentityOf(path);
  if (SameFile(existing, files.inputIdentity)) Fail(OpenForOutputMessage(name));
  for (const FileIdentity& output : files.outputs)
    if (SameFile(existing, output)) Fail(OpenForOutputMessage(name));
  OXP::orlFileStream* stream = files.fileSystem->CreateFile(OXP::orlString(name.c_str()));
  if (!stream) Fail(OpenForOutputMessage(name));
  // Recorded after creation, so a later output naming the same new file, even under another
  // spelling, is refused.
  files.outputs.push_back(IdentityOf(path));
  return std::make_unique<CheckedOutput>(stream, path);
}

// Reads the whole input; the stream is closed afterwards.
void ReadImage(RunFiles& files, const std::string& name, OXP::orlVector<uint8_t>& image) {
  const uint32_t size = files.input->GetSize();
  image.Allocate(size);
  // A zero-size input skips the read; any other size must come back whole.
  const bool complete = size == 0 || files.input->Read(image.Data(), size) == size;
  // The input is closed on both paths, before the failure is thrown or the conversion starts.
  files.input.reset();
  if (!complete) Fail("Could not open " + name + " for input\n");
}

void WriteText(CheckedOutput& stream, const std::string& text) {
  const uint32_t count = static_cast<uint32_t>(text.size());
  stream.Write(text.data(), count);  // a short write is reported by Close
}

void CloseOutput(CheckedOutput& stream, const std::string& name) {
  if (!stream.Close()) Fail(WriteMessage(name));
}

int Run(int argc, char** argv) {
  if (argc != 3) Fail("Syntax: omrf2dpm <input.omdl> <output.dpm>");
  const std::string inputName = argv[1];
  const std::string outputName = argv[2];
  RunFiles files;
  // An empty answer means the directory could not be found, and it is reported as an input
  // failure.
  const std::string directory = CurrentDirectory();
  if (directory.empty()) Fail("Could not open " + inputName + " for input\n");
  files.root = directory + "/";
  files.fileSystem = std::make_unique<OXP::orlCFSFileSystem>(files.root.c_str());

  files.input.reset(files.fileSystem->OpenFile(OXP::orlString(inputName.c_str()), false));
  if (!files.input) Fail("Could not open " + inputName + " for input\n");
  files.inputIdentity = IdentityOf(files.root + inputName);
  // A second location is tried when the first holds no regular file; if neither does, the identity
  // stays non-existent and no output check can match it.
  if (!files.inputIdentity.exists) files.inputIdentity = IdentityOf(files.root + "idassets/" + inputName);

  // Outputs are created before the input is read, so a name clash ends the run before any loading
  // work.
  files.dpm = CreateOutput(files, outputName);
  const std::string baseName = DeriveBaseName(outputName);
  const std::string qcName = baseName + ".qc";
  const std::string headerName = baseName + ".qh";
  files.qc = CreateOutput(files, qcName);
  files.header = CreateOutput(files, headerName);
  // The openings go out before anything is loaded; the rest of each file once
  // the model is written.
  const std::string headerOpening = HeaderFileOpening(baseName, BaseSymbol(baseName));
  const std::string qcOpening = QcFileOpening(baseName);
  WriteText(*files.header, headerOpening);
  WriteText(*files.qc, qcOpening);

  OXP::orlVector<uint8_t> image;
  ReadImage(files, inputName, image);
  const ConversionResult result = ConvertImage(image.Data(), image.Count(), files.dpm.get(), kDpmMaxFileSize);
  // Fail never returns, so the refused case does not fall into the next one; too large and write
  // failure share one message naming the DPM file.
  switch (result.status) {
    case ConversionStatus::kConverted:
      break;
    case ConversionStatus::kRefused:
      Fail(result.message);
    case ConversionStatus::kTooLarge:
    case ConversionStatus::kWriteFailed:
      Fail(WriteMessage(outputName));
  }
  const SideFileTexts side = MakeSideFiles(baseName, result.model.animations);
  // Skips as many characters as the opening already written, so the opening is not written twice.
  WriteText(*files.header, side.header.substr(headerOpening.size()));
  WriteText(*files.qc, side.qc.substr(qcOpening.size()));
  // Closing goes DPM, then .qc, then .qh; the first that reports lost data ends the run, and the
  // rest are closed by RunFiles' destructors.
  CloseOutput(*files.dpm, outputName);
  CloseOutput(*files.qc, qcName);
  CloseOutput(*files.header, headerName);
  return 0;
}

}  // namespace

int RunConverter(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const RunFailure& failure) {
    // RunFailure text is printed as is, while the library messages below get a newline added.
    std::fputs(failure.message.c_str(), stdout);
  } catch (const OXP::orlException& failure) {
    std::printf("%s\n", failure.Message());
  } catch (const std::bad_alloc&) {
    std::printf("%s\n", OXP::orlVectorAllocationException().Message());
  }
  // Flushed so the message is written out before the failure status is returned.
  std::fflush(stdout);
  return kFailureStatus;
}

}  // namespace ORVA
