#include <png.h>

#include <array>
#include <stdexcept>

#include "host/picture/picture.h"
#include "host/text/glyphs.h"

namespace host::picture {

std::string EncodePng(const Picture& picture) {
  std::array<uint8_t, size_t{16} * 3> colourMap{};
  const auto& palette = host::text::VgaPalette();
  for (size_t i = 0; i < palette.size(); ++i) {
    colourMap[i * 3] = palette[i].red;
    colourMap[i * 3 + 1] = palette[i].green;
    colourMap[i * 3 + 2] = palette[i].blue;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());

  std::string bytes(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
  png_alloc_size_t size = bytes.size();
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), 0,
                                 colourMap.data())) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("PNG encoder: " + message);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace host::picture
