// The frame pass of a conversion: every DPM frame sampled - the reference
// frame (the bind pose), then each animation's frames at k / frame rate
// seconds - and handed to a consumer in frame order.
//
// With more than one thread, worker threads sample disjoint frames, each
// with its own FrameScratch over the shared FrameTables, into a small ring of
// frame slots; the calling thread hands the slots to the consumer in frame
// order. The bytes are the same for any number of threads: each frame is
// sampled the same way whoever samples it, and frames reach the consumer in
// order. Scratches and slots are made before the first frame, so the pass
// allocates nothing per frame.
#pragma once
#include <cstdint>

#include "animation_pack.h"
#include "frame_numbering.h"
#include "frame_sampler.h"

namespace ORVA {

// Receives the frames in order, always on the thread that called SampleFrames.
class FrameConsumer {
 public:
  virtual ~FrameConsumer() = default;
  // `local` holds each bone's matrix relative to its parent; it is valid
  // during the call only.
  virtual void Frame(uint32_t index, const FrameBounds& bounds, const Matrix34* local) = 0;
};

// A thread count that asks for as many workers as pay, up to one per usable
// core.
constexpr unsigned kAutomaticThreads = 0;

// A worker is started only for this many point-frames (points x frames) of
// work at the least, when the count is automatic: below it, starting and
// feeding the thread costs more than it saves.
constexpr uint64_t kMinPointFramesPerWorker = uint64_t{1} << 18;

// The scratches of all workers together stay within this many bytes (a
// worker's scratch holds a matrix per blend when the model's blends are not
// windowed); one worker always runs.
constexpr uint64_t kScratchBudgetBytes = uint64_t{256} << 20;

// The number of cores this process may run on (its affinity mask), at least 1.
unsigned UsableCores();

// The threads worth starting to sample `frames` frames of the model of
// `tables`: `threads` (kAutomaticThreads: the usable cores, fewer when the
// work per worker would be under kMinPointFramesPerWorker), and no more
// than kScratchBudgetBytes of scratches allow. At least 1.
unsigned ThreadsWorthStarting(const FrameTables& tables, uint64_t frames, unsigned threads);

// Samples every frame of `numbering` (made from `sequences`) and hands it to
// `consumer`, on `threads` threads (1: all on the calling thread; never more
// workers than frames). An exception from a worker or the consumer stops the
// pass, and is rethrown here once every worker has ended. The frame count
// must fit in 32 bits.
void SampleFrames(const FrameTables& tables, const SequenceSet& sequences, const FrameNumbering& numbering,
                  unsigned threads, FrameConsumer& consumer, PointPass pass = PointPass::kAutomatic);

}  // namespace ORVA
