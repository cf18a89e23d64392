// Builders for binary resource descriptions in tests: each returns the bytes of
// one piece, and Cat joins pieces in order.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "binary_replay.h"
#include "files.h"

inline Bytes Cat(std::initializer_list<Bytes> pieces) {
  Bytes all;
  for (const Bytes& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

inline Bytes Code(uint8_t code) { return Bytes{code}; }
inline Bytes U16(uint16_t v) { return ByteBuilder(true).U16(v).bytes(); }
inline Bytes U32(uint32_t v) { return ByteBuilder(true).U32(v).bytes(); }
inline Bytes Str(const std::string& text) {
  return ByteBuilder(true).U32(static_cast<uint32_t>(text.size())).Text(text).bytes();
}
inline Bytes NoStr() { return U32(kNoStringLength); }

// ObjectBegin with a type and optional name and owner (null: no string).
inline Bytes Obj(const std::string& type, const char* name = nullptr, const char* owner = nullptr) {
  return Cat({Code(kItemObjectBegin), Str(type), name ? Str(name) : NoStr(), owner ? Str(owner) : NoStr()});
}
