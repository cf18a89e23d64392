#include "md5anim_command.h"

#include <cstdio>
#include <new>

#include "md5_arguments.h"
#include "md5anim_parser.h"
#include "md5anim_writer.h"
#include "om_fatal.h"
#include "orl_exceptions.h"

namespace {

// Gives a LoadFile buffer back to the host when the command is left, however.
struct LoadedFile {
  HostServices* host;
  char* buffer = nullptr;
  ~LoadedFile() {
    if (buffer) host->FreeFile(buffer);
  }
};

}  // namespace

bool ImportMd5AnimText(HostServices* host, const char* text, uint32_t size, StringEntry* animationName,
                       StringEntry* skeletonName) {
  try {
    Md5Animation animation;
    if (!ParseMd5Animation(text, size, &animation)) return false;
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
  LoadedFile file{host};
  const uint32_t size = host->LoadFile(args->text, &file.buffer);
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
  if (!ImportMd5AnimText(host, file.buffer, size, animationName, skeletonName)) {
    std::printf("       Import failed\n");
  }
  return 0;
}
