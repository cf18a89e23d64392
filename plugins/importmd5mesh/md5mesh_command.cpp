#include "md5mesh_command.h"

#include <cstdio>
#include <new>

#include "md5_arguments.h"
#include "md5mesh_deform.h"
#include "md5mesh_parser.h"
#include "md5mesh_writer.h"
#include "om_fatal.h"
#include "orl_exceptions.h"

bool ImportMd5MeshText(HostServices* host, const char* text, uint32_t size, const char* modelName,
                       bool bakedNormals, LoadedFile* file) {
  try {
    Md5MeshModel model;
    const bool accepted = ParseMd5Mesh(text, size, bakedNormals, &model);
    if (file) file->Release();
    if (!accepted) return false;
    Md5Deform deform;
    BuildMd5Deform(model, &deform);
    WriteMd5MeshModel(host, model, deform, modelName, bakedNormals);
    return true;
  } catch (const OXP::orlException&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int32_t ImportMd5MeshCommand(HostServices* host, MediaProject*, const Token* args) {
  std::printf("   --- Import MD5 Mesh\n");
  if (args->type != String) OmFatal("[%i] Unexpected token type\n", args->line);
  std::printf("       Input: %s\n", args->text);
  LoadedFile file(host, args->text);
  const char* modelName = nullptr;
  bool bakedNormals = false;
  for (const Token* token = args + 1; !IsArgumentsEnd(token); ++token) {
    if (IsOptionWord(token, "bakednormals")) {
      bakedNormals = true;
      std::printf("       Baked normal extension enabled\n");
    } else if (IsOptionWord(token, "name")) {
      modelName = ReadNameOptionValue(&token);
      std::printf("       Name: %s\n", modelName);
    }
  }
  const bool accepted = ImportMd5MeshText(host, file.buffer, file.size, modelName, bakedNormals, &file);
  std::printf(accepted ? "       Imported OK\n" : "       Import failed\n");
  return 0;
}
