// The host service table handed to every command plug-in: the 23 services in
// their fixed slot order, then the token pool pointer. Write services append
// big-endian values to an object's data buffer, which grows geometrically (its
// capacity is implied by its size), so a data buffer must only ever be grown
// through these services. Read services check the bytes remaining first and
// end the process with "Read overflow\n" when a value does not fit.
#pragma once
#include <cstdint>

#include "om_host.h"

// The table of the active session (compiler_session.h); the pool member is
// set by the script run.
HostServices* HostServiceTable();

// Fills a table with the services, the pool member null.
void FillHostServices(HostServices* table);

// Appends count bytes to the buffer and returns where they go. A buffer that
// would pass 4 GiB or cannot grow ends the process with "Out of memory\n".
uint8_t* GrowDataBuffer(DataBuffer* buffer, uint64_t count);

// The services, also callable directly (tests, the interpreter's stubs).
void WriteInt32(DataBuffer* buffer, int32_t value);
void WriteInt16(DataBuffer* buffer, int16_t value);
void WriteUInt16(DataBuffer* buffer, uint16_t value);
void WriteFloat(DataBuffer* buffer, float value);
void WriteStringRef(DataBuffer* buffer, const StringEntry* entry);
void WriteOptionalStringRef(DataBuffer* buffer, const StringEntry* entry);
void WriteBytes(DataBuffer* buffer, const void* source, uint32_t count);
MediaObject* FindChildObject(MediaObject* parent, const char* type, const StringEntry* owner);
MediaObject* FindResource(MediaProject* project, const char* type, const StringEntry* owner);
void GetObjectData(const MediaObject* object, ReadCursor* cursor);
int32_t ReadInt32(ReadCursor* cursor);
int16_t ReadInt16(ReadCursor* cursor);
uint16_t ReadUInt16(ReadCursor* cursor);
float ReadFloat(ReadCursor* cursor);
StringEntry* ReadStringRef(ReadCursor* cursor);
StringEntry* ReadOptionalStringRef(ReadCursor* cursor);

// Reads a whole regular file of under 4 GiB into a new NUL-terminated buffer
// and returns its size; the active session records the path and the file's
// identity (input_file.cpp). The buffer is a copy: nothing another program
// does to the file afterwards reaches the command. Anything else ends with
// "Could not open %s\n" followed by a detail line with the reason ("rb" open
// fails, not a regular file, larger than 4 GiB, a read error, or "the file
// became shorter while it was read") and, for a relative path that is not
// there, "       relative paths are read from <working directory>\n"; no
// memory ends with "Out of memory\n". FreeFile releases the buffer and never
// fails.
uint32_t LoadFile(const char* path, char** buffer);
void FreeFile(char* buffer);
