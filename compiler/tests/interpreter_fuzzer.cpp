// Runs arbitrary bytes as a whole project script. Commands are answered by a
// stub that drives the host services from its arguments; every project left
// at the end is serialized, and everything is released before the next input.
// Fatal exits unwind back here through the throwing exit handler.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "compiler_session.h"
#include "container_writer.h"
#include "host_services.h"
#include "interpreter.h"
#include "om_fatal.h"
#include "project_model.h"

namespace {

// Strings become child objects, integers and reals data, words hints; then
// the data is read back the way a generator would.
void StubCommand(const Token* word, HostServices* host, MediaProject* project, const Token* args) {
  StringEntry* type = host->InternString(word->text);
  MediaObject* resource = host->CreateResource(type);
  resource->owner = type;
  MediaObject* current = resource;
  for (const Token* t = args; t->type != LineEnd && t->type != End; ++t) {
    switch (t->type) {
      case String:
        current = host->CreateChildObject(current, host->InternString(t->text));
        current->name = host->FindString(t->text);
        break;
      case Integer:
        host->WriteInt32(&current->data, static_cast<int32_t>(std::strtol(t->text, nullptr, 10)));
        break;
      case Real:
        host->WriteFloat(&current->data, std::strtof(t->text, nullptr));
        break;
      case Word:
        host->AddHint(t->text[0] == 'n' ? nullptr : type, word->text, t->text, 1);
        break;
      default:
        host->WriteBytes(&current->data, t->text, 1);
        break;
    }
  }
  MediaObject* found = host->FindResource(project, word->text, type);
  ReadCursor cursor;
  host->GetObjectData(found, &cursor);
  while (cursor.remaining >= 4) host->ReadInt32(&cursor);
  // Reading past the end or an unknown string index ends the run, as in a plug-in.
  if (word->text[0] == 'r') host->ReadStringRef(&cursor);
}

MemoryPool g_pool;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Scripts print project names and messages; keep them off the fuzzer's output.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fatal exits unwind to here; each input gets a project model of its own.
  const OmExitHandlerScope throwing(OmThrowingExitHandler);
  ScopedSession session;
  std::vector<char> text(data, data + size);
  text.push_back(0);
  try {
    RunScript(text.data(), &g_pool, StubCommand);
    for (MediaProject* project = CurrentProject(); project; project = project->next) {
      const std::vector<uint8_t> bytes = SerializeProjectToBytes(project);
      if (bytes.size() < 56) std::abort();
    }
  } catch (const OmExitRequest& request) {
    if (request.status != 1) std::abort();
  }
  ReleaseAllProjects();
  PoolReleaseAll(&g_pool);
  return 0;
}
