/*
 * Answers which models a container holds and narrows loading to one of them. Entries are walked
 * through the table of contents, and a type test plus the entry's name or owner picks a model's
 * resources. Animations are matched by the skeleton name at the start of their data instead. A
 * null model falls back to the container's own first-record and per-type walks. The lookups let
 * the library's exceptions through; ListModels and KeepAnimationsOf catch them and answer false.
 */
#include "container_models.h"

#include <algorithm>
#include <new>
#include <string>

#include "om_schema.h"

namespace ORVA {

namespace {

std::string NameOf(const OXP::orlStringRef& ref) {
  // An absent name becomes "", so it matches the empty model name.
  return ref.IsAbsent() ? std::string() : std::string(ref.pointer, ref.length);
}

bool TypeIs(const OXP::orlStringRef& type, const char* name) { return OXP::orlString(name).Equals(type); }

// Calls onEntry(name, owner, type, cursor) for every table of contents entry.
template <typename OnEntry>
void ForEachEntry(OXP::orlMediaContainer& container, OnEntry onEntry) {
  // Adapts the library's virtual visitor to any callable; it holds onEntry by reference, which
  // lives until ForEachEntry returns after the walk.
  class Adapter : public OXP::orlEntryIterator {
   public:
    explicit Adapter(OnEntry& onEntry) : onEntry_(onEntry) {}
    void Visit(OXP::orlMediaContainer&, OXP::orlStringRef name, OXP::orlStringRef owner, OXP::orlStringRef type,
               OXP::orlResourceCursor cursor) override {
      onEntry_(name, owner, type, cursor);
    }

   private:
    OnEntry& onEntry_;
  } adapter(onEntry);
  container.ForEachEntry(adapter);
}

// The model an animation belongs to: its skeleton name, "" for none.
std::string AnimationModel(OXP::orlResourceCursor cursor) {
  OXP::orlMemReader data = cursor.ParseHeader();
  // Reads only the first field of the animation's header, the optional skeleton name; an absent
  // one gives "".
  return NameOf(data.ReadOptionalStringRef());
}

}  // namespace

bool ListModels(const uint8_t* bytes, uint32_t size, std::vector<std::string>* models) {
  try {
    OXP::orlMediaContainer container;
    container.Open(OXP::orlMemReader(bytes, size));
    std::vector<std::string> found;
    ForEachEntry(container, [&](OXP::orlStringRef name, OXP::orlStringRef owner, OXP::orlStringRef type,
                                OXP::orlResourceCursor) {
      std::string model;
      // Skeletons and point sets name their model directly, while mesh sections carry it as their
      // owner, so a model made only of meshes is still listed.
      if (TypeIs(type, kTypeSkeleton) || TypeIs(type, kType3DPoints))
        model = NameOf(name);
      else if (TypeIs(type, kTypeTriangleMesh))
        model = NameOf(owner);
      else
        return;
      // The linear search keeps first-seen order and each name once; e.g. entries hero, hero, ""
      // list as hero, "".
      if (std::find(found.begin(), found.end(), model) == found.end()) found.push_back(model);
    });
    *models = std::move(found);
    return true;
  } catch (const OXP::orlException&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

OXP::orlResourceCursor FindModelResource(OXP::orlMediaContainer& container, const char* typeName, const char* model) {
  if (!model) return container.FindFirstRecord(OXP::orlString(typeName));
  OXP::orlResourceCursor found;
  ForEachEntry(container, [&](OXP::orlStringRef name, OXP::orlStringRef, OXP::orlStringRef type,
                              OXP::orlResourceCursor cursor) {
    // Only the first match is kept; later entries of the same type and name are ignored.
    if (!found.IsFound() && TypeIs(type, typeName) && NameOf(name) == model) found = cursor;
  });
  return found;
}

void ForEachModelResource(OXP::orlMediaContainer& container, const char* typeName, const char* model,
                          OXP::orlResourceIterator& iterator) {
  if (!model) {
    container.ForEachResource(OXP::orlString(typeName), OXP::orlString(), iterator);
    return;
  }
  ForEachEntry(container, [&](OXP::orlStringRef name, OXP::orlStringRef owner, OXP::orlStringRef type,
                              OXP::orlResourceCursor cursor) {
    // Meshes are matched by owner, not name, so every section of the model is visited in table of
    // contents order.
    if (TypeIs(type, typeName) && NameOf(owner) == model) iterator.Visit(container, name, cursor);
  });
}

bool KeepAnimationsOf(const uint8_t* bytes, uint32_t size, const std::string& model, AnimationPack& pack,
                      om::Error* error) {
  std::vector<bool> keep;
  try {
    OXP::orlMediaContainer container;
    container.Open(OXP::orlMemReader(bytes, size));
    ForEachEntry(container, [&](OXP::orlStringRef, OXP::orlStringRef, OXP::orlStringRef type,
                                OXP::orlResourceCursor cursor) {
      if (!TypeIs(type, kTypeFrameAnimation)) return;
      const std::string owner = AnimationModel(cursor);
      // An animation without a skeleton name belongs to no model and is kept for every model.
      keep.push_back(owner.empty() || owner == model);
    });
    // The pack was loaded from the same entries, one animation each.
    if (keep.size() != pack.Count())
      throw OXP::orlMalformedDataException(container.Records().Here(),
                                           "the table of contents lists " + std::to_string(keep.size()) +
                                               " animations, " + std::to_string(pack.Count()) + " were loaded");
    // Compacts in place: kept pointers slide to the front in order and the others are deleted.
    // E.g. keep = {1,0,1} deletes slot 1's animation and moves slot 2 into slot 1.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < pack.Count(); ++i) {
      if (keep[i]) {
        pack.sequences[kept++] = pack.sequences[i];
      } else {
        delete pack.sequences[i];
      }
    }
    // The slots past the kept ones hold no animation of their own any more.
    for (uint32_t i = kept; i < pack.Count(); ++i) pack.sequences[i] = nullptr;
    pack.sequences.Resize(kept);
  } catch (const OXP::orlException& failure) {
    *error = failure.ToError();
    return false;
  } catch (const std::bad_alloc&) {
    *error = OXP::orlVectorAllocationException().ToError();
    return false;
  }
  return true;
}

}  // namespace ORVA
