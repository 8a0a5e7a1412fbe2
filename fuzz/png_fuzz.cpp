// The input is a picture: six bytes of its shape (width, palette, cells, repeats), then its
// pixels, repeated to make pictures larger than the deflate window. It is encoded as PNG,
// and zlib must inflate the image data back to exactly the rows the picture's pixels make.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "host/picture/picture.h"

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

// The rows PNG holds for the picture: a filter byte of 0, then the pixels, two to a byte in
// 4 bits, first pixel high.
std::vector<uint8_t> RowsOf(const host::picture::Picture& picture) {
  const bool fourBit = picture.palette.empty();
  const auto width = static_cast<size_t>(picture.width);
  std::vector<uint8_t> rows;
  for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y) {
    rows.push_back(0);
    const uint8_t* line = picture.pixels.data() + y * width;
    for (size_t x = 0; x < width; x += fourBit ? 2 : 1) {
      if (!fourBit) {
        rows.push_back(line[x]);
        continue;
      }
      rows.push_back(static_cast<uint8_t>(line[x] << 4 | (x + 1 < width ? line[x + 1] : 0)));
    }
  }
  return rows;
}

uint32_t WordAt(const std::string& png, size_t at) {
  return static_cast<uint32_t>(
      static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
      static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
}

// The image data of every IDAT chunk, in order.
std::string ImageData(const std::string& png) {
  std::string data;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = WordAt(png, at);
    if (length > png.size() - at - 12) std::abort();
    if (png.compare(at + 4, 4, "IDAT") == 0) data.append(png, at + 8, length);
    at += 12 + length;
  }
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kShapeBytes) return 0;
  const host::picture::Picture picture = PictureOf({data, size});
  const std::vector<uint8_t> rows = RowsOf(picture);
  const std::string compressed = ImageData(host::picture::EncodePng(picture));
  std::vector<uint8_t> inflated(rows.size() + 1);
  uLongf inflatedSize = inflated.size();
  const int result =
      uncompress(inflated.data(), &inflatedSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size()));
  inflated.resize(inflatedSize);
  if (result != Z_OK || inflated != rows) std::abort();
  return 0;
}
