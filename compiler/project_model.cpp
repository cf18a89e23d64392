/*
 * Stores the projects of a run and the records their commands add. Every record is carved from its
 * own zeroed block, chained for Release; string, hint and child lookups go through a ProjectIndex
 * that Start replaces, so only the newest project can gain strings or hints. Strings are interned
 * in an open-addressed table and also kept in index order and in the project's list.
 */
#include "project_model.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "compiler_session.h"
#include "container_format.h"
#include "om_fatal.h"

namespace {

uint64_t HashText(const char* text, size_t length) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (size_t i = 0; i < length; ++i) {
    hash ^= static_cast<uint8_t>(text[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Visits the list from first and every descendant in preorder, freeing each object's data and
// leaving a null pointer and zero size behind.
void FreeObjectData(MediaObject* first) {
  for (MediaObject* object = first; object; object = NextObjectInTree(object)) {
    std::free(object->data.bytes);
    object->data.bytes = nullptr;
    object->data.size = 0;
  }
}

// Appends item to a singly linked list kept through its head and tail pointers.
template <typename T>
void AppendToList(T** head, T** tail, T* item) {
  if (*tail)
    (*tail)->next = item;
  else
    *head = item;
  *tail = item;
}

}  // namespace

// Lookup structures of the current project. Only the current project gains
// strings and hints, so older projects do not need theirs.
struct ProjectIndex {
  struct Slot {
    StringEntry* entry;
    uint64_t hash;
  };
  // Size is zero until the first GrowSlots and a power of two after, so a mask replaces the
  // modulo; Intern keeps it at most half full, which guarantees FindSlot meets an empty slot.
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

  // Slot holding the text, or the empty slot where it would go.
  Slot* FindSlot(const char* text, size_t length, uint64_t hash) {
    // Linear probing from the hash's low bits; must not be called on an empty table, since mask
    // would wrap.
    const size_t mask = slots.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (!slot.entry) return &slot;
      if (slot.hash == hash && slot.entry->length == length && std::memcmp(slot.entry->text, text, length) == 0)
        return &slot;
    }
  }

  // Starts at 64 slots, then doubles; entries move by their stored hash without rehashing text,
  // and since no two are equal only an empty slot is sought.
  void GrowSlots() {
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(old.empty() ? 64 : old.size() * 2, Slot{nullptr, 0});
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.entry) continue;
      size_t i = static_cast<size_t>(slot.hash) & mask;
      while (slots[i].entry) i = (i + 1) & mask;
      slots[i] = slot;
    }
  }
};

// Every model record (projects, strings, objects, hints) comes from a block;
// the blocks are chained so Release can give them back.
struct alignas(std::max_align_t) ProjectStore::ModelBlock {
  // The alignment makes sizeof(ModelBlock) a multiple of max_align_t's, so the record starting
  // right after the header is aligned for any type.
  ModelBlock* next;
};

ProjectStore::ProjectStore() = default;

ProjectStore::~ProjectStore() { Release(); }

// Each record gets its own calloc'd block, header first and the zeroed record after it: size 40
// allocates sizeof(ModelBlock) + 40 bytes and returns the address just past the header.
void* ProjectStore::AllocZeroed(uint64_t size) {
  if (size > SIZE_MAX - sizeof(ModelBlock)) OmFail(OmError("Out of memory"));
  ModelBlock* block = static_cast<ModelBlock*>(std::calloc(1, static_cast<size_t>(sizeof(ModelBlock) + size)));
  if (!block) OmFail(OmError("Out of memory"));
  block->next = blocks_;
  blocks_ = block;
  return block + 1;
}

// The new project goes to the head of the list, so current_ is the newest; the list tails are
// reset so appends land in it. The type strings are interned after current_ is set, because Intern
// returns null without a project.
MediaProject* ProjectStore::Start() {
  MediaProject* project = NewRecord<MediaProject>();
  ProjectIndex* index = new (std::nothrow) ProjectIndex();
  if (!index) OmFail(OmError("Out of memory"));
  index_.reset(index);
  project->next = current_;
  current_ = project;
  lastString_ = nullptr;
  lastResource_ = nullptr;
  project->tableOfContentsType = Intern(kTableOfContentsType);
  project->hintsType = Intern(kHintsType);
  return project;
}

// Object data is freed before the blocks, since the objects holding those pointers live in the
// blocks.
void ProjectStore::Release() {
  for (MediaProject* project = current_; project; project = project->next) FreeObjectData(project->resources);
  while (blocks_) {
    ModelBlock* next = blocks_->next;
    std::free(blocks_);
    blocks_ = next;
  }
  index_.reset();
  current_ = nullptr;
  lastString_ = nullptr;
  lastResource_ = nullptr;
}

StringEntry* ProjectStore::Find(const char* text) const {
  if (!text || !current_) return nullptr;
  const size_t length = std::strlen(text);
  if (index_->slots.empty()) return nullptr;
  return index_->FindSlot(text, length, HashText(text, length))->entry;
}

StringEntry* ProjectStore::Intern(const char* text) {
  if (!text || !current_) return nullptr;
  const size_t length = std::strlen(text);
  const uint64_t hash = HashText(text, length);
  // Keep the table at most half full so probes stay short.
  if ((current_->stringCount + 1ull) * 2 > index_->slots.size()) index_->GrowSlots();
  ProjectIndex::Slot* slot = index_->FindSlot(text, length, hash);
  if (slot->entry) return slot->entry;

  // Lengths and offsets are 32-bit in the project and in the container.
  if (static_cast<uint64_t>(length) + current_->stringBytes > UINT32_MAX || current_->stringCount == UINT32_MAX)
    OmFail(OmError("Out of memory"));
  StringEntry* entry = static_cast<StringEntry*>(AllocZeroed(offsetof(StringEntry, text) + length + 1ull));
  std::memcpy(entry->text, text, length + 1);
  // Indices follow interning order and offsets the sum of earlier lengths without terminators:
  // "ab" then "c" get indices 0 and 1, offsets 0 and 2, and stringBytes becomes 3.
  entry->index = current_->stringCount;
  entry->offset = current_->stringBytes;
  entry->length = static_cast<uint32_t>(length);
  index_->byIndex.push_back(entry);
  slot->entry = entry;
  slot->hash = hash;
  AppendToList(&current_->strings, &lastString_, entry);
  current_->stringCount += 1;
  current_->stringBytes += entry->length;
  return entry;
}

MediaObject* ProjectStore::CreateResource(StringEntry* type) {
  MediaObject* object = NewRecord<MediaObject>();
  object->type = type;
  object->project = current_;
  AppendToList(&current_->resources, &lastResource_, object);
  return object;
}

// operator[] creates a null entry for a parent not seen in this project, which then walks from
// parent->children; after that the remembered last child is the tail and the walk takes no steps.
MediaObject* ProjectStore::CreateChild(MediaObject* parent, StringEntry* type) {
  MediaObject* object = NewRecord<MediaObject>();
  object->type = type;
  object->parent = parent;
  // The shared object layout has no tail pointer, so the index remembers the
  // last child; objects of older projects fall back to walking the list.
  MediaObject*& last = index_->lastChild[parent];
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

// Find does not intern, so an unknown type text returns null without adding a string; a null owner
// matches any owner, and the first match in list order wins.
MediaObject* ProjectStore::FindObject(MediaObject* first, const char* typeText, const StringEntry* owner) const {
  const StringEntry* type = Find(typeText);
  if (!type) return nullptr;
  for (MediaObject* object = first; object; object = object->next) {
    if (object->type == type && (!owner || object->owner == owner)) return object;
  }
  return nullptr;
}

// A group per key and a pair per group, type and element are created once and pushed on the front
// of their lists; later calls only add to the count, e.g. 2147483647 plus 1 gives -2147483648.
void ProjectStore::AddHint(StringEntry* key, const char* resourceType, const char* element, int32_t count) {
  StringEntry* typeEntry = Intern(resourceType);
  StringEntry* elementEntry = Intern(element);
  HintGroup*& group = index_->groups[key];
  if (!group) {
    group = NewRecord<HintGroup>();
    group->key = key;
    group->next = current_->hintGroups;
    current_->hintGroups = group;
  }
  HintPair*& pair = index_->pairs[ProjectIndex::PairKey{group, typeEntry, elementEntry}];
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

StringEntry* ProjectStore::StringByIndex(uint32_t index) const {
  if (!current_ || index >= current_->stringCount) OmFail(OmError("Invalid string index parsed"));
  return index_->byIndex[index];
}

MediaProject* StartProject() { return ActiveSession().Projects().Start(); }

MediaProject* CurrentProject() { return ActiveSession().Projects().Current(); }

void ReleaseAllProjects() { ActiveSession().Release(); }

StringEntry* FindString(const char* text) { return ActiveSession().Projects().Find(text); }

StringEntry* InternString(const char* text) { return ActiveSession().Projects().Intern(text); }

MediaObject* CreateResource(StringEntry* type) { return ActiveSession().Projects().CreateResource(type); }

MediaObject* CreateChildObject(MediaObject* parent, StringEntry* type) {
  return ActiveSession().Projects().CreateChild(parent, type);
}

MediaObject* FindObject(MediaObject* first, const char* typeText, const StringEntry* owner) {
  return ActiveSession().Projects().FindObject(first, typeText, owner);
}

void AddHint(StringEntry* key, const char* resourceType, const char* element, int32_t count) {
  ActiveSession().Projects().AddHint(key, resourceType, element, count);
}

StringEntry* StringByIndex(uint32_t index) { return ActiveSession().Projects().StringByIndex(index); }

// Preorder step: first child, else next sibling, else the next sibling of the nearest ancestor
// that has one; top-level resources have no parent, so the walk ends after the last of them.
MediaObject* NextObjectInTree(const MediaObject* object) {
  if (object->children) return object->children;
  while (object) {
    if (object->next) return object->next;
    object = object->parent;
  }
  return nullptr;
}
