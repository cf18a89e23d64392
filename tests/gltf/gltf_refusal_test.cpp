// Files the import refuses: each bad accessor, index and reference is named
// by its JSON path and a reason after "glTF import failed"; the run ends with
// exit status 1 and writes nothing (an earlier container stays as it was).
// Every case is the two-bone quad with one animation, damaged in one place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files.h"
#include "gltf_pipeline.h"
#include "two_bone_quad.h"

namespace {

const char kEarlier[] = "an earlier container";

struct Damage {
  const char* what;
  // Adds what the damage needs (accessors) and answers the JSON edit.
  std::function<std::function<void(JsonValue&)>(gltf::Document*, const QuadAccessors&)> make;
  // Where the problem is: any of these paths is right (the accessor, or the
  // member that refers to it).
  std::vector<std::string> paths;
  // A word the reason must contain (empty: any reason).
  std::string mentions;
};

using Edit = std::function<void(JsonValue&)>;

// The quad's seven accessors and the animation's two come first: an
// accessor that a damage adds is number 9.

// The buffer view that accessor `a` uses.
size_t ViewOf(JsonValue& json, int a) {
  return static_cast<size_t>(json["accessors"][static_cast<size_t>(a)]["bufferView"].number());
}

std::vector<Damage> Damages() {
  return {
      {"elements beyond the buffer view",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) { j["accessors"][size_t(q.position)]["count"] = 1000; });
       },
       {"/accessors/0"}, ""},
      {"buffer view index out of range",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) { j["accessors"][size_t(q.position)]["bufferView"] = 99; });
       },
       {"/accessors/0/bufferView", "/accessors/0"}, ""},
      {"buffer view beyond the buffer",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) { j["bufferViews"][ViewOf(j, q.position)]["byteLength"] = 100000; });
       },
       {"/bufferViews/0"}, ""},
      {"buffer longer than its file",
       [](gltf::Document*, const QuadAccessors&) {
         return Edit([](JsonValue& j) { j["buffers"][0]["byteLength"] = 100000; });
       },
       {"/buffers/0"}, ""},
      {"stride shorter than an element",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) { j["bufferViews"][ViewOf(j, q.position)]["byteStride"] = 8; });
       },
       {"/accessors/0", "/bufferViews/0"}, ""},
      {"unknown component type",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) { j["accessors"][size_t(q.position)]["componentType"] = 5124; });
       },
       {"/accessors/0/componentType", "/accessors/0"}, ""},
      {"negative count",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) { j["accessors"][size_t(q.texcoord)]["count"] = -1; });
       },
       {"/accessors/2/count", "/accessors/2"}, ""},
      {"POSITION of two components",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) { j["accessors"][size_t(q.position)]["type"] = "VEC2"; });
       },
       {"/meshes/0/primitives/0/attributes/POSITION", "/accessors/0"}, ""},
      {"attributes of different counts",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) { j["accessors"][size_t(q.texcoord)]["count"] = 3; });
       },
       {"/meshes/0/primitives/0/attributes/TEXCOORD_0", "/meshes/0/primitives/0"}, ""},
      {"vertex index beyond the vertices",
       [](gltf::Document* d, const QuadAccessors&) {
         const int bad = d->AddAccessor("SCALAR", {0, 1, 7}, gltf::Stored(gltf::kUnsignedShort));
         return Edit([bad](JsonValue& j) { j["meshes"][0]["primitives"][0]["indices"] = bad; });
       },
       {"/meshes/0/primitives/0/indices", "/accessors/9"}, ""},
      {"indices accessor out of range",
       [](gltf::Document*, const QuadAccessors&) {
         return Edit([](JsonValue& j) { j["meshes"][0]["primitives"][0]["indices"] = 99; });
       },
       {"/meshes/0/primitives/0/indices"}, ""},
      {"float indices",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) { j["meshes"][0]["primitives"][0]["indices"] = q.texcoord; });
       },
       {"/meshes/0/primitives/0/indices"}, ""},
      {"joint index beyond the skin's joints",
       [](gltf::Document* d, const QuadAccessors&) {
         const int bad = d->AddAccessor("VEC4", {1, 0, 0, 0, 1, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0},
                                        gltf::Stored(gltf::kUnsignedByte));
         return Edit([bad](JsonValue& j) { j["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = bad; });
       },
       {"/meshes/0/primitives/0/attributes/JOINTS_0", "/accessors/9"}, ""},
      {"sparse index beyond the count",
       [](gltf::Document* d, const QuadAccessors&) {
         gltf::AccessorForm form;
         form.sparseIndices = {5};
         // Six elements written, four declared: the sparse index 5 is out of range.
         const int bad = d->AddAccessor("VEC2", {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 9, 9}, form);
         return Edit([bad](JsonValue& j) {
           j["accessors"][size_t(bad)]["count"] = 4;
           j["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = bad;
         });
       },
       {"/accessors/9/sparse/indices", "/accessors/9/sparse", "/accessors/9"}, ""},
      {"mesh out of range",
       [](gltf::Document*, const QuadAccessors&) { return Edit([](JsonValue& j) { j["nodes"][2]["mesh"] = 99; }); },
       {"/nodes/2/mesh"}, ""},
      {"skin joint out of range",
       [](gltf::Document*, const QuadAccessors&) {
         return Edit([](JsonValue& j) { j["skins"][0]["joints"][1] = 99; });
       },
       {"/skins/0/joints/1"}, ""},
      {"fewer inverse bind matrices than joints",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) { j["accessors"][size_t(q.inverseBind)]["count"] = 1; });
       },
       {"/skins/0/inverseBindMatrices", "/accessors/6"}, ""},
      {"node is its own ancestor",
       [](gltf::Document*, const QuadAccessors&) {
         return Edit([](JsonValue& j) { j["nodes"][1]["children"] = JsonValue::Numbers({0}); });
       },
       {"/nodes/1/children/0", "/nodes/0/children/0", "/nodes/0", "/nodes/1"}, ""},
      {"joint scaled unevenly",
       [](gltf::Document*, const QuadAccessors&) {
         return Edit([](JsonValue& j) { j["nodes"][1]["scale"] = JsonValue::Numbers({1, 2, 1}); });
       },
       {"/nodes/1/scale", "/nodes/1"},
       "tip"},
      {"channel node out of range",
       [](gltf::Document*, const QuadAccessors&) {
         return Edit([](JsonValue& j) { j["animations"][0]["channels"][0]["target"]["node"] = 99; });
       },
       {"/animations/0/channels/0/target/node"}, ""},
      {"channel sampler out of range",
       [](gltf::Document*, const QuadAccessors&) {
         return Edit([](JsonValue& j) { j["animations"][0]["channels"][0]["sampler"] = 9; });
       },
       {"/animations/0/channels/0/sampler"}, ""},
      {"key times of three components",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) { j["animations"][0]["samplers"][0]["input"] = q.position; });
       },
       {"/animations/0/samplers/0/input"}, ""},
      {"key times going back",
       [](gltf::Document* d, const QuadAccessors&) {
         gltf::AccessorForm form;
         form.minMax = true;
         const int bad = d->AddAccessor("SCALAR", {0, 1, 0.5}, form);
         const int values = d->AddAccessor("VEC4", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
         return Edit([bad, values](JsonValue& j) {
           j["animations"][0]["samplers"][0]["input"] = bad;
           j["animations"][0]["samplers"][0]["output"] = values;
         });
       },
       {"/animations/0/samplers/0/input", "/accessors/9"}, ""},
      {"fewer key values than key times",
       [](gltf::Document* d, const QuadAccessors&) {
         const int values = d->AddAccessor("VEC4", {0, 0, 0, 1});
         return Edit([values](JsonValue& j) { j["animations"][0]["samplers"][0]["output"] = values; });
       },
       {"/animations/0/samplers/0/output", "/animations/0/samplers/0"}, ""},
      {"unknown interpolation",
       [](gltf::Document*, const QuadAccessors&) {
         return Edit([](JsonValue& j) { j["animations"][0]["samplers"][0]["interpolation"] = "SMOOTH"; });
       },
       {"/animations/0/samplers/0/interpolation", "/animations/0/samplers/0"}, ""},
      {"required extension we do not implement",
       [](gltf::Document*, const QuadAccessors&) {
         return Edit([](JsonValue& j) {
           j["extensionsUsed"] = JsonValue::Array();
           j["extensionsUsed"].Push("EXT_made_up_compression");
           j["extensionsRequired"] = j["extensionsUsed"];
         });
       },
       {"/extensionsRequired/0"},
       "EXT_made_up_compression"},
  };
}


// An accessor whose components do not start on a multiple of their size
// (which glTF forbids) would be read shifted: it is refused at its offset.
std::vector<Damage> MisalignedAccessors() {
  return {
      {"float accessor at an odd offset",
       [](gltf::Document*, const QuadAccessors& q) {
         return Edit([q](JsonValue& j) {
           j["accessors"][size_t(q.texcoord)]["byteOffset"] = 1;
           j["bufferViews"][ViewOf(j, q.texcoord)]["byteLength"] = 36;  // room for the offset
         });
       },
       {"/accessors/2/byteOffset", "/accessors/2"}, ""},
  };
}

// Writes the quad with one animation, damaged, over an earlier container and
// runs omedia: exit status 1, the path and a reason, the container kept.
void ExpectRefusal(const Damage& damage) {
  {
    SCOPED_TRACE(damage.what);
    ScratchDir dir;
    QuadAccessors accessors;
    gltf::Document document = TwoBoneQuad({}, &accessors);
    gltf::Animation animation;
    animation.name = "turn";
    document.AddChannel(&animation, kTipNode, "rotation", {0, 1}, {0, 0, 0, 1, 0, 0, 1, 0});
    document.AddAnimation(animation);
    ASSERT_EQ(accessors.position, 0);  // the paths above count on the quad's accessor numbers
    ASSERT_EQ(accessors.texcoord, 2);
    ASSERT_EQ(accessors.inverseBind, 6);
    const Edit edit = damage.make(&document, accessors);
    ASSERT_TRUE(gltf::WriteDocument(document, dir.File("quad.gltf"), gltf::Layout::kGltfWithBin, edit));
    ASSERT_TRUE(WriteFileText(dir.File("model.omdl"), kEarlier));

    const ProcessResult run = Compile(dir.path(), "importgltf \"quad.gltf\" name : \"quad\"\n");
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string head = "glTF import failed\n       quad.gltf: ";
    const size_t at = run.output.find(head);
    ASSERT_NE(at, std::string::npos) << run.output;
    const size_t end = run.output.find('\n', at + head.size());
    const std::string detail = run.output.substr(at + head.size(), end - at - head.size());
    bool named = false;
    for (const std::string& path : damage.paths) {
      // The path, then ": " and a reason.
      named = named || (detail.compare(0, path.size() + 2, path + ": ") == 0 && detail.size() > path.size() + 2);
    }
    EXPECT_TRUE(named) << "detail line \"" << detail << "\" names none of the expected paths, first "
                       << damage.paths[0];
    if (!damage.mentions.empty()) {
      EXPECT_NE(detail.find(damage.mentions), std::string::npos) << detail;
    }
    Bytes kept;
    ASSERT_TRUE(ReadFileBytes(dir.File("model.omdl"), &kept));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), kEarlier);
  }
}

TEST(GltfRefusalTest, EachDamageIsNamedByItsPath) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  for (const Damage& damage : Damages()) ExpectRefusal(damage);
}

TEST(GltfRefusalTest, MisalignedAccessorsAreRefused) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  for (const Damage& damage : MisalignedAccessors()) ExpectRefusal(damage);
}

// Damaged container files, before any JSON path exists: the reason names the file.
TEST(GltfRefusalTest, DamagedFilesAreRefused) {
  SKIP_WITHOUT_GLTF_PLUGIN();
  const Bytes glb = gltf::GlbBytes(TwoBoneQuad().ToJson(), TwoBoneQuad().Binary());
  const std::string json = TwoBoneQuad().ToJson().Dump();
  struct Case {
    const char* what;
    std::string file;
    Bytes bytes;
  };
  const Case cases[] = {
      {"glb cut short", "quad.glb", Bytes(glb.begin(), glb.begin() + static_cast<long>(glb.size() / 2))},
      {"glb with a wrong version", "quad.glb",
       [&] {
         Bytes b = glb;
         b[4] = 1;
         return b;
       }()},
      {"glb header only", "quad.glb", Bytes(glb.begin(), glb.begin() + 12)},
      {"JSON cut short", "quad.gltf", Bytes(json.begin(), json.begin() + static_cast<long>(json.size() / 2))},
      {"empty file", "quad.gltf", Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File(c.file), c.bytes));
    const ProcessResult run = Compile(dir.path(), "importgltf \"" + c.file + "\" name : \"quad\"\n");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("glTF import failed\n       " + c.file + ": "), std::string::npos) << run.output;
    EXPECT_FALSE(FileExists(dir.File("model.omdl")));
  }
}

}  // namespace
