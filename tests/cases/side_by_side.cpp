/*
 * Lays two texts next to each other for comparing by eye. The titles go in as the first line of
 * each side, the left column is padded to its widest line, and the shorter side counts as empty
 * where it has run out.
 */
#include "side_by_side.h"

#include <algorithm>
#include <vector>

#include "screen_block.h"

namespace vuepage::cases {
namespace {

// Screen glyphs are one column each, so a line's width is its count of UTF-8 characters.
size_t Width(std::string_view line) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so the three bytes E2 96 88 count as one
  // column.
  return static_cast<size_t>(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string SideBySide(std::string_view leftTitle, std::string_view left,
                       std::string_view rightTitle, std::string_view right) {
  auto lefts = SplitLines(left);
  auto rights = SplitLines(right);
  lefts.insert(lefts.begin(), leftTitle);
  rights.insert(rights.begin(), rightTitle);
  size_t width = 0;
  for (auto line : lefts) width = std::max(width, Width(line));
  std::string out;
  for (size_t i = 0; i < std::max(lefts.size(), rights.size()); ++i) {
    const std::string_view l = i < lefts.size() ? lefts[i] : "";
    const std::string_view r = i < rights.size() ? rights[i] : "";
    out += (i > 0 && l != r) ? "* " : "  ";
    // width is the largest width on the left, so the subtraction cannot wrap below zero.
    out.append(l).append(width - Width(l) + 3, ' ').append(r);
    out.push_back('\n');
  }
  return out;
}

}  // namespace vuepage::cases
