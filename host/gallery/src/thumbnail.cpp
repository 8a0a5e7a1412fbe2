#include "thumbnail.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "host/text/glyphs.h"

namespace host::gallery {
namespace {

// The sum of the 4x4 block's colours, channel by channel.
std::array<int, 3> BlockSum(const host::picture::Picture& picture, int x, int y) {
  const auto& palette = host::text::VgaPalette();
  std::array<int, 3> sum{};
  for (int dy = 0; dy < kThumbnailScale; ++dy) {
    const size_t row = static_cast<size_t>(y + dy) * static_cast<size_t>(picture.width);
    for (int dx = 0; dx < kThumbnailScale; ++dx) {
      const auto& colour = palette[picture.pixels[row + static_cast<size_t>(x + dx)] & 0x0F];
      sum[0] += colour.red;
      sum[1] += colour.green;
      sum[2] += colour.blue;
    }
  }
  return sum;
}

}  // namespace

Thumbnail MakeThumbnail(const host::picture::Picture& picture) {
  Thumbnail thumbnail;
  thumbnail.width = std::max(1, picture.width / kThumbnailScale);
  thumbnail.height = std::max(1, std::min(picture.height, kThumbnailSourceRows) / kThumbnailScale);
  thumbnail.rgb.assign(static_cast<size_t>(thumbnail.width) * thumbnail.height * 3, 0);
  if (picture.width < kThumbnailScale || picture.height < kThumbnailScale) return thumbnail;
  constexpr int kPixels = kThumbnailScale * kThumbnailScale;
  uint8_t* out = thumbnail.rgb.data();
  for (int y = 0; y < thumbnail.height; ++y) {
    for (int x = 0; x < thumbnail.width; ++x) {
      for (const int channel : BlockSum(picture, x * kThumbnailScale, y * kThumbnailScale)) {
        *out++ = static_cast<uint8_t>((channel + kPixels / 2) / kPixels);
      }
    }
  }
  return thumbnail;
}

std::string EncodeThumbnailPng(const Thumbnail& thumbnail) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(thumbnail.width);
  image.height = static_cast<png_uint_32>(thumbnail.height);
  image.format = PNG_FORMAT_RGB;
  std::string bytes(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
  png_alloc_size_t size = bytes.size();
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, thumbnail.rgb.data(), 0,
                                 nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("PNG encoder: " + message);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace host::gallery
