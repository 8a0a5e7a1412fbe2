#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::picture {

// A font that cannot be used, with the message that says why and names the file.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr int kGlyphWidth = 8;
constexpr int kMaxGlyphHeight = 32;
constexpr int kGlyphCount = 256;

// The 256 glyphs of code page 437, 8 pixels wide as VGA text mode draws them: `height` bytes
// per glyph, one per pixel row, bit 7 the leftmost pixel.
struct Font {
  int height = 16;
  std::vector<uint8_t> rows;

  std::span<const uint8_t> Glyph(uint8_t code) const {
    return std::span<const uint8_t>(rows).subspan(static_cast<size_t>(code) * height,
                                                  static_cast<size_t>(height));
  }
};

// The most a font or BIOS file may hold once unpacked; anything longer is no font.
constexpr size_t kMaxFontFileBytes = 1 << 20;

// The bytes of a file, unpacked when it is gzipped; throws FontError naming the file when it
// cannot be read, is damaged or truncated, or holds more than `limit` bytes.
std::vector<uint8_t> ReadFontFile(const std::filesystem::path& file,
                                  size_t limit = kMaxFontFileBytes);

// A PSF1 or PSF2 console font, 8 pixels wide and 1 to 32 high, with at least 256 glyphs. A font
// with a Unicode table gives each character the glyph listed for its code page 437 look;
// otherwise glyphs are taken in code page 437 order. Throws FontError.
Font ParsePsf(std::span<const uint8_t> bytes);

// The VGA BIOS's own font table of the given height (8, 14 or 16) in a BIOS image: found by
// the shapes every such table has (blank 00h and 20h, the block elements DBh-DFh).
std::optional<Font> FindRomFont(std::span<const uint8_t> image, int height);

// The VGA BIOS image the default font is read from.
std::filesystem::path DefaultVgaRom();

// A font file (PSF1 or PSF2, gzipped or not), or the VGA font when `file` is empty.
// Throws FontError, which for a missing BIOS image names the package to install.
Font LoadFont(const std::optional<std::filesystem::path>& file,
              const std::filesystem::path& vgaRom = DefaultVgaRom());

}  // namespace host::picture
