/*
 * Works out a short way to take the cursor from one cell to another and appends it to the output.
 * The absolute address competes with a vertical move followed by a horizontal one, each of those
 * parts already the shortest of its own forms. Positions count from 0 here and from 1 in the
 * sequences.
 */
#include "host/terminal/cursor_moves.h"

namespace host::terminal {

namespace {

// ESC [ n final, with n left out where it is 1.
std::string Repeated(int count, char final) {
  std::string sequence = "\x1b[";
  if (count != 1) sequence += std::to_string(count);
  sequence += final;
  return sequence;
}

std::string Absolute(CursorPosition to) {
  std::string sequence = "\x1b[";
  if (to.row > 0 || to.column > 0) sequence += std::to_string(to.row + 1);
  if (to.column > 0) sequence += ';' + std::to_string(to.column + 1);
  return sequence + 'H';
}

// A tie goes to a. The result refers to one of the arguments, so it has to be copied before a
// temporary passed in dies.
const std::string& Shorter(const std::string& a, const std::string& b) {
  return b.size() < a.size() ? b : a;
}

std::string Vertical(int from, int to) {
  // Three rows down take three line feeds against the four bytes of ESC [ 3 B; from five on the
  // sequence wins. The terminal must keep the column on a line feed.
  if (to > from)
    return Shorter(std::string(static_cast<size_t>(to - from), '\n'), Repeated(to - from, 'B'));
  if (to < from) return Repeated(from - to, 'A');
  return "";
}

std::string Horizontal(int from, int to, bool columnAddress) {
  std::string fromLeft = "\r";
  if (to > 0) fromLeft += Repeated(to, 'C');
  if (columnAddress) fromLeft = Shorter(fromLeft, Repeated(to + 1, 'G'));
  // Only the forms that start at the left edge or name the column hold without a known starting
  // column.
  if (from == kUnknownColumn) return fromLeft;
  if (to == from) return "";
  if (to > from) return Shorter(Repeated(to - from, 'C'), fromLeft);
  std::string back =
      Shorter(std::string(static_cast<size_t>(from - to), '\b'), Repeated(from - to, 'D'));
  return Shorter(back, fromLeft);
}

}  // namespace

void AppendCursorMove(std::optional<CursorPosition> from, CursorPosition to, std::string& out,
                      bool columnAddress) {
  std::string absolute = Absolute(to);
  if (!from) {
    out += absolute;
    return;
  }
  std::string relative =
      Vertical(from->row, to.row) + Horizontal(from->column, to.column, columnAddress);
  out += Shorter(absolute, relative);
}

}  // namespace host::terminal
