/*
 * Judges a pack's member in two independent ways. IsArtName and IsFileIdDiz go by the last part of
 * its path, without regard to ASCII case, while JudgeContent goes by the first bytes of its
 * content.
 */
#include "host/gallery/art_kind.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace host::gallery {
namespace {

constexpr std::array<std::string_view, 6> kArtExtensions{"ans", "asc", "diz", "ice", "nfo", "txt"};
constexpr size_t kJudgedBytes = size_t{64} * 1024;
constexpr uint8_t kCtrlZ = 0x1A;

std::string_view LastPart(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

bool IsAllowedControl(uint8_t byte) {
  return byte == 0x1B || byte == '\r' || byte == '\n' || byte == '\t';
}

}  // namespace

bool IsArtName(std::string_view path) {
  const std::string_view last = LastPart(path);
  const size_t dot = last.rfind('.');
  // A bare "nfo" has no extension and is not art, while ".nfo" is, since the part after its dot is
  // "nfo".
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = last.substr(dot + 1);
  return std::any_of(kArtExtensions.begin(), kArtExtensions.end(),
                     [&](std::string_view each) { return EqualIgnoringCase(each, extension); });
}

bool IsFileIdDiz(std::string_view path) {
  return EqualIgnoringCase(LastPart(path), "FILE_ID.DIZ");
}

Content JudgeContent(std::span<const uint8_t> bytes) {
  // Ctrl-Z ends a DOS text, so bytes after it do not count, and content that starts with it is
  // Empty.
  const auto end = std::find(bytes.begin(), bytes.end(), kCtrlZ);
  const auto shown = bytes.first(std::min<size_t>(end - bytes.begin(), kJudgedBytes));
  if (shown.empty()) return Content::Empty;
  const auto controls = std::count_if(shown.begin(), shown.end(), [](uint8_t byte) {
    return byte < 0x20 && !IsAllowedControl(byte);
  });
  // Binary means more than one control byte in twenty: of 100 bytes, 5 controls still give Text
  // and 6 give Binary.
  return static_cast<size_t>(controls) * 20 > shown.size() ? Content::Binary : Content::Text;
}

}  // namespace host::gallery
