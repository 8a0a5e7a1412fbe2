// How the painter paints one row: the cells that differ, grouped into runs of one glyph in
// one look, painted either from left to right or a look at a time, whichever is shorter.
#include <array>

#include "host/terminal/painter.h"
#include "shown_colours.h"

namespace host::terminal {

using host::text::AttributeLook;
using pc::bios::Cell;
using pc::bios::Video;

namespace {

// Below this many blanks in a row, writing spaces costs less than an erase and a move.
constexpr int kShortestErase = 8;
// With fewer runs, or one colour selection at most, no other order can be shorter.
constexpr size_t kFewestRunsToReorder = 3;

bool NeedsChannel(ShownColours colours, bool foreground) {
  return foreground ? colours.foreground : colours.background;
}

AttributeLook WithChannelOf(AttributeLook look, const AttributeLook& from, bool foreground) {
  if (foreground) {
    look.foreground = from.foreground;
    look.blink = from.blink;
  } else {
    look.background = from.background;
  }
  return look;
}

// A key for each value of one channel: 16 colours, times two for blink in the foreground.
size_t ChannelKey(const AttributeLook& look, bool foreground) {
  return foreground ? static_cast<size_t>(look.foreground) * 2 + (look.blink ? 1 : 0)
                    : static_cast<size_t>(look.background);
}

}  // namespace

bool Painter::NeedsPaint(const RowCells& source, int row, int column) {
  if (source.paint[static_cast<size_t>(column)] == 0) return false;
  const Shown& shown = ShadowAt(row, column);
  return !shown.known || ShownOf(source.cells[static_cast<size_t>(column)]) != shown;
}

// Whether every visible cell of the row is the PC's and the same blank.
bool Painter::BlankRow(const Video& video, int row, Shown& blank) const {
  std::span<const Cell> cells = video.Row(row);
  blank = ShownOf(cells[0]);
  if (blank.glyph != ' ') return false;
  for (int column = 0; column < VisibleColumns(); ++column) {
    if (!IsPcCell(video, row, column)) return false;
    if (ShownOf(cells[static_cast<size_t>(column)]) != blank) return false;
  }
  return true;
}

// From the bottom up, as long as the rows are the same blank.
void Painter::FindBlankBottom(const Video& video) {
  blankFrom_ = pcRows_;
  for (int row = pcRows_ - 1; row >= FirstVisibleRow(); --row) {
    Shown blank;
    if (!BlankRow(video, row, blank)) return;
    if (row + 1 < pcRows_ && blank != blankBottom_) return;
    blankBottom_ = blank;
    blankFrom_ = row;
  }
}

void Painter::FindRuns(int row, const RowCells& source) {
  runs_.clear();
  int limit = std::min(VisibleColumns(), static_cast<int>(source.cells.size()));
  for (int column = 0; column < limit; ++column) {
    if (!NeedsPaint(source, row, column)) continue;
    Shown want = ShownOf(source.cells[static_cast<size_t>(column)]);
    if (!runs_.empty() && runs_.back().want == want &&
        runs_.back().column + runs_.back().count == column) {
      ++runs_.back().count;
    } else {
      runs_.push_back({column, 1, want});
    }
  }
}

// Both ways leave the row's cells the same; only the colours selected and the cursor
// differ, and those are set back to what the shorter way left.
void Painter::PaintRow(int row, const RowCells& source, std::string& out) {
  FindRuns(row, source);
  if (runs_.empty()) return;
  Pen before = SavePen();
  uint64_t selectionsBefore = selections_;
  inOrder_.clear();
  PaintInOrder(row, inOrder_);
  if (runs_.size() >= kFewestRunsToReorder && selections_ - selectionsBefore > 1) {
    Pen afterInOrder = SavePen();
    RestorePen(before);
    byColours_.clear();
    PaintByColours(row, byColours_);
    if (byColours_.size() < inOrder_.size()) {
      out += byColours_;
      return;
    }
    RestorePen(afterInOrder);
  }
  out += inOrder_;
}

void Painter::PaintInOrder(int row, std::string& out) {
  for (size_t run = 0; run < runs_.size(); ++run) PaintRun(row, run, true, out);
}

// Each pass selects colours once and paints, from left to right, every run left that they
// draw, moving the cursor over the others.
void Painter::PaintByColours(int row, std::string& out) {
  runDone_.assign(runs_.size(), 0);
  size_t first = 0;
  while (first < runs_.size()) {
    if (!AnyDrawable()) SelectLook(LookFor(first, false), out);
    for (size_t run = first; run < runs_.size(); ++run) {
      if (runDone_[run] != 0 || !Drawable(runs_[run].want)) continue;
      PaintRun(row, run, false, out);
      runDone_[run] = 1;
    }
    while (first < runs_.size() && runDone_[first] != 0) ++first;
  }
}

bool Painter::AnyDrawable() const {
  for (size_t run = 0; run < runs_.size(); ++run) {
    if (runDone_[run] == 0 && Drawable(runs_[run].want)) return true;
  }
  return false;
}

// The colours for a run: where its glyph leaves a channel free (its foreground with blink
// for a blank, its background for a full block), the value later runs need,
// so that one sequence serves them too. In order, that of the next run that needs it, if
// nothing between asks for another change; a look at a time, the value most runs left
// need.
AttributeLook Painter::LookFor(size_t run, bool inOrder) const {
  const Shown& want = runs_[run].want;
  AttributeLook look = Completed(want);
  ShownColours colours = ColoursOf(want.glyph, style_.depth);
  if (colours.foreground && colours.background) return look;
  bool foreground = !colours.foreground;
  std::array<int, 32> votes{};
  std::array<AttributeLook, 32> candidates{};
  for (size_t later = run + 1; later < runs_.size(); ++later) {
    const Shown& next = runs_[later].want;
    if (!inOrder && runDone_[later] != 0) continue;
    ShownColours nextColours = ColoursOf(next.glyph, style_.depth);
    if (!NeedsChannel(nextColours, foreground)) {
      if (inOrder && !Shows(look, nextColours, next.look)) break;
      continue;
    }
    AttributeLook candidate = WithChannelOf(look, next.look, foreground);
    bool serves = Shows(candidate, nextColours, next.look);
    if (inOrder) return serves ? candidate : look;
    if (!serves) continue;
    size_t key = ChannelKey(candidate, foreground);
    ++votes[key];
    candidates[key] = candidate;
  }
  size_t best = ChannelKey(look, foreground);
  for (size_t key = 0; key < votes.size(); ++key) {
    if (votes[key] > votes[best]) best = key;
  }
  return votes[best] > 0 ? candidates[best] : look;
}

void Painter::PaintRun(int row, size_t index, bool inOrder, std::string& out) {
  const Run& run = runs_[index];
  MoveTo({TerminalRow(row), run.column}, out);
  if (!Drawable(run.want)) SelectLook(LookFor(index, inOrder), out);
  if (Erasable(index)) {
    Erase(row, run, out);
  } else {
    Write(row, run, out);
  }
}

// Erases fill with the selected background only where the terminal says so; elsewhere
// blanks are written, so that no cell of the PC shows the default background. Where the
// next run starts right after, a repeated blank beats an erase, which leaves the cursor
// behind.
bool Painter::Erasable(size_t index) const {
  const Run& run = runs_[index];
  if (run.want.glyph != ' ' || !style_.backgroundErase || run.count < kShortestErase) return false;
  int end = run.column + run.count;
  if (end == size_.columns) return true;
  bool nextAdjoins = index + 1 < runs_.size() && runs_[index + 1].column == end;
  return style_.eraseCharacters && !(style_.repeat && nextAdjoins);
}

// Some terminals' repeat that stops with the cursor on the last column leaves it waiting
// to wrap there, so a run ending beside the last column ends with a glyph written plainly.
void Painter::Write(int row, const Run& run, std::string& out) {
  int end = run.column + run.count;
  if (end == size_.columns - 1 && run.count > 1) {
    AppendGlyphs(run.want.glyph, run.count - 1, out);
    AppendGlyph(run.want.glyph, out);
  } else {
    AppendGlyphs(run.want.glyph, run.count, out);
  }
  std::fill_n(&ShadowAt(row, run.column), run.count, run.want);
  cursor_->column = end < size_.columns ? end : kUnknownColumn;
}

// ECH, EL and ED fill with the selected background and leave the cursor where it is; ED
// where every row below is the same blank.
void Painter::Erase(int row, const Run& run, std::string& out) {
  std::fill_n(&ShadowAt(row, run.column), run.count, run.want);
  if (run.column + run.count < size_.columns) {
    out += "\x1b[" + std::to_string(run.count) + 'X';
    return;
  }
  bool below =
      style_.eraseBelow && row + 1 < pcRows_ && row + 1 >= blankFrom_ && run.want == blankBottom_;
  if (!below) {
    out += "\x1b[K";
    return;
  }
  out += "\x1b[J";
  for (int under = row + 1; under < pcRows_; ++under) {
    std::fill_n(&ShadowAt(under, 0), VisibleColumns(), run.want);
  }
}

}  // namespace host::terminal
