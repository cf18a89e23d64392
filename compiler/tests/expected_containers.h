// Container files worked out by hand from the layout, shared by the writer's
// unit tests and the process tests that build the same projects through omedia.
#pragma once
#include "container_builder.h"
#include "files.h"

// Header, characters and string table of a container whose strings follow
// "TableOfContents" and "Hints".
inline ByteBuilder ContainerStart(const std::vector<std::string>& extraStrings) {
  std::vector<std::string> strings = {"TableOfContents", "Hints"};
  strings.insert(strings.end(), extraStrings.begin(), extraStrings.end());
  const Bytes head = ContainerHead(strings);
  ByteBuilder b(true);
  b.Raw(head.data(), head.size());
  return b;
}

// No resources, no hints: 56 bytes, no table of contents.
inline Bytes EmptyProjectContainer() { return ContainerStart({}).bytes(); }

// One resource "Foo" with the Int32 1 as data: 115 bytes.
inline Bytes OneResourceContainer() {
  ByteBuilder b = ContainerStart({"Foo"});  // 20 + 23 + 24 = 67
  b.U32(0).U32(20).U32(0).U32(1);           // table of contents at 67, E = 1
  b.U32(0).U32(0).U32(2).U32(99);           // entry: no name, no owner, type 2, at 99
  b.U32(2).U32(4).U32(0).U32(1);            // the resource at 99
  return b.bytes();
}

// Strings: Mesh 2, model 3, Tex 4, Skel 5, Bone 6 (S = 40, N = 7; records from 116).
// Resource "Mesh" (owner "model", Int32 7) with child "Tex" (Int16 -2); hints
// (model, Skel, Bone) = 60 + 2 and (none, Skel, Bone) = 1, the keyed group first.
inline Bytes MeshWithChildAndHintsContainer() {
  ByteBuilder b = ContainerStart({"Mesh", "model", "Tex", "Skel", "Bone"});
  // 116: table of contents, E = 2, 48 bytes.
  b.U32(0).U32(36).U32(0).U32(2);
  b.U32(0).U32(4).U32(2).U32(220);  // resource: no name, owner model (3 + 1), Mesh, at 220
  b.U32(4).U32(0).U32(1).U32(192);  // keyed hint group: key model, Hints, at 192
  // 164: the null-key group (newest first), one pair.
  b.U32(1).U32(16).U32(0).U32(1).U32(5).U32(6).U32(1);
  // 192: the model group.
  b.U32(1).U32(16).U32(0).U32(1).U32(5).U32(6).U32(62);
  // 220: Mesh: L = 4 + 12 + 2, C = 4, data, then Tex at 236.
  b.U32(2).U32(18).U32(4).U32(7);
  b.U32(4).U32(2).U32(0).U8(0xFF).U8(0xFE);
  return b.bytes();
}
