// The page pause on the machine: where the prompt stands and in which colour, the keys
// that answer it, and the breaks that end the program from it.
#include <gtest/gtest.h>

#include "machine_support.h"
#include "pc/crt/crt.h"
#include "viewer/vuepage.h"

namespace vuepage::testing {
namespace {

using pc::bios::Cell;
using pc::machine::ScriptKey;

const std::string kPrompt(viewer::kPromptText);

std::vector<std::string> Labels(int first, int last) {
  std::vector<std::string> rows;
  for (int line = first; line <= last; ++line) rows.push_back(LineLabel(line));
  return rows;
}

TEST(PauseScreen, PromptPlacementAndColour) {
  struct Case {
    const char* name;
    uint8_t mode;
    int rows;
    int cursorRow;
    uint8_t screenAttribute;
    uint8_t underCursor;
    int promptRow;
    int lastLineRow;  // where line 22 stands at the pause
  };
  const Case cases[] = {
      {"clearScreen", 3, 25, 0, 0x07, 0x07, 23, 21},
      {"whiteOnBlue", 3, 25, 0, 0x1F, 0x1F, 23, 21},
      {"blinkUnderCursor", 3, 25, 0, 0x1F, 0x9F, 23, 21},
      {"startsLowAndScrolls", 3, 25, 10, 0x07, 0x07, 24, 22},
      {"startsOnTheBottomRow", 3, 25, 24, 0x30, 0xB0, 24, 22},
      {"tallScreen", 3, 50, 0, 0x07, 0x07, 23, 21},
      {"fortyColumns", 1, 25, 0, 0x07, 0x07, 23, 21},
      {"monochrome", 7, 25, 12, 0x07, 0x0F, 24, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("f", NumberedLines(30));
    auto config = ViewConfig(folder, "f");
    const int columns = c.mode <= 1 ? 40 : 80;
    config.videoMode = c.mode;
    config.rows = c.rows;
    config.startCells = BlankCells(columns, c.rows, c.screenAttribute);
    config.startCells[static_cast<size_t>(c.cursorRow * columns)].attribute = c.underCursor;
    config.cursorRow = c.cursorRow;
    const uint8_t red = PauseColour(c.underCursor);

    auto pause = RunViewer(config).outcome;
    ASSERT_TRUE(pause.waitingForKey);
    const auto& screen = pause.screen;
    EXPECT_EQ(RowText(screen, c.lastLineRow), "L22");
    EXPECT_EQ(RowText(screen, c.lastLineRow + 1), "") << "one empty row before the prompt";
    EXPECT_EQ(RowText(screen, c.promptRow), kPrompt);
    for (int column = 0; column < 27; ++column) {
      EXPECT_EQ(screen.At(c.promptRow, column).attribute, red) << "column " << column;
    }
    EXPECT_EQ(screen.CursorRow(), c.promptRow);
    EXPECT_EQ(screen.CursorColumn(), 27);
    EXPECT_EQ(pause.attribute, red);
    if (c.promptRow == c.rows - 1) {
      for (int column = 27; column < columns; ++column) {
        EXPECT_EQ(screen.At(c.promptRow, column), (Cell{' ', red}))
            << "the row scrolled in by the pause is blank in the pause colour";
      }
    }

    config.keys = {keys::kSpace};
    auto next = RunViewer(config).outcome;
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_EQ(ScreenText(next.screen), Labels(23, 30));
    EXPECT_EQ(next.screen.At(0, 5), (Cell{' ', red}));
    EXPECT_TRUE(RowsBlank(next.screen, 8, c.rows - 1, red)) << "every row of the screen cleared";
    EXPECT_EQ(next.attribute, (red & 0x70) | 0x07);
  }
}

TEST(PauseKeys, EscapeLeavesPageAndPrompt) {
  TempFolder folder;
  folder.Write("f", NumberedLines(30));
  auto config = ViewConfig(folder, "f");
  config.keys = {keys::kEscape};
  auto run = RunViewer(config);
  EXPECT_EQ(run.outcome.exitCode, 0);
  EXPECT_TRUE(run.outcome.vectorsRestored);
  auto expected = Labels(1, 22);
  expected.push_back("");
  expected.push_back(kPrompt);
  EXPECT_EQ(ScreenText(run.outcome.screen), expected);
  EXPECT_EQ(run.outcome.screen.CursorRow(), 23);
  EXPECT_EQ(run.outcome.screen.CursorColumn(), 27);
  EXPECT_EQ(run.outcome.attribute, 0x04) << "the colour is not set back";
}

TEST(PauseKeys, AnyOtherKeyClearsAndTheNextPageStartsAtTheTop) {
  const ScriptKey others[] = {keys::kSpace, keys::kEnter, keys::Letter('q'),
                              keys::kCtrlC, keys::kF1,    {{0xE0, 0x48}}};
  for (const ScriptKey& key : others) {
    SCOPED_TRACE(static_cast<int>(key.key.character));
    TempFolder folder;
    folder.Write("f", NumberedLines(23));
    auto config = ViewConfig(folder, "f");
    config.keys = {key};
    auto run = RunViewer(config).outcome;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ScreenText(run.screen), std::vector<std::string>{"L23"});
    EXPECT_TRUE(RowsBlank(run.screen, 1, 24, 0x04));
  }
}

TEST(PauseKeys, KeyWithoutCharacterCodeAnswersTwoPauses) {
  struct Case {
    const char* name;
    ScriptKey key;
    bool endsAtSecondPause;
  };
  const Case cases[] = {
      {"functionKey", keys::kF1, false},
      {"cursorKey", {{0x00, 0x48}}, false},
      {"secondCodeIsEscape", {{0x00, 0x1B}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("f", NumberedLines(50));
    auto config = ViewConfig(folder, "f");
    config.keys = {c.key};
    auto run = RunViewer(config).outcome;
    ASSERT_EQ(run.exitCode, 0) << "the second pause did not wait";
    if (c.endsAtSecondPause) {
      auto expected = Labels(23, 44);
      expected.push_back("");
      expected.push_back(kPrompt);
      EXPECT_EQ(ScreenText(run.screen), expected);
    } else {
      EXPECT_EQ(ScreenText(run.screen), Labels(45, 50));
    }
  }
}

TEST(PauseKeys, KeysTypedAheadAnswerLaterPauses) {
  struct Case {
    const char* name;
    std::vector<pc::bios::Key> typeAhead;
    int lines;
    bool waits;
    std::vector<std::string> screen;
  };
  const pc::bios::Key space = keys::kSpace.key;
  const Case cases[] = {
      {"twoKeysTwoPauses", {space, space}, 50, false, Labels(45, 50)},
      {"twoKeysThreePauses", {space, space}, 70, true, {}},
      {"escapeAhead", {keys::kEscape.key}, 50, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("f", NumberedLines(c.lines));
    auto config = ViewConfig(folder, "f");
    config.typeAhead = c.typeAhead;
    auto run = RunViewer(config).outcome;
    EXPECT_EQ(run.waitingForKey, c.waits);
    if (c.waits) {
      EXPECT_EQ(RowText(run.screen, 21), "L66");
      EXPECT_EQ(RowText(run.screen, 23), kPrompt);
    } else if (!c.screen.empty()) {
      EXPECT_EQ(ScreenText(run.screen), c.screen);
    } else {
      EXPECT_EQ(RowText(run.screen, 21), "L22");
      EXPECT_EQ(RowText(run.screen, 23), kPrompt);
    }
  }
}

TEST(UserBreak, CtrlCDuringOutputEndsAtOnceWithoutAMessage) {
  struct Case {
    const char* name;
    std::optional<uint64_t> after;
    bool typedAhead;
    std::vector<std::string> screen;
  };
  const Case cases[] = {
      {"typedAhead", std::nullopt, true, {}},
      {"afterFiveBytes", 5, false, {"L01", "L0"}},
      {"afterALineEnd", 6, false, {"L01", "L02"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("f", NumberedLines(30));
    auto config = ViewConfig(folder, "f");
    config.ctrlCAfterOutput = c.after;
    if (c.typedAhead) config.typeAhead = {keys::kCtrlC.key};
    auto run = RunViewer(config);
    EXPECT_EQ(run.outcome.exitCode, 255);
    EXPECT_TRUE(run.outcome.vectorsRestored);
    EXPECT_EQ(ScreenText(run.outcome.screen), c.screen);
  }
}

TEST(UserBreak, CtrlBreakAfterOutputActsAtTheNextConsoleWrite) {
  TempFolder folder;
  folder.Write("f", "ABCDEFGH\r\nXYZ\r\n");
  auto config = ViewConfig(folder, "f");
  config.breakAfterOutput = 5;
  auto run = RunViewer(config);
  EXPECT_EQ(run.outcome.exitCode, 255);
  EXPECT_TRUE(run.outcome.vectorsRestored);
  EXPECT_EQ(ScreenText(run.outcome.screen), (std::vector<std::string>{"ABCDEFGH", "^C"}));
  EXPECT_EQ(run.outcome.screen.CursorRow(), 2);
  EXPECT_EQ(run.outcome.screen.CursorColumn(), 0);
}

TEST(UserBreak, CtrlBreakAtEachStepOfThePause) {
  // Console writes up to the prompt of a page of 22 lines: one line end per line, then the
  // pause's line end (23) and the prompt (24).
  struct Case {
    const char* name;
    int breakAtWrite;  // 0: the break key is the key given at the wait
    int caretRow;
    int caretColumn;
  };
  const Case cases[] = {
      {"afterALineEnd", 10, 10, 0},
      {"afterThePausesLineEnd", 23, 23, 0},
      {"afterThePrompt", 24, 23, 27},
      {"whileTheKeyReadWaits", 0, 23, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("f", NumberedLines(30));
    auto config = ViewConfig(folder, "f");
    if (c.breakAtWrite == 0) config.keys = {keys::kBreak};
    int writes = 0;
    auto run = RunViewer(config, [&](pc::machine::Machine& machine, pc::crt::Crt& crt) {
      crt.SetWriteHook([&writes, &machine, at = c.breakAtWrite] {
        if (++writes != at) return;
        machine.Keyboard().PressBreak();
        machine.Keyboard().Push(keys::kSpace.key);  // typed after the break, thrown away
      });
    });
    const auto& screen = run.outcome.screen;
    EXPECT_EQ(run.outcome.exitCode, 255);
    EXPECT_TRUE(run.outcome.vectorsRestored);
    EXPECT_TRUE(run.keyboardEmpty);
    EXPECT_EQ(screen.At(c.caretRow, c.caretColumn).character, '^');
    EXPECT_EQ(screen.At(c.caretRow, c.caretColumn + 1).character, 'C');
    EXPECT_EQ(RowText(screen, c.caretRow).size(), static_cast<size_t>(c.caretColumn + 2))
        << "nothing after the ^C";
    EXPECT_EQ(screen.CursorRow(), c.caretRow + 1);
    EXPECT_EQ(screen.CursorColumn(), 0);
    if (c.caretColumn == 27) {
      EXPECT_EQ(RowText(screen, 23), kPrompt + "^C");
    }
    bool inPause = c.caretRow == 23;
    EXPECT_EQ(screen.At(c.caretRow, c.caretColumn).attribute, inPause ? 0x04 : 0x07);
  }
}

}  // namespace
}  // namespace vuepage::testing
