// Paths in a dependency file come back out of Make and Ninja as they went in.
#include "dependency_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DependencyPath, EscapedTheWayMakeAndNinjaReadThem) {
  const struct {
    std::string path;
    std::string escaped;
  } cases[] = {
      {"art/hero.psk", "art/hero.psk"},
      {"art/hero mesh.psk", "art/hero\\ mesh.psk"},
      {"a\tb", "a\\\tb"},
      {"dir\\ name", "dir\\\\\\ name"},  // a backslash before a space is doubled
      {"dir\\name", "dir\\name"},        // elsewhere it stays as it is
      {"take#2", "take\\#2"},
      {"cost$5", "cost$$5"},
      {"c:x", "c\\:x"},
      {"%[]()'&", "%[]()'&"},
  };
  for (const auto& c : cases) {
    std::string escaped;
    EXPECT_TRUE(EscapeDependencyPath(c.path, &escaped)) << c.path;
    EXPECT_EQ(escaped, c.escaped) << c.path;
  }
  std::string escaped;
  EXPECT_FALSE(EscapeDependencyPath("line\nbreak", &escaped));
  EXPECT_FALSE(EscapeDependencyPath("carriage\rreturn", &escaped));
}

}  // namespace
