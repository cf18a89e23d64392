/*
 * Checks a glTF accessor against the use that asks for it and returns an AccessorReader. Plain
 * accessors with a bufferView are read directly from the buffer bytes on demand. Accessors with
 * sparse substitutions or without a bufferView are first expanded into a table of doubles. Float
 * values are then checked for finiteness through the same reader, whichever way it reads.
 * ReadAccessor opens the same way and copies every element into an AccessorValues table.
 */
#include "gltf_accessor.h"

#include <cmath>
#include <cstring>

#include "gltf_error.h"

namespace {

// Maps a component type to its acceptance bit; any type not listed, float included, maps to
// kAcceptFloat.
uint32_t ComponentBit(uint32_t componentType) {
  switch (componentType) {
    case kGltfByte: return kAcceptByte;
    case kGltfUnsignedByte: return kAcceptUnsignedByte;
    case kGltfShort: return kAcceptShort;
    case kGltfUnsignedShort: return kAcceptUnsignedShort;
    case kGltfUnsignedInt: return kAcceptUnsignedInt;
    default: return kAcceptFloat;
  }
}

const uint8_t* ViewStart(const GltfDocument&, const GltfBufferSet& buffers, uint32_t view) {
  return buffers.ViewStart(view);
}

// Reads count elements from a bufferView (fit checked with the document).
void ReadElements(const uint8_t* start, uint32_t stride, uint64_t count, const GltfAccessor& accessor, double* out) {
  // Precondition: components is at most 16, the size of the float buffer below (a MAT4 element).
  // memcpy copies the bytes because a stride may leave an element at any address.
  const uint32_t size = ComponentSize(accessor.componentType);
  if (accessor.componentType == kGltfFloat) {
    // The common case, without the per-component dispatch.
    float element[16];
    for (uint64_t i = 0; i < count; ++i) {
      std::memcpy(element, start + i * stride, size_t{4} * accessor.components);
      for (uint32_t c = 0; c < accessor.components; ++c) *out++ = element[c];
    }
    return;
  }
  // Components lie packed inside one element, while whole elements are stride bytes apart.
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* element = start + i * stride;
    for (uint32_t c = 0; c < accessor.components; ++c) {
      *out++ = LoadGltfComponent(element + c * size, accessor.componentType, accessor.normalized);
    }
  }
}

// Overwrites the listed elements of an already filled table with the sparse values, which lie
// packed one element after another. Example: with a count of 10 and indices 2 and 5, only elements
// 2 and 5 of out change.
void ApplySparse(const GltfDocument& document, const GltfBufferSet& buffers, const GltfAccessor& accessor,
                 const std::string& path, double* out) {
  const GltfSparse& sparse = accessor.sparseData;
  const uint8_t* indices = ViewStart(document, buffers, sparse.indicesView) + sparse.indicesOffset;
  const uint8_t* values = ViewStart(document, buffers, sparse.valuesView) + sparse.valuesOffset;
  const uint32_t indexSize = ComponentSize(sparse.indicesComponentType);
  const uint32_t elementSize = ComponentSize(accessor.componentType) * accessor.components;
  uint64_t previous = 0;
  for (uint64_t k = 0; k < sparse.count; ++k) {
    // An index component of up to 32 bits is exact as a double, so the cast back loses nothing.
    const uint64_t target =
        static_cast<uint64_t>(LoadGltfComponent(indices + k * indexSize, sparse.indicesComponentType, false));
    if (target >= accessor.count) {
      Refuse(path + "/sparse/indices", "element %llu is %llu, not below the accessor's count %llu",
             static_cast<unsigned long long>(k), static_cast<unsigned long long>(target),
             static_cast<unsigned long long>(accessor.count));
    }
    // Indices must strictly increase; the first one may be anything below the count, 0 included.
    if (k > 0 && target <= previous) {
      Refuse(path + "/sparse/indices", "element %llu is %llu, not above the one before it",
             static_cast<unsigned long long>(k), static_cast<unsigned long long>(target));
    }
    previous = target;
    // Each value is read as a one-element run whose stride is the packed element size.
    ReadElements(values + k * elementSize, elementSize, 1, accessor, out + target * accessor.components);
  }
}

}  // namespace

AccessorReader OpenAccessor(const GltfDocument& document, const GltfBufferSet& buffers, uint32_t index,
                            const AccessorUse& use, const std::string& usePath, uint64_t inputBytes) {
  const GltfAccessor& accessor = document.accessors[index];
  const std::string path = "/accessors/" + std::to_string(index);
  // Checked first, so a wrong element type is reported before its component type or normalization.
  if (accessor.type != use.type) {
    Refuse(usePath, "accessor %u is %s, %s needs %s", index, accessor.type.c_str(), use.what, use.type);
  }
  if (!(ComponentBit(accessor.componentType) & use.componentTypes)) {
    Refuse(usePath, "accessor %u has component type %u, which %s cannot have", index, accessor.componentType, use.what);
  }
  // Indices and joint numbers must keep their integer values, so a normalized accessor is refused
  // for such uses.
  if (use.integerValues && accessor.normalized) Refuse(usePath, "accessor %u is normalized, %s cannot be", index, use.what);
  AccessorReader out;
  out.count_ = accessor.count;
  out.components_ = accessor.components;
  const uint64_t valueCount = accessor.count * accessor.components;
  // With no bufferView the values are zeros with no bytes behind them; bounding the value count by
  // the input size keeps a tiny file from asking for a huge allocation.
  if (accessor.bufferView < 0 && valueCount > inputBytes) {
    Refuse(path, "%llu elements without a bufferView are more than the file's %llu bytes can describe",
           static_cast<unsigned long long>(accessor.count), static_cast<unsigned long long>(inputBytes));
  }
  const uint32_t elementSize = ComponentSize(accessor.componentType) * accessor.components;
  // Only a plain accessor is read in place; sparse or view-less ones take the expanded branch.
  if (accessor.bufferView >= 0 && !accessor.sparse) {
    const uint32_t view = static_cast<uint32_t>(accessor.bufferView);
    out.direct_ = true;
    out.start_ = ViewStart(document, buffers, view) + accessor.byteOffset;
    // A byteStride of 0 means tightly packed, so the element size is the stride; a float VEC3
    // gives 12.
    out.stride_ = document.bufferViews[view].byteStride ? document.bufferViews[view].byteStride : elementSize;
    out.componentType_ = accessor.componentType;
    out.componentSize_ = ComponentSize(accessor.componentType);
    out.normalized_ = accessor.normalized;
  } else {
    // The table starts as zeros, which is the final content of an accessor without a bufferView
    // unless sparse values replace some of them.
    out.expanded_.assign(valueCount, 0.0);
    if (accessor.bufferView >= 0) {
      const uint32_t view = static_cast<uint32_t>(accessor.bufferView);
      const uint32_t stride = document.bufferViews[view].byteStride ? document.bufferViews[view].byteStride : elementSize;
      ReadElements(ViewStart(document, buffers, view) + accessor.byteOffset, stride, accessor.count, accessor,
                   out.expanded_.data());
    }
    if (accessor.sparse) ApplySparse(document, buffers, accessor, path, out.expanded_.data());
  }
  // Normalized and integer components always give finite doubles, so only float accessors are
  // scanned; sparse-substituted values are covered too.
  if (accessor.componentType == kGltfFloat) {
    // Only floats can be infinite or NaN; the first one in element order is named.
    double element[16];
    for (uint64_t i = 0; i < accessor.count; ++i) {
      out.Element(i, element);
      for (uint32_t c = 0; c < accessor.components; ++c) {
        if (!std::isfinite(element[c])) {
          Refuse(path, "element %llu component %u is not a finite number", static_cast<unsigned long long>(i), c);
        }
      }
    }
  }
  return out;
}

// Every element is copied through the reader, so the values match what Element would give.
AccessorValues ReadAccessor(const GltfDocument& document, const GltfBufferSet& buffers, uint32_t index,
                            const AccessorUse& use, const std::string& usePath, uint64_t inputBytes) {
  const AccessorReader reader = OpenAccessor(document, buffers, index, use, usePath, inputBytes);
  AccessorValues out;
  out.count = reader.Count();
  out.components = reader.Components();
  out.values.resize(out.count * out.components);
  for (uint64_t i = 0; i < out.count; ++i) reader.Element(i, out.values.data() + i * out.components);
  return out;
}
