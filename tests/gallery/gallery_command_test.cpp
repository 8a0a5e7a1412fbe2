// vuepage-pc --gallery on packs made at test time, hostile ones included: every member gets
// its documented outcome and nothing is written outside OUT.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "headless/command_run.h"
#include "pc/temp_folder.h"
#include "sauce/sauce_fixture.h"

namespace {

using vuepage::testing::CommandRun;
using vuepage::testing::RunCommand;
using vuepage::testing::RunIn;
using vuepage::testing::TempFolder;

// MakePack runs python3 inside the temporary folder, so the script is named from the source
// directory and not relative to the tests.
const std::string kMakePack = VUEPAGE_SOURCE_DIR "/tests/gallery/make_pack.py";
// A member whose name would retitle the terminal, and which fails as a zip bomb.
const std::string kBombName = "bomb\x1b]0;owned\x07.ans";

// The files of the folder and under it, as paths relative to it; links are listed, never
// followed.
std::set<std::string> FilesUnder(const std::filesystem::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // is_directory follows links, so a link to a folder would pass for a folder and go unlisted
    // without the second test. Empty folders are not listed.
    if (!entry.is_directory() || entry.is_symlink()) {
      files.insert(entry.path().lexically_relative(folder).generic_string());
    }
  }
  return files;
}

// Each test gets a fresh folder_ with four inputs under in/. MakePack packs them, Gallery draws
// into out/ of the same folder, and the tests compare what the run printed with what it left on
// disk.
class GalleryCommand : public testing::Test {
 protected:
  void SetUp() override {
    vuepage::testing::SauceFields fields;
    // The title holds markup characters so that the page can be checked for escaping them.
    fields.title = "Red <b>&";
    fields.author = "Artist";
    fields.group = "Group";
    fields.date = "19960701";
    folder_.Write("in/art.ans", vuepage::testing::ArtWithSauce("\x1b[1;31mHello\r\n", fields));
    folder_.Write("in/plain.ans", "\x1b[32mplain\r\n");
    folder_.Write("in/diz.txt", "A pack of art\r\n");
    // The length is given because the literal holds zero bytes, at the first of which a plain
    // string would end.
    folder_.Write("in/binary.bin", std::string("MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff\0\0", 16) +
                                       std::string(200, '\0'));
  }

  // The hostile pack's members, in the make_pack.py form.
  static std::vector<std::string> HostileMembers() {
    // NAME=FILE stores a file, NAME->TARGET a link, NAME*N a bomb of N MiB and NAME~=FILE an lzma
    // member. data.ans and TOOL.EXE share their bytes, so one is turned down for its content and
    // the other for its name. The bomb stands before tail.ans to show that the run goes on after
    // it.
    return {"ART.ANS=in/art.ans",     "FILE_ID.DIZ=in/diz.txt",   "data.ans=in/binary.bin",
            "TOOL.EXE=in/binary.bin", "../evil.ans=in/plain.ans", "/abs/evil2.ans=in/plain.ans",
            "link.ans->../../x.ans",  "Case.ans=in/plain.ans",    "CASE.ANS=in/plain.ans",
            kBombName + "*64",        "lzma.ans~=in/plain.ans",   "tail.ans=in/plain.ans"};
  }

  // Packs the members in the order given. A failed ASSERT_EQ leaves only this helper, not the test
  // that called it.
  void MakePack(const std::string& name, std::vector<std::string> members) {
    members.insert(members.begin(), {"python3", kMakePack, name});
    const CommandRun made = RunIn(folder_.Path(), members);
    ASSERT_EQ(made.status, 0) << made.err;
  }

  CommandRun Gallery(std::vector<std::string> inputs) {
    // These go in front, so a test may pass further options as long as they precede its inputs.
    inputs.insert(inputs.begin(), {"--gallery", "out", "--jobs", "3"});
    return RunCommand(folder_, inputs);
  }

  std::string Page() const { return TempFolder::Read(folder_.Path() / "out/index.html"); }

  TempFolder folder_;
};

struct MemberCase {
  std::string name;
  std::string picture;  // the member's picture under OUT, when it is drawn
  std::string onPage;   // what the page says of it
};

// One outcome per member of the hostile pack.
const std::vector<MemberCase> kHostileCases{
    {"ArtWithRecord", "hostile/ART.ANS.png", "Red &lt;b&gt;&amp;<br>Artist / Group<br>1996-07-01"},
    {"Description", "hostile/FILE_ID.DIZ.png",
     "<a class=\"diz\" href=\"hostile/FILE_ID.DIZ.png\">"},
    {"BinaryByContent", "", "data.ans: skipped, not text"},
    {"NotArtByName", "", "TOOL.EXE: skipped, not art by its name"},
    {"ParentPath", "hostile/evil.ans.png", "<b>../evil.ans</b>"},
    {"AbsolutePath", "hostile/abs_evil2.ans.png", "<b>/abs/evil2.ans</b>"},
    {"Link", "", "link.ans: skipped, a link"},
    {"FirstOfACaseClash", "hostile/Case.ans.png", "<b>Case.ans</b>"},
    {"SecondOfACaseClash", "hostile/CASE~2.ANS.png", "<b>CASE.ANS</b>"},
    {"ZipBomb", "", "bomb\\x1b]0;owned\\x07.ans: failed, holds more than 4194304 bytes"},
    {"LzmaMember", "", "lzma.ans: failed, packed as ZIP 6.3 (lzma), which galleries do not unpack"},
    {"AfterTheBomb", "hostile/tail.ans.png", "<b>tail.ans</b>"},
};

TEST_F(GalleryCommand, EveryMemberOfAHostilePackGetsItsOutcome) {
  MakePack("hostile.zip", HostileMembers());
  const CommandRun run = Gallery({"hostile.zip"});
  // Failures decide the status even though seven pictures are drawn. The twelve members split into
  // 7 drawn, 3 skipped (data.ans, TOOL.EXE, link.ans) and 2 failed (the bomb, lzma.ans).
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("vuepage-pc: gallery: 7 drawn, 3 skipped, 2 failed\n"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "a control byte reached the terminal";
  EXPECT_NE(run.err.find("bomb\\x1b]0;owned\\x07.ans: holds more than"), std::string::npos)
      << run.err;
  const std::string page = Page();
  std::set<std::string> expected{"index.html"};
  for (const auto& each : kHostileCases) {
    SCOPED_TRACE(each.name);
    EXPECT_NE(page.find(each.onPage), std::string::npos) << page;
    if (each.picture.empty()) continue;
    expected.insert(each.picture);
    // Dropping the four characters of ".png" turns hostile/ART.ANS.png into
    // hostile/ART.ANS.thumb.png.
    expected.insert(each.picture.substr(0, each.picture.size() - 4) + ".thumb.png");
  }
  // Comparing whole sets catches stray files as well as lost ones: the page plus two files for
  // each of seven pictures makes 15. The count below adds the test's own five, four inputs and
  // hostile.zip; RunCommand has already removed its output files.
  EXPECT_EQ(FilesUnder(folder_.Path() / "out"), expected);
  // Nothing beside OUT but what the test made.
  EXPECT_EQ(FilesUnder(folder_.Path()).size(), expected.size() + 5);
}

struct TruncationCase {
  std::string name;
  int keep;  // bytes of the pack kept: from its start, or with a minus all but that many
  std::string drawn;
  std::string problem;
};

// GalleryCommand already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TruncatedPack : public GalleryCommand, public testing::WithParamInterface<TruncationCase> {};

TEST_P(TruncatedPack, DrawsWhatItCanAndFails) {
  const auto& c = GetParam();
  MakePack("whole.zip", {"ONE.ANS=in/plain.ans", "TWO.ANS=in/art.ans", "THREE.ANS=in/plain.ans"});
  // The whole pack is built first only to learn its size, kept signed because keep may be
  // negative.
  const auto size = static_cast<int>(std::filesystem::file_size(folder_.Path() / "whole.zip"));
  // The same members are packed again and then cut by the "@" argument. For a whole pack of 1,000
  // bytes, a keep of -60 would give "@940", while a keep of 10 gives "@10" whatever the size.
  MakePack("cut.zip", {"ONE.ANS=in/plain.ans", "TWO.ANS=in/art.ans", "THREE.ANS=in/plain.ans",
                       "@" + std::to_string(c.keep > 0 ? c.keep : size + c.keep)});
  const CommandRun run = Gallery({"cut.zip"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find(c.drawn), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
}

// The directory stands at the end of a ZIP file, so losing 60 bytes damages it but leaves all
// three members to be drawn, and the pack itself counts as the one failure. Losing 200 reaches
// back into THREE.ANS. Ten bytes are less than the 30 of a member's fixed header, so nothing can
// be drawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, TruncatedPack,
    testing::Values(TruncationCase{"InItsDirectory", -60, "3 drawn, 0 skipped, 1 failed",
                                   "cut.zip: its directory is missing or damaged"},
                    TruncationCase{"InItsLastMember", -200, "2 drawn, 0 skipped, 2 failed",
                                   "cut.zip: Truncated ZIP file"},
                    TruncationCase{"AllButItsStart", 10, "0 drawn, 0 skipped, 1 failed",
                                   "cut.zip: "}),
    [](const auto& test) { return test.param.name; });

TEST_F(GalleryCommand, APackOfBombsEndsAtThePacksBound) {
  // 128 bombs of 5 MiB each inflate to the member's bound of 4 MiB: 512 MiB, the pack's.
  std::vector<std::string> members;
  members.reserve(131);
  // b0 to b127 use up the pack's bound, so b128, b129 and the harmless LAST.ANS are refused
  // without being judged on their own.
  for (int i = 0; i < 130; ++i) members.push_back("b" + std::to_string(i) + ".ans*5");
  members.push_back("LAST.ANS=in/plain.ans");
  MakePack("bombs.zip", members);
  const CommandRun run = Gallery({"bombs.zip"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("0 drawn, 0 skipped, 131 failed"), std::string::npos);
  EXPECT_NE(run.err.find("bombs.zip: LAST.ANS: the pack gave more than 536870912 bytes before it"),
            std::string::npos);
  // These two checks pin the edge: 127 bombs before b127 gave 508 MiB, which leaves room for it,
  // and b127 brings the total to 512 MiB, which leaves none for b128.
  EXPECT_EQ(run.err.find("b127.ans: the pack gave"), std::string::npos);
  EXPECT_NE(run.err.find("b128.ans: the pack gave"), std::string::npos);
}

TEST_F(GalleryCommand, FoldersFilesAndMissingInputs) {
  // Shows how OUT is laid out: a file deeper in a given folder has its path flattened
  // (sub/deep.ans becomes sub_deep.ans), a pack found there gets a folder of its own, and a file
  // given directly goes under its parent's name.
  folder_.Write("art/sub/deep.ans", "\x1b[33mdeep\r\n");
  folder_.Write("art/FILE_ID.DIZ", "the folder's own\r\n");
  MakePack("art/inner.zip", {"IN.ANS=in/plain.ans"});
  const CommandRun run = Gallery({"art", "in/plain.ans", "missing.ans"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("missing.ans: No such file or directory"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("4 drawn, 0 skipped, 1 failed"), std::string::npos) << run.err;
  const auto files = FilesUnder(folder_.Path() / "out");
  for (const char* file :
       {"art/sub_deep.ans.png", "art/FILE_ID.DIZ.png", "inner/IN.ANS.png", "in/plain.ans.png"}) {
    EXPECT_EQ(files.count(file), 1u) << file;
  }
}

TEST_F(GalleryCommand, APackFolderThatIsALinkIsNeverFollowed) {
  MakePack("evil.zip", {"ART.ANS=in/plain.ans"});
  std::filesystem::create_directories(folder_.Path() / "out");
  std::filesystem::create_directories(folder_.Path() / "elsewhere");
  // A link's target is resolved from the folder holding it, so from out/ this leads to elsewhere
  // beside it. The link bears the name that evil.zip's pictures would use as their folder.
  std::filesystem::create_directory_symlink("../elsewhere", folder_.Path() / "out/evil");
  const CommandRun run = Gallery({"evil.zip"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("not a folder"), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path() / "elsewhere"));
}

TEST_F(GalleryCommand, ASecondRunReplacesTheFirst) {
  MakePack("pack.zip", {"ART.ANS=in/plain.ans"});
  ASSERT_EQ(Gallery({"pack.zip"}).status, 0);
  const CommandRun again = Gallery({"pack.zip"});
  EXPECT_EQ(again.status, 0) << again.err;
  // The exact set shows that files left by the first run do not push the second to names such as
  // ART~2.ANS.
  EXPECT_EQ(FilesUnder(folder_.Path() / "out"),
            (std::set<std::string>{"index.html", "pack/ART.ANS.png", "pack/ART.ANS.thumb.png"}));
}

// The width of a PNG file, from its header.
uint32_t PngWidth(const std::string& png) {
  // The width follows the 8-byte signature and the length and type of the first chunk, at bytes 16
  // to 19. A shorter file gives 0, which no case expects.
  if (png.size() < 24) return 0;
  uint32_t width = 0;
  // The width is stored high byte first. The cast matters where char is signed: 640 is 00 00 02
  // 80, and 0x80 would otherwise extend its sign over the bytes already read.
  for (int i = 16; i < 20; ++i) width = width << 8 | static_cast<uint8_t>(png[i]);
  return width;
}

struct LookCase {
  std::string name;
  uint16_t recordWidth;
  uint8_t recordFlags;
  std::vector<std::string> options;
  uint32_t pictureWidth;
};

class PieceLook : public GalleryCommand, public testing::WithParamInterface<LookCase> {};

TEST_P(PieceLook, FollowsTheRecordUnlessAnOptionDecides) {
  const auto& c = GetParam();
  vuepage::testing::SauceFields fields;
  fields.width = c.recordWidth;
  fields.flags = c.recordFlags;
  folder_.Write("look/piece.ans", vuepage::testing::ArtWithSauce("\x1b[35mlook\r\n", fields));
  std::vector<std::string> arguments = c.options;
  arguments.push_back("look");
  const CommandRun run = Gallery(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PngWidth(TempFolder::Read(folder_.Path() / "out/look/piece.ans.png")), c.pictureWidth);
}

// The expected width is columns times cell width: 132 * 8 = 1056 from the record, 80 * 9 = 720
// with flag 0x04, then 80 * 8 = 640 and 100 * 8 = 800 where an option overrides the record.
INSTANTIATE_TEST_SUITE_P(
    Cases, PieceLook,
    testing::Values(LookCase{"EightyColumns", 80, 0, {}, 640},
                    LookCase{"WideRecord", 132, 0, {}, 1056},
                    LookCase{"NinePixelCells", 80, 0x04, {}, 720},
                    LookCase{"CellWidthGiven", 80, 0x04, {"--cell-width", "8"}, 640},
                    LookCase{"ColumnsGiven", 132, 0, {"--columns", "100"}, 800}),
    [](const auto& test) { return test.param.name; });

struct UsageCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string message;
};

class GalleryUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(GalleryUsage, IsRefused) {
  TempFolder folder;
  const CommandRun run = RunCommand(folder, GetParam().arguments);
  // 64 is the usual EX_USAGE, distinct from the 1 of a run with failures. No a.ans exists here,
  // yet the message concerns the options, so they are checked before the inputs.
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GalleryUsage,
    testing::Values(
        UsageCase{"NothingToDraw", {"--gallery", "out"}, "--gallery needs files, folders or packs"},
        UsageCase{"WithSnapshot",
                  {"--gallery", "out", "--snapshot", "png", "a.ans"},
                  "--snapshot is not a setting of a gallery"},
        UsageCase{"JobsAlone", {"--jobs", "2", "a.ans"}, "--jobs is a setting of --gallery"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
