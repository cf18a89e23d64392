// LoadMeshGroup: the points of the model, their skinning (bindings, weight
// blends sorted by descending weight, point blends) and every mesh section.
#include <memory>
#include <new>

#include "container_models.h"
#include "load_boundary.h"
#include "mesh_loading.h"
#include "om_schema.h"

namespace ORVA {

namespace {

// The largest weight count a blend may carry.
constexpr uint32_t kMaxBlendWeights = 16777214;

void ReadPoints(OXP::orlMemReader& data, MeshGroup& group) {
  static_assert(kPointRecordSize == 12, "a point is three floats");
  ReadVector3Records(data, data.ReadUInt32(), 1.0f, group.points);
}

// Pass 1 over the blend records (on a copy of the reader): validates every
// weight count, fills the optional first-weight and count tables, and
// answers the total number of weights.
uint64_t MeasureBlends(OXP::orlMemReader data, MeshGroup& group, bool fillTables) {
  uint64_t total = 0;
  for (uint32_t b = 0; b < group.blendCount; ++b) {
    const uint32_t n = data.ReadUInt32();
    if (fillTables) {
      group.blendWeightCount[b] = n;
      group.blendFirstWeight[b] = static_cast<uint32_t>(total);
    }
    if (n == 0 || n > kMaxBlendWeights) throw OXP::orlMalformedDataException();
    total += n;
    if (total > OXP::orlVector<WeightRecord>::MaxCount()) throw OXP::orlVectorOversizeException();
    RequireRecords(data, n, kWeightPairSize);
    data.Skip(n * kWeightPairSize);
  }
  return total;
}

// Pass 2: the weight records of every blend, each blend sorted on its own.
void ReadWeights(OXP::orlMemReader& data, MeshGroup& group) {
  const uint32_t bindingCount = group.bindings.Count();
  uint32_t next = 0;
  for (uint32_t b = 0; b < group.blendCount; ++b) {
    const uint32_t n = data.ReadUInt32();
    WeightRecord* first = group.weights.Data() + next;
    for (uint32_t j = 0; j < n; ++j) {
      const uint32_t binding = data.ReadUInt32();
      if (binding >= bindingCount) throw OXP::orlMalformedDataException();
      group.weights[next++] = WeightRecord{binding, b, data.ReadFloat()};
    }
    SortBlendWeights(first, n);
  }
}

void ReadDeform(OXP::orlMemReader& data, MeshGroup& group, uint32_t flags) {
  group.skeletonName = data.ReadOptionalString();
  const uint32_t bindingCount = data.ReadUInt32();
  group.blendCount = data.ReadUInt32();
  RequireRecords(data, bindingCount, kBoneBindingSize);
  RequireRecords(data, group.blendCount, kMinBlendRecordSize);
  const bool fillTables = (flags & kLoadBlendTables) != 0;
  if (fillTables) {
    group.blendFirstWeight.Allocate(group.blendCount);
    group.blendWeightCount.Allocate(group.blendCount);
  }
  group.bindings.Allocate(bindingCount);
  for (uint32_t i = 0; i < bindingCount; ++i) group.bindings[i] = data.ReadOptionalStringRef();

  group.weights.Allocate(static_cast<uint32_t>(MeasureBlends(data, group, fillTables)));
  ReadWeights(data, group);

  const uint32_t pointCount = group.points.Count();
  RequireRecords(data, pointCount, kPointBlendSize);
  group.pointBlends.Allocate(pointCount);
  for (uint32_t i = 0; i < pointCount; ++i) {
    const uint32_t blend = data.ReadUInt32();
    if (blend >= group.blendCount) throw OXP::orlMalformedDataException();
    group.pointBlends[i] = blend;
  }
}

void ReadMeshes(OXP::orlMediaContainer& container, const char* model, MeshGroup& group, uint32_t flags,
                uint32_t size) {
  OXP::orlResourceCounter counter;
  ForEachModelResource(container, kTypeTriangleMesh, model, counter);
  group.meshes.Allocate(counter.Count());
  if (counter.Count() == 0) return;
  ovSKNMeshLoaderIterator loader(&group, flags, size);
  ForEachModelResource(container, kTypeTriangleMesh, model, loader);
}

}  // namespace

void RequireRecords(const OXP::orlMemReader& data, uint64_t count, uint32_t recordSize) {
  if (count * recordSize > data.Remaining()) throw OXP::orlMemReaderOutOfBoundsException();
}

void ReadVector3Records(OXP::orlMemReader& data, uint32_t count, float w, OXP::orlVector<Vector4>& out) {
  RequireRecords(data, count, 3 * sizeof(float));
  out.Allocate(count);
  for (uint32_t i = 0; i < count; ++i) {
    float xyz[3];
    data.ReadVector3(xyz);
    out[i] = Vector4{xyz[0], xyz[1], xyz[2], w};
  }
}

MeshGroup* LoadMeshGroup(const uint8_t* bytes, uint32_t size, const char* resourceName, uint32_t flags,
                         const char** errorText) {
  return LoadOrNone<MeshGroup>(errorText, [&]() -> MeshGroup* {
    OXP::orlMediaContainer container;
    container.Open(OXP::orlMemReader(bytes, size));
    std::unique_ptr<MeshGroup> group(new MeshGroup());
    OXP::orlResourceCursor points = FindModelResource(container, kType3DPoints, resourceName);
    if (!points.IsFound()) throw OXP::orlMalformedDataException();
    OXP::orlMemReader data = points.ParseHeader();
    ReadPoints(data, *group);
    OXP::orlResourceCursor deform = points.FindChild(OXP::orlString(kTypeSkeletalDeform));
    // Without skinning no vertex has a blend, and a model whose vertices have
    // no blend cannot be deformed or written.
    if (!deform.IsFound()) throw OXP::orlMalformedDataException();
    OXP::orlMemReader deformData = deform.ParseHeader();
    ReadDeform(deformData, *group, flags);
    ReadMeshes(container, resourceName, *group, flags, size);
    return group.release();
  });
}

}  // namespace ORVA
