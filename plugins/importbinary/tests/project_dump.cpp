/*
 * Renders a project as short strings for test comparisons: DumpResources walks the resource tree
 * recursively through sibling and child links, and DumpHints flattens each hint group's pairs
 * under that group's key.
 */
#include "project_dump.h"

#include <cstdio>

#include "om_project.h"

namespace {

// Quoted text of an interned string, or "-" when there is none.
std::string EntryText(const StringEntry* entry) {
  return entry ? "\"" + std::string(entry->text) + "\"" : "-";
}

// Two lowercase hex digits per byte; pair holds two digits and the terminator.
std::string HexBytes(const DataBuffer& data) {
  std::string text;
  char pair[3];
  for (uint32_t i = 0; i < data.size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", data.bytes[i]);
    text += pair;
  }
  return text;
}

// Siblings joined by "; ", each followed by its data and then, recursively, its children in
// braces.
std::string DumpObjects(const MediaObject* first) {
  std::string text;
  for (const MediaObject* object = first; object; object = object->next) {
    if (!text.empty()) text += "; ";
    text += std::string(object->type->text) + "(" + EntryText(object->name) + "," + EntryText(object->owner) + ")";
    if (object->data.size) text += " " + HexBytes(object->data);
    if (object->children) text += " { " + DumpObjects(object->children) + " }";
  }
  return text;
}

}  // namespace

std::string DumpResources(const MediaProject* project) { return DumpObjects(project->resources); }

std::string DumpHints(const MediaProject* project) {
  std::string text;
  for (const HintGroup* group = project->hintGroups; group; group = group->next) {
    for (const HintPair* pair = group->pairs; pair; pair = pair->next) {
      if (!text.empty()) text += "; ";
      // A group without a key prints "-", and the count goes through std::to_string.
      text += (group->key ? std::string(group->key->text) : std::string("-")) + ":" + pair->resourceType->text + "/" +
              pair->element->text + "=" + std::to_string(pair->count);
    }
  }
  return text;
}
