#include "md5anim_command.h"

#include <cstdio>
#include <new>

#include "md5anim_parser.h"
#include "md5anim_writer.h"
#include "om_fatal.h"
#include "om_options.h"
#include "orl_exceptions.h"

bool ImportMd5AnimText(HostServices* host, const char* text, uint32_t size, StringEntry* animationName,
                       StringEntry* skeletonName, Md5Error* error, LoadedFile* file) {
  try {
    Md5Animation animation;
    const bool accepted = ParseMd5Animation(text, size, &animation, error);
    if (file) file->Release();
    if (!accepted) return false;
    WriteMd5Animation(host, animation, animationName, skeletonName);
    return true;
  } catch (const OXP::orlException& exception) {
    *error = Md5Error{0, Md5LimitReason(exception)};
    return false;
  } catch (const std::bad_alloc&) {
    *error = Md5Error{0, "out of memory"};
    return false;
  }
}

int32_t ImportMd5AnimCommand(HostServices* host, MediaProject*, const Token* args) {
  const Token* first = args - 1;  // the command word
  std::printf("   --- Import MD5 Animation\n");
  if (args->type != String) OmFatal("[%i] Unexpected token type\n", om::sdk::MessageLine(first, args));
  std::printf("       Input: %s\n", args->text);
  LoadedFile file(host, args->text);
  const Token* nameToken = args + 1;
  if (nameToken->type != String) OmFatal("[%i] Unexpected token type\n", om::sdk::MessageLine(first, nameToken));
  std::printf("       Name: %s\n", nameToken->text);
  StringEntry* animationName = host->InternString(nameToken->text);
  StringEntry* skeletonName = nullptr;
  for (const Token* token = nameToken + 1; !om::sdk::EndsArguments(token); ++token) {
    if (om::sdk::IsOptionWord(token, "name")) {
      token = om::sdk::ReadNameValue(first, token);
      skeletonName = host->InternString(token->text);
      std::printf("       Using skeleton: %s\n", token->text);
    } else {
      om::sdk::PassOverUnknownOption(token);
    }
  }
  Md5Error error;
  if (!ImportMd5AnimText(host, file.buffer, file.size, animationName, skeletonName, &error, &file)) {
    std::printf("       Import failed\n");
    PrintMd5Error(args->text, error);
  }
  return 0;
}
