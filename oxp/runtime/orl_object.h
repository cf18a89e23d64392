// The library's object model: an orlObject owns a list of attached
// orlArbitraryData objects and destroys them with itself; orlTypeInfo names a
// class by number and text. Only the orlObject type record is instantiated.
#pragma once
#include <cstdint>

namespace OXP {

class orlTypeInfo {
 public:
  virtual uint32_t TypeNumber() const = 0;
  virtual const char* TypeName() const = 0;

 protected:
  ~orlTypeInfo() = default;
};

class orlTypeInfoImplementation_orlObject : public orlTypeInfo {
 public:
  uint32_t TypeNumber() const override;  // 0
  const char* TypeName() const override;  // "orlObject"
  static const orlTypeInfoImplementation_orlObject& Instance();
};

// Data of any kind that an orlObject can carry and destroys with itself.
class orlArbitraryData {
 public:
  virtual ~orlArbitraryData();
};

class orlObject {
 public:
  orlObject() = default;
  orlObject(const orlObject&) = delete;
  orlObject& operator=(const orlObject&) = delete;
  // Destroys every attached object, newest last, then frees the list nodes.
  virtual ~orlObject();
  virtual const orlTypeInfo& TypeInfo() const = 0;

  // Takes ownership of data (null is ignored). Returns false, destroying
  // data, when the list node cannot be allocated.
  bool Attach(orlArbitraryData* data);
  uint32_t AttachedCount() const;

 private:
  struct Node {
    Node* previous;
    Node* next;
    orlArbitraryData* object;
  };
  Node* first_ = nullptr;
  Node* last_ = nullptr;
};

}  // namespace OXP
