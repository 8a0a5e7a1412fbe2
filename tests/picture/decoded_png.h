#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/text/glyphs.h"

namespace vuepage::testing {

// A PNG read back with libpng, one RGB triple per pixel; empty after a failure, which the
// test is told of.
struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  host::text::Rgb At(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3;
    return host::text::Rgb{rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

// `image` has begun reading (or failed to); this finishes it as RGB.
inline DecodedPng FinishDecoding(png_image& image, bool begun) {
  DecodedPng decoded;
  if (!begun) {
    ADD_FAILURE() << "cannot read the PNG: " << image.message;
    return decoded;
  }
  image.format = PNG_FORMAT_RGB;
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << image.message;
    return DecodedPng{};
  }
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  return decoded;
}

inline DecodedPng DecodePngBytes(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  return FinishDecoding(image, png_image_begin_read_from_memory(&image, png.data(), png.size()));
}

inline DecodedPng DecodePngFile(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  return FinishDecoding(image, png_image_begin_read_from_file(&image, file.c_str()));
}

}  // namespace vuepage::testing
