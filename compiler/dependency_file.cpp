/*
 * Builds the dependency file text from the inputs the session recorded, and guards the file's
 * target path. DependencyRules walks the project list from Current through next and emits it
 * reversed. Each rule pairs the project's container path with the run inputs followed by that
 * project's own inputs. RefuseDependencyFileOverRunFiles compares the target by file identity, so
 * different spellings of one file still match. DependencyFileText turns a path that cannot be
 * written into a fatal error.
 */
#include "dependency_file.h"

#include <vector>

#include "compiler_session.h"
#include "om_fatal.h"
#include "orl_path_identity.h"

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
  // Reversed, so the rules appear in the opposite order of the project list.
  for (auto it = projects.rbegin(); it != projects.rend(); ++it) {
    const MediaProject* project = *it;
    std::vector<const LoadedInput*> inputs;
    const auto collect = [&inputs](const std::vector<LoadedInput>& list) {
      for (const LoadedInput& input : list) {
        bool seen = false;
        // Duplicates are found by spelling only, and the first occurrence wins. A script input
        // appears once, at its run-wide place.
        for (const LoadedInput* other : inputs) seen = seen || other->path == input.path;
        if (!seen) inputs.push_back(&input);
      }
    };
    collect(session.RunInputs());
    collect(session.ProjectInputs(project));

    const std::string container = session.ContainerPath(project);
    // A single unwritable path anywhere fails the whole text.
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
  const OXP::PathIdentity target = OXP::IdentifyPath(path);
  for (const MediaProject* project = session.Projects().Current(); project; project = project->next) {
    const std::string container = session.ContainerPath(project);
    // The container may not exist yet, so its path is identified now. Inputs instead use the
    // identity recorded when they were loaded.
    if (OXP::SameFile(target, OXP::IdentifyPath(container)))
      OmFail(OmError(OmText("Dependency file %s would overwrite the container %s", path, container.c_str())));
  }
  const auto check = [&](const std::vector<LoadedInput>& inputs) {
    for (const LoadedInput& input : inputs) {
      if (OXP::IsFile(target, input.device, input.inode))
        OmFail(OmError(OmText("Dependency file %s would overwrite the input file %s", path, input.path.c_str())));
    }
  };
  check(session.RunInputs());
  for (const MediaProject* project = session.Projects().Current(); project; project = project->next)
    check(session.ProjectInputs(project));
}

std::string DependencyFileText(CompilerSession& session, const char* path) {
  std::string rules;
  if (!DependencyRules(session, &rules))
    OmFail(OmError(OmText("Could not write %s", path),
                   "a path holds a line break, which a dependency file cannot express"));
  return rules;
}
