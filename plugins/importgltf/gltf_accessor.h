// Reading accessors: every component type, `normalized` integers mapped to
// -1..1 or 0..1 as the format defines, byteStride, accessors without a
// bufferView (zeros) and sparse substitutions. Each use states the element
// type it needs and the component types it takes; anything else is refused
// naming the accessor. Values come out as doubles, element after element.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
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

// One component, little-endian, as a double (normalized when asked).
inline double LoadGltfComponent(const uint8_t* p, uint32_t componentType, bool normalized) {
  switch (componentType) {
    case kGltfByte: {
      const double v = static_cast<int8_t>(p[0]);
      return normalized ? std::fmax(v / 127.0, -1.0) : v;
    }
    case kGltfUnsignedByte: return normalized ? p[0] / 255.0 : p[0];
    case kGltfShort: {
      const double v = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
      return normalized ? std::fmax(v / 32767.0, -1.0) : v;
    }
    case kGltfUnsignedShort: {
      const double v = static_cast<uint16_t>(p[0] | (p[1] << 8));
      return normalized ? v / 65535.0 : v;
    }
    case kGltfUnsignedInt:
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
             (static_cast<uint32_t>(p[3]) << 24);
    default: {
      const uint32_t bits = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                            (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
  }
}

// A checked accessor read where it lies: elements are decoded from the
// buffer's bytes when asked for, so a large vertex attribute is not first
// copied into a table of doubles. An accessor with sparse substitutions or
// without a bufferView is expanded once when opened. Either way an element
// gives the same doubles as ReadAccessor's values.
class AccessorReader {
 public:
  uint64_t Count() const { return count_; }
  uint32_t Components() const { return components_; }

  // Element i (below Count()) into out[0 .. Components() - 1].
  void Element(uint64_t i, double* out) const {
    if (!direct_) {
      const double* values = expanded_.data() + i * components_;
      for (uint32_t c = 0; c < components_; ++c) out[c] = values[c];
      return;
    }
    const uint8_t* element = start_ + i * stride_;
    if (componentType_ == kGltfFloat) {
      float values[16];
      std::memcpy(values, element, size_t{4} * components_);
      for (uint32_t c = 0; c < components_; ++c) out[c] = values[c];
      return;
    }
    for (uint32_t c = 0; c < components_; ++c) {
      out[c] = LoadGltfComponent(element + c * componentSize_, componentType_, normalized_);
    }
  }

 private:
  friend AccessorReader OpenAccessor(const GltfDocument&, const GltfBufferSet&, uint32_t, const AccessorUse&,
                                     const std::string&, uint64_t);

  uint64_t count_ = 0;
  uint32_t components_ = 0;
  bool direct_ = false;
  // Direct: the first element's bytes and the layout.
  const uint8_t* start_ = nullptr;
  uint64_t stride_ = 0;
  uint32_t componentType_ = kGltfFloat;
  uint32_t componentSize_ = 4;
  bool normalized_ = false;
  // Otherwise: every value, count x components.
  std::vector<double> expanded_;
};

// Checks accessor `index` for the use, which the property at usePath names
// ("/meshes/0/primitives/0/attributes/POSITION"), and opens it for reading.
// inputBytes (the file and its buffers) bounds the elements of an accessor
// without a bufferView, which have no bytes of their own. Refuses at usePath
// a type or component type the use does not take; at the accessor a value
// that is not finite, a sparse index that is out of range or not above the
// one before it.
AccessorReader OpenAccessor(const GltfDocument& document, const GltfBufferSet& buffers, uint32_t index,
                            const AccessorUse& use, const std::string& usePath, uint64_t inputBytes);

// The same checks, with every value read out into a table.
AccessorValues ReadAccessor(const GltfDocument& document, const GltfBufferSet& buffers, uint32_t index,
                            const AccessorUse& use, const std::string& usePath, uint64_t inputBytes);
