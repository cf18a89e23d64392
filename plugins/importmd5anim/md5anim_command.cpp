#include "md5anim_command.h"

#include <cstdio>
#include <new>

#include "md5_arguments.h"
#include "md5anim_parser.h"
#include "md5anim_writer.h"
#include "om_fatal.h"
#include "orl_exceptions.h"

bool ImportMd5AnimText(HostServices* host, const char* text, uint32_t size, StringEntry* animationName,
                       StringEntry* skeletonName, LoadedFile* file) {
  try {
    Md5Animation animation;
    const bool accepted = ParseMd5Animation(text, size, &animation);
    if (file) file->Release();
    if (!accepted) return false;
    WriteMd5Animation(host, animation, animationName, skeletonName);
    return true;
  } catch (const OXP::orlException&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int32_t ImportMd5AnimCommand(HostServices* host, MediaProject*, const Token* args) {
  std::printf("   --- Import MD5 Animation\n");
  if (args->type != String) OmFatal("[%i] Unexpected token type\n", args->line);
  std::printf("       Input: %s\n", args->text);
  LoadedFile file(host, args->text);
  const Token* nameToken = args + 1;
  if (nameToken->type != String) OmFatal("[%i] Unexpected token type\n", nameToken->line);
  std::printf("       Name: %s\n", nameToken->text);
  StringEntry* animationName = host->InternString(nameToken->text);
  StringEntry* skeletonName = nullptr;
  for (const Token* token = nameToken + 1; !IsArgumentsEnd(token); ++token) {
    if (IsOptionWord(token, "name")) {
      const char* text = ReadNameOptionValue(&token);
      skeletonName = host->InternString(text);
      std::printf("       Using skeleton: %s\n", text);
    }
  }
  if (!ImportMd5AnimText(host, file.buffer, file.size, animationName, skeletonName, &file)) {
    std::printf("       Import failed\n");
  }
  return 0;
}
