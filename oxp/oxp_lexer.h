// Script lexer: turns the NUL-terminated text of a project script into one
// contiguous array of Token records ended by an End token. The text is scanned
// twice, once to count tokens and text bytes and once to fill an array of
// exactly that size taken from the token pool. Limits (a token over 512
// characters, counts reaching 2^28 - 1) and a pool that cannot hand out the
// array are raised through the pool's error frame; a string literal cut by a
// line feed or the end of the text is the one error the lexer reports itself:
// it sets its error code, keeps the line in `line`, and Tokenize returns null.
#pragma once
#include <cstdint>

#include "oxp_mem.h"
#include "om_token.h"

// A word and the token type it stands for; lists end with a null text.
struct Lexeme {
  const char* text;
  TokenType type;
};

// Value 3 (no memory for the token array) is never set: the pool raises (1, 0)
// when it cannot hand out memory, so Tokenize never sees a null array.
enum LexerError : int32_t {
  kLexerOk = 0,
  kLexerStringAtEnd = 1,      // the text ends inside a string literal
  kLexerStringLineFeed = 2,   // a line feed inside a string literal
};

struct Lexer {
  int32_t error;             // a LexerError value
  int32_t source;            // copied into every token
  const char* cursor;        // current position in the text
  int32_t line;              // current line, from 1
  const Lexeme* keywords;    // optional keyword list, or null
};

// Longest token text in characters; token text buffers need one byte more.
inline constexpr uint32_t kMaxTokenText = 512;
// Counts and scan indices must stay below this (2^28 - 1).
inline constexpr uint32_t kLexerCountLimit = 268435455;

// The fixed operator table, ended by a null entry.
extern const Lexeme kOperatorTable[];

void LexerInit(Lexer* lexer, const char* text, const Lexeme* keywords);

// Produces the next token into token (its text written at textBuffer, which
// holds at least kMaxTokenText + 1 bytes). Returns 1 for a token, 0 at the end
// of the text or when the lexer's error was set.
int NextToken(Lexer* lexer, MemoryPool* pool, Token* token, char* textBuffer);

// Tokenizes the whole text; returns the array (ended by an End token) or null
// when a string literal was cut (the lexer's error code says how, its line
// where). Limits and allocation failures raise through the pool's frame.
Token* Tokenize(Lexer* lexer, MemoryPool* pool);

// Real, Integer, Word or BadNumber for a word's text.
TokenType ClassifyWord(const char* text);

// Gives a Word token the type of the first keyword equal to its text.
void ApplyKeywords(const Lexer* lexer, Token* token);

// Resolves the escapes of a String token's text in place: \n and \t become a
// line feed and a tab, a backslash before any other character yields that
// character.
void Unescape(char* text);

// 0 when a and b are equal with only 'A'-'Z' folded to lower case, comparing at
// most limit characters; -1 otherwise.
int CompareNoCase(const char* a, const char* b, uint32_t limit);
