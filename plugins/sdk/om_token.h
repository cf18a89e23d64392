// Token records of the project script. The lexer fills one contiguous array of
// them, ended by an End token; the interpreter walks it and every command
// plug-in reads its arguments from it. The layout is part of the plug-in
// interface: members and their order must not change.
#pragma once
#include <cstdint>

enum TokenType : int32_t {
  End = 0,          // terminator of the array; text "", line 0
  Real = 1,         // starts with a digit and reaches '.' before any other non-digit
  Integer = 2,      // digits only
  Word = 3,         // does not start with a digit
  String = 4,       // double-quoted literal, quotes removed, escapes resolved
  Punctuation = 6,  // from the operator table
  Operator = 7,     // from the operator table
  LineEnd = 8,      // "\r\n", "\r" or "\n"
  BadNumber = 9,    // starts with a digit and meets another non-digit before '.'
};

struct Token {
  int32_t type;      // a TokenType value
  int32_t line;      // script line from 1; a LineEnd carries the line that follows it
  int32_t source;    // 0 for the project script
  uint32_t reserved; // always 0
  char* text;        // NUL-terminated, at most 512 characters
};
