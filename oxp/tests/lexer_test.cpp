// Token types, lines and texts the lexer produces, and its limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxp_lexer.h"

namespace {

// A token copied out of the pool: the text becomes a std::string, so the copy outlives the pool
// that Lex releases before returning.
struct Tok {
  int type;
  int line;
  std::string text;
  bool operator==(const Tok& o) const { return type == o.type && line == o.line && text == o.text; }
};

// Google Test finds this overload in the same namespace and uses it to print a Tok when an
// EXPECT_EQ on token vectors fails.
void PrintTo(const Tok& t, std::ostream* os) { *os << "{" << t.type << ", " << t.line << ", \"" << t.text << "\"}"; }

// What tokenizing a text ends in: the tokens (End excluded), a raised pair, or a lexer error.
struct LexResult {
  // Every token before End, in order; left empty when the lexer raises or returns no array.
  std::vector<Tok> tokens;
  // Set when a PoolRaise reached Lex; code and subcode are then read from the report the frame
  // points to.
  bool raised = false;
  int code = -1, subcode = -1;
  // Set when Tokenize returned null without raising; lexerError and lexerLine then hold the
  // lexer's error and line at that moment.
  bool nullArray = false;
  int lexerError = 0;
  int lexerLine = 0;
};

LexResult Lex(const std::string& text) {
  LexResult result;
  ErrorReport report = {};
  ErrorFrame frame = {&report};
  MemoryPool pool;
  PoolInit(&pool, nullptr, &frame);
  Lexer lexer;
  LexerInit(&lexer, text.c_str(), nullptr);
  // Each token is expected to carry this source value, as the loop below checks.
  lexer.source = 0;
  try {
    Token* tokens = Tokenize(&lexer, &pool);
    if (!tokens) {
      result.nullArray = true;
      result.lexerError = lexer.error;
      result.lexerLine = lexer.line;
    } else {
      Token* t = tokens;
      for (; t->type != End; ++t) {
        EXPECT_EQ(t->source, 0);
        EXPECT_EQ(t->reserved, 0u);
        result.tokens.push_back({t->type, t->line, t->text});
      }
      EXPECT_EQ(t->line, 0);
      EXPECT_STREQ(t->text, "");
    }
  } catch (const PoolRaise& raise) {
    // The raise must come through the frame given to PoolInit, so the report read below is the one
    // filled for this call.
    EXPECT_EQ(raise.frame, &frame);
    result.raised = true;
    result.code = report.code;
    result.subcode = report.subcode;
  }
  // Runs on every path, after each token text has been copied into result.
  PoolReleaseAll(&pool);
  return result;
}

struct LexCase {
  const char* name;
  std::string text;
  std::vector<Tok> expected;
};

const LexCase kCases[] = {
    {"real", "1.5", {{Real, 1, "1.5"}}},
    {"dotted word", "a.b", {{Word, 1, "a"}, {Operator, 1, "."}, {Word, 1, "b"}}},
    {"negative integer", "-5", {{Operator, 1, "-"}, {Integer, 1, "5"}}},
    {"two dots real", "2.5.1", {{Real, 1, "2.5.1"}}},
    {"digit then letter after dot", "1.x", {{Real, 1, "1.x"}}},
    {"exponent is bad", "1e5", {{BadNumber, 1, "1e5"}}},
    {"digit word", "7up", {{BadNumber, 1, "7up"}}},
    {"integer", "0042", {{Integer, 1, "0042"}}},
    {"two-character operators", "<> << a<b",
     {{Operator, 1, "<>"}, {Operator, 1, "<<"}, {Word, 1, "a"}, {Operator, 1, "<"}, {Word, 1, "b"}}},
    {"percent is a word character", "a%b %", {{Word, 1, "a%b"}, {Word, 1, "%"}}},
    {"percent assign", "a%=b", {{Word, 1, "a"}, {Operator, 1, "%="}, {Word, 1, "b"}}},
    {"other word characters", "x!;{}'", {{Word, 1, "x!;{}'"}}},
    {"punctuation", "name : \"m\", (x)[y]",
     {{Word, 1, "name"}, {Punctuation, 1, ":"}, {String, 1, "m"}, {Punctuation, 1, ","}, {Punctuation, 1, "("},
      {Word, 1, "x"}, {Punctuation, 1, ")"}, {Punctuation, 1, "["}, {Word, 1, "y"}, {Punctuation, 1, "]"}}},
    {"line ends carry the next line", "a\r\nb\rc\nd",
     {{Word, 1, "a"}, {LineEnd, 2, "\r\n"}, {Word, 2, "b"}, {LineEnd, 3, "\r"}, {Word, 3, "c"}, {LineEnd, 4, "\n"},
      {Word, 4, "d"}}},
    {"line comment keeps its line end", "a // note\nb", {{Word, 1, "a"}, {LineEnd, 2, "\n"}, {Word, 2, "b"}}},
    {"block comment counts line feeds only", "a /* x\ny\r\nz */ b\nc",
     {{Word, 1, "a"}, {Word, 3, "b"}, {LineEnd, 4, "\n"}, {Word, 4, "c"}}},
    {"unclosed block comment ends the text", "a /* never closed\n", {{Word, 1, "a"}}},
    {"continuation with LF", "a \\\nb\nc", {{Word, 1, "a"}, {Word, 2, "b"}, {LineEnd, 3, "\n"}, {Word, 3, "c"}}},
    {"continuation with CR LF", "a\\\r\nb", {{Word, 1, "a"}, {Word, 2, "b"}}},
    {"continuation with CR", "a\\\rb", {{Word, 1, "a"}, {Word, 2, "b"}}},
    {"stray backslash is dropped", "a\\b", {{Word, 1, "a"}, {Word, 1, "b"}}},
    {"high bytes are blanks", "a\x80\xff" "b", {{Word, 1, "a"}, {Word, 1, "b"}}},
    {"string escapes", "\"a\\tb\\nc\\\"d\\\\e\\q\"", {{String, 1, "a\tb\nc\"d\\eq"}}},
    {"string keeps CR", "\"a\rb\"", {{String, 1, "a\rb"}}},
    {"quote ends a word", "ab\"cd\"", {{Word, 1, "ab"}, {String, 1, "cd"}}},
    {"empty string", "\"\"", {{String, 1, ""}}},
    {"operators after a number", "3-4", {{Integer, 1, "3"}, {Operator, 1, "-"}, {Integer, 1, "4"}}},
};

// SCOPED_TRACE adds the case name to any failure inside the loop, so a mismatch shows which row
// failed.
TEST(Lexer, TokenTable) {
  for (const LexCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const LexResult result = Lex(c.text);
    ASSERT_FALSE(result.raised);
    ASSERT_FALSE(result.nullArray);
    EXPECT_EQ(result.tokens, c.expected);
  }
}

// Words and string literals may be 512 characters long. One more character raises (0, 1) instead
// of producing a token.
TEST(Lexer, LengthLimitsOfWordsAndStrings) {
  const std::string word512(512, 'w');
  LexResult ok = Lex(word512);
  ASSERT_EQ(ok.tokens.size(), 1u);
  EXPECT_EQ(ok.tokens[0].text, word512);

  LexResult over = Lex(word512 + "w");
  EXPECT_TRUE(over.raised);
  EXPECT_EQ(over.code, 0);
  EXPECT_EQ(over.subcode, 1);

  // The quotes are not part of the limit: 512 characters between them still fit.
  LexResult string512 = Lex("\"" + std::string(512, 's') + "\"");
  ASSERT_EQ(string512.tokens.size(), 1u);
  EXPECT_EQ(string512.tokens[0].text.size(), 512u);

  LexResult string513 = Lex("\"" + std::string(513, 's') + "\"");
  EXPECT_TRUE(string513.raised);
  EXPECT_EQ(string513.subcode, 1);

  // An escaped quote counts as two characters of the raw literal.
  LexResult escaped = Lex("\"" + std::string(510, 's') + "\\\"s\"");
  EXPECT_TRUE(escaped.raised);
  // Raw literal: 510 + 2 = 512 characters, so it fits and unescapes to 511.
  LexResult escapedFits = Lex("\"" + std::string(510, 's') + "\\\"\"");
  ASSERT_EQ(escapedFits.tokens.size(), 1u);
  EXPECT_EQ(escapedFits.tokens[0].text, std::string(510, 's') + "\"");
}

// The texts yield no tokens at all: empty text, blanks, a lone comment, and a high byte (treated
// as a blank). Each raises (0, 0), the same pair the pool raises for a zero-size request.
TEST(Lexer, NoTokensIsAZeroByteRequest) {
  for (const char* text : {"", "   \t ", "/* only a comment */", "\x90"}) {
    SCOPED_TRACE(text);
    LexResult result = Lex(text);
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.subcode, 0);
  }
}

// An unfinished literal is not a raise. Tokenize returns null and leaves the kind and the line in
// the lexer.
TEST(Lexer, CutStringLiteralsGiveNoArray) {
  struct Cut {
    const char* text;
    int error;
    int line;
  } cuts[] = {
      {"a\n\"open", kLexerStringAtEnd, 2},
      {"\"line\nfeed\"", kLexerStringLineFeed, 1},
      {"x\n\n\"ends in backslash\\", kLexerStringAtEnd, 3},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.text);
    LexResult result = Lex(c.text);
    EXPECT_FALSE(result.raised);
    EXPECT_TRUE(result.nullArray);
    EXPECT_EQ(result.lexerError, c.error);
    EXPECT_EQ(result.lexerLine, c.line);
  }
}

// The token array comes from the pool, which raises (1, 0) when its allocator
// refuses: the lexer never sees a null array and sets no error of its own.
TEST(Lexer, RefusedTokenArrayRaisesThroughThePool) {
  // The allocate callback always returns null; the release callback and user data are left null.
  PoolAllocator refusing = {[](size_t, uint32_t, void*, const char*, int32_t) -> void* { return nullptr; }, nullptr,
                            nullptr, nullptr};
  ErrorReport report = {};
  ErrorFrame frame = {&report};
  MemoryPool pool;
  PoolInit(&pool, &refusing, &frame);
  Lexer lexer;
  // This text has tokens, so the pool makes a non-zero request and the allocator refusal is what
  // raises.
  LexerInit(&lexer, "project \"a.omdl\"\n", nullptr);
  lexer.source = 0;
  bool raised = false;
  try {
    Tokenize(&lexer, &pool);
  } catch (const PoolRaise&) {
    raised = true;
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(report.code, 1);
  EXPECT_EQ(report.subcode, 0);
  // The raise leaves the lexer's error untouched.
  EXPECT_EQ(lexer.error, kLexerOk);
}

TEST(Lexer, KeywordsMatchLettersWithoutCase) {
  // A null text ends the keyword table; each entry maps a word to the type the token takes on.
  const Lexeme keywords[] = {{"PROJECT", Operator}, {"finish", Punctuation}, {nullptr, End}};
  Lexer lexer;
  LexerInit(&lexer, "", keywords);
  struct {
    const char* text;
    int type;
  } cases[] = {{"project", Operator}, {"Finish", Punctuation}, {"projec", Word}, {"project_", Word}};
  for (const auto& c : cases) {
    char text[16];
    // The snprintf copy puts each case text into a 16-byte buffer that the token points at; every
    // case text fits.
    std::snprintf(text, sizeof text, "%s", c.text);
    Token token = {Word, 1, 0, 0, text};
    ApplyKeywords(&lexer, &token);
    EXPECT_EQ(token.type, c.type) << c.text;
  }
  // Only Word tokens are looked up.
  char digits[] = "project";
  // The text spells a keyword, but the token keeps type String.
  Token string = {String, 1, 0, 0, digits};
  ApplyKeywords(&lexer, &string);
  EXPECT_EQ(string.type, String);
}

// "_9" is a Word because it starts with an underscore. "1." is Real, but "1a." is BadNumber
// because a letter comes before the dot.
TEST(Lexer, ClassifyWord) {
  EXPECT_EQ(ClassifyWord("abc"), Word);
  EXPECT_EQ(ClassifyWord("_9"), Word);
  EXPECT_EQ(ClassifyWord("12"), Integer);
  EXPECT_EQ(ClassifyWord("1."), Real);
  EXPECT_EQ(ClassifyWord("1a."), BadNumber);
}

TEST(Lexer, CompareNoCaseFoldsOnlyAsciiLetters) {
  const char* same = "Same";
  // A count of 0 compares nothing and yields 0.
  EXPECT_EQ(CompareNoCase(same, same, 0), 0);
  EXPECT_EQ(CompareNoCase("PROJECT", "project", kLexerCountLimit), 0);
  EXPECT_EQ(CompareNoCase("Finish", "fInIsH", kLexerCountLimit), 0);
  // A prefix gives -1 in both orders, so the result only tells equal from unequal and is not an
  // ordering.
  EXPECT_EQ(CompareNoCase("project", "projects", kLexerCountLimit), -1);
  EXPECT_EQ(CompareNoCase("projects", "project", kLexerCountLimit), -1);
  // These pairs differ by 0x20 like letter cases do, but only ASCII letters are folded, so "[" vs
  // "{", "@" vs "`" and the high bytes all differ.
  EXPECT_EQ(CompareNoCase("[", "{", kLexerCountLimit), -1);  // 0x5B vs 0x7B: not letters
  EXPECT_EQ(CompareNoCase("@", "`", kLexerCountLimit), -1);
  EXPECT_EQ(CompareNoCase("\xC4", "\xE4", kLexerCountLimit), -1);
  // The count limits the comparison: only "abc" and "ABC" are compared, so the later "X"/"y"
  // difference is ignored.
  EXPECT_EQ(CompareNoCase("abcX", "ABCy", 3), 0);
  EXPECT_EQ(CompareNoCase("", "", kLexerCountLimit), 0);
}

// Unescape rewrites the buffer in place: a backslash and the character after it become one
// character.
TEST(Lexer, UnescapeInPlace) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"a\\nb", "a\nb"}, {"\\t", "\t"}, {"\\\"", "\""}, {"\\\\", "\\"}, {"\\x", "x"}, {"plain", "plain"}};
  for (const auto& c : cases) {
    std::string text = c.in;
    Unescape(&text[0]);
    // The std::string keeps its old length, so the check compares only up to the terminator
    // Unescape wrote.
    EXPECT_STREQ(text.c_str(), c.out) << c.in;
  }
}

}  // namespace
