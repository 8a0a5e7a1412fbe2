#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/picture.h"

namespace host::gallery {

// A page's small picture of a piece: a quarter of its width and height, each pixel the mean
// of the 4x4 it stands for, of at most the piece's first kThumbnailSourceRows pixel rows
// (its first four 25-row screens in the 16-pixel font), where a piece shows its logo.
constexpr int kThumbnailScale = 4;
constexpr int kThumbnailSourceRows = 1600;

struct Thumbnail {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // three bytes a pixel, row by row
};

Thumbnail MakeThumbnail(const host::picture::Picture& picture);

// The thumbnail as PNG file bytes; throws std::runtime_error when the encoder fails.
std::string EncodeThumbnailPng(const Thumbnail& thumbnail);

}  // namespace host::gallery
