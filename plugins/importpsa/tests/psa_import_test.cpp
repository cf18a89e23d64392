// The importpsa command run in-process against the compiler's project model:
// whole resource data worked out by hand from the AX3FrameAnimation layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "compiler_session.h"
#include "host_services.h"
#include "import_psa_command.h"
#include "om_fatal.h"
#include "om_schema.h"
#include "project_model.h"
#include "psa_file_builder.h"

namespace {

class ImportPsaTest : public ::testing::Test {
 protected:
  void SetUp() override { project_ = StartProject(); }

  // Runs `importpsa "<file>"` followed by the option words given (Word and
  // ":" tokens), returning what it printed; `failed` tells whether it ended the process.
  std::string Import(const Bytes& psa, const std::vector<std::string>& options, bool* failed = nullptr) {
    path_ = scratch_.File("anims.psa");
    EXPECT_TRUE(WriteFileBytes(path_, psa));
    texts_ = options;
    texts_.push_back("");
    std::vector<Token> tokens = {Token{String, 2, 0, 0, path_.data()}};
    for (size_t i = 0; i < options.size(); ++i) {
      TokenType type = texts_[i] == ":" ? Punctuation : Word;
      tokens.push_back(Token{type, 2, 0, 0, texts_[i].data()});
    }
    tokens.push_back(Token{End, 0, 0, 0, texts_.back().data()});
    bool ended = false;
    ::testing::internal::CaptureStdout();
    try {
      ImportPsaCommand(HostServiceTable(), project_, tokens.data());
    } catch (const OmExitRequest& request) {
      ended = true;
      EXPECT_EQ(request.status, 1);
    }
    if (failed) *failed = ended;
    else EXPECT_FALSE(ended);
    return ::testing::internal::GetCapturedStdout();
  }

  int32_t Hint(const char* element) {
    for (const HintGroup* group = project_->hintGroups; group; group = group->next) {
      if (group->key) continue;
      for (const HintPair* pair = group->pairs; pair; pair = pair->next) {
        if (std::string(pair->resourceType->text) == kTypeFrameAnimation && std::string(pair->element->text) == element)
          return pair->count;
      }
    }
    return -1;
  }

  static Bytes Data(const MediaObject* object) { return Bytes(object->data.bytes, object->data.bytes + object->data.size); }

  ScratchDir scratch_;
  std::string path_;
  std::vector<std::string> texts_;
  MediaProject* project_ = nullptr;
  const OmExitHandlerScope throwing_{OmThrowingExitHandler};  // fatal exits unwind
  ScopedSession session_;                                     // the project model the command fills
};

// Two bones over two frames: the root moves in z, the child turns about x.
PsaFileBuilder TwoBoneWalk() {
  PsaFileBuilder file;
  file.bones = {"root", "child"};
  TestAnimation walk;
  walk.name = "walk";
  walk.frameCount = 2;
  walk.boneCount = 2;
  walk.keys = {Key(1, 2, 3), Key(4, 5, 6), Key(1, 2, 3.5f), Key(4, 5, 6, 0.6f, 0, 0, 0.8f)};
  file.animations = {walk};
  return file;
}

// The header and base poses shared by both levels. String indices: 2
// AX3FrameAnimation, 3 walk, 4 Frame, 5 BoneBinding, 6 root, 7 Float32, 8 SInt16,
// 9 child. Stored rotations: the root's y and the child's x, y, z are negated,
// so zeros become -0.0 (80000000).
void HeaderAndRootBase(ByteBuilder* b) {
  b->U32(0).U32(2).U32(2).F32(30.0f);
  b->U32(7).F32(1).F32(2).F32(3).U32(0).U32(0x80000000).U32(0).F32(1);
}
void ChildBase(ByteBuilder* b) { b->U32(10).F32(4).F32(5).F32(6).U32(0x80000000).U32(0x80000000).U32(0x80000000).F32(1); }

TEST_F(ImportPsaTest, WritesFloatTracksWithoutCompression) {
  std::string output = Import(TwoBoneWalk().Build(), {});
  EXPECT_EQ(output, "   --- Import PSA\n       Input: " + path_ + "\n");
  const MediaObject* animation = project_->resources;
  ASSERT_NE(animation, nullptr);
  EXPECT_STREQ(animation->type->text, kTypeFrameAnimation);
  EXPECT_STREQ(animation->name->text, "walk");
  EXPECT_EQ(animation->owner, nullptr);
  EXPECT_EQ(animation->next, nullptr);

  ByteBuilder expected(true);
  HeaderAndRootBase(&expected);
  expected.U32(0x3B).F32(3).F32(1).F32(3.5f).F32(1);  // z and w per frame
  ChildBase(&expected);
  expected.U32(0x37).U32(0x80000000).F32(1).F32(-0.6f).F32(0.8f);  // x and w per frame
  EXPECT_EQ(Data(animation), expected.bytes());
  EXPECT_EQ(Hint(kHintFrame), 2);
  EXPECT_EQ(Hint(kHintBoneBinding), 2);
  EXPECT_EQ(Hint(kHintFloat32), 8);
  EXPECT_EQ(Hint(kHintSInt16), 0);
}

TEST_F(ImportPsaTest, WritesInt16RotationsAtHighCompression) {
  std::string output = Import(TwoBoneWalk().Build(), {"compression", ":", "high"});
  EXPECT_EQ(output, "   --- Import PSA\n       Input: " + path_ + "\n       Compression set to high\n");
  ByteBuilder expected(true);
  HeaderAndRootBase(&expected);
  expected.U32(0xFB).F32(3).F32(3.5f);
  ChildBase(&expected);
  expected.U32(0xF7).U16(0).U16(0xB334);  // -0.6 * 32767 = -19660.2 -> -19660
  EXPECT_EQ(Data(project_->resources), expected.bytes());
  EXPECT_EQ(Hint(kHintFloat32), 2);
  EXPECT_EQ(Hint(kHintSInt16), 2);
}

// The config beside the PSA removes the root's position and the child's
// rotation: those parts are flagged constant and taken from the bind pose
// (0x100, 0x200), and nothing of them is stored per frame.
TEST_F(ImportPsaTest, MarksTheTracksItsConfigRemoves) {
  ASSERT_TRUE(WriteFileText(scratch_.File("anims.config"), "[RemoveTracks]\nwalk.0=trans\nwalk.1=rot\n"));
  std::string output = Import(TwoBoneWalk().Build(), {});
  EXPECT_EQ(output, "   --- Import PSA\n       Input: " + path_ + "\n       Track config: " +
                        scratch_.File("anims.config") + " removes 2 of 2 tracks\n");
  ByteBuilder expected(true);
  HeaderAndRootBase(&expected);
  expected.U32(0x13F).F32(1).F32(1);  // w per frame
  ChildBase(&expected);
  expected.U32(0x27F);
  EXPECT_EQ(Data(project_->resources), expected.bytes());
  EXPECT_EQ(Hint(kHintFloat32), 2);
  EXPECT_EQ(Hint(kHintSInt16), 0);
}

TEST_F(ImportPsaTest, StoresWOfTwoAsOneAfterTheBasePose) {
  PsaFileBuilder file;
  file.bones = {"root"};
  TestAnimation spin;
  spin.name = "spin";
  spin.frameCount = 2;
  spin.keys = {Key(0, 0, 0, 0.5f, 0, 0, 2), Key(0, 0, 0, 0.25f, 0, 0, 2)};
  file.animations = {spin};
  Import(file.Build(), {});
  // Strings: 2 AX3FrameAnimation, 3 spin, 4 Frame, 5 BoneBinding, 6 root.
  ByteBuilder expected(true);
  expected.U32(0).U32(2).U32(1).F32(30.0f);
  expected.U32(7).F32(0).F32(0).F32(0).F32(0.5f).U32(0x80000000).U32(0).F32(2);
  expected.U32(0x37).F32(0.5f).F32(1).F32(0.25f).F32(1);
  EXPECT_EQ(Data(project_->resources), expected.bytes());
}

TEST_F(ImportPsaTest, OneResourcePerAnimationInFileOrder) {
  PsaFileBuilder file = TwoBoneWalk();
  file.animations.push_back(file.animations[0]);
  file.animations[1].frameRate = -5.0f;  // written as it is
  file.animations.push_back(file.animations[0]);
  file.animations[2].name = "run";
  file.animations[2].frameCount = 1;
  file.animations[2].keys.resize(2);
  Import(file.Build(), {"compression"});
  std::vector<std::string> names;
  for (const MediaObject* r = project_->resources; r; r = r->next) names.push_back(r->name->text);
  EXPECT_EQ(names, (std::vector<std::string>{"walk", "walk", "run"}));
  EXPECT_EQ(project_->resources->name, project_->resources->next->name);
  EXPECT_EQ(GetF32BE(Data(project_->resources->next), 12), -5.0f);
  EXPECT_EQ(Hint(kHintFrame), 5);
  EXPECT_EQ(Hint(kHintBoneBinding), 6);
  // Level low, single frame: flags 0x7F for both bones and empty frame records.
  Bytes run = Data(project_->resources->next->next);
  EXPECT_EQ(run.size(), 16u + 2 * (4 + 28 + 4));
  EXPECT_EQ(GetU32BE(run, 16 + 32), 0x7Fu);
  EXPECT_EQ(GetU32BE(run, 16 + 36 + 32), 0x7Fu);
}

TEST_F(ImportPsaTest, NothingIsWrittenWhenReadingFails) {
  PsaFileBuilder file = TwoBoneWalk();
  file.keyRecordSize = 28;
  bool failed = false;
  std::string output = Import(file.Build(), {}, &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(output, "   --- Import PSA\n       Input: " + path_ + "\nPSA parse failed: 146\n       " + path_ +
                        ": chunk 4 ANIMKEYS has records of 28 bytes, expected 32\n");
  EXPECT_EQ(project_->resources, nullptr);
  EXPECT_EQ(project_->hintGroups, nullptr);
}

}  // namespace
