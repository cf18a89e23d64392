/*
 * Turns glTF animations into fixed-rate tables of bone poses for the model. SampleAnimations
 * builds one AnimationSampler and runs it over every animation in order. Per animation the sampler
 * reads and checks the channels, finds the time range and frame count, and bounds the work by the
 * input size. Then, frame by frame, it samples the channels into node poses, computes world
 * transforms for the needed nodes and converts them to parent-relative bone poses with
 * RelativePosesInto. Key times are cached by input accessor, while the used names and the one-time
 * skip warnings are shared across all animations of the sampler.
 */
#include "gltf_animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "gltf_accessor.h"
#include "gltf_error.h"
#include "gltf_scene.h"

namespace {

// One target of an animation, with the state the forward key search carries from frame to frame.
struct SampledChannel {
  uint32_t node;
  GltfPath path;
  GltfInterpolation interpolation;
  const std::vector<double>* times;  // the sampler's key times, increasing
  AccessorReader values;  // per key: the value, or for CUBICSPLINE in-tangent, value, out-tangent
  size_t key = 0;         // the key found for the last time sampled, where the next search starts
};

// The value (3 or 4 components) of the channel at time t. Frames are sampled
// at increasing times, so the key is searched forward from the last one found
// and a whole animation walks each channel's keys once.
void SampleChannel(SampledChannel* channel, double t, double* out) {
  // 3 for translation and 4 for rotation; the scratch arrays below hold at most 4.
  const uint32_t n = channel->values.Components();
  const std::vector<double>& times = *channel->times;
  const bool cubic = channel->interpolation == GltfInterpolation::kCubicSpline;
  // CUBICSPLINE stores three elements per key: part 0 in-tangent, 1 value, 2 out-tangent, so key
  // 2's value is element 7. Other interpolations ignore part.
  auto value = [&](size_t key, int part, double* element) {
    channel->values.Element(cubic ? key * 3 + static_cast<size_t>(part) : key, element);
  };
  const size_t keys = times.size();
  // Before the first key, or with a single key, the first value holds.
  if (t <= times.front() || keys == 1) {
    value(0, 1, out);
    return;
  }
  // From the last key on, the last value holds; past this point t lies strictly inside the key
  // range.
  if (t >= times.back()) {
    value(keys - 1, 1, out);
    return;
  }
  // Key i with times[i] <= t < times[i + 1]; the two times differ. The last
  // key is after t, so the search stops before it.
  size_t i = channel->key;
  // A time before the cached key restarts the search from the beginning.
  if (times[i] > t) i = 0;
  while (times[i + 1] <= t) ++i;
  channel->key = i;
  const double span = times[i + 1] - times[i];
  // u runs from 0 up to but not including 1; for keys at 1 s and 2 s, t = 1.25 gives u = 0.25.
  const double u = (t - times[i]) / span;
  const bool rotation = channel->path == GltfPath::kRotation;
  // STEP holds key i's value until the next key.
  if (channel->interpolation == GltfInterpolation::kStep) {
    value(i, 1, out);
  } else if (channel->interpolation == GltfInterpolation::kLinear) {
    double a[4], b[4];
    value(i, 1, a);
    value(i + 1, 1, b);
    // Rotations are spherically interpolated between the two normalized quaternions instead of
    // component by component.
    if (rotation) {
      const Quat q = Slerp(Normalized(Quat{a[0], a[1], a[2], a[3]}), Normalized(Quat{b[0], b[1], b[2], b[3]}), u);
      out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
    } else {
      for (uint32_t c = 0; c < n; ++c) out[c] = a[c] + (b[c] - a[c]) * u;
    }
  } else {
    // Cubic Hermite basis, with the tangents scaled by the key span. At u = 0 only h00 is
    // non-zero, giving v0; at u = 1 only h01 is, giving v1.
    const double u2 = u * u, u3 = u2 * u;
    const double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    double v0[4], b0[4], v1[4], a1[4];
    value(i, 1, v0);
    value(i, 2, b0);  // out-tangent of key i
    value(i + 1, 1, v1);
    value(i + 1, 0, a1);  // in-tangent of key i + 1
    for (uint32_t c = 0; c < n; ++c) out[c] = h00 * v0[c] + h10 * span * b0[c] + h01 * v1[c] + h11 * span * a1[c];
  }
  // Whatever the interpolation, a rotation leaves as a unit quaternion.
  if (rotation) {
    const Quat q = Normalized(Quat{out[0], out[1], out[2], out[3]});
    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
  }
}

class AnimationSampler {
 public:
  // Bones without a node add nothing. The needed nodes and their order come from the bones' nodes
  // and every ancestor, computed once for all animations.
  AnimationSampler(const GltfDocument& document, const GltfBufferSet& buffers, const GltfSkeleton& skeleton,
                   const AxesMapping& axes, double rate, uint64_t inputBytes, GltfModel* model)
      : document_(document), buffers_(buffers), skeleton_(skeleton), axes_(axes), rate_(rate), inputBytes_(inputBytes),
        model_(model) {
    std::vector<uint32_t> boneNodes;
    for (int32_t node : skeleton.boneNode) {
      if (node >= 0) boneNodes.push_back(static_cast<uint32_t>(node));
    }
    order_ = WithAncestorsTopDown(document, boneNodes);
    needed_.assign(document.nodes.size(), false);
    for (uint32_t node : order_) needed_[node] = true;
    // Rest poses of every node; each animation starts from a copy, so nodes no channel moves keep
    // them.
    rest_ = RestPoses(document);
  }

  void Sample(uint32_t index);

 private:
  std::vector<SampledChannel> ReadChannels(uint32_t index);

  const GltfDocument& document_;
  const GltfBufferSet& buffers_;
  const GltfSkeleton& skeleton_;
  const AxesMapping& axes_;
  double rate_;
  uint64_t inputBytes_;
  GltfModel* model_;
  std::vector<uint32_t> order_;  // the bones' nodes and their ancestors, top-down
  // Indexed by node: true for the nodes in order_, the only ones whose channels are kept.
  std::vector<bool> needed_;
  std::vector<NodePose> rest_;
  std::set<std::string> names_;  // of the animations so far
  // Key times by input accessor: exporters often give every channel the same
  // input, which is then read and checked once.
  std::map<uint32_t, std::vector<double>> keyTimes_;
  // Each skip warning is given once per sampler, across all of its animations.
  bool warnedScale_ = false;
  bool warnedWeights_ = false;
};

// Builds the channels of one animation, reading each sampler's key times and, for translation and
// rotation, opening its output accessor.
std::vector<SampledChannel> AnimationSampler::ReadChannels(uint32_t index) {
  const GltfAnimation& animation = document_.animations[index];
  const std::string animationPath = "/animations/" + std::to_string(index);
  std::vector<SampledChannel> channels;
  for (size_t c = 0; c < animation.channels.size(); ++c) {
    const GltfChannel& channel = animation.channels[c];
    // A channel without a target node is dropped here and does not count towards the animation's
    // length.
    if (channel.node < 0) continue;
    const std::string channelPath = animationPath + "/channels/" + std::to_string(c);
    const GltfSampler& sampler = animation.samplers[channel.sampler];
    const std::string samplerPath = animationPath + "/samplers/" + std::to_string(channel.sampler);
    SampledChannel sampled;
    sampled.node = static_cast<uint32_t>(channel.node);
    sampled.path = channel.path;
    sampled.interpolation = sampler.interpolation;
    // Checked times are cached, so a second channel using the same input is neither read nor
    // checked again.
    auto cached = keyTimes_.find(sampler.input);
    if (cached == keyTimes_.end()) {
      std::vector<double> times =
          ReadAccessor(document_, buffers_, sampler.input, AccessorUse{"an animation input", "SCALAR", kAcceptFloat, false},
                       samplerPath + "/input", inputBytes_)
              .values;
      for (size_t k = 1; k < times.size(); ++k) {
        // Keys must strictly increase; equal times are refused as well.
        if (!(times[k] > times[k - 1])) {
          Refuse(samplerPath + "/input", "key %zu at %g s is not after key %zu at %g s", k, times[k], k - 1,
                 times[k - 1]);
        }
      }
      cached = keyTimes_.emplace(sampler.input, std::move(times)).first;
    }
    sampled.times = &cached->second;
    const uint64_t keys = sampled.times->size();
    // Scale and weight channels keep an empty reader, whose Count() of 0 gets them removed after
    // the time range is known.
    if (channel.path == GltfPath::kScale || channel.path == GltfPath::kWeights) {
      if (channel.path == GltfPath::kScale && !warnedScale_) {
        warnedScale_ = true;
        model_->warnings.push_back("scale keys are skipped (the skeleton's bones have no scale)");
      }
      if (channel.path == GltfPath::kWeights && !warnedWeights_) {
        warnedWeights_ = true;
        model_->warnings.push_back("morph target weights are skipped");
      }
      // They still count towards the animation's length; their values stay unread.
      channels.push_back(std::move(sampled));
      continue;
    }
    // A node given as a matrix has no separate translation and rotation to animate, so its channel
    // is refused.
    if (document_.nodes[sampled.node].hasMatrix) {
      Refuse(channelPath + "/target/node", "node %u has a matrix; an animated node must use translation and rotation",
             sampled.node);
    }
    const bool rotation = channel.path == GltfPath::kRotation;
    // Any component type but unsigned int, normalized ones included; integerValues is false.
    sampled.values = OpenAccessor(document_, buffers_, sampler.output,
                                  AccessorUse{rotation ? "a rotation output" : "a translation output",
                                              rotation ? "VEC4" : "VEC3", kAcceptAnyComponent & ~kAcceptUnsignedInt, false},
                                  samplerPath + "/output", inputBytes_);
    // CUBICSPLINE needs three elements per key, so 4 keys need 12; STEP and LINEAR need one each.
    const uint64_t wanted = sampler.interpolation == GltfInterpolation::kCubicSpline ? keys * 3 : keys;
    if (sampled.values.Count() != wanted) {
      Refuse(samplerPath + "/output", "%llu elements for %llu keys; %s needs %llu",
             static_cast<unsigned long long>(sampled.values.Count()), static_cast<unsigned long long>(keys),
             sampler.interpolation == GltfInterpolation::kCubicSpline ? "CUBICSPLINE"
             : sampler.interpolation == GltfInterpolation::kStep      ? "STEP"
                                                                      : "LINEAR",
             static_cast<unsigned long long>(wanted));
    }
    channels.push_back(std::move(sampled));
  }
  return channels;
}

// Samples animation index into one ModelAnimation appended to the model.
void AnimationSampler::Sample(uint32_t index) {
  const GltfAnimation& source = document_.animations[index];
  std::vector<SampledChannel> channels = ReadChannels(index);
  // The range spans every kept channel, skipped scale and weight channels included; with no
  // channels both ends stay 0.
  double first = 0, last = 0;
  for (size_t c = 0; c < channels.size(); ++c) {
    const std::vector<double>& times = *channels[c].times;
    first = c == 0 ? times.front() : std::min(first, times.front());
    last = c == 0 ? times.back() : std::max(last, times.back());
  }
  // Only channels on the bones' nodes and their ancestors move the skeleton.
  channels.erase(std::remove_if(channels.begin(), channels.end(),
                                [&](const SampledChannel& c) { return c.values.Count() == 0 || !needed_[c.node]; }),
                 channels.end());
  // Rounds the duration times the rate, plus one so both ends get a frame.
  const uint64_t frames = FrameCountFor(last - first, rate_);
  // Each frame samples every channel and places every node on the way.
  const uint64_t perFrame = std::max<uint64_t>(order_.size(), skeleton_.boneNode.size()) + channels.size();
  const uint64_t limit = BoneFrameLimit(inputBytes_);
  // Comparing against limit / perFrame avoids overflowing frames × perFrame.
  if (frames > limit / perFrame) {
    Refuse("/animations/" + std::to_string(index),
           "%g s at %g frames per second make %llu frames of %llu bones and channels, more than the %llu bone frames "
           "a file of %llu bytes may give",
           last - first, rate_, static_cast<unsigned long long>(frames), static_cast<unsigned long long>(perFrame),
           static_cast<unsigned long long>(limit), static_cast<unsigned long long>(inputBytes_));
  }

  ModelAnimation animation;
  // Unnamed animations are called anim_ followed by their index.
  animation.name = source.name.empty() ? "anim_" + std::to_string(index) : source.name;
  // Animations are found by name, so a name used twice gets the index.
  if (names_.count(animation.name)) {
    const std::string unique = animation.name + "_" + std::to_string(index);
    model_->warnings.push_back("a second animation " + animation.name + " is called " + unique);
    animation.name = unique;
  }
  names_.insert(animation.name);
  animation.frameCount = static_cast<uint32_t>(frames);
  animation.rate = static_cast<float>(rate_);
  const size_t boneCount = skeleton_.boneNode.size();
  // Bone-major: all frames of bone 0, then all of bone 1, and so on.
  animation.poses.resize(boneCount * frames);
  // A fresh copy of the rest poses per animation; within it, a channel's last sampled value stays
  // until the next frame overwrites it.
  std::vector<NodePose> poses = rest_;
  std::vector<Affine> world, boneWorld(boneCount), rigid;
  for (uint64_t f = 0; f < frames; ++f) {
    // Frame f is at first + f / rate; at 30 frames per second starting at 0.5 s, frame 3 is at 0.6
    // s.
    const double t = first + static_cast<double>(f) / rate_;
    for (SampledChannel& channel : channels) {
      double value[4];
      SampleChannel(&channel, t, value);
      NodePose& pose = poses[channel.node];
      if (channel.path == GltfPath::kTranslation) {
        std::copy(value, value + 3, pose.translation);
      } else {
        pose.rotation = Quat{value[0], value[1], value[2], value[3]};
      }
    }
    ComputeWorld(document_, order_, poses, &world);
    for (size_t b = 0; b < boneCount; ++b) {
      const int32_t node = skeleton_.boneNode[b];
      // A bone without a node is placed at the identity.
      boneWorld[b] = node >= 0 ? world[static_cast<size_t>(node)] : IdentityAffine();
    }
    // Straight into the animation's bone-major table: bone b of frame f at b * frames + f.
    RelativePosesInto(skeleton_, boneWorld, axes_, &rigid, animation.poses.data() + f, frames);
  }
  model_->animations.push_back(std::move(animation));
}

}  // namespace

// A base number of bone frames plus a fixed number per input byte, capped at kMaxBoneFrames. The
// comparison catches sizes whose product would pass the cap before the multiply is done.
uint64_t BoneFrameLimit(uint64_t inputBytes) {
  if (inputBytes >= (kMaxBoneFrames - kBaseBoneFrames) / kBoneFramesPerInputByte) return kMaxBoneFrames;
  return kBaseBoneFrames + kBoneFramesPerInputByte * inputBytes;
}

// Rounds to the nearest whole frame and adds one: 2 s at 30 frames per second give 61. NaN gives
// 1, and a very large count saturates to UINT64_MAX so the frame limit refuses it.
uint64_t FrameCountFor(double duration, double rate) {
  const double frames = std::floor(duration * rate + 0.5);
  // Also true for NaN, since any comparison with NaN is false.
  if (!(frames >= 0)) return 1;
  if (frames >= 1e18) return UINT64_MAX;
  return static_cast<uint64_t>(frames) + 1;
}

// One pose per bone, packed one after another (stride 1).
void RelativeBonePoses(const GltfSkeleton& skeleton, const std::vector<Affine>& boneWorld, const AxesMapping& axes,
                       ModelPose* out) {
  std::vector<Affine> rigid;
  RelativePosesInto(skeleton, boneWorld, axes, &rigid, out, 1);
}

// Each bone's world transform loses its scale and goes through the axes mapping, then is made
// relative to its parent's rigid transform. rigid[parent] holds this call's value only when the
// parent's index is below b, so parents must come before their children.
void RelativePosesInto(const GltfSkeleton& skeleton, const std::vector<Affine>& boneWorld, const AxesMapping& axes,
                       std::vector<Affine>* rigidTransforms, ModelPose* out, size_t outStride) {
  const size_t boneCount = boneWorld.size();
  std::vector<Affine>& rigid = *rigidTransforms;
  rigid.resize(boneCount);
  for (size_t b = 0; b < boneCount; ++b) {
    rigid[b] = axes.Rigid(RemoveScale(boneWorld[b]));
    Affine local = rigid[b];
    const int32_t parent = skeleton.parent[b];
    Affine parentInverse;
    // A root, or a parent whose transform cannot be inverted, keeps the bone's own rigid
    // transform.
    if (parent >= 0 && Invert(rigid[static_cast<size_t>(parent)], &parentInverse)) local = Multiply(parentInverse, rigid[b]);
    const Quat q = QuatFromMatrix(local);
    // Each pose is three translation values followed by the quaternion x, y, z, w; bone b goes to
    // out[b * outStride].
    float* v = out[b * outStride].values;
    for (int k = 0; k < 3; ++k) v[k] = static_cast<float>(local.m[k][3]);
    v[3] = static_cast<float>(q.x);
    v[4] = static_cast<float>(q.y);
    v[5] = static_cast<float>(q.z);
    v[6] = static_cast<float>(q.w);
  }
}

// Animations are sampled in document order, which decides which of two equal names gets the index
// suffix.
void SampleAnimations(const GltfDocument& document, const GltfBufferSet& buffers, const GltfSkeleton& skeleton,
                      const AxesMapping& axes, double rate, uint64_t inputBytes, GltfModel* model) {
  AnimationSampler sampler(document, buffers, skeleton, axes, rate, inputBytes, model);
  for (uint32_t a = 0; a < document.animations.size(); ++a) sampler.Sample(a);
}
