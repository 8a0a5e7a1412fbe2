#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <span>
#include <stdexcept>

#include "deflate.h"
#include "host/picture/picture.h"
#include "host/text/glyphs.h"
#include "scanlines.h"

namespace host::picture {

namespace {

constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kPalettedColour = 3;
constexpr size_t kMaxColours = 256;
constexpr size_t kFewColours = 16;

void AppendWord(std::string& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 8), static_cast<char>(value)};
  out.append(bytes, sizeof bytes);
}

// A chunk: its length, type and data, and the CRC of type and data.
void AppendChunk(std::string& out, const char (&type)[5], const uint8_t* data, size_t size) {
  AppendWord(out, static_cast<uint32_t>(size));
  const size_t typeAt = out.size();
  out.append(type, 4);
  out.append(reinterpret_cast<const char*>(data), size);
  const auto* checked = reinterpret_cast<const Bytef*>(out.data() + typeAt);
  AppendWord(out, static_cast<uint32_t>(crc32(0, checked, static_cast<uInt>(size + 4))));
}

// A buffer that keeps its storage from one use to the next and never clears it: every byte
// handed out is written before it is read.
class Scratch {
 public:
  uint8_t* Take(size_t size) {
    if (size > size_) {
      bytes_.reset(new uint8_t[size]);
      size_ = size;
    }
    return bytes_.get();
  }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
};

struct EndDeflate {
  void operator()(z_stream* stream) const {
    deflateEnd(stream);
    delete stream;
  }
};

// zlib's deflate, for comparison: the thread's state is kept for its next picture, as making
// it costs as much as compressing a small screen.
class ZlibDeflater {
 public:
  std::span<const uint8_t> Compress(std::span<const uint8_t> raw, int level) {
    Prepare(level);
    const size_t bound = deflateBound(stream_.get(), static_cast<uLong>(raw.size()));
    uint8_t* out = out_.Take(bound);
    stream_->next_in = const_cast<Bytef*>(raw.data());
    stream_->avail_in = static_cast<uInt>(raw.size());
    stream_->next_out = out;
    stream_->avail_out = static_cast<uInt>(bound);
    const int result = deflate(stream_.get(), Z_FINISH);
    const size_t written = bound - stream_->avail_out;
    deflateReset(stream_.get());
    if (result != Z_STREAM_END) throw std::runtime_error("PNG encoder: deflate failed");
    return {out, written};
  }

 private:
  void Prepare(int level) {
    if (stream_ && level == level_) return;
    stream_.reset();
    auto stream = std::unique_ptr<z_stream, EndDeflate>(new z_stream{});
    // A stream that failed to start has no state, which deflateEnd leaves alone.
    if (deflateInit2(stream.get(), level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("PNG encoder: cannot start deflate");
    }
    stream_ = std::move(stream);
    level_ = level;
  }

  std::unique_ptr<z_stream, EndDeflate> stream_;
  Scratch out_;
  int level_ = 0;
};

// Where a picture of cells repeats itself in its scanlines: a run of one colour, the next
// cell (or pair of cells, where one is not whole bytes), the row above and the one above it,
// and the text line above. A distance past the window is left out by the match finder.
struct CellRepeats {
  std::array<uint32_t, 5> distances{};
  // A cell's bytes, as near as whole bytes come.
  uint32_t cellBytes = 0;
};

CellRepeats RepeatsOf(const Picture& picture, int depth, size_t stride) {
  const auto cellBits = static_cast<uint32_t>(std::clamp(picture.cellWidth, 1, 256) * depth);
  // The fewest whole cells that fill whole bytes.
  const uint32_t cells = 8 / std::gcd(cellBits, 8u);
  const uint32_t wholeBytes = cells * cellBits / 8;
  auto within = [](uint64_t distance) {
    return static_cast<uint32_t>(std::min<uint64_t>(distance, kWindow + 1));
  };
  const uint64_t lines = static_cast<uint64_t>(std::clamp(picture.cellHeight, 1, 256));
  return {{1, wholeBytes, within(stride), within(2 * uint64_t{stride}), within(lines * stride)},
          std::max(cellBits / 8, 1u)};
}

// A thread's compressors and buffers, kept for its next picture.
struct Compressors {
  DeflateEncoder cells;
  ZlibDeflater zlib;
  Scratch lines;
};

void CheckShape(const Picture& picture, size_t colours) {
  constexpr auto kMaxSide = static_cast<int>(std::numeric_limits<int32_t>::max());
  const bool sized = picture.width > 0 && picture.height > 0 && picture.width < kMaxSide &&
                     picture.pixels.size() ==
                         static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  if (!sized) throw std::invalid_argument("PNG encoder: the pixels do not fill the picture");
  if (colours > kMaxColours) throw std::invalid_argument("PNG encoder: more than 256 colours");
  if (static_cast<size_t>(picture.width) * picture.height > std::numeric_limits<uInt>::max() / 2) {
    throw std::invalid_argument("PNG encoder: the picture is too large");
  }
}

}  // namespace

std::string EncodePng(const Picture& picture, const PngSettings& settings) {
  const size_t colours = picture.palette.empty() ? kFewColours : picture.palette.size();
  CheckShape(picture, colours);
  const PixelLayout layout = LayoutOf(picture, colours);

  std::array<uint8_t, 13> header{};
  const auto width = static_cast<uint32_t>(picture.width);
  const auto height = static_cast<uint32_t>(picture.height);
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  header[8] = static_cast<uint8_t>(layout.depth);
  header[9] = kPalettedColour;
  std::vector<uint8_t> palette;
  palette.reserve(layout.palette.size() * 3);
  for (const host::text::Rgb& rgb : layout.palette) {
    palette.insert(palette.end(), {rgb.red, rgb.green, rgb.blue});
  }
  thread_local Compressors compressors;
  const size_t stride = RowBytes(width, layout.depth);
  uint8_t* raw = compressors.lines.Take(stride * height);
  PutScanlines(picture, layout, raw);
  const std::span<const uint8_t> lines(raw, stride * height);
  std::span<const uint8_t> data;
  if (settings.compressor == PngCompressor::Zlib) {
    data = compressors.zlib.Compress(lines, std::clamp(settings.zlibLevel, 1, 9));
  } else {
    const CellRepeats repeats = RepeatsOf(picture, layout.depth, stride);
    data = compressors.cells.Compress(
        lines, {repeats.distances, static_cast<uint32_t>(stride), repeats.cellBytes});
  }

  std::string out(kSignature.begin(), kSignature.end());
  out.reserve(out.size() + data.size() + palette.size() + 64);
  AppendChunk(out, "IHDR", header.data(), header.size());
  AppendChunk(out, "PLTE", palette.data(), palette.size());
  AppendChunk(out, "IDAT", data.data(), data.size());
  AppendChunk(out, "IEND", header.data(), 0);
  return out;
}

}  // namespace host::picture
