// Reading a command's arguments: what every command plug-in shares. Option
// words are Word tokens compared with only the ASCII letters A-Z folded to
// lower case; a command's arguments end at the LineEnd or End token; the
// `name : "text"` and `compression [: none|low|high]` forms are read the same
// way by every command that takes them; and a word that no option of the
// command matches is reported here, as a warning, before it is passed over.
//
// Lines in messages: a LineEnd token carries the number of the line after it
// and the End token carries 0, so MessageLine maps both to the line where the
// statement actually stands.
#pragma once
#include <cstdint>

#include "om_token.h"

namespace om::sdk {

// True when a and b are equal with only 'A'-'Z' folded to 'a'-'z'.
bool EqualNoCase(const char* a, const char* b);

// True for the LineEnd or End token that closes a command's arguments.
bool EndsArguments(const Token* token);

// True for a Word token equal to word under EqualNoCase.
bool IsOptionWord(const Token* token, const char* word);

// True for the Punctuation token ":".
bool IsColon(const Token* token);

// The line to print for token: the token's own line, except that a LineEnd
// token gives the line it closes and the End token the line of the token before
// it. first is the earliest token that may be looked at (for a command: the
// command word, the token right before its arguments; for the interpreter: the
// start of the array); an End token at first gives 0.
int32_t MessageLine(const Token* first, const Token* token);

// For a command argument that must be a String (an import's path): returns
// token when it is one; anything else prints "[%i] Unexpected token type\n"
// with its line (MessageLine from first), then the detail line
// "       expected <expected> in double quotes\n", and ends the process with 1.
const Token* RequireString(const Token* first, const Token* token, const char* expected = "the input file's name");

// For the word "name" at word: checks that ":" and a String token follow and
// returns the String token. Anything else prints "[%i] Syntax error\n" with the
// offending token's line (MessageLine from first) and ends the process with 1.
const Token* ReadNameValue(const Token* first, const Token* word);

enum class Compression : int32_t { kNone = 0, kLow = 1, kHigh = 2 };

// For the word "compression" at word: a bare word means low ("Compression
// enabled"); with ":" the next token must be the Word none, low or high
// ("Compression disabled" / "Compression set to low" / "... high"). A value
// that is not a Word prints "[%i] Syntax error\n", another word "[%i] Unknown
// compression setting\n", both ending the process with 1. Returns the last
// token read (the word itself, or the value).
const Token* ReadCompressionOption(const Token* first, const Token* word, Compression* setting);

// For a token the command's option walk passes over: a Word prints
// "[%i] Warning: unknown option %s ignored\n" with its line and text; any other
// token is passed over silently. The run goes on either way.
void PassOverUnknownOption(const Token* token);

}  // namespace om::sdk
