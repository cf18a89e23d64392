// A hand-made glTF for the plug-in's tests: one binary buffer (as a base64
// data: URI) that accessors are appended to, and the JSON around it. The
// quad model: two joints along +Y (node 1 at the origin, node 2 at y = 1),
// four vertices, two triangles facing +Z, the lower edge on joint 0 and the
// upper edge on joint 1, and one animation turning joint 1 by 90 degrees
// about +Z in one second.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class GltfBufferBuilder {
 public:
  // Appends values as one accessor with its own bufferView; returns its index.
  int Floats(const std::vector<float>& values, const char* type, size_t count) {
    return Add(values.data(), values.size() * 4, 5126, type, count, false);
  }
  int U16(const std::vector<uint16_t>& values, const char* type, size_t count) {
    return Add(values.data(), values.size() * 2, 5123, type, count, false);
  }
  int U8(const std::vector<uint8_t>& values, const char* type, size_t count, bool normalized = false) {
    return Add(values.data(), values.size(), 5121, type, count, normalized);
  }

  std::string BuffersJson() const {
    return "\"buffers\":[{\"byteLength\":" + std::to_string(bytes_.size()) +
           ",\"uri\":\"data:application/octet-stream;base64," + Base64(bytes_) + "\"}],\"bufferViews\":[" + Join(views_) +
           "],\"accessors\":[" + Join(accessors_) + "]";
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::string ViewsAndAccessorsJson() const {
    return "\"bufferViews\":[" + Join(views_) + "],\"accessors\":[" + Join(accessors_) + "]";
  }

  static std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
      uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
      if (i + 1 < bytes.size()) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
      if (i + 2 < bytes.size()) group |= bytes[i + 2];
      out += kAlphabet[(group >> 18) & 63];
      out += kAlphabet[(group >> 12) & 63];
      out += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
      out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
    }
    return out;
  }

 private:
  static std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
    return out;
  }

  int Add(const void* data, size_t size, int componentType, const char* type, size_t count, bool normalized) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    const size_t offset = bytes_.size();
    bytes_.resize(offset + size);
    std::memcpy(bytes_.data() + offset, data, size);
    views_.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) + ",\"byteLength\":" + std::to_string(size) +
                     "}");
    accessors_.push_back("{\"bufferView\":" + std::to_string(views_.size() - 1) +
                         ",\"componentType\":" + std::to_string(componentType) + ",\"count\":" + std::to_string(count) +
                         ",\"type\":\"" + type + "\"" + (normalized ? ",\"normalized\":true" : "") + "}");
    return static_cast<int>(accessors_.size() - 1);
  }

  std::vector<uint8_t> bytes_;
  std::vector<std::string> views_;
  std::vector<std::string> accessors_;
};

// What the quad model's animation channel animates and how, and its index list.
struct QuadVariant {
  const char* path = "rotation";
  const char* interpolation = "LINEAR";
  std::vector<float> times = {0.0f, 1.0f};
  std::vector<float> values = {0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f};
  std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
};

// The quad model as .gltf JSON text. Accessors: 0 POSITION, 1 JOINTS_0,
// 2 WEIGHTS_0, 3 indices, 4 inverse bind matrices, 5 TEXCOORD_0, 6 NORMAL,
// 7 animation input, 8 animation output.
inline std::string QuadGltf(const QuadVariant& animation = QuadVariant()) {
  GltfBufferBuilder buffer;
  buffer.Floats({0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 2, 0}, "VEC3", 4);
  buffer.U8({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
  buffer.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
  buffer.U16(animation.indices, "SCALAR", animation.indices.size());
  buffer.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                "MAT4", 2);
  buffer.Floats({0, 1, 1, 1, 0, 0, 1, 0}, "VEC2", 4);
  buffer.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 4);
  buffer.Floats(animation.times, "SCALAR", animation.times.size());
  const size_t width = std::string(animation.path) == "rotation" ? 4 : 3;
  buffer.Floats(animation.values, width == 4 ? "VEC4" : "VEC3", animation.values.size() / width);
  return std::string("{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],") +
         "\"nodes\":[{\"name\":\"quad\",\"mesh\":0,\"skin\":0},{\"name\":\"lower\",\"children\":[2]}," +
         "{\"name\":\"upper\",\"translation\":[0,1,0]}]," +
         "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"JOINTS_0\":1,\"WEIGHTS_0\":2," +
         "\"TEXCOORD_0\":5,\"NORMAL\":6},\"indices\":3,\"material\":0}]}]," +
         "\"materials\":[{\"name\":\"skin\"}]," + "\"skins\":[{\"inverseBindMatrices\":4,\"joints\":[1,2]}]," +
         "\"animations\":[{\"name\":\"bend\",\"channels\":[{\"sampler\":0,\"target\":{\"node\":2,\"path\":\"" +
         animation.path + "\"}}],\"samplers\":[{\"input\":7,\"output\":8,\"interpolation\":\"" +
         animation.interpolation + "\"}]}]," + buffer.BuffersJson() + "}";
}

// The text with the first occurrence of from replaced by to (unchanged when absent).
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}
