/*
 * Runs the importmd5mesh command. It prints the input name and reads the option words that follow
 * the file name. It then passes the loaded text to ImportMd5MeshText, which parses the whole text
 * and builds the deformation and writes the project only from a model that parsed.
 */
#include "md5mesh_command.h"

#include <cstdio>

#include "md5_import.h"
#include "md5mesh_deform.h"
#include "md5mesh_parser.h"
#include "md5mesh_writer.h"
#include "om_options.h"

bool ImportMd5MeshText(HostServices* host, const char* text, uint32_t size, const char* modelName,
                       bool bakedNormals, Md5Error* error, LoadedFile* file) {
  // The first lambda fills the model from the text. The second gets the parsed model, builds
  // blends and joint bindings from it, and then writes.
  return ImportMd5Text<Md5MeshModel>(
      file, error, [&](Md5MeshModel* model) { return ParseMd5Mesh(text, size, bakedNormals, model, error); },
      [&](const Md5MeshModel& model) {
        Md5Deform deform;
        BuildMd5Deform(model, &deform);
        WriteMd5MeshModel(host, model, deform, modelName, bakedNormals);
      });
}

int32_t ImportMd5MeshCommand(HostServices* host, MediaProject*, const Token* args) {
  const Token* first = args - 1;  // the command word
  std::printf("   --- Import MD5 Mesh\n");
  std::printf("       Input: %s\n", om::sdk::RequireString(first, args)->text);
  LoadedFile file(host, args->text);
  const char* modelName = nullptr;
  bool bakedNormals = false;
  // Options start at the token after the file name. Any token that is neither option word goes to
  // PassOverUnknownOption.
  for (const Token* token = args + 1; !om::sdk::EndsArguments(token); ++token) {
    if (om::sdk::IsOptionWord(token, "bakednormals")) {
      bakedNormals = true;
      std::printf("       Baked normal extension enabled\n");
    } else if (om::sdk::IsOptionWord(token, "name")) {
      // ReadNameValue returns the token that holds the value. Assigning it to token makes the
      // loop's ++token step past the value, so the value is never read as an option word.
      token = om::sdk::ReadNameValue(first, token);
      modelName = token->text;
      std::printf("       Name: %s\n", modelName);
    } else {
      om::sdk::PassOverUnknownOption(token);
    }
  }
  Md5Error error;
  // The line below is reached only when ImportMd5MeshText returned true.
  if (!ImportMd5MeshText(host, file.buffer, file.size, modelName, bakedNormals, &error, &file))
    FailMd5Import(args->text, error);
  std::printf("       Imported OK\n");
  return 0;
}
