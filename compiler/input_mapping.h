// Large input files are mapped into memory instead of copied into it. Reading
// a model of tens of megabytes with read() makes the kernel zero, charge and
// copy every page of a fresh buffer; a private mapping hands the plug-in the
// pages the file cache already holds, and a page is copied only if the
// plug-in writes to it.
//
// A mapped file that another program truncates while it is mapped would make
// the next read past the new end raise SIGBUS and end the process. The guard
// installed with the first mapping catches that fault, puts zero pages in
// place of the rest of the mapping, so the reader goes on and sees zeros, and
// marks the mapping as shortened; UnmapInputFile reports it. A SIGBUS outside
// every input mapping goes to the handler that was there before, or ends the
// process as it would have.
#pragma once
#include <cstddef>
#include <string>

namespace om::input {

// Files below this size are read into a buffer: mapping them saves nothing.
constexpr size_t kMapThreshold = size_t{256} << 10;

// Maps the first size bytes of the open regular file and a zero byte after
// them, readable and writable, private to the process (writes never reach
// the file); path is kept for UnmapInputFile's report. Returns nullptr when
// size is below kMapThreshold, or when the mapping cannot be made (too many
// files mapped at once, no address space, a file system without mappings);
// the caller then reads the file instead.
char* MapInputFile(int descriptor, size_t size, const char* path);

// Unmaps a buffer made by MapInputFile and returns true; when the file became
// shorter while it was mapped (its missing bytes read as zeros), its path is
// stored in *shortenedPath, which is left alone otherwise. Returns false,
// touching nothing, for any other buffer.
bool UnmapInputFile(char* buffer, std::string* shortenedPath);

}  // namespace om::input
