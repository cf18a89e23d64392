// Runs an MD5 import command in-process against the compiler's project model,
// so tests can check the project's resources byte for byte. A fatal exit of
// the command unwinds as OmExitRequest instead of ending the test process.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "compiler_session.h"
#include "host_services.h"
#include "om_fatal.h"
#include "om_host.h"
#include "project_model.h"

struct CommandRun {
  bool exited = false;  // the command ended the process (OmFail)
  int status = 0;       // its exit status
  std::string output;   // what it printed
};

class Md5CommandHarness {
 public:
  Md5CommandHarness() { project_ = StartProject(); }
  Md5CommandHarness(const Md5CommandHarness&) = delete;
  Md5CommandHarness& operator=(const Md5CommandHarness&) = delete;

  MediaProject* project() const { return project_; }

  // Drops every project and starts a fresh one, for tables of cases.
  void Reset() {
    ReleaseAllProjects();
    project_ = StartProject();
  }

  // Runs the command on the argument tokens (each on line 1, then an End token).
  CommandRun Run(OMCommandFunction command, const std::vector<std::pair<TokenType, std::string>>& args) {
    std::vector<std::string> texts;
    for (const auto& arg : args) texts.push_back(arg.second);
    std::vector<Token> tokens;
    for (size_t i = 0; i < args.size(); ++i) {
      tokens.push_back(Token{args[i].first, 1, 0, 0, &texts[i][0]});
    }
    static char empty[] = "";
    tokens.push_back(Token{End, 0, 0, 0, empty});
    CommandRun run;
    testing::internal::CaptureStdout();
    try {
      command(HostServiceTable(), project_, tokens.data());
    } catch (const OmExitRequest& request) {
      run.exited = true;
      run.status = request.status;
    }
    std::fflush(stdout);
    run.output = testing::internal::GetCapturedStdout();
    return run;
  }

  // The top-level resources in creation order.
  std::vector<MediaObject*> Resources() const {
    std::vector<MediaObject*> list;
    for (MediaObject* o = project_->resources; o; o = o->next) list.push_back(o);
    return list;
  }

  static std::vector<MediaObject*> Children(const MediaObject* parent) {
    std::vector<MediaObject*> list;
    for (MediaObject* o = parent->children; o; o = o->next) list.push_back(o);
    return list;
  }

  static Bytes Data(const MediaObject* object) {
    return Bytes(object->data.bytes, object->data.bytes + object->data.size);
  }

  static std::string TypeOf(const MediaObject* object) { return object->type ? object->type->text : "(none)"; }

  // The optional string reference of an interned text (its index + 1).
  static uint32_t Ref(const char* text) {
    StringEntry* entry = FindString(text);
    EXPECT_NE(entry, nullptr) << text;
    return entry ? entry->index + 1 : 0;
  }

  // The accumulated hint count of (key, resource type, element), or -1.
  int32_t Hint(const StringEntry* key, const char* type, const char* element) const {
    for (HintGroup* group = project_->hintGroups; group; group = group->next) {
      if (group->key != key) continue;
      for (HintPair* pair = group->pairs; pair; pair = pair->next) {
        if (std::string(pair->resourceType->text) == type && std::string(pair->element->text) == element) {
          return pair->count;
        }
      }
    }
    return -1;
  }

 private:
  const OmExitHandlerScope throwing_{OmThrowingExitHandler};  // fatal exits unwind
  ScopedSession session_;                                     // the project model the command fills
  MediaProject* project_;
};
