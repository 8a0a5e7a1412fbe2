/*
 * Turns the bytes of a PSF1 or PSF2 console font into a Font of 256 glyphs in code page 437 order.
 * ParsePsf picks a header reader by magic number, and both readers fill the same PsfLayout, so
 * later steps depend on the version only for the table's encoding. CheckLayout has to run before
 * glyph or table offsets are used, as the subspans taken there rest on its bounds. Input that
 * cannot be used leaves through Fail as a FontError.
 */
#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "byte_reader.h"
#include "host/picture/font.h"
#include "host/text/glyphs.h"

namespace host::picture {
namespace {

constexpr uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf1Has512 = 0x01;
constexpr uint32_t kPsf1HasTable = 0x02;
constexpr uint32_t kPsf1HasSequences = 0x04;
constexpr uint32_t kPsf2HasTable = 0x01;

// Where a font's glyphs lie in its file and which Unicode characters each one shows.
struct PsfLayout {
  // 64 bits wide, so that products and sums of the header's 32-bit fields fit.
  uint64_t glyphs = 0;
  uint64_t glyphBytes = 0;  // per glyph
  uint64_t height = 0;
  uint64_t width = 0;
  uint64_t glyphsAt = 0;
  bool hasTable = false;
  // Chooses the table's form: UTF-8 with one-byte marks when set, 16-bit values with two-byte
  // marks when not.
  bool utf8Table = false;
};

[[noreturn]] void Fail(const std::string& why) {
  throw FontError(why);
}

bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

PsfLayout Psf1Layout(const ByteReader& reader) {
  const auto mode = reader.U8(2);
  const auto height = reader.U8(3);
  if (!mode || !height) Fail("the PSF1 header is cut short");
  PsfLayout layout;
  layout.glyphs = (*mode & kPsf1Has512) != 0 ? 512 : 256;
  layout.height = *height;
  layout.width = kGlyphWidth;
  // One byte holds a row of 8 pixels, so a glyph has as many bytes as rows.
  layout.glyphBytes = *height;
  layout.glyphsAt = 4;
  // Either bit alone means that a table follows the glyphs; mode 0x05 gives 512 glyphs and a
  // table.
  layout.hasTable = (*mode & (kPsf1HasTable | kPsf1HasSequences)) != 0;
  return layout;
}

PsfLayout Psf2Layout(const ByteReader& reader) {
  const auto headerSize = reader.U32(8);
  const auto flags = reader.U32(12);
  const auto glyphs = reader.U32(16);
  const auto glyphBytes = reader.U32(20);
  const auto height = reader.U32(24);
  const auto width = reader.U32(28);
  if (!headerSize || !flags || !glyphs || !glyphBytes || !height || !width) {
    Fail("the PSF2 header is cut short");
  }
  // The last field read ends at byte 32. A larger size is accepted, and the glyphs then start
  // after the extra header bytes.
  if (*headerSize < 32)
    Fail("the PSF2 header size " + std::to_string(*headerSize) + " is too small");
  PsfLayout layout;
  layout.glyphs = *glyphs;
  layout.glyphBytes = *glyphBytes;
  layout.height = *height;
  layout.width = *width;
  layout.glyphsAt = *headerSize;
  layout.hasTable = (*flags & kPsf2HasTable) != 0;
  layout.utf8Table = true;
  if (layout.width != kGlyphWidth) {
    Fail("the glyphs are " + std::to_string(layout.width) +
         " pixels wide; pictures take 8-pixel fonts, as VGA text mode does");
  }
  // ParsePsf copies `height` bytes for each glyph, which is the whole glyph only while these two
  // agree.
  if (layout.glyphBytes != layout.height) {
    Fail("the PSF2 header gives " + std::to_string(layout.glyphBytes) + " bytes for a glyph of " +
         std::to_string(layout.height) + " rows of 8 pixels");
  }
  return layout;
}

void CheckLayout(const PsfLayout& layout, size_t fileSize) {
  if (layout.height < 1 || layout.height > kMaxGlyphHeight) {
    Fail("the glyphs are " + std::to_string(layout.height) + " rows high; pictures take 1 to " +
         std::to_string(kMaxGlyphHeight));
  }
  // ParsePsf falls back on the glyph at a code's own position, so each of the 256 positions must
  // exist.
  if (layout.glyphs < kGlyphCount) {
    Fail("the font has " + std::to_string(layout.glyphs) +
         " glyphs, fewer than the 256 of a code page");
  }
  // Both factors are below 2^32, so the product cannot overflow.
  const uint64_t needed = layout.glyphsAt + layout.glyphs * layout.glyphBytes;
  // A PSF1 font of 512 glyphs, 16 rows high, needs 4 + 512 * 16 = 8196 bytes. A longer file
  // passes, as the Unicode table lies past that point.
  if (needed > fileSize) {
    Fail("the header declares " + std::to_string(layout.glyphs) + " glyphs of " +
         std::to_string(layout.glyphBytes) + " bytes, but the file holds " +
         std::to_string(fileSize) + " bytes");
  }
}

// The first glyph that shows each Unicode character, read from the table after the glyphs.
// Sequences of several characters are skipped: a cell shows one character.
class UnicodeTable {
 public:
  // Entries carry no glyph number: they stand in glyph order, each starting where the one before
  // ended. Even a glyph that shows no character needs its end mark, or the later entries would
  // shift.
  UnicodeTable(std::span<const uint8_t> table, const PsfLayout& layout) {
    size_t at = 0;
    for (uint64_t glyph = 0; glyph < layout.glyphs; ++glyph) {
      at = layout.utf8Table ? ReadUtf8Entry(table, at, glyph) : ReadUcs2Entry(table, at, glyph);
    }
  }

  // The glyph for `codePoint`, preferring `position` when it shows the character too.
  std::optional<uint64_t> Find(char32_t codePoint, uint64_t position) const {
    // A multimap keeps equal keys in insertion order, and the constructor inserts by rising glyph,
    // so `first` is the lowest one. If glyphs 5 and 300 both show the character, position 300 gets
    // 300 and any other position but 5 gets 5 as well.
    auto [first, last] = glyphs_.equal_range(codePoint);
    for (auto it = first; it != last; ++it) {
      if (it->second == position) return position;
    }
    if (first == last) return std::nullopt;
    return first->second;
  }

 private:
  size_t ReadUcs2Entry(std::span<const uint8_t> table, size_t at, uint64_t glyph) {
    ByteReader reader(table);
    bool inSequence = false;
    for (;; at += 2) {
      const auto value = reader.U16(at);
      if (!value) Fail("the Unicode table is cut short");
      if (*value == 0xFFFF) return at + 2;
      // Nothing after this mark is kept: 0041 0391 FFFE 0041 0301 FFFF maps 0041 and 0391 only.
      // Setting the flag before the next test also keeps the mark itself out of the map.
      if (*value == 0xFFFE) inSequence = true;
      if (!inSequence) glyphs_.emplace(static_cast<char32_t>(*value), glyph);
    }
  }

  size_t ReadUtf8Entry(std::span<const uint8_t> table, size_t at, uint64_t glyph) {
    const std::string_view text(reinterpret_cast<const char*>(table.data()), table.size());
    bool inSequence = false;
    while (at < text.size()) {
      const auto byte = static_cast<uint8_t>(text[at]);
      // FF and FE never occur in UTF-8, so the marks can be told from text before decoding.
      if (byte == 0xFF) return at + 1;
      if (byte == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      // The loop relies on this call to move `at` forward, even when it yields no character; such
      // a result is skipped without failing the font.
      const auto codePoint = host::text::DecodeUtf8(text, at);
      if (codePoint && !inSequence) glyphs_.emplace(*codePoint, glyph);
    }
    Fail("the Unicode table is cut short");
  }

  std::multimap<char32_t, uint64_t> glyphs_;
};

}  // namespace

Font ParsePsf(std::span<const uint8_t> bytes) {
  const ByteReader reader(bytes);
  PsfLayout layout;
  if (StartsWith(bytes, kPsf2Magic)) {
    layout = Psf2Layout(reader);
  } else if (StartsWith(bytes, kPsf1Magic)) {
    layout = Psf1Layout(reader);
  } else {
    Fail("not a PSF1 or PSF2 console font (no PSF magic number)");
  }
  CheckLayout(layout, bytes.size());

  // CheckLayout has shown that this is at most the file's size. When equal, the table is empty and
  // a font that declares one fails at its first entry.
  const size_t tableAt = layout.glyphsAt + layout.glyphs * layout.glyphBytes;
  std::optional<UnicodeTable> table;
  if (layout.hasTable) table.emplace(bytes.subspan(tableAt), layout);

  Font font;
  font.height = static_cast<int>(layout.height);
  font.rows.reserve(static_cast<size_t>(kGlyphCount) * layout.height);
  for (int code = 0; code < kGlyphCount; ++code) {
    uint64_t glyph = static_cast<uint64_t>(code);
    if (table) {
      const char32_t look = host::text::CodePage437Glyph(static_cast<uint8_t>(code));
      // Without a table, or when no glyph lists the character, the code's own position stands.
      // Indexes from the table are below layout.glyphs, so the subspan stays within the checked
      // bytes.
      glyph = table->Find(look, glyph).value_or(glyph);
    }
    const auto rows = bytes.subspan(layout.glyphsAt + glyph * layout.glyphBytes, layout.height);
    font.rows.insert(font.rows.end(), rows.begin(), rows.end());
  }
  return font;
}

}  // namespace host::picture
