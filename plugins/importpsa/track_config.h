// The track list an exporter writes beside a PSA file (`<stem>.config`): a
// text file of `[Section]` headers and `key=value` lines, of which only the
// section [RemoveTracks] is read. Its lines
//   <sequence>.<track index>=all|trans|rot
// name tracks of an animation that carry no data at all, or no position
// (trans) or no rotation (rot) data. Blank lines and lines starting with ';'
// or '#' are passed over; lines of other sections are not looked at. The file
// is untrusted: the parser never reads past `size` and reports the first line
// it cannot read instead of guessing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum RemovedParts : uint8_t {
  kRemovePosition = 1,
  kRemoveRotation = 2,
  kRemoveAll = kRemovePosition | kRemoveRotation,
};

struct TrackRemoval {
  std::string sequence;  // without surrounding blanks
  uint32_t track;        // the bone's index in the PSA file
  uint8_t parts;         // RemovedParts
  uint32_t line;         // from 1
};

// Where and why a config file cannot be used.
struct TrackConfigFault {
  uint32_t line = 0;  // from 1
  std::string reason;
};

// Reads the [RemoveTracks] lines of `size` bytes of config text. False with
// `fault` at the first line that is not a section header, a comment, a blank
// line or (in [RemoveTracks]) a removal; `removals` then holds nothing.
bool ParseTrackConfig(const char* text, uint64_t size, std::vector<TrackRemoval>* removals,
                      TrackConfigFault* fault);
