#include "md5mesh_command.h"

#include <cstdio>
#include <new>

#include "md5mesh_deform.h"
#include "md5mesh_parser.h"
#include "md5mesh_writer.h"
#include "om_fatal.h"
#include "om_options.h"
#include "orl_exceptions.h"

bool ImportMd5MeshText(HostServices* host, const char* text, uint32_t size, const char* modelName,
                       bool bakedNormals, Md5Error* error, LoadedFile* file) {
  try {
    Md5MeshModel model;
    const bool accepted = ParseMd5Mesh(text, size, bakedNormals, &model, error);
    if (file) file->Release();
    if (!accepted) return false;
    Md5Deform deform;
    BuildMd5Deform(model, &deform);
    WriteMd5MeshModel(host, model, deform, modelName, bakedNormals);
    return true;
  } catch (const OXP::orlException& exception) {
    *error = Md5Error{0, Md5LimitReason(exception)};
    return false;
  } catch (const std::bad_alloc&) {
    *error = Md5Error{0, "out of memory"};
    return false;
  }
}

int32_t ImportMd5MeshCommand(HostServices* host, MediaProject*, const Token* args) {
  const Token* first = args - 1;  // the command word
  std::printf("   --- Import MD5 Mesh\n");
  if (args->type != String) OmFatal("[%i] Unexpected token type\n", om::sdk::MessageLine(first, args));
  std::printf("       Input: %s\n", args->text);
  LoadedFile file(host, args->text);
  const char* modelName = nullptr;
  bool bakedNormals = false;
  for (const Token* token = args + 1; !om::sdk::EndsArguments(token); ++token) {
    if (om::sdk::IsOptionWord(token, "bakednormals")) {
      bakedNormals = true;
      std::printf("       Baked normal extension enabled\n");
    } else if (om::sdk::IsOptionWord(token, "name")) {
      token = om::sdk::ReadNameValue(first, token);
      modelName = token->text;
      std::printf("       Name: %s\n", modelName);
    } else {
      om::sdk::PassOverUnknownOption(token);
    }
  }
  Md5Error error;
  if (ImportMd5MeshText(host, file.buffer, file.size, modelName, bakedNormals, &error, &file)) {
    std::printf("       Imported OK\n");
  } else {
    std::printf("       Import failed\n");
    PrintMd5Error(args->text, error);
  }
  return 0;
}
