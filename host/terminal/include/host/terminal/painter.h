#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/terminal/colours.h"
#include "host/terminal/cursor_moves.h"
#include "host/terminal/hidden_rows.h"
#include "host/terminal/left_rows.h"
#include "host/text/glyphs.h"
#include "pc/bios/video.h"

namespace host::terminal {

struct PaintStyle {
  ColourDepth depth = ColourDepth::TrueColour;
  bool brightBackgrounds = false;
  bool utf8 = true;
  // Erase characters (ECH) and column address (CHA), where the terminal has them.
  bool eraseCharacters = true;
  bool columnAddress = true;
  // Erases fill with the selected background; without it they show the default one.
  bool backgroundErase = true;
  // Repeat the last glyph (REP) and erase to the end of the screen (ED), where it has them.
  bool repeat = true;
  bool eraseBelow = true;
  std::string bell = "\a";
};

struct TerminalSize {
  int rows = 24;
  int columns = 80;
};

// At most this many rows that left the PC's screen go to the scrollback in one frame; one
// row in their place says how many older ones were left out.
constexpr size_t kScrollbackRowsPerFrame = 10'000;

// Keeps the terminal showing the PC's screen with as few bytes as it can: it remembers
// what each terminal cell shows, the colours last selected and where the cursor stands,
// and sends only the differences. The PC's bottom row is the terminal's bottom row, so a
// PC with fewer rows sits at the bottom and one with more loses its top rows; columns
// beyond the terminal's are clipped. Watching the PC's screen, it keeps the rows that
// leave its top, and sends them through the terminal's top into its scrollback, in order.
class Painter : public pc::bios::VideoWatcher {
 public:
  // The PC's cells from the start cursor on are its own and always painted; the terminal's
  // cells cannot be read, so a cell before it stays as the terminal shows it until the
  // program writes there. `cursor` is where the terminal's cursor stands, when known; else
  // it is taken to be at the start of the bottom row.
  Painter(PaintStyle style, int pcRows, TerminalSize size, std::optional<CursorPosition> cursor);

  void BeforeScroll(const pc::bios::Video& video) override;
  void BeforeClear(const pc::bios::Video& video) override;
  void RowCleared(int row) override;

  // Sends the rows that left since the last frame and the cells that differ, then puts the
  // terminal's cursor on the PC's cursor.
  void Paint(const pc::bios::Video& video, std::string& out);
  // After a resize nothing on the terminal can be trusted: the next frame erases it and
  // repaints all.
  void Resize(TerminalSize size);
  void Bell(std::string& out) const { out += style_.bell; }
  // At the end: the PC's cells that are blanks on black from the cursor on, in rows that
  // hold nothing else from there, are erased in the terminal's default colours; the cursor
  // is put back on the PC's.
  void GiveBackBlankRows(const pc::bios::Video& video, std::string& out);

 private:
  struct Shown {
    bool known = false;
    uint8_t glyph = ' ';
    host::text::AttributeLook look;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  // One row to paint, and which of its cells are the PC's.
  struct RowCells {
    std::span<const pc::bios::Cell> cells;
    std::span<const uint8_t> paint;
  };
  // Cells side by side on one row that need the same glyph in the same colours.
  struct Run {
    int column = 0;
    int count = 1;
    Shown want;
  };
  // What painting a row changes besides its cells, so that two ways can be tried.
  struct Pen {
    std::optional<host::text::AttributeLook> selected;
    bool defaultColours = false;
    std::optional<CursorPosition> cursor;
  };

  bool IsPcCell(const pc::bios::Video& video, int row, int column) const;
  bool BlankOnBlack(pc::bios::Cell cell) const;
  bool BlankOnBlackFrom(const pc::bios::Video& video, int row, int from) const;
  void EraseToDefault(const pc::bios::Video& video, int row, int from, std::string& out);
  void MarkPcCells(const pc::bios::Video& video, int row, std::span<uint8_t> paint) const;
  RowCells VideoRow(const pc::bios::Video& video, int row);
  RowCells LeftRow(size_t index);
  void KeepRow(const pc::bios::Video& video, int row);
  void KeepUnshownRows(const pc::bios::Video& video, int below);
  void PushLeftRows(std::string& out);
  void ScrollTerminal(int count, std::string& out);
  void EraseTerminal(std::string& out);
  void EraseStart(std::string& out);
  void EraseBeyond(std::string& out);
  Shown ShownOf(pc::bios::Cell cell) const;
  Shown& ShadowAt(int row, int column);
  bool NeedsPaint(const RowCells& source, int row, int column);
  bool BlankRow(const pc::bios::Video& video, int row, Shown& blank) const;
  void FindBlankBottom(const pc::bios::Video& video);
  void FindRuns(int row, const RowCells& source);
  void PaintRow(int row, const RowCells& source, std::string& out);
  void PaintInOrder(int row, std::string& out);
  void PaintByColours(int row, std::string& out);
  host::text::AttributeLook LookFor(size_t run, bool inOrder) const;
  bool AnyDrawable() const;
  void PaintRun(int row, size_t run, bool inOrder, std::string& out);
  bool Erasable(size_t run) const;
  void Write(int row, const Run& run, std::string& out);
  void Erase(int row, const Run& run, std::string& out);
  void MoveTo(CursorPosition to, std::string& out);
  bool RewriteGap(CursorPosition to, std::string& out);
  bool Drawable(const Shown& shown) const;
  void Select(const Shown& want, std::string& out);
  host::text::AttributeLook Completed(const Shown& want) const;
  void SelectLook(const host::text::AttributeLook& look, std::string& out);
  Pen SavePen() const { return {selected_, defaultColours_, cursor_}; }
  void RestorePen(const Pen& pen);
  void ResetColours(std::string& out);
  void AppendGlyph(uint8_t glyph, std::string& out) const;
  void AppendGlyphs(uint8_t glyph, int count, std::string& out) const;
  void Reshape(int columns);
  int TerminalRow(int pcRow) const { return pcRow + rowOffset_; }
  int FirstVisibleRow() const { return std::max(0, -rowOffset_); }
  int VisibleColumns() const;

  PaintStyle style_;
  int pcRows_;
  int pcColumns_ = 0;
  TerminalSize size_;
  int rowOffset_ = 0;
  int startRow_ = 0;
  int startColumn_ = 0;
  std::vector<Shown> shadow_;
  std::vector<uint8_t> eraseBeyond_;
  std::vector<uint8_t> rowPaint_;
  std::vector<pc::bios::Cell> markerRow_;
  std::vector<Run> runs_;
  std::vector<uint8_t> runDone_;
  // Colour selections sent, by which a row painted in order with one at most is known to
  // be as short as it can be.
  uint64_t selections_ = 0;
  std::string inOrder_;
  std::string byColours_;
  // From this PC row down every row is blanks that show `blankBottom_`: one erase to the
  // end of the screen paints them all.
  int blankFrom_ = 0;
  Shown blankBottom_;
  LeftRows left_{kScrollbackRowsPerFrame};
  HiddenRows hidden_;
  // The hidden rows are taken as shown again at the next look, after a resize.
  bool hiddenReset_ = true;
  bool eraseTerminal_ = false;
  bool eraseStart_ = false;
  bool defaultColours_ = false;
  std::optional<host::text::AttributeLook> selected_;
  std::optional<CursorPosition> cursor_;
};

}  // namespace host::terminal
