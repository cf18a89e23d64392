// The benchmark's synthetic tube written as MD5 (om_bench_make_md5) and as
// .glb (om_bench_make_gltf) converts to DPMs that agree: the same bones,
// influences, triangles and frames. Both generators take every number from
// bench/md5/synthetic_tube.h, as the MD5 text holds it, so what may differ is
// float32 rounding in different orders of arithmetic: weights normalised to
// sum 1 (each within an ulp or two, 1.2e-7 relative), a rotation's w stored
// by the glTF file against rebuilt from x, y and z, sample times k / 24 in
// double against float32 key times (an interpolation fraction near 1e-7). A
// relative tolerance of 1e-5 leaves room for tens of such roundings; a real
// difference is far larger: one frame of the wave turns a joint by about 4e-3,
// and the tube's coordinates run from 1e-4 to 30.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "gltf_pipeline.h"

namespace {

constexpr double kRelative = 1e-5;

bool Near(double a, double b) { return std::fabs(a - b) <= kRelative * std::max(1.0, std::fabs(a)); }

// Vertices by their texture coordinates, which are unique on the tube.
std::map<std::pair<float, float>, uint32_t> VerticesByUv(const om::dpm::Mesh& mesh) {
  std::map<std::pair<float, float>, uint32_t> vertices;
  for (uint32_t v = 0; v < mesh.VertexCount(); ++v)
    vertices[{mesh.textureCoordinates[2 * v], mesh.textureCoordinates[2 * v + 1]}] = v;
  return vertices;
}

// A vertex's influences ordered by bone: equal weights may come in either order.
std::vector<om::dpm::Influence> InfluencesByBone(const om::dpm::Mesh& mesh, uint32_t v) {
  std::vector<om::dpm::Influence> list(mesh.influences.begin() + mesh.firstInfluence[v],
                                       mesh.influences.begin() + mesh.firstInfluence[v + 1]);
  std::stable_sort(list.begin(), list.end(),
                   [](const om::dpm::Influence& a, const om::dpm::Influence& b) { return a.bone < b.bone; });
  return list;
}

TEST(GltfMd5AgreementTest, BenchmarkTubeConvertsAlikeFromMd5AndGlb) {
  SKIP_WITHOUT_GLTF_PLUGIN();
#ifndef OM_GLTF_BENCH_GENERATORS
  GTEST_SKIP() << "the benchmark generators are not built (configured with OM_BUILD_BENCH=OFF)";
#endif
  ScratchDir md5Dir, gltfDir;
  // 12 rings of 8 vertices on 8 joints, 30 frames: every joint weighs some
  // vertices, and the wave is a good part of its period.
  ProcessResult made =
      RunProgram({BuiltProgram("om_bench_make_md5"), md5Dir.File("tube"), "12", "8", "8", "30"}, md5Dir.path());
  ASSERT_EQ(made.status, 0) << made.output;
  made = RunProgram({BuiltProgram("om_bench_make_gltf"), gltfDir.File("tube.glb"), "12", "8", "8", "30"},
                    gltfDir.path());
  ASSERT_EQ(made.status, 0) << made.output;

  om::dpm::Model md5;
  ASSERT_TRUE(CompileAndConvert(md5Dir.path(),
                                "importmd5mesh \"tube.md5mesh\" name : \"tube\"\n"
                                "normals name : \"tube\"\n"
                                "importmd5anim \"tube.md5anim\" \"wave\" name : \"tube\"\n",
                                &md5));
  om::dpm::Model glb;
  ASSERT_TRUE(CompileAndConvert(gltfDir.path(),
                                "importgltf \"tube.glb\" name : \"tube\" rate : 24\n"
                                "normals name : \"tube\"\n",
                                &glb));

  ASSERT_EQ(glb.bones.size(), md5.bones.size());
  for (size_t b = 0; b < md5.bones.size(); ++b) {
    EXPECT_EQ(glb.bones[b].name, md5.bones[b].name) << "bone " << b;
    EXPECT_EQ(glb.bones[b].parent, md5.bones[b].parent) << "bone " << b;
  }

  ASSERT_EQ(md5.meshes.size(), 1u);
  ASSERT_EQ(glb.meshes.size(), 1u);
  const om::dpm::Mesh& a = md5.meshes[0];
  const om::dpm::Mesh& b = glb.meshes[0];
  EXPECT_EQ(b.entry.shader, a.entry.shader);
  ASSERT_EQ(b.VertexCount(), a.VertexCount());
  const auto byUv = VerticesByUv(b);
  ASSERT_EQ(byUv.size(), b.VertexCount());
  std::vector<uint32_t> glbVertex(a.VertexCount());  // md5 vertex -> glb vertex
  for (uint32_t v = 0; v < a.VertexCount(); ++v) {
    const auto found = byUv.find({a.textureCoordinates[2 * v], a.textureCoordinates[2 * v + 1]});
    ASSERT_NE(found, byUv.end()) << "no glTF vertex has the coordinates of MD5 vertex " << v;
    glbVertex[v] = found->second;
    const auto x = InfluencesByBone(a, v);
    const auto y = InfluencesByBone(b, found->second);
    ASSERT_EQ(y.size(), x.size()) << "vertex " << v;
    for (size_t k = 0; k < x.size(); ++k) {
      SCOPED_TRACE("vertex " + std::to_string(v) + " influence " + std::to_string(k));
      EXPECT_EQ(y[k].bone, x[k].bone);
      EXPECT_PRED2(Near, x[k].weight, y[k].weight);
      for (int c = 0; c < 3; ++c) {
        EXPECT_PRED2(Near, x[k].origin[c], y[k].origin[c]) << "origin " << c;
        EXPECT_PRED2(Near, x[k].normal[c], y[k].normal[c]) << "normal " << c;
      }
    }
  }
  std::vector<std::array<uint32_t, 3>> mapped;
  for (const auto& t : TrianglesOf(a)) mapped.push_back({glbVertex[t[0]], glbVertex[t[1]], glbVertex[t[2]]});
  EXPECT_EQ(CanonicalTriangles(TrianglesOf(b)), CanonicalTriangles(mapped));

  ASSERT_EQ(glb.frames.size(), md5.frames.size());
  for (size_t f = 0; f < md5.frames.size(); ++f) {
    EXPECT_EQ(glb.frames[f].entry.name, md5.frames[f].entry.name);
    for (size_t bone = 0; bone < md5.frames[f].poses.size(); ++bone) {
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
          EXPECT_PRED2(Near, md5.frames[f].poses[bone].m[r][c], glb.frames[f].poses[bone].m[r][c])
              << "frame " << f << " bone " << bone << " row " << r << " column " << c;
        }
      }
    }
  }
}

}  // namespace
