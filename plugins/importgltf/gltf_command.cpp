/*
 * Runs the importgltf command: reads the input string and its options, printing each as it is
 * read, loads the file through the host and hands it to ImportGltfBytes with a HostFileSource for
 * the buffers beside it. ImportGltfBytes does the whole import before writing anything and turns a
 * refusal or an allocation failure into a returned GltfRefusal. It writes the model only after
 * that, so a refused file changes nothing in the project. On success the command prints the
 * warnings and a count line; on refusal FailGltfImport reports it.
 */
#include "gltf_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "gltf_resources.h"
#include "om_fatal.h"
#include "om_loaded_file.h"
#include "om_options.h"

namespace {

// Buffers beside the .gltf are read through the host, so the run's
// dependency file names them; a file that cannot be read is refused as part
// of the glTF before the host would end the run with its own message.
class HostFileSource : public GltfFileSource {
 public:
  explicit HostFileSource(HostServices* host) : host_(host) {}

  const uint8_t* Load(const std::string& path, const std::string& refusalPath, size_t* size) override {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) Refuse(refusalPath, "cannot read %s: %s", path.c_str(), std::strerror(errno));
    if (!S_ISREG(info.st_mode)) Refuse(refusalPath, "cannot read %s: not a regular file", path.c_str());
    if (access(path.c_str(), R_OK) != 0) Refuse(refusalPath, "cannot read %s: %s", path.c_str(), std::strerror(errno));
    // Each LoadedFile is held by files_ through a unique_ptr, so the returned pointer stays valid
    // while this source lives, even as files_ grows.
    files_.push_back(std::make_unique<LoadedFile>(host_, path.c_str()));
    *size = files_.back()->size;
    return reinterpret_cast<const uint8_t*>(files_.back()->buffer);
  }

 private:
  HostServices* host_;
  std::vector<std::unique_ptr<LoadedFile>> files_;
};

// A positive finite number after "word :"; anything else ends the run.
double ReadPositiveNumber(const Token* first, const Token* word, const char* what, const Token** last) {
  const Token* colon = word + 1;
  const Token* value = word + 2;
  // Expects word, colon and value as three consecutive tokens; a missing colon or a value that is
  // not a number token is a syntax error reported at that token's line.
  if (!om::sdk::IsColon(colon)) OmFail(OmError(OmText("[%i] Syntax error", om::sdk::MessageLine(first, colon))));
  if (value->type != Integer && value->type != Real)
    OmFail(OmError(OmText("[%i] Syntax error", om::sdk::MessageLine(first, value))));
  const double number = std::strtod(value->text, nullptr);
  // Written as !(number > 0) so that NaN is rejected too; an overflowing literal such as 1e999
  // reads as infinity and fails isfinite.
  if (!(number > 0) || !std::isfinite(number)) {
    OmFail(OmError(
        OmText("[%i] The %s %s is not a number above 0", om::sdk::MessageLine(first, value), what, value->text)));
  }
  *last = value;
  return number;
}

struct CommandOptions {
  GltfImportOptions import;
  const char* modelName = nullptr;
};

// Options start after the input string at args; they may come in any order, and a repeated one
// overwrites the earlier value.
void ReadOptions(const Token* first, const Token* args, CommandOptions* options) {
  for (const Token* token = args + 1; !om::sdk::EndsArguments(token); ++token) {
    if (om::sdk::IsOptionWord(token, "name")) {
      token = om::sdk::ReadNameValue(first, token);
      options->modelName = token->text;
      std::printf("       Name: %s\n", token->text);
    } else if (om::sdk::IsOptionWord(token, "rate")) {
      options->import.rate = ReadPositiveNumber(first, token, "rate", &token);
      std::printf("       Rate: %s frames per second\n", token->text);
    } else if (om::sdk::IsOptionWord(token, "scale")) {
      options->import.axes.scale = ReadPositiveNumber(first, token, "scale", &token);
      std::printf("       Scale: %s\n", token->text);
    } else if (om::sdk::IsOptionWord(token, "axes")) {
      const Token* value = token + 2;
      if (!om::sdk::IsColon(token + 1))
        OmFail(OmError(OmText("[%i] Syntax error", om::sdk::MessageLine(first, token + 1))));
      if (om::sdk::IsOptionWord(value, "zup")) {
        options->import.axes.zUp = true;
      } else if (om::sdk::IsOptionWord(value, "keep")) {
        options->import.axes.zUp = false;
      } else {
        OmFail(OmError(OmText("[%i] Unknown axes setting (zup or keep)", om::sdk::MessageLine(first, value))));
      }
      std::printf("       Axes: %s\n", options->import.axes.zUp ? "zup" : "keep");
      // Leaves token on the setting word so the loop's ++token steps past it.
      token = value;
    } else if (om::sdk::IsOptionWord(token, "skin")) {
      token = om::sdk::ReadNameValue(first, token);
      options->import.skinName = std::string(token->text);
      std::printf("       Skin: %s\n", token->text);
    } else if (om::sdk::IsOptionWord(token, "noanimations")) {
      options->import.animations = false;
      std::printf("       Animations skipped\n");
    } else {
      om::sdk::PassOverUnknownOption(token);
    }
  }
}

}  // namespace

bool ImportGltfBytes(HostServices* host, const uint8_t* bytes, size_t size, const std::string& path,
                     const GltfImportOptions& options, GltfFileSource* files, const char* modelName,
                     GltfRefusal* refusal, std::vector<std::string>* warnings, GltfModel* summary) {
  GltfModel model;
  try {
    model = ImportGltfModel(bytes, size, path, options, files);
  } catch (const GltfRefusal& caught) {
    *refusal = caught;
    return false;
  } catch (const std::bad_alloc&) {
    *refusal = GltfRefusal{"", "out of memory"};
    return false;
  }
  WriteGltfModel(host, model, modelName ? host->InternString(modelName) : nullptr);
  warnings->insert(warnings->end(), model.warnings.begin(), model.warnings.end());
  if (summary) {
    // The summary keeps bones, pointBlend and meshes for the count line; points and animation
    // frames are cleared before the move.
    model.points.clear();
    model.animations.clear();
    *summary = std::move(model);
  }
  return true;
}

int32_t ImportGltfCommand(HostServices* host, MediaProject*, const Token* args) {
  // The command word is the base that MessageLine uses for the line numbers in syntax messages.
  const Token* first = args - 1;  // the command word
  std::printf("   --- Import glTF\n");
  std::printf("       Input: %s\n", om::sdk::RequireString(first, args)->text);
  CommandOptions options;
  ReadOptions(first, args, &options);
  // The main file is loaded directly by the host. Only files that the document names go through
  // HostFileSource, which must outlive the import because the buffers point into its files.
  LoadedFile file(host, args->text);
  HostFileSource files(host);
  GltfRefusal refusal;
  std::vector<std::string> warnings;
  GltfModel summary;
  if (!ImportGltfBytes(host, reinterpret_cast<const uint8_t*>(file.buffer), file.size, args->text, options.import, &files,
                       options.modelName, &refusal, &warnings, &summary)) {
    FailGltfImport(args->text, refusal);
  }
  // Warnings are printed only after a successful import, each tagged with the command's line.
  for (const std::string& warning : warnings) std::printf("[%i] Warning: %s\n", args->line, warning.c_str());
  std::printf("       %zu bones, %zu points, %zu meshes\n", summary.bones.size(), summary.pointBlend.size(),
              summary.meshes.size());
  std::printf("       Imported OK\n");
  return 0;
}
