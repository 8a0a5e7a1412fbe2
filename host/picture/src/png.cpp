#include <zlib.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>

#include "host/picture/picture.h"
#include "host/text/glyphs.h"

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

// Each row as PNG's scanline: a filter byte, then the pixels packed high nibble first.
void PutScanlines(const Picture& picture, int depth, PngFilter filter, uint8_t* lines) {
  const auto width = static_cast<size_t>(picture.width);
  const size_t packed = depth == 4 ? (width + 1) / 2 : width;
  const size_t stride = packed + 1;
  const auto height = static_cast<size_t>(picture.height);
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* pixels = picture.pixels.data() + y * width;
    uint8_t* line = lines + y * stride;
    line[0] = 0;
    ++line;
    if (depth == 8) {
      std::memcpy(line, pixels, width);
      continue;
    }
    for (size_t x = 0; x + 1 < width; x += 2) {
      line[x / 2] = static_cast<uint8_t>(pixels[x] << 4 | (pixels[x + 1] & 0x0F));
    }
    if (width % 2 != 0) line[packed - 1] = static_cast<uint8_t>(pixels[width - 1] << 4);
  }
  if (filter != PngFilter::Up) return;
  // From the bottom up, so that each row is taken from the one above before that changes.
  for (size_t y = height; y-- > 1;) {
    uint8_t* line = lines + y * stride;
    const uint8_t* above = line - stride;
    line[0] = 2;
    for (size_t x = 1; x < stride; ++x) line[x] = static_cast<uint8_t>(line[x] - above[x]);
  }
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

int ZlibStrategy(DeflateStrategy strategy) {
  switch (strategy) {
    case DeflateStrategy::Filtered:
      return Z_FILTERED;
    case DeflateStrategy::RunLength:
      return Z_RLE;
    case DeflateStrategy::Default:
      break;
  }
  return Z_DEFAULT_STRATEGY;
}

struct EndDeflate {
  void operator()(z_stream* stream) const {
    deflateEnd(stream);
    delete stream;
  }
};

// A thread's deflate state and buffers, kept for its next picture: making them costs as
// much as compressing a small screen.
class Deflater {
 public:
  // The zlib stream of `size` bytes, which stays valid until the thread's next call.
  std::span<const uint8_t> Compress(const uint8_t* raw, size_t size, const PngSettings& settings) {
    Prepare(settings);
    const size_t bound = deflateBound(stream_.get(), static_cast<uLong>(size));
    uint8_t* out = out_.Take(bound);
    stream_->next_in = const_cast<Bytef*>(raw);
    stream_->avail_in = static_cast<uInt>(size);
    stream_->next_out = out;
    stream_->avail_out = static_cast<uInt>(bound);
    const int result = deflate(stream_.get(), Z_FINISH);
    const size_t written = bound - stream_->avail_out;
    deflateReset(stream_.get());
    if (result != Z_STREAM_END) throw std::runtime_error("PNG encoder: deflate failed");
    return {out, written};
  }

  // The thread's buffer for the scanlines.
  uint8_t* Lines(size_t size) { return lines_.Take(size); }

 private:
  void Prepare(const PngSettings& settings) {
    const int level = settings.compressionLevel;
    const int strategy = ZlibStrategy(settings.strategy);
    if (stream_ && level == level_ && strategy == strategy_) return;
    stream_.reset();
    auto stream = std::unique_ptr<z_stream, EndDeflate>(new z_stream{});
    // A stream that failed to start has no state, which deflateEnd leaves alone.
    if (deflateInit2(stream.get(), level, Z_DEFLATED, 15, 8, strategy) != Z_OK) {
      throw std::runtime_error("PNG encoder: cannot start deflate");
    }
    stream_ = std::move(stream);
    level_ = level;
    strategy_ = strategy;
  }

  std::unique_ptr<z_stream, EndDeflate> stream_;
  Scratch lines_;
  Scratch out_;
  int level_ = 0;
  int strategy_ = 0;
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
  const auto& vga = host::text::VgaPalette();
  const size_t colours = picture.palette.empty() ? vga.size() : picture.palette.size();
  CheckShape(picture, colours);
  const int depth = colours <= kFewColours ? 4 : 8;

  std::array<uint8_t, 13> header{};
  const auto width = static_cast<uint32_t>(picture.width);
  const auto height = static_cast<uint32_t>(picture.height);
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  header[8] = static_cast<uint8_t>(depth);
  header[9] = kPalettedColour;
  std::vector<uint8_t> palette;
  palette.reserve(colours * 3);
  for (size_t i = 0; i < colours; ++i) {
    const host::text::Rgb rgb = picture.palette.empty() ? vga[i] : picture.palette[i];
    palette.insert(palette.end(), {rgb.red, rgb.green, rgb.blue});
  }
  thread_local Deflater deflater;
  const size_t stride = (depth == 4 ? (width + 1) / 2 : width) + 1;
  const size_t size = stride * height;
  uint8_t* lines = deflater.Lines(size);
  PutScanlines(picture, depth, settings.filter, lines);
  const std::span<const uint8_t> data = deflater.Compress(lines, size, settings);

  std::string out(kSignature.begin(), kSignature.end());
  out.reserve(out.size() + data.size() + palette.size() + 64);
  AppendChunk(out, "IHDR", header.data(), header.size());
  AppendChunk(out, "PLTE", palette.data(), palette.size());
  AppendChunk(out, "IDAT", data.data(), data.size());
  AppendChunk(out, "IEND", header.data(), 0);
  return out;
}

}  // namespace host::picture
