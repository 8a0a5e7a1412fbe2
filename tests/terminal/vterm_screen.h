#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace host::terminal::testing {

// What one cell of the emulated terminal shows; a colour is 24-bit RGB, or 1000000h plus a
// palette index, or kDefaultColour.
struct ShownCell {
  uint32_t glyph = ' ';
  uint32_t foreground = 0;
  uint32_t background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};
constexpr uint32_t kDefaultColour = 0xFFFFFFFF;

// A terminal emulated in the test (libvterm), fed what the painter sends: its rows as text,
// each cell's background, and the rows it scrolled off its top into the scrollback.
class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);
  // The row's glyphs, trailing blanks removed.
  std::string Text(int row) const;
  std::vector<std::string> Texts() const;
  bool DefaultBackground(int row, int column) const;
  ShownCell CellAt(int row, int column) const;
  const std::vector<std::string>& Scrollback() const { return scrollback_; }

 private:
  static int PushLine(int columns, const void* cells, void* user);

  VTerm* terminal_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  std::vector<std::string> scrollback_;
};

}  // namespace host::terminal::testing
