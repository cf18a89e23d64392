// The command line of a tool, walked one word at a time. The tool claims its
// own options first; every other word goes to TakeOtherWord, which handles
// what all tools accept alike: -h/--help and --version print their text, any
// other word starting with '-' is an unknown option, and a plain word is the
// one input. A wrong command line prints "<tool>: <message>" and the usage on
// standard error and ends the tool with status 2.
#pragma once
#include <string>

namespace om::tools {

// What a tool says about itself.
struct ToolText {
  const char* name;       // prefix of every message, e.g. "omdump"
  const char* version;    // printed by --version, with its newline
  const char* usage;      // the usage lines, with their newlines
  const char* help;       // printed after the usage by --help
  const char* inputNoun;  // the input in messages: "no <noun> given"
};

class CommandLine {
 public:
  CommandLine(const ToolText& tool, int argc, char** argv) : tool_(tool), argc_(argc), argv_(argv) {}

  // Moves to the next word; false when there is none left.
  bool Next();
  // The current word.
  const std::string& Word() const { return word_; }
  // Takes the word after the current one as its value (null when there is none).
  const char* TakeValue();

  // Handles a word the tool's own options did not claim. Returns false when
  // the tool ends here with *status: 0 after help or version, 2 after a usage
  // error (an unknown option, a second input).
  bool TakeOtherWord(int* status);

  // The input word, or null when none was given.
  const char* Input() const { return input_; }
  // Prints "<tool>: no <noun> given" and the usage; returns 2.
  int NoInputError() const;
  // Prints "<tool>: <message>" and the usage on standard error; returns 2.
  int UsageError(const std::string& message) const;

 private:
  const ToolText& tool_;
  int argc_;
  char** argv_;
  int index_ = 0;
  std::string word_;
  const char* input_ = nullptr;
};

}  // namespace om::tools
