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

// Samples every frame of `numbering` (made from `sequences`) and hands it to
// `consumer`, on `threads` threads (1: all on the calling thread; never more
// workers than frames). An exception from a worker or the consumer stops the
// pass, and is rethrown here once every worker has ended. The frame count
// must fit in 32 bits.
void SampleFrames(const FrameTables& tables, const SequenceSet& sequences, const FrameNumbering& numbering,
                  unsigned threads, FrameConsumer& consumer, PointPass pass = PointPass::kAutomatic);

}  // namespace ORVA
