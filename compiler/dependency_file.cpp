#include "dependency_file.h"

#include <sys/stat.h>

#include <vector>

#include "compiler_session.h"
#include "om_fatal.h"
#include "orl_output_file.h"

bool EscapeDependencyPath(const std::string& path, std::string* escaped) {
  escaped->clear();
  size_t backslashes = 0;  // run of backslashes right before the current character
  for (const char c : path) {
    switch (c) {
      case '\n':
      case '\r':
        return false;
      case ' ':
      case '\t':
        escaped->append(backslashes + 1, '\\');
        break;
      case '#':
      case ':':
        escaped->push_back('\\');
        break;
      case '$':
        escaped->push_back('$');
        break;
      default:
        break;
    }
    escaped->push_back(c);
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return true;
}

bool DependencyRules(CompilerSession& session, std::string* rules) {
  std::vector<const MediaProject*> projects;
  for (const MediaProject* project = session.Projects().Current(); project; project = project->next)
    projects.push_back(project);
  rules->clear();
  std::string escaped;
  for (auto it = projects.rbegin(); it != projects.rend(); ++it) {
    const MediaProject* project = *it;
    std::vector<const LoadedInput*> inputs;
    const auto collect = [&inputs](const std::vector<LoadedInput>& list) {
      for (const LoadedInput& input : list) {
        bool seen = false;
        for (const LoadedInput* other : inputs) seen = seen || other->path == input.path;
        if (!seen) inputs.push_back(&input);
      }
    };
    collect(session.RunInputs());
    collect(session.ProjectInputs(project));

    const std::string container = session.ContainerPath(project);
    if (!EscapeDependencyPath(container, &escaped)) return false;
    *rules += escaped + ":";
    for (const LoadedInput* input : inputs) {
      if (!EscapeDependencyPath(input->path, &escaped)) return false;
      *rules += " " + escaped;
    }
    *rules += "\n";
  }
  return true;
}

void RefuseDependencyFileOverRunFiles(CompilerSession& session, const char* path) {
  struct stat target;
  const bool exists = stat(path, &target) == 0;
  const auto same = [&](const struct stat& other) {
    return exists && other.st_dev == target.st_dev && other.st_ino == target.st_ino;
  };
  for (const MediaProject* project = session.Projects().Current(); project; project = project->next) {
    const std::string container = session.ContainerPath(project);
    struct stat info;
    if (container == path || (stat(container.c_str(), &info) == 0 && same(info)))
      OmFatal("Dependency file %s would overwrite the container %s\n", path, container.c_str());
  }
  const auto check = [&](const std::vector<LoadedInput>& inputs) {
    for (const LoadedInput& input : inputs) {
      struct stat info = {};
      info.st_dev = input.device;
      info.st_ino = input.inode;
      if (same(info)) OmFatal("Dependency file %s would overwrite the input file %s\n", path, input.path.c_str());
    }
  };
  check(session.RunInputs());
  for (const MediaProject* project = session.Projects().Current(); project; project = project->next)
    check(session.ProjectInputs(project));
}

void WriteDependencyFile(CompilerSession& session, const char* path) {
  std::string rules;
  if (!DependencyRules(session, &rules))
    OmFatal("Could not write %s\n       a path holds a line break, which a dependency file cannot express\n", path);
  std::string error;
  if (!OXP::WriteFileAtomically(path, rules.data(), rules.size(), &error))
    OmFatal("Could not write %s\n       %s\n", path, error.c_str());
}
