#include "converter_driver.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "conversion.h"
#include "dpm_layout.h"
#include "orl.h"
#include "orl_output_file.h"
#include "output_file_stream.h"
#include "side_file_text.h"
#include "side_files.h"
#include "working_directory.h"

namespace ORVA {

namespace {

constexpr int kFailureStatus = 255;  // -1 as a process exit status
constexpr char kDetailIndent[] = "       ";
constexpr char kVersion[] = "omrf2dpm 1.0\n";
constexpr char kSyntax[] = "Syntax: omrf2dpm <input.omdl> <output.dpm>\n";
constexpr char kUsageHint[] = "Usage: omrf2dpm [options] <input.omdl> <output.dpm> (omrf2dpm --help for more)\n";
constexpr char kHelp[] =
    "Usage: omrf2dpm [options] <input.omdl> <output.dpm>\n"
    "Converts a compiled model container into a DPM model, and writes beside it\n"
    "a .qh header and a .qc file that number every frame for game code. The\n"
    "outputs appear only when the whole conversion succeeded.\n"
    "\n"
    "Options:\n"
    "  --framegroups  also write <output.dpm>.framegroups, one line per animation\n"
    "  --threads N    sample the frames on N threads (default: as many as the\n"
    "                 cores this process may run on; the output is the same)\n"
    "  -v, --verbose  after a successful conversion, print what was written\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "An argument that starts with '-' is an option; write ./-name for such a file.\n"
    "\n"
    "Example:\n"
    "  omrf2dpm example.omdl models/example.dpm\n"
    "  (writes models/example.dpm, models/example.qh and models/example.qc)\n";

// Thrown to leave the run with a message (standard output) and an optional
// reason (the detail line after it); caught once in RunConverter.
struct RunFailure {
  std::string message;
  std::string reason;
};

[[noreturn]] void Fail(const std::string& message, const std::string& reason = std::string()) {
  throw RunFailure{message, reason};
}

std::string SystemReason(int error) { return std::strerror(error); }

std::string OpenForOutputMessage(const std::string& name) { return "Could not open " + name + " for output\n"; }
std::string OpenForInputMessage(const std::string& name) { return "Could not open " + name + " for input\n"; }
std::string WriteMessage(const std::string& name) { return "Could not write " + name + "\n"; }

struct CommandLine {
  bool help = false;
  bool version = false;
  bool verbose = false;
  bool framegroups = false;
  unsigned threads = 0;  // 0: one per usable core
  std::string unknownOption;  // the first argument starting with '-' that is no option
  bool badThreads = false;    // a --threads without a number from 1 to kMaxThreads
  std::string threadsValue;   // what followed --threads then
  bool threadsValueMissing = false;
  std::vector<std::string> files;
};

constexpr unsigned kMaxThreads = 1024;

// A thread count: decimal digits only, from 1 to kMaxThreads; 0 otherwise.
unsigned ParseThreadCount(const std::string& text) {
  if (text.empty() || text.size() > 4) return 0;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= kMaxThreads ? value : 0;
}

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--threads" || argument.rfind("--threads=", 0) == 0) {
      const bool attached = argument.size() > 9;
      if (!attached && i + 1 >= argc) {
        if (!line.badThreads) line.threadsValueMissing = true;
        line.badThreads = true;
        continue;
      }
      const std::string value = attached ? argument.substr(10) : std::string(argv[++i]);
      const unsigned threads = ParseThreadCount(value);
      if (threads == 0 && !line.badThreads) {
        line.badThreads = true;
        line.threadsValue = value;
      }
      line.threads = threads;
    } else if (argument.empty() || argument[0] != '-') {
      line.files.push_back(argument);
    } else if (argument == "--help" || argument == "-h") {
      line.help = true;
    } else if (argument == "--version") {
      line.version = true;
    } else if (argument == "--verbose" || argument == "-v") {
      line.verbose = true;
    } else if (argument == "--framegroups") {
      line.framegroups = true;
    } else if (line.unknownOption.empty()) {
      line.unknownOption = argument;
    }
  }
  return line;
}

// The number of cores this process may run on (its affinity mask), at least 1.
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  const unsigned cores = std::thread::hardware_concurrency();
  return cores ? cores : 1;
}

struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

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

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The folder part of a path, with its final '/', or empty.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LastComponent(const std::string& path) { return path.substr(FolderOf(path).size()); }

// The whole input file, read from the path as given when it is absolute, else
// below the working directory and, failing that, below its idassets/ folder.
struct Input {
  std::vector<uint8_t> image;
  FileIdentity identity;
};

// Opens one candidate; the reason of a failure in *error.
std::FILE* OpenInputFile(const std::string& path, int* error) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    *error = errno;
    return nullptr;
  }
  if (S_ISDIR(info.st_mode)) {
    *error = EISDIR;
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) *error = errno;
  return file;
}

Input ReadInput(const std::string& root, const std::string& name) {
  int error = 0;
  std::FILE* file = nullptr;
  if (IsAbsolute(name)) {
    file = OpenInputFile(name, &error);
  } else {
    file = OpenInputFile(root + name, &error);
    if (!file) {
      int fallbackError = 0;
      file = OpenInputFile(root + "idassets/" + name, &fallbackError);
      // A file that exists but cannot be read says more than a missing one.
      if (!file && error == ENOENT) error = fallbackError;
    }
  }
  if (!file) Fail(OpenForInputMessage(name), SystemReason(error));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  struct stat info;
  if (fstat(fileno(file), &info) != 0) Fail(OpenForInputMessage(name), SystemReason(errno));
  Input input;
  input.identity.exists = S_ISREG(info.st_mode);
  input.identity.device = info.st_dev;
  input.identity.inode = info.st_ino;
  // The image is addressed with 32-bit offsets.
  if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > UINT32_MAX)
    Fail(OpenForInputMessage(name), SystemReason(EFBIG));
  input.image.resize(static_cast<size_t>(info.st_size));
  if (!input.image.empty() && std::fread(input.image.data(), 1, input.image.size(), file) != input.image.size())
    Fail(OpenForInputMessage(name), SystemReason(std::ferror(file) ? EIO : ENODATA));
  return input;
}

// Folders made for the outputs; removed again (when still empty) unless the
// run succeeded, so a failed run leaves nothing behind.
class CreatedFolders {
 public:
  ~CreatedFolders() {
    if (keep_) return;
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) rmdir(it->c_str());
  }
  // Makes every missing folder of `folder` (a path ending in '/').
  void Make(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
      const std::string prefix = folder.substr(0, slash);
      if (mkdir(prefix.c_str(), 0777) == 0) folders_.push_back(prefix);
    }
  }
  void Keep() { keep_ = true; }

 private:
  std::vector<std::string> folders_;
  bool keep_ = false;
};

// One output of the run: its name as the user wrote it and its temporary file.
struct Output {
  Output(std::string displayName, std::string path) : name(std::move(displayName)), file(std::move(path)) {}
  std::string name;
  OXP::OutputFile file;
  uint64_t size = 0;
};

class Run {
 public:
  int Execute(const CommandLine& line);

 private:
  Output& AddOutput(const std::string& displayName);
  void WriteText(Output& output, const std::string& text);
  void FinishOutputs();
  void PrintSummary(const ConvertedModel& model) const;

  std::string root_;
  FileIdentity inputIdentity_;
  CreatedFolders folders_;  // declared before the outputs: removed after them
  std::vector<std::unique_ptr<Output>> outputs_;
};

// Opens the temporary file of an output, refusing a name that is the input
// file (replacing it would destroy the model being converted) or another
// output of this run (one would overwrite the other).
Output& Run::AddOutput(const std::string& displayName) {
  const std::string path = IsAbsolute(displayName) ? displayName : root_ + displayName;
  const FileIdentity existing = IdentityOf(path);
  if (SameFile(existing, inputIdentity_)) Fail(OpenForOutputMessage(displayName), "it is the input file");
  for (const std::unique_ptr<Output>& earlier : outputs_) {
    if (earlier->file.TargetPath() == path || SameFile(existing, IdentityOf(earlier->file.TargetPath())))
      Fail(OpenForOutputMessage(displayName), "it is also the output " + earlier->name);
  }
  const std::string name = LastComponent(displayName);
  if (name.empty() || name == "." || name == "..") Fail(OpenForOutputMessage(displayName), "not a file name");
  folders_.Make(FolderOf(path));
  outputs_.push_back(std::make_unique<Output>(displayName, path));
  std::string error;
  if (!outputs_.back()->file.Open(&error)) Fail(OpenForOutputMessage(displayName), error);
  return *outputs_.back();
}

void Run::WriteText(Output& output, const std::string& text) {
  output.file.Write(text.data(), text.size());  // a failed write is reported when finishing
  output.size = text.size();
}

// Every output is flushed before the first is renamed into place, so a full
// disk or a failed device leaves all targets as they were.
void Run::FinishOutputs() {
  for (const std::unique_ptr<Output>& output : outputs_) {
    std::FILE* stream = output->file.Stream();
    errno = 0;
    if (!stream || std::fflush(stream) != 0 || std::ferror(stream))
      Fail(WriteMessage(output->name), SystemReason(errno ? errno : EIO));
  }
  for (const std::unique_ptr<Output>& output : outputs_) {
    std::string error;
    if (!output->file.Commit(&error)) Fail(WriteMessage(output->name), error);
  }
  folders_.Keep();
}

void Run::PrintSummary(const ConvertedModel& model) const {
  std::printf("Bones: %u\nMeshes: %u\nVertices: %llu\nTriangles: %llu\nFrames: %llu\n", model.bones, model.meshes,
              static_cast<unsigned long long>(model.vertices), static_cast<unsigned long long>(model.triangles),
              static_cast<unsigned long long>(model.frames));
  for (const std::unique_ptr<Output>& output : outputs_)
    std::printf("Wrote %s (%llu bytes)\n", output->name.c_str(), static_cast<unsigned long long>(output->size));
}

int Run::Execute(const CommandLine& line) {
  const std::string& inputName = line.files[0];
  const std::string& outputName = line.files[1];
  const std::string directory = CurrentDirectory();
  if (directory.empty()) Fail(OpenForInputMessage(inputName), SystemReason(errno ? errno : ENOENT));
  root_ = directory + "/";

  Input input = ReadInput(root_, inputName);
  inputIdentity_ = input.identity;

  // The side files sit beside the DPM and are named after its file name.
  const std::string folder = FolderOf(outputName);
  const std::string baseName = DeriveBaseName(LastComponent(outputName));
  Output& dpm = AddOutput(outputName);
  Output& qc = AddOutput(folder + baseName + ".qc");
  Output& header = AddOutput(folder + baseName + ".qh");
  Output* framegroups = line.framegroups ? &AddOutput(outputName + ".framegroups") : nullptr;

  OutputFileStream dpmStream(dpm.file);
  const unsigned threads = line.threads ? line.threads : UsableCores();
  const ConversionResult result = ConvertImage(input.image.data(), static_cast<uint32_t>(input.image.size()),
                                               &dpmStream, kDpmMaxFileSize, threads);
  input.image = std::vector<uint8_t>();
  switch (result.status) {
    case ConversionStatus::kConverted:
      break;
    case ConversionStatus::kRefused:
      Fail(result.message, result.reason);
    case ConversionStatus::kTooLarge:
      Fail(WriteMessage(outputName), "the model is too large for a DPM file (more than 4 GiB)");
    case ConversionStatus::kWriteFailed:
      Fail(WriteMessage(outputName), SystemReason(dpmStream.Error() ? dpmStream.Error() : EIO));
  }
  dpm.size = dpmStream.End();

  const SideFileTexts side = MakeSideFiles(baseName, result.model.animations);
  for (const std::string& warning : side.warnings) std::fprintf(stderr, "Warning: %s\n", warning.c_str());
  WriteText(qc, side.qc);
  WriteText(header, side.header);
  if (framegroups) WriteText(*framegroups, side.framegroups);
  FinishOutputs();
  if (line.verbose) PrintSummary(result.model);
  return 0;
}

int RunCommandLine(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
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
  if (line.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (line.version) {
    std::fputs(kVersion, stdout);
    return 0;
  }
  if (line.files.size() != 2) Fail(kSyntax);
  Run run;
  return run.Execute(line);
}

}  // namespace

int RunConverter(int argc, char** argv) {
  int status = kFailureStatus;
  try {
    status = RunCommandLine(argc, argv);
  } catch (const RunFailure& failure) {
    std::fputs(failure.message.c_str(), stdout);
    if (!failure.reason.empty()) std::printf("%s%s\n", kDetailIndent, failure.reason.c_str());
  } catch (const OXP::orlException& failure) {
    std::printf("%s\n", failure.Message());
  } catch (const std::bad_alloc&) {
    std::printf("%s\n", OXP::orlVectorAllocationException().Message());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

}  // namespace ORVA
