/*
 * Pins the exact bytes AppendCursorMove writes between two zero-based positions, using relative
 * steps, carriage return or absolute addresses, which count from 1. A bare newline must move down
 * and keep the column, so the terminal's output may not expand it to carriage return and newline.
 */
#include "host/terminal/cursor_moves.h"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

TEST(CursorMoves, ShortestMove) {
  struct Case {
    const char* name;
    std::optional<CursorPosition> from;
    CursorPosition to;
    const char* bytes;
  };
  // Two newlines are shorter than a counted move, but 20 rows take the five-byte ESC [20B. With
  // kUnknownColumn the row is still known, so only the column is set afresh, by carriage return or
  // column address.
  const Case cases[] = {
      {"unknown: absolute", std::nullopt, {4, 9}, "\x1b[5;10H"},
      {"unknown to column 0", std::nullopt, {4, 0}, "\x1b[5H"},
      {"unknown to home", std::nullopt, {0, 0}, "\x1b[H"},
      {"already there", CursorPosition{3, 3}, {3, 3}, ""},
      {"start of the next row", CursorPosition{3, 50}, {4, 0}, "\n\r"},
      {"two rows down, same column", CursorPosition{3, 7}, {5, 7}, "\n\n"},
      {"many rows down", CursorPosition{0, 7}, {20, 7}, "\x1b[20B"},
      {"one row up", CursorPosition{5, 7}, {4, 7}, "\x1b[A"},
      {"right by one", CursorPosition{2, 10}, {2, 11}, "\x1b[C"},
      {"right by many", CursorPosition{2, 10}, {2, 40}, "\x1b[30C"},
      {"left by one", CursorPosition{2, 10}, {2, 9}, "\b"},
      {"far left", CursorPosition{2, 70}, {2, 3}, "\x1b[4G"},
      {"far left to column 1", CursorPosition{2, 70}, {2, 1}, "\r\x1b[C"},
      {"far and wide: absolute", CursorPosition{20, 70}, {2, 3}, "\x1b[3;4H"},
      {"after the last column", CursorPosition{2, kUnknownColumn}, {3, 0}, "\n\r"},
      {"after the last column, same row", CursorPosition{2, kUnknownColumn}, {2, 5}, "\x1b[6G"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCursorMove(c.from, c.to, out);
    EXPECT_EQ(out, c.bytes) << c.name;
  }
}

}  // namespace
}  // namespace host::terminal
