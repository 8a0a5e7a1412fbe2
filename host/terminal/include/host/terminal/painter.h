#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/terminal/colours.h"
#include "host/terminal/cursor_moves.h"
#include "pc/bios/glyphs.h"
#include "pc/bios/video.h"

namespace host::terminal {

struct PaintStyle {
  ColourDepth depth = ColourDepth::TrueColour;
  bool brightBackgrounds = false;
  bool utf8 = true;
};

struct TerminalSize {
  int rows = 24;
  int columns = 80;
};

// Keeps the terminal showing the PC's screen with as few bytes as it can: it remembers
// what each terminal cell shows, the colours last selected and where the cursor stands,
// and sends only the differences. The PC's bottom row is the terminal's bottom row, so a
// PC with fewer rows sits at the bottom and one with more loses its top rows; columns
// beyond the terminal's are clipped.
class Painter {
 public:
  // The terminal's cells cannot be read, so a PC cell the program has not written is left
  // as the terminal shows it. `cursor` is where the terminal's cursor stands, when known.
  Painter(PaintStyle style, int pcRows, TerminalSize size, std::optional<CursorPosition> cursor);

  // The PC scrolled its whole screen `count` times since the last frame.
  void Scroll(int count, std::string& out);
  // Sends the cells that differ, then puts the terminal's cursor on the PC's cursor.
  void Paint(const pc::bios::Video& video, std::string& out);
  // After a resize nothing on the terminal can be trusted: the next frame repaints all.
  void Resize(TerminalSize size);
  // After the terminal was given back for a while, even the cells the program never wrote
  // show something else: the next frame paints every cell as the PC holds it.
  void RepaintAll();

 private:
  struct Shown {
    bool known = false;
    uint8_t glyph = ' ';
    pc::bios::AttributeLook look;
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  Shown ShownOf(pc::bios::Cell cell) const;
  Shown& ShadowAt(int row, int column);
  bool NeedsPaint(const pc::bios::Video& video, int row, int column);
  int BlankRun(const pc::bios::Video& video, int row, int column, int limit, uint8_t background);
  void PaintRow(const pc::bios::Video& video, int row, std::string& out);
  void Put(int row, int column, const Shown& want, std::string& out);
  void Erase(int row, int column, int count, const Shown& want, std::string& out);
  void MoveTo(CursorPosition to, std::string& out);
  bool RewriteGap(CursorPosition to, std::string& out);
  bool Drawable(const Shown& shown) const;
  void Select(const Shown& want, std::string& out);
  void AppendGlyph(uint8_t glyph, std::string& out) const;
  void Reshape(int columns);
  int TerminalRow(int pcRow) const { return pcRow + rowOffset_; }
  int VisibleColumns() const;

  PaintStyle style_;
  int pcRows_;
  int pcColumns_ = 0;
  TerminalSize size_;
  int rowOffset_ = 0;
  std::vector<Shown> shadow_;
  std::optional<pc::bios::AttributeLook> selected_;
  std::optional<CursorPosition> cursor_;
  bool paintUnwritten_ = false;
};

}  // namespace host::terminal
