// Runs a project script: tokenizes it under the pool's error frame and walks
// the statements. `project "<file>"` starts a project, `finish` closes it and
// any other word is a command carried out by the command runner with the rest
// of its line. Every error prints its message and ends the process (OmFail);
// a message about a LineEnd or End token names the line the statement is on.
// A `project` naming the file of an earlier one (however spelt) is refused,
// and after each command the resources it added are checked so that no model
// gets a second skeleton, point set or set of meshes (model_parts.h).
#pragma once
#include "om_host.h"
#include "oxp_mem.h"

// Carries out one command line: word is the command word, args the token after it.
typedef void (*CommandRunner)(const Token* word, HostServices* host, MediaProject* project, const Token* args);

// Interprets the token array up to its End token.
void Interpret(const Token* tokens, CommandRunner runner);

// Tokenizes the NUL-terminated text with the pool (which the caller owns, so a
// harness can release it) and interprets it. A lexer or pool limit prints
// "Error: %i:%i\n" and ends the process; so does a cut string literal, with
// "[%i] Unterminated string\n".
void RunScript(const char* text, MemoryPool* pool, CommandRunner runner);
