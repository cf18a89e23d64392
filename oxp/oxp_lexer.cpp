/*
 * Splits script text into tokens and tracks the line number in the Lexer as it goes. NextToken
 * skips comments, blanks and backslash continuations. It then scans a string literal, the first
 * operator table entry that matches, or a word. Tokenize runs NextToken over the whole text twice.
 * The first pass counts tokens and text bytes in a scratch buffer. After resetting cursor, line
 * and error, the second pass fills a pool array whose texts are packed one after another in a
 * single pool block.
 */
#include "oxp_lexer.h"

#include <cstring>

// MatchOperator takes the first entry that matches, so each two-character operator comes before
// its one-character prefix: "<>" and "<=" before "<", and "\r\n" before "\r". The null entry ends
// every scan.
const Lexeme kOperatorTable[] = {
    {"<>", Operator},     {"==", Operator},     {"<<", Operator},  {">>", Operator}, {">=", Operator},
    {"<=", Operator},     {"+=", Operator},     {"*=", Operator},  {"-=", Operator}, {"/=", Operator},
    {"%=", Operator},     {"++", Operator},     {"--", Operator},  {"(", Punctuation}, {")", Punctuation},
    {"[", Punctuation},   {"]", Punctuation},   {"\"", Punctuation}, {",", Punctuation}, {".", Operator},
    {":", Punctuation},   {"+", Operator},      {"-", Operator},   {"*", Operator},  {"/", Operator},
    {"=", Operator},      {"&", Operator},      {"|", Operator},   {"^", Operator},  {"<", Operator},
    {">", Operator},      {"\r\n", LineEnd},    {"\r", LineEnd},   {"\n", LineEnd},  {nullptr, End},
};

namespace {

// This name is passed to RaiseError and to the pool requests to identify this module.
const char kModule[] = "oxp_lexer";
// A string literal's scan index may not reach this (2^28 - 3).
constexpr uint32_t kStringScanLimit = 268435453;
// The End token gets this writable empty text so that its text is never null.
char kEmptyText[1] = {0};

// Bytes are compared as signed characters: everything from 0x80 up counts as a blank.
inline int SignedByte(const char* p) { return static_cast<signed char>(*p); }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the entry's text when the text at p continues with it, else 0.
inline size_t MatchLexeme(const char* p, const char* entry) {
  // A mismatch returns 0, and the text's terminating NUL never equals a nonzero entry character,
  // so p is never read past its end.
  size_t n = 0;
  while (entry[n]) {
    if (p[n] != entry[n]) return 0;
    ++n;
  }
  return n;
}

// The first operator table entry the text at p continues with, or null.
const Lexeme* MatchOperator(const char* p, bool skipDotEntries) {
  // ScanWord sets skipDotEntries for words that begin with a digit, so "3.25" stays one word. The
  // only entry beginning with '.' is "." itself.
  for (const Lexeme* entry = kOperatorTable; entry->text; ++entry) {
    if (skipDotEntries && entry->text[0] == '.') continue;
    if (MatchLexeme(p, entry->text)) return entry;
  }
  return nullptr;
}

void SkipLineComment(Lexer* lexer) {
  const char* p = lexer->cursor;
  while (*p && *p != '\r' && *p != '\n') ++p;
  lexer->cursor = p;
}

void SkipBlockComment(Lexer* lexer) {
  const char* p = lexer->cursor + 2;
  while (*p) {
    if (p[0] == '*' && p[1] == '/') {
      lexer->cursor = p + 2;
      return;
    }
    if (*p == '\n') ++lexer->line;
    ++p;
  }
  lexer->cursor = p;  // never closed: the comment ends with the text
}

// Skips blanks, then a backslash line continuation if one stands there.
void SkipBlanksAndContinuation(Lexer* lexer) {
  const char* p = lexer->cursor;
  while (*p && *p != '\r' && *p != '\n' && SignedByte(p) <= 0x20) ++p;
  // A backslash before a line end joins the two lines. The line count advances but no LineEnd
  // token is produced, and "\\\r\n" is consumed as one unit. Before any other character only the
  // backslash is skipped.
  if (*p == '\\') {
    ++p;
    if (*p == '\r') {
      ++lexer->line;
      ++p;
      if (*p == '\n') ++p;
    } else if (*p == '\n') {
      ++lexer->line;
      ++p;
    }
  }
  lexer->cursor = p;
}

// Scans a string literal at the cursor (on the opening quote).
int ScanString(Lexer* lexer, MemoryPool* pool, Token* token) {
  // i counts raw bytes, escapes included. Tokenize resolves the escapes later with Unescape.
  const char* start = lexer->cursor + 1;
  size_t i = 0;
  for (;;) {
    const char c = start[i];
    if (c == '\\') {
      // A backslash that is the last byte of the text leaves the literal unterminated.
      if (start[i + 1] == 0) {
        lexer->error = kLexerStringAtEnd;
        return 0;
      }
      // A backslash-quote pair is stepped over as a unit so the quote does not end the literal.
      // For any other backslash only the backslash is passed, and the next byte is judged on the
      // next pass.
      if (start[i + 1] == '"') {
        i += 2;
        if (i >= kStringScanLimit) RaiseError(pool->errorFrame, 0, 1, kModule, __LINE__);
        continue;
      }
      ++i;
    } else if (c == '\n') {
      lexer->error = kLexerStringLineFeed;
      return 0;
    } else if (c == 0) {
      lexer->error = kLexerStringAtEnd;
      return 0;
    } else if (c == '"') {
      break;
    } else {
      ++i;
    }
  }
  // 512 bytes still fit, because the text buffer holds kMaxTokenText + 1 bytes for the NUL.
  if (i > kMaxTokenText) RaiseError(pool->errorFrame, 0, 1, kModule, __LINE__);
  std::memcpy(token->text, start, i);
  token->text[i] = 0;
  token->type = String;
  // The cursor moves past the closing quote.
  lexer->cursor = start + i + 1;
  return 1;
}

// Scans a word at the cursor: it ends where an operator starts, at a blank or
// at a backslash.
void ScanWord(Lexer* lexer, MemoryPool* pool, Token* token) {
  const char* p = lexer->cursor;
  // When the word begins with a digit, '.' does not end it, so "1.5" becomes one Real token while
  // "a.b" splits into "a", "." and "b".
  const bool startsWithDigit = IsDigit(p[0]);
  size_t n = 0;
  for (;;) {
    // The word also ends at the terminating NUL and at a line end, because both are at or below
    // 0x20.
    if (SignedByte(p + n) <= 0x20 || p[n] == '\\') break;
    if (MatchOperator(p + n, startsWithDigit)) break;
    ++n;
    // The error is raised as soon as n reaches 513. A word of exactly 512 characters is still
    // accepted.
    if (n > kMaxTokenText) RaiseError(pool->errorFrame, 0, 1, kModule, __LINE__);
  }
  std::memcpy(token->text, p, n);
  token->text[n] = 0;
  token->type = ClassifyWord(token->text);
  ApplyKeywords(lexer, token);
  lexer->cursor = p + n;
}

}  // namespace

// The source field is left untouched, so the caller sets it before tokenizing.
void LexerInit(Lexer* lexer, const char* text, const Lexeme* keywords) {
  lexer->error = kLexerOk;
  lexer->cursor = text;
  lexer->line = 1;
  lexer->keywords = keywords;
}

int NextToken(Lexer* lexer, MemoryPool* pool, Token* token, char* textBuffer) {
  while (*lexer->cursor) {
    // The text pointer is reset on every pass, before any branch writes text through it.
    token->text = textBuffer;
    const char* p = lexer->cursor;
    if (p[0] == '/' && p[1] == '/') {
      SkipLineComment(lexer);
      continue;
    }
    if (p[0] == '/' && p[1] == '*') {
      SkipBlockComment(lexer);
      continue;
    }
    // A line end starts a token. Blanks, control bytes, high bytes and a backslash go to
    // SkipBlanksAndContinuation.
    const bool startsToken = *p == '\r' || *p == '\n' || (SignedByte(p) > 0x20 && *p != '\\');
    if (!startsToken) {
      SkipBlanksAndContinuation(lexer);
      continue;
    }
    if (*p == '"') {
      if (!ScanString(lexer, pool, token)) return 0;
    } else if (const Lexeme* entry = MatchOperator(p, false)) {
      const size_t length = std::strlen(entry->text);
      // length + 1 also copies the entry's terminating NUL.
      std::memcpy(token->text, entry->text, length + 1);
      token->type = entry->type;
      // The line is bumped before the stamp at the end of this loop, so a LineEnd token carries
      // the number of the line that follows it.
      if (entry->type == LineEnd) ++lexer->line;
      lexer->cursor = p + length;
    } else {
      ScanWord(lexer, pool, token);
    }
    token->line = lexer->line;
    token->source = lexer->source;
    token->reserved = 0;
    return 1;
  }
  // 0 is returned at the end of the text. Lexer.error tells an end apart from a cut string.
  return 0;
}

Token* Tokenize(Lexer* lexer, MemoryPool* pool) {
  const char* start = lexer->cursor;
  // The first pass writes token texts here only to measure them, then discards them.
  char scratch[kMaxTokenText + 1];
  Token token;
  uint64_t count = 0;
  uint64_t textBytes = 0;
  while (NextToken(lexer, pool, &token, scratch)) {
    ++count;
    // The + 1 counts each token's NUL, so the packed texts of the second pass fit in textBytes
    // exactly.
    textBytes += std::strlen(token.text) + 1;
    if (count >= kLexerCountLimit || textBytes >= kLexerCountLimit)
      RaiseError(pool->errorFrame, 0, 1, kModule, __LINE__);
  }
  // The failure is returned before anything is allocated, with error and line still describing
  // where the literal was cut.
  if (lexer->error != kLexerOk) return nullptr;

  // Both requests raise instead of returning null when the pool cannot serve them.
  Token* tokens = static_cast<Token*>(
      PoolAllocZeroed(pool, static_cast<size_t>((count + 1) * sizeof(Token)), 0, kModule, __LINE__));
  // All token texts share this one block. Each token's text points into it.
  char* text = static_cast<char*>(PoolAlloc(pool, static_cast<size_t>(textBytes), 0, kModule, __LINE__));
  // The count + 1 slots leave index count free for the End token.
  Token* end = &tokens[count];
  end->type = End;
  end->line = 0;
  end->source = lexer->source;
  end->reserved = 0;
  end->text = kEmptyText;

  // Cursor, line and error are reset so the second pass starts from the same state as the first.
  lexer->cursor = start;
  lexer->line = 1;
  lexer->error = kLexerOk;
  // The same text gives the same count tokens again, so every call produces one.
  for (uint64_t k = 0; k < count; ++k) {
    NextToken(lexer, pool, &tokens[k], text);
    // Unescape only shortens text, for example "a\tb" from 4 bytes to 3. Advancing by the
    // shortened length therefore keeps every text inside the textBytes block.
    if (tokens[k].type == String) Unescape(tokens[k].text);
    text += std::strlen(tokens[k].text) + 1;
  }
  return tokens;
}

// "12" is an Integer, "1.5" a Real and "1x" a BadNumber. The first '.' decides Real at once, so
// "1.x" is Real, while "1x.5" is BadNumber because 'x' is met first.
TokenType ClassifyWord(const char* text) {
  if (!IsDigit(text[0])) return Word;
  for (const char* p = text; *p; ++p) {
    if (*p == '.') return Real;
    if (!IsDigit(*p)) return BadNumber;
  }
  return Integer;
}

// Only Word tokens are checked, and the first keyword equal to the text ignoring case wins.
void ApplyKeywords(const Lexer* lexer, Token* token) {
  if (token->type != Word || !lexer->keywords) return;
  for (const Lexeme* entry = lexer->keywords; entry->text; ++entry) {
    if (CompareNoCase(entry->text, token->text, kLexerCountLimit) == 0) {
      token->type = entry->type;
      return;
    }
  }
}

void Unescape(char* text) {
  char* out = text;
  for (const char* in = text; *in; ++in) {
    // A backslash as the last byte is copied as it stands.
    if (*in == '\\' && in[1]) {
      ++in;
      if (*in == 'n')
        *out++ = '\n';
      else if (*in == 't')
        *out++ = '\t';
      else
        *out++ = *in;
    } else {
      *out++ = *in;
    }
  }
  *out = 0;
}

int CompareNoCase(const char* a, const char* b, uint32_t limit) {
  // Identical pointers are equal without being read.
  if (a == b) return 0;
  for (uint32_t i = 0; i < limit; ++i) {
    char ca = a[i];
    char cb = b[i];
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return -1;
    if (ca == 0) return 0;
  }
  // The strings are also reported equal when limit characters match without reaching a NUL.
  return 0;
}
