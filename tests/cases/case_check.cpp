/*
 * Runs the checkpoints of a parsed case in order and reports every difference as a GoogleTest
 * failure. CheckCase hands each checkpoint to CheckCheckpoint, which runs it once and compares
 * that one outcome with the expectations that are set; a `lines` expectation costs two more runs.
 * The comparisons are non-fatal, so one checkpoint can report several differences. Each difference
 * from an expectation names the path and the line where the checkpoint's expectations begin.
 */
#include "case_check.h"

#include <gtest/gtest.h>

#include "byte_escapes.h"
#include "case_run.h"
#include "host/headless/snapshot.h"
#include "screen_block.h"
#include "side_by_side.h"

namespace vuepage::cases {
namespace {

std::string ExitText(std::optional<int> code) {
  return code ? "exit " + std::to_string(*code) : "exit waiting";
}

std::string Hex(uint8_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

// A row's glyphs as the text snapshot writes them.
std::string RowOf(const host::headless::ScreenImage& screen, int row) {
  // The lines are views into the snapshot, which must outlive them.
  const std::string snapshot = host::headless::TextSnapshot(screen);
  const auto lines = SplitLines(snapshot);
  // The snapshot's first line is not a screen row, so row 0 is at index 1. A row past the last
  // line reads as empty.
  const auto at = static_cast<size_t>(row) + 1;
  return at < lines.size() ? std::string(lines[at]) : std::string();
}

void CheckParts(const Checkpoint& c, const CaseOutcome& outcome, const std::string& where) {
  const auto& screen = outcome.screen;
  if (c.cursor) {
    EXPECT_EQ(*c.cursor, std::pair(screen.cursorRow, screen.cursorColumn)) << where << ": cursor";
  }
  if (c.attribute) {
    EXPECT_EQ(Hex(*c.attribute), Hex(screen.attribute)) << where << ": attr";
  }
  for (const auto& row : c.rows) {
    // RowOf gives an empty string for such a row, so without this check an expected empty text
    // would pass.
    if (row.row >= screen.rows) {
      ADD_FAILURE() << where << ": row " << row.row << " is off the screen";
      continue;
    }
    EXPECT_EQ(row.text, RowOf(screen, row.row)) << where << ": row " << row.row;
  }
  for (const auto& cell : c.cells) {
    if (cell.row >= screen.rows || cell.column >= screen.columns) {
      ADD_FAILURE() << where << ": cell " << cell.row << " " << cell.column << " is off the screen";
      continue;
    }
    const auto shown = screen.At(cell.row, cell.column);
    EXPECT_EQ(
        EscapeBytes(std::string(1, static_cast<char>(cell.character))) + " " + Hex(cell.attribute),
        EscapeBytes(std::string(1, static_cast<char>(shown.character))) + " " +
            Hex(shown.attribute))
        << where << ": cell " << cell.row << " " << cell.column;
  }
}

// The file's line count shows as the pause: it comes exactly when earlier lines and the
// file's own make a page of 22.
void CheckLines(const Checkpoint& c, const std::string& where) {
  for (const int total : {21, 22}) {
    Checkpoint run = c;
    run.input.clear();
    for (int line = 1; line <= total - *c.lines; ++line) run.input += "L\r\n";
    run.input += c.input;
    const CaseOutcome outcome = RunCheckpoint(Target::Program, run);
    EXPECT_EQ(!outcome.exitCode.has_value(), total == 22)
        << where << ": " << *c.lines << " lines after " << total - *c.lines
        << " others, a pause waits for a key that is not given";
  }
}

void CheckCheckpoint(Target target, const Checkpoint& c, const std::string& path) {
  const std::string where = path + ":" + std::to_string(c.line);
  const CaseOutcome outcome = RunCheckpoint(target, c);
  if (c.screen) {
    const std::string expected = CaseNotation(*c.screen);
    const std::string actual = CaseNotation(outcome.screen);
    if (expected != actual) {
      ADD_FAILURE_AT(path.c_str(), c.line) << "the screen differs\n"
                                           << SideBySide("expected", expected, "actual", actual);
    }
  }
  CheckParts(c, outcome, where);
  // Both sides are optional codes. An expected exit without a code means waiting, and equals only
  // an outcome that has no code either.
  if (c.exit && c.exit->code != outcome.exitCode) {
    ADD_FAILURE_AT(path.c_str(), c.line)
        << "expected " << ExitText(c.exit->code) << ", got " << ExitText(outcome.exitCode);
  }
  if (c.standardOutput) {
    EXPECT_EQ(EscapeBytes(*c.standardOutput), EscapeBytes(outcome.standardOutput))
        << where << ": standard output";
  }
  if (c.lines) CheckLines(c, where);
  EXPECT_TRUE(outcome.vectorsRestored) << "the program's end gave back every vector it took";
  EXPECT_TRUE(outcome.inputUnchanged) << "the shown file is never written";
}

}  // namespace

void CheckCase(const ScreenCase& c, const std::string& path) {
  for (const Checkpoint& checkpoint : c.checkpoints) CheckCheckpoint(c.target, checkpoint, path);
}

}  // namespace vuepage::cases
