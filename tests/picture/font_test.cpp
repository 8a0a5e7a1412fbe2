/*
 * Checks that console fonts load in code page order, that damaged or unsuitable files are refused
 * with a message naming the file, and that the VGA font is found in the BIOS image. Most inputs
 * are built in memory as PSF bytes, altered at chosen header offsets and passed to the loader
 * through a temporary folder. Because each row of a numbered font equals its glyph code, one byte
 * of a loaded glyph tells which position it came from. The VGA tests instead read files installed
 * on the machine.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/picture/font.h"
#include "pc/temp_folder.h"
#include "picture/font_fixture.h"

namespace host::picture {
namespace {

using vuepage::testing::Gzipped;
using vuepage::testing::NumberedFont;
using vuepage::testing::Psf1Bytes;
using vuepage::testing::Psf2Bytes;
using vuepage::testing::TempFolder;

// The folder is gone once this returns, so the font must not depend on its file after loading.
Font LoadBytes(const std::string& bytes) {
  TempFolder folder;
  return LoadFont(folder.Write("font.psf", bytes));
}

struct FormCase {
  std::string name;
  std::function<std::string(const Font&)> write;
  int height;
};

// GoogleTest finds this by the type of its argument and prints the case name in place of a dump of
// the object's bytes.
void PrintTo(const FormCase& c, std::ostream* out) {
  *out << c.name;
}

class FontForms : public testing::TestWithParam<FormCase> {};

TEST_P(FontForms, LoadInCodePageOrder) {
  const Font font = NumberedFont(GetParam().height);
  const Font loaded = LoadBytes(GetParam().write(font));
  EXPECT_EQ(loaded.height, font.height);
  EXPECT_EQ(loaded.rows, font.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontForms,
    testing::Values(FormCase{"Psf1", Psf1Bytes, 16}, FormCase{"Psf2", Psf2Bytes, 14},
                    FormCase{"Psf1Gzipped", [](const Font& f) { return Gzipped(Psf1Bytes(f)); }, 8},
                    FormCase{"Psf2Gzipped", [](const Font& f) { return Gzipped(Psf2Bytes(f)); },
                             16}),
    [](const auto& test) { return test.param.name; });

// A table in which glyph 00h shows 'A' and glyphs 41h and 42h both show 'B'.
std::string Psf1WithTable() {
  std::string bytes = Psf1Bytes(NumberedFont(8));
  // Byte 2 is the PSF1 mode, and 02h says that a Unicode table follows the glyphs. Its entries are
  // 16-bit values, low byte first: FFFFh ends the list of one glyph, and FFFEh begins a sequence
  // of several characters.
  bytes[2] = 0x02;
  for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
    if (glyph == 0x00) bytes += std::string{'A', 0};
    if (glyph == 0x41 || glyph == 0x42) bytes += std::string{'B', 0};
    if (glyph == 0x43) bytes += std::string{'C', 0, '\xFE', '\xFF', 'x', 0};  // and a sequence
    bytes += std::string{'\xFF', '\xFF'};
  }
  return bytes;
}

std::string Psf2WithTable() {
  std::string bytes = Psf2Bytes(NumberedFont(8));
  // Byte 12 is the low byte of the flags, after the magic, version and header size of four bytes
  // each. This table is UTF-8, with FFh to end a glyph and FEh to begin a sequence.
  bytes[12] = 0x01;
  for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
    if (glyph == 0x00) bytes += 'A';
    if (glyph == 0x41 || glyph == 0x42) bytes += 'B';
    if (glyph == 0x43) bytes += "C\xFEx";
    bytes += '\xFF';
  }
  return bytes;
}

struct TableCase {
  std::string name;
  std::function<std::string()> bytes;
};

void PrintTo(const TableCase& c, std::ostream* out) {
  *out << c.name;
}

class UnicodeTables : public testing::TestWithParam<TableCase> {};

TEST_P(UnicodeTables, ChooseTheGlyphThatShowsTheCharacter) {
  const Font font = LoadBytes(GetParam().bytes());
  // The table outranks the position: 'A' is code 41h, but glyph 00h is listed for it, so the rows
  // must be 00h. Glyph 41h is listed for 'B', yet 'B' keeps glyph 42h, its own position, over that
  // earlier match.
  EXPECT_EQ(font.Glyph('A')[0], 0x00) << "the glyph listed for 'A'";
  EXPECT_EQ(font.Glyph('B')[0], 'B') << "its own position among two that show 'B'";
  EXPECT_EQ(font.Glyph('C')[0], 'C');
  EXPECT_EQ(font.Glyph(0xC4)[0], 0xC4) << "not in the table: by position";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnicodeTables,
                         testing::Values(TableCase{"Psf1", Psf1WithTable},
                                         TableCase{"Psf2", Psf2WithTable}),
                         [](const auto& test) { return test.param.name; });

// Changes only what the header declares. The data behind it remains 256 glyphs, 8 pixels wide, of
// the given height, so a declared count or width can disagree with it.
std::string Psf2Header(uint32_t glyphs, uint32_t height, uint32_t width) {
  Font font = NumberedFont(static_cast<int>(height));
  std::string bytes = Psf2Bytes(font);
  auto put = [&](size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(16, glyphs);
  put(28, width);
  return bytes;
}

struct BadCase {
  std::string name;
  std::string bytes;
  std::string says;  // part of the message after "font 'FILE': "
};

void PrintTo(const BadCase& c, std::ostream* out) {
  *out << c.name;
}

class BadFonts : public testing::TestWithParam<BadCase> {};

TEST_P(BadFonts, AreAClearError) {
  TempFolder folder;
  const auto file = folder.Write("bad.psf", GetParam().bytes);
  try {
    LoadFont(file);
    FAIL() << "loaded";
  } catch (const FontError& error) {
    const std::string message = error.what();
    EXPECT_TRUE(message.starts_with("font '" + file.string() + "': ")) << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
  }
}

// Four header bytes and 256 glyphs of 16 rows make 4100 bytes, so cutting it to 1000 leaves the
// header whole and the glyphs incomplete.
const std::string kGoodPsf1 = Psf1Bytes(NumberedFont(16));

// Each case carries enough correct data to get as far as the check it is meant for. The 33-row
// font has all its 256 * 33 bytes, so just the height is wrong, and TableCutShort has every glyph
// row but nothing of the table its mode byte promises. TooLong is one byte over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFonts,
    testing::Values(
        BadCase{"Empty", "", "no PSF magic number"},
        BadCase{"BadMagic", "PSF2 is not the magic", "no PSF magic number"},
        BadCase{"Truncated", kGoodPsf1.substr(0, 1000), "the file holds 1000 bytes"},
        BadCase{"HugeDeclaredSize", Psf2Header(0xFFFFFFFF, 16, 8), "declares 4294967295 glyphs"},
        BadCase{"HeaderCutShort", Psf2Header(256, 16, 8).substr(0, 20), "header is cut short"},
        BadCase{"TooFewGlyphs", Psf2Header(128, 16, 8), "128 glyphs, fewer than"},
        BadCase{"WideGlyphs", Psf2Header(256, 16, 16), "16 pixels wide"},
        BadCase{"NoRows", std::string{0x36, 0x04, 0x00, 0x00}, "0 rows high"},
        BadCase{"TooManyRows",
                std::string{0x36, 0x04, 0x00, 33} + std::string(size_t{256} * 33, '\0'),
                "33 rows high"},
        BadCase{"TableCutShort",
                std::string{0x36, 0x04, 0x02, 8} + std::string(size_t{256} * 8, '\0'),
                "Unicode table is cut short"},
        BadCase{"BadGzip", std::string{'\x1F', '\x8B', 0x08, 0x00} + std::string(64, '\x55'),
                "the gzip data is damaged"},
        BadCase{"TruncatedGzip", Gzipped(kGoodPsf1).substr(0, 300), "the gzip data is cut short"},
        BadCase{"TooLong", std::string(kMaxFontFileBytes + 1, '\0'), "longer than"}),
    [](const auto& test) { return test.param.name; });

TEST(FontFiles, OnlyRegularFilesAreRead) {
  TempFolder folder;
  // Opening a fifo for reading normally waits for a writer, and none ever comes here, so the
  // loader has to refuse it without blocking.
  const auto fifo = folder.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::filesystem::path file;
    std::string says;
  };
  for (const auto& c :
       {Case{"no/such/font.psf", "No such file"}, Case{folder.Path(), "a folder, not a font file"},
        Case{fifo, "not a regular file"}}) {
    try {
      LoadFont(c.file);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << c.file << " loaded";
    } catch (const FontError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

TEST(VgaFont, EveryHeightIsFoundInTheBiosImage) {
  const auto image = ReadFontFile(DefaultVgaRom());
  for (int height : {8, 14, 16}) {
    auto font = FindRomFont(image, height);
    ASSERT_TRUE(font) << height;
    EXPECT_EQ(font->rows.size(), 256u * static_cast<size_t>(height));
    const auto a = font->Glyph('A');
    EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](uint8_t row) { return row != 0; }));
  }
  // 4096 bytes are exactly the size of an 8x16 table of 256 glyphs, so this blank image is refused
  // for its content and not for being short.
  EXPECT_FALSE(FindRomFont(std::vector<uint8_t>(4096, 0x00), 16));
  EXPECT_FALSE(FindRomFont(image, 0));
}

// The console font of the same family is known to differ from the BIOS's own in four glyphs.
TEST(VgaFont, DiffersFromTheConsoleFontInFourGlyphs) {
  // With no file named, LoadFont takes the font from the BIOS image.
  const Font vga = LoadFont(std::nullopt);
  const Font console = LoadFont("/usr/share/consolefonts/default8x16.psf.gz");
  std::vector<int> different;
  for (int code = 0; code < kGlyphCount; ++code) {
    const auto a = vga.Glyph(static_cast<uint8_t>(code));
    const auto b = console.Glyph(static_cast<uint8_t>(code));
    if (!std::equal(a.begin(), a.end(), b.begin(), b.end())) different.push_back(code);
  }
  EXPECT_EQ(different, (std::vector<int>{'-', '0', '@', 0xF4}));
}

TEST(VgaFont, AMissingOrForeignBiosImageSaysWhatToDo) {
  TempFolder folder;
  try {
    LoadFont(std::nullopt, folder.Path() / "vgabios.bin");
    FAIL() << "loaded";
  } catch (const FontError& error) {
    EXPECT_NE(std::string(error.what()).find("install the Debian package vgabios"),
              std::string::npos)
        << error.what();
  }
  // This image can be read, unlike the missing one above, but no font table is found in it, so the
  // message has to be a different one.
  const auto foreign = folder.Write("foreign.bin", std::string(32768, '\x5A'));
  try {
    LoadFont(std::nullopt, foreign);
    FAIL() << "loaded";
  } catch (const FontError& error) {
    EXPECT_NE(std::string(error.what()).find("holds no 8x16 VGA font table"), std::string::npos);
  }
}

}  // namespace
}  // namespace host::picture
