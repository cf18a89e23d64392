// Skinned models described field by field, written into a container with
// the resource layouts the importers produce: skeleton, points with their
// skinning, mesh sections with normals and textures, frame animations.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "container_builder.h"

namespace ORVA {
namespace testing {

// The container builder shared by every component's tests, under the names
// the converter's tests use.
using ::Bytes;
using ::ContainerBuilder;
using ::DataWriter;
using ::ObjectSpec;

struct BoneSpec {
  std::optional<std::string> name;
  uint32_t parentField;  // parent index + 1, 0 for a root
  std::array<float, 3> position;
  std::array<float, 4> rotation;  // x, y, z, w
};

struct TextureSpec {
  std::optional<std::string> name;
  std::optional<std::vector<std::array<float, 2>>> coordinates;
  std::vector<ObjectSpec> extraChildren;  // tangent objects and the like
};

struct MeshSpec {
  std::vector<uint32_t> points;
  std::vector<std::array<uint32_t, 3>> triangles;
  std::optional<std::vector<std::array<float, 3>>> normals;
  std::optional<std::vector<std::pair<uint16_t, uint16_t>>> compressedNormals;
  std::vector<TextureSpec> textures;
  std::optional<std::string> owner;  // defaults to the model name
};

struct TrackSpec {
  std::optional<std::string> bone;
  std::array<float, 3> position;
  std::array<float, 4> rotation;
  uint32_t flags;
  Bytes frames;  // the frame records, already encoded
};

struct AnimationSpec {
  std::optional<std::string> name;
  uint32_t frameCount;
  float rate;
  std::vector<TrackSpec> tracks;
  // The model the animation belongs to (an MD5 animation's `name`); none
  // for a PSA's animations.
  std::optional<std::string> skeleton = std::nullopt;
};

struct ModelSpec {
  std::optional<std::string> modelName;
  bool withSkeleton = true;
  std::vector<BoneSpec> bones;
  std::vector<std::array<float, 3>> points;
  bool withDeform = true;
  std::vector<std::optional<std::string>> bindings;
  std::vector<std::vector<std::pair<uint32_t, float>>> blends;  // (binding, weight) pairs
  std::vector<uint32_t> pointBlends;
  std::vector<MeshSpec> meshes;
  std::vector<AnimationSpec> animations;
};

void AddModel(ContainerBuilder& builder, const ModelSpec& model);
Bytes BuildContainer(const ModelSpec& model);

// Frame record helpers: Float32 and Int16 values in order.
Bytes FloatValues(const std::vector<float>& values);
Bytes Int16Values(const std::vector<int16_t>& values);

// The hand-worked model of the tests: two bones ("root" at (1, 2, 3); "arm"
// below it at (0, 0, 4), turned half a turn about z), three points, bindings
// ("arm", "root"), blends {root 1.0} and {root 0.25, arm 0.75}, one mesh
// with normals and the texture "skin", and the animation "run" (2 frames at
// 10 per second) that turns the arm back to no rotation in frame 1.
ModelSpec TwoBoneModel();

}  // namespace testing
}  // namespace ORVA
