// Feeds arbitrary bytes to the PSK import as the loaded file: the reader, the
// derived tables and the resource writer run in-process against the real host
// services, then the project is serialized. Fatal errors unwind through the
// throwing exit handler instead of ending the process.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler_session.h"
#include "container_writer.h"
#include "host_services.h"
#include "om_fatal.h"
#include "project_model.h"
#include "psk_command.h"

namespace {

const uint8_t* g_input = nullptr;
size_t g_inputSize = 0;

// Hands out a NUL-terminated copy of the fuzz input, as LoadFile does for a file.
uint32_t LoadInput(const char*, char** buffer) {
  char* copy = static_cast<char*>(std::malloc(g_inputSize + 1));
  if (!copy) std::abort();
  if (g_inputSize) std::memcpy(copy, g_input, g_inputSize);
  copy[g_inputSize] = '\0';
  *buffer = copy;
  return static_cast<uint32_t>(g_inputSize);
}

void FreeInput(char* buffer) { std::free(buffer); }

char g_path[] = "input.psk";
char g_name[] = "name";
char g_colon[] = ":";
char g_model[] = "model";
char g_fileNormals[] = "filenormals";
char g_empty[] = "";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The import prints its banner and messages; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fatal exits unwind to here; each input gets a project model of its own.
  const OmExitHandlerScope throwing(OmThrowingExitHandler);
  ScopedSession session;
  if (size > 0xffffffffu) return 0;
  g_input = data;
  g_inputSize = size;
  HostServices host = *HostServiceTable();
  host.LoadFile = LoadInput;
  host.FreeFile = FreeInput;
  const Token tokens[] = {
      {String, 1, 0, 0, g_path}, {Word, 1, 0, 0, g_name}, {Punctuation, 1, 0, 0, g_colon},
      {String, 1, 0, 0, g_model}, {Word, 1, 0, 0, g_fileNormals}, {End, 0, 0, 0, g_empty},
  };
  MediaProject* project = StartProject();
  try {
    ImportPskCommand(&host, project, tokens);
    SerializeProjectToBytes(project);
  } catch (const OmExitRequest&) {
  }
  ReleaseAllProjects();
  return 0;
}
