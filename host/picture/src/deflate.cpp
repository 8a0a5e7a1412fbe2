#include "deflate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>

#include "bit_writer.h"
#include "huffman.h"

namespace host::picture {
namespace {

// Symbols in a block: enough for the codes to follow the picture's parts, few enough that
// their buffer stays in the cache.
constexpr size_t kBlockSymbols = 16384;
constexpr size_t kStoredMost = 65535;
// A stored block's most bits around its bytes: the block header, the pad and LEN and NLEN.
constexpr uint64_t kStoredOverhead = 48;
constexpr int kLongestCode = 15;
constexpr int kLongestLengthCode = 7;
constexpr size_t kLengthCodes = 19;
constexpr std::array<uint8_t, kLengthCodes> kLengthCodeOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                             11, 4,  12, 3, 13, 2, 14, 1, 15};

struct Code {
  std::array<uint8_t, kLiteralLengthCodes> literalLengths{};
  std::array<uint16_t, kLiteralLengthCodes> literalCodes{};
  std::array<uint8_t, kDistanceCodes> distanceLengths{};
  std::array<uint16_t, kDistanceCodes> distanceCodes{};
};

// The fixed codes (RFC 1951, 3.2.6), made over all 288 symbols, of which two are never sent.
Code FixedCode() {
  std::array<uint8_t, 288> lengths{};
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
  }
  std::array<uint16_t, 288> codes{};
  CanonicalCodes(lengths, codes);
  Code code;
  std::copy_n(lengths.begin(), kLiteralLengthCodes, code.literalLengths.begin());
  std::copy_n(codes.begin(), kLiteralLengthCodes, code.literalCodes.begin());
  code.distanceLengths.fill(5);
  CanonicalCodes(code.distanceLengths, code.distanceCodes);
  return code;
}

// The bits of the symbols' codes and extra bits, without a header.
uint64_t SymbolBits(const Symbols& symbols, const Code& code) {
  uint64_t bits = 0;
  for (size_t symbol = 0; symbol < kLiteralLengthCodes; ++symbol) {
    const uint64_t extra = symbol > kEndOfBlock ? kLengthExtra[symbol - kEndOfBlock - 1] : 0;
    bits += symbols.literalCounts[symbol] * (code.literalLengths[symbol] + extra);
  }
  for (size_t symbol = 0; symbol < kDistanceCodes; ++symbol) {
    bits += symbols.distanceCounts[symbol] *
            static_cast<uint64_t>(code.distanceLengths[symbol] + kDistanceExtra[symbol]);
  }
  return bits;
}

// The code lengths of both codes, run-length coded with deflate's symbols 16, 17 and 18:
// each entry the symbol in its low byte and its extra bits' value above.
struct LengthsHeader {
  size_t literalCount = 0;
  size_t distanceCount = 0;
  size_t lengthCodeCount = 0;
  std::vector<uint16_t> runs;
  std::array<uint32_t, kLengthCodes> counts{};
  std::array<uint8_t, kLengthCodes> lengths{};
  std::array<uint16_t, kLengthCodes> codes{};
};

void AddRun(LengthsHeader& header, uint8_t length, size_t run) {
  auto put = [&](uint16_t symbol, size_t extra) {
    header.runs.push_back(static_cast<uint16_t>(symbol | extra << 8));
    ++header.counts[symbol];
  };
  while (run > 0) {
    if (length == 0 && run >= 11) {
      const size_t take = std::min<size_t>(run, 138);
      put(18, take - 11);
      run -= take;
    } else if (length == 0 && run >= 3) {
      put(17, run - 3);
      run = 0;
    } else if (length != 0 && run >= 4) {
      // The first of the run is sent as itself; symbol 16 repeats it 3 to 6 times.
      put(length, 0);
      --run;
      while (run >= 3) {
        const size_t take = std::min<size_t>(run, 6);
        put(16, take - 3);
        run -= take;
      }
    } else {
      put(length, 0);
      --run;
    }
  }
}

LengthsHeader HeaderOf(const Code& code) {
  LengthsHeader header;
  header.literalCount = kLiteralLengthCodes;
  while (header.literalCount > kEndOfBlock + 1 && code.literalLengths[header.literalCount - 1] == 0)
    --header.literalCount;
  header.distanceCount = kDistanceCodes;
  while (header.distanceCount > 1 && code.distanceLengths[header.distanceCount - 1] == 0)
    --header.distanceCount;
  std::array<uint8_t, kLiteralLengthCodes + kDistanceCodes> all{};
  std::copy_n(code.literalLengths.begin(), header.literalCount, all.begin());
  std::copy_n(code.distanceLengths.begin(), header.distanceCount,
              all.begin() + static_cast<ptrdiff_t>(header.literalCount));
  const size_t total = header.literalCount + header.distanceCount;
  for (size_t at = 0; at < total;) {
    size_t run = 1;
    while (at + run < total && all[at + run] == all[at]) ++run;
    AddRun(header, all[at], run);
    at += run;
  }
  HuffmanLengths(header.counts, kLongestLengthCode, header.lengths);
  CanonicalCodes(header.lengths, header.codes);
  header.lengthCodeCount = kLengthCodes;
  while (header.lengthCodeCount > 4 &&
         header.lengths[kLengthCodeOrder[header.lengthCodeCount - 1]] == 0)
    --header.lengthCodeCount;
  return header;
}

uint64_t HeaderBits(const LengthsHeader& header) {
  constexpr std::array<uint8_t, kLengthCodes> kExtra{0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 0, 0, 0, 0, 0, 2, 3, 7};
  uint64_t bits = 5 + 5 + 4 + 3 * header.lengthCodeCount;
  for (size_t symbol = 0; symbol < kLengthCodes; ++symbol) {
    bits += header.counts[symbol] * static_cast<uint64_t>(header.lengths[symbol] + kExtra[symbol]);
  }
  return bits;
}

void PutHeader(BitWriter& out, const LengthsHeader& header) {
  constexpr std::array<uint8_t, kLengthCodes> kExtra{0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 0, 0, 0, 0, 0, 2, 3, 7};
  out.Put(static_cast<uint32_t>(header.literalCount - 257), 5);
  out.Put(static_cast<uint32_t>(header.distanceCount - 1), 5);
  out.Put(static_cast<uint32_t>(header.lengthCodeCount - 4), 4);
  for (size_t i = 0; i < header.lengthCodeCount; ++i)
    out.Put(header.lengths[kLengthCodeOrder[i]], 3);
  for (uint16_t run : header.runs) {
    const uint32_t symbol = run & 0xFF;
    out.Put(header.codes[symbol], header.lengths[symbol]);
    if (kExtra[symbol] != 0) out.Put(run >> 8, kExtra[symbol]);
  }
}

void PutSymbols(BitWriter& out, const Symbols& symbols, const Code& code) {
  for (uint32_t item : symbols.items) {
    if ((item & kMatchFlag) == 0) {
      out.Put(code.literalCodes[item], code.literalLengths[item]);
      continue;
    }
    const uint32_t length = (item >> 16) & 0xFF;
    const uint32_t lengthCode = kLengthCodeOf[length];
    const size_t literal = kEndOfBlock + 1 + lengthCode;
    const int lengthBits = code.literalLengths[literal];
    out.Put(code.literalCodes[literal] | (length + kMinMatch - kLengthBase[lengthCode])
                                             << lengthBits,
            lengthBits + kLengthExtra[lengthCode]);
    const uint32_t distance = (item & 0xFFFF) + 1;
    const uint32_t distanceCode = DistanceCode(distance);
    const int distanceBits = code.distanceLengths[distanceCode];
    out.Put(code.distanceCodes[distanceCode] | (distance - kDistanceBase[distanceCode])
                                                   << distanceBits,
            distanceBits + kDistanceExtra[distanceCode]);
  }
  out.Put(code.literalCodes[kEndOfBlock], code.literalLengths[kEndOfBlock]);
}

void PutStored(BitWriter& out, std::span<const uint8_t> bytes, bool last) {
  size_t at = 0;
  do {
    const size_t size = std::min(kStoredMost, bytes.size() - at);
    const bool final = last && at + size == bytes.size();
    out.Put(final ? 1 : 0, 3);
    out.AlignToByte();
    out.Put(static_cast<uint32_t>(size | (~size & 0xFFFF) << 16), 32);
    out.AlignToByte();
    out.PutBytes(bytes.data() + at, size);
    at += size;
  } while (at < bytes.size());
}

uint64_t StoredBits(size_t size) {
  return (size / kStoredMost + 1) * kStoredOverhead + uint64_t{8} * size;
}

// One block of the symbols, which stand for `bytes`, in the smallest of the three forms.
void PutBlock(BitWriter& out, const Symbols& symbols, std::span<const uint8_t> bytes, bool last) {
  static const Code kFixed = FixedCode();
  Code dynamic;
  HuffmanLengths(symbols.literalCounts, kLongestCode, dynamic.literalLengths);
  HuffmanLengths(symbols.distanceCounts, kLongestCode, dynamic.distanceLengths);
  CanonicalCodes(dynamic.literalLengths, dynamic.literalCodes);
  CanonicalCodes(dynamic.distanceLengths, dynamic.distanceCodes);
  const LengthsHeader header = HeaderOf(dynamic);
  const uint64_t dynamicBits = HeaderBits(header) + SymbolBits(symbols, dynamic);
  const uint64_t fixedBits = SymbolBits(symbols, kFixed);
  if (StoredBits(bytes.size()) < std::min(dynamicBits, fixedBits)) {
    PutStored(out, bytes, last);
  } else if (fixedBits <= dynamicBits) {
    out.Put(last ? 3 : 2, 3);
    PutSymbols(out, symbols, kFixed);
  } else {
    out.Put(last ? 5 : 4, 3);
    PutHeader(out, header);
    PutSymbols(out, symbols, dynamic);
  }
}

constexpr uint32_t kAdlerModulus = 65521;

// Adler-32 (RFC 1950, 8.2) of the bytes, carried on from `low` and `high`, one at a time.
uint32_t AdlerOfTail(std::span<const uint8_t> bytes, uint64_t low, uint64_t high) {
  for (uint8_t byte : bytes) {
    low = (low + byte) % kAdlerModulus;
    high = (high + low) % kAdlerModulus;
  }
  return static_cast<uint32_t>(high << 16 | low);
}

#if defined(__SSE2__)
// Adler-32 sixteen bytes at a time, where zlib's adler32 takes one: a screen's check is then
// a small part of its encoding. The first sum adds each chunk's bytes; the second adds,
// for every chunk, 16 times the first sum before it and the chunk's bytes weighted 16 down
// to 1. Runs of 256 chunks keep every lane's sum within 32 bits.
uint32_t Adler32(std::span<const uint8_t> data) {
  constexpr size_t kChunk = 16;
  constexpr size_t kRunChunks = 256;
  const __m128i zero = _mm_setzero_si128();
  const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i secondWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  uint64_t low = 1;
  uint64_t high = 0;
  size_t at = 0;
  while (data.size() - at >= kChunk) {
    const size_t chunks = std::min(kRunChunks, (data.size() - at) / kChunk);
    __m128i sums = zero;
    __m128i sumsBefore = zero;
    __m128i weighted = zero;
    for (size_t chunk = 0; chunk < chunks; ++chunk, at += kChunk) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data.data() + at));
      sumsBefore = _mm_add_epi32(sumsBefore, sums);
      sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
      weighted =
          _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), firstWeights));
      weighted =
          _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), secondWeights));
    }
    // The byte sums sit in lanes 0 and 2, beside zeros.
    std::array<uint32_t, 4> sum{};
    std::array<uint32_t, 4> before{};
    std::array<uint32_t, 4> weight{};
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sum.data()), sums);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(before.data()), sumsBefore);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(weight.data()), weighted);
    const uint64_t runHigh = kChunk * (uint64_t{before[0]} + before[2]) + uint64_t{weight[0]} +
                             weight[1] + weight[2] + weight[3];
    high = (high + chunks * kChunk * low + runHigh) % kAdlerModulus;
    low = (low + sum[0] + sum[2]) % kAdlerModulus;
  }
  return AdlerOfTail(data.subspan(at), low, high);
}
#else
uint32_t Adler32(std::span<const uint8_t> data) {
  return AdlerOfTail(data, 1, 0);
}
#endif

}  // namespace

std::span<const uint8_t> DeflateEncoder::Compress(std::span<const uint8_t> data,
                                                  const RepeatHints& hints) {
  // At most every block stored, each block's stored pieces with their headers.
  const size_t blocks = data.size() / (kBlockSymbols - 1) + 1;
  const size_t pieces = data.size() / kStoredMost + blocks;
  // Grown only, so that its bytes are not cleared again for every stream.
  out_.resize(std::max(out_.size(), 2 + data.size() + 6 * pieces + 4 + 16));
  BitWriter out(out_.data());
  // Deflate with a 32 KB window, no dictionary; the check bits make the pair a multiple of 31.
  out.Put(0x78 | 0x9C << 8, 16);
  finder_.Start(data, hints);
  size_t position = 0;
  do {
    symbols_.Clear();
    const size_t end = finder_.Find(position, kBlockSymbols, symbols_);
    ++symbols_.literalCounts[kEndOfBlock];
    PutBlock(out, symbols_, data.subspan(position, end - position), end == data.size());
    position = end;
  } while (position < data.size());
  out.AlignToByte();
  const uint32_t check = Adler32(data);
  const uint8_t checkBytes[4] = {static_cast<uint8_t>(check >> 24),
                                 static_cast<uint8_t>(check >> 16),
                                 static_cast<uint8_t>(check >> 8), static_cast<uint8_t>(check)};
  out.PutBytes(checkBytes, sizeof checkBytes);
  return {out_.data(), out.BytesWritten()};
}

}  // namespace host::picture
