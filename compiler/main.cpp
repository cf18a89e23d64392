// omedia: compiles a project script into OXPMedia containers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "compiler_session.h"
#include "host_services.h"
#include "interpreter.h"
#include "om_fatal.h"
#include "plugin_platform.h"
#include "run_outputs.h"

namespace {

// Printed by --version and in the banner.
const char kVersion[] = "1.0";

const char kHelp[] =
    "Usage: omedia [options] <project file>\n"
    "Runs a project script: every `project` in it becomes an OXPMedia container,\n"
    "filled by the commands (plug-ins) that follow it, and the containers are\n"
    "written once the whole script has run.\n"
    "\n"
    "Options:\n"
    "  --output-dir DIR  write containers with relative names below DIR (created\n"
    "                    when missing); input files still resolve against the\n"
    "                    working directory\n"
    "  --depfile FILE    after a successful run, write FILE with one Makefile rule\n"
    "                    per container: the container, the script and every file\n"
    "                    the commands loaded\n"
    "  -q, --quiet       print no banner and no progress lines, only errors and\n"
    "                    warnings\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the program's name and version and exit\n"
    "\n"
    "Example:\n"
    "  omedia --output-dir build/models --depfile build/models/hero.d hero.oms\n";

const char kHint[] = "Try 'omedia --help' for more information.\n";

// Options as parsed; scripts counts every non-option argument so main can refuse zero or several,
// while script keeps only the first.
struct CommandLine {
  const char* script = nullptr;
  int scripts = 0;  // file arguments given
  const char* depfile = nullptr;
  const char* outputDir = nullptr;
  bool quiet = false;
};

// Flushes standard output first so lines already printed appear before the error, then exits with
// status 1 directly.
[[noreturn]] void UsageError(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "omedia: %s\n%s", message.c_str(), kHint);
  std::exit(1);
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; null when
// the argument is not this option.
const char* OptionValue(const char* name, int argc, char** argv, int* index) {
  const char* argument = argv[*index];
  const size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0) return nullptr;
  const char* value = nullptr;
  if (argument[length] == '=') {
    value = argument + length + 1;
  } else if (argument[length] == 0) {
    if (*index + 1 < argc) value = argv[++*index];
  } else {
    return nullptr;
  }
  if (!value || !*value) UsageError(std::string("option ") + name + " needs a value");
  return value;
}

// A lone "-" counts as a file argument, and after "--" every argument does. Help and version print
// and exit as soon as they are met, so arguments after them are not checked.
CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const bool isOption = !optionsEnded && argument[0] == '-' && argument[1] != 0;
    if (!isOption) {
      if (++line.scripts == 1) line.script = argument;
      continue;
    }
    if (std::strcmp(argument, "--") == 0) {
      optionsEnded = true;
    } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
      std::fputs(kHelp, stdout);
      OmExit(0);
    } else if (std::strcmp(argument, "--quiet") == 0 || std::strcmp(argument, "-q") == 0) {
      line.quiet = true;
    } else if (std::strcmp(argument, "--version") == 0) {
      std::printf("omedia %s\n", kVersion);
      OmExit(0);
    } else if (const char* depfile = OptionValue("--depfile", argc, argv, &i)) {
      line.depfile = depfile;
    } else if (const char* outputDir = OptionValue("--output-dir", argc, argv, &i)) {
      line.outputDir = outputDir;
    } else {
      UsageError(std::string("unknown option ") + argument);
    }
  }
  return line;
}

// Installed as the new-handler, so a failed operator new ends the run with the usual error message
// instead of throwing.
void OutOfMemory() { OmFail(OmError("Out of memory")); }

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  const CommandLine line = ParseCommandLine(argc, argv);
  // Both no script and more than one are refused here, after all options were seen.
  if (line.scripts != 1) OmFail(OmError("Usage: omedia <project file>"));
  if (!line.quiet) {
    std::printf("Orlume Media Compiler %s\n", kVersion);
    std::printf("    Build " __DATE__ "  " __TIME__ "\n\n");
  }

  // The run: its projects, plug-in folder and inputs, and the token pool. The
  // process ends inside OmExit, so nothing of a run is freed.
  CompilerSession session;
  MemoryPool pool = {};
  // Binds the session before anything that goes through ActiveSession, such as setting the plug-in
  // folder and running the script.
  SessionBinding binding(&session);
  if (line.outputDir) session.SetOutputFolder(line.outputDir);
  session.SetQuiet(line.quiet);
  // A plug-in that ends the process while its output is held back still shows it.
  std::atexit(ReleaseHeldOutputAtExit);
  if (!SetPluginDirectory(argv[0]))
    OmFail(OmError(OmText("Program directory too long for the plug-in path: %s", argv[0])));

  char* script = nullptr;
  HostServiceTable()->LoadFile(line.script, &script);
  RunScript(script, &pool, RunPluginCommand);
  // Containers and the depfile are written only after the whole script ran without ending the
  // process.
  WriteRunOutputs(session, line.depfile);
  OmExit(0);
}
