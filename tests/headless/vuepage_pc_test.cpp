// End-to-end runs of the real vuepage-pc command on files in a temporary folder.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "command_run.h"
#include "host/headless/snapshot.h"
#include "pc/temp_folder.h"
#include "sauce/sauce_fixture.h"

namespace {

using vuepage::testing::CommandRun;
using vuepage::testing::Lines;
using vuepage::testing::Row;
using vuepage::testing::RunCommand;
using vuepage::testing::Screens;
using vuepage::testing::TempFolder;

// With neither a file nor a key wait the run makes one screen, and its header says "end". The
// usage line stands on row 1 and leaves the cursor at row 2, column 0. The legend names 07 alone,
// so no cell has another colour.
TEST(VuepagePc, NoArgumentShowsTheUsageLine) {
  TempFolder folder;
  CommandRun run = RunCommand(folder, {"--snapshot", "text"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> headers;
  auto screens = Screens(run.out, &headers);
  ASSERT_EQ(screens.size(), 1u) << run.out;
  EXPECT_EQ(headers[0], "screen 1 end");
  EXPECT_EQ(Row(screens[0], 1), "VUEPAGE [filename]");
  EXPECT_TRUE(screens[0].starts_with("cursor 2 0 attr 07\n"));
  EXPECT_TRUE(screens[0].ends_with("\nlegend . 07\n"));
}

// The complaint is the program's own text on its own screen, so the command still ends with status
// 0. A caller that looks at the status alone does not learn that the file was missing.
TEST(VuepagePc, MissingFileShowsTheFileError) {
  TempFolder folder;
  CommandRun run = RunCommand(folder, {"--snapshot", "text", "NOSUCH.ANS"});
  EXPECT_EQ(run.status, 0) << run.err;
  auto screens = Screens(run.out);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(Row(screens[0], 1), "Bad or Missing Filename.");
}

TEST(VuepagePc, SpacePagesThirtyLines) {
  TempFolder folder;
  folder.Write("THIRTY.TXT", Lines(1, 30));
  CommandRun run = RunCommand(folder, {"--keys", "SPACE", "--snapshot", "text", "THIRTY.TXT"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> headers;
  auto screens = Screens(run.out, &headers);
  ASSERT_EQ(screens.size(), 2u) << run.out;
  EXPECT_EQ(headers, (std::vector<std::string>{"screen 1 pause", "screen 2 end"}));

  const std::string& page = screens[0];
  // The prompt is 27 characters long, so the cursor waits in column 27 of row 23, with the
  // prompt's attribute 04 still set.
  EXPECT_TRUE(page.starts_with("cursor 23 27 attr 04\n"));
  EXPECT_EQ(Row(page, 0), "Line 1");
  EXPECT_EQ(Row(page, 21), "Line 22");
  EXPECT_EQ(Row(page, 23), "Press a key. <ESC> to exit.");
  // After the text comes a map of the attributes that differ from the dot's. Row 23 has 27 letters
  // for the prompt's 27 cells, and the cells after them, being 07, are left off.
  EXPECT_NE(page.find("\n23: aaaaaaaaaaaaaaaaaaaaaaaaaaa\nlegend . 07 a 04\n"), std::string::npos);

  // The last 8 lines on a screen cleared in the pause colour, red on black.
  const std::string& end = screens[1];
  EXPECT_TRUE(end.starts_with("cursor 8 0 attr 07\n"));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Row(end, i), "Line " + std::to_string(23 + i));
  EXPECT_EQ(Row(end, 8), "");
  EXPECT_TRUE(end.ends_with("\n7: aaaaaaa\nlegend . 04 a 07\n")) << end;
}

// Fifty lines leave 28 after the first page's 22, too many for one more screen, so there is a
// second pause. The one SPACE is used up by then, and status 3 tells this ending from the
// program's own exit and from the 64 and 74 of other failures.
TEST(VuepagePc, RunningOutOfKeysHasItsOwnStatus) {
  TempFolder folder;
  folder.Write("FORTY.TXT", Lines(1, 50));
  CommandRun run = RunCommand(folder, {"--keys", "SPACE", "FORTY.TXT"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("out of keys"), std::string::npos);
  std::vector<std::string> headers;
  Screens(run.out, &headers);
  // The pause that found no key is still written, so the output shows where the run stopped, and
  // no end screen follows it.
  EXPECT_EQ(headers, (std::vector<std::string>{"screen 1 pause", "screen 2 pause"}));
}

// F1 pages on as SPACE does, so the same two screens come out, one file each. With --out the files
// take the place of standard output, which stays empty.
TEST(VuepagePc, OutFolderGetsNumberedFiles) {
  TempFolder folder;
  folder.Write("THIRTY.TXT", Lines(1, 30));
  CommandRun run =
      RunCommand(folder, {"--keys", "F1", "--snapshot", "cells", "--out", "shots", "THIRTY.TXT"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  auto first =
      host::headless::ParseCellsScreen(TempFolder::Read(folder.Path() / "shots/screen-0001.cells"));
  auto second =
      host::headless::ParseCellsScreen(TempFolder::Read(folder.Path() / "shots/screen-0002.cells"));
  ASSERT_TRUE(first) << first.error;
  ASSERT_TRUE(second) << second.error;
  EXPECT_EQ(first.value->cursorRow, 23);
  EXPECT_EQ(second.value->At(0, 5).character, '2');
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "shots/screen-0003.cells"));

  // ESC leaves at the first pause, yet the screen at the program's end is still written, so this
  // run has two files as well.
  CommandRun html =
      RunCommand(folder, {"--keys", "ESC", "--snapshot", "html", "--out", "pages", "THIRTY.TXT"});
  EXPECT_EQ(html.status, 0) << html.err;
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "pages/screen-0001.html"));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "pages/screen-0002.html"));
}

// The width and height in a PNG file's header chunk, which always comes first.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  // A PNG file has 8 bytes of signature, then the header chunk's 4-byte length and 4-byte type, so
  // the width is at byte 16 and the height at 20, both with the high byte first. The call to at()
  // throws on a file shorter than that instead of reading past its end.
  auto field = [&](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(png.at(at + i));
    return value;
  };
  EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n")) << "no PNG signature";
  return {field(16), field(20)};
}

TEST(VuepagePc, PngPicturesAtEveryKeyWait) {
  TempFolder folder;
  folder.Write("THIRTY.TXT", Lines(1, 30));
  CommandRun run =
      RunCommand(folder, {"--keys", "SPACE", "--snapshot", "png", "--out", "shots", "THIRTY.TXT"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  using Size = std::pair<uint32_t, uint32_t>;
  // A screen of 80 by 25 cells of 8x16 pixels gives 80 * 8 = 640 and 25 * 16 = 400. The end screen
  // has the same size as the pause, however little text it holds.
  EXPECT_EQ(PngSize(TempFolder::Read(folder.Path() / "shots/screen-0001.png")), Size(640, 400));
  EXPECT_EQ(PngSize(TempFolder::Read(folder.Path() / "shots/screen-0002.png")), Size(640, 400));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "shots/screen-0003.png"));

  // Both options change the size: 80 columns * 9 = 720 pixels across and 30 rows * 16 = 480 down.
  CommandRun nine = RunCommand(folder, {"--keys", "ESC", "--snapshot", "png", "--cell-width", "9",
                                        "--rows", "30", "--out", "nine", "THIRTY.TXT"});
  EXPECT_EQ(nine.status, 0) << nine.err;
  EXPECT_EQ(PngSize(TempFolder::Read(folder.Path() / "nine/screen-0001.png")), Size(720, 480));
}

// Forty-column art in 9-pixel letters: a 40x25 screen of 9x16 cells, twice as wide, is 720x400.
TEST(VuepagePc, SauceSetsUpThePcUnlessTheOptionsSayOtherwise) {
  TempFolder folder;
  vuepage::testing::SauceFields fields;
  fields.width = 40;
  fields.flags = 0x04;
  folder.Write("NARROW.ANS", vuepage::testing::ArtWithSauce("narrow\r\n", fields));
  using Size = std::pair<uint32_t, uint32_t>;
  // In order: 40 columns * 9 pixels * 2 = 720 from the record; 80 * 8 = 640 with the record left
  // unread; 40 * 8 * 2 = 640 when the option overrules the letter width; 80 * 9 = 720 when it
  // overrules the mode but the record's 9-pixel letters stay.
  const struct {
    std::vector<std::string> options;
    Size size;
    // The 40-column mode's cells are twice as wide, so its screens are as wide as mode 3's.
  } cases[] = {{{"--sauce"}, Size(720, 400)},
               {{}, Size(640, 400)},
               {{"--sauce", "--cell-width", "8"}, Size(640, 400)},
               {{"--sauce", "--mode", "3"}, Size(720, 400)}};
  // The runs share one folder, so each must write screen-0001.png anew for its size to count. The
  // file is asked for in small letters though it was written in capitals, and the record is found
  // all the same. One line of art makes no pause, and a key left over is no error.
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(),
                     {"--keys", "ESC", "--snapshot", "png", "--out", "shots", "narrow.ans"});
    CommandRun run = RunCommand(folder, arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(PngSize(TempFolder::Read(folder.Path() / "shots/screen-0001.png")), c.size)
        << testing::PrintToString(c.options);
  }
}

// The three endings have their own statuses: 0 for a record printed, 1 for a readable file without
// one, and 74 for a file that cannot be read. A script can thus tell art without a record from a
// wrong path.
TEST(VuepagePc, SauceInfoPrintsTheRecordOrSaysThereIsNone) {
  TempFolder folder;
  vuepage::testing::SauceFields fields;
  fields.title = "Narrow";
  fields.width = 40;
  fields.flags = 0x01;
  folder.Write("art.ans", vuepage::testing::ArtWithSauce("art\r\n", fields, {"hello"}));
  folder.Write("plain.ans", "art\r\n");

  CommandRun run = RunCommand(folder, {"--sauce-info", "art.ans"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("title: Narrow\nauthor: Author\n")) << run.out;
  EXPECT_NE(run.out.find("\nwidth: 40\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nbright backgrounds: yes (iCE colour)\n"), std::string::npos);
  EXPECT_TRUE(run.out.ends_with("\ncomments: 1\ncomment: hello\n")) << run.out;

  CommandRun none = RunCommand(folder, {"--sauce-info", "plain.ans"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "vuepage-pc: 'plain.ans' has no SAUCE record\n");

  CommandRun missing = RunCommand(folder, {"--sauce-info", "missing.ans"});
  EXPECT_EQ(missing.status, 74);
  EXPECT_NE(missing.err.find("cannot read 'missing.ans'"), std::string::npos) << missing.err;
}

TEST(VuepagePc, ABadFontEndsTheRunBeforeItStarts) {
  TempFolder folder;
  folder.Write("HELLO.TXT", "Hello\r\n");
  // The length 4 is needed because the third byte is zero, which would end a plain C string. The
  // header asks for 256 glyphs of 0x10 = 16 bytes each, 4096 bytes in all, and only the 5 of
  // "short" follow.
  folder.Write("bad.psf", std::string("\x36\x04\x00\x10", 4) + "short");
  CommandRun run =
      RunCommand(folder, {"--snapshot", "png", "--out", "shots", "--font", "bad.psf", "HELLO.TXT"});
  EXPECT_EQ(run.status, 74);
  EXPECT_NE(run.err.find("vuepage-pc: font 'bad.psf': the header declares 256 glyphs"),
            std::string::npos)
      << run.err;
  // The font is checked before any output is made, so a refused run does not leave an empty folder
  // behind.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "shots"));
}

TEST(VuepagePc, StartScreenAndRedirectedOutput) {
  TempFolder folder;
  folder.Write("HELLO.TXT", "Hello\r\n");
  // Blue background everywhere, the cursor on row 3, column 10.
  host::headless::ScreenImage start = host::headless::BlankScreen(80, 25);
  for (auto& cell : start.cells) cell.attribute = 0x1F;
  start.cursorRow = 3;
  start.cursorColumn = 10;
  folder.Write("start.cells", host::headless::CellsSnapshot(start));

  CommandRun run = RunCommand(folder, {"--start-screen", "start.cells", "--stdout", "out.bin",
                                       "--snapshot", "text", "HELLO.TXT"});
  EXPECT_EQ(run.status, 0) << run.err;
  auto screens = Screens(run.out);
  ASSERT_EQ(screens.size(), 1u);
  // Route 2 went to the file, the line end through the console library to the screen; the
  // program ends in light grey on the start background.
  EXPECT_TRUE(screens[0].starts_with("cursor 4 0 attr 17\n")) << screens[0];
  EXPECT_EQ(Row(screens[0], 3), "");
  // Each cell still has the start screen's 1F although the cursor line says 17. Moving to the next
  // row set a colour for later text but painted nothing.
  EXPECT_TRUE(screens[0].ends_with("\nlegend . 1F\n"));
  EXPECT_EQ(TempFolder::Read(folder.Path() / "out.bin"), "Hello");

  // The saved screen has 25 rows and the run asks for 30. The mismatch is a usage error, and the
  // message names the size of the saved screen.
  CommandRun small = RunCommand(
      folder, {"--start-screen", "start.cells", "--rows", "30", "--keys", "", "HELLO.TXT"});
  EXPECT_EQ(small.status, 64);
  EXPECT_NE(small.err.find("80x25"), std::string::npos) << small.err;
}

// The ANSI snapshot paints as the terminal front end does: cells the art skips with a cursor
// move are the PC's black, explicitly, never the viewing terminal's own background.
TEST(VuepagePc, AnsiSnapshotPaintsSkippedCellsBlack) {
  TempFolder folder;
  folder.Write("SKIP.ANS", "\x1b[10Cx\r\n");
  CommandRun run = RunCommand(folder, {"--snapshot", "ansi", "SKIP.ANS"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The ten skipped cells and the x share one attribute, so a single colour sequence covers them
  // all. The skipped cells come out as blanks with a background of 0,0,0 and not as a cursor move.
  EXPECT_NE(run.out.find("\n\x1b[0;38;2;170;170;170;48;2;0;0;0m          x"), std::string::npos)
      << run.out.substr(0, 80);
}

TEST(VuepagePc, UsageErrors) {
  TempFolder folder;
  // Each list breaks one rule, such as an unknown key name, pictures without --out, an option
  // without its value, or row 25 on a screen whose rows run from 0 to 24. A start screen that
  // cannot be found counts as a usage error too, with 64 and not the 74 of a bad font.
  for (std::vector<std::string> arguments : {
           std::vector<std::string>{"--keys", "SPACE,NOPE", "X"},
           std::vector<std::string>{"--snapshot", "png"},
           std::vector<std::string>{"--rows", "0", "--keys", ""},
           std::vector<std::string>{"--bogus"},
           std::vector<std::string>{"--keys"},
           std::vector<std::string>{"--cursor", "25,0", "--keys", ""},
           std::vector<std::string>{"--start-screen", "missing.cells", "--keys", ""},
           std::vector<std::string>{"--files", "nowhere", "--keys", ""},
       }) {
    CommandRun run = RunCommand(folder, arguments);
    EXPECT_EQ(run.status, 64) << arguments[0];
    EXPECT_NE(run.err.find("vuepage-pc: "), std::string::npos) << arguments[0];
    // Nothing on standard output means that the arguments were refused before the program drew a
    // screen.
    EXPECT_EQ(run.out, "");
  }
  CommandRun help = RunCommand(folder, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--snapshot"), std::string::npos);
  // After --, an argument that looks like an option goes to the program.
  CommandRun dashed = RunCommand(folder, {"--keys", "", "--", "--help"});
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  EXPECT_NE(dashed.out.find("Bad or Missing Filename."), std::string::npos);
}

// A real read error of the host file keeps the program's own ending on the screens and is
// reported after them with status 74; an injected one keeps the program's exit code.
TEST(VuepagePc, HostReadErrorsAreReported) {
  TempFolder folder;
  // Linux lets a process open its own memory file, but a read at offset 0 fails because nothing is
  // mapped there. That gives a real error after 0 bytes without special rights or a broken disk.
  CommandRun real = RunCommand(folder, {"--snapshot", "text", "/proc/self/mem"});
  EXPECT_EQ(real.status, 74);
  EXPECT_EQ(real.err, "vuepage-pc: /proc/self/mem: read error after 0 bytes: Input/output error\n");
  EXPECT_EQ(Screens(real.out).size(), 1u);

  folder.Write("THIRTY.TXT", Lines(1, 30));
  CommandRun injected =
      RunCommand(folder, {"--fail-read", "1", "--snapshot", "text", "THIRTY.TXT"});
  EXPECT_EQ(injected.status, 0) << injected.err;
  EXPECT_EQ(injected.err, "");
}

// A reader that has gone, as after `| head -c1`, is a failed write with its status, and
// knows it: nothing is said.
TEST(VuepagePc, AClosedOutputIsAWriteFailure) {
  TempFolder folder;
  folder.Write("THIRTY.TXT", Lines(1, 30));
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The reading end must be closed before the run. While it is open, this short output would fit
  // in the pipe's buffer and the writes would succeed.
  close(pipeFds[0]);
  CommandRun run = RunCommand(folder, {"--keys", "SPACE", "--snapshot", "text", "THIRTY.TXT"},
                              {.output = pipeFds[1]});
  close(pipeFds[1]);
  // A write to a pipe without a reader raises SIGPIPE, which by default kills the process. Status
  // 74 shows that the command outlives it and ends by its own exit.
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err, "");
}

}  // namespace
