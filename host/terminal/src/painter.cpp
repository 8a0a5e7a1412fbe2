#include "host/terminal/painter.h"

#include <algorithm>

#include "host/terminal/glyphs.h"
#include "pc/bios/glyphs.h"

namespace host::terminal {

using pc::bios::AttributeLook;
using pc::bios::Cell;
using pc::bios::Video;

namespace {

// Below this many blanks in a row, writing spaces costs less than an erase and a move.
constexpr int kShortestErase = 8;
// A move over at most this many unchanged cells may be cheaper done by writing them again.
constexpr int kLongestRewrite = 4;

constexpr uint8_t kFullBlock = 0xDB;

// Which colours a glyph shows: a blank only its background, a full block only its
// foreground (and blink), anything else both.
struct ShownColours {
  bool foreground = true;
  bool background = true;
};

ShownColours ColoursOf(uint8_t glyph) {
  if (glyph == ' ') return {false, true};
  if (glyph == kFullBlock) return {true, false};
  return {};
}

void AppendParameter(std::string& parameters, std::string_view parameter) {
  if (!parameters.empty()) parameters += ';';
  parameters += parameter;
}

}  // namespace

Painter::Painter(PaintStyle style, int pcRows, TerminalSize size,
                 std::optional<CursorPosition> cursor)
    : style_(style), pcRows_(pcRows), cursor_(cursor) {
  Resize(size);
  cursor_ = cursor;
}

void Painter::Resize(TerminalSize size) {
  size_ = size;
  rowOffset_ = size.rows - pcRows_;
  std::fill(shadow_.begin(), shadow_.end(), Shown{});
  cursor_.reset();
}

void Painter::RepaintAll() {
  Resize(size_);
  selected_.reset();
  paintUnwritten_ = true;
}

void Painter::Reshape(int columns) {
  pcColumns_ = columns;
  shadow_.assign(static_cast<size_t>(pcRows_) * static_cast<size_t>(columns), Shown{});
}

int Painter::VisibleColumns() const {
  return std::min(pcColumns_, size_.columns);
}

Painter::Shown& Painter::ShadowAt(int row, int column) {
  return shadow_[static_cast<size_t>(row) * static_cast<size_t>(pcColumns_) +
                 static_cast<size_t>(column)];
}

// The colours a glyph does not show are left out of the comparison, so that whatever is
// selected can draw it.
Painter::Shown Painter::ShownOf(Cell cell) const {
  Shown shown{true, IsBlankGlyph(cell.character) ? uint8_t{' '} : cell.character,
              pc::bios::LookOf(cell.attribute, style_.brightBackgrounds)};
  ShownColours colours = ColoursOf(shown.glyph);
  if (!colours.foreground) {
    shown.look.foreground = 0;
    shown.look.blink = false;
  }
  if (!colours.background) shown.look.background = 0;
  return shown;
}

bool Painter::NeedsPaint(const Video& video, int row, int column) {
  const Shown& shown = ShadowAt(row, column);
  if (!shown.known) return paintUnwritten_ || video.Written(row, column);
  return ShownOf(video.At(row, column)) != shown;
}

int Painter::BlankRun(const Video& video, int row, int column, int limit, uint8_t background) {
  int end = column;
  while (end < limit && NeedsPaint(video, row, end)) {
    Shown shown = ShownOf(video.At(row, end));
    if (shown.glyph != ' ' || shown.look.background != background) break;
    ++end;
  }
  return end - column;
}

void Painter::Scroll(int count, std::string& out) {
  if (count <= 0) return;
  int lines = std::min(count, size_.rows);
  int column = cursor_ ? cursor_->column : kUnknownColumn;
  MoveTo({size_.rows - 1, column == kUnknownColumn ? 0 : column}, out);
  out.append(static_cast<size_t>(lines), '\n');
  auto shift = static_cast<size_t>(std::min(count, pcRows_)) * static_cast<size_t>(pcColumns_);
  std::move(shadow_.begin() + static_cast<std::ptrdiff_t>(shift), shadow_.end(), shadow_.begin());
  std::fill(shadow_.end() - static_cast<std::ptrdiff_t>(shift), shadow_.end(), Shown{});
}

void Painter::Paint(const Video& video, std::string& out) {
  if (video.Columns() != pcColumns_) Reshape(video.Columns());
  for (int row = 0; row < pcRows_; ++row) {
    int terminalRow = TerminalRow(row);
    if (terminalRow >= 0 && terminalRow < size_.rows) PaintRow(video, row, out);
  }
  paintUnwritten_ = false;
  int row = std::clamp(TerminalRow(video.CursorRow()), 0, size_.rows - 1);
  int column = std::min(video.CursorColumn(), size_.columns - 1);
  MoveTo({row, column}, out);
}

void Painter::PaintRow(const Video& video, int row, std::string& out) {
  int limit = VisibleColumns();
  int column = 0;
  while (column < limit) {
    if (!NeedsPaint(video, row, column)) {
      ++column;
      continue;
    }
    Shown want = ShownOf(video.At(row, column));
    int blanks = want.glyph == ' ' ? BlankRun(video, row, column, limit, want.look.background) : 0;
    if (blanks >= kShortestErase) {
      Erase(row, column, blanks, want, out);
      column += blanks;
    } else {
      Put(row, column, want, out);
      ++column;
    }
  }
}

void Painter::Put(int row, int column, const Shown& want, std::string& out) {
  MoveTo({TerminalRow(row), column}, out);
  Select(want, out);
  AppendGlyph(want.glyph, out);
  ShadowAt(row, column) = want;
  cursor_->column = column + 1 < size_.columns ? column + 1 : kUnknownColumn;
}

// ECH fills with the selected background and leaves the cursor where it is.
void Painter::Erase(int row, int column, int count, const Shown& want, std::string& out) {
  MoveTo({TerminalRow(row), column}, out);
  Select(want, out);
  out += "\x1b[" + std::to_string(count) + 'X';
  std::fill_n(&ShadowAt(row, column), count, want);
}

void Painter::MoveTo(CursorPosition to, std::string& out) {
  if (cursor_ == to) return;
  if (!RewriteGap(to, out)) AppendCursorMove(cursor_, to, out);
  cursor_ = to;
}

// Writing a few unchanged cells again in the selected colours can beat a cursor move.
bool Painter::RewriteGap(CursorPosition to, std::string& out) {
  if (!cursor_ || cursor_->row != to.row || cursor_->column == kUnknownColumn) return false;
  int gap = to.column - cursor_->column;
  if (gap <= 0 || gap > kLongestRewrite) return false;
  int pcRow = to.row - rowOffset_;
  std::string glyphs;
  for (int column = cursor_->column; column < to.column; ++column) {
    const Shown& shown = ShadowAt(pcRow, column);
    if (!shown.known || !Drawable(shown)) return false;
    AppendGlyph(shown.glyph, glyphs);
  }
  std::string move;
  AppendCursorMove(cursor_, to, move);
  if (glyphs.size() >= move.size()) return false;
  out += glyphs;
  return true;
}

bool Painter::Drawable(const Shown& shown) const {
  if (!selected_) return false;
  ShownColours colours = ColoursOf(shown.glyph);
  bool foreground = !colours.foreground || (selected_->foreground == shown.look.foreground &&
                                            selected_->blink == shown.look.blink);
  bool background = !colours.background || selected_->background == shown.look.background;
  return foreground && background;
}

void Painter::Select(const Shown& want, std::string& out) {
  if (Drawable(want)) return;
  std::string parameters;
  AttributeLook look = want.look;
  ShownColours colours = ColoursOf(want.glyph);
  if (!selected_) {
    parameters = "0";
  } else {
    if (!colours.foreground) {
      look.foreground = selected_->foreground;
      look.blink = selected_->blink;
    }
    if (!colours.background) look.background = selected_->background;
  }
  auto changed = [&](auto member) { return !selected_ || (*selected_).*member != look.*member; };
  if (changed(&AttributeLook::foreground)) {
    AppendParameter(parameters, "");
    AppendColourParameters(style_.depth, look.foreground, false, parameters);
  }
  if (changed(&AttributeLook::background)) {
    AppendParameter(parameters, "");
    AppendColourParameters(style_.depth, look.background, true, parameters);
  }
  if (changed(&AttributeLook::blink) && (selected_ || look.blink)) {
    AppendParameter(parameters, look.blink ? "5" : "25");
  }
  out += "\x1b[" + parameters + 'm';
  selected_ = look;
}

void Painter::AppendGlyph(uint8_t glyph, std::string& out) const {
  if (style_.utf8) {
    out += pc::bios::CodePage437Utf8(glyph);
  } else {
    out += GlyphAscii(glyph);
  }
}

}  // namespace host::terminal
