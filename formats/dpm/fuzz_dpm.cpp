// The DPM reader and the engine checks on arbitrary bytes. The reader must
// answer true or false (a refusal with a reason and a byte inside the input)
// and never read outside the buffer; what it decodes
// must stay within a small multiple of the input's size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dpm_checks.h"
#include "dpm_model_writer.h"
#include "dpm_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exactly sized copy, so reads past the end are caught.
  std::vector<uint8_t> bytes(data, data + size);
  bytes.shrink_to_fit();
  om::dpm::Model model;
  om::dpm::ReadError error;
  if (!om::dpm::ReadModel(bytes.data(), bytes.size(), &model, &error)) {
    // Every refusal says why and where, inside the input.
    if (error.why.empty() || !error.where.HasOffset() || static_cast<uint64_t>(error.where.offset) > size)
      __builtin_trap();
    return 0;
  }
  // Decoded size bound: every influence, coordinate, index and pose came from
  // its own bytes of the file.
  size_t decoded = model.bones.size() + model.frames.size();
  for (const om::dpm::Mesh& mesh : model.meshes)
    decoded += mesh.influences.size() + mesh.textureCoordinates.size() + mesh.indices.size();
  for (const om::dpm::Frame& frame : model.frames) decoded += frame.poses.size();
  if (decoded > size) __builtin_trap();
  const om::dpm::CheckReport report = om::dpm::CheckModel(model);
  if (report.findings.size() > 5 * om::dpm::kFindingsShownPerKind) __builtin_trap();
  // A model that was read writes back to a file that reads again.
  const std::vector<uint8_t> again = om::dpm::WriteModel(model);
  om::dpm::Model reread;
  if (!om::dpm::ReadModel(again.data(), again.size(), &reread, &error)) __builtin_trap();
  if (again != om::dpm::WriteModel(reread)) __builtin_trap();
  return 0;
}
