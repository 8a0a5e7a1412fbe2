// The input is a picture: six bytes of its shape (width, palette, cells, repeats), then its
// pixels, repeated to make pictures larger than the deflate window. It is encoded as PNG;
// zlib must inflate the image data to exactly the rows of its size, and each pixel read
// through the PNG's palette must be the picture's colour.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "host/picture/picture.h"
#include "host/text/glyphs.h"

namespace {

constexpr size_t kShapeBytes = 6;

host::picture::Picture PictureOf(std::span<const uint8_t> bytes) {
  host::picture::Picture picture;
  const std::span<const uint8_t> pixels = bytes.subspan(kShapeBytes);
  picture.width = 1 + (bytes[0] | (bytes[1] & 0x3F) << 8);
  const bool eightBit = (bytes[1] & 0x80) != 0;
  const int colours = eightBit ? 17 + bytes[2] % 240 : 16;
  picture.cellWidth = 1 + bytes[3] % 32;
  picture.cellHeight = 1 + bytes[4] % 64;
  const size_t count = pixels.size() * (1 + bytes[5] % 64);
  picture.height = static_cast<int>(std::max<size_t>(1, count / picture.width));
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint8_t value = pixels.empty() ? 0 : pixels[i % pixels.size()];
    picture.pixels[i] = static_cast<uint8_t>(value % colours);
  }
  for (int i = 0; eightBit && i < colours; ++i) {
    picture.palette.push_back({static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i)});
  }
  return picture;
}

uint32_t WordAt(const std::string& png, size_t at) {
  return static_cast<uint32_t>(
      static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
      static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
}

struct Png {
  int depth = 0;
  std::string palette;
  std::string data;
};

// The bit depth, the palette and the image data of every IDAT chunk, in order.
Png ChunksOf(const std::string& png) {
  Png parts;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = WordAt(png, at);
    if (length > png.size() - at - 12) std::abort();
    const std::string type = png.substr(at + 4, 4);
    if (type == "IHDR") parts.depth = static_cast<uint8_t>(png[at + 16]);
    if (type == "PLTE") parts.palette = png.substr(at + 8, length);
    if (type == "IDAT") parts.data.append(png, at + 8, length);
    at += 12 + length;
  }
  return parts;
}

host::text::Rgb ColourOf(const host::picture::Picture& picture, size_t at) {
  const uint8_t index = picture.pixels[at];
  return picture.palette.empty() ? host::text::VgaPalette()[index] : picture.palette[index];
}

// Every pixel of every row, unpacked at the depth and looked up in the palette.
void CheckRows(const host::picture::Picture& picture, const Png& png,
               const std::vector<uint8_t>& rows) {
  const auto width = static_cast<size_t>(picture.width);
  const size_t stride = (width * static_cast<size_t>(png.depth) + 7) / 8 + 1;
  if (rows.size() != stride * static_cast<size_t>(picture.height)) std::abort();
  const int perByte = 8 / png.depth;
  for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y) {
    const uint8_t* line = rows.data() + y * stride;
    if (line[0] != 0) std::abort();
    for (size_t x = 0; x < width; ++x) {
      const int shift = 8 - png.depth * (1 + static_cast<int>(x % perByte));
      const size_t index = (line[1 + x / perByte] >> shift) & ((1u << png.depth) - 1);
      if (index * 3 + 2 >= png.palette.size()) std::abort();
      const host::text::Rgb expected = ColourOf(picture, y * width + x);
      const auto* rgb = reinterpret_cast<const uint8_t*>(png.palette.data() + index * 3);
      if (rgb[0] != expected.red || rgb[1] != expected.green || rgb[2] != expected.blue) {
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kShapeBytes) return 0;
  const host::picture::Picture picture = PictureOf({data, size});
  const Png png = ChunksOf(host::picture::EncodePng(picture));
  if (png.depth != 1 && png.depth != 2 && png.depth != 4 && png.depth != 8) std::abort();
  const size_t most = static_cast<size_t>(picture.width) * picture.height + picture.height;
  std::vector<uint8_t> rows(most + 1);
  uLongf rowsSize = rows.size();
  const int result =
      uncompress(rows.data(), &rowsSize, reinterpret_cast<const Bytef*>(png.data.data()),
                 static_cast<uLong>(png.data.size()));
  if (result != Z_OK) std::abort();
  rows.resize(rowsSize);
  CheckRows(picture, png, rows);
  return 0;
}
