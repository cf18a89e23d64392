// The failure boundary of om_fatal: the lines it prints for an error, and its
// exit handler, installed only by a scope, restored when the scope ends, and
// seen only by the thread that installed it.
#include <gtest/gtest.h>

#include <thread>

#include "om_fatal.h"

namespace {

int g_lastStatus = 0;  // what RecordingHandler saw last

void RecordingHandler(int status) {
  g_lastStatus = status;
  throw OmExitRequest{status + 100};
}

// The status an OmFail call ends with under the handlers in force.
int CaughtStatus(int status) {
  try {
    OmFail(OmError(""), status);
  } catch (const OmExitRequest& request) {
    return request.status;
  }
  return -1;
}

TEST(FailureText, FirstLineThenDetailThenHint) {
  struct Case {
    const char* name;
    om::Error error;
    const char* text;
  };
  om::Error lineInFile = OmError("       Import failed", "expected 'joints'");
  lineInFile.where.file = "hero.md5mesh";
  lineInFile.where.line = 12;
  om::Error recordInFile = OmError("glTF import failed", "index 7 is not below the 3 accessors");
  recordInFile.where.file = "hero.gltf";
  recordInFile.where.record = "/meshes/0/primitives/1/indices";
  om::Error withHint = OmError("Could not open in/hero.psk", "No such file or directory");
  withHint.hint = "relative paths are read from /home/me";
  om::Error hintOnly = OmError("Out of memory");
  hintOnly.hint = "close other programs";
  const Case cases[] = {
      {"what only", OmError("[3] Syntax error"), "[3] Syntax error\n"},
      {"what and why", OmError("[1] Unexpected token", "expected project"),
       "[1] Unexpected token\n       expected project\n"},
      {"file and line", lineInFile, "       Import failed\n       hero.md5mesh:12: expected 'joints'\n"},
      {"file and record", recordInFile,
       "glTF import failed\n       hero.gltf: /meshes/0/primitives/1/indices: index 7 is not below the 3 accessors\n"},
      {"hint after the detail", withHint,
       "Could not open in/hero.psk\n       No such file or directory\n       relative paths are read from /home/me\n"},
      {"hint without detail", hintOnly, "Out of memory\n       close other programs\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(OmFailureText(c.error), c.text) << c.name;
}

TEST(FailureText, OmTextHoldsTextLongerThanAnyFixedBuffer) {
  const std::string path(5000, 'p');
  EXPECT_EQ(OmText("Could not write %s", path.c_str()), "Could not write " + path);
}

TEST(FailureText, EarlierSdkCallsPrintTheirTextAsGiven) {
  // Plug-ins built against the earlier SDK still call OmFatal/OmFatalStatus.
  const OmExitHandlerScope throwing(OmThrowingExitHandler);
  testing::internal::CaptureStdout();
  int status = -1;
  try {
    OmFatalStatus(4, "Could not open %s\n", "x.psk");
  } catch (const OmExitRequest& request) {
    status = request.status;
  }
  try {
    OmFatal("[%d] Unexpected token\n", 2);
  } catch (const OmExitRequest& request) {
    status += 10 * request.status;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not open x.psk\n[2] Unexpected token\n");
  EXPECT_EQ(status, 14);
}

TEST(ExitHandlerScope, NestedScopesRestoreTheHandlerBefore) {
  {
    const OmExitHandlerScope outer(OmThrowingExitHandler);
    EXPECT_EQ(CaughtStatus(3), 3);
    {
      const OmExitHandlerScope inner(RecordingHandler);
      EXPECT_EQ(CaughtStatus(4), 104);
      EXPECT_EQ(g_lastStatus, 4);
    }
    EXPECT_EQ(CaughtStatus(5), 5);
  }
  // Nothing is left installed: the process really ends.
  EXPECT_EXIT(OmFail(OmError("gone")), testing::ExitedWithCode(1), "");
}

TEST(ExitHandlerScope, OtherThreadsKeepPlainExit) {
  // The scope belongs to this thread; a fatal error on another thread still
  // ends the process instead of throwing into a harness that cannot catch it.
  EXPECT_EXIT(
      {
        const OmExitHandlerScope throwing(OmThrowingExitHandler);
        std::thread worker([] { OmFail(OmError("worker"), 7); });
        worker.join();
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
