// Compares a record's whole data with a list of expected values worked out
// by hand: Int32, Float32 (bit for bit, so -0.0 differs from 0.0) and
// optional string references given as texts (kNoName for none).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "container_reader.h"

struct Value {
  enum Kind { kInt, kFloat, kString } kind;
  int32_t i = 0;
  float f = 0;
  std::string s;
  Value(int v) : kind(kInt), i(v) {}
  Value(float v) : kind(kFloat), f(v) {}
  Value(double v) : kind(kFloat), f(static_cast<float>(v)) {}
  Value(const char* v) : kind(kString), s(v) {}
};

inline uint32_t BitsOf(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

inline void ExpectData(const ContainerView& view, const ContainerRecord& record, const std::vector<Value>& expected) {
  SCOPED_TRACE("record " + record.type);
  ASSERT_EQ(record.data.size(), expected.size() * 4);
  DataReader reader(view, record.data);
  for (size_t k = 0; k < expected.size(); ++k) {
    const Value& e = expected[k];
    switch (e.kind) {
      case Value::kInt:
        EXPECT_EQ(reader.I32(), e.i) << "value " << k;
        break;
      case Value::kFloat: {
        float got = reader.F32();
        EXPECT_EQ(BitsOf(got), BitsOf(e.f)) << "value " << k << ": " << got << " expected " << e.f;
        break;
      }
      case Value::kString:
        EXPECT_EQ(reader.OptionalString(), e.s) << "value " << k;
        break;
    }
  }
}
