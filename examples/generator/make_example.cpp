// Writes the artist files of the shipped example into the directory given on
// the command line: example.psk, a small skinned model, and example.psa, its
// animations.
#include <cstdio>
#include <string>

#include "example_animations.h"
#include "example_model.h"
#include "actorx_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("Usage: om_make_example <output directory>\n");
    return 1;
  }
  std::string path = std::string(argv[1]) + "/example.psk";
  if (!om::actorx::WritePskFile(path, ExampleModel())) {
    std::printf("Could not write %s\n", path.c_str());
    return 1;
  }
  std::printf("Wrote %s\n", path.c_str());
  std::string animationPath = std::string(argv[1]) + "/example.psa";
  if (!om::actorx::WritePsaFile(animationPath, ExampleAnimations(ExampleModel()))) {
    std::printf("Could not write %s\n", animationPath.c_str());
    return 1;
  }
  std::printf("Wrote %s\n", animationPath.c_str());
  return 0;
}
