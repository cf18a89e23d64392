// The detail line of an Error: each part of the position in its place, the
// parts that are not known left out with their separators.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "om_error.h"

namespace {

// The what text is fixed because Detail never prints it, so the cases below differ only in where
// and why.
om::Error Make(std::string file, int64_t offset, int64_t line, std::string record, std::string why) {
  om::Error error;
  error.what = "Asset data was malformed";
  error.where.file = std::move(file);
  error.where.offset = offset;
  error.where.line = line;
  error.where.record = std::move(record);
  error.why = std::move(why);
  return error;
}

TEST(OmError, DetailPutsEachKnownPartInItsPlace) {
  // Each case leaves out a different mix of parts. With file, offset, record and why all empty,
  // Detail yields an empty string.
  constexpr int64_t kNone = om::Where::kNone;
  struct Case {
    om::Error error;
    std::string detail;
  } cases[] = {
      {Make("example.omdl", 1549, kNone, "TextureCoordinates", "24 entries of 8 bytes run past the end"),
       "example.omdl: byte 1549: TextureCoordinates: 24 entries of 8 bytes run past the end"},
      {Make("a.omdl", 0, kNone, "AX3Skeleton hero", "why"), "a.omdl: byte 0: AX3Skeleton hero: why"},
      {Make("", 12, kNone, "3DPoints", "why"), "byte 12: 3DPoints: why"},
      {Make("a.omdl", 12, kNone, "", "why"), "a.omdl: byte 12: why"},
      {Make("a.omdl", kNone, kNone, "", "why"), "a.omdl: why"},
      {Make("hero.md5mesh", kNone, 17, "", "expected a number"), "hero.md5mesh:17: expected a number"},
      {Make("", kNone, 17, "", "expected a number"), "line 17: expected a number"},
      {Make("", kNone, kNone, "", ""), ""},
  };
  // For example, "a.omdl" with offset 12 and no record gives "a.omdl: byte 12: why", with the
  // record's separator dropped as well.
  for (const Case& c : cases) EXPECT_EQ(c.error.Detail(), c.detail);
}

TEST(OmError, ResultHoldsEitherTheValueOrTheFailure) {
  // unique_ptr cannot be copied, so this case also shows that Result holds a value it was given by
  // move.
  om::Result<std::unique_ptr<int>> loaded(std::make_unique<int>(7));
  ASSERT_TRUE(loaded.Ok());
  EXPECT_EQ(*loaded.Value(), 7);
  om::Result<std::unique_ptr<int>> refused(Make("f", 3, om::Where::kNone, "", "short"));
  ASSERT_FALSE(refused.Ok());
  // The line is kNone, so only file, offset and why appear: "f: byte 3: short".
  EXPECT_EQ(refused.Failure().Detail(), "f: byte 3: short");
}

TEST(OmError, PrintableTextReplacesControlAndHighBytes) {
  // '\n' is below 0x20, '\x7f' is the excluded DEL, and '\xe9' is negative as a signed char, so
  // all three become '?'. Space and '~' are the printable edges and stay.
  const char bytes[] = {'a', '\n', 'b', '\x7f', '\xe9', ' ', '~'};
  EXPECT_EQ(om::PrintableText(bytes, sizeof bytes), "a?b?? ~");
}

}  // namespace

TEST(OmError, MissingRelativePathHintNamesTheWorkingFolder) {
  // The expected hint is built from std::filesystem::current_path, which should name the same
  // folder that getcwd reports.
  const std::string here = "relative paths are read from " + std::filesystem::current_path().string();
  const struct {
    const char* path;
    int error;
    std::string hint;
  } cases[] = {
      {"art/hero.psk", ENOENT, here},  {"hero.psk", ENOTDIR, here}, {"/art/hero.psk", ENOENT, ""},
      {"hero.psk", EACCES, ""},        {"hero.psk", EISDIR, ""},    {"", ENOENT, ""},
  };
  // Only ENOENT and ENOTDIR on a non-empty relative path give a hint. An absolute path, EACCES,
  // EISDIR and an empty path all give empty.
  for (const auto& c : cases) EXPECT_EQ(om::MissingRelativePathHint(c.path, c.error), c.hint) << c.path << " " << c.error;
}
