/*
 * Decodes the data of one container record into SummaryFields according to its type.
 * SummarizeResource compares the type string with the known type names and passes the data reader
 * to that type's summarizer. Each summarizer reads its layout in order and checks every count
 * against the bytes that remain before skipping records. When the data does not fit, it throws
 * orlMalformedDataException with the position of the offending count or entry. Leftover bytes
 * become a trailingBytes field rather than an error, and unknown types give an empty summary.
 */
#include "resource_summary.h"

#include <cstring>
#include <map>
#include <string>

#include "om_schema.h"
#include "om_vector_schema.h"
#include "orl_exceptions.h"

using namespace OXP;

// An absent reference leaves present false, which the JSON report prints as null. Otherwise the
// bytes are copied, so the result outlives the container block.
DumpString CopyString(const orlStringRef& ref) {
  DumpString out;
  if (ref.IsAbsent()) return out;
  out.present = true;
  out.text.assign(ref.pointer, ref.length);
  return out;
}

// Compares lengths first, then bytes. An absent reference never matches.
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
uint32_t ReadCount(orlMemReader& data, const char* what) {
  // The position is taken before the read, so the error names the count's own byte rather than the
  // one after it.
  const om::Where at = data.Here();
  const int32_t value = data.ReadInt32();
  if (value < 0) throw orlMalformedDataException(at, std::string(what) + " count " + std::to_string(value) + " is negative");
  return static_cast<uint32_t>(value);
}

// Skips count records of size bytes, checked in 64 bits against what remains;
// a failure names `what` and the count's position.
void SkipRecords(orlMemReader& data, uint64_t count, uint64_t size, const char* what, const om::Where& countAt) {
  // The check comes first, so the byte count passed to Skip has already been found to fit what
  // remains.
  data.RequireRecords(count, size, what, countAt);
  data.Skip(static_cast<uint32_t>(count * size));
}

// A layout of fixed-size entries without a count: the data must hold a whole
// number of them.
void RequireWholeEntries(const orlMemReader& data, uint32_t entrySize) {
  // For example, 10 bytes left with 4-byte entries leave 2 over and throw, naming the current
  // position and both figures.
  if (data.Remaining() % entrySize != 0)
    throw orlMalformedDataException(data.Here(), std::to_string(data.Remaining()) +
                                                     " bytes are not a whole number of " +
                                                     std::to_string(entrySize) + "-byte entries");
}

// Data left over after the layout is read is reported, not ignored.
void ExpectEnd(const orlMemReader& data, std::vector<SummaryField>* fields) {
  if (!data.IsEmpty()) fields->push_back(Count("trailingBytes", "trailing bytes", data.Remaining()));
}

// A layout of fixed-size records without a count field: V = size / record size.
std::vector<SummaryField> PerVertex(const orlMemReader& data, uint32_t recordSize, const char* form,
                                    const char* key, const char* label) {
  RequireWholeEntries(data, recordSize);
  std::vector<SummaryField> fields;
  // The form is a fixed word, not a container string, so it is marked present by hand.
  SummaryField formField = Field(SummaryField::kName, "form", "form");
  formField.name.present = true;
  formField.name.text = form;
  fields.push_back(formField);
  // The count is derived: 96 remaining bytes with 12-byte records give 8.
  fields.push_back(Count(key, label, data.Remaining() / recordSize));
  return fields;
}

std::vector<SummaryField> SummarizePoints(orlMemReader data) {
  const om::Where countAt = data.Here();
  const uint32_t count = ReadCount(data, "point");
  SkipRecords(data, count, kPointRecordSize, "points", countAt);
  std::vector<SummaryField> fields{Count("points", "points", count)};
  ExpectEnd(data, &fields);
  return fields;
}

std::vector<SummaryField> SummarizeSkeleton(orlMemReader data) {
  const om::Where countAt = data.Here();
  const uint32_t count = ReadCount(data, "bone");
  // All bone records are checked to fit before any name is read, so each name read below stays
  // inside the data.
  data.RequireRecords(count, kBoneRecordSize, "bones", countAt);
  std::vector<SummaryField> fields{Count("bones", "bones", count)};
  SummaryField names = Field(SummaryField::kNameList, "firstBones", "first bones");
  for (uint32_t i = 0; i < count && i < kSummaryBoneNames; ++i) {
    // bone is advanced i * kBoneRecordSize + kBoneNameOffset bytes to reach bone i's name. data
    // itself moves only through the SkipRecords below. At most kSummaryBoneNames names are listed.
    orlMemReader bone = data;
    bone.Skip(static_cast<uint32_t>(static_cast<uint64_t>(i) * kBoneRecordSize + kBoneNameOffset));
    names.names.push_back(CopyString(bone.ReadOptionalStringRef()));
  }
  if (count > 0) fields.push_back(names);
  SkipRecords(data, count, kBoneRecordSize, "bones", countAt);
  ExpectEnd(data, &fields);
  return fields;
}

std::vector<SummaryField> SummarizeSkeletalDeform(orlMemReader data) {
  // The layout, in order: skeleton reference, binding count, blend count, the bindings, then each
  // blend as a weight count followed by its pairs. Whatever remains must be whole point-blend
  // entries.
  std::vector<SummaryField> fields{Name("skeleton", "skeleton", data.ReadOptionalStringRef())};
  const om::Where bindingsAt = data.Here();
  const uint32_t bindings = ReadCount(data, "binding");
  const om::Where blendsAt = data.Here();
  const uint32_t blends = ReadCount(data, "blend");
  SkipRecords(data, bindings, kBoneBindingSize, "bindings", bindingsAt);
  // Every blend record takes at least its count word, so a blend count larger
  // than that fails before the walk.
  data.RequireRecords(blends, kInt32Size, "blends", blendsAt);
  // The sum is kept in 64 bits so many large weight counts cannot wrap. For example, blends
  // holding 2, 0 and 1 weights give 3.
  uint64_t weights = 0;
  for (uint32_t i = 0; i < blends; ++i) {
    const om::Where weightsAt = data.Here();
    const uint32_t n = ReadCount(data, "weight");
    SkipRecords(data, n, kWeightPairSize, "weights", weightsAt);
    weights += n;
  }
  RequireWholeEntries(data, kPointBlendSize);
  fields.push_back(Count("bindings", "bindings", bindings));
  fields.push_back(Count("blends", "blends", blends));
  fields.push_back(Count("weights", "weights", static_cast<int64_t>(weights)));
  fields.push_back(Count("pointBlends", "point blends", data.Remaining() / kPointBlendSize));
  return fields;
}

std::vector<SummaryField> SummarizeTriangleMesh(orlMemReader data) {
  std::vector<SummaryField> fields{Name("points", "points", data.ReadOptionalStringRef())};
  const om::Where verticesAt = data.Here();
  const uint32_t vertices = ReadCount(data, "vertex");
  const om::Where trianglesAt = data.Here();
  const uint32_t triangles = ReadCount(data, "triangle");
  SkipRecords(data, vertices, kVertexRecordSize, "vertices", verticesAt);
  SkipRecords(data, triangles, kTriangleRecordSize, "triangles", trianglesAt);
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
  RequireWholeEntries(data, kTextureCoordinateRecordSize);
  return {Count("coordinates", "coordinates", data.Remaining() / kTextureCoordinateRecordSize)};
}

// Bytes of one frame record under the given track flags.
uint32_t FrameRecordSize(uint32_t flags) {
  // Each position axis without its constant bit adds one float. Rotation values are int16 when
  // kTrackRotationInt16 is set and float otherwise, one per non-constant axis, plus W unless it is
  // derived. Flags 0 give 3 position floats and 4 rotation floats, 7 values in all.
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
  // The frame count applies to every track, while each track's frame record size depends on its
  // own flags.
  const uint32_t frames = ReadCount(data, "frame");
  const om::Where tracksAt = data.Here();
  const uint32_t tracks = ReadCount(data, "track");
  SummaryField rate = Field(SummaryField::kReal, "frameRate", "frame rate");
  rate.real = data.ReadFloat();
  // A track takes at least its name and head, so the count is checked first.
  data.RequireRecords(tracks, kTrackHeaderSize, "tracks", tracksAt);
  // An ordered map, so tracksByFlags comes out ascending by flags, as SummaryField expects, with
  // one track count per distinct flags value.
  std::map<uint32_t, uint32_t> byFlags;
  // Tracks vary in size with their flags, so they are walked one at a time: skip to the flags
  // word, read it, then skip frames times FrameRecordSize(flags). For example, 10 frames of
  // 28-byte records take 280 bytes. A failure names the track's index and where it starts.
  for (uint32_t i = 0; i < tracks; ++i) {
    const om::Where trackAt = data.Here();
    data.Skip(kTrackFlagsOffset);  // bone name, base position and rotation
    const uint32_t flags = data.ReadUInt32();
    const std::string what = "frames of track " + std::to_string(i);
    SkipRecords(data, frames, FrameRecordSize(flags), what.c_str(), trackAt);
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

// Dispatches on the exact type string, and the first match wins. Types not listed give an empty
// vector, which the JSON report shows as a null summary.
std::vector<SummaryField> SummarizeResource(const orlStringRef& type, orlMemReader data) {
  if (RefEquals(type, kType3DPoints)) return SummarizePoints(data);
  if (RefEquals(type, kTypeSkeleton)) return SummarizeSkeleton(data);
  if (RefEquals(type, kTypeSkeletalDeform)) return SummarizeSkeletalDeform(data);
  if (RefEquals(type, kTypeTriangleMesh)) return SummarizeTriangleMesh(data);
  if (RefEquals(type, kTypeTexture)) return SummarizeTexture(data);
  if (RefEquals(type, kTypeTextureCoordinates)) return SummarizeTextureCoordinates(data);
  if (RefEquals(type, kTypeFrameAnimation)) return SummarizeFrameAnimation(data);
  // The normal and tangent types all share PerVertex and differ only in record size and form word.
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
