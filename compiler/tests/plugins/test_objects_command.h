// Test-only command that builds project content from its arguments, so the
// process tests can check the interpreter and the container writer through the
// real program:
//   resource "T" | child "T" | up | name "N" | owner "O" | int I | short I | bytes N |
//   hint "key"|none "type" "element" I | deep N | load "path" (through LoadFile) |
//   warn (prints a warning) | stop | fail
#pragma once
#include "om_host.h"

int32_t TestObjectsCommand(HostServices* host, MediaProject* project, const Token* args);
int32_t TestCaseCommand(HostServices* host, MediaProject* project, const Token* args);
