// The importmd5anim command: importmd5anim "file.md5anim" "animation"
// [name : "skeleton"]. The whole file is parsed first; an accepted file adds
// one AX3FrameAnimation, a rejected one prints "Import failed" and a line with
// the file name, the line in the file and the reason, adds nothing but the
// names interned with the arguments and ends the run with exit status 1.
// Runtime library exceptions and allocation failures are caught here and
// reject the file.
#pragma once
#include <cstdint>

#include "md5_expect.h"
#include "om_host.h"
#include "om_loaded_file.h"

int32_t ImportMd5AnimCommand(HostServices* host, MediaProject* project, const Token* args);

// Parses and, when accepted, writes one loaded MD5 animation text; true on
// success. When file is given, it holds the text and is released as soon as
// the parse is done. A rejected file leaves its reason in error. Shared with
// the fuzz target (which passes no file).
bool ImportMd5AnimText(HostServices* host, const char* text, uint32_t size, StringEntry* animationName,
                       StringEntry* skeletonName, Md5Error* error, LoadedFile* file = nullptr);
