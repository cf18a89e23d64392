// Exceptions, orlVector limits and alignment, orlString storage and
// comparisons, orlMemReader reads and bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "orl_exceptions.h"
#include "orl_mem_reader.h"
#include "orl_string.h"
#include "orl_vector.h"
#include "test_printers.h"

using namespace OXP;

namespace {

// Each class keeps its message and carries the position and reason it was
// thrown with into the error value.
template <typename E>
std::string MessageOf() {
  // The position and record set here must appear, in that order and before the reason, in the
  // detail of the converted error, as in "byte 40: AX3Skeleton hero: ..." checked below.
  om::Where where;
  where.offset = 40;
  where.record = "AX3Skeleton hero";
  try {
    // Each exception type is caught through its orlException base, so one catch handler covers
    // every template argument.
    throw E(where, "3 bones of 36 bytes run past the end of the record (80 bytes)");
  } catch (const orlException& e) {
    EXPECT_STREQ(e.Detail(), "3 bones of 36 bytes run past the end of the record (80 bytes)");
    const om::Error error = e.ToError();
    EXPECT_EQ(error.what, e.Message());
    EXPECT_EQ(error.Detail(), "byte 40: AX3Skeleton hero: 3 bones of 36 bytes run past the end of the record (80 bytes)");
    return e.Message();
  }
}

TEST(OrlExceptions, EveryClassCarriesItsMessageItsPositionAndItsReason) {
  // Thrown without a reason (a refused allocation), the detail is empty.
  EXPECT_STREQ(orlVectorAllocationException().Detail(), "");
  // Each call throws its class with the same position and reason, so only the fixed message
  // differs from class to class.
  EXPECT_EQ(MessageOf<orlException>(), "Undefined error");
  EXPECT_EQ(MessageOf<orlVectorOversizeException>(), "Internal memory buffer size limit exceeded");
  EXPECT_EQ(MessageOf<orlVectorAllocationException>(), "Internal memory buffer allocation failure");
  EXPECT_EQ(MessageOf<orlMemReaderOutOfBoundsException>(), "Read overflowed past end of file");
  EXPECT_EQ(MessageOf<orlMalformedDataException>(), "Asset data was malformed");
  EXPECT_EQ(MessageOf<orlStringOverflowException>(), "Oversized string");
}

// ---- orlVector ----

template <size_t N>
struct Blob {
  uint8_t bytes[N];
};

// The largest count is allowed and gets a buffer; one more throws and leaves
// the vector empty (no count without a buffer).
template <size_t N>
void ExpectCountLimit(uint32_t largest) {
  // Each largest count is floor(67108863 / N): for N = 12, 67108863 / 12 = 5592405.25, so 5592405
  // elements (67108860 bytes) are allowed, and 5592406 (67108872 bytes) go over.
  SCOPED_TRACE(testing::Message() << "element size " << N);
  orlVector<Blob<N>> v;
  EXPECT_EQ(v.MaxCount(), largest);
  // Writing the very last byte of the last element shows that the buffer really spans Count times
  // N bytes.
  v.Allocate(largest);
  EXPECT_EQ(v.Count(), largest);
  ASSERT_NE(v.Data(), nullptr);
  v.Data()[largest - 1].bytes[N - 1] = 7;  // the last byte is inside the buffer
  EXPECT_THROW(v.Allocate(largest + 1), orlVectorOversizeException);
  EXPECT_EQ(v.Count(), 0u);
  EXPECT_EQ(v.Data(), nullptr);
}

TEST(OrlVector, LargestCountPerElementSizeAndOneMoreRefused) {
  // Element sizes range from 1 to 76 bytes, covering both powers of two and odd multiples such as
  // 12, 36 and 76.
  ExpectCountLimit<1>(67108863);
  ExpectCountLimit<2>(33554431);
  ExpectCountLimit<4>(16777215);
  ExpectCountLimit<8>(8388607);
  ExpectCountLimit<12>(5592405);
  ExpectCountLimit<16>(4194303);
  ExpectCountLimit<24>(2796202);
  ExpectCountLimit<36>(1864135);
  ExpectCountLimit<48>(1398101);
  ExpectCountLimit<56>(1198372);
  ExpectCountLimit<60>(1118481);
  ExpectCountLimit<68>(986895);
  ExpectCountLimit<72>(932067);
  ExpectCountLimit<76>(883011);
}

TEST(OrlVector, AllocateZeroAndTheLargestCountOfAllDoNotOverflow) {
  orlVector<uint8_t> v;
  // Allocating zero after five must release the earlier buffer, not keep it with a count of zero.
  v.Allocate(5);
  v.Allocate(0);
  EXPECT_EQ(v.Count(), 0u);
  EXPECT_EQ(v.Data(), nullptr);
  EXPECT_THROW(v.Allocate(0xFFFFFFFFu), orlVectorOversizeException);
  orlVector<Blob<76>> wide;
  EXPECT_THROW(wide.Allocate(0xFFFFFFFFu), orlVectorOversizeException);  // 76 * count wraps 32 bits
  EXPECT_EQ(wide.Data(), nullptr);
}

TEST(OrlVector, VectorAndMatrixElementsAre16ByteAligned) {
  // Counts 1, 3 and 17 give buffers of several sizes, so the 16-byte alignment cannot come from
  // one lucky allocation.
  for (uint32_t n : {1u, 3u, 17u}) {
    orlVector<float[4]> vectors;
    vectors.Allocate(n);
    orlVector<float[3][4]> matrices;
    matrices.Allocate(n);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vectors.Data()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(matrices.Data()) % 16, 0u);
  }
}

TEST(OrlVector, ResizeKeepsThePrefixOfConstructedElements) {
  orlVector<orlString> names;
  names.Allocate(3);
  // Element 1 needs heap storage, so shrinking and growing must move or keep that storage without
  // losing its text.
  names[0] = "first";
  names[1] = "a name long enough to live on the heap";
  names[2] = "third";
  names.Resize(2);
  ASSERT_EQ(names.Count(), 2u);
  EXPECT_EQ(names[0], "first");
  EXPECT_EQ(names[1], "a name long enough to live on the heap");
  // Growing keeps the first two elements; the new ones start empty, as element 3 shows for strings
  // and element 2 for numbers.
  names.Resize(4);
  ASSERT_EQ(names.Count(), 4u);
  EXPECT_EQ(names[1], "a name long enough to live on the heap");
  EXPECT_TRUE(names[3].IsEmpty());
  orlVector<int32_t> numbers;
  numbers.Allocate(2);
  numbers[0] = -5;
  numbers.Resize(3);
  EXPECT_EQ(numbers[0], -5);
  EXPECT_EQ(numbers[2], 0);
  EXPECT_THROW(numbers.Resize(numbers.MaxCount() + 1), orlVectorOversizeException);
  EXPECT_EQ(numbers.Count(), 3u);  // a refused resize keeps the old contents
  EXPECT_EQ(numbers[0], -5);
}

// ---- orlString ----

TEST(OrlString, StorageFollowsTheLengthAndTheLimit) {
  struct Case {
    uint32_t length;
    bool onHeap;
    uint32_t capacity;
  };
  // The inline capacity is 20, so 19 characters plus a terminator fit. On the heap the capacity is
  // length + 1 rounded up to a multiple of 64: 20 gives 64, 63 gives 64, 64 gives 128, and 100000
  // gives 100032.
  const Case cases[] = {
      {0, false, 20}, {19, false, 20}, {20, true, 64}, {63, true, 64}, {64, true, 128}, {100000, true, 100032},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'x');
    orlString s(text.c_str());
    EXPECT_EQ(s.Length(), c.length);
    EXPECT_EQ(s.IsOnHeap(), c.onHeap);
    EXPECT_EQ(s.Capacity(), c.capacity);
    EXPECT_EQ(std::string(s.Text()), text);
  }
  // One character over the 100000 limit is refused at construction.
  std::string tooLong(100001, 'y');
  EXPECT_THROW(orlString s(tooLong.c_str()), orlStringOverflowException);
}

TEST(OrlString, RefusedAssignmentLeavesTheStringUnchanged) {
  orlString s("a text of some thirty characters");
  std::string tooLong(100001, 'y');
  EXPECT_THROW(s.Assign(tooLong.data(), 100001), orlStringOverflowException);
  EXPECT_EQ(s, "a text of some thirty characters");
  // Each half fits, but together they make 120000 characters, over the limit, so concatenation
  // throws as well.
  orlString half(std::string(60000, 'h').c_str());
  EXPECT_THROW(half + half, orlStringOverflowException);
}

TEST(OrlString, ConstructionFromEveryKindOfSource) {
  // A null pointer gives an empty string, and an orlStringRef copies only its stated length: 4 of
  // "bonesXX" gives "bone".
  EXPECT_EQ(orlString(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(orlString("abcdef", 3), "abc");
  EXPECT_EQ(orlString(orlStringRef{4, "bonesXX"}), "bone");
  EXPECT_EQ(orlString(orlStringRef{}), "");
  EXPECT_EQ(orlString(int32_t{-12}), "-12");
  EXPECT_EQ(orlString(int32_t{-12}).Length(), 3u);
  EXPECT_EQ(orlString(int32_t{0}), "0");
  EXPECT_EQ(orlString(int32_t{2147483647}), "2147483647");
  // INT32_MIN cannot be negated within int32, so this case checks the conversion of the most
  // negative value.
  EXPECT_EQ(orlString(INT32_MIN), "-2147483648");
}

TEST(OrlString, SelfAssignmentAndAssignmentFromItsOwnText) {
  orlString s("a string that lives in heap storage");
  const orlString& alias = s;
  // Assignment through a reference to itself must not free the text before copying it.
  s = alias;
  EXPECT_EQ(s, "a string that lives in heap storage");
  s.Assign(s.Text(), s.Length());
  EXPECT_EQ(s, "a string that lives in heap storage");
  // A tail of the own heap text that is short enough for inline storage: the
  // heap block is released by the assignment, so the text must be copied first.
  s.Assign(s.Text() + 23, 12);
  EXPECT_EQ(s, "heap storage");
  EXPECT_FALSE(s.IsOnHeap());
  orlString t("0123456789abcdefghijklmnopqrstuvwxyz");
  // A pointer 10 characters into its own 36-character heap text: the 26-character result still
  // needs the heap, so the source is read while the old block still exists.
  t = t.Text() + 10;
  EXPECT_EQ(t, "abcdefghijklmnopqrstuvwxyz");
  t.Assign(t.Text(), 3);  // a shorter prefix of its own text
  EXPECT_EQ(t, "abc");
}

TEST(OrlString, SubstringAndConcatenation) {
  orlString seven("abcdefg");
  // Substring clamps: start 5 with count 10 gives the two remaining characters, a start at or past
  // the end gives empty, and a count of 0xFFFFFFFF must not overflow start + count.
  EXPECT_EQ(seven.Substring(5, 10), "fg");
  EXPECT_EQ(seven.Substring(7, 1), "");
  EXPECT_EQ(seven.Substring(0xFFFFFFFFu, 0xFFFFFFFFu), "");
  EXPECT_EQ(seven.Substring(2, 0xFFFFFFFFu), "cdefg");
  EXPECT_EQ(seven.Substring(1, 2), "bc");
  // Each + builds a new string, so seven itself stays "abcdefg" until the Append calls at the end.
  orlString joined = seven + "-" + seven;
  EXPECT_EQ(joined, "abcdefg-abcdefg");
  EXPECT_EQ(joined.Length(), 15u);
  EXPECT_EQ(joined + joined, "abcdefg-abcdefgabcdefg-abcdefg");
  EXPECT_EQ(seven + static_cast<const char*>(nullptr), "abcdefg");
  // Append returns the string itself, so a chained call appends seven after seven already holds
  // "abcdefg!".
  EXPECT_EQ(seven.Append("!").Append(seven), "abcdefg!abcdefg");
  EXPECT_EQ(seven.At(6), 'g');
}

TEST(OrlString, ComparisonsAreExactAndCaseSensitive) {
  orlString bone("Bone");
  EXPECT_TRUE(bone == bone);
  EXPECT_TRUE(bone == orlString("Bone"));
  EXPECT_FALSE(bone == orlString("bone"));
  EXPECT_FALSE(bone == orlString("Bon"));
  EXPECT_TRUE(bone == "Bone");
  EXPECT_FALSE(bone == "Bones");  // equal prefix, extra characters
  EXPECT_FALSE(bone == "Bon");
  EXPECT_FALSE(bone == "bone");
  // A null pointer counts as the empty text, and so does a zero-length orlStringRef, whatever its
  // pointer.
  EXPECT_TRUE(orlString() == static_cast<const char*>(nullptr));
  EXPECT_TRUE(bone == (orlStringRef{4, "Bone"}));
  // The ref's length decides: 3 of "Bone" is "Bon", so it does not equal "Bone".
  EXPECT_FALSE(bone == (orlStringRef{3, "Bone"}));
  EXPECT_FALSE(bone == orlStringRef{});
  EXPECT_TRUE(orlString() == orlStringRef{});
  EXPECT_TRUE(orlString() == (orlStringRef{0, "x"}));
  // Embedded NUL: "a\0b" is not the text "a".
  EXPECT_FALSE(orlString("a\0b", 3) == "a");
}

TEST(OrlString, ComparisonStopsAtTheEndOfAShorterText) {
  // An exactly sized buffer, so a read past its terminator is caught by the
  // address sanitizer.
  std::unique_ptr<char[]> shortText(new char[3]{'a', 'b', '\0'});
  orlString longer("abcdefghijklmnopqrstuvwxyz");
  EXPECT_FALSE(longer == shortText.get());
  std::unique_ptr<char[]> different(new char[2]{'z', '\0'});
  EXPECT_FALSE(longer == different.get());
}

// ---- orlMemReader ----

const uint8_t kValues[] = {0x80, 0x01, 0x02, 0x03,  // 32-bit word
                           0xFF, 0xFE,              // 16-bit word
                           0x3F, 0x80, 0x00, 0x00,  // 1.0
                           0xC0, 0x49, 0x0F, 0xDB,  // -3.14159274
                           0x40, 0x00, 0x00, 0x00,  // 2.0
                           0x00, 0x00, 0x00, 0x00};  // 0.0

TEST(OrlMemReader, ReadsBigEndianValues) {
  // kValues is 22 bytes. A reader built from a bare buffer has no container, which the
  // string-reference test at the end relies on.
  orlMemReader r(kValues, sizeof kValues);
  EXPECT_EQ(r.Container(), nullptr);
  // Copies share the bytes but keep their own position, so the reads on r below do not move copy.
  orlMemReader copy = r;
  EXPECT_EQ(r.ReadUInt32(), 0x80010203u);
  EXPECT_EQ(copy.ReadInt32(), -2147417597);
  EXPECT_EQ(r.ReadUInt16(), 0xFFFEu);
  // The 4-byte read and this skip put copy at offset 6, where its later ReadInt16 picks up 0x3F80
  // from the start of the 1.0 entry.
  copy.Skip(2);
  // Six of the 22 bytes have been read, leaving 16, exactly the four floats read next.
  EXPECT_EQ(r.Remaining(), 16u);
  EXPECT_EQ(r.Position(), kValues + 6);
  // words starts at offset 6 and reads the same four floats as one 4-vector.
  orlMemReader words = r;
  EXPECT_EQ(r.ReadFloat(), 1.0f);
  float v3[3];
  r.ReadVector3(v3);
  EXPECT_EQ(v3[0], -3.14159274f);
  EXPECT_EQ(v3[1], 2.0f);
  EXPECT_EQ(v3[2], 0.0f);
  EXPECT_TRUE(r.IsEmpty());
  float v4[4];
  words.ReadVector4(v4);
  EXPECT_EQ(v4[0], 1.0f);
  EXPECT_EQ(v4[3], 0.0f);
  // The copy made before the reads read independently.
  EXPECT_EQ(copy.ReadInt16(), 0x3F80);
  uint8_t bytes[2];
  copy.ReadBytes(bytes, 2);
  EXPECT_EQ(bytes[0], 0x00);
  // The same two bytes read by ReadUInt16 as 0xFFFE give -2 when read as signed.
  orlMemReader signedReader(kValues + 4, 2);
  EXPECT_EQ(signedReader.ReadInt16(), -2);
}

// Every failing operation throws and leaves position and remaining as they were.
TEST(OrlMemReader, AFailedReadLeavesTheReaderUnchanged) {
  struct Case {
    const char* what;
    uint32_t size;
    void (*operation)(orlMemReader&);
  };
  // The target for ReadBytes is static because each case is a captureless lambda, which can turn
  // into the plain function pointer in Case.
  static uint8_t sink[16];
  const Case cases[] = {
      {"ReadInt16 after ReadInt16 over 3 bytes", 3, [](orlMemReader& r) { r.ReadInt16(); }},
      {"ReadInt32 over 3", 3, [](orlMemReader& r) { r.ReadUInt32(); }},
      {"ReadFloat over 3", 3, [](orlMemReader& r) { r.ReadFloat(); }},
      {"ReadVector3 over 11", 11, [](orlMemReader& r) { float v[3]; r.ReadVector3(v); }},
      {"ReadVector4 over 15", 15, [](orlMemReader& r) { float v[4]; r.ReadVector4(v); }},
      {"Skip over 5", 5, [](orlMemReader& r) { r.Skip(6); }},
      {"Skip of the largest count", 5, [](orlMemReader& r) { r.Skip(0xFFFFFFFFu); }},
      {"ReadBytes over 5", 5, [](orlMemReader& r) { r.ReadBytes(sink, 6); }},
      {"Limit above what remains", 5, [](orlMemReader& r) { r.Limit(6); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each reader covers only the first c.size bytes, so every operation asks for just past the
    // end. For example, Skip(6) over 5 bytes, or ReadVector4 needing 16 over 15.
    orlMemReader r(kValues, c.size);
    if (c.size == 3) r.ReadInt16();  // the first two bytes read fine
    const uint8_t* before = r.Position();
    uint32_t remaining = r.Remaining();
    EXPECT_THROW(c.operation(r), orlMemReaderOutOfBoundsException);
    EXPECT_EQ(r.Position(), before);
    EXPECT_EQ(r.Remaining(), remaining);
  }
  // The buffer is filled with a marker so that a partial copy before the bounds check would show.
  std::memset(sink, 0xAA, sizeof sink);
  orlMemReader r(kValues, 5);
  EXPECT_THROW(r.ReadBytes(sink, 6), orlMemReaderOutOfBoundsException);
  EXPECT_EQ(sink[0], 0xAA);  // nothing copied
}

TEST(OrlMemReader, LimitConfinesACopyToASubRange) {
  orlMemReader r(kValues, sizeof kValues);
  orlMemReader part = r;
  // Limit applies to the copy only: part may read 6 bytes while r keeps all 22.
  part.Limit(6);
  EXPECT_EQ(part.Position(), kValues);
  part.ReadUInt32();
  // Only 2 of the 6 bytes are left, so this read fails; the position stays, and the next 2-byte
  // read still succeeds.
  EXPECT_THROW(part.ReadUInt32(), orlMemReaderOutOfBoundsException);
  EXPECT_EQ(part.ReadUInt16(), 0xFFFEu);
  EXPECT_TRUE(part.IsEmpty());
  EXPECT_EQ(r.Remaining(), sizeof kValues);
  r.Limit(sizeof kValues);  // the whole range is allowed
  // Limit(0) is allowed and leaves an empty reader, on which even a 1-byte skip throws.
  r.Limit(0);
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_THROW(r.Skip(1), orlMemReaderOutOfBoundsException);
}

TEST(OrlMemReader, StringReferencesNeedAContainer) {
  orlMemReader r(kValues, sizeof kValues);
  // Both string-reference reads need a container, so they report malformed data rather than a
  // bounds error and consume nothing.
  EXPECT_THROW(r.ReadStringRef(), orlMalformedDataException);
  EXPECT_THROW(r.ReadOptionalStringRef(), orlMalformedDataException);
  EXPECT_EQ(r.Remaining(), sizeof kValues);
}

}  // namespace
