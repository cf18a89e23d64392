// The importmd5mesh command: importmd5mesh "file.md5mesh" [name : "model"]
// [bakednormals]. Parses the whole file, then writes the skeleton, points,
// deformation and meshes; a rejected file prints "Import failed" and one line
// with the file name, the line in the file and the reason, leaves the project
// untouched and ends the run with exit status 1. Runtime library exceptions
// and allocation failures are caught here and reject the file; nothing
// escapes to the compiler.
#pragma once
#include <cstdint>

#include "md5_expect.h"
#include "om_host.h"
#include "om_loaded_file.h"

int32_t ImportMd5MeshCommand(HostServices* host, MediaProject* project, const Token* args);

// Parses and, when accepted, writes one loaded MD5 mesh text. Returns true on
// success; otherwise error says where and why the file was refused. When file is given, it holds the text and is released as soon as
// the parse is done, so the text and the project's new data are not held at
// once. This is the part of the command after the arguments, shared with the
// fuzz target (which passes no file).
bool ImportMd5MeshText(HostServices* host, const char* text, uint32_t size, const char* modelName,
                       bool bakedNormals, Md5Error* error, LoadedFile* file = nullptr);
