/*
 * Wraps libvterm so that a test can feed it bytes and ask what the screen would show. Feed runs
 * the bytes through the parser, which updates the cells, and lines pushed off the top come back
 * through PushLine into scrollback_. The query methods read the cells afresh each time, so they
 * show the state after the latest Feed or Resize. The object owns the terminal, and the screen
 * belongs to that terminal.
 */
#include "vterm_screen.h"

#include <vterm.h>

namespace host::terminal::testing {

namespace {

// Takes code points up to FFFFh, which need at most three bytes: 2588h becomes E2 96 88. A cell
// never written holds 0 and is shown as a blank.
void AppendUtf8(uint32_t code, std::string& out) {
  if (code == 0) code = ' ';
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

uint32_t ColourCode(const VTermColor& colour, bool background) {
  // Default comes first, because a default colour also carries an ordinary indexed or RGB value.
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
    return kDefaultColour;
  }
  // The added bit lies above the 24 of an RGB value, so palette entry 4, 1000004h, equals no RGB
  // colour.
  if (VTERM_COLOR_IS_INDEXED(&colour)) return 0x1000000u + colour.indexed.idx;
  return (uint32_t{colour.rgb.red} << 16) | (uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
}

std::string TrimmedRow(const VTermScreenCell* cells, int columns) {
  std::string text;
  for (int column = 0; column < columns; ++column) AppendUtf8(cells[column].chars[0], text);
  // For a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the text is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns)
    : terminal_(vterm_new(rows, columns)),
      screen_(vterm_obtain_screen(terminal_)),
      rows_(rows),
      columns_(columns) {
  vterm_set_utf8(terminal_, 1);
  // Without an alternate screen everything fed lands on the one screen whose lines go to the
  // scrollback.
  vterm_screen_enable_altscreen(screen_, 0);
  // libvterm keeps the pointer to this table, so it must outlive the screen. One table serves
  // every instance, since each passes itself as the user pointer.
  static const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks set{};
    set.sb_pushline = [](int cols, const VTermScreenCell* cells, void* user) {
      return PushLine(cols, cells, user);
    };
    return set;
  }();
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  vterm_free(terminal_);
}

int VtermScreen::PushLine(int columns, const void* cells, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  self->scrollback_.push_back(TrimmedRow(static_cast<const VTermScreenCell*>(cells), columns));
  return 1;
}

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(terminal_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::Resize(int rows, int columns) {
  // The stored size must follow the terminal's, because Text and Texts take their loop bounds from
  // it.
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(terminal_, rows, columns);
}

std::string VtermScreen::Text(int row) const {
  std::vector<VTermScreenCell> cells(static_cast<size_t>(columns_));
  for (int column = 0; column < columns_; ++column) {
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cells[static_cast<size_t>(column)]);
  }
  return TrimmedRow(cells.data(), columns_);
}

std::vector<std::string> VtermScreen::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(rows_));
  for (int row = 0; row < rows_; ++row) texts.push_back(Text(row));
  return texts;
}

bool VtermScreen::DefaultBackground(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  return VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

ShownCell VtermScreen::CellAt(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  // Reverse is only reported: the two colours are given as set, not swapped.
  return {cell.chars[0] == 0 ? ' ' : cell.chars[0],
          ColourCode(cell.fg, false),
          ColourCode(cell.bg, true),
          cell.attrs.bold != 0,
          cell.attrs.blink != 0,
          cell.attrs.reverse != 0};
}

}  // namespace host::terminal::testing
