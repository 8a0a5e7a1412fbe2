/*
 * Makes member and pack names fit for two uses. For the disk, SafeFileName reduces a path to one
 * plain name and NameBook then keeps such names apart within a folder. For people, ShownMemberName
 * keeps the name readable and escapes its control characters.
 */
#include "host/gallery/names.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/text/glyphs.h"

namespace host::gallery {
namespace {

bool IsSafeByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '+' || c == '-';
}

std::string Lower(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

std::vector<std::string_view> PathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // At the last part `end` is path.size(), so `start` passes the size and the loop ends. "a//b"
  // gives "a", an empty part that is dropped, and "b".
  while (start <= path.size()) {
    const size_t end = std::min(path.find_first_of("/\\", start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != "." && part != "..") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// Cuts a name to the bound, keeping its extension (the part from its last '.') when that is short.
std::string CutKeepingExtension(std::string name) {
  if (name.size() <= kMaxSafeNameBytes) return name;
  const size_t dot = name.rfind('.');
  const size_t extension = dot == std::string::npos ? 0 : name.size() - dot;
  // An extension over 60 bytes is cut like any other text. A 130-byte name ending in ".ans" keeps
  // its first 116 bytes and ".ans", 120 in all.
  if (extension == 0 || extension > kMaxSafeNameBytes / 2) return name.substr(0, kMaxSafeNameBytes);
  return name.substr(0, kMaxSafeNameBytes - extension) + name.substr(dot);
}

void AppendEscape(uint8_t byte, std::string& out) {
  // Four characters, such as \x1b, and the closing null.
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02x", byte);
  out += escape;
}

}  // namespace

std::string SafeFileName(std::string_view path) {
  std::string name;
  for (const std::string_view part : PathParts(path)) {
    if (!name.empty()) name += '_';
    for (const char c : part) name += IsSafeByte(c) ? c : '_';
  }
  // A path such as "../.." has no parts left.
  if (name.empty()) return "_";
  if (name[0] == '.') name[0] = '_';
  return CutKeepingExtension(std::move(name));
}

void NameBook::Reserve(std::string_view name) {
  taken_.insert(Lower(name));
}

// The name keeps its own case: after "a.ans", "A.ANS" becomes "A~2.ANS". Names made here are
// recorded too, so a later "a~2.ans" becomes "a~2~2.ans".
std::string NameBook::Take(const std::string& name) {
  if (taken_.insert(Lower(name)).second) return name;
  const size_t dot = name.rfind('.');
  // A dot at the very start does not begin an extension, so the suffix then goes at the end.
  const size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
  for (size_t n = 2;; ++n) {
    std::string candidate = name.substr(0, split) + "~" + std::to_string(n) + name.substr(split);
    if (taken_.insert(Lower(candidate)).second) return candidate;
  }
}

std::string ShownMemberName(std::string_view name) {
  std::string shown;
  size_t position = 0;
  while (position < name.size()) {
    const size_t start = position;
    const auto decoded = host::text::DecodeUtf8(name, position);
    if (!decoded) {
      // Exactly one byte is consumed after a failed decoding, so valid UTF-8 right after it is
      // still recognised.
      position = start + 1;
      const auto byte = static_cast<uint8_t>(name[start]);
      if (byte < 0x80)
        AppendEscape(byte, shown);
      else
        shown += host::text::CodePage437Utf8(byte);
      continue;
    }
    // Each stored byte of the control character is escaped: U+0085, held as two bytes, shows as
    // \xc2\x85.
    if (*decoded < 0x20 || (*decoded >= 0x7F && *decoded < 0xA0)) {
      for (size_t i = start; i < position; ++i) AppendEscape(static_cast<uint8_t>(name[i]), shown);
      continue;
    }
    shown.append(name.substr(start, position - start));
  }
  return shown;
}

}  // namespace host::gallery
