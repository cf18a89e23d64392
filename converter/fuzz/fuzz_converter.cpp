// Runs the whole conversion on arbitrary container bytes, with every output
// kept in memory, once as a whole and once for each of the first models the
// container names. Only the library's exceptions may leave the conversion
// (an oversized table while writing); nothing may crash, leak or hang, and
// a model that converts gives the same bytes whatever the thread count. Every
// refusal of the input says why and where.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "container_models.h"
#include "conversion.h"
#include "mesh_group.h"
#include "memory_stream.h"
#include "orl.h"
#include "side_files.h"

namespace {
// Keeps one run's output small, so a tiny input cannot ask for gigabytes.
constexpr uint64_t kMaxDpmSize = 1u << 20;

// A refusal that comes from reading the input says why and where: a reason
// and a byte offset inside the input. Only a part the model needs and does
// not have ("Mesh 0 has no normals") and a refused allocation say neither.
void RequirePlaced(const om::Error& error, size_t size) {
  if (error.what.rfind("Mesh ", 0) == 0 || error.what.rfind("Bone binding ", 0) == 0) return;
  if (error.why == OXP::orlVectorAllocationException().Message()) return;
  if (error.why.empty() || !error.where.HasOffset() || static_cast<uint64_t>(error.where.offset) > size)
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  // An exactly sized copy, so any read past the end is caught.
  std::vector<uint8_t> image(data, data + size);
  ORVA::MemoryStream dpm;
  try {
    const ORVA::ConversionResult result =
        ORVA::ConvertImage(image.data(), static_cast<uint32_t>(image.size()), &dpm, kMaxDpmSize);
    if (result.status == ORVA::ConversionStatus::kRefused) RequirePlaced(result.error, size);
    if (result.status == ORVA::ConversionStatus::kConverted) {
      ORVA::MakeSideFiles("fuzz", result.model.animations);
      // Frames sampled on three threads give the same bytes.
      ORVA::MemoryStream threaded;
      const ORVA::ConversionResult again =
          ORVA::ConvertImage(image.data(), static_cast<uint32_t>(image.size()), &threaded, kMaxDpmSize, 3);
      if (again.status != result.status || threaded.Bytes() != dpm.Bytes()) __builtin_trap();
    }
  } catch (const OXP::orlException&) {
  }
  std::vector<std::string> models;
  if (ORVA::ListModels(image.data(), static_cast<uint32_t>(image.size()), &models)) {
    for (size_t m = 0; m < models.size() && m < 3; ++m) {
      ORVA::MemoryStream one;
      try {
        ORVA::ConvertImage(image.data(), static_cast<uint32_t>(image.size()), &one, kMaxDpmSize, 1, models[m]);
      } catch (const OXP::orlException&) {
      }
    }
  }
  // The conversion never asks for tangent frames; load them here in every form.
  const uint32_t size32 = static_cast<uint32_t>(image.size());
  for (uint32_t flags : {0xFFu, 0x4Fu}) {
    const ORVA::Loaded<ORVA::MeshGroup> group = ORVA::LoadMeshGroup(image.data(), size32, nullptr, flags);
    if (!group.Ok()) RequirePlaced(group.Failure(), size);
  }
  return 0;
}
