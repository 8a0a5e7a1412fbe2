// A Linux path handed to the program: the DOS name it gets, why a path cannot be handed
// over, and what the command says about it.
#include "host/options/hand_over.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "host/options/pc_options.h"
#include "pc/temp_folder.h"
#include "sauce/sauce_fixture.h"

namespace host::options {
namespace {

using vuepage::testing::TempFolder;

// The path is relative to the test's temp folder, and dosName is the whole name the program is
// expected to see.
struct NameCase {
  std::string name;
  std::string path;
  std::string dosName;
};

class HandOverNames : public testing::TestWithParam<NameCase> {};

// The file has to exist, because HandOver reports an error for a path it cannot open. Only the DOS
// name is shortened; hostName and hostPath both keep the Linux path exactly as given.
TEST_P(HandOverNames, KeepAShortExtension) {
  TempFolder folder;
  const std::string path = (folder.Path() / GetParam().path).string();
  folder.Write(GetParam().path, "x");
  const HandedOver handed = HandOver(path);
  EXPECT_EQ(handed.error, 0);
  EXPECT_EQ(handed.file.dosName, GetParam().dosName);
  EXPECT_EQ(handed.file.hostName, path);
  EXPECT_EQ(handed.file.hostPath, path);
}

// The base name is VUEPAGE in every row, so con.txt becomes VUEPAGE.TXT and cannot reach DOS as
// the device CON. Only the text after the last dot of the file name counts: a.b.c gives C, while
// the dot in dir.ans/notes and the leading dot of .ans give nothing. An extension that does not
// fit is dropped whole, not cut: jpeg has four letters, so the name is plain VUEPAGE and not
// VUEPAGE.JPE.
INSTANTIATE_TEST_SUITE_P(Cases, HandOverNames,
                         testing::Values(NameCase{"Extension", "art.ans", "VUEPAGE.ANS"},
                                         NameCase{"MixedCase", "Info.Nfo", "VUEPAGE.NFO"},
                                         NameCase{"OneLetter", "a.b.c", "VUEPAGE.C"},
                                         NameCase{"LongExtension", "photo.jpeg", "VUEPAGE"},
                                         NameCase{"BytesDosWouldSplit", "a.b c", "VUEPAGE"},
                                         NameCase{"HighBytes", "a.\xc3\xa9", "VUEPAGE"},
                                         NameCase{"DotFile", ".ans", "VUEPAGE"},
                                         NameCase{"DotInTheFolderOnly", "dir.ans/notes", "VUEPAGE"},
                                         NameCase{"DeviceName", "con.txt", "VUEPAGE.TXT"}),
                         [](const auto& test) { return test.param.name; });

// The error is an errno value, and line is the complete text the command prints for it.
struct RefusedCase {
  std::string name;
  std::string path;
  int error;
  std::string line;
};

class HandOverRefused : public testing::TestWithParam<RefusedCase> {};

// Working inside the temp folder lets the table use short relative paths, so the expected lines
// need no folder name that changes from run to run.
TEST_P(HandOverRefused, KnowsWhy) {
  TempFolder folder;
  folder.MakeFolder("folder");
  folder.Write("file", "x");
  ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
  const HandedOver handed = HandOver(GetParam().path);
  EXPECT_EQ(handed.error, GetParam().error);
  // The errno is kept twice, in the result and in the file given to the machine, and the two must
  // agree.
  EXPECT_EQ(handed.file.openError, GetParam().error);
  EXPECT_EQ(handed.file.descriptor, nullptr);
  EXPECT_EQ(OpenFailureLine("vuepage", handed), GetParam().line);
  // The working directory belongs to the whole process, so the test leaves the folder before the
  // folder object ends; later tests would otherwise start there.
  ASSERT_EQ(::chdir("/"), 0);
}

// A read-only open of a directory succeeds on Linux, so EISDIR does not come from such an open by
// itself. Control bytes in a name are printed as text, 0x1B as the four characters \x1b, so that
// the message cannot send the terminal a command. The 5000-letter name is over Linux's limits of
// 255 bytes for a name and 4096 for a path.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverRefused,
    testing::Values(RefusedCase{"Missing", "nosuch.txt", ENOENT,
                                "vuepage: nosuch.txt: No such file or directory"},
                    RefusedCase{"Empty", "", ENOENT, "vuepage: : No such file or directory"},
                    RefusedCase{"Directory", "folder", EISDIR, "vuepage: folder: Is a directory"},
                    RefusedCase{"UnderAFile", "file/x", ENOTDIR,
                                "vuepage: file/x: Not a directory"},
                    RefusedCase{"ControlBytesShownEscaped", "\x1b]0;title\x07", ENOENT,
                                "vuepage: \\x1b]0;title\\x07: No such file or directory"},
                    RefusedCase{"TooLong", std::string(5000, 'a'), ENAMETOOLONG,
                                "vuepage: " + std::string(5000, 'a') + ": File name too long"}),
    [](const auto& test) { return test.param.name; });

// Standard input is taken as a duplicate, so the command's own stays open; a pipe has no
// host path for readers of a SAUCE record.
TEST(HandOver, StandardInputIsADuplicate) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // The real standard input is saved and put back right after the call, before any check can end
  // the test early and leave the pipe in its place.
  const int savedInput = ::dup(STDIN_FILENO);
  ASSERT_EQ(::dup2(pipeFds[0], STDIN_FILENO), 0);
  HandedOver handed = HandOver("-");
  ASSERT_EQ(::dup2(savedInput, STDIN_FILENO), 0);
  ::close(savedInput);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  EXPECT_EQ(handed.error, 0);
  ASSERT_NE(handed.file.descriptor, nullptr);
  EXPECT_NE(handed.file.descriptor->Get(), STDIN_FILENO);
  EXPECT_EQ(handed.file.dosName, "VUEPAGE");
  EXPECT_EQ(handed.file.hostName, "-");
  EXPECT_TRUE(handed.file.hostPath.empty());
  EXPECT_EQ(LineEndsNote("vuepage", "-"),
            "vuepage: standard input has Linux line ends; paged as CR LF (--line-ends dos "
            "shows the DOS view)");
}

// The handed file is the program's first argument, and the one its SAUCE record is read
// from.
TEST(HandOver, GivesTheProgramItsFile) {
  TempFolder folder;
  vuepage::testing::SauceFields fields;
  fields.flags = 0x01;  // bright backgrounds
  const auto path = folder.Write("my art.ans", vuepage::testing::ArtWithSauce("x", fields));
  PcOptions options;
  options.config.arguments = {"more"};
  // Set by hand as --sauce would set it; without it ApplySauce leaves the settings alone.
  options.sauce = true;
  // The file's name goes in front of the arguments already there, so "more" moves to second place.
  // Nothing else tells the options about the temp folder, so the bright backgrounds can only come
  // from the handed file's record.
  GiveToProgram(HandOver(path.string()), options.config);
  EXPECT_EQ(options.config.arguments, (std::vector<std::string>{"VUEPAGE.ANS", "more"}));
  ASSERT_TRUE(options.config.handedFile.has_value());
  ApplySauce(options);
  EXPECT_TRUE(options.brightBackgrounds);
}

}  // namespace
}  // namespace host::options
