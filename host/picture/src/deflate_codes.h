#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace host::picture {

// Deflate's alphabets (RFC 1951, 3.2.5).
constexpr size_t kLiteralLengthCodes = 286;
constexpr size_t kDistanceCodes = 30;
constexpr uint32_t kEndOfBlock = 256;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxMatch = 258;
constexpr uint32_t kWindow = 32768;

constexpr std::array<uint16_t, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                               15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                               67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra{0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                 4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The length code (0-28) of each match length less 3.
constexpr std::array<uint8_t, 256> kLengthCodeOf = [] {
  std::array<uint8_t, 256> codes{};
  for (size_t code = 0; code < kLengthBase.size(); ++code) {
    const size_t first = kLengthBase[code] - kMinMatch;
    const size_t last = code + 1 < kLengthBase.size() ? kLengthBase[code + 1] - kMinMatch : 256;
    for (size_t length = first; length < last && length < codes.size(); ++length) {
      codes[length] = static_cast<uint8_t>(code);
    }
  }
  return codes;
}();

// The distance code of distance-1 below 256 at [distance-1], and past it at
// [256 + (distance-1) / 128], as each code's span from 257 on is a multiple of 128.
constexpr std::array<uint8_t, 512> kDistanceCodeOf = [] {
  std::array<uint8_t, 512> codes{};
  for (size_t code = 0; code < kDistanceBase.size(); ++code) {
    const size_t first = kDistanceBase[code] - 1u;
    const size_t last = code + 1 < kDistanceBase.size() ? kDistanceBase[code + 1] - 1u : kWindow;
    for (size_t d = first; d < last; ++d) {
      if (d < 256) codes[d] = static_cast<uint8_t>(code);
      if (d >= 256) codes[256 + d / 128] = static_cast<uint8_t>(code);
    }
  }
  return codes;
}();

constexpr uint32_t DistanceCode(uint32_t distance) {
  const uint32_t less = distance - 1;
  return less < 256 ? kDistanceCodeOf[less] : kDistanceCodeOf[256 + less / 128];
}

// One block's symbols: a literal is its byte; a match is kMatchFlag with its length less 3
// above bit 16 and its distance less 1 below.
constexpr uint32_t kMatchFlag = 0x80000000u;

struct Symbols {
  std::vector<uint32_t> items;
  std::array<uint32_t, kLiteralLengthCodes> literalCounts{};
  std::array<uint32_t, kDistanceCodes> distanceCounts{};

  void Clear() {
    items.clear();
    literalCounts.fill(0);
    distanceCounts.fill(0);
  }
};

}  // namespace host::picture
