/*
 * Runs the importmd5anim command. It reads the path and the animation name from the argument
 * tokens, loads the file and collects an optional skeleton name. It then hands the text to
 * ImportMd5AnimText, which gives ImportMd5Text two lambdas: one runs ParseMd5Animation and one
 * runs WriteMd5Animation. When ImportMd5AnimText returns false, the path and the recorded Md5Error
 * go to FailMd5Import.
 */
#include "md5anim_command.h"

#include <cstdio>

#include "md5_import.h"
#include "md5anim_parser.h"
#include "md5anim_writer.h"
#include "om_options.h"

bool ImportMd5AnimText(HostServices* host, const char* text, uint32_t size, StringEntry* animationName,
                       StringEntry* skeletonName, Md5Error* error, LoadedFile* file) {
  return ImportMd5Text<Md5Animation>(
      file, error, [&](Md5Animation* animation) { return ParseMd5Animation(text, size, animation, error); },
      [&](const Md5Animation& animation) { WriteMd5Animation(host, animation, animationName, skeletonName); });
}

int32_t ImportMd5AnimCommand(HostServices* host, MediaProject*, const Token* args) {
  const Token* first = args - 1;  // the command word
  std::printf("   --- Import MD5 Animation\n");
  std::printf("       Input: %s\n", om::sdk::RequireString(first, args)->text);
  // The file is loaded before the name argument is checked, so a missing name is reported only
  // after the path has been read.
  LoadedFile file(host, args->text);
  const Token* nameToken = om::sdk::RequireString(first, args + 1, "the animation's name");
  std::printf("       Name: %s\n", nameToken->text);
  StringEntry* animationName = host->InternString(nameToken->text);
  StringEntry* skeletonName = nullptr;
  for (const Token* token = nameToken + 1; !om::sdk::EndsArguments(token); ++token) {
    if (om::sdk::IsOptionWord(token, "name")) {
      // ReadNameValue returns the value token, so the loop's ++token then steps past it to the
      // next option.
      token = om::sdk::ReadNameValue(first, token);
      skeletonName = host->InternString(token->text);
      std::printf("       Using skeleton: %s\n", token->text);
    } else {
      om::sdk::PassOverUnknownOption(token);
    }
  }
  Md5Error error;
  if (!ImportMd5AnimText(host, file.buffer, file.size, animationName, skeletonName, &error, &file))
    FailMd5Import(args->text, error);
  return 0;
}
