#include "host/terminal/painter.h"

#include <algorithm>
#include <utility>

#include "host/terminal/glyphs.h"
#include "host/text/glyphs.h"
#include "shown_colours.h"

namespace host::terminal {

using host::text::AttributeLook;
using pc::bios::Cell;
using pc::bios::Video;

namespace {

// A move over at most this many unchanged cells may be cheaper done by writing them again.
constexpr int kLongestRewrite = 4;

constexpr uint8_t kMarkerAttribute = 0x07;
// The PC's cells start as blanks in light grey on black.
constexpr uint8_t kStartAttribute = 0x07;

void AppendParameter(std::string& parameters, std::string_view parameter) {
  if (!parameters.empty()) parameters += ';';
  parameters += parameter;
}

}  // namespace

Painter::Painter(PaintStyle style, int pcRows, TerminalSize size,
                 std::optional<CursorPosition> cursor)
    : style_(std::move(style)), pcRows_(pcRows), eraseBeyond_(static_cast<size_t>(pcRows), 0) {
  Resize(size);
  eraseTerminal_ = false;
  eraseStart_ = true;
  cursor_ = cursor;
  CursorPosition start = cursor.value_or(CursorPosition{size.rows - 1, 0});
  startRow_ = std::clamp(start.row - rowOffset_, 0, pcRows - 1);
  startColumn_ = start.row - rowOffset_ < 0 ? 0 : start.column;
}

void Painter::Resize(TerminalSize size) {
  size_ = size;
  rowOffset_ = size.rows - pcRows_;
  std::fill(shadow_.begin(), shadow_.end(), Shown{});
  std::fill(eraseBeyond_.begin(), eraseBeyond_.end(), uint8_t{0});
  cursor_.reset();
  defaultColours_ = false;
  eraseTerminal_ = true;
  hiddenReset_ = true;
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

// The one place that asks which cells the program has written.
bool Painter::IsPcCell(const Video& video, int row, int column) const {
  return row > startRow_ || (row == startRow_ && column >= startColumn_) ||
         video.Owned(row, column);
}

// Below the start row every cell is the PC's, which spares the question for most rows.
void Painter::MarkPcCells(const Video& video, int row, std::span<uint8_t> paint) const {
  if (row > startRow_) {
    std::fill(paint.begin(), paint.end(), uint8_t{1});
    return;
  }
  for (int column = 0; column < video.Columns(); ++column) {
    paint[static_cast<size_t>(column)] = IsPcCell(video, row, column) ? 1 : 0;
  }
}

Painter::RowCells Painter::VideoRow(const Video& video, int row) {
  rowPaint_.resize(static_cast<size_t>(video.Columns()));
  MarkPcCells(video, row, rowPaint_);
  return {video.Row(row), rowPaint_};
}

void Painter::KeepRow(const Video& video, int row) {
  LeftRows::Slot slot = left_.Add(video.Columns());
  std::span<const Cell> cells = video.Row(row);
  std::copy(cells.begin(), cells.end(), slot.cells.begin());
  MarkPcCells(video, row, slot.paint);
}

// What the program wrote in rows the terminal cannot show goes to the scrollback, above the
// rows it shows, before it can be lost; a frame leaves the rows from the cursor's on, which
// may still be being written.
void Painter::KeepUnshownRows(const Video& video, int below) {
  if (std::exchange(hiddenReset_, false)) hidden_.Reset(video, FirstVisibleRow());
  for (int row : hidden_.TakeUnshown(video, below)) KeepRow(video, row);
}

void Painter::BeforeScroll(const Video& video) {
  KeepUnshownRows(video, pcRows_);
  hidden_.BeforeScroll(video);
  KeepRow(video, FirstVisibleRow());
  startRow_ = std::max(startRow_ - 1, -1);
  std::shift_left(eraseBeyond_.begin(), eraseBeyond_.end(), 1);
  eraseBeyond_.back() = 0;
}

void Painter::BeforeClear(const Video& video) {
  KeepUnshownRows(video, pcRows_);
  for (int row = FirstVisibleRow(); row < video.Rows(); ++row) KeepRow(video, row);
  startRow_ = -1;
  std::fill(eraseBeyond_.begin(), eraseBeyond_.end(), uint8_t{1});
}

void Painter::RowCleared(int row) {
  if (row >= 0 && row < pcRows_) eraseBeyond_[static_cast<size_t>(row)] = 1;
}

Painter::RowCells Painter::LeftRow(size_t index) {
  if (left_.LetGo() == 0) {
    LeftRows::Row row = left_.At(index);
    return {row.cells, row.paint};
  }
  if (index > 0) {
    LeftRows::Row row = left_.At(index - 1);
    return {row.cells, row.paint};
  }
  std::string text = "[" + std::to_string(left_.LetGo()) + " rows left out]";
  markerRow_.assign(static_cast<size_t>(pcColumns_), Cell{' ', kMarkerAttribute});
  for (size_t i = 0; i < text.size() && i < markerRow_.size(); ++i) {
    markerRow_[i].character = static_cast<uint8_t>(text[i]);
  }
  rowPaint_.assign(markerRow_.size(), 1);
  return {markerRow_, rowPaint_};
}

// The rows go through the PC's visible rows a screenful at a time: painted there, then
// scrolled up by line feeds at the bottom, so the terminal's own scroll takes each of them
// through its top row into the scrollback.
void Painter::PushLeftRows(std::string& out) {
  size_t total = left_.Size() + (left_.LetGo() > 0 ? 1 : 0);
  auto visible = static_cast<size_t>(std::min(pcRows_, size_.rows));
  int first = FirstVisibleRow();
  for (size_t index = 0; index < total;) {
    size_t count = std::min(visible, total - index);
    for (size_t row = 0; row < count; ++row) {
      PaintRow(first + static_cast<int>(row), LeftRow(index + row), out);
    }
    ScrollTerminal(static_cast<int>(count), out);
    index += count;
  }
  left_.Clear();
}

// The rows a terminal scrolls in are erased across its full width: on one wider than the PC
// in the default colours, so that nothing is left beside the PC's columns; on one as wide,
// with background erase, in black, so that they are known to show the PC's black blanks.
void Painter::ScrollTerminal(int count, std::string& out) {
  int column = cursor_ && cursor_->column != kUnknownColumn ? cursor_->column : 0;
  MoveTo({size_.rows - 1, column}, out);
  Shown scrolledIn;
  if (size_.columns > pcColumns_) {
    ResetColours(out);
  } else if (style_.backgroundErase) {
    scrolledIn = ShownOf(Cell{' ', 0x07});
    Select(scrolledIn, out);
  }
  out.append(static_cast<size_t>(count), '\n');
  auto shift = static_cast<size_t>(std::min(count, pcRows_)) * static_cast<size_t>(pcColumns_);
  std::shift_left(shadow_.begin(), shadow_.end(), static_cast<std::ptrdiff_t>(shift));
  std::fill(shadow_.end() - static_cast<std::ptrdiff_t>(shift), shadow_.end(), scrolledIn);
}

// Line by line, since some terminals take a whole-screen erase into the scrollback.
void Painter::EraseTerminal(std::string& out) {
  ResetColours(out);
  out += "\x1b[H";
  for (int row = 0; row + 1 < size_.rows; ++row) out += "\x1b[2K\n";
  out += "\x1b[2K";
  cursor_ = CursorPosition{size_.rows - 1, 0};
}

// The PC's region from the start cursor is erased at once in the black of its start
// blanks, where erases fill with it and no column past the PC's would take it; from then on
// only what the program wrote differs. Rows that left before the first frame were on the
// terminal as it was, so then each row is painted as it comes.
void Painter::EraseStart(std::string& out) {
  if (!style_.backgroundErase || !style_.eraseBelow || size_.columns > pcColumns_) return;
  if (left_.Size() > 0 || left_.LetGo() > 0 || startRow_ < 0) return;
  Shown blank = ShownOf(Cell{' ', kStartAttribute});
  MoveTo({TerminalRow(startRow_), startColumn_}, out);
  Select(blank, out);
  out += "\x1b[J";
  for (int row = startRow_; row < pcRows_; ++row) {
    int from = row == startRow_ ? startColumn_ : 0;
    for (int column = from; column < VisibleColumns(); ++column) ShadowAt(row, column) = blank;
  }
}

void Painter::EraseBeyond(std::string& out) {
  for (int row = 0; row < pcRows_; ++row) {
    if (!std::exchange(eraseBeyond_[static_cast<size_t>(row)], uint8_t{0})) continue;
    int terminalRow = TerminalRow(row);
    if (size_.columns <= pcColumns_ || terminalRow < 0 || terminalRow >= size_.rows) continue;
    MoveTo({terminalRow, pcColumns_}, out);
    ResetColours(out);
    out += "\x1b[K";
  }
}

// The colours a glyph does not show are left out of the comparison, so that whatever is
// selected can draw it.
Painter::Shown Painter::ShownOf(Cell cell) const {
  Shown shown{true, IsBlankGlyph(cell.character) ? uint8_t{' '} : cell.character,
              host::text::LookOf(cell.attribute, style_.brightBackgrounds)};
  if (style_.depth == ColourDepth::Monochrome) shown.look = MonochromeLook(shown.look);
  ShownColours colours = ColoursOf(shown.glyph, style_.depth);
  if (!colours.foreground) {
    shown.look.foreground = 0;
    shown.look.blink = false;
  }
  if (!colours.background) shown.look.background = 0;
  return shown;
}

void Painter::Paint(const Video& video, std::string& out) {
  if (video.Columns() != pcColumns_) Reshape(video.Columns());
  if (std::exchange(eraseTerminal_, false)) EraseTerminal(out);
  if (std::exchange(eraseStart_, false)) EraseStart(out);
  blankFrom_ = pcRows_;
  KeepUnshownRows(video, video.CursorRow());
  PushLeftRows(out);
  EraseBeyond(out);
  FindBlankBottom(video);
  for (int row = FirstVisibleRow(); row < pcRows_; ++row) {
    PaintRow(row, VideoRow(video, row), out);
  }
  blankFrom_ = pcRows_;
  int row = std::clamp(TerminalRow(video.CursorRow()), 0, size_.rows - 1);
  int column = std::min(video.CursorColumn(), size_.columns - 1);
  MoveTo({row, column}, out);
}

void Painter::MoveTo(CursorPosition to, std::string& out) {
  if (cursor_ == to) return;
  if (!RewriteGap(to, out)) AppendCursorMove(cursor_, to, out, style_.columnAddress);
  cursor_ = to;
}

// Writing a few unchanged cells again in the selected colours can beat a cursor move.
bool Painter::RewriteGap(CursorPosition to, std::string& out) {
  if (!cursor_ || cursor_->row != to.row || cursor_->column == kUnknownColumn) return false;
  int gap = to.column - cursor_->column;
  int pcRow = to.row - rowOffset_;
  if (gap <= 0 || gap > kLongestRewrite || to.column > pcColumns_) return false;
  if (pcRow < 0 || pcRow >= pcRows_) return false;
  std::string glyphs;
  for (int column = cursor_->column; column < to.column; ++column) {
    const Shown& shown = ShadowAt(pcRow, column);
    if (!shown.known || !Drawable(shown)) return false;
    AppendGlyph(shown.glyph, glyphs);
  }
  std::string move;
  AppendCursorMove(cursor_, to, move, style_.columnAddress);
  if (glyphs.size() >= move.size()) return false;
  out += glyphs;
  return true;
}

bool Painter::Drawable(const Shown& shown) const {
  return selected_ && Shows(*selected_, ColoursOf(shown.glyph, style_.depth), shown.look);
}

void Painter::Select(const Shown& want, std::string& out) {
  if (!Drawable(want)) SelectLook(Completed(want), out);
}

// The colours a glyph does not show are taken from those selected, which need not change.
AttributeLook Painter::Completed(const Shown& want) const {
  AttributeLook look = want.look;
  if (!selected_) return look;
  ShownColours colours = ColoursOf(want.glyph, style_.depth);
  if (!colours.foreground) {
    look.foreground = selected_->foreground;
    look.blink = selected_->blink;
  }
  if (!colours.background) look.background = selected_->background;
  return look;
}

// Only what differs from the colours selected, in one sequence.
void Painter::SelectLook(const AttributeLook& look, std::string& out) {
  if (selected_ == look) return;
  if (style_.depth == ColourDepth::Monochrome) {
    out += "\x1b[" + MonochromeParameters(look) + 'm';
    ++selections_;
    selected_ = look;
    defaultColours_ = false;
    return;
  }
  std::string parameters = selected_ ? "" : "0";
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
  ++selections_;
  selected_ = look;
  defaultColours_ = false;
}

void Painter::RestorePen(const Pen& pen) {
  selected_ = pen.selected;
  defaultColours_ = pen.defaultColours;
  cursor_ = pen.cursor;
}

void Painter::ResetColours(std::string& out) {
  if (defaultColours_) return;
  out += "\x1b[0m";
  selected_.reset();
  defaultColours_ = true;
}

void Painter::AppendGlyph(uint8_t glyph, std::string& out) const {
  if (style_.utf8) {
    out += host::text::CodePage437Utf8(glyph);
  } else {
    out += GlyphAscii(glyph);
  }
}

// The terminal's repeat of the last glyph, where it has one and it is shorter; only of an
// ASCII glyph, since some terminals repeat nothing after a multi-byte one (tmux, which
// many run under TERM=xterm-256color).
void Painter::AppendGlyphs(uint8_t glyph, int count, std::string& out) const {
  std::string one;
  AppendGlyph(glyph, one);
  out += one;
  auto rest = static_cast<size_t>(count - 1);
  if (rest == 0) return;
  std::string repeat = "\x1b[" + (rest > 1 ? std::to_string(rest) : "") + 'b';
  if (style_.repeat && one.size() == 1 && repeat.size() < rest) {
    out += repeat;
    return;
  }
  for (size_t i = 0; i < rest; ++i) out += one;
}

}  // namespace host::terminal
