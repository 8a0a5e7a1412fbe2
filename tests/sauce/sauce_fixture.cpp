/*
 * Builds SAUCE records, comment blocks and whole art files as byte strings for tests. Each piece
 * is appended in file order at a fixed width, which brings the record to 128 bytes whatever the
 * texts hold.
 */
#include "sauce/sauce_fixture.h"

namespace vuepage::testing {
namespace {

// Cuts or pads to exactly `width` bytes, so an overlong text cannot shift the fields after it.
void Put(std::string& out, const std::string& text, size_t width, char pad) {
  std::string field = text.substr(0, width);
  field.resize(width, pad);
  out += field;
}

// Low byte first: 640, which is 0x0280, becomes 80 02.
void PutWord(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

}  // namespace

std::string SauceRecord(const SauceFields& fields) {
  std::string out = "SAUCE00";
  Put(out, fields.title, 35, ' ');
  Put(out, fields.author, 20, ' ');
  Put(out, fields.group, 20, ' ');
  Put(out, fields.date, 8, ' ');
  PutWord(out, static_cast<uint16_t>(fields.fileSize & 0xFFFF));
  PutWord(out, static_cast<uint16_t>(fields.fileSize >> 16));
  out += static_cast<char>(fields.dataType);
  out += static_cast<char>(fields.fileType);
  PutWord(out, fields.width);
  PutWord(out, fields.height);
  PutWord(out, 0);
  PutWord(out, 0);
  out += static_cast<char>(fields.commentCount);
  out += static_cast<char>(fields.flags);
  Put(out, fields.fontName, 22, '\0');
  return out;
}

std::string CommentBlock(const std::vector<std::string>& lines) {
  std::string out = "COMNT";
  for (const std::string& line : lines) Put(out, line, 64, ' ');
  return out;
}

std::string ArtWithSauce(const std::string& art, SauceFields fields,
                         const std::vector<std::string>& comments) {
  // Zero means "fill in", so other values, even false ones, reach the record unchanged.
  if (fields.fileSize == 0) fields.fileSize = static_cast<uint32_t>(art.size());
  if (fields.commentCount == 0) fields.commentCount = static_cast<uint8_t>(comments.size());
  std::string out = art + '\x1a';
  if (!comments.empty()) out += CommentBlock(comments);
  return out + SauceRecord(fields);
}

}  // namespace vuepage::testing
