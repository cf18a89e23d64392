// Pieces shared by the mesh group loader: the iterators that visit
// TriangleMesh resources and their Texture children, and the checks that
// keep counts from the file within the data that carries them.
#pragma once
#include <cstdint>

#include "mesh_group.h"
#include "om_vector_schema.h"
#include "orl_media_container.h"

namespace ORVA {

// Reads count records of three floats (x, y, z) into out as (x, y, z, w),
// after checking that they are there (a failure names `what` and `countAt`,
// where the count was read, or the records begin when the count comes from
// elsewhere).
void ReadVector3Records(OXP::orlMemReader& data, uint32_t count, float w, OXP::orlVector<Vector4>& out,
                        const char* what, const om::Where& countAt);

// Loads one Mesh per visited TriangleMesh, in visiting order.
class ovSKNMeshLoaderIterator : public OXP::orlResourceIterator {
 public:
  ovSKNMeshLoaderIterator(MeshGroup* group, uint32_t flags, uint64_t dataBudget)
      : loaded(0), flags(flags), group(group), dataBudget_(dataBudget) {}
  void Visit(OXP::orlMediaContainer& container, OXP::orlStringRef name, OXP::orlResourceCursor cursor) override;

  uint32_t loaded;
  uint32_t flags;
  MeshGroup* group;

 private:
  // Vertex and triangle bytes still allowed: a table of contents that names
  // one mesh many times cannot multiply the memory a file can claim.
  uint64_t dataBudget_;
};

// Fills the texture layers of one mesh from its Texture children, in order.
class ovSKNMeshTextureLoadIterator : public OXP::orlResourceIterator {
 public:
  ovSKNMeshTextureLoadIterator(TextureLayer* firstLayer, uint32_t layerCount, Mesh* mesh,
                               const CompressedNormal* compressedNormals, uint32_t flags)
      : nextLayer(firstLayer), mesh(mesh), compressedNormals(compressedNormals), flags(flags), done(false),
        layersLeft_(layerCount) {}
  void Visit(OXP::orlMediaContainer& container, OXP::orlStringRef name, OXP::orlResourceCursor cursor) override;

  TextureLayer* nextLayer;
  Mesh* mesh;
  const CompressedNormal* compressedNormals;  // none unless the mesh had CompressedNormals
  uint32_t flags;
  bool done;

 private:
  uint32_t layersLeft_;
};

}  // namespace ORVA
