#include "match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace host::picture {
namespace {

uint32_t Load32(const uint8_t* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

uint64_t Load64(const uint8_t* at) {
  uint64_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// How many bytes from a and b agree, up to limit.
size_t CommonLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t length = 0;
  while (length + 8 <= limit) {
    const uint64_t differ = Load64(a + length) ^ Load64(b + length);
    if (differ != 0) return length + static_cast<size_t>(std::countr_zero(differ)) / 8;
    length += 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

constexpr int kHashBits = 15;

uint32_t HashOf(uint32_t word) {
  return (word * 0x9E3779B1u) >> (32 - kHashBits);
}

// Matches are at least four bytes, as a shorter one is seldom worth its distance's bits, but
// a run of one byte is worth it from three, its distance costing no extra bits.
constexpr uint32_t kAllFour = 0xFFFFFFFF;
constexpr uint32_t kFirstThree = 0x00FFFFFF;
// A match this long is taken without looking one byte on.
constexpr uint32_t kGoodEnough = 32;
// Earlier positions with the same hash are tried only where the hinted distances gave no
// match this long, which covers most of a picture; then this many of them.
constexpr uint32_t kLongEnough = 16;
constexpr int kChainSteps = 16;
// A match shorter than this has every position inside it remembered.
constexpr size_t kShortMatch = 16;

// The length of the match of `here` with `there`, if the bytes of `first` agree.
uint32_t MatchLength(const uint8_t* here, const uint8_t* there, size_t limit, uint32_t first) {
  if (((Load32(here) ^ Load32(there)) & first) != 0) return 0;
  return static_cast<uint32_t>(3 + CommonLength(here + 3, there + 3, limit - 3));
}

}  // namespace

MatchFinder::MatchFinder() : heads_(size_t{1} << kHashBits), chain_(kWindow) {}

void MatchFinder::Start(std::span<const uint8_t> data, const RepeatHints& hints) {
  data_ = data;
  distanceCount_ = 0;
  for (uint32_t distance : hints.distances) {
    const auto tried = distances_.begin() + static_cast<ptrdiff_t>(distanceCount_);
    const bool usable = distance > 0 && distance <= kWindow &&
                        std::find(distances_.begin(), tried, distance) == tried;
    if (usable && distanceCount_ < kMaxDistances) distances_[distanceCount_++] = distance;
  }
  rowBytes_ = hints.rowBytes;
  cellBytes_ = std::max<uint32_t>(hints.cellBytes, 1);
  const uint64_t next = uint64_t{base_} + remembered_;
  if (next + data.size() + 1 > UINT32_MAX) {
    std::fill(heads_.begin(), heads_.end(), 0);
    std::fill(chain_.begin(), chain_.end(), 0);
    base_ = 0;
  } else {
    base_ = static_cast<uint32_t>(next);
  }
  remembered_ = 0;
}

void MatchFinder::Remember(size_t position) {
  if (position + 4 > data_.size() || position < remembered_) return;
  remembered_ = position + 1;
  uint32_t& head = heads_[HashOf(Load32(data_.data() + position))];
  chain_[position & (kWindow - 1)] = head;
  head = static_cast<uint32_t>(base_ + position + 1);
}

// The cell starts inside a match of `length` at `position`, and every position inside a short
// one: where matches are short the picture has detail that seldom repeats at a cell's step.
void MatchFinder::RememberInside(size_t position, size_t length) {
  const size_t end = position + length;
  size_t at = position + 1;
  if (length < kShortMatch) {
    for (; at < end; ++at) Remember(at);
    return;
  }
  if (rowBytes_ != 0) {
    const size_t column = (at + rowBytes_ - 1) % rowBytes_ % cellBytes_;
    if (column != 0) at += cellBytes_ - column;
  }
  for (; at < end; at += cellBytes_) Remember(at);
}

// A run's inside is all one byte, which the run's own distance finds again; a copy of the row
// above is remembered where it was first drawn, one row further.
bool MatchFinder::WorthRemembering(uint32_t distance) const {
  return distance != 1 && distance != rowBytes_;
}

void MatchFinder::TryHashed(size_t position, size_t limit, Match& best) const {
  const uint8_t* here = data_.data() + position;
  // The chain's links are only ever read for positions remembered in this stream; a link
  // overwritten by a later position is caught by the distance test and the compare.
  uint32_t stamp = chain_[position & (kWindow - 1)];
  for (int step = 0; step < kChainSteps && stamp > base_; ++step) {
    const size_t from = stamp - base_ - 1;
    if (from >= position || position - from > kWindow) return;
    const uint32_t length = MatchLength(here, data_.data() + from, limit, kAllFour);
    if (length > best.length) {
      best = {length, static_cast<uint32_t>(position - from)};
      if (length == limit) return;
    }
    stamp = chain_[from & (kWindow - 1)];
  }
}

MatchFinder::Match MatchFinder::Longest(size_t position) {
  Match best;
  if (position + 4 > data_.size()) return best;
  const size_t limit = std::min<size_t>(kMaxMatch, data_.size() - position);
  const uint8_t* here = data_.data() + position;
  for (size_t i = 0; i < distanceCount_; ++i) {
    const uint32_t distance = distances_[i];
    if (distance > position) continue;
    const uint32_t length =
        MatchLength(here, here - distance, limit, distance == 1 ? kFirstThree : kAllFour);
    if (length > best.length) {
      best = {length, distance};
      if (length == limit) return best;
    }
  }
  Remember(position);
  if (best.length < kLongEnough) TryHashed(position, limit, best);
  return best;
}

size_t MatchFinder::Find(size_t position, size_t maxSymbols, Symbols& symbols) {
  auto literal = [&](size_t at) {
    const uint8_t byte = data_[at];
    symbols.items.push_back(byte);
    ++symbols.literalCounts[byte];
  };
  Match pending = Longest(position);
  while (position < data_.size() && symbols.items.size() + 1 < maxSymbols) {
    if (pending.length == 0) {
      literal(position);
      pending = Longest(++position);
      continue;
    }
    if (pending.length < kGoodEnough) {
      const Match next = Longest(position + 1);
      if (next.length > pending.length) {
        literal(position);
        ++position;
        pending = next;
        continue;
      }
    }
    const uint32_t lengthCode = kLengthCodeOf[pending.length - kMinMatch];
    symbols.items.push_back(kMatchFlag | (pending.length - kMinMatch) << 16 |
                            (pending.distance - 1));
    ++symbols.literalCounts[kEndOfBlock + 1 + lengthCode];
    ++symbols.distanceCounts[DistanceCode(pending.distance)];
    if (WorthRemembering(pending.distance)) RememberInside(position, pending.length);
    position += pending.length;
    pending = Longest(position);
  }
  return position;
}

}  // namespace host::picture
