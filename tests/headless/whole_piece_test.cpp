#include "host/headless/whole_piece.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/headless/snapshot.h"
#include "pc/temp_folder.h"

namespace {

using host::headless::DrawWholePiece;
using host::headless::WholePiece;
using host::headless::WholePieceSettings;

std::span<const uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Lines(int count, std::string_view end = "\r\n") {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += "line " + std::to_string(i) + std::string(end);
  return bytes;
}

std::string Repeated(std::string_view text, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += text;
  return bytes;
}

std::string RowText(const host::headless::ScreenImage& screen, int row) {
  std::string text;
  for (int column = 0; column < screen.columns; ++column) {
    text += static_cast<char>(screen.At(row, column).character);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct PieceCase {
  std::string name;
  std::string bytes;
  int rows;  // the piece's height
  int row;   // a row to look at, and what it shows
  std::string text;
};

class WholePieceCases : public ::testing::TestWithParam<PieceCase> {};

TEST_P(WholePieceCases, IsAsTallAsItsLowestWrittenRow) {
  const PieceCase& c = GetParam();
  const WholePiece piece = DrawWholePiece(BytesOf(c.bytes), WholePieceSettings{});
  EXPECT_FALSE(piece.cutShort);
  EXPECT_FALSE(piece.notOpened);
  EXPECT_EQ(piece.screen.columns, 80);
  ASSERT_EQ(piece.screen.rows, c.rows);
  EXPECT_EQ(RowText(piece.screen, c.row), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, WholePieceCases,
    ::testing::Values(
        // Sixty lines scroll a page's screen; the whole piece keeps every one in its place.
        PieceCase{"SixtyLines", Lines(60), 60, 59, "line 60"},
        // Line ends after the last line move the cursor but write nothing.
        PieceCase{"TrailingLineEndsAddNoRow", Lines(3) + "\r\n\r\n\r\n", 3, 2, "line 3"},
        // A piece that goes back up across what would be a page break lands where it aims.
        PieceCase{"CursorUpAcrossAPageBreak", Lines(30) + "\x1b[26A\rUP", 30, 4, "UPne 5"},
        // As TYPE does, the first Ctrl-Z ends the file, a SAUCE record behind it unseen.
        PieceCase{"StopsAtCtrlZ", Lines(2) + "\x1aSAUCE00 hidden\r\n", 2, 1, "line 2"},
        // A full-width line wraps at once, so its CR LF leaves a blank row.
        PieceCase{"WrapsAtTheLastColumn", std::string(80, 'A') + "\r\nB", 3, 2, "B"},
        // A clear of the whole screen writes no row; what follows decides the height.
        PieceCase{"ClearWritesNoRow", Lines(40) + "\x1b[2J" + Lines(2), 2, 1, "line 2"},
        // A bare LF reaches the driver: one row down in the same column.
        PieceCase{"BareLineFeedStepsDown", "ab\ncd", 2, 1, "  cd"},
        // A cursor position far down the tall screen is on it.
        PieceCase{"PositionBelowAPage", "\x1b[200;5Hlow", 200, 199, "    low"},
        // The last row is written without a scroll, so the piece is whole.
        PieceCase{"LastRowByLineEnds", Lines(9999) + "last", 10000, 9999, "last"},
        PieceCase{"CursorDownStopsAtTheLastRow", Repeated("\x1b[255B", 40) + "x", 10000, 9999, "x"},
        PieceCase{"EmptyFileIsOneBlankRow", "", 1, 0, ""}),
    [](const auto& each) { return each.param.name; });

TEST(WholePiece, PastTheLimitStopsWithTheRowsAboveKept) {
  for (const int limit : {5, pc::bios::kMaxScreenRows}) {
    SCOPED_TRACE(limit);
    WholePieceSettings settings;
    settings.maxRows = limit;
    const WholePiece piece = DrawWholePiece(BytesOf(Lines(limit + 4)), settings);
    EXPECT_TRUE(piece.cutShort);
    ASSERT_EQ(piece.screen.rows, limit);
    EXPECT_EQ(RowText(piece.screen, 0), "line 1");
    EXPECT_EQ(RowText(piece.screen, limit - 1), "line " + std::to_string(limit));
  }
}

// A clear in a colour leaves every row in it, those the piece reaches only later too.
TEST(WholePiece, AClearsColourReachesTheRowsWrittenBelow) {
  const WholePiece piece = DrawWholePiece(
      BytesOf("\x1b[44m\x1b[2J" + Repeated("\x1b[255B", 2) + "x" + Repeated("\x1b[255B", 9)),
      WholePieceSettings{});
  ASSERT_EQ(piece.screen.rows, 511);
  EXPECT_EQ(piece.screen.At(300, 40), (pc::bios::Cell{' ', 0x17}));
  EXPECT_EQ(piece.screen.At(510, 0), (pc::bios::Cell{'x', 0x17}));
  EXPECT_EQ(piece.screen.cursorRow, 2805);
}

TEST(WholePiece, FortyColumnModeIsFortyWide) {
  WholePieceSettings settings;
  settings.machine.videoMode = 0x01;
  const WholePiece piece = DrawWholePiece(BytesOf(std::string(41, 'x')), settings);
  EXPECT_EQ(piece.screen.columns, 40);
  EXPECT_EQ(piece.screen.videoMode, 0x01);
  EXPECT_EQ(piece.screen.rows, 2);
}

TEST(WholePiece, APathOfAnyNameDrawsAsItsBytes) {
  vuepage::testing::TempFolder folder;
  const std::string bytes = "\x1b[1;33;44mgold on blue\x1b[0m\r\n" + Lines(3);
  const auto file = folder.Write(
      "a name with blanks and more than eighty bytes, which no DOS "
      "name could hold at all.ans",
      bytes);
  const WholePiece fromPath = DrawWholePiece(file, WholePieceSettings{});
  const WholePiece fromBytes = DrawWholePiece(BytesOf(bytes), WholePieceSettings{});
  EXPECT_FALSE(fromPath.notOpened);
  EXPECT_EQ(fromPath.screen, fromBytes.screen);
  EXPECT_EQ(fromPath.screen.At(0, 0), (pc::bios::Cell{'g', 0x1E}));
}

// Every piece drawn `rounds` times over, in order.
void DrawRounds(const std::vector<std::string>& pieces, int rounds,
                std::vector<host::headless::ScreenImage>& screens) {
  for (int round = 0; round < rounds; ++round) {
    for (const auto& bytes : pieces) screens.push_back(DrawWholePiece(BytesOf(bytes), {}).screen);
  }
}

// Each thread draws every piece `rounds` times over, all threads at once.
std::vector<std::vector<host::headless::ScreenImage>> DrawnOnThreads(
    const std::vector<std::string>& pieces, int threadCount, int rounds) {
  std::vector<std::vector<host::headless::ScreenImage>> drawn(static_cast<size_t>(threadCount));
  std::vector<std::thread> threads;
  threads.reserve(drawn.size());
  for (auto& screens : drawn) {
    threads.emplace_back([&pieces, &screens, rounds] { DrawRounds(pieces, rounds, screens); });
  }
  for (auto& thread : threads) thread.join();
  return drawn;
}

// Each call builds a PC of its own, so pieces drawn at once come out as drawn one by one.
TEST(WholePiece, PiecesDrawnOnSeveralThreadsAtOnceAreAsDrawnAlone) {
  const std::vector<std::string> pieces = {Lines(60), "\x1b[1;31mred\x1b[0m\r\n" + Lines(3),
                                           "\x1b[200;5Hlow", std::string(500, '#')};
  std::vector<host::headless::ScreenImage> alone;
  alone.reserve(pieces.size());
  for (const auto& bytes : pieces) alone.push_back(DrawWholePiece(BytesOf(bytes), {}).screen);
  constexpr int kRounds = 5;
  for (const auto& screens : DrawnOnThreads(pieces, 8, kRounds)) {
    ASSERT_EQ(screens.size(), pieces.size() * kRounds);
    for (size_t i = 0; i < screens.size(); ++i) EXPECT_EQ(screens[i], alone[i % pieces.size()]);
  }
}

TEST(WholePiece, AMissingFileIsNotOpened) {
  vuepage::testing::TempFolder folder;
  EXPECT_TRUE(DrawWholePiece(folder.Path() / "missing.ans", WholePieceSettings{}).notOpened);
  EXPECT_TRUE(DrawWholePiece(folder.Path(), WholePieceSettings{}).notOpened);
  const auto fifo = folder.Path() / "pipe.ans";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(DrawWholePiece(fifo, WholePieceSettings{}).notOpened);
  WholePieceSettings settings;
  settings.machine.filesFolder = folder.Path();
  settings.machine.arguments = {"MISSING.ANS"};
  EXPECT_TRUE(DrawWholePiece(settings).notOpened);
}

}  // namespace
