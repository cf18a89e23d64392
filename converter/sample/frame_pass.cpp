#include "frame_pass.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ORVA {

namespace {

// Where frame `index` samples: its pose request and time.
class FramePlan {
 public:
  FramePlan(const SequenceSet& sequences, const FrameNumbering& numbering)
      : sequences_(sequences), numbering_(numbering) {
    bindPose_.kind = kPoseBind;
    requests_.resize(sequences.Count());
    for (uint32_t a = 0; a < sequences.Count(); ++a) {
      PoseRequest& request = requests_[a];
      request.kind = kPoseAnimation;
      request.scale = 1.0f;
      request.startTime = 0.0f;
      request.loop = 0;
      request.binding = &sequences.Binding(a);
    }
  }

  uint64_t Count() const { return numbering_.Total(); }

  FrameBounds Sample(FrameScratch& scratch, uint32_t index) const {
    if (index == FrameNumbering::kReferenceFrame) return scratch.Sample(&bindPose_, 0.0f);
    const FrameNumbering::Place place = numbering_.Locate(index);
    const ovFrameSequence& animation = *sequences_.Binding(place.animation).animation;
    const float time = static_cast<float>(static_cast<double>(place.frame) / animation.FrameRate());
    return scratch.Sample(&requests_[place.animation], time);
  }

 private:
  const SequenceSet& sequences_;
  const FrameNumbering& numbering_;
  PoseRequest bindPose_;
  std::vector<PoseRequest> requests_;
};

// One sampled frame waiting for the consumer.
struct FrameSlot {
  std::vector<Matrix34> local;
  FrameBounds bounds;
  uint64_t frame = 0;   // the frame it holds once `filled`
  bool filled = false;
};

// Workers claim frames in order; frame f goes to slot f % slots, which is
// free once frame f - slots has been consumed. Everything below the mutex is
// shared; a slot's contents belong to its worker until `filled` is set and to
// the consumer from then until `consumed` passes it.
class ParallelPass {
 public:
  ParallelPass(const FrameTables& tables, const FramePlan& plan, unsigned workers, PointPass pass)
      : plan_(plan), total_(plan.Count()), slots_(2 * static_cast<size_t>(workers)) {
    const uint32_t bones = tables.skeleton().BoneCount();
    for (FrameSlot& slot : slots_) slot.local.resize(bones);
    for (unsigned w = 0; w < workers; ++w) scratches_.push_back(std::make_unique<FrameScratch>(tables, pass));
  }

  ~ParallelPass() { Stop(); }

  // Runs the pass; false when not a single worker thread could be started
  // (nothing was consumed then).
  bool Run(FrameConsumer& consumer) {
    for (std::unique_ptr<FrameScratch>& scratch : scratches_) {
      try {
        threads_.emplace_back(&ParallelPass::Work, this, scratch.get());
      } catch (const std::system_error&) {
        break;  // the workers already started share the frames
      }
    }
    if (threads_.empty()) return false;
    for (uint64_t f = 0; f < total_; ++f) {
      FrameSlot& slot = slots_[f % slots_.size()];
      {
        std::unique_lock<std::mutex> lock(mutex_);
        filled_.wait(lock, [&] { return error_ || (slot.filled && slot.frame == f); });
        if (error_) break;
      }
      consumer.Frame(static_cast<uint32_t>(f), slot.bounds, slot.local.data());
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.filled = false;
        consumed_ = f + 1;
      }
      freed_.notify_all();
    }
    Stop();
    if (error_) std::rethrow_exception(error_);
    return true;
  }

 private:
  void Work(FrameScratch* scratch) {
    try {
      for (;;) {
        uint64_t f;
        {
          std::unique_lock<std::mutex> lock(mutex_);
          if (stop_ || next_ >= total_) return;
          f = next_++;
          freed_.wait(lock, [&] { return stop_ || f < consumed_ + slots_.size(); });
          if (stop_) return;
        }
        FrameSlot& slot = slots_[f % slots_.size()];
        slot.bounds = plan_.Sample(*scratch, static_cast<uint32_t>(f));
        std::copy(scratch->LocalMatrices(), scratch->LocalMatrices() + slot.local.size(), slot.local.begin());
        {
          std::lock_guard<std::mutex> lock(mutex_);
          slot.frame = f;
          slot.filled = true;
        }
        filled_.notify_one();
      }
    } catch (...) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = std::current_exception();
        stop_ = true;
      }
      filled_.notify_all();
      freed_.notify_all();
    }
  }

  // Ends every worker: they stop at their next frame.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    freed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  const FramePlan& plan_;
  const uint64_t total_;
  std::vector<FrameSlot> slots_;
  std::vector<std::unique_ptr<FrameScratch>> scratches_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable filled_;  // a slot was filled, or a worker failed
  std::condition_variable freed_;   // a slot was consumed, or the pass stops
  uint64_t next_ = 0;      // the next frame to claim
  uint64_t consumed_ = 0;  // frames handed to the consumer
  bool stop_ = false;
  std::exception_ptr error_;
};

}  // namespace

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  const unsigned cores = std::thread::hardware_concurrency();
  return cores ? cores : 1;
}

unsigned ThreadsWorthStarting(const FrameTables& tables, uint64_t frames, unsigned threads) {
  uint64_t workers = threads;
  if (threads == kAutomaticThreads) {
    const uint64_t pointFrames = uint64_t{tables.group().PointCount()} * frames;
    workers = std::min<uint64_t>(UsableCores(), pointFrames / kMinPointFramesPerWorker);
  }
  const uint64_t scratchBytes = std::max<uint64_t>(tables.ScratchBytes(), 1);
  workers = std::min<uint64_t>(workers, kScratchBudgetBytes / scratchBytes);
  return workers > 1 ? static_cast<unsigned>(workers) : 1;
}

void SampleFrames(const FrameTables& tables, const SequenceSet& sequences, const FrameNumbering& numbering,
                  unsigned threads, FrameConsumer& consumer, PointPass pass) {
  const FramePlan plan(sequences, numbering);
  const uint64_t total = plan.Count();
  const uint64_t workers = std::min<uint64_t>(threads, total);
  if (workers > 1) {
    ParallelPass parallel(tables, plan, static_cast<unsigned>(workers), pass);
    if (parallel.Run(consumer)) return;
  }
  FrameScratch scratch(tables, pass);
  for (uint64_t f = 0; f < total; ++f) {
    const FrameBounds bounds = plan.Sample(scratch, static_cast<uint32_t>(f));
    consumer.Frame(static_cast<uint32_t>(f), bounds, scratch.LocalMatrices());
  }
}

}  // namespace ORVA
