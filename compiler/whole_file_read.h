// Reads a whole regular file of known size into memory. Large files are read
// in two halves at once, one per core, so that the kernel's copying and the
// first touch of the fresh memory are shared by two cores.
#pragma once
#include <cstddef>

// Reads `size` bytes from the start of the open file `fd` into `bytes`.
// Returns how many bytes were read (fewer when the file became shorter or a
// read failed); *error is then the errno of the failed read, or 0.
size_t ReadWholeFile(int fd, char* bytes, size_t size, int* error);
