#include "side_by_side.h"

#include <algorithm>
#include <vector>

namespace vuepage::cases {
namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Screen glyphs are one column each, so a line's width is its count of UTF-8 characters.
size_t Width(std::string_view line) {
  return static_cast<size_t>(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string SideBySide(std::string_view leftTitle, std::string_view left,
                       std::string_view rightTitle, std::string_view right) {
  auto lefts = Lines(left);
  auto rights = Lines(right);
  lefts.insert(lefts.begin(), leftTitle);
  rights.insert(rights.begin(), rightTitle);
  size_t width = 0;
  for (auto line : lefts) width = std::max(width, Width(line));
  std::string out;
  for (size_t i = 0; i < std::max(lefts.size(), rights.size()); ++i) {
    const std::string_view l = i < lefts.size() ? lefts[i] : "";
    const std::string_view r = i < rights.size() ? rights[i] : "";
    out += (i > 0 && l != r) ? "* " : "  ";
    out.append(l).append(width - Width(l) + 3, ' ').append(r);
    out.push_back('\n');
  }
  return out;
}

}  // namespace vuepage::cases
