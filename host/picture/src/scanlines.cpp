#include "scanlines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>

namespace host::picture {
namespace {

constexpr size_t kFewest = 4;
constexpr size_t kFew = 16;

// The indices the pixels use, found until more than `enough` are. A picture drawn from cells
// repeats its words of pixels often, so a word like the one before is passed over.
struct UsedIndices {
  std::array<bool, 256> used{};
  size_t count = 0;
};

UsedIndices IndicesOf(const std::vector<uint8_t>& pixels, size_t enough) {
  UsedIndices found;
  auto note = [&](const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      if (found.used[bytes[i]]) continue;
      found.used[bytes[i]] = true;
      ++found.count;
    }
  };
  uint64_t last = 0;
  size_t at = 0;
  for (; at + 8 <= pixels.size() && found.count <= enough; at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, pixels.data() + at, sizeof word);
    if (at != 0 && word == last) continue;
    last = word;
    note(pixels.data() + at, 8);
  }
  if (found.count <= enough) note(pixels.data() + at, pixels.size() - at);
  return found;
}

// Eight pixels of 4 bits, a byte each in a word, first lowest, as four bytes, the first pixel
// in the first byte's high nibble: each byte takes its own nibble shifted up and the next
// byte's, and the even bytes are gathered.
uint32_t PackNibbles(uint64_t word) {
  word &= 0x0F0F0F0F0F0F0F0Full;
  uint64_t pairs = (word << 4 | word >> 8) & 0x00FF00FF00FF00FFull;
  pairs = (pairs | pairs >> 8) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>(pairs | pairs >> 16);
}

// Eight pixels of 2 bits as two bytes, in the same way: pairs of pixels into nibbles, pairs of
// nibbles into bytes.
uint16_t PackQuarters(uint64_t word) {
  uint64_t pairs = (word << 2 | word >> 8) & 0x00FF00FF00FF00FFull;
  pairs = (pairs << 4 | pairs >> 16) & 0x000000FF000000FFull;
  return static_cast<uint16_t>(pairs | pairs >> 24);
}

// Eight pixels of 1 bit as a byte: the multiplier moves bit 0 of byte i to bit 63 - i, and
// no two of its products meet.
uint8_t PackBits(uint64_t word) {
  return static_cast<uint8_t>((word * 0x8040201008040201ull) >> 56);
}

// Eight pixels packed at kDepth bits into `out`, which has room for kDepth bytes.
template <int kDepth>
void PackWord(uint64_t word, uint8_t* out) {
  if constexpr (kDepth == 1) {
    *out = PackBits(word);
  } else if constexpr (kDepth == 2) {
    const uint16_t bytes = PackQuarters(word);
    std::memcpy(out, &bytes, sizeof bytes);
  } else {
    const uint32_t bytes = PackNibbles(word);
    std::memcpy(out, &bytes, sizeof bytes);
  }
}

// Eight pixels from `pixels` as a word, first lowest, each through `indexOf` when remapped.
template <bool kRemapped>
uint64_t Gather(const uint8_t* pixels, const uint8_t* indexOf) {
  static_assert(std::endian::native == std::endian::little);
  uint64_t word = 0;
  if constexpr (!kRemapped) {
    std::memcpy(&word, pixels, sizeof word);
  } else {
    for (int k = 7; k >= 0; --k) word = word << 8 | indexOf[pixels[k]];
  }
  return word;
}

// A row of pixels at kDepth bits, each through `indexOf` when remapped; the last pixels are
// taken from a copy padded with zeros.
template <int kDepth, bool kRemapped>
void PackRow(const uint8_t* pixels, size_t width, const uint8_t* indexOf, uint8_t* line) {
  constexpr size_t kBytesOfEight = kDepth;
  size_t x = 0;
  for (; x + 8 <= width; x += 8, line += kBytesOfEight) {
    PackWord<kDepth>(Gather<kRemapped>(pixels + x, indexOf), line);
  }
  if (x == width) return;
  uint8_t last[8] = {};
  std::memcpy(last, pixels + x, width - x);
  uint8_t packed[8] = {};
  uint64_t word = Gather<kRemapped>(last, indexOf);
  // Padding pixels are 0 whatever index 0 maps to.
  word &= ~uint64_t{0} >> (8 * (8 - (width - x)));
  PackWord<kDepth>(word, packed);
  std::memcpy(line, packed, ((width - x) * kBytesOfEight + 7) / 8);
}

#if defined(__SSE2__)
// 32 pixels of 4 bits at a time: in 16-bit lanes each pair of pixels becomes one byte, and
// the lanes are packed to bytes.
size_t PackNibbleRuns(const uint8_t* pixels, size_t width, uint8_t* line) {
  const __m128i high = _mm_set1_epi16(0x00F0);
  const __m128i low = _mm_set1_epi16(0x000F);
  size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    auto pairs = [&](size_t at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at));
      return _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 4), high),
                          _mm_and_si128(_mm_srli_epi16(v, 8), low));
    };
    const __m128i bytes = _mm_packus_epi16(pairs(x), pairs(x + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x / 2), bytes);
  }
  return x;
}

// 16 pixels of 1 bit at a time, set where the pixel is `one`: the compare's mask has the
// first pixel lowest, and a table turns each byte round.
size_t PackBitRuns(const uint8_t* pixels, size_t width, uint8_t one, uint8_t* line) {
  static const std::array<uint8_t, 256> kTurned = [] {
    std::array<uint8_t, 256> turned{};
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (unsigned bit = 0; bit < 8; ++bit) {
        if ((byte & (1u << bit)) != 0) turned[byte] |= static_cast<uint8_t>(0x80u >> bit);
      }
    }
    return turned;
  }();
  const __m128i ones = _mm_set1_epi8(static_cast<char>(one));
  size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ones)));
    line[x / 8] = kTurned[mask & 0xFF];
    line[x / 8 + 1] = kTurned[mask >> 8];
  }
  return x;
}
#else
size_t PackNibbleRuns(const uint8_t*, size_t, uint8_t*) {
  return 0;
}

size_t PackBitRuns(const uint8_t*, size_t, uint8_t, uint8_t*) {
  return 0;
}
#endif

// How many of a row's first pixels a run packer took, at kDepth bits, in steps of eight.
template <int kDepth, bool kRemapped>
size_t PackRuns(const uint8_t* pixels, size_t width, const PixelLayout& layout, uint8_t* line) {
  if constexpr (kDepth == 4 && !kRemapped) {
    return PackNibbleRuns(pixels, width, line);
  } else if constexpr (kDepth == 1) {
    // The pixels of index 1 set their bits; where no colour has index 1 every bit is 0.
    const auto* one = std::find(layout.indexOf.begin(), layout.indexOf.end(), 1);
    if (one == layout.indexOf.end()) return 0;
    return PackBitRuns(pixels, width, static_cast<uint8_t>(one - layout.indexOf.begin()), line);
  } else {
    return 0;
  }
}

template <int kDepth, bool kRemapped>
void PackRows(const Picture& picture, const PixelLayout& layout, uint8_t* lines) {
  const auto width = static_cast<size_t>(picture.width);
  const size_t stride = RowBytes(width, kDepth);
  for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y) {
    uint8_t* line = lines + y * stride;
    line[0] = 0;
    const uint8_t* pixels = picture.pixels.data() + y * width;
    // The runs leave a multiple of eight pixels behind them, so the row goes on in step.
    const size_t done = PackRuns<kDepth, kRemapped>(pixels, width, layout, line + 1);
    PackRow<kDepth, kRemapped>(pixels + done, width - done, layout.indexOf.data(),
                               line + 1 + done * kDepth / 8);
  }
}

}  // namespace

PixelLayout LayoutOf(const Picture& picture, size_t colours) {
  const auto& vga = host::text::VgaPalette();
  auto colourOf = [&](size_t i) { return picture.palette.empty() ? vga[i] : picture.palette[i]; };
  const UsedIndices found = IndicesOf(picture.pixels, colours <= kFew ? kFewest : kFew);
  bool inPalette = true;
  for (size_t i = colours; i < found.used.size(); ++i) inPalette = inPalette && !found.used[i];
  PixelLayout layout;
  const bool few = found.count <= (colours <= kFew ? kFewest : kFew);
  if (!few || !inPalette) {
    layout.depth = colours <= kFew ? 4 : 8;
    for (size_t i = 0; i < colours; ++i) layout.palette.push_back(colourOf(i));
    return layout;
  }
  layout.depth = found.count <= 2 ? 1 : found.count <= kFewest ? 2 : 4;
  layout.remapped = true;
  for (size_t i = 0; i < colours; ++i) {
    if (!found.used[i]) continue;
    layout.indexOf[i] = static_cast<uint8_t>(layout.palette.size());
    layout.palette.push_back(colourOf(i));
  }
  return layout;
}

size_t RowBytes(size_t width, int depth) {
  return (width * static_cast<size_t>(depth) + 7) / 8 + 1;
}

void PutScanlines(const Picture& picture, const PixelLayout& layout, uint8_t* lines) {
  if (layout.depth == 8) {
    const auto width = static_cast<size_t>(picture.width);
    for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y) {
      lines[y * (width + 1)] = 0;
      std::memcpy(lines + y * (width + 1) + 1, picture.pixels.data() + y * width, width);
    }
  } else if (!layout.remapped) {
    PackRows<4, false>(picture, layout, lines);
  } else if (layout.depth == 4) {
    PackRows<4, true>(picture, layout, lines);
  } else if (layout.depth == 2) {
    PackRows<2, true>(picture, layout, lines);
  } else {
    PackRows<1, true>(picture, layout, lines);
  }
}

}  // namespace host::picture
