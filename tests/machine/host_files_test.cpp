// What the host's files give the program beyond their bytes: line feeds presented as CR LF
// when the machine is told so, and host read errors kept for the front end.
#include <fcntl.h>

#include <cerrno>
#include <memory>

#include <gtest/gtest.h>

#include "machine_support.h"

namespace vuepage::testing {
namespace {

using pc::machine::LineEnds;
using pc::machine::StandardOutputKind;

struct Shown {
  std::vector<std::string> screen;
  std::string standardOutput;
  int exitCode = -1;
  bool autoChoseCrLf = false;
};

// The end screen with DOS output on the console, and DOS output alone in a second run.
Shown Show(const std::string& bytes, pc::machine::LineEnds lineEnds) {
  TempFolder folder;
  folder.Write("A.TXT", bytes);
  Shown shown;
  for (auto kind : {StandardOutputKind::Console, StandardOutputKind::Memory}) {
    auto config = ViewConfig(folder, "A.TXT");
    config.lineEnds = lineEnds;
    config.standardOutput.kind = kind;
    config.keys.assign(200, keys::kSpace);
    auto outcome = RunViewer(std::move(config)).outcome;
    if (kind == StandardOutputKind::Console) shown.screen = ScreenText(outcome.screen);
    shown.standardOutput = outcome.standardOutput;
    shown.exitCode = outcome.exitCode.value_or(-1);
    shown.autoChoseCrLf = outcome.autoChoseCrLf;
  }
  return shown;
}

struct TwinCase {
  std::string name;
  std::string lfFile;
  std::string crLfTwin;
};

class LfAsCrLf : public ::testing::TestWithParam<TwinCase> {};

// The converted file pages exactly as its CR LF twin does without the setting: every page,
// the end screen and the bytes DOS wrote.
TEST_P(LfAsCrLf, PagesLikeTheCrLfTwin) {
  Shown converted = Show(GetParam().lfFile, LineEnds::CrLf);
  Shown twin = Show(GetParam().crLfTwin, LineEnds::Dos);
  EXPECT_EQ(converted.screen, twin.screen);
  EXPECT_EQ(converted.standardOutput, twin.standardOutput);
  EXPECT_EQ(converted.exitCode, 0);
}

// A CR LF split by the program's 128-byte reads, and a file larger than the host's chunk.
std::string CrAtBlockEnd() {
  return std::string(127, 'x') + "\r\n" + NumberedLines(3);
}
std::string Wide(std::string_view end) {
  std::string text;
  for (int line = 1; line <= 1200; ++line)
    text += LineLabel(line % 100) + std::string(60, '-') + std::string(end);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LfAsCrLf,
    ::testing::Values(TwinCase{"LfOnly", NumberedLines(30, "\n"), NumberedLines(30, "\r\n")},
                      TwinCase{"Mixed",
                               "a\nb\r\nc\rd\n\ne\n\x1a"
                               "f\n",
                               "a\r\nb\r\nc\rd\r\n\r\ne\r\n\x1a"
                               "f\n"},
                      TwinCase{"CrLfAcrossReads", CrAtBlockEnd(), CrAtBlockEnd()},
                      TwinCase{"LargerThanTheHostChunk", Wide("\n"), Wide("\r\n")}),
    [](const auto& test) { return test.param.name; });

TEST(LfAsCrLfDefault, ABareLfStaysAStepDown) {
  EXPECT_EQ(Show("ab\ncd\r\n", LineEnds::Dos).screen, (std::vector<std::string>{"ab", "  cd"}));
}

struct ChoiceCase {
  std::string name;
  std::string file;
  LineEnds pagedAs;
};

class AutoLineEnds : public ::testing::TestWithParam<ChoiceCase> {};

// Automatic line ends page a file exactly as the line ends chosen for it, and the outcome
// says when they were CR LF.
TEST_P(AutoLineEnds, PageAsTheChosenLineEnds) {
  Shown chosen = Show(GetParam().file, LineEnds::Auto);
  Shown expected = Show(GetParam().file, GetParam().pagedAs);
  EXPECT_EQ(chosen.screen, expected.screen);
  EXPECT_EQ(chosen.standardOutput, expected.standardOutput);
  EXPECT_EQ(chosen.autoChoseCrLf, GetParam().pagedAs == LineEnds::CrLf);
  EXPECT_FALSE(expected.autoChoseCrLf);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoLineEnds,
    ::testing::Values(ChoiceCase{"LfOnly", NumberedLines(30, "\n"), LineEnds::CrLf},
                      ChoiceCase{"CrLf", NumberedLines(30), LineEnds::Dos},
                      ChoiceCase{"CrOnly", NumberedLines(30, "\r"), LineEnds::Dos},
                      ChoiceCase{"Mixed", "a\r\n" + NumberedLines(30, "\n"), LineEnds::Dos},
                      ChoiceCase{"LfOnlyAfterTheHostChunk", Wide("\r\n") + NumberedLines(30, "\n"),
                                 LineEnds::Dos}),
    [](const auto& test) { return test.param.name; });

// The DOS program meets a host read error as a critical error and ends as it does after
// one; the machine keeps the host's error for the front end. An injected fault is none.
TEST(HostReadErrors, AreKeptForTheFrontEnd) {
  TempFolder folder;
  auto real = ViewConfig(folder, "/proc/self/mem");
  auto result = RunViewer(std::move(real));
  EXPECT_EQ(result.outcome.exitCode, 0);
  ASSERT_TRUE(result.outcome.readError.has_value());
  EXPECT_EQ(result.outcome.readError->name, "/proc/self/mem");
  EXPECT_EQ(result.outcome.readError->bytesBefore, 0u);
  EXPECT_EQ(result.outcome.readError->error, EIO);

  // A handed file's error is reported by the host's name for it.
  auto handed = ViewConfig(folder, "VUEPAGE");
  handed.handedFile = pc::machine::HandedFile{
      "VUEPAGE",
      std::make_shared<pc::machine::HostDescriptor>(::open("/proc/self/mem", O_RDONLY | O_CLOEXEC)),
      0,
      "my memory",
      {}};
  result = RunViewer(std::move(handed));
  ASSERT_TRUE(result.outcome.readError.has_value());
  EXPECT_EQ(result.outcome.readError->name, "my memory");

  folder.Write("A.TXT", NumberedLines(3));
  auto injected = ViewConfig(folder, "A.TXT");
  injected.faults.readAt = 1;
  result = RunViewer(std::move(injected));
  EXPECT_EQ(result.outcome.exitCode, 0);
  EXPECT_FALSE(result.outcome.readError.has_value());
}

}  // namespace
}  // namespace vuepage::testing
