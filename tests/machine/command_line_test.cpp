// The command line on the machine: which answer each argument gets, where the message
// lands, and that nothing on disk changes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "machine_support.h"
#include "viewer/vuepage_main.h"

namespace vuepage::testing {
namespace {

using pc::bios::Cell;

// Which of three end screens a case expects. Both messages leave the cursor on row 2; a one-line
// file leaves it on row 1.
enum class Answer { Usage, FileError, Shown };

// The cases with 80 and 81 characters only append to this name. If the program cut a long name
// down to 79 characters it would open this file and show N79, so the expected file error proves
// that it does not.
const std::string kName79(79, 'n');

// Every file the cases below may name; each holds the text it shows.
void MakeFiles(const TempFolder& folder) {
  folder.Write("art.ans", "ART");
  // The name holds the quote but no closing one: the argument "my file" in quotes breaks at its
  // blank, which leaves just these three characters to open.
  folder.Write("\"my", "QUOTE");
  folder.Write("-dash.ans", "DASH");
  folder.Write("\x7f\x80\xe9\xff.ans", "HIGH");
  folder.Write(kName79, "N79");
  folder.Write("sub/inner.ans", "INNER");
  // Mode 0444 allows reading only and must still be shown; mode 0200 below allows writing only, so
  // the name exists but the open for reading has to end in the file error.
  folder.Write("locked.ans", "LOCKED", 0444);
  folder.Write("secret.ans", "SECRET", 0200);
}

// The cases cover how the name is cut from the arguments, how it is matched and which opens fail.
// For example, ART.ANS finds art.ans whatever its case, and a quoted "art.ans" fails because the
// quotes stay part of the name.
TEST(CommandLine, EachArgumentGetsItsAnswerAndExitCodeZero) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Answer answer;
    std::string shown;
  };
  const Case cases[] = {
      {"noArgument", {}, Answer::Usage, ""},
      {"blanksOnly", {"   "}, Answer::Usage, ""},
      {"controlBytesOnly", {"\t\x01\x1f\x0b", "\x7"}, Answer::Usage, ""},
      {"existing", {"art.ans"}, Answer::Shown, "ART"},
      {"otherCase", {"ART.ANS"}, Answer::Shown, "ART"},
      {"laterArgumentsIgnored", {"art.ans", "missing.ans"}, Answer::Shown, "ART"},
      {"onlyTheFirstIsChecked", {"missing.ans", "art.ans"}, Answer::FileError, ""},
      {"quoteStartsTheName", {"\"my file\""}, Answer::Shown, "QUOTE"},
      {"quotesAreNotStripped", {"\"art.ans\""}, Answer::FileError, ""},
      {"dashIsNoOption", {"-h"}, Answer::FileError, ""},
      {"dashNameShown", {"-dash.ans"}, Answer::Shown, "DASH"},
      {"slashQuestion", {"/?"}, Answer::FileError, ""},
      {"bytes127To255ReachTheOpen", {"\x7f\x80\xe9\xff.ans"}, Answer::Shown, "HIGH"},
      {"name79", {kName79}, Answer::Shown, "N79"},
      {"name80NeverOpenedBy79", {kName79 + "x"}, Answer::FileError, ""},
      {"name81", {kName79 + "xy"}, Answer::FileError, ""},
      {"directory", {"sub"}, Answer::FileError, ""},
      {"fileInFolder", {"sub/inner.ans"}, Answer::Shown, "INNER"},
      {"missingFolder", {"nodir/art.ans"}, Answer::FileError, ""},
      {"deviceInMissingFolder", {"nodir/NUL"}, Answer::FileError, ""},
      {"pathThroughAFile", {"art.ans/x"}, Answer::FileError, ""},
      {"readOnlyIsShown", {"locked.ans"}, Answer::Shown, "LOCKED"},
      {"unreadable", {"secret.ans"}, Answer::FileError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, so a file that one run created or changed cannot alter the
    // answer of the next.
    TempFolder folder;
    MakeFiles(folder);
    // Taken after MakeFiles and before the run, so any difference found later comes from the
    // program.
    auto before = folder.Snapshot();
    pc::machine::MachineConfig config;
    config.filesFolder = folder.Path();
    config.arguments = c.arguments;
    auto run = RunViewer(config).outcome;
    // The exit code is an optional, and an empty one never equals 0, so a run still waiting for a
    // key fails here as well. The assertion leaves the whole test, not just this case.
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.vectorsRestored);
    EXPECT_EQ(folder.Snapshot(), before) << "the run created or changed a file";
    switch (c.answer) {
      case Answer::Usage:
        // The cursor starts on row 0 and the message goes one row below it, hence the empty first
        // string. ScreenText drops only trailing blank rows, so comparing the whole list also
        // shows that nothing else was written.
        EXPECT_EQ(ScreenText(run.screen), (std::vector<std::string>{"", "VUEPAGE [filename]"}));
        break;
      case Answer::FileError:
        EXPECT_EQ(ScreenText(run.screen),
                  (std::vector<std::string>{"", "Bad or Missing Filename."}));
        break;
      case Answer::Shown:
        EXPECT_EQ(ScreenText(run.screen), std::vector<std::string>{c.shown});
        break;
    }
    // The shown text sits on row 0 and its line end moves the cursor to row 1. A message sits on
    // row 1, so its line end moves the cursor to row 2.
    EXPECT_EQ(run.screen.CursorRow(), c.answer == Answer::Shown ? 1 : 2);
    EXPECT_EQ(run.screen.CursorColumn(), 0);
  }
}

// A device name counts in either case, with an extension or behind a folder, but the folder must
// exist: nodir/NUL gets the file error in the test above.
TEST(CommandLine, DeviceNamesPassTheCheckAndNulShowsNothing) {
  for (std::string name : {"NUL", "nul.ans", "sub/Nul", "AUX.TXT"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    folder.MakeFolder("sub");
    auto config = ViewConfig(folder, name);
    // The colour and the cursor position differ from the defaults of ViewConfig, so a cleared
    // screen, a moved cursor or a message would all show.
    config.startCells = BlankCells(80, 25, 0x1F);
    config.cursorRow = 4;
    config.cursorColumn = 9;
    auto run = RunViewer(config).outcome;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(RowsBlank(run.screen, 0, 24, 0x1F)) << "nothing written, not even a line end";
    EXPECT_EQ(run.screen.CursorRow(), 4);
    EXPECT_EQ(run.screen.CursorColumn(), 9);
    // The display ends with foreground 7 on the start background: 1Fh becomes 17h. A message would
    // have left 1Fh, so this also tells that the name took the display path.
    EXPECT_EQ(run.attribute, 0x17);
  }
}

TEST(CommandLine, OddHostFilesNeitherHangNorCrash) {
  TempFolder folder;
  folder.Write("art.ans", "ART");
  // A plain blocking open of a pipe for reading waits until a writer comes, and here none does, so
  // the run returning at all is part of the test.
  ASSERT_EQ(::mkfifo((folder.Path() / "pipe").c_str(), 0644), 0);
  // The target is resolved from the link's own folder, so this link points to itself and can never
  // be opened.
  std::filesystem::create_symlink("loop", folder.Path() / "loop");
  std::filesystem::create_symlink("gone.ans", folder.Path() / "dangling");
  std::filesystem::create_symlink("art.ans", folder.Path() / "link.ans");
  struct Case {
    const char* name;
    Answer answer;
    std::string shown;
  };
  const Case cases[] = {
      {"pipe", Answer::Shown, ""},  // no writer: it reads as empty
      {"loop", Answer::FileError, ""},    {"dangling", Answer::FileError, ""},
      {"link.ans", Answer::Shown, "ART"}, {"art.ans/", Answer::FileError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = RunViewer(ViewConfig(folder, c.name)).outcome;
    ASSERT_EQ(run.exitCode, 0);
    if (c.answer == Answer::FileError) {
      EXPECT_EQ(RowText(run.screen, 1), viewer::kFileErrorText);
    } else {
      EXPECT_EQ(RowText(run.screen, 0), c.shown);
      // Row 0 is blank after a file error too. Only the empty row 1 tells the pipe, shown as an
      // empty file, from a rejected name.
      EXPECT_EQ(RowText(run.screen, 1), "");
    }
  }
}

// Mode 13h is a graphics mode. The switch clears the screen and homes the cursor: the message
// lands on row 1 in 07h, not on row 10 in the start colour 5Ah.
TEST(CommandLine, NonTextModeIsSwitchedToMode3BeforeTheMessage) {
  pc::machine::MachineConfig config;
  config.videoMode = 0x13;
  config.startCells = BlankCells(80, 25, 0x5A);
  config.cursorRow = 9;
  auto run = RunViewer(config).outcome;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.screen.Mode(), 3);
  EXPECT_EQ(ScreenText(run.screen), (std::vector<std::string>{"", "VUEPAGE [filename]"}));
  EXPECT_EQ(run.screen.At(1, 0).attribute, 0x07);
}

TEST(CommandLine, ConShowsTheLinesTypedAtTheKeyboard) {
  TempFolder folder;
  auto config = ViewConfig(folder, "CON");
  // DOS hands over a typed line only at Enter, so the Ctrl-Z needs one of its own before the
  // program sees the end of the file.
  config.keys = {keys::Letter('h'), keys::Letter('i'), keys::kEnter, {{0x1A, 0x2C}}, keys::kEnter};
  auto run = RunViewer(config).outcome;
  EXPECT_EQ(run.exitCode, 0);
  // DOS echoes the typed line, the program then shows it, and ^Z Enter ends the file.
  EXPECT_EQ(ScreenText(run.screen), (std::vector<std::string>{"hi", "hi", "^Z"}));
}

// A start cursor and colours, with the place and colour the message must end up in. The expected
// attribute is the one under the cursor without its blink bit, as in 9Fh to 1Fh, and messageRow
// counts after all scrolls.
struct MessageCase {
  const char* name;
  int row;
  int column;
  uint8_t screenAttribute;
  uint8_t underCursor;
  int messageRow;
  uint8_t attribute;
  int scrolls;
};

// A line end comes before the message and another after it. From row 24 both scroll, so the text
// is written on row 24 and ends on row 23; from row 23 only the second one scrolls.
const MessageCase kMessageCases[] = {
    {"home", 0, 0, 0x07, 0x07, 1, 0x07, 0},
    {"midScreen", 12, 40, 0x07, 0x07, 13, 0x07, 0},
    {"column10", 5, 10, 0x07, 0x07, 6, 0x07, 0},
    {"bottomRowScrolls", 24, 0, 0x07, 0x07, 23, 0x07, 2},
    {"bottomRowMidLine", 24, 33, 0x07, 0x07, 23, 0x07, 2},
    {"rowAboveBottom", 23, 5, 0x07, 0x07, 23, 0x07, 1},
    {"whiteOnBlue", 7, 3, 0x1F, 0x1F, 8, 0x1F, 0},
    {"blinkUnderCursor", 7, 3, 0x1F, 0x9F, 8, 0x1F, 0},
    {"blinkAtBottom", 24, 79, 0x2E, 0xCE, 23, 0x4E, 2},
};

pc::machine::MachineConfig MessageConfig(const TempFolder& folder, const MessageCase& c,
                                         std::string_view text) {
  pc::machine::MachineConfig config;
  config.filesFolder = folder.Path();
  // The test's folder is empty, so this name fails to open. For the usage text the arguments stay
  // empty, which is what brings up that message.
  if (text == viewer::kFileErrorText) config.arguments = {"missing.ans"};
  // Each row starts with its number, so a scroll shows as rows that moved up.
  config.startCells = BlankCells(80, 25, c.screenAttribute);
  // Row 0 gets A and row 24 gets Y, at column 60, to the right of the end of both messages, so the
  // text never overwrites a marker.
  for (int row = 0; row < 25; ++row) {
    config.startCells[static_cast<size_t>(row) * 80 + 60].character =
        static_cast<uint8_t>('A' + row);
  }
  // Only this cell gets the other attribute, which tells whether the program takes its colour from
  // under the cursor or from the rest of the screen.
  config.startCells[static_cast<size_t>(c.row) * 80 + static_cast<size_t>(c.column)].attribute =
      c.underCursor;
  config.cursorRow = c.row;
  config.cursorColumn = c.column;
  config.standardOutput.kind = pc::machine::StandardOutputKind::Memory;
  return config;
}

void ExpectMessageScreen(const pc::bios::Video& screen, const MessageCase& c,
                         std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(screen.At(c.messageRow, static_cast<int>(i)),
              (Cell{static_cast<uint8_t>(text[i]), c.attribute}))
        << "column " << i;
  }
  // Up to column 60 the message row was blank before, or is a blank row scrolled in.
  for (int column = static_cast<int>(text.size()); column < 60; ++column) {
    EXPECT_EQ(screen.At(c.messageRow, column).character, ' ');
  }
  EXPECT_EQ(screen.CursorRow(), std::min(c.messageRow + 1, 24));
  EXPECT_EQ(screen.CursorColumn(), 0);
  // The rows the program did not write are the start rows, moved up by the scrolls.
  for (int row = 0; row < 25; ++row) {
    // After two scrolls row 0 must show C, the marker of row 2. Rows whose source would lie beyond
    // row 24 were scrolled in and carry no marker, so they are skipped.
    int from = row + c.scrolls;
    if (row == c.messageRow || from > 24) continue;
    EXPECT_EQ(screen.At(row, 60).character, 'A' + from) << "row " << row;
  }
  if (c.scrolls > 0) {
    // In blinkAtBottom the new row must be 4Eh, the message's colour, not the 2Eh that fills the
    // start screen.
    EXPECT_TRUE(RowsBlank(screen, 24, 24, c.attribute)) << "scrolled in, start attribute";
  }
  // After a scroll the start cell has moved up, so its attribute is checked in place only without
  // one. In blinkUnderCursor it must still be 9Fh, blink included.
  if (c.column > 0 && c.scrolls == 0) {
    EXPECT_EQ(screen.At(c.row, c.column).attribute, c.underCursor) << "start row untouched";
  }
}

// Both messages run through every cursor case, since they must follow the same rules for place and
// colour.
TEST(CommandLine, MessageLandsBelowTheCursorInTheStartAttribute) {
  for (const std::string_view text : {viewer::kUsageText, viewer::kFileErrorText}) {
    for (const MessageCase& c : kMessageCases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::string(text));
      TempFolder folder;
      auto run = RunViewer(MessageConfig(folder, c, text)).outcome;
      ASSERT_EQ(run.exitCode, 0);
      EXPECT_TRUE(run.vectorsRestored);
      EXPECT_EQ(run.standardOutput, "") << "messages never go to standard output";
      EXPECT_EQ(run.attribute, c.attribute);
      ExpectMessageScreen(run.screen, c, text);
    }
  }
}

}  // namespace
}  // namespace vuepage::testing
