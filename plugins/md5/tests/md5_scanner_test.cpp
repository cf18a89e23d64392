// Table tests of the MD5 text scanner: token boundaries, comments, quoted
// tokens, blanks above 0x7F, and the integer and real readings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The digit-by-digit reading the scanner used before it read reals with
// std::from_chars: each fraction digit scaled by a running power of 0.1, so
// some values came out a unit or two off in the last place.
double PreviousTokenReal(const std::string& token) {
  const char* p = token.data();
  const char* end = p + token.size();
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
  }
  double value = 0.0;
  double scale = 1.0;
  bool fraction = false;
  for (; p < end; ++p) {
    if (*p == '.') {
      fraction = true;
    } else if (*p >= '0' && *p <= '9') {
      const double digit = static_cast<double>(*p - '0');
      if (fraction) {
        scale *= 0.1;
        value += digit * scale;
      } else {
        value = value * 10.0 + digit;
      }
    } else {
      return 0.0;
    }
  }
  return negative ? -value : value;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every form of token the scanner meets where a real is expected: the value
// (compared bit for bit, so the sign of zero counts) and whether the earlier
// reading gave the very same bits. Where it did not, it was off in the last
// place and the new value is the nearest double.
TEST(Md5ScannerTest, ReadsRealsAsTheNearestDouble) {
  const std::string zeros(400, '0');
  struct Case {
    std::string token;
    double value;
    bool sameAsBefore;
  };
  const std::vector<Case> cases = {
      // Accepted forms.
      {"12", 12.0, true},
      {"007", 7.0, true},
      {"12.0", 12.0, true},
      {"-0.5", -0.5, true},
      {"0.25", 0.25, true},
      {".5", 0.5, true},
      {"-.5", -0.5, true},
      {"3.", 3.0, true},
      {"-3.", -3.0, true},
      {"0.1", 0.1, true},
      {"0.3", 0.3, false},
      {"-0.7", -0.7, false},
      {"0.000001", 0.000001, false},
      {"123.456789", 123.456789, true},
      {"-0.0001", -0.0001, false},
      {"3.14159265358979323846", 3.14159265358979323846, true},
      {"9007199254740993", 9007199254740992.0, true},  // 2^53 + 1: the tie goes to the even neighbour
      {"1.2.3", 1.23, true},                            // a second '.' changes nothing
      {"..5", 0.5, true},
      {"5..", 5.0, true},
      {"0", 0.0, true},
      {"-0", -0.0, true},
      {"-0.000", -0.0, true},
      {"", 0.0, true},
      {"-", -0.0, true},
      {".", 0.0, true},
      {"-.", -0.0, true},
      {"1" + zeros, HUGE_VAL, true},    // past the largest double
      {"-1" + zeros, -HUGE_VAL, true},
      {"0." + zeros + "1", 0.0, true},  // below the smallest double above zero
      {"0." + zeros.substr(0, 320) + "5", 5e-321, false},
      // Rejected forms read as 0 without sign.
      {"+4", 0.0, true},
      {"1e-05", 0.0, true},
      {"1E5", 0.0, true},
      {"-1e5", 0.0, true},
      {"--1", 0.0, true},
      {"-x", 0.0, true},
      {"0x10", 0.0, true},
      {"inf", 0.0, true},
      {"nan", 0.0, true},
      {"1,5", 0.0, true},
      {"1-2", 0.0, true},
      {"2.5f", 0.0, true},
  };
  for (const Case& c : cases) {
    Md5Scanner scanner = TokenOf(c.token);
    const double value = TokenReal(&scanner);
    const std::string shown = c.token.size() > 24 ? c.token.substr(0, 24) + "..." : c.token;
    EXPECT_TRUE(SameBits(value, c.value)) << "'" << shown << "' read as " << value;
    EXPECT_EQ(SameBits(PreviousTokenReal(c.token), c.value), c.sameAsBefore) << "'" << shown << "'";
  }
}

// Numbers as exporters write them, with 1 to 10 decimals: the nearest double
// (glibc's strtod is correctly rounded), whatever the earlier reading gave.
TEST(Md5ScannerTest, RealsMatchACorrectlyRoundedReading) {
  uint64_t state = 12345;
  auto next = [&state]() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 11;
  };
  char text[64];
  for (int i = 0; i < 20000; ++i) {
    const double magnitude = static_cast<double>(next() % 2000000) / 1000.0;
    const int decimals = 1 + static_cast<int>(next() % 10);
    std::snprintf(text, sizeof text, "%s%.*f", next() % 2 ? "-" : "", decimals, magnitude * std::pow(10.0, static_cast<double>(next() % 7) - 3));
    const std::string token = text;
    Md5Scanner scanner = TokenOf(token);
    ASSERT_TRUE(SameBits(TokenReal(&scanner), std::strtod(text, nullptr))) << token;
  }
}

// Plain numbers around the 15 digits that the short reading takes, with the
// dot at every place and with a sign: the nearest double, as strtod gives.
TEST(Md5ScannerTest, RealsAroundFifteenDigitsAreTheNearestDouble) {
  const std::string digits = "98765432109876543";
  for (size_t count = 1; count <= digits.size(); ++count) {
    for (size_t dot = 0; dot <= count; ++dot) {
      for (const char* sign : {"", "-"}) {
        const std::string token = sign + digits.substr(0, dot) + "." + digits.substr(dot, count - dot);
        for (const std::string& form : {token, std::string(sign) + digits.substr(0, count)}) {
          Md5Scanner scanner = TokenOf(form);
          EXPECT_TRUE(SameBits(TokenReal(&scanner), std::strtod(form.c_str(), nullptr))) << form;
        }
      }
    }
  }
}

// The tokens of a text by the rules, one byte at a time: the reference for
// the scanner, which looks at many bytes at once.
std::vector<std::string> ReferenceTokens(const std::string& text) {
  std::vector<std::string> tokens;
  auto blank = [](char c) { return static_cast<signed char>(c) <= 32; };
  size_t i = 0;
  for (;;) {
    for (;;) {
      if (i + 1 < text.size() && text[i] == '/' && text[i + 1] == '/') {
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
      } else if (i < text.size() && blank(text[i])) {
        ++i;
      } else {
        break;
      }
    }
    if (i >= text.size()) return tokens;
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == std::string::npos) return tokens;
      tokens.push_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      const size_t start = i;
      while (i < text.size() && !blank(text[i])) ++i;
      tokens.push_back(text.substr(start, i - start));
    }
  }
}

// Random texts from the bytes that matter (blanks of every kind, slashes,
// quotes, line breaks, number bytes), with runs long enough to cross the
// scanner's 16-byte steps, each scanned from an exactly sized copy.
TEST(Md5ScannerTest, RandomTextsSplitAsByteByByte) {
  const char alphabet[] = {' ', '\t', '\n', '\r', '/', '"', '\xA0', '\xFF', '\x01', '\x7F', 'a', '1', '.', '-', '('};
  uint64_t state = 777;
  auto next = [&state]() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const uint32_t length = next() % 120;
    while (text.size() < length) {
      // Runs of one byte make long tokens and long blank stretches.
      const char byte = alphabet[next() % sizeof alphabet];
      text.append(next() % 4 == 0 ? 1 + next() % 40 : 1, byte);
    }
    text.resize(length);
    EXPECT_EQ(AllTokens(text), ReferenceTokens(text)) << "round " << round;
  }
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
    EXPECT_EQ(error.where.line, int64_t{c.line}) << c.name;
    EXPECT_EQ(error.why, c.reason) << c.name;
  }
}

}  // namespace
