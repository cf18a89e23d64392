// LoadMeshGroup: the points of the model, their skinning (bindings, weight
// blends sorted by descending weight, point blends) and every mesh section.
#include <memory>
#include <new>
#include <string>

#include "container_models.h"
#include "load_boundary.h"
#include "mesh_loading.h"
#include "om_schema.h"

namespace ORVA {

namespace {

// The largest weight count a blend may carry.
constexpr uint32_t kMaxBlendWeights = 16777214;

// The points come as a count followed by that many x, y, z records. Each is stored with w = 1 so
// that later passes can use it as a position.
void ReadPoints(OXP::orlMemReader& data, MeshGroup& group) {
  static_assert(kPointRecordSize == 12, "a point is three floats");
  const om::Where countAt = data.Here();
  ReadVector3Records(data, data.ReadUInt32(), 1.0f, group.points, "points", countAt);
}

std::string BlendText(uint32_t blend) { return "blend " + std::to_string(blend) + ": "; }

// Pass 1 over the blend records (on a copy of the reader): validates every
// weight count, fills the optional first-weight and count tables, and
// answers the total number of weights.
uint64_t MeasureBlends(OXP::orlMemReader data, MeshGroup& group, bool fillTables) {
  uint64_t total = 0;
  for (uint32_t b = 0; b < group.blendCount; ++b) {
    const om::Where countAt = data.Here();
    const uint32_t n = data.ReadUInt32();
    if (fillTables) {
      group.blendWeightCount[b] = n;
      // A blend's first weight is the sum of the earlier counts, taken before n is added: counts
      // 2, 3, 1 give first weights 0, 2, 5.
      group.blendFirstWeight[b] = static_cast<uint32_t>(total);
    }
    // A count of zero is refused too, so every blend carries at least one weight.
    if (n == 0 || n > kMaxBlendWeights)
      throw OXP::orlMalformedDataException(countAt, BlendText(b) + "weight count " + std::to_string(n) +
                                                        " is not from 1 to " + std::to_string(kMaxBlendWeights));
    // total is 64-bit, so adding many large counts cannot wrap before the comparison with the
    // table limit.
    total += n;
    if (total > OXP::orlVector<WeightRecord>::MaxCount())
      throw OXP::orlVectorOversizeException(countAt, BlendText(b) + std::to_string(total) +
                                                         " weights in all pass the table limit of " +
                                                         std::to_string(OXP::orlVector<WeightRecord>::MaxCount()));
    // The product is computed in 64 bits and checked against the bytes left, so the skip below
    // stays inside the record.
    if (uint64_t{n} * kWeightPairSize > data.Remaining())
      throw OXP::orlMemReaderOutOfBoundsException(countAt, BlendText(b) + std::to_string(n) + " weights of " +
                                                               std::to_string(kWeightPairSize) + " bytes run past " +
                                                               data.EndText());
    data.Skip(n * kWeightPairSize);
  }
  // Only the copied reader moved, so the caller's reader still stands at the first blend for
  // ReadWeights.
  return total;
}

// Pass 2: the weight records of every blend, each blend sorted on its own.
void ReadWeights(OXP::orlMemReader& data, MeshGroup& group) {
  // The blend records walked here are the ones MeasureBlends checked, so the counts read again fit
  // the table it sized and next stays inside it.
  const uint32_t bindingCount = group.bindings.Count();
  uint32_t next = 0;
  for (uint32_t b = 0; b < group.blendCount; ++b) {
    const uint32_t n = data.ReadUInt32();
    // first is taken before this blend's weights are written, so the sort covers exactly its n
    // records.
    WeightRecord* first = group.weights.Data() + next;
    for (uint32_t j = 0; j < n; ++j) {
      const om::Where bindingAt = data.Here();
      const uint32_t binding = data.ReadUInt32();
      if (binding >= bindingCount)
        throw OXP::orlMalformedDataException(bindingAt, BlendText(b) + "weight " + std::to_string(j) +
                                                            ": binding index " + std::to_string(binding) +
                                                            " is not below the " + std::to_string(bindingCount) +
                                                            " bindings");
      group.weights[next++] = WeightRecord{binding, b, data.ReadFloat()};
    }
    SortBlendWeights(first, n);
  }
}

// The deform record holds, in order, an optional skeleton name, the binding and blend counts, the
// binding names, the blend records and one blend index per point.
void ReadDeform(OXP::orlMemReader& data, MeshGroup& group, uint32_t flags) {
  group.skeletonName = data.ReadOptionalString();
  const om::Where bindingCountAt = data.Here();
  const uint32_t bindingCount = data.ReadUInt32();
  const om::Where blendCountAt = data.Here();
  group.blendCount = data.ReadUInt32();
  // Both counts are checked against the data before any table is allocated. A huge count therefore
  // fails as a read past the end rather than as an allocation.
  data.RequireRecords(bindingCount, kBoneBindingSize, "bindings", bindingCountAt);
  data.RequireRecords(group.blendCount, kMinBlendRecordSize, "blends", blendCountAt);
  const bool fillTables = (flags & kLoadBlendTables) != 0;
  if (fillTables) {
    group.blendFirstWeight.Allocate(group.blendCount);
    group.blendWeightCount.Allocate(group.blendCount);
  }
  group.bindings.Allocate(bindingCount);
  for (uint32_t i = 0; i < bindingCount; ++i) group.bindings[i] = data.ReadOptionalStringRef();

  // The narrowing cannot wrap because MeasureBlends refuses totals above the weight table's limit.
  group.weights.Allocate(static_cast<uint32_t>(MeasureBlends(data, group, fillTables)));
  ReadWeights(data, group);

  // There is one point blend per point already read, so ReadPoints must run before the deform.
  const uint32_t pointCount = group.points.Count();
  data.RequireRecords(pointCount, kPointBlendSize, "point blends", data.Here());
  group.pointBlends.Allocate(pointCount);
  for (uint32_t i = 0; i < pointCount; ++i) {
    const om::Where blendAt = data.Here();
    const uint32_t blend = data.ReadUInt32();
    // Every stored index is below blendCount, which lets vertices copy a point's blend without
    // checking it again.
    if (blend >= group.blendCount)
      throw OXP::orlMalformedDataException(blendAt, "point " + std::to_string(i) + ": blend index " +
                                                        std::to_string(blend) + " is not below the " +
                                                        std::to_string(group.blendCount) + " blends");
    group.pointBlends[i] = blend;
  }
}

void ReadMeshes(OXP::orlMediaContainer& container, const char* model, MeshGroup& group, uint32_t flags,
                uint32_t size) {
  // The first walk only counts TriangleMesh resources, so the mesh table is allocated once at its
  // final size before the second walk fills it.
  OXP::orlResourceCounter counter;
  ForEachModelResource(container, kTypeTriangleMesh, model, counter);
  // Too many meshes for the table is the table of contents' fault: the
  // failure takes the position where the records begin.
  InRecord(container.Records(), [&] { group.meshes.Allocate(counter.Count()); });
  // With no meshes the group keeps an empty table and no loader is built.
  if (counter.Count() == 0) return;
  // The file size is the byte budget shared by the vertices and triangles of every mesh.
  ovSKNMeshLoaderIterator loader(&group, flags, size);
  ForEachModelResource(container, kTypeTriangleMesh, model, loader);
}

}  // namespace

void ReadVector3Records(OXP::orlMemReader& data, uint32_t count, float w, OXP::orlVector<Vector4>& out,
                        const char* what, const om::Where& countAt) {
  // The check comes before Allocate, so a count beyond the data fails on the data, not on memory.
  data.RequireRecords(count, 3 * sizeof(float), what, countAt);
  out.Allocate(count);
  for (uint32_t i = 0; i < count; ++i) {
    float xyz[3];
    data.ReadVector3(xyz);
    out[i] = Vector4{xyz[0], xyz[1], xyz[2], w};
  }
}

Loaded<MeshGroup> LoadMeshGroup(const uint8_t* bytes, uint32_t size, const char* resourceName, uint32_t flags) {
  // Inside LoadOrError, any library failure or out-of-memory becomes the returned error, and the
  // partly built group is destroyed.
  return LoadOrError<MeshGroup>([&]() -> Loaded<MeshGroup> {
    OXP::orlMediaContainer container;
    container.Open(OXP::orlMemReader(bytes, size));
    auto group = std::make_unique<MeshGroup>();
    OXP::orlResourceCursor points = FindModelResource(container, kType3DPoints, resourceName);
    if (!points.IsFound()) {
      const om::Error missing = MissingResource(container, kType3DPoints, resourceName);
      throw OXP::orlMalformedDataException(missing.where, missing.why);
    }
    OXP::orlMemReader data = points.ParseHeader();
    const om::Where pointsAt = data.Here();
    InRecord(data, [&] { ReadPoints(data, *group); });
    OXP::orlResourceCursor deform = points.FindChild(OXP::orlString(kTypeSkeletalDeform));
    // Without skinning no vertex has a blend, and a model whose vertices have
    // no blend cannot be deformed or written.
    if (!deform.IsFound())
      throw OXP::orlMalformedDataException(
          pointsAt, std::string("the points have no ") + kTypeSkeletalDeform + " child, so no vertex has a blend");
    OXP::orlMemReader deformData = deform.ParseHeader();
    // The point blend table is sized by the point count, so this must follow ReadPoints.
    InRecord(deformData, [&] { ReadDeform(deformData, *group, flags); });
    // Meshes come last because vertices look up the point blends and point count read above.
    ReadMeshes(container, resourceName, *group, flags, size);
    return group;
  });
}

}  // namespace ORVA
