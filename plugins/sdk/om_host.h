// The interface between omedia and its command plug-ins: the table of 23 host
// services (in fixed slot order, followed by the token pool pointer) and the
// signature of the one export of every plug-in, OMCommand.
#pragma once
#include <cstdint>
#include "om_project.h"
#include "om_token.h"

struct MemoryPool;

struct HostServices {
  void (*AddHint)(StringEntry* key, const char* resourceType, const char* element, int32_t count);  // 0
  StringEntry* (*InternString)(const char* text);                                                  // 1
  StringEntry* (*FindString)(const char* text);                                                    // 2
  MediaObject* (*CreateChildObject)(MediaObject* parent, StringEntry* type);                       // 3
  MediaObject* (*CreateResource)(StringEntry* type);                                               // 4
  void (*WriteFloat)(DataBuffer* buffer, float value);                                             // 5
  void (*WriteInt16)(DataBuffer* buffer, int16_t value);                                           // 6
  void (*WriteUInt16)(DataBuffer* buffer, uint16_t value);                                         // 7
  void (*WriteInt32)(DataBuffer* buffer, int32_t value);                                           // 8
  void (*WriteStringRef)(DataBuffer* buffer, const StringEntry* entry);                            // 9
  void (*WriteOptionalStringRef)(DataBuffer* buffer, const StringEntry* entry);                    // 10
  void (*WriteBytes)(DataBuffer* buffer, const void* source, uint32_t count);                      // 11
  MediaObject* (*FindChildObject)(MediaObject* parent, const char* type, const StringEntry* owner);  // 12
  MediaObject* (*FindResource)(MediaProject* project, const char* type, const StringEntry* owner);   // 13
  void (*GetObjectData)(const MediaObject* object, ReadCursor* cursor);                            // 14
  float (*ReadFloat)(ReadCursor* cursor);                                                          // 15
  int16_t (*ReadInt16)(ReadCursor* cursor);                                                        // 16
  uint16_t (*ReadUInt16)(ReadCursor* cursor);                                                      // 17
  int32_t (*ReadInt32)(ReadCursor* cursor);                                                        // 18
  StringEntry* (*ReadStringRef)(ReadCursor* cursor);                                               // 19
  StringEntry* (*ReadOptionalStringRef)(ReadCursor* cursor);                                       // 20
  uint32_t (*LoadFile)(const char* path, char** buffer);                                           // 21
  void (*FreeFile)(char* buffer);                                                                  // 22
  MemoryPool* pool;  // token pool of the running script; no service uses it
};

// Entry point of every plug-in: called once per command line with the token
// right after the command word. The result is ignored (plug-ins return 0).
typedef int32_t (*OMCommandFunction)(HostServices* host, MediaProject* project, const Token* args);

#define OM_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
