// Options of the importpsa command: levels, echoes, the isolate count and the
// syntax errors, read from token arrays as the lexer makes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "om_fatal.h"
#include "psa_options.h"

namespace {

// The text is copied into ReadOptions' own storage and the tokens point into that copy, so a spec
// may be a temporary.
struct TokenSpec {
  TokenType type;
  std::string text;
};

// Outcome of one ReadPsaOptions call: options is only set when failed is false, while output holds
// everything printed to stdout on either path.
struct OptionsRun {
  bool failed = false;
  PsaOptions options;
  std::string output;
};

// Tokens of one line (line 4) after the path, ended by a LineEnd of line 5 and End.
OptionsRun ReadOptions(const std::vector<TokenSpec>& specs) {
  // All texts, the LineEnd's newline and End's empty text included, are stored before any data()
  // pointer is taken, because growing the vector may move the strings and leave earlier pointers
  // dangling.
  std::vector<std::string> texts;
  for (const TokenSpec& spec : specs) texts.push_back(spec.text);
  texts.push_back("\n");
  texts.push_back("");
  std::vector<Token> tokens;
  for (size_t i = 0; i < specs.size(); ++i) tokens.push_back(Token{specs[i].type, 4, 0, 0, texts[i].data()});
  tokens.push_back(Token{LineEnd, 5, 0, 0, texts[specs.size()].data()});
  tokens.push_back(Token{End, 0, 0, 0, texts[specs.size() + 1].data()});

  OptionsRun run;
  // For the lifetime of this scope the exit handler is OmThrowingExitHandler, and the catch below
  // expects the OmExitRequest it raises to carry status 1.
  const OmExitHandlerScope throwing(OmThrowingExitHandler);
  ::testing::internal::CaptureStdout();
  try {
    run.options = ReadPsaOptions(tokens.data());
  } catch (const OmExitRequest& request) {
    run.failed = true;
    // Each rejection in these tests ends with status 1; any other status still marks the run
    // failed but is reported as a mismatch.
    EXPECT_EQ(request.status, 1);
  }
  // Capture is ended here on both the normal and the thrown path, so messages printed before a
  // rejection are kept in output.
  run.output = ::testing::internal::GetCapturedStdout();
  return run;
}

// Options separate a name from its values with this colon token, as in compression : high, and
// isolate uses it again between names.
const TokenSpec kColon{Punctuation, ":"};

// level and isolateCount are the options expected after the read; output is the whole expected
// stdout, with the seven-blank indent of echoes and the [line] prefix of warnings.
struct OptionCase {
  const char* what;
  std::vector<TokenSpec> tokens;
  PsaCompression level;
  int32_t isolateCount;
  const char* output;
};

TEST(PsaOptions, ReadsLevelsAndIsolateNames) {
  // "none after high" shows that a later compression replaces an earlier one and both are echoed.
  // "compression alone, then isolate" shows that a bare compression stops at the next word and
  // means low. The last case shows that only unknown Word tokens are warned about.
  const std::vector<OptionCase> cases = {
      {"no options", {}, kCompressionNone, 0, ""},
      {"compression alone", {{Word, "compression"}}, kCompressionLow, 0, "       Compression enabled\n"},
      {"high", {{Word, "compression"}, kColon, {Word, "high"}}, kCompressionHigh, 0,
       "       Compression set to high\n"},
      {"case folded", {{Word, "COMPRESSION"}, kColon, {Word, "Low"}}, kCompressionLow, 0,
       "       Compression set to low\n"},
      {"none after high",
       {{Word, "compression"}, kColon, {Word, "high"}, {Word, "compression"}, kColon, {Word, "none"}},
       kCompressionNone, 0, "       Compression set to high\n       Compression disabled\n"},
      {"three isolate names",
       {{Word, "isolate"}, kColon, {String, "a"}, kColon, {String, "b"}, kColon, {String, "c"}}, kCompressionNone, 3,
       "       Isolate: 3 names\n"},
      {"compression alone, then isolate",
       {{Word, "compression"}, {Word, "isolate"}, kColon, {String, "a"}}, kCompressionLow, 1,
       "       Compression enabled\n       Isolate: 1 names\n"},
      {"unknown words are warned about, other tokens passed over", {{Word, "speed"}, {Integer, "5"}, {String, "x"}},
       kCompressionNone, 0, "[4] Warning: unknown option speed ignored\n"},
  };
  // Each case is read from scratch through ReadOptions, so no state carries between cases.
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    OptionsRun run = ReadOptions(c.tokens);
    // ASSERT stops at the first case that fails, printing what it wrote to explain why.
    ASSERT_FALSE(run.failed) << run.output;
    EXPECT_EQ(run.options.compression, c.level);
    EXPECT_EQ(run.options.isolateCount, c.isolateCount);
    EXPECT_EQ(run.output, c.output);
  }
}

// The config file is only recorded here (the last one given counts); the
// import reads it after the PSA file.
TEST(PsaOptions, RecordsTheConfigFile) {
  // With no config option the config stays empty.
  EXPECT_FALSE(ReadOptions({}).options.config.has_value());
  // The option name is case-folded (Config), and a compression between the two config options does
  // not disturb them; the second path replaces the first.
  const OptionsRun run = ReadOptions({{Word, "Config"}, kColon, {String, "a.config"}, {Word, "compression"},
                                      {Word, "config"}, kColon, {String, "other/b.config"}});
  ASSERT_FALSE(run.failed) << run.output;
  EXPECT_EQ(run.options.config.value_or(""), "other/b.config");
  EXPECT_EQ(run.options.compression, kCompressionLow);
  // Recording a config prints nothing, so only the compression echo appears.
  EXPECT_EQ(run.output, "       Compression enabled\n");
}

struct OptionErrorCase {
  const char* what;
  std::vector<TokenSpec> tokens;
  const char* output;
};

// Only the unknown level gets a detail line naming the allowed values and the given one; a string
// where a word belongs, a missing value and a list ending in a colon all print the bare syntax
// error.
TEST(PsaOptions, RejectsMalformedOptions) {
  const std::vector<OptionErrorCase> cases = {
      {"unknown level", {{Word, "compression"}, kColon, {Word, "fast"}}, "[4] Unknown compression setting\n       compression takes none, low or high, not fast\n"},
      {"level as a string", {{Word, "compression"}, kColon, {String, "high"}}, "[4] Syntax error\n"},
      // The LineEnd token carries line 5; the line it closes is 4.
      {"level missing at the line end", {{Word, "compression"}, kColon}, "[4] Syntax error\n"},
      {"isolate without a colon", {{Word, "isolate"}, {String, "a"}}, "[4] Syntax error\n"},
      {"isolate name as a word", {{Word, "isolate"}, kColon, {Word, "a"}}, "[4] Syntax error\n"},
      {"isolate list ends in a colon", {{Word, "isolate"}, kColon, {String, "a"}, kColon}, "[4] Syntax error\n"},
      {"config without a colon", {{Word, "config"}, {String, "a.config"}}, "[4] Syntax error\n"},
      {"config file as a word", {{Word, "config"}, kColon, {Word, "a"}}, "[4] Syntax error\n"},
      {"config file missing at the line end", {{Word, "config"}, kColon}, "[4] Syntax error\n"},
  };
  for (const OptionErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    OptionsRun run = ReadOptions(c.tokens);
    // EXPECT rather than ASSERT, so every malformed case is checked even after one passes wrongly.
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.output, c.output);
  }
}

}  // namespace
