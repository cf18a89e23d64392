// What the normal and tangent generators share: reading their options, the
// model's point table and one mesh section from the project, normalising an
// accumulated vector, and appending finished records to an output object.
// Every count comes from the project, which binary imports fill with
// arbitrary bytes: counts are taken as unsigned, checked against the bytes
// the object still holds ("Read overflow") before any table is allocated,
// and every index is checked before use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include "byte_order.h"
#include "om_fatal.h"
#include "om_host.h"

// Options common to both generators.
struct GeneratorName {
  const char* text = nullptr;        // text of the name option, or null
  StringEntry* entry = nullptr;      // FindString of the text; null when never interned
};

// Reads the word "compression" at word (first: the earliest argument token,
// see om::sdk::MessageLine) into the generator's own setting and returns the
// last token it used.
using CompressionReader = std::function<const Token*(const Token* first, const Token* word)>;

// Walks a generator's arguments up to the end of its line. `name : "text"`
// is looked up into *name and printed ("Name: text"); a missing ":" or String
// ends the process with "[%i] Syntax error\n". "compression" goes to
// readCompression, except that "compression : <word>" with a word other than
// none, low or high ends the process with "[%i] Unknown compression
// setting\n" and a line naming the settings; any other token is passed over
// (a word with the unknown-option warning).
void ReadGeneratorOptions(HostServices* host, const Token* args, GeneratorName* name,
                          const CompressionReader& readCompression);

// True when the resource is a TriangleMesh selected by the name filter: any
// mesh without a name option, otherwise one whose owner is the name entry.
bool IsSelectedMesh(const MediaObject* object, const GeneratorName& name);

// The model's points, three floats per point. Fatal "Points data not found\n"
// without a 3DPoints resource (with a name option: without one owned by that
// name, also when the name was never interned), "Read overflow\n" when N points do not fit the
// data, failMessage when the table cannot be allocated.
void LoadPointTable(HostServices* host, MediaProject* project, const GeneratorName& name,
                    const char* failMessage, std::vector<float>* points);

// One mesh section with its indices checked against the point table.
struct MeshSection {
  uint32_t vertexCount = 0;
  uint32_t triangleCount = 0;
  std::vector<uint32_t> vertexPoints;  // V point indices, each below N
  std::vector<uint32_t> corners;       // 3T vertex indices, each below V
};

// Reads the mesh's V, T, point indices and corners. Fatal "Read overflow\n"
// when the counts exceed the data; failMessage on an index out of range or a
// failed allocation. The tables are reused from mesh to mesh.
void ReadMeshSection(HostServices* host, const MediaObject* mesh, uint64_t pointCount,
                     const char* failMessage, MeshSection* section);

// Ends with "Read overflow\n" unless the cursor holds count records of
// recordSize bytes. Call before allocating for count.
void RequireRecords(const ReadCursor& cursor, uint64_t count, uint64_t recordSize);

// Resizes a table (new elements zero), ending with failMessage when memory
// runs out. Callers have already bounded count by the bytes of an object.
template <typename T>
void ResizeTable(std::vector<T>* table, uint64_t count, const char* failMessage) {
  try {
    if (count > table->max_size()) throw std::bad_alloc();
    table->assign(static_cast<size_t>(count), T());
  } catch (const std::bad_alloc&) {
    OmFail(OmError(failMessage));
  }
}

// Scales v to unit length; exactly zero length gives (1, 0, 0).
void NormalizeOrDefault(double v[3]);

// Big-endian field writers for record buffers.
using om::bytes::StoreF32BE;
using om::bytes::StoreU16BE;
using om::bytes::StoreU32BE;

// Creates the child object of the given type under parent and appends the
// finished record bytes in one write, so the output costs one buffer growth
// instead of one per value. failMessage when the bytes exceed 32-bit size.
void WriteVectorObject(HostServices* host, MediaObject* parent, const char* type,
                       const std::vector<uint8_t>& records, const char* failMessage);
