// In-process checks of "print and end the process" paths: the exit handler
// throws instead of exiting, and standard output is captured meanwhile.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "om_fatal.h"

struct FatalOutcome {
  bool exited = false;
  int status = 0;
  std::string output;
};

inline FatalOutcome RunCatchingExit(const std::function<void()>& action) {
  FatalOutcome outcome;
  const OmExitHandlerScope throwing(OmThrowingExitHandler);
  testing::internal::CaptureStdout();
  try {
    action();
  } catch (const OmExitRequest& request) {
    outcome.exited = true;
    outcome.status = request.status;
  }
  outcome.output = testing::internal::GetCapturedStdout();
  return outcome;
}

#define EXPECT_FATAL(action, message)                        \
  do {                                                       \
    const FatalOutcome outcome_ = RunCatchingExit(action);   \
    EXPECT_TRUE(outcome_.exited);                            \
    EXPECT_EQ(outcome_.status, 1);                           \
    EXPECT_EQ(outcome_.output, std::string(message));        \
  } while (0)
