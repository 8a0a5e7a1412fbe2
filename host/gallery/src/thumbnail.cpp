#include "thumbnail.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "host/text/glyphs.h"

namespace host::gallery {
namespace {

constexpr int kPixels = kThumbnailScale * kThumbnailScale;
constexpr int kLaneBits = 16;
constexpr uint64_t kLane = (uint64_t{1} << kLaneBits) - 1;
static_assert(uint64_t{kPixels} * 255 <= kLane, "a block's sum of one channel fits its lane");

// Each VGA colour as its three channels in lanes of one word, so that a block's sums are
// one add a pixel.
std::array<uint64_t, 16> LanedPalette() {
  std::array<uint64_t, 16> laned{};
  const auto& palette = host::text::VgaPalette();
  for (size_t i = 0; i < laned.size(); ++i) {
    laned[i] = uint64_t{palette[i].red} | uint64_t{palette[i].green} << kLaneBits |
               uint64_t{palette[i].blue} << (2 * kLaneBits);
  }
  return laned;
}

// The sums of each 4x4 block along one row of blocks, channel by channel in lanes; each
// block's sum stays in a register until it is whole.
void SumBlockRow(const host::picture::Picture& picture, int y, int blocks,
                 std::vector<uint64_t>& sums) {
  static const std::array<uint64_t, 16> kLaned = LanedPalette();
  sums.resize(static_cast<size_t>(blocks));
  const auto width = static_cast<size_t>(picture.width);
  std::array<const uint8_t*, kThumbnailScale> rows{};
  for (size_t dy = 0; dy < rows.size(); ++dy) {
    rows[dy] = picture.pixels.data() + (static_cast<size_t>(y) + dy) * width;
  }
  for (size_t block = 0; block < sums.size(); ++block) {
    uint64_t sum = 0;
    for (const uint8_t* row : rows) {
      const uint8_t* pixels = row + block * kThumbnailScale;
      for (size_t dx = 0; dx < kThumbnailScale; ++dx) sum += kLaned[pixels[dx] & 0x0F];
    }
    sums[block] = sum;
  }
}

uint8_t MeanOf(uint64_t sums, int lane) {
  const auto sum = static_cast<int>((sums >> (lane * kLaneBits)) & kLane);
  return static_cast<uint8_t>((sum + kPixels / 2) / kPixels);
}

}  // namespace

Thumbnail MakeThumbnail(const host::picture::Picture& picture) {
  Thumbnail thumbnail;
  thumbnail.width = std::max(1, picture.width / kThumbnailScale);
  thumbnail.height = std::max(1, std::min(picture.height, kThumbnailSourceRows) / kThumbnailScale);
  thumbnail.rgb.assign(static_cast<size_t>(thumbnail.width) * thumbnail.height * 3, 0);
  if (picture.width < kThumbnailScale || picture.height < kThumbnailScale) return thumbnail;
  uint8_t* out = thumbnail.rgb.data();
  std::vector<uint64_t> sums;
  for (int y = 0; y < thumbnail.height; ++y) {
    SumBlockRow(picture, y * kThumbnailScale, thumbnail.width, sums);
    for (const uint64_t block : sums) {
      for (int lane = 0; lane < 3; ++lane) *out++ = MeanOf(block, lane);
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
  // No filter and a low compression level: the default's adaptive filters and level took
  // three times as long for files about as large.
  image.flags = PNG_IMAGE_FLAG_FAST;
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
