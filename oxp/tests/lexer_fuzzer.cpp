// Tokenizes arbitrary bytes and checks what every produced token promises:
// known types, texts of at most 512 characters, lines that never go back,
// and an End token with line 0 and empty text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "oxp_lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back(0);
  ErrorReport report = {};
  ErrorFrame frame = {&report};
  MemoryPool pool;
  PoolInit(&pool, nullptr, &frame);
  Lexer lexer;
  LexerInit(&lexer, text.data(), nullptr);
  lexer.source = 0;
  try {
    const Token* tokens = Tokenize(&lexer, &pool);
    if (!tokens) {
      if (lexer.error != kLexerStringAtEnd && lexer.error != kLexerStringLineFeed) std::abort();
    } else {
      int32_t line = 1;
      const Token* t = tokens;
      for (; t->type != End; ++t) {
        if (t->type < Real || t->type > BadNumber || t->type == 5) std::abort();
        if (std::strlen(t->text) > kMaxTokenText || t->line < line || t->reserved != 0) std::abort();
        if (t->type != String && t->text[0] == 0) std::abort();
        line = t->line;
      }
      if (t->line != 0 || t->text[0] != 0) std::abort();
    }
  } catch (const PoolRaise& raise) {
    const ErrorReport* r = raise.frame->report;
    const bool known = (r->code == 0 && (r->subcode == 0 || r->subcode == 1)) || (r->code == 1 && r->subcode == 0);
    if (!known) std::abort();
  }
  PoolReleaseAll(&pool);
  return 0;
}
