#include "interpreter.h"

#include <cstdio>

#include "compiler_session.h"
#include "host_services.h"
#include "om_fatal.h"
#include "om_options.h"
#include "oxp_lexer.h"
#include "project_model.h"

namespace {

// The pool's report as the one error value: "Error: <code>:<subcode>" as the
// first line and, as the reason, which limit of the tokenizer the script met.
// The pool refuses a zero-byte request only for a script without a single
// token.
om::Error LimitError(const ErrorReport& limit) {
  const std::string what = OmText("Error: %i:%i", limit.code, limit.subcode);
  if (limit.code == 0 && limit.subcode == 0)
    return OmError(what, "the script holds no statement: it is empty or holds only blanks and /* */ comments");
  if (limit.code == 0 && limit.subcode == 1)
    return OmError(what, "a word or string is longer than 512 characters, or the script holds too many tokens");
  return OmError(what, "out of memory for the script's tokens");
}

}  // namespace

void Interpret(const Token* tokens, CommandRunner runner) {
  const Token* token = tokens;
  for (;;) {
    if (token->type == LineEnd) {
      ++token;
      continue;
    }
    if (token->type == End) return;
    if (token->type != Word)
      OmFail(OmError(OmText("[%i] Unexpected token", token->line),
                     "expected project, finish or a command at the start of a statement"));

    MediaProject* current = CurrentProject();
    if (CompareNoCase(token->text, "project", kLexerCountLimit) == 0) {
      if (current && !current->finished)
        OmFail(OmError(OmText("[%i] Project started inside another project", token->line)));
      const Token* name = token + 1;
      if (name->type != String) {
        // A LineEnd or End token stands for the line the statement is on.
        const int32_t line = om::sdk::MessageLine(tokens, name);
        OmFail(OmError(OmText("[%i] Unexpected token on line %i", line, line),
                       "expected the container's file name in double quotes"));
      }
      // Two projects writing one file would leave only one of them.
      CompilerSession& session = ActiveSession();
      const OXP::PathIdentity output = OXP::IdentifyPath(session.ContainerPath(std::string(name->text)));
      if (const int32_t earlier = session.LineWithOutput(output))
        OmFail(OmError(OmText("[%i] Project %s is already the output of line %i", token->line, name->text, earlier)));
      if (!session.Quiet()) std::printf("%s\n", name->text);
      MediaProject* project = StartProject();
      project->outputName = name->text;
      session.RecordProjectLine(project, token->line);
      session.RecordProjectOutput(project, output);
      token = name + 1;
      continue;
    }
    if (!current || current->finished) OmFail(OmError(OmText("[%i] No project open", token->line)));
    if (CompareNoCase(token->text, "finish", kLexerCountLimit) == 0) {
      if (!ActiveSession().Quiet()) std::printf("finished\n\n");
      current->finished = 1;
      ++token;
      continue;
    }

    MediaObject* const lastBefore = ActiveSession().Projects().LastResource();
    runner(token, HostServiceTable(), current, token + 1);
    ActiveSession().RecordCommandResources(current, lastBefore ? lastBefore->next : current->resources, token->line);
    // The command owns the rest of its line, whatever it read.
    ++token;
    while (token->type != LineEnd && token->type != End) ++token;
  }
}

void RunScript(const char* text, MemoryPool* pool, CommandRunner runner) {
  ErrorReport report = {0, 0, nullptr, 0};
  ErrorFrame frame = {&report};
  Lexer lexer;
  const Token* tokens = nullptr;
  try {
    PoolInit(pool, nullptr, &frame);
    HostServiceTable()->pool = pool;
    LexerInit(&lexer, text, nullptr);
    lexer.source = 0;
    tokens = Tokenize(&lexer, pool);
  } catch (const PoolRaise& raise) {
    OmFail(LimitError(*raise.frame->report));
  }
  if (!tokens) OmFail(OmError(OmText("[%i] Unterminated string", lexer.line)));
  Interpret(tokens, runner);
}
