// Reading accessors: every component type, `normalized` integers mapped to
// -1..1 or 0..1 as the format defines, byteStride, accessors without a
// bufferView (zeros) and sparse substitutions. Each use states the element
// type it needs and the component types it takes; anything else is refused
// naming the accessor. Values come out as doubles, element after element.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gltf_buffers.h"
#include "gltf_document.h"

// Component type bits for AccessorUse::componentTypes.
enum AccessorComponentBits : uint32_t {
  kAcceptByte = 1u << 0,
  kAcceptUnsignedByte = 1u << 1,
  kAcceptShort = 1u << 2,
  kAcceptUnsignedShort = 1u << 3,
  kAcceptUnsignedInt = 1u << 4,
  kAcceptFloat = 1u << 5,
  kAcceptAnyComponent = 0x3F,
};

struct AccessorUse {
  const char* what;         // the use, for reasons: "POSITION"
  const char* type;         // the element type it needs: "VEC3"
  uint32_t componentTypes;  // AccessorComponentBits
  bool integerValues;       // the values are indices or joint numbers: normalized is refused
};

struct AccessorValues {
  uint64_t count = 0;
  uint32_t components = 0;
  std::vector<double> values;  // count x components

  const double* Element(uint64_t i) const { return values.data() + i * components; }
};

// Reads accessor `index` for the use, which the property at usePath names
// ("/meshes/0/primitives/0/attributes/POSITION"). inputBytes (the file and
// its buffers) bounds the elements of an accessor without a bufferView,
// which have no bytes of their own. Refuses at usePath a type or component
// type the use does not take; at the accessor a value that is not finite, a
// sparse index that is out of range or not above the one before it.
AccessorValues ReadAccessor(const GltfDocument& document, const GltfBufferSet& buffers, uint32_t index,
                            const AccessorUse& use, const std::string& usePath, uint64_t inputBytes);
