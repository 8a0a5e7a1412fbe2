/*
 * Builds fonts with predictable rows and writes them out as PSF1 or PSF2 console font bytes,
 * optionally gzipped. The writers emit a header without a Unicode table and then the rows as they
 * stand, so a loader's result can be compared directly with the font that went in.
 */
#include "picture/font_fixture.h"

#include <zlib.h>

#include <stdexcept>

namespace vuepage::testing {
namespace {

// Least significant byte first, as PSF2 stores its header fields.
void AppendU32(uint32_t value, std::string& out) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

host::picture::Font NumberedFont(int height) {
  host::picture::Font font;
  font.height = height;
  for (int code = 0; code < host::picture::kGlyphCount; ++code) {
    // At height 16, code 41h fills rows 1040 to 1055 with 41h.
    font.rows.insert(font.rows.end(), static_cast<size_t>(height), static_cast<uint8_t>(code));
  }
  return font;
}

std::string Psf1Bytes(const host::picture::Font& font) {
  std::string bytes{0x36, 0x04, 0x00, static_cast<char>(font.height)};
  bytes.append(font.rows.begin(), font.rows.end());
  return bytes;
}

std::string Psf2Bytes(const host::picture::Font& font) {
  std::string bytes{'\x72', '\xB5', '\x4A', '\x86'};
  AppendU32(0, bytes);    // version
  AppendU32(32, bytes);   // header size
  AppendU32(0, bytes);    // flags: no Unicode table
  AppendU32(256, bytes);  // glyphs
  // A row of 8 pixels is one byte, so the bytes per glyph and the height are the same number.
  AppendU32(static_cast<uint32_t>(font.height), bytes);
  AppendU32(static_cast<uint32_t>(font.height), bytes);
  AppendU32(8, bytes);
  bytes.append(font.rows.begin(), font.rows.end());
  return bytes;
}

std::string Gzipped(const std::string& bytes) {
  z_stream stream{};
  // 15 + 16: a gzip wrapper rather than zlib's own.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // The bound is large enough for the whole result, so one deflate call with Z_FINISH must reach
  // the end of the stream.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(stream.total_out);
  return out;
}

}  // namespace vuepage::testing
