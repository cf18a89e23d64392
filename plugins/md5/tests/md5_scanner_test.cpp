// Table tests of the MD5 text scanner: token boundaries, comments, quoted
// tokens, blanks above 0x7F, and the integer and real readings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "md5_expect.h"
#include "md5_scanner.h"

namespace {

// Every token of the text, scanned from an exactly sized copy so that
// AddressSanitizer sees any read past the end.
std::vector<std::string> AllTokens(const std::string& text, bool* stoppedEarly = nullptr) {
  std::vector<char> bytes(text.begin(), text.end());
  std::vector<std::string> tokens;
  Md5Scanner scanner;
  bool more = Md5ScannerStart(&scanner, bytes.data(), static_cast<uint32_t>(bytes.size()));
  while (more) {
    tokens.emplace_back(scanner.tokenStart, scanner.tokenLength);
    more = ScanToken(&scanner);
  }
  if (stoppedEarly) *stoppedEarly = scanner.cursor != scanner.end;
  return tokens;
}

struct TokenCase {
  const char* name;
  std::string text;
  std::vector<std::string> tokens;
};

TEST(Md5ScannerTest, SplitsTextIntoTokens) {
  const std::vector<TokenCase> cases = {
      {"empty text", "", {}},
      {"blanks and comments only", "  \t// a comment\r\n// another\n   ", {}},
      {"plain words", "MD5Version 10\ncommandline", {"MD5Version", "10", "commandline"}},
      {"slashes after a token belong to it", "abc// def\nghi", {"abc//", "def", "ghi"}},
      {"comment at the start of a token", "abc //def ghi\njkl", {"abc", "jkl"}},
      {"comment ends at a lone CR", "a //x\rb", {"a", "b"}},
      {"single slash is a token", "a / b", {"a", "/", "b"}},
      {"single slash as the last byte", "a /", {"a", "/"}},
      {"bracket glued to a number", "(1 2 )", {"(1", "2", ")"}},
      {"two quotes give an empty token", "\"\" x", {"", "x"}},
      {"quoted token keeps blanks", "\"a b\"", {"a b"}},
      {"quoted token directly followed by a word", "\"q\"w", {"q", "w"}},
      {"no escapes in quotes", "\"a\\\" b\"", {"a\\", "b\""}},
      {"quote inside a bare run belongs to it", "ab\"cd\" e", {"ab\"cd\"", "e"}},
      {"byte 0xA0 separates like a space", "left\xA0right", {"left", "right"}},
      {"byte 0xFF and control bytes are blank", "\xFFx\x01y\x7Fz", {"x", "y\x7Fz"}},
  };
  for (const TokenCase& c : cases) {
    EXPECT_EQ(AllTokens(c.text), c.tokens) << c.name;
  }
}

TEST(Md5ScannerTest, UnterminatedQuoteEndsTheTokens) {
  bool stoppedEarly = false;
  EXPECT_EQ(AllTokens("one \"two three", &stoppedEarly), std::vector<std::string>{"one"});
  EXPECT_TRUE(stoppedEarly);
  EXPECT_EQ(AllTokens("\""), std::vector<std::string>{});
}

TEST(Md5ScannerTest, FailedScanKeepsTheCurrentToken) {
  const char text[] = {'k', 'e', 'y'};
  Md5Scanner scanner;
  ASSERT_TRUE(Md5ScannerStart(&scanner, text, sizeof text));
  EXPECT_FALSE(ScanToken(&scanner));
  EXPECT_TRUE(TokenIs(&scanner, "key"));
  EXPECT_EQ(scanner.cursor, text + sizeof text);
}

// Makes the scanner's current token the bytes of text, which must outlive it.
Md5Scanner TokenOf(const std::string& text) {
  Md5Scanner scanner;
  scanner.tokenStart = text.data();
  scanner.tokenLength = static_cast<uint32_t>(text.size());
  scanner.cursor = text.data() + text.size();
  scanner.end = scanner.cursor;
  return scanner;
}

TEST(Md5ScannerTest, TokenIsComparesExactBytes) {
  struct Case {
    std::string token;
    const char* keyword;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"MD5Version", "MD5Version", true},  {"md5version", "MD5Version", false},
      {"MD5Versio", "MD5Version", false},  {"MD5Version2", "MD5Version", false},
      {"", "", false},                     {"10", "10", true},
  };
  for (const Case& c : cases) {
    Md5Scanner scanner = TokenOf(c.token);
    EXPECT_EQ(TokenIs(&scanner, c.keyword), c.equal) << "'" << c.token << "' vs '" << c.keyword << "'";
  }
}

TEST(Md5ScannerTest, ReadsIntegers) {
  struct Case {
    std::string token;
    int32_t value;
  };
  const std::vector<Case> cases = {
      {"12", 12},
      {"-7", -7},
      {"", 0},
      {"-", 0},
      {"+4", 0},
      {"1.5", 0},
      {"12a", 0},
      {"--3", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MIN},   // wraps in 32 bits
      {"4294967297", 1},           // 2^32 + 1 wraps to 1
      {"-4294967295", 1},          // negation of the wrapped 4294967295 (-1)
      {"99999999999999999999", static_cast<int32_t>(1661992959u)},  // 10^20 - 1 mod 2^32
  };
  for (const Case& c : cases) {
    Md5Scanner scanner = TokenOf(c.token);
    EXPECT_EQ(TokenInt(&scanner), c.value) << "'" << c.token << "'";
  }
}

TEST(Md5ScannerTest, ReadsReals) {
  struct Case {
    std::string token;
    double value;
  };
  const std::vector<Case> cases = {
      {"12", 12.0},
      {"12.0", 12.0},
      {"-0.5", -0.5},
      {"0.25", 0.25},
      {"", 0.0},
      {"1e-05", 0.0},
      {"+4", 0.0},
      {"-x", 0.0},
      {".5", 0.5},
      {"3.", 3.0},
      {"1.2.3", 1.0 + 2.0 * 0.1 + 3.0 * (0.1 * 0.1)},  // a second '.' changes nothing
  };
  for (const Case& c : cases) {
    Md5Scanner scanner = TokenOf(c.token);
    EXPECT_EQ(TokenReal(&scanner), c.value) << "'" << c.token << "'";
  }
  // A malformed real is 0 without sign; "-" alone is negated zero.
  const std::string malformedText = "-1e5";
  Md5Scanner malformed = TokenOf(malformedText);
  EXPECT_FALSE(std::signbit(TokenReal(&malformed)));
  const std::string minusText = "-";
  Md5Scanner minus = TokenOf(minusText);
  EXPECT_TRUE(std::signbit(TokenReal(&minus)));
}

// The reason names the line of the offending token under every line-break
// convention, and shows the token in printable form.
TEST(Md5ExpectTest, ReasonsNameTheLineAndTheToken) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t line;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"LF", "a\nb\nwrong", 3, "expected c, found wrong"},
      {"CR LF counts once", "a\r\nb\r\nwrong", 3, "expected c, found wrong"},
      {"lone CR", "a\rb\rwrong", 3, "expected c, found wrong"},
      {"comment lines count", "a // x\n// y\nb wrong", 3, "expected c, found wrong"},
      {"end of text on the last token's line", "a\nb\n\n", 2, "expected c, found end of file"},
      {"unterminated quote", "a\nb \"open\nmore", 2, "expected c, found a quoted token without its closing quote"},
      {"empty quoted token", "a b \"\"", 1, "expected c, found \"\""},
      {"control bytes shown as ?", "a b \"x\ty z\"", 1, "expected c, found x?y z"},
      {"long token cut after 40 bytes", "a b " + std::string(41, 'q'), 1,
       "expected c, found " + std::string(40, 'q') + "..."},
  };
  for (const Case& c : cases) {
    std::vector<char> bytes(c.text.begin(), c.text.end());
    Md5Scanner scanner;
    Md5Error error;
    ASSERT_TRUE(Md5StartWithKeyword(&scanner, bytes.data(), static_cast<uint32_t>(bytes.size()), "a", &error))
        << c.name;
    EXPECT_TRUE(Md5ExpectKeyword(&scanner, "b", &error)) << c.name;
    EXPECT_FALSE(Md5ExpectKeyword(&scanner, "c", &error)) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name;
    EXPECT_EQ(error.reason, c.reason) << c.name;
  }
}

}  // namespace
