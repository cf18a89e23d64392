/*
 * Interprets a test command's argument tokens as a small language that builds project objects
 * through the host services, until a line end or the end of input. A token pointer walks the
 * arguments, and each keyword consumes its own operand tokens. A current-object pointer is set by
 * resource, moved down by child and deep, and moved back to the parent by up. Data is appended to
 * the current object with the host's write calls. An unknown word, or a keyword that needs an
 * object when none exists, is reported through OmFail with the token's line.
 */
#include "test_objects_command.h"

#include <cstdio>
#include <cstdlib>

#include "om_fatal.h"

namespace {

// An exact match: the loop advances both pointers while characters agree, so "name" matches
// neither "names" nor "nam".
bool IsWord(const Token* t, const char* word) {
  if (t->type != Word) return false;
  const char* a = t->text;
  while (*a && *a == *word) ++a, ++word;
  return *a == 0 && *word == 0;
}

const Token* ExpectString(const Token* t) {
  if (t->type != String) OmFail(OmError(OmText("[%i] Unexpected token type", t->line)));
  return t;
}

// An integer with an optional leading minus operator.
int32_t TakeInteger(const Token** cursor) {
  // Consumes one or two tokens and moves *cursor past them; for the tokens "-" and "5" the result
  // is -5 and the cursor ends after the 5.
  const Token* t = *cursor;
  bool negative = false;
  if (t->type == Operator && t->text[0] == '-' && t->text[1] == 0) {
    negative = true;
    ++t;
  }
  if (t->type != Integer) OmFail(OmError(OmText("[%i] Unexpected token type", t->line)));
  const long long value = std::strtoll(t->text, nullptr, 10);
  *cursor = t + 1;
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

int32_t TestObjectsCommand(HostServices* host, MediaProject*, const Token* args) {
  std::printf("   --- Test objects\n");
  MediaObject* current = nullptr;
  const Token* t = args;
  // Each branch leaves t on the first token of the next keyword, and stop returns without reading
  // what follows.
  while (t->type != LineEnd && t->type != End) {
    if (IsWord(t, "resource")) {
      current = host->CreateResource(host->InternString(ExpectString(t + 1)->text));
      t += 2;
    } else if (IsWord(t, "child")) {
      if (!current) OmFail(OmError(OmText("[%i] Syntax error", t->line)));
      current = host->CreateChildObject(current, host->InternString(ExpectString(t + 1)->text));
      t += 2;
    } else if (IsWord(t, "up")) {
      if (!current || !current->parent) OmFail(OmError(OmText("[%i] Syntax error", t->line)));
      current = current->parent;
      t += 1;
    } else if (IsWord(t, "name") || IsWord(t, "owner")) {
      if (!current) OmFail(OmError(OmText("[%i] Syntax error", t->line)));
      StringEntry* entry = host->InternString(ExpectString(t + 1)->text);
      // Both keywords pass the test above, so the first letter picks which field gets the string.
      if (t->text[0] == 'n')
        current->name = entry;
      else
        current->owner = entry;
      t += 2;
    } else if (IsWord(t, "int")) {
      if (!current) OmFail(OmError(OmText("[%i] Syntax error", t->line)));
      ++t;
      host->WriteInt32(&current->data, TakeInteger(&t));
    } else if (IsWord(t, "short")) {
      if (!current) OmFail(OmError(OmText("[%i] Syntax error", t->line)));
      ++t;
      host->WriteInt16(&current->data, static_cast<int16_t>(TakeInteger(&t)));
    } else if (IsWord(t, "bytes")) {
      if (!current) OmFail(OmError(OmText("[%i] Syntax error", t->line)));
      ++t;
      const int32_t count = TakeInteger(&t);
      for (int32_t i = 0; i < count; ++i) {
        // Byte values count up from 0 and wrap at 256, so bytes 300 writes 0 to 255 and then 0 to
        // 43.
        const uint8_t byte = static_cast<uint8_t>(i);
        host->WriteBytes(&current->data, &byte, 1);
      }
    } else if (IsWord(t, "hint")) {
      // hint needs no current object, and the literal word none passes a null key.
      StringEntry* key = nullptr;
      if (IsWord(t + 1, "none")) {
        key = nullptr;
      } else {
        key = host->InternString(ExpectString(t + 1)->text);
      }
      const char* type = ExpectString(t + 2)->text;
      const char* element = ExpectString(t + 3)->text;
      t += 4;
      host->AddHint(key, type, element, TakeInteger(&t));
    } else if (IsWord(t, "deep")) {
      if (!current) OmFail(OmError(OmText("[%i] Syntax error", t->line)));
      ++t;
      const int32_t depth = TakeInteger(&t);
      StringEntry* type = host->InternString("Level");
      // Builds a chain of nested Level objects, each holding its index, and leaves current on the
      // innermost one, so deep 3 needs three ups to return.
      for (int32_t i = 0; i < depth; ++i) {
        current = host->CreateChildObject(current, type);
        host->WriteInt32(&current->data, i);
      }
    } else if (IsWord(t, "load")) {
      char* buffer = nullptr;
      // Only exercises the host's load path; the contents are freed unread.
      host->LoadFile(ExpectString(t + 1)->text, &buffer);
      host->FreeFile(buffer);
      t += 2;
    } else if (IsWord(t, "warn")) {
      std::printf("[%i] Warning: test warning\n       with a detail line\n", t->line);
      t += 1;
    } else if (IsWord(t, "stop")) {
      return 0;
    } else if (IsWord(t, "fail")) {
      OmFail(OmError("       Test failure"));
    } else {
      OmFail(OmError(OmText("[%i] Syntax error", t->line)));
    }
  }
  return 0;
}

int32_t TestCaseCommand(HostServices*, MediaProject*, const Token* args) {
  std::printf("   --- Test case (%s)\n", args->text);
  return 0;
}
