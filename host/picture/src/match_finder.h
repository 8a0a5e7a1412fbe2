#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "deflate_codes.h"

namespace host::picture {

// Where data tends to repeat itself, as a picture of text cells does: a pixel row the one
// above, a glyph row the next cell's, a text line the one above, a run of one colour.
struct RepeatHints {
  // Tried at every position, most likely first; 0 or past the window is left out.
  std::span<const uint32_t> distances;
  // The data is rows of this many bytes, each a filter byte and pixels (0: one long row).
  uint32_t rowBytes = 0;
  // Inside a match, the positions this many bytes apart from each row's first pixel byte
  // (where cells start) are remembered, for the same glyph rows elsewhere.
  uint32_t cellBytes = 4;
};

// Finds deflate's matches: at each position it tries the hinted distances and, where they
// find no long match, a few earlier positions whose four bytes hashed alike; it takes the
// longest match, and looks one byte on in case a longer match starts there. Keeps its tables
// from one stream to the next.
class MatchFinder {
 public:
  static constexpr size_t kMaxDistances = 8;

  MatchFinder();

  // Begins a stream of `data`, which must outlive the calls to Find.
  void Start(std::span<const uint8_t> data, const RepeatHints& hints);

  // The symbols from `position` to the end of the data or until `symbols` holds maxSymbols;
  // returns where they end.
  size_t Find(size_t position, size_t maxSymbols, Symbols& symbols);

 private:
  struct Match {
    uint32_t length = 0;
    uint32_t distance = 0;
  };

  Match Longest(size_t position);
  void TryHashed(size_t position, size_t limit, Match& best) const;
  void Remember(size_t position);
  void RememberInside(size_t position, size_t length);
  bool WorthRemembering(uint32_t distance) const;

  std::span<const uint8_t> data_;
  std::array<uint32_t, kMaxDistances> distances_{};
  size_t distanceCount_ = 0;
  uint32_t rowBytes_ = 0;
  uint32_t cellBytes_ = 4;
  // Each hash's last position remembered, and for each position in the window the one
  // remembered before it with the same hash, as stamps: base_ plus the position plus one. A
  // stamp not above base_ is from an earlier stream, so a new stream need not clear them.
  std::vector<uint32_t> heads_;
  std::vector<uint32_t> chain_;
  uint32_t base_ = 0;
  size_t remembered_ = 0;
};

}  // namespace host::picture
