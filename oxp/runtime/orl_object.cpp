/*
 * Implements the object model. An orlObject keeps its attached data in a doubly linked list:
 * Attach appends at the tail, and AttachedCount counts by walking from the head. The destructor
 * walks the list twice, deleting the objects in the first pass and the nodes in the second. The
 * orlObject type record is one function-local static, built on the first call to Instance().
 */
#include "orl_object.h"

#include <new>

namespace OXP {

uint32_t orlTypeInfoImplementation_orlObject::TypeNumber() const { return 0; }
const char* orlTypeInfoImplementation_orlObject::TypeName() const { return "orlObject"; }

const orlTypeInfoImplementation_orlObject& orlTypeInfoImplementation_orlObject::Instance() {
  static const orlTypeInfoImplementation_orlObject instance;
  return instance;
}

orlArbitraryData::~orlArbitraryData() = default;

orlObject::~orlObject() {
  for (Node* node = first_; node; node = node->next) delete node->object;
  Node* node = first_;
  while (node) {
    Node* next = node->next;
    delete node;
    node = next;
  }
}

bool orlObject::Attach(orlArbitraryData* data) {
  if (!data) return true;
  Node* node = new (std::nothrow) Node{last_, nullptr, data};
  if (!node) {
    delete data;
    return false;
  }
  if (last_) last_->next = node; else first_ = node;
  last_ = node;
  return true;
}

uint32_t orlObject::AttachedCount() const {
  uint32_t count = 0;
  for (Node* node = first_; node; node = node->next) ++count;
  return count;
}

}  // namespace OXP
