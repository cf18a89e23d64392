// A compiler session owns its run: projects, host table and the record of
// loaded files stay with the session that made them.
#include <gtest/gtest.h>

#include <string>

#include "compiler_session.h"
#include "files.h"
#include "host_services.h"
#include "project_model.h"

namespace {

std::string Paths(const std::vector<LoadedInput>& inputs) {
  std::string joined;
  for (const LoadedInput& input : inputs) joined += input.path + ";";
  return joined;
}

TEST(CompilerSession, SessionsKeepTheirOwnProjectsAndTables) {
  CompilerSession first;
  CompilerSession second;
  MediaProject* a = nullptr;
  {
    SessionBinding bind(&first);
    a = StartProject();
    InternString("OnlyInFirst");
    EXPECT_EQ(HostServiceTable(), first.Services());
    {
      SessionBinding inner(&second);
      EXPECT_EQ(CurrentProject(), nullptr);
      StartProject();
      EXPECT_EQ(FindString("OnlyInFirst"), nullptr);
      EXPECT_EQ(HostServiceTable(), second.Services());
    }
    // The outer binding is back in force.
    EXPECT_EQ(CurrentProject(), a);
    EXPECT_NE(FindString("OnlyInFirst"), nullptr);
  }
  EXPECT_EQ(BoundSession(), nullptr);
  EXPECT_EQ(first.Projects().Current(), a);
  EXPECT_EQ(second.Projects().Current()->stringCount, 2u);
  // Slots filled the same way in every session.
  EXPECT_EQ(first.Services()->LoadFile, second.Services()->LoadFile);
  EXPECT_EQ(first.Services()->pool, nullptr);
}

TEST(CompilerSession, LoadsAreRecordedForTheRunOrTheOpenProject) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileText(dir.File("script.oms"), "s"));
  ASSERT_TRUE(WriteFileText(dir.File("a.psk"), "a"));
  ASSERT_TRUE(WriteFileText(dir.File("b.psa"), "b"));
  CompilerSession session;
  SessionBinding bind(&session);
  HostServices* host = HostServiceTable();
  const auto load = [&](const std::string& path) {
    char* buffer = nullptr;
    host->LoadFile(path.c_str(), &buffer);
    host->FreeFile(buffer);
  };
  load(dir.File("script.oms"));
  MediaProject* first = StartProject();
  session.RecordProjectLine(first, 3);
  load(dir.File("a.psk"));
  load(dir.File("b.psa"));
  load(dir.File("a.psk"));               // the same path again is listed once
  load(dir.path() + "/./a.psk");         // another spelling keeps its own entry
  first->finished = 1;
  MediaProject* second = StartProject();
  load(dir.File("b.psa"));

  EXPECT_EQ(Paths(session.RunInputs()), dir.File("script.oms") + ";");
  EXPECT_EQ(Paths(session.ProjectInputs(first)),
            dir.File("a.psk") + ";" + dir.File("b.psa") + ";" + dir.path() + "/./a.psk;");
  EXPECT_EQ(Paths(session.ProjectInputs(second)), dir.File("b.psa") + ";");
  EXPECT_EQ(session.ProjectInputs(first)[0].inode, session.ProjectInputs(first)[2].inode);
  EXPECT_EQ(session.ProjectLine(first), 3);
  EXPECT_EQ(session.ProjectLine(second), 0);

  session.Release();
  EXPECT_EQ(CurrentProject(), nullptr);
  EXPECT_TRUE(session.RunInputs().empty());
  EXPECT_TRUE(session.ProjectInputs(first).empty());
}

TEST(CompilerSessionDeathTest, ServicesWithNoSessionBoundAbort) {
  // Nothing is made up on the fly: a harness that forgets to bind hears of it.
  ASSERT_EQ(BoundSession(), nullptr);
  EXPECT_DEATH(InternString("x"), "no session bound");
  EXPECT_DEATH(HostServiceTable(), "no session bound");
  {
    ScopedSession scoped;
    EXPECT_EQ(BoundSession(), &scoped.Session());
    EXPECT_EQ(HostServiceTable(), scoped.Session().Services());
  }
  EXPECT_EQ(BoundSession(), nullptr);
}

}  // namespace
