#include "resource_summary.h"

#include <cstring>
#include <map>

#include "om_schema.h"
#include "om_vector_schema.h"
#include "orl_exceptions.h"

using namespace OXP;

DumpString CopyString(const orlStringRef& ref) {
  DumpString out;
  if (ref.IsAbsent()) return out;
  out.present = true;
  out.text.assign(ref.pointer, ref.length);
  return out;
}

bool RefEquals(const orlStringRef& ref, const char* text) {
  const size_t length = std::strlen(text);
  return !ref.IsAbsent() && ref.length == length && std::memcmp(ref.pointer, text, length) == 0;
}

namespace {

SummaryField Field(SummaryField::Kind kind, const char* key, const char* label) {
  SummaryField field;
  field.kind = kind;
  field.key = key;
  field.label = label;
  return field;
}

SummaryField Count(const char* key, const char* label, int64_t value) {
  SummaryField field = Field(SummaryField::kCount, key, label);
  field.count = value;
  return field;
}

SummaryField Name(const char* key, const char* label, const orlStringRef& ref) {
  SummaryField field = Field(SummaryField::kName, key, label);
  field.name = CopyString(ref);
  return field;
}

// A count field of the data: never negative.
uint32_t ReadCount(orlMemReader& data) {
  const int32_t value = data.ReadInt32();
  if (value < 0) throw orlMalformedDataException();
  return static_cast<uint32_t>(value);
}

// Skips count records of size bytes, checked in 64 bits against what remains.
void SkipRecords(orlMemReader& data, uint64_t count, uint64_t size) {
  const uint64_t bytes = count * size;
  if (bytes > data.Remaining()) throw orlMemReaderOutOfBoundsException();
  data.Skip(static_cast<uint32_t>(bytes));
}

// Data left over after the layout is read is reported, not ignored.
void ExpectEnd(const orlMemReader& data, std::vector<SummaryField>* fields) {
  if (!data.IsEmpty()) fields->push_back(Count("trailingBytes", "trailing bytes", data.Remaining()));
}

// A layout of fixed-size records without a count field: V = size / record size.
std::vector<SummaryField> PerVertex(const orlMemReader& data, uint32_t recordSize, const char* form,
                                    const char* key, const char* label) {
  if (data.Remaining() % recordSize != 0) throw orlMalformedDataException();
  std::vector<SummaryField> fields;
  SummaryField formField = Field(SummaryField::kName, "form", "form");
  formField.name.present = true;
  formField.name.text = form;
  fields.push_back(formField);
  fields.push_back(Count(key, label, data.Remaining() / recordSize));
  return fields;
}

std::vector<SummaryField> SummarizePoints(orlMemReader data) {
  const uint32_t count = ReadCount(data);
  SkipRecords(data, count, kPointRecordSize);
  std::vector<SummaryField> fields{Count("points", "points", count)};
  ExpectEnd(data, &fields);
  return fields;
}

std::vector<SummaryField> SummarizeSkeleton(orlMemReader data) {
  const uint32_t count = ReadCount(data);
  if (static_cast<uint64_t>(count) * kBoneRecordSize > data.Remaining()) throw orlMemReaderOutOfBoundsException();
  std::vector<SummaryField> fields{Count("bones", "bones", count)};
  SummaryField names = Field(SummaryField::kNameList, "firstBones", "first bones");
  for (uint32_t i = 0; i < count && i < kSummaryBoneNames; ++i) {
    orlMemReader bone = data;
    bone.Skip(static_cast<uint32_t>(static_cast<uint64_t>(i) * kBoneRecordSize + kBoneNameOffset));
    names.names.push_back(CopyString(bone.ReadOptionalStringRef()));
  }
  if (count > 0) fields.push_back(names);
  SkipRecords(data, count, kBoneRecordSize);
  ExpectEnd(data, &fields);
  return fields;
}

std::vector<SummaryField> SummarizeSkeletalDeform(orlMemReader data) {
  std::vector<SummaryField> fields{Name("skeleton", "skeleton", data.ReadOptionalStringRef())};
  const uint32_t bindings = ReadCount(data);
  const uint32_t blends = ReadCount(data);
  SkipRecords(data, bindings, kBoneBindingSize);
  // Every blend record takes at least its count word, so a blend count larger
  // than that fails before the walk.
  if (blends > data.Remaining() / kInt32Size) throw orlMemReaderOutOfBoundsException();
  uint64_t weights = 0;
  for (uint32_t i = 0; i < blends; ++i) {
    const uint32_t n = ReadCount(data);
    SkipRecords(data, n, kWeightPairSize);
    weights += n;
  }
  if (data.Remaining() % kPointBlendSize != 0) throw orlMalformedDataException();
  fields.push_back(Count("bindings", "bindings", bindings));
  fields.push_back(Count("blends", "blends", blends));
  fields.push_back(Count("weights", "weights", static_cast<int64_t>(weights)));
  fields.push_back(Count("pointBlends", "point blends", data.Remaining() / kPointBlendSize));
  return fields;
}

std::vector<SummaryField> SummarizeTriangleMesh(orlMemReader data) {
  std::vector<SummaryField> fields{Name("points", "points", data.ReadOptionalStringRef())};
  const uint32_t vertices = ReadCount(data);
  const uint32_t triangles = ReadCount(data);
  SkipRecords(data, vertices, kVertexRecordSize);
  SkipRecords(data, triangles, kTriangleRecordSize);
  fields.push_back(Count("vertices", "vertices", vertices));
  fields.push_back(Count("triangles", "triangles", triangles));
  ExpectEnd(data, &fields);
  return fields;
}

std::vector<SummaryField> SummarizeTexture(orlMemReader data) {
  std::vector<SummaryField> fields{Name("texture", "texture", data.ReadOptionalStringRef())};
  ExpectEnd(data, &fields);
  return fields;
}

std::vector<SummaryField> SummarizeTextureCoordinates(orlMemReader data) {
  if (data.Remaining() % kTextureCoordinateRecordSize != 0) throw orlMalformedDataException();
  return {Count("coordinates", "coordinates", data.Remaining() / kTextureCoordinateRecordSize)};
}

// Bytes of one frame record under the given track flags.
uint32_t FrameRecordSize(uint32_t flags) {
  uint32_t size = 0;
  const uint32_t positionBits[3] = {kTrackPositionXConstant, kTrackPositionYConstant, kTrackPositionZConstant};
  for (uint32_t bit : positionBits)
    if (!(flags & bit)) size += kTrackFloatValueSize;
  const uint32_t rotationSize = (flags & kTrackRotationInt16) ? kTrackInt16ValueSize : kTrackFloatValueSize;
  const uint32_t rotationBits[3] = {kTrackRotationXConstant, kTrackRotationYConstant, kTrackRotationZConstant};
  for (uint32_t bit : rotationBits)
    if (!(flags & bit)) size += rotationSize;
  if (!(flags & kTrackRotationWDerived)) size += rotationSize;
  return size;
}

std::vector<SummaryField> SummarizeFrameAnimation(orlMemReader data) {
  std::vector<SummaryField> fields{Name("skeleton", "skeleton", data.ReadOptionalStringRef())};
  const uint32_t frames = ReadCount(data);
  const uint32_t tracks = ReadCount(data);
  SummaryField rate = Field(SummaryField::kReal, "frameRate", "frame rate");
  rate.real = data.ReadFloat();
  // A track takes at least its name and head, so the count is checked first.
  if (tracks > data.Remaining() / kTrackHeaderSize) throw orlMemReaderOutOfBoundsException();
  std::map<uint32_t, uint32_t> byFlags;
  for (uint32_t i = 0; i < tracks; ++i) {
    data.Skip(kTrackFlagsOffset);  // bone name, base position and rotation
    const uint32_t flags = data.ReadUInt32();
    SkipRecords(data, frames, FrameRecordSize(flags));
    ++byFlags[flags];
  }
  fields.push_back(Count("frames", "frames", frames));
  fields.push_back(rate);
  fields.push_back(Count("tracks", "tracks", tracks));
  SummaryField flagCounts = Field(SummaryField::kFlagCounts, "tracksByFlags", "tracks by flags");
  flagCounts.flagCounts.assign(byFlags.begin(), byFlags.end());
  if (tracks > 0) fields.push_back(flagCounts);
  ExpectEnd(data, &fields);
  return fields;
}

}  // namespace

std::vector<SummaryField> SummarizeResource(const orlStringRef& type, orlMemReader data) {
  if (RefEquals(type, kType3DPoints)) return SummarizePoints(data);
  if (RefEquals(type, kTypeSkeleton)) return SummarizeSkeleton(data);
  if (RefEquals(type, kTypeSkeletalDeform)) return SummarizeSkeletalDeform(data);
  if (RefEquals(type, kTypeTriangleMesh)) return SummarizeTriangleMesh(data);
  if (RefEquals(type, kTypeTexture)) return SummarizeTexture(data);
  if (RefEquals(type, kTypeTextureCoordinates)) return SummarizeTextureCoordinates(data);
  if (RefEquals(type, kTypeFrameAnimation)) return SummarizeFrameAnimation(data);
  if (RefEquals(type, kTypeNormals)) return PerVertex(data, kNormalRecordSize, "float", "normals", "normals");
  if (RefEquals(type, kTypeCompressedNormals))
    return PerVertex(data, kCompressedNormalRecordSize, "compressed", "normals", "normals");
  if (RefEquals(type, kTypeTangentVectors))
    return PerVertex(data, kTangentRecordSize, "float", "tangents", "tangents");
  if (RefEquals(type, kTypeCompressedTangentVectors))
    return PerVertex(data, kCompressedTangentRecordSize, "compressed", "tangents", "tangents");
  if (RefEquals(type, kTypeHighCompressedTangentVectors))
    return PerVertex(data, kHighTangentRecordSize, "high-compressed", "tangents", "tangents");
  return {};
}
