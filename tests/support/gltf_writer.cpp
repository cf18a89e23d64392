/*
 * Builds glTF 2.0 test documents: each Add call packs values into one shared binary buffer or
 * records JSON, and returns the new object's index for later calls to refer to. AddAccessor is the
 * main path: it quantizes values with AppendComponent, lays them out with Pack and stores them
 * through AddView, or through AddCompressedView when an EXT_meshopt_compression mode or filter is
 * asked for, which also grows a second, fallback buffer. ToJson assembles the document afterwards,
 * and WriteDocument writes it as GLB, as glTF with a data URI, or as glTF beside a separate .bin
 * file.
 */
#include "gltf_writer.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <limits>

#include <meshoptimizer.h>

namespace gltf {

namespace {

// Byte written into the gaps of strided views, before a byte offset and after a short last
// element.
constexpr uint8_t kFiller = 0xEE;

// Stores one component as its little-endian bytes; normalized integers
// hold round(value * largest), as glTF decodes them by the inverse.
void AppendComponent(ByteBuilder* out, int componentType, bool normalized, double value) {
  // With normalized set, the value is scaled to the type's largest value before rounding: 0.5 as a
  // normalized unsigned byte gives lround(127.5) = 128, and -1.0 as a normalized byte gives -127,
  // stored as 0x81. Unnormalized values are only rounded.
  auto integral = [&](double largest) { return std::lround(normalized ? value * largest : value); };
  switch (componentType) {
    case kByte:
      out->U8(static_cast<uint8_t>(static_cast<int8_t>(integral(127.0))));
      return;
    case kUnsignedByte:
      out->U8(static_cast<uint8_t>(integral(255.0)));
      return;
    case kShort:
      out->U16(static_cast<uint16_t>(static_cast<int16_t>(integral(32767.0))));
      return;
    case kUnsignedShort:
      out->U16(static_cast<uint16_t>(integral(65535.0)));
      return;
    case kUnsignedInt:
      // Unsigned int ignores normalized and is only rounded to the nearest integer.
      out->U32(static_cast<uint32_t>(std::llround(value)));
      return;
    default:
      // kFloat and any type not listed above are written as a 32-bit float.
      out->F32(static_cast<float>(value));
      return;
  }
}

// The elements with these indices (each `width` components) in `values`, or
// the others.
std::vector<double> Elements(const std::vector<double>& values, uint32_t width,
                             const std::vector<uint32_t>& indices, bool listed) {
  std::vector<double> chosen;
  // Walks the elements once alongside indices, which must be ascending and unique for each listed
  // element to be matched. With listed false the listed elements become zeros rather than being
  // dropped: values [5, 6, 7], width 1, indices [1] give [5, 0, 7], and with listed true give [6].
  const size_t count = values.size() / width;
  size_t next = 0;
  for (size_t e = 0; e < count; ++e) {
    const bool inList = next < indices.size() && indices[next] == e;
    if (inList) ++next;
    for (uint32_t c = 0; c < width; ++c) {
      if (inList == listed) {
        chosen.push_back(values[e * width + c]);
      } else if (!listed) {
        chosen.push_back(0.0);  // a listed element's place in the dense base
      }
    }
  }
  return chosen;
}

// Packs elements of `width` components at `stride` bytes (0: tight), after
// `offset` bytes of filler.
Bytes Pack(const std::vector<double>& values, uint32_t width, const AccessorForm& form, uint32_t offset,
           uint32_t stride) {
  ByteBuilder out(false);
  // The offset filler comes first, so the accessor's byteOffset points past it at the first
  // element.
  for (uint32_t i = 0; i < offset; ++i) out.U8(kFiller);
  const uint32_t elementSize = width * ComponentSize(form.componentType);
  const size_t count = values.size() / width;
  for (size_t e = 0; e < count; ++e) {
    const size_t start = out.size();
    for (uint32_t c = 0; c < width; ++c) AppendComponent(&out, form.componentType, form.normalized, values[e * width + c]);
    // Filler goes only between elements, not after the last, so two float VEC3 elements at stride
    // 16 take 12 + 4 + 12 = 28 bytes.
    if (stride > elementSize && e + 1 < count) {
      while (out.size() - start < stride) out.U8(kFiller);
    }
  }
  return out.bytes();
}

const char kMeshoptName[] = "EXT_meshopt_compression";

// Runs the form's filter over elements of `stride` bytes: the filter's
// encoding of the elements, then (unless `encodedOnly`) its decoding.
Bytes Filtered(const Bytes& elements, uint32_t stride, const AccessorForm& form, bool encodedOnly) {
  const size_t count = elements.size() / stride;
  // With four components per element, a 4-byte stride means signed 8-bit components and an 8-byte
  // stride signed 16-bit ones.
  const size_t lanes = stride / 4;  // OCTAHEDRAL and QUATERNION: 4 components per element
  // EXPONENTIAL takes one float per four bytes of stride; OCTAHEDRAL and QUATERNION always take
  // four floats per element.
  std::vector<float> input(count * (form.meshoptFilter == "EXPONENTIAL" ? stride / 4 : 4));
  for (size_t e = 0; e < count; ++e) {
    const uint8_t* p = elements.data() + e * stride;
    for (size_t c = 0; c < input.size() / count; ++c) {
      float value;
      if (form.meshoptFilter == "EXPONENTIAL") {
        std::memcpy(&value, p + c * 4, 4);
      } else if (lanes == 1) {
        // Stored normalized integers are turned back into floats by dividing by 127 or 32767, the
        // inverse of AppendComponent's scaling.
        value = static_cast<int8_t>(p[c]) / 127.0f;
      } else {
        int16_t v;
        std::memcpy(&v, p + c * 2, 2);
        value = v / 32767.0f;
      }
      input[e * (input.size() / count) + c] = value;
    }
  }
  Bytes out(elements.size());
  if (form.meshoptFilter == "OCTAHEDRAL") {
    meshopt_encodeFilterOct(out.data(), count, stride, form.filterBits, input.data());
    // Decoding right after encoding gives the bytes a decoder would produce, the values after the
    // filter's precision loss; encodedOnly keeps the filter's own encoding, which an ATTRIBUTES
    // stream carries for the decoder to undo.
    if (!encodedOnly) meshopt_decodeFilterOct(out.data(), count, stride);
  } else if (form.meshoptFilter == "QUATERNION") {
    meshopt_encodeFilterQuat(out.data(), count, stride, form.filterBits, input.data());
    if (!encodedOnly) meshopt_decodeFilterQuat(out.data(), count, stride);
  } else {
    assert(form.meshoptFilter == "EXPONENTIAL");
    meshopt_encodeFilterExp(out.data(), count, stride, form.filterBits, input.data());
    if (!encodedOnly) meshopt_decodeFilterExp(out.data(), count, stride);
  }
  return out;
}

JsonValue Triple(const std::array<double, 3>& v) { return JsonValue::Numbers({v[0], v[1], v[2]}); }

JsonValue Attributes(const std::vector<std::pair<std::string, int>>& attributes) {
  JsonValue object = JsonValue::Object();
  for (const auto& attribute : attributes) object[attribute.first] = attribute.second;
  return object;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Percent-encodes what is not an unreserved URI character.
std::string PercentEncoded(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    // Unreserved URI characters are copied; every other byte becomes %XX in uppercase hex, so "my
    // file.bin" becomes "my%20file.bin".
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      const char hex[] = "0123456789ABCDEF";
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace

uint32_t ComponentSize(int componentType) {
  switch (componentType) {
    case kByte:
    case kUnsignedByte:
      return 1;
    case kShort:
    case kUnsignedShort:
      return 2;
    case kUnsignedInt:
    case kFloat:
      return 4;
    default:
      // 0 marks a component type not listed here.
      return 0;
  }
}

uint32_t ComponentCount(const std::string& elementType) {
  if (elementType == "SCALAR") return 1;
  if (elementType == "VEC2") return 2;
  if (elementType == "VEC3") return 3;
  // MAT2 has four components like VEC4; an unknown element type gives 0.
  if (elementType == "VEC4" || elementType == "MAT2") return 4;
  if (elementType == "MAT3") return 9;
  if (elementType == "MAT4") return 16;
  return 0;
}

int Document::AddView(const Bytes& bytes, uint32_t byteStride) {
  while (binary_.size() % 4 != 0) binary_.push_back(0);
  JsonValue view = JsonValue::Object();
  view["buffer"] = 0;
  view["byteOffset"] = static_cast<unsigned long>(binary_.size());
  view["byteLength"] = static_cast<unsigned long>(bytes.size());
  // A stride of 0 leaves byteStride out, meaning tightly packed.
  if (byteStride != 0) view["byteStride"] = byteStride;
  binary_.insert(binary_.end(), bytes.begin(), bytes.end());
  return static_cast<int>(views_.Push(view));
}

int Document::AddCompressedView(const Bytes& bytes, uint32_t byteStride, const AccessorForm& form) {
  // Whole elements: the last one padded to the stride as the others are.
  Bytes elements = bytes;
  while (elements.size() % byteStride != 0) elements.push_back(kFiller);
  // Encoders read count * byteStride bytes, so the short last element Pack leaves is filled out: a
  // 28-byte VEC3 pair at stride 16 becomes 32 bytes with count 2.
  const size_t count = elements.size() / byteStride;
  // For kAttributes the filter's encoding is compressed; for the other modes the elements become
  // their filtered-then-decoded values.
  if (!form.meshoptFilter.empty()) elements = Filtered(elements, byteStride, form, form.meshopt == Meshopt::kAttributes);
  // With a filter but no compression, the view holds the decoded values uncompressed.
  if (form.meshopt == Meshopt::kNone) return AddView(elements, byteStride);
  Bytes compressed;
  const char* mode = "ATTRIBUTES";
  if (form.meshopt == Meshopt::kAttributes) {
    compressed.resize(meshopt_encodeVertexBufferBound(count, byteStride));
    compressed.resize(meshopt_encodeVertexBuffer(compressed.data(), compressed.size(), elements.data(), count, byteStride));
  } else {
    // The encoders take 32-bit indices.
    std::vector<uint32_t> indices(count);
    // Index elements are read as little-endian 16-bit values for a 2-byte stride and 32-bit ones
    // otherwise.
    for (size_t i = 0; i < count; ++i) {
      indices[i] = byteStride == 2 ? static_cast<uint32_t>(elements[i * 2] | (elements[i * 2 + 1] << 8))
                                   : static_cast<uint32_t>(elements[i * 4] | (elements[i * 4 + 1] << 8) |
                                                           (elements[i * 4 + 2] << 16)) | (uint32_t{elements[i * 4 + 3]} << 24);
    }
    // The bound needs the vertex count, taken as the largest index plus one; an empty list gives
    // 0.
    const size_t vertices = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end()) + 1;
    compressed.resize(meshopt_encodeIndexBufferBound(count, vertices));
    if (form.meshopt == Meshopt::kTriangles) {
      mode = "TRIANGLES";
      compressed.resize(meshopt_encodeIndexBuffer(compressed.data(), compressed.size(), indices.data(), count));
    } else {
      mode = "INDICES";
      compressed.resize(meshopt_encodeIndexSequence(compressed.data(), compressed.size(), indices.data(), count));
    }
  }
  assert(!compressed.empty());
  while (binary_.size() % 4 != 0) binary_.push_back(0);
  // The compressed stream goes into buffer 0 after zero padding to 4, like plain views.
  JsonValue extension = JsonValue::Object();
  extension["buffer"] = 0;
  extension["byteOffset"] = static_cast<unsigned long>(binary_.size());
  extension["byteLength"] = static_cast<unsigned long>(compressed.size());
  extension["byteStride"] = byteStride;
  extension["count"] = static_cast<unsigned long>(count);
  extension["mode"] = mode;
  if (!form.meshoptFilter.empty()) extension["filter"] = form.meshoptFilter;
  binary_.insert(binary_.end(), compressed.begin(), compressed.end());
  JsonValue view = JsonValue::Object();
  // The view itself points into buffer 1, the fallback buffer with no uri, at the next
  // 4-byte-aligned offset, with the uncompressed length; ToJson emits that buffer with
  // fallbackBytes_ as its byteLength.
  view["buffer"] = 1;
  view["byteOffset"] = static_cast<unsigned long>(fallbackBytes_);
  view["byteLength"] = static_cast<unsigned long>(elements.size());
  // Only the attribute mode carries byteStride on the view; index views stay without it.
  if (form.meshopt == Meshopt::kAttributes) view["byteStride"] = byteStride;
  view["extensions"][kMeshoptName] = extension;
  fallbackBytes_ += elements.size();
  while (fallbackBytes_ % 4 != 0) ++fallbackBytes_;
  // The extension name enters extensionsUsed once, however many views use it.
  if (std::find(used_.begin(), used_.end(), kMeshoptName) == used_.end()) used_.push_back(kMeshoptName);
  return static_cast<int>(views_.Push(view));
}

int Document::AddAccessor(const std::string& elementType, const std::vector<double>& values,
                          const AccessorForm& form) {
  const uint32_t width = ComponentCount(elementType);
  // elementType must be known and values a whole number of elements.
  assert(width != 0 && values.size() % width == 0);
  const size_t count = values.size() / width;
  JsonValue accessor = JsonValue::Object();
  const bool sparse = !form.sparseIndices.empty();
  // A sparse accessor without base gets no bufferView, which glTF reads as all zeros; otherwise
  // the base holds the values with listed elements zeroed and the sparse section carries those
  // elements.
  if (!sparse || !form.sparseWithoutBase) {
    const std::vector<double> dense = sparse ? Elements(values, width, form.sparseIndices, false) : values;
    const Bytes bytes = Pack(dense, width, form, form.byteOffset, form.byteStride);
    if (form.meshopt == Meshopt::kNone && form.meshoptFilter.empty()) {
      accessor["bufferView"] = AddView(bytes, form.byteStride);
    } else {
      const uint32_t elementSize = width * ComponentSize(form.componentType);
      // Compression needs an explicit stride, so a tight layout uses the element size: VEC3 of
      // unsigned shorts gives 6.
      accessor["bufferView"] = AddCompressedView(bytes, form.byteStride ? form.byteStride : elementSize, form);
    }
    if (form.byteOffset != 0) accessor["byteOffset"] = form.byteOffset;
  } else {
    // Without a base the unlisted elements must already be zero, since a reader fills them with
    // zeros.
    assert(Elements(values, width, form.sparseIndices, false) == std::vector<double>(values.size(), 0.0));
  }
  accessor["componentType"] = form.componentType;
  if (form.normalized) accessor["normalized"] = true;
  accessor["count"] = static_cast<unsigned long>(count);
  accessor["type"] = elementType;
  // Bounds are skipped for an empty accessor, where they would stay infinite.
  if (form.minMax && count > 0) {
    std::vector<double> low(width, std::numeric_limits<double>::infinity());
    std::vector<double> high(width, -std::numeric_limits<double>::infinity());
    for (size_t e = 0; e < count; ++e) {
      for (uint32_t c = 0; c < width; ++c) {
        // The bounds of the values as stored, so a float32 bound matches its elements.
        const double v = form.componentType == kFloat ? static_cast<float>(values[e * width + c]) : values[e * width + c];
        low[c] = std::min(low[c], v);
        high[c] = std::max(high[c], v);
      }
    }
    accessor["min"] = JsonValue::Numbers(low);
    accessor["max"] = JsonValue::Numbers(high);
  }
  if (sparse) {
    AccessorForm indexForm = Stored(form.sparseIndexType);
    std::vector<double> indices(form.sparseIndices.begin(), form.sparseIndices.end());
    AccessorForm valueForm = form;
    // Sparse indices and values are packed tight with no byteStride, whatever the dense view used;
    // componentType and normalized carry over to the values.
    valueForm.byteStride = 0;
    JsonValue section = JsonValue::Object();
    section["count"] = static_cast<unsigned long>(form.sparseIndices.size());
    section["indices"]["bufferView"] = AddView(Pack(indices, 1, indexForm, 0, 0), 0);
    section["indices"]["componentType"] = form.sparseIndexType;
    // The values are only the listed elements, in index order, matching the indices view above.
    section["values"]["bufferView"] =
        AddView(Pack(Elements(values, width, form.sparseIndices, true), width, valueForm, 0, 0), 0);
    accessor["sparse"] = section;
  }
  return static_cast<int>(accessors_.Push(accessor));
}

int Document::AddNode(const Node& node) {
  nodes_.push_back(node);
  return static_cast<int>(nodes_.size() - 1);
}

int Document::AddMesh(const std::string& name, const std::vector<Primitive>& primitives) {
  JsonValue mesh = JsonValue::Object();
  if (!name.empty()) mesh["name"] = name;
  JsonValue list = JsonValue::Array();
  for (const Primitive& p : primitives) {
    JsonValue primitive = JsonValue::Object();
    primitive["attributes"] = Attributes(p.attributes);
    // A negative indices, material or mode leaves that property out.
    if (p.indices >= 0) primitive["indices"] = p.indices;
    if (p.material >= 0) primitive["material"] = p.material;
    if (p.mode >= 0) primitive["mode"] = p.mode;
    if (!p.targets.empty()) {
      JsonValue targets = JsonValue::Array();
      for (const auto& target : p.targets) targets.Push(Attributes(target));
      primitive["targets"] = targets;
    }
    list.Push(primitive);
  }
  mesh["primitives"] = list;
  return static_cast<int>(meshes_.Push(mesh));
}

int Document::AddSkin(const Skin& skin) {
  JsonValue value = JsonValue::Object();
  if (!skin.name.empty()) value["name"] = skin.name;
  if (skin.inverseBindMatrices >= 0) value["inverseBindMatrices"] = skin.inverseBindMatrices;
  if (skin.skeleton >= 0) value["skeleton"] = skin.skeleton;
  value["joints"] = JsonValue::Numbers(std::vector<double>(skin.joints.begin(), skin.joints.end()));
  return static_cast<int>(skins_.Push(value));
}

int Document::AddMaterial(const std::string& name, const std::string& baseColorImage) {
  JsonValue material = JsonValue::Object();
  if (!name.empty()) material["name"] = name;
  if (!baseColorImage.empty()) {
    JsonValue image = JsonValue::Object();
    image["uri"] = baseColorImage;
    JsonValue texture = JsonValue::Object();
    // Each material with an image adds one image with the given uri, not encoded, and one texture
    // pointing at it.
    texture["source"] = static_cast<unsigned long>(images_.Push(image));
    material["pbrMetallicRoughness"]["baseColorTexture"]["index"] = static_cast<unsigned long>(textures_.Push(texture));
  }
  return static_cast<int>(materials_.Push(material));
}

int Document::AddAnimation(const Animation& animation) {
  animations_.push_back(animation);
  return static_cast<int>(animations_.size() - 1);
}

int Document::AddChannel(Animation* animation, int node, const std::string& path, const std::vector<double>& times,
                         const std::vector<double>& values, const std::string& interpolation) {
  AccessorForm timeForm;
  timeForm.minMax = true;
  // The sampler input gets min and max, which glTF requires for animation inputs.
  const int input = AddAccessor("SCALAR", times, timeForm);
  // The output type follows the path: rotation quaternions are VEC4, morph weights SCALAR,
  // translation and scale VEC3.
  const std::string type = path == "rotation" ? "VEC4" : path == "weights" ? "SCALAR" : "VEC3";
  const int output = AddAccessor(type, values);
  animation->samplers.push_back({input, output, interpolation});
  const int sampler = static_cast<int>(animation->samplers.size() - 1);
  animation->channels.push_back({sampler, node, path});
  // Returns the sampler's index within the animation, which the new channel also refers to.
  return sampler;
}

void Document::SetScene(const std::vector<int>& nodes) { scene_ = nodes; }

void Document::UseExtension(const std::string& name, bool required) {
  used_.push_back(name);
  if (std::find(used_.begin(), used_.end(), name) == used_.end()) used_.push_back(name);
  if (required) required_.push_back(name);
}

JsonValue Document::ToJson() const {
  JsonValue root = JsonValue::Object();
  root["asset"]["version"] = "2.0";
  root["asset"]["generator"] = "orlume media tests";
  auto names = [](const std::vector<std::string>& list) {
    JsonValue array = JsonValue::Array();
    for (const std::string& name : list) array.Push(name);
    return array;
  };
  if (!used_.empty()) root["extensionsUsed"] = names(used_);
  if (!required_.empty()) root["extensionsRequired"] = names(required_);
  if (scene_) {
    // The one scene is index 0 and is written only after SetScene.
    root["scene"] = 0;
    JsonValue scene = JsonValue::Object();
    scene["nodes"] = JsonValue::Numbers(std::vector<double>(scene_->begin(), scene_->end()));
    root["scenes"].Push(scene);
  }
  if (!nodes_.empty()) {
    JsonValue list = JsonValue::Array();
    for (const Node& n : nodes_) {
      JsonValue node = JsonValue::Object();
      if (!n.name.empty()) node["name"] = n.name;
      if (!n.children.empty()) node["children"] = JsonValue::Numbers(std::vector<double>(n.children.begin(), n.children.end()));
      if (n.mesh >= 0) node["mesh"] = n.mesh;
      if (n.skin >= 0) node["skin"] = n.skin;
      if (n.translation) node["translation"] = Triple(*n.translation);
      if (n.rotation) node["rotation"] = JsonValue::Numbers({(*n.rotation)[0], (*n.rotation)[1], (*n.rotation)[2], (*n.rotation)[3]});
      if (n.scale) node["scale"] = Triple(*n.scale);
      if (n.matrix) node["matrix"] = JsonValue::Numbers(std::vector<double>(n.matrix->begin(), n.matrix->end()));
      list.Push(node);
    }
    root["nodes"] = list;
  }
  if (meshes_.Size()) root["meshes"] = meshes_;
  if (skins_.Size()) root["skins"] = skins_;
  if (materials_.Size()) root["materials"] = materials_;
  if (textures_.Size()) root["textures"] = textures_;
  if (images_.Size()) root["images"] = images_;
  if (!animations_.empty()) {
    JsonValue list = JsonValue::Array();
    for (const Animation& a : animations_) {
      JsonValue animation = JsonValue::Object();
      if (!a.name.empty()) animation["name"] = a.name;
      JsonValue samplers = JsonValue::Array();
      for (const AnimationSampler& s : a.samplers) {
        JsonValue sampler = JsonValue::Object();
        sampler["input"] = s.input;
        sampler["output"] = s.output;
        if (!s.interpolation.empty()) sampler["interpolation"] = s.interpolation;
        samplers.Push(sampler);
      }
      JsonValue channels = JsonValue::Array();
      for (const AnimationChannel& c : a.channels) {
        JsonValue channel = JsonValue::Object();
        channel["sampler"] = c.sampler;
        channel["target"]["node"] = c.node;
        channel["target"]["path"] = c.path;
        channels.Push(channel);
      }
      animation["samplers"] = samplers;
      animation["channels"] = channels;
      list.Push(animation);
    }
    root["animations"] = list;
  }
  if (accessors_.Size()) root["accessors"] = accessors_;
  if (views_.Size()) root["bufferViews"] = views_;
  JsonValue buffer = JsonValue::Object();
  // Buffer 0 is written even when binary_ is empty, with byteLength 0.
  buffer["byteLength"] = static_cast<unsigned long>(binary_.size());
  root["buffers"].Push(buffer);
  // The fallback buffer comes second, matching buffer index 1 in AddCompressedView's views.
  if (fallbackBytes_ != 0) {
    JsonValue fallback = JsonValue::Object();
    fallback["byteLength"] = static_cast<unsigned long>(fallbackBytes_);
    fallback["extensions"][kMeshoptName]["fallback"] = true;
    root["buffers"].Push(fallback);
  }
  return root;
}

std::string DataUri(const Bytes& bytes) {
  std::string out = "data:application/octet-stream;base64,";
  size_t i = 0;
  // Each full 3-byte group becomes four 6-bit digits of the standard Base64 alphabet.
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kBase64[(v >> shift) & 63]);
  }
  const size_t rest = bytes.size() - i;
  // A tail of one or two bytes gives two or three digits padded with '=' to four: one byte 0x4D
  // encodes as "TQ==".
  if (rest > 0) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
    out.push_back(kBase64[(v >> 18) & 63]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kBase64[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string GltfText(JsonValue json, const std::string& bufferUri) {
  // Only buffer 0 gets the uri; a fallback buffer stays without one.
  if (json.Has("buffers") && json["buffers"].Size() > 0) json["buffers"][0]["uri"] = bufferUri;
  return json.Dump();
}

Bytes GlbBytes(JsonValue json, const Bytes& bin) {
  // In GLB, buffer 0 is the BIN chunk and has no uri.
  if (json.Has("buffers") && json["buffers"].Size() > 0) json["buffers"][0].Erase("uri");
  std::string text = json.Dump();
  while (text.size() % 4 != 0) text.push_back(' ');
  Bytes padded = bin;
  while (padded.size() % 4 != 0) padded.push_back(0);
  // Total length: the 12-byte header, an 8-byte JSON chunk header with the text padded by spaces
  // to 4, and when bin is nonempty an 8-byte BIN chunk header with data padded by zeros to 4; text
  // of 10 bytes and bin of 5 give 12 + 8 + 12 + 8 + 8 = 48.
  const uint32_t total = 12 + 8 + static_cast<uint32_t>(text.size()) + (bin.empty() ? 0 : 8 + static_cast<uint32_t>(padded.size()));
  ByteBuilder out(false);
  out.Text("glTF").U32(2).U32(total);
  out.U32(static_cast<uint32_t>(text.size())).Text("JSON").Text(text);
  // "BIN" plus a zero byte forms the four-byte chunk type.
  if (!bin.empty()) out.U32(static_cast<uint32_t>(padded.size())).Text("BIN").U8(0).Raw(padded.data(), padded.size());
  return out.bytes();
}

bool WriteDocument(const Document& document, const std::string& path, Layout layout,
                   const std::function<void(JsonValue&)>& edit, const std::string& binName) {
  JsonValue json = document.ToJson();
  // edit runs before the layout is applied, so a uri it sets on buffer 0 is replaced or removed by
  // GltfText or GlbBytes.
  if (edit) edit(json);
  switch (layout) {
    case Layout::kGlb:
      return WriteFileBytes(path, GlbBytes(json, document.Binary()));
    case Layout::kGltfDataUri:
      return WriteFileText(path, GltfText(json, DataUri(document.Binary())));
    case Layout::kGltfWithBin: {
      const std::filesystem::path file(path);
      // Without binName the buffer file is named after the document's stem, beside it:
      // "scene.gltf" gives "scene.bin".
      const std::string name = binName.empty() ? file.stem().string() + ".bin" : binName;
      // The binary is written first; the uri is the percent-encoded name, relative to the
      // document.
      return WriteFileBytes((file.parent_path() / name).string(), document.Binary()) &&
             WriteFileText(path, GltfText(json, PercentEncoded(name)));
    }
  }
  // Reached only for a layout value outside the three cases.
  return false;
}

}  // namespace gltf
