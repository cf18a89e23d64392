/*
 * Steps through argv with one cursor, index_, which Next and TakeValue both advance; TakeOtherWord
 * settles the words a tool did not claim, and every usage error returns 2.
 */
#include "command_line.h"

#include <cstdio>

namespace om::tools {

bool CommandLine::Next() {
  // index_ starts at 0, so argv[0] is never a word and the first call yields argv[1].
  if (index_ + 1 >= argc_) return false;
  word_ = argv_[++index_];
  return true;
}

const char* CommandLine::TakeValue() {
  if (index_ + 1 >= argc_) return nullptr;
  // Advancing the cursor here makes the following Next skip the value.
  return argv_[++index_];
}

bool CommandLine::TakeOtherWord(int* status) {
  if (word_ == "--help" || word_ == "-h") {
    std::fputs(tool_.usage, stdout);
    std::fputs(tool_.help, stdout);
    *status = 0;
    return false;
  }
  if (word_ == "--version") {
    std::fputs(tool_.version, stdout);
    *status = 0;
    return false;
  }
  if (!word_.empty() && word_[0] == '-') {
    *status = UsageError("unknown option " + word_);
    return false;
  }
  if (input_) {
    *status = UsageError(std::string("more than one ") + tool_.inputNoun + " given: " + word_);
    return false;
  }
  // Points into argv rather than at word_, so it stays valid when later words replace word_.
  input_ = argv_[index_];
  return true;
}

int CommandLine::NoInputError() const { return UsageError(std::string("no ") + tool_.inputNoun + " given"); }

int CommandLine::UsageError(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\n%s", tool_.name, message.c_str(), tool_.usage);
  return 2;
}

}  // namespace om::tools
