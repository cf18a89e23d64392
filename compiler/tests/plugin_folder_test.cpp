// Where omedia looks for a command's plug-in: the folder of the executable
// when it is known, else that of the program path, and the 4096-byte limit of
// a plug-in path.
#include <gtest/gtest.h>

#include <string>

#include "plugin_platform.h"

namespace {

TEST(PluginFolder, FolderFromTheExecutableOrTheProgramPath) {
  const struct {
    const char* executable;  // null: not known
    const char* program;
    const char* folder;
  } cases[] = {
      {"/opt/om/bin/omedia", "omedia", "/opt/om/bin/plugins/"},
      {"/opt/om/bin/omedia", "/usr/local/bin/omedia", "/opt/om/bin/plugins/"},
      {nullptr, "../bin/omedia", "../bin/plugins/"},
      {nullptr, "omedia", "plugins/"},
      {nullptr, "C:tools\\omedia", "C:tools\\plugins/"},
      {nullptr, "c:omedia", "c:plugins/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    PluginFolder plugins;
    ASSERT_TRUE(plugins.SetFromPaths(c.executable, c.program));
    EXPECT_EQ(plugins.Folder(), c.folder);
    std::string library;
    ASSERT_TRUE(plugins.LibraryPath("ImportPsk", &library));
    EXPECT_EQ(library, std::string(c.folder) + "om_ImportPsk.so");
  }
}

TEST(PluginFolder, PathsPastTheLimitAreRefused) {
  // Folder + "plugins/om_" + one character + ".so" + terminator: 4096 bytes at most.
  const std::string fits = "/" + std::string(4096 - 1 - 11 - 1 - 4 - 1, 'd') + "/omedia";
  const std::string tooLong = "/" + std::string(4096 - 1 - 11 - 1 - 4, 'd') + "/omedia";
  PluginFolder plugins;
  EXPECT_FALSE(plugins.SetFromPaths(tooLong.c_str(), "omedia"));
  EXPECT_FALSE(plugins.SetFromPaths(nullptr, tooLong.c_str()));
  ASSERT_TRUE(plugins.SetFromPaths(fits.c_str(), "omedia"));
  std::string library;
  EXPECT_TRUE(plugins.LibraryPath("w", &library));
  EXPECT_EQ(library.size(), 4095u);
  EXPECT_FALSE(plugins.LibraryPath("ww", &library));
}

}  // namespace
