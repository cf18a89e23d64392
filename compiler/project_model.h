// The in-memory projects of a script run. Projects hang off the current
// project through their `next` members, newest first. Interning, creation and
// hint operations always work on the current project. Strings are found
// through a hash index (per project) and by index through a table, while the
// lists keep the index order, offsets and orders that the container needs.
// Every allocation failure prints "Out of memory\n" and ends the process.
//
// A ProjectStore holds all of this for one compiler session. The free
// functions below are the operations the host services offer plug-ins; they
// work on the store of the active session (compiler_session.h).
#pragma once
#include <cstdint>
#include <memory>

#include "om_project.h"

struct ProjectIndex;

class ProjectStore {
 public:
  ProjectStore();
  ~ProjectStore();  // releases everything, like Release()
  ProjectStore(const ProjectStore&) = delete;
  ProjectStore& operator=(const ProjectStore&) = delete;

  MediaProject* Start();
  MediaProject* Current() const { return current_; }
  // The current project's last top-level resource, or null.
  MediaObject* LastResource() const { return lastResource_; }
  void Release();
  StringEntry* Find(const char* text) const;
  StringEntry* Intern(const char* text);
  MediaObject* CreateResource(StringEntry* type);
  MediaObject* CreateChild(MediaObject* parent, StringEntry* type);
  MediaObject* FindObject(MediaObject* first, const char* typeText, const StringEntry* owner) const;
  void AddHint(StringEntry* key, const char* resourceType, const char* element, int32_t count);
  StringEntry* StringByIndex(uint32_t index) const;

 private:
  struct ModelBlock;
  void* AllocZeroed(uint64_t size);
  template <typename T>
  T* NewRecord() {
    return static_cast<T*>(AllocZeroed(sizeof(T)));
  }

  ModelBlock* blocks_ = nullptr;         // every record of every project, newest first
  MediaProject* current_ = nullptr;
  std::unique_ptr<ProjectIndex> index_;  // lookups of the current project only
  StringEntry* lastString_ = nullptr;    // tail of the current project's strings
  MediaObject* lastResource_ = nullptr;  // tail of the current project's resources
};

// Creates a new project (it becomes the current one, linked to the previous)
// and interns "TableOfContents" and "Hints" as strings 0 and 1.
MediaProject* StartProject();

// The project started last, or null before the first one.
MediaProject* CurrentProject();

// Frees every project, string, object, data buffer and hint, and what the
// session recorded about them; afterwards there is no current project. The
// compiler never calls it; tests and fuzz harnesses do.
void ReleaseAllProjects();

// The current project's entry with exactly this text, or null (also for null text).
StringEntry* FindString(const char* text);

// The current project's entry for the text, appended when new; null for null text.
StringEntry* InternString(const char* text);

// A zeroed top-level resource of the current project, appended to its resources.
MediaObject* CreateResource(StringEntry* type);

// A zeroed child of parent, appended to its children.
MediaObject* CreateChildObject(MediaObject* parent, StringEntry* type);

// The first object of the sibling list from first whose type is the current
// project's entry for typeText and, when owner is not null, whose owner is owner.
// A type text that was never interned gives null.
MediaObject* FindObject(MediaObject* first, const char* typeText, const StringEntry* owner);

// Adds count to the hint (key, resource type, element) of the current project;
// both texts are interned and must not be null.
void AddHint(StringEntry* key, const char* resourceType, const char* element, int32_t count);

// The current project's entry with this index; an index at or above the string
// count prints "Invalid string index parsed\n" and ends the process.
StringEntry* StringByIndex(uint32_t index);

// The object after object in a depth-first walk of a resource forest: its first
// child, else the next sibling of it or of the nearest ancestor that has one.
// Iterative, so deep trees cannot exhaust the stack.
MediaObject* NextObjectInTree(const MediaObject* object);
