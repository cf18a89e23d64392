// The one way the compiler and its plug-ins end the process on an error: print
// the message on standard output, flush, exit with the status. Tests and fuzz
// harnesses install an exit handler that unwinds instead (it must not return),
// because a fuzzer treats a process exit as a crash.
#pragma once

typedef void (*OmExitHandler)(int status);

// Prints the printf-style message on standard output and ends with status 1.
[[noreturn]] void OmFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints the message and ends with the given status.
[[noreturn]] void OmFatalStatus(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Flushes standard output and ends with the status, through the handler if one is set.
[[noreturn]] void OmExit(int status);

// Installs the handler (null restores plain exit). Returns the previous one.
OmExitHandler OmSetExitHandler(OmExitHandler handler);

// The exception that OmThrowingExitHandler throws; harnesses catch it.
struct OmExitRequest {
  int status;
};

// A ready-made handler for tests and fuzz harnesses: throws OmExitRequest.
void OmThrowingExitHandler(int status);
