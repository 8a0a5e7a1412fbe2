/*
 * Reads the cells and text snapshot forms back into a ScreenImage. Both parsers split the input
 * into lines, take cursor and attribute from the first line through ReadHeader, and stop at the
 * first malformed piece with a message. The cells form gets its size from the lines themselves;
 * the text form is given its size and is read in the order legend, glyph rows, attribute rows,
 * because the attribute rows need the legend's symbols. The small helpers return views into the
 * caller's text, which must outlive them, while the finished screen holds copies.
 */
#include <charconv>
#include <fstream>
#include <map>
#include <system_error>
#include <vector>

#include "host/headless/snapshot.h"
#include "host/text/glyphs.h"
#include "host/text/shown_name.h"
#include "pc/bios/video.h"

namespace host::headless {

namespace {

using Result = Parsed<ScreenImage>;

// 4 MiB, far above the largest valid screen: 255 rows of 255 cells at 5 bytes each are 325,125
// bytes. It leaves room for extra blanks and still bounds what is read into memory.
constexpr uintmax_t kMaxScreenFileBytes = 4u << 20;

// Splits at LF and drops one CR before it. A final LF adds no empty line, but empty lines in
// between are kept, so an index here is also the line's place in the file: "a", LF, LF, "b", LF
// gives "a", "" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Runs of blanks and tabs count as one separator, so no word is empty and a blank line gives no
// words at all.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// At most six characters, so the value stays below 1,000,000 and cannot overflow an int. The whole
// word must be used up: "12x" is refused, and so is "-5", which from_chars itself would accept.
std::optional<int> Decimal(std::string_view word) {
  if (word.empty() || word.size() > 6) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 10);
  if (ec != std::errc{} || end != word.data() + word.size() || value < 0) return std::nullopt;
  return value;
}

// The length must match exactly, so "7" is refused where two digits are wanted. Both letter cases
// are read: "1F" and "1f" give 1 * 16 + 15 = 31.
std::optional<unsigned> Hex(std::string_view word, size_t digits) {
  if (word.size() != digits) return std::nullopt;
  unsigned value = 0;
  for (char c : word) {
    int digit = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                         : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

std::string Shown(const std::filesystem::path& file) {
  return host::text::ShownName(file.string());
}

std::string LineError(size_t index, std::string_view what) {
  return "line " + std::to_string(index + 1) + ": " + std::string(what);
}

// `cursor ROW COL attr HH`, with the cursor not yet checked against the screen.
std::optional<std::string> ReadHeader(std::string_view line, ScreenImage& screen) {
  auto words = Words(line);
  if (words.size() != 5 || words[0] != "cursor" || words[3] != "attr") {
    return LineError(0, "expected 'cursor ROW COL attr HH'");
  }
  auto row = Decimal(words[1]);
  auto column = Decimal(words[2]);
  auto attribute = Hex(words[4], 2);
  if (!row || !column) return LineError(0, "the cursor is two decimal numbers");
  if (!attribute) return LineError(0, "the attribute is two hex digits");
  screen.cursorRow = *row;
  screen.cursorColumn = *column;
  screen.attribute = static_cast<uint8_t>(*attribute);
  return std::nullopt;
}

// Upper bounds are enough, because Decimal has already refused negative numbers. Rows and columns
// must be set before this is called.
std::optional<std::string> CheckCursor(const ScreenImage& screen) {
  if (screen.cursorRow >= screen.rows || screen.cursorColumn >= screen.columns) {
    return "the cursor " + std::to_string(screen.cursorRow) + "," +
           std::to_string(screen.cursorColumn) + " is not on the " +
           std::to_string(screen.columns) + "x" + std::to_string(screen.rows) + " screen";
  }
  return std::nullopt;
}

// DecodeUtf8 moves `position` past each character it reads. On a bad sequence the points read so
// far come back with `ok` false, so callers must look at `ok` before they use them.
std::vector<char32_t> CodePoints(std::string_view text, bool& ok) {
  std::vector<char32_t> points;
  size_t position = 0;
  ok = true;
  while (position < text.size()) {
    auto point = host::text::DecodeUtf8(text, position);
    if (!point) {
      ok = false;
      return points;
    }
    points.push_back(*point);
  }
  return points;
}

}  // namespace

Parsed<ScreenImage> ParseCellsScreen(std::string_view text) {
  auto lines = Lines(text);
  while (!lines.empty() && Words(lines.back()).empty()) lines.pop_back();
  if (lines.empty()) return Result::Fail("empty screen file");
  ScreenImage screen;
  if (auto error = ReadHeader(lines[0], screen)) return Result::Fail(*error);
  // Each line after the header is a row, so 26 lines make a 25-row screen. Blank lines were
  // dropped only at the end; one in the middle counts as a row and then fails for having no cells.
  screen.rows = static_cast<int>(lines.size()) - 1;
  if (screen.rows < 1 || screen.rows > pc::bios::kMaxRows) {
    return Result::Fail("a screen has 1 to " + std::to_string(pc::bios::kMaxRows) +
                        " rows, this one " + std::to_string(screen.rows));
  }
  screen.cells.clear();
  for (size_t index = 1; index < lines.size(); ++index) {
    auto words = Words(lines[index]);
    // The first row sets the width for the whole screen, and its range is checked before any
    // memory is reserved for the cells. Later rows must match it exactly; nothing is padded or
    // cut.
    if (index == 1) {
      screen.columns = static_cast<int>(words.size());
      if (screen.columns < 1 || screen.columns > pc::bios::kMaxColumns) {
        return Result::Fail(
            LineError(index, "a row has 1 to " + std::to_string(pc::bios::kMaxColumns) + " cells"));
      }
      screen.cells.reserve(static_cast<size_t>(screen.columns) * static_cast<size_t>(screen.rows));
    } else if (static_cast<int>(words.size()) != screen.columns) {
      return Result::Fail(LineError(index, std::to_string(words.size()) +
                                               " cells, the first row has " +
                                               std::to_string(screen.columns)));
    }
    for (auto word : words) {
      auto cell = Hex(word, 4);
      if (!cell) {
        return Result::Fail(LineError(index, "'" + host::text::ShownName(word) +
                                                 "' is not a cell (four hex digits, as 0720)"));
      }
      screen.cells.push_back(
          pc::bios::Cell{static_cast<uint8_t>(*cell >> 8), static_cast<uint8_t>(*cell & 0xFF)});
    }
  }
  // Only now are both rows and columns known, so the header's cursor could not be checked when it
  // was read.
  if (auto error = CheckCursor(screen)) return Result::Fail(*error);
  return Result::Ok(std::move(screen));
}

// The type and size are checked before the file is opened, so a folder, a device or an oversized
// file is turned away without reading it.
Parsed<ScreenImage> ReadCellsScreenFile(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  // Any failure to get the status, such as a folder that may not be searched, is reported as a
  // missing file too.
  if (ec || !std::filesystem::exists(status)) return Result::Fail(Shown(file) + ": no such file");
  if (!std::filesystem::is_regular_file(status)) return Result::Fail(Shown(file) + ": not a file");
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return Result::Fail(Shown(file) + ": " + ec.message());
  if (size > kMaxScreenFileBytes) return Result::Fail(Shown(file) + ": too large for a screen");
  std::ifstream in(file, std::ios::binary);
  if (!in) return Result::Fail(Shown(file) + ": cannot be read");
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return Result::Fail(Shown(file) + ": cannot be read");
  auto parsed = ParseCellsScreen(text);
  if (!parsed) parsed.error = Shown(file) + ": " + parsed.error;
  return parsed;
}

namespace {

using Legend = std::map<char32_t, uint8_t>;

// The last line: `legend . HH a HH ...`; its first attribute is every unmarked cell's.
std::optional<std::string> ReadLegend(std::string_view line, size_t index, Legend& legend,
                                      uint8_t& common) {
  auto words = Words(line);
  // The word "legend" plus pairs of symbol and attribute always make an odd count, as the five
  // words of "legend . 07 a 1F" do. The check also keeps words[i + 1] in range in the loop below.
  if (words.size() < 3 || words.size() % 2 != 1 || words[0] != "legend" || words[1] != ".") {
    return LineError(index, "expected 'legend . HH a HH ...'");
  }
  for (size_t i = 1; i < words.size(); i += 2) {
    auto attribute = Hex(words[i + 1], 2);
    bool ok = false;
    auto symbol = CodePoints(words[i], ok);
    if (!attribute || !ok || symbol.size() != 1) {
      return LineError(index, "bad legend entry '" + host::text::ShownName(words[i]) + " " +
                                  host::text::ShownName(words[i + 1]) + "'");
    }
    if (i == 1) common = static_cast<uint8_t>(*attribute);
    // The '.' pair goes into the map as well, so ReadAttributeRow looks up unmarked cells like any
    // other symbol. A symbol given twice keeps its last attribute.
    legend[symbol[0]] = static_cast<uint8_t>(*attribute);
  }
  return std::nullopt;
}

// Sets only characters, and only as many as the line holds: the cells to its right keep the blanks
// from BlankScreen. The width is compared in code points, since a glyph can take several bytes in
// UTF-8.
std::optional<std::string> ReadGlyphRow(std::string_view line, size_t index, int row,
                                        ScreenImage& screen) {
  bool ok = false;
  auto points = CodePoints(line, ok);
  if (!ok) return LineError(index, "not UTF-8");
  if (points.size() > static_cast<size_t>(screen.columns)) {
    return LineError(index, "longer than " + std::to_string(screen.columns) + " columns");
  }
  for (size_t column = 0; column < points.size(); ++column) {
    auto code = host::text::CodePage437FromUnicode(points[column]);
    if (!code) return LineError(index, "a character code page 437 does not hold");
    screen.At(row, static_cast<int>(column)).character = *code;
  }
  return std::nullopt;
}

// A line `ROW: symbols` gives the attributes of one row, each row at most once.
std::optional<std::string> ReadAttributeRow(std::string_view line, size_t index,
                                            const Legend& legend, std::vector<bool>& seen,
                                            ScreenImage& screen) {
  const size_t colon = line.find(": ");
  auto row = colon == std::string_view::npos ? std::nullopt : Decimal(line.substr(0, colon));
  // The order of the tests matters: `seen` has one entry per screen row, so the row must be known
  // to be in range before it is used as an index.
  if (!row || *row >= screen.rows || seen[static_cast<size_t>(*row)]) {
    return LineError(index, "expected 'ROW: attributes' for a row not yet given");
  }
  seen[static_cast<size_t>(*row)] = true;
  bool ok = false;
  auto symbols = CodePoints(line.substr(colon + 2), ok);
  if (!ok || symbols.size() > static_cast<size_t>(screen.columns)) {
    return LineError(index, "bad attribute row");
  }
  // With "3: ..a", columns 0 and 1 of row 3 get the common attribute and column 2 gets that of
  // 'a'. Cells after the last symbol keep the common attribute they were filled with.
  for (size_t column = 0; column < symbols.size(); ++column) {
    auto it = legend.find(symbols[column]);
    if (it == legend.end()) return LineError(index, "a symbol not in the legend");
    screen.At(*row, static_cast<int>(column)).attribute = it->second;
  }
  return std::nullopt;
}

}  // namespace

Parsed<ScreenImage> ParseTextScreen(std::string_view text, int columns, int rows) {
  if (columns < 1 || rows < 1) return Result::Fail("bad screen size");
  auto lines = Lines(text);
  // An empty line may be a blank row of the screen, so trailing ones are dropped only while more
  // lines remain than the least possible: header, rows and legend, 27 for 25 rows.
  while (!lines.empty() && lines.back().empty() && lines.size() > static_cast<size_t>(rows) + 2) {
    lines.pop_back();
  }
  if (lines.size() < static_cast<size_t>(rows) + 2) {
    return Result::Fail("a text screen of " + std::to_string(rows) + " rows has at least " +
                        std::to_string(rows + 2) + " lines");
  }
  ScreenImage screen = BlankScreen(columns, rows);
  if (auto error = ReadHeader(lines[0], screen)) return Result::Fail(*error);
  // Unlike in the cells form, the size is given by the caller, so the cursor can be checked at
  // once.
  if (auto error = CheckCursor(screen)) return Result::Fail(*error);

  // The legend first: the last line.
  const size_t legendIndex = lines.size() - 1;
  Legend legend;
  uint8_t common = 0;
  if (auto error = ReadLegend(lines[legendIndex], legendIndex, legend, common)) {
    return Result::Fail(*error);
  }
  // Must come before the attribute rows, which write only the cells up to their last symbol; rows
  // without such a line stay wholly in this attribute.
  for (auto& cell : screen.cells) cell.attribute = common;
  for (int row = 0; row < rows; ++row) {
    const size_t index = static_cast<size_t>(row) + 1;
    if (auto error = ReadGlyphRow(lines[index], index, row, screen)) return Result::Fail(*error);
  }
  std::vector<bool> seen(static_cast<size_t>(rows), false);
  // What lies between the last glyph row and the legend. There is nothing here when the whole
  // screen has one attribute.
  for (size_t index = static_cast<size_t>(rows) + 1; index < legendIndex; ++index) {
    if (auto error = ReadAttributeRow(lines[index], index, legend, seen, screen)) {
      return Result::Fail(*error);
    }
  }
  return Result::Ok(std::move(screen));
}

}  // namespace host::headless
