/*
 * Carries out the cursor, erase and mode commands that end a control sequence. Each handler first
 * returns the parser to the text state, then reads whatever collected parameters it needs.
 * Relative moves stop at the screen's edges, and Count turns a missing or zero parameter into one.
 */
#include <algorithm>

#include "pc/ansi/ansi_driver.h"

namespace pc::ansi {

void AnsiDriver::CursorUp(uint8_t) {
  SetState(State::Text);
  video_.SetCursor(std::max(video_.CursorRow() - Count(0), 0), video_.CursorColumn());
}

void AnsiDriver::CursorDown(uint8_t) {
  SetState(State::Text);
  int row = std::min(video_.CursorRow() + Count(0), video_.Rows() - 1);
  video_.SetCursor(row, video_.CursorColumn());
}

void AnsiDriver::CursorForward(uint8_t) {
  SetState(State::Text);
  int column = std::min(video_.CursorColumn() + Count(0), video_.Columns() - 1);
  video_.SetCursor(video_.CursorRow(), column);
}

void AnsiDriver::CursorBack(uint8_t) {
  SetState(State::Text);
  video_.SetCursor(video_.CursorRow(), std::max(video_.CursorColumn() - Count(0), 0));
}

void AnsiDriver::CursorPosition(uint8_t) {
  SetState(State::Text);
  int row = Count(0);
  // A row past the bottom cancels the move, while the column is cut to fit: on 80 by 25, 26;1 does
  // nothing and 5;200 goes to row 4, column 79, counted from zero.
  if (row > video_.Rows()) return;
  video_.SetCursor(row - 1, std::min(Count(1), video_.Columns()) - 1);
}

void AnsiDriver::EraseDisplay(uint8_t) {
  SetState(State::Text);
  // No parameter is read, so every form of the command clears the whole screen.
  video_.Fill(Blank());
  video_.SetCursor(0, 0);
}

void AnsiDriver::EraseLine(uint8_t) {
  SetState(State::Text);
  video_.FillRow(video_.CursorRow(), video_.CursorColumn(), Blank());
}

void AnsiDriver::SavePosition(uint8_t) {
  SetState(State::Text);
  savedRow_ = video_.CursorRow();
  savedColumn_ = video_.CursorColumn();
}

void AnsiDriver::RestorePosition(uint8_t) {
  SetState(State::Text);
  // The screen may have shrunk since the save (a mode change to 40 columns).
  video_.SetCursor(std::min(savedRow_, video_.Rows() - 1),
                   std::min(savedColumn_, video_.Columns() - 1));
}

void AnsiDriver::SetMode(uint8_t command) {
  SetState(State::Text);
  // Only line wrap is honoured; video mode requests would clear the screen under the art.
  if (Parameter(0) == 7) lineWrap_ = command == 'h';
}

void AnsiDriver::Discard(uint8_t) {
  SetState(State::Text);
}

}  // namespace pc::ansi
