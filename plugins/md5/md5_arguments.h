// Reading the script arguments of the MD5 import commands: the end of a
// command line, option words compared without regard to ASCII case, and the
// `name : "text"` option form both imports share.
#pragma once
#include "om_token.h"

// True for the LineEnd or End token that closes a command's arguments.
bool IsArgumentsEnd(const Token* token);

// True when the token is a Word equal to the option word, ASCII letters A-Z
// folded to lower case and nothing else.
bool IsOptionWord(const Token* token, const char* option);

// For the `name` word at *cursor: checks that ":" and a String token follow,
// moves *cursor onto the String token and returns its text. Anything else
// prints "[line] Syntax error" with the offending token's line and ends the
// process with status 1.
const char* ReadNameOptionValue(const Token** cursor);
