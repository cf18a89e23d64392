// The in-memory project: interned strings, the forest of resource objects and
// the accumulated hints. Plug-ins read these structures directly and set the
// name and owner of objects they create, so members and their order are part
// of the plug-in interface.
#pragma once
#include <cstdint>

struct StringEntry;
struct MediaObject;
struct HintGroup;
struct HintPair;

struct MediaProject {
  int32_t finished;                  // 1 after `finish`
  char* outputName;                  // container file name
  MediaProject* next;                // project started before this one
  uint32_t stringCount;              // number of interned strings
  uint32_t stringBytes;              // sum of string lengths, terminators not counted
  StringEntry* strings;              // first string; list in index order
  StringEntry* tableOfContentsType;  // "TableOfContents" (index 0)
  StringEntry* hintsType;            // "Hints" (index 1)
  MediaObject* resources;            // top-level resources in creation order
  HintGroup* hintGroups;             // newest first
};

struct StringEntry {
  StringEntry* next;  // next string in index order
  uint32_t offset;    // sum of the lengths of all lower-indexed strings
  uint32_t index;     // position in the string list, from 0
  uint32_t length;    // characters without the terminator
  char text[1];       // the characters and a NUL, stored inside the entry
};

// Data bytes of an object; the write services extend it.
struct DataBuffer {
  uint8_t* bytes;  // null while empty
  uint32_t size;   // byte count
};

// Position and remaining count that the read services advance.
struct ReadCursor {
  const uint8_t* position;
  uint32_t remaining;
};

struct MediaObject {
  StringEntry* type;        // type name, e.g. "TriangleMesh"
  StringEntry* name;        // the object's own name, or null
  StringEntry* owner;       // model the object belongs to, or null; lookups match this
  MediaProject* project;    // set for top-level resources
  MediaObject* parent;      // set for children
  MediaObject* next;        // next sibling in creation order
  MediaObject* children;    // first child
  DataBuffer data;          // the object's data
  uint32_t recordPosition;  // set by the writer: file position of the first data byte
  uint32_t recordLength;    // set by the writer: data size plus all descendant records
};

struct HintGroup {
  HintGroup* next;          // newer to older
  StringEntry* key;         // owner name the hints are about, or null
  uint32_t recordPosition;  // set by the writer
  HintPair* pairs;          // newest first
};

struct HintPair {
  HintPair* next;
  StringEntry* resourceType;  // e.g. "AX3Skeleton"
  StringEntry* element;       // e.g. "Bone"
  int32_t count;              // accumulated count
};
