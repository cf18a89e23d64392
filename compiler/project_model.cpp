#include "project_model.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "om_container_format.h"
#include "om_fatal.h"

namespace {

// Every model record (projects, strings, objects, hints) comes from here; the
// blocks are chained so ReleaseAllProjects can give them back.
struct alignas(std::max_align_t) ModelBlock {
  ModelBlock* next;
};
ModelBlock* g_blocks = nullptr;

void* ModelAllocZeroed(uint64_t size) {
  if (size > SIZE_MAX - sizeof(ModelBlock)) OmFatal("Out of memory\n");
  ModelBlock* block = static_cast<ModelBlock*>(std::calloc(1, static_cast<size_t>(sizeof(ModelBlock) + size)));
  if (!block) OmFatal("Out of memory\n");
  block->next = g_blocks;
  g_blocks = block;
  return block + 1;
}

template <typename T>
T* NewRecord() {
  return static_cast<T*>(ModelAllocZeroed(sizeof(T)));
}

uint64_t HashText(const char* text, size_t length) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (size_t i = 0; i < length; ++i) {
    hash ^= static_cast<uint8_t>(text[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Lookup structures of the current project. Only the current project gains
// strings and hints, so older projects do not need theirs.
struct ProjectIndex {
  struct Slot {
    StringEntry* entry;
    uint64_t hash;
  };
  std::vector<Slot> slots;              // open addressing, power-of-two size
  std::vector<StringEntry*> byIndex;    // entry of each index
  std::unordered_map<const StringEntry*, HintGroup*> groups;
  struct PairKey {
    const HintGroup* group;
    const StringEntry* resourceType;
    const StringEntry* element;
    bool operator==(const PairKey& o) const {
      return group == o.group && resourceType == o.resourceType && element == o.element;
    }
  };
  struct PairKeyHash {
    size_t operator()(const PairKey& k) const {
      size_t h = std::hash<const void*>()(k.group);
      h = h * 31 + std::hash<const void*>()(k.resourceType);
      return h * 31 + std::hash<const void*>()(k.element);
    }
  };
  std::unordered_map<PairKey, HintPair*, PairKeyHash> pairs;
  // Last child of each parent that gained children in this project, so
  // appending stays constant time however many children an object has.
  std::unordered_map<const MediaObject*, MediaObject*> lastChild;
};

MediaProject* g_current = nullptr;
ProjectIndex* g_index = nullptr;
StringEntry* g_lastString = nullptr;  // tail of the current project's list
MediaObject* g_lastResource = nullptr;  // tail of the current project's resources

// Slot holding the text, or the empty slot where it would go.
ProjectIndex::Slot* FindSlot(const char* text, size_t length, uint64_t hash) {
  std::vector<ProjectIndex::Slot>& slots = g_index->slots;
  const size_t mask = slots.size() - 1;
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    ProjectIndex::Slot& slot = slots[i];
    if (!slot.entry) return &slot;
    if (slot.hash == hash && slot.entry->length == length && std::memcmp(slot.entry->text, text, length) == 0)
      return &slot;
  }
}

void GrowSlots() {
  std::vector<ProjectIndex::Slot> old;
  old.swap(g_index->slots);
  g_index->slots.assign(old.empty() ? 64 : old.size() * 2, ProjectIndex::Slot{nullptr, 0});
  const size_t mask = g_index->slots.size() - 1;
  for (const ProjectIndex::Slot& slot : old) {
    if (!slot.entry) continue;
    size_t i = static_cast<size_t>(slot.hash) & mask;
    while (g_index->slots[i].entry) i = (i + 1) & mask;
    g_index->slots[i] = slot;
  }
}

void FreeObjectData(MediaObject* first) {
  for (MediaObject* object = first; object; object = NextObjectInTree(object)) {
    std::free(object->data.bytes);
    object->data.bytes = nullptr;
    object->data.size = 0;
  }
}

}  // namespace

MediaProject* StartProject() {
  MediaProject* project = NewRecord<MediaProject>();
  ProjectIndex* index = new (std::nothrow) ProjectIndex();
  if (!index) OmFatal("Out of memory\n");
  delete g_index;
  g_index = index;
  project->next = g_current;
  g_current = project;
  g_lastString = nullptr;
  g_lastResource = nullptr;
  project->tableOfContentsType = InternString(kTableOfContentsType);
  project->hintsType = InternString(kHintsType);
  return project;
}

MediaProject* CurrentProject() { return g_current; }

void ReleaseAllProjects() {
  for (MediaProject* project = g_current; project; project = project->next) FreeObjectData(project->resources);
  while (g_blocks) {
    ModelBlock* next = g_blocks->next;
    std::free(g_blocks);
    g_blocks = next;
  }
  delete g_index;
  g_index = nullptr;
  g_current = nullptr;
  g_lastString = nullptr;
  g_lastResource = nullptr;
}

StringEntry* FindString(const char* text) {
  if (!text || !g_current) return nullptr;
  const size_t length = std::strlen(text);
  if (g_index->slots.empty()) return nullptr;
  return FindSlot(text, length, HashText(text, length))->entry;
}

StringEntry* InternString(const char* text) {
  if (!text || !g_current) return nullptr;
  const size_t length = std::strlen(text);
  const uint64_t hash = HashText(text, length);
  // Keep the table at most half full so probes stay short.
  if ((g_current->stringCount + 1ull) * 2 > g_index->slots.size()) GrowSlots();
  ProjectIndex::Slot* slot = FindSlot(text, length, hash);
  if (slot->entry) return slot->entry;

  // Lengths and offsets are 32-bit in the project and in the container.
  if (static_cast<uint64_t>(length) + g_current->stringBytes > UINT32_MAX || g_current->stringCount == UINT32_MAX)
    OmFatal("Out of memory\n");
  StringEntry* entry = static_cast<StringEntry*>(ModelAllocZeroed(offsetof(StringEntry, text) + length + 1ull));
  std::memcpy(entry->text, text, length + 1);
  entry->index = g_current->stringCount;
  entry->offset = g_current->stringBytes;
  entry->length = static_cast<uint32_t>(length);
  g_index->byIndex.push_back(entry);
  slot->entry = entry;
  slot->hash = hash;
  if (g_lastString)
    g_lastString->next = entry;
  else
    g_current->strings = entry;
  g_lastString = entry;
  g_current->stringCount += 1;
  g_current->stringBytes += entry->length;
  return entry;
}

MediaObject* CreateResource(StringEntry* type) {
  MediaObject* object = NewRecord<MediaObject>();
  object->type = type;
  object->project = g_current;
  if (g_lastResource)
    g_lastResource->next = object;
  else
    g_current->resources = object;
  g_lastResource = object;
  return object;
}

MediaObject* CreateChildObject(MediaObject* parent, StringEntry* type) {
  MediaObject* object = NewRecord<MediaObject>();
  object->type = type;
  object->parent = parent;
  // The shared object layout has no tail pointer, so the index remembers the
  // last child; objects of older projects fall back to walking the list.
  MediaObject*& last = g_index->lastChild[parent];
  MediaObject* tail = last ? last : parent->children;
  if (!tail) {
    parent->children = object;
  } else {
    while (tail->next) tail = tail->next;
    tail->next = object;
  }
  last = object;
  return object;
}

MediaObject* FindObject(MediaObject* first, const char* typeText, const StringEntry* owner) {
  const StringEntry* type = FindString(typeText);
  if (!type) return nullptr;
  for (MediaObject* object = first; object; object = object->next) {
    if (object->type == type && (!owner || object->owner == owner)) return object;
  }
  return nullptr;
}

void AddHint(StringEntry* key, const char* resourceType, const char* element, int32_t count) {
  StringEntry* typeEntry = InternString(resourceType);
  StringEntry* elementEntry = InternString(element);
  HintGroup*& group = g_index->groups[key];
  if (!group) {
    group = NewRecord<HintGroup>();
    group->key = key;
    group->next = g_current->hintGroups;
    g_current->hintGroups = group;
  }
  HintPair*& pair = g_index->pairs[ProjectIndex::PairKey{group, typeEntry, elementEntry}];
  if (!pair) {
    pair = NewRecord<HintPair>();
    pair->resourceType = typeEntry;
    pair->element = elementEntry;
    pair->next = group->pairs;
    group->pairs = pair;
  }
  // Counts accumulate with wrap-around, like the 32-bit signed value they are.
  pair->count = static_cast<int32_t>(static_cast<uint32_t>(pair->count) + static_cast<uint32_t>(count));
}

StringEntry* StringByIndex(uint32_t index) {
  if (!g_current || index >= g_current->stringCount) OmFatal("Invalid string index parsed\n");
  return g_index->byIndex[index];
}

MediaObject* NextObjectInTree(const MediaObject* object) {
  if (object->children) return object->children;
  while (object) {
    if (object->next) return object->next;
    object = object->parent;
  }
  return nullptr;
}
