// libFuzzer target: arbitrary bytes as a loaded .gltf or .glb file. A buffer
// that names a file beside it reads the input bytes themselves, so external
// buffers are reached without touching the disk. A refused file must leave
// the project untouched and come with a reason; an accepted one is
// serialized as the container writer would write it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler_session.h"
#include "container_writer.h"
#include "gltf_command.h"
#include "host_services.h"
#include "om_fatal.h"
#include "project_model.h"

namespace {

class InputAsEveryFile : public GltfFileSource {
 public:
  InputAsEveryFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* Load(const std::string&, const std::string&, size_t* size) override {
    *size = size_;
    return data_;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The import prints its messages; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fatal exits unwind to here; each input gets a project model of its own.
  const OmExitHandlerScope throwing(OmThrowingExitHandler);
  ScopedSession session;
  if (size > 0xFFFFFFFFu) return 0;
  MediaProject* project = StartProject();
  InputAsEveryFile files(data, size);
  GltfImportOptions options;
  // The last byte picks the axes, so both mappings are reached.
  options.axes.zUp = size == 0 || (data[size - 1] & 1) == 0;
  GltfRefusal refusal;
  std::vector<std::string> warnings;
  try {
    const bool accepted =
        ImportGltfBytes(HostServiceTable(), data, size, "dir/input.gltf", options, &files, "model", &refusal, &warnings);
    if (!accepted && (project->resources || project->hintGroups || project->stringCount != 2)) std::abort();
    if (!accepted && refusal.reason.empty()) std::abort();
    if (accepted) SerializeProjectToBytes(project);
  } catch (const OmExitRequest&) {
  }
  ReleaseAllProjects();
  return 0;
}
