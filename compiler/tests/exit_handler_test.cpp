// The exit handler of om_fatal: installed only by a scope, restored when the
// scope ends, and seen only by the thread that installed it.
#include <gtest/gtest.h>

#include <thread>

#include "om_fatal.h"

namespace {

int g_lastStatus = 0;  // what RecordingHandler saw last

void RecordingHandler(int status) {
  g_lastStatus = status;
  throw OmExitRequest{status + 100};
}

// The status an OmFatalStatus call ends with under the handlers in force.
int CaughtStatus(int status) {
  try {
    OmFatalStatus(status, "%s", "");
  } catch (const OmExitRequest& request) {
    return request.status;
  }
  return -1;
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
  EXPECT_EXIT(OmFatal("gone\n"), testing::ExitedWithCode(1), "");
}

TEST(ExitHandlerScope, OtherThreadsKeepPlainExit) {
  // The scope belongs to this thread; a fatal error on another thread still
  // ends the process instead of throwing into a harness that cannot catch it.
  EXPECT_EXIT(
      {
        const OmExitHandlerScope throwing(OmThrowingExitHandler);
        std::thread worker([] { OmFatalStatus(7, "worker\n"); });
        worker.join();
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
