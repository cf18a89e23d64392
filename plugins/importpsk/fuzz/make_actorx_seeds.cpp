// Writes the fuzz seeds of every ActorX file variant the importers read into
// <fuzz data>/importpsk and <fuzz data>/importpsa, with the shared writer:
//   om_make_actorx_seeds tests/data/fuzz
#include <cstdio>
#include <string>

#include "actorx_writer.h"

namespace {

using om::actorx::kPsaAfterBones;
using om::actorx::kPsaAfterHeader;
using om::actorx::kPsaAfterInfo;
using om::actorx::kPsaAfterKeys;
using om::actorx::kPskBoneChunk;
using om::actorx::kPskColorChunk;
using om::actorx::kPskExtraUvChunk;
using om::actorx::kPskFaceChunk;
using om::actorx::kPskMaterialChunk;
using om::actorx::kPskMorphDataChunk;
using om::actorx::kPskMorphInfoChunk;
using om::actorx::kPskNormalChunk;
using om::actorx::kPskOtherChunk;
using om::actorx::kPskPointChunk;
using om::actorx::kPskWedgeChunk;
using om::actorx::kPskWeightChunk;
using om::actorx::PsaFile;
using om::actorx::PsaFileBytes;
using om::actorx::PskFaceLayout;
using om::actorx::PskFile;
using om::actorx::PskFileBytes;
using om::actorx::PskWedgeLayout;

// Any failed write clears this flag. The remaining seeds are still written, and main then returns
// 1.
bool g_ok = true;

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // A failed fclose also counts as a failed write, since buffered bytes may not have reached the
  // file.
  if (f && std::fclose(f) != 0) written = false;
  if (!written) {
    std::printf("Could not write %s\n", path.c_str());
    g_ok = false;
  }
}

// Two triangles over two materials, two bones, one point with two weights.
PskFile Quad() {
  PskFile f;
  // Four points with four wedges that refer to them, and two faces, one per material.
  f.points = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
  f.wedges = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 1, 1}, {3, 0, 1, 0}};
  f.faces = {{{0, 1, 2}, 0}, {{0, 2, 3}, 1}};
  f.materials = {"skin", "cloth"};
  // The four-component value 0, 0, 0.6, 0.8 has length 1.
  f.bones = {{"Root", -1, {0, 0, 0, 1}, {0, 0, 0}}, {"Tip", 0, {0, 0, 0.6f, 0.8f}, {0, 1, 0}}};
  f.weights = {{0.5f, 0, 0}, {0.5f, 0, 1}, {1.0f, 1, 1}, {1.0f, 2, 0}, {1.0f, 3, 0}};
  return f;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("Usage: om_make_actorx_seeds <fuzz data directory>\n");
    return 1;
  }
  // Both paths end in '/'. fopen creates no folders, so a missing folder shows up as a failed
  // Save.
  std::string psk = std::string(argv[1]) + "/importpsk/", psa = std::string(argv[1]) + "/importpsa/";
  {
    PskFile f = Quad();
    // Besides plain unit normals, the list holds one of length 2, one of length 0 and one that is
    // not axis-aligned.
    f.normals = {{0, 0, -1}, {0, 0, -2}, {0, 0, 0}, {1, 1, -1}};
    f.colors = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 9}};
    f.extraUvs = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    f.morphChunks = true;
    f.morphTargets = 1;
    f.morphDeltas = 2;
    // Every one of the eleven chunk kinds is written, in this order.
    f.order = {kPskPointChunk,  kPskWedgeChunk, kPskFaceChunk,    kPskMaterialChunk,  kPskNormalChunk,   kPskBoneChunk,
               kPskWeightChunk, kPskColorChunk, kPskExtraUvChunk, kPskMorphInfoChunk, kPskMorphDataChunk};
    Save(psk + "extractor_order.psk", PskFileBytes(f));
  }
  {
    PskFile f = Quad();
    // Six chunks with the points last, so weights, faces and wedges come before the points they
    // refer to.
    f.order = {kPskWeightChunk, kPskBoneChunk, kPskMaterialChunk, kPskFaceChunk, kPskWedgeChunk, kPskPointChunk};
    Save(psk + "reverse_order.psk", PskFileBytes(f));
  }
  {
    PskFile f = Quad();
    // Every wedge gets the same nonzero padding value.
    for (auto& w : f.wedges) w.padding = 0xBEEF;
    Save(psk + "junk_padding.psk", PskFileBytes(f));
  }
  {
    PskFile f = Quad();
    f.wedgeLayout = PskWedgeLayout::kExtended;
    f.faceLayout = PskFaceLayout::kWide;
    // Four equal unit normals, one for each point.
    f.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    Save(psk + "extended_wide_faces.psk", PskFileBytes(f));
  }
  {
    PskFile f = Quad();
    // A chunk with an id the readers do not know, placed between the point and wedge chunks.
    f.others = {{"SOMETHNG", 7, 3}};
    f.order = {kPskPointChunk,    kPskOtherChunk, kPskWedgeChunk, kPskFaceChunk,
               kPskMaterialChunk, kPskBoneChunk,  kPskWeightChunk};
    Save(psk + "unknown_chunk.psk", PskFileBytes(f));
  }
  {
    PskFile f = Quad();
    // The file has no weight chunk at all.
    f.weightChunk = false;
    Save(psk + "no_weight_chunk.psk", PskFileBytes(f));
  }
  {
    PskFile f = Quad();
    // A single weight entry, so most of the four points have no weight.
    f.weights = {{1.0f, 2, 1}};
    Save(psk + "partly_weighted.psk", PskFileBytes(f));
  }
  {
    PskFile f = Quad();
    f.others = {{"TRAILER", 16, 4}};
    auto b = PskFileBytes(f);
    // Cutting 5 bytes ends the file inside the trailing chunk.
    b.resize(b.size() - 5);
    Save(psk + "trailing_chunk_cut.psk", b);
  }
  PsaFile a;
  a.bones = {"root", "child"};
  // One animation with four keys for the two bones, each key giving a position and then a unit
  // rotation.
  a.animations = {{"walk",
                   30.0f,
                   2,
                   {{{0, 0, 0}, {0, 0, 0, 1}},
                    {{1, 0, 0}, {0, 0, 0.6f, -0.8f}},
                    {{0, 0, 1}, {0, 0, 0, 1}},
                    {{1, 0, 0}, {0.6f, 0, 0, 0.8f}}}}};
  {
    PsaFile f = a;
    f.others[kPsaAfterHeader] = {{"NOTES", 1, 5}};
    f.others[kPsaAfterBones] = {{"BONEXTRA", 4, 2}};
    // Unknown chunks go after the header, after the bones and after the info.
    f.others[kPsaAfterInfo] = {{"GROUPS", 8, 1}};
    Save(psa + "unknown_chunks.psa", PsaFileBytes(f));
  }
  {
    PsaFile f = a;
    // One scale per key, with the second key's y set to 2.
    f.scaleKeys = {{{1, 1, 1}}, {{1, 2, 1}}, {{1, 1, 1}}, {{1, 1, 1}}};
    f.others[kPsaAfterKeys] = {{"CURVES", 12, 2}};
    Save(psa + "scale_keys.psa", PsaFileBytes(f));
  }
  {
    PsaFile f = a;
    f.others[kPsaAfterKeys] = {{"CURVES", 12, 2}};
    auto b = PsaFileBytes(f);
    // Cutting 3 bytes ends the file inside the chunk after the keys.
    b.resize(b.size() - 3);
    Save(psa + "trailing_chunk_cut.psa", b);
  }
  return g_ok ? 0 : 1;
}
