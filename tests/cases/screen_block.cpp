/*
 * Turns screens written in a case file into images, and images back into that notation. Take
 * collects a block's lines in order, then Image rebuilds the text snapshot they stand for and
 * gives it to ParseTextScreen; CaseNotation goes the other way from TextSnapshot. Case file line
 * numbers travel along with the text, so that an error found in the rebuilt snapshot is told at
 * the line where the case file has it.
 */
#include "screen_block.h"

#include <charconv>

#include "host/headless/snapshot.h"

namespace vuepage::cases {
namespace {

using ImageResult = host::script::Parsed<host::headless::ScreenImage>;

// Digits, then a colon and a space: "12: 07" passes, while ": 07" and "a1: 07" do not.
bool IsAttributeRow(std::string_view text) {
  const size_t colon = text.find(": ");
  if (colon == 0 || colon == std::string_view::npos) return false;
  return text.substr(0, colon).find_first_not_of("0123456789") == std::string_view::npos;
}

// The reader's "line K: ..." turned into the case file's line.
std::string Located(const std::string& error, const std::vector<int>& numbers, int fallback) {
  size_t line = 0;
  const std::string_view prefix = "line ";
  if (error.starts_with(prefix)) {
    const char* first = error.data() + prefix.size();
    auto parsed = std::from_chars(first, error.data() + error.size(), line);
    if (parsed.ec == std::errc() && parsed.ptr[0] == ':' && line >= 1 && line <= numbers.size()) {
      return std::to_string(numbers[line - 1]) + parsed.ptr;
    }
  }
  return std::to_string(fallback) + ": " + error;
}

}  // namespace

// A line feed at the end opens no further line, but an empty line in between is kept. The results
// are views into text, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool ScreenBlock::Take(int number, std::string_view text, std::string& error) {
  const bool first = lines.empty();
  // The two sides differ in both wrong cases: a first line that is not the cursor line, and a
  // cursor line that comes later.
  if (first != text.starts_with("cursor ")) {
    error = first ? "a screen starts with 'cursor ROW COL attr HH'" : "a second cursor line";
    return false;
  }
  if (!first && !text.starts_with("|") && !IsAttributeRow(text) && !text.starts_with("legend")) {
    error = "expected '|row', 'ROW: attributes' or the legend that ends the screen";
    return false;
  }
  lines.push_back({number, std::string(text)});
  ended = text.starts_with("legend");
  return true;
}

ImageResult ScreenBlock::Image(int columns, int rows) const {
  std::string text;
  std::vector<int> numbers;
  auto add = [&](std::string_view line, int number) {
    text.append(line).push_back('\n');
    numbers.push_back(number);
  };
  int given = 0;
  add(lines.front().text, lines.front().number);
  for (const Line& line : lines) {
    if (!line.text.starts_with("|")) continue;
    if (++given > rows) {
      return ImageResult::Fail(std::to_string(line.number) + ": more than the screen's " +
                               std::to_string(rows) + " rows");
    }
    add(std::string_view(line.text).substr(1), line.number);
  }
  for (; given < rows; ++given) add("", lines.front().number);
  for (const Line& line : lines) {
    if (!line.text.starts_with("|") && &line != &lines.front()) add(line.text, line.number);
  }
  auto image = host::headless::ParseTextScreen(text, columns, rows);
  if (!image) return ImageResult::Fail(Located(image.error, numbers, lines.front().number));
  return image;
}

std::string CaseNotation(const host::headless::ScreenImage& screen) {
  const std::string snapshot = host::headless::TextSnapshot(screen);
  // The lines are views into snapshot, so it has to stay a named local. Index 0 is the cursor
  // line, which makes lines[shown] the screen row counted from 1.
  const auto lines = SplitLines(snapshot);
  const size_t rows = static_cast<size_t>(screen.rows);
  size_t shown = rows;
  while (shown > 0 && lines[shown].empty()) --shown;
  std::string text(lines[0]);
  text.push_back('\n');
  for (size_t row = 1; row <= shown; ++row) text.append("|").append(lines[row]).push_back('\n');
  for (size_t at = rows + 1; at < lines.size(); ++at) text.append(lines[at]).push_back('\n');
  return text;
}

}  // namespace vuepage::cases
