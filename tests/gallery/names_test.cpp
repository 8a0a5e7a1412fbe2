// What decides a member's name in OUT, whether it is art, and how its name is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/gallery/art_kind.h"
#include "host/gallery/names.h"

namespace host::gallery {
namespace {

struct NameCase {
  std::string name;
  std::string path;
  std::string safe;
};

class SafeName : public testing::TestWithParam<NameCase> {};

TEST_P(SafeName, NeverLeavesItsFolder) {
  EXPECT_EQ(SafeFileName(GetParam().path), GetParam().safe);
}

// Both slashes and backslashes separate parts; empty and ".." parts are dropped and the rest
// joined with "_". If nothing remains the name is "_", and a leading dot becomes "_" too. Blanks,
// controls, "[" and bytes above ASCII each turn into one "_". The long name is cut to 120 bytes,
// 116 of the stem and 4 of ".ans".
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeName,
    testing::Values(NameCase{"Plain", "ART.ANS", "ART.ANS"},
                    NameCase{"Parent", "../../evil.ans", "evil.ans"},
                    NameCase{"Absolute", "/etc/passwd.txt", "etc_passwd.txt"},
                    NameCase{"DosSeparators", "ART\\..\\X.ANS", "ART_X.ANS"},
                    NameCase{"OnlyDots", "../..", "_"}, NameCase{"Empty", "", "_"},
                    NameCase{"Hidden", ".hidden.ans", "_hidden.ans"},
                    NameCase{"ControlsAndBlanks", "a b\x1b[2J\x7f\xe9.ans", "a_b__2J__.ans"},
                    NameCase{"LongKeepsItsExtension", std::string(300, 'x') + ".ans",
                             std::string(116, 'x') + ".ans"}),
    [](const auto& test) { return test.param.name; });

TEST(NameBook, GivesNamesThatDifferOnlyByCaseDistinctOnes) {
  NameBook book;
  // A reserved name counts as taken, so a member called INDEX.HTML cannot replace the gallery's
  // page.
  book.Reserve("index.html");
  // Each Take depends on those before it; a braced list guarantees that they run from left to
  // right.
  const std::vector<std::string> given{book.Take("ART.ANS"),   book.Take("art.ans"),
                                       book.Take("Art.Ans"),   book.Take("INDEX.HTML"),
                                       book.Take("ART~2.ANS"), book.Take("README")};
  // The number goes before the extension and rises until the name is free in any case. ART~2.ANS
  // clashes with the art~2.ans handed out earlier, so it gets a suffix of its own.
  EXPECT_EQ(given, (std::vector<std::string>{"ART.ANS", "art~2.ans", "Art~3.Ans", "INDEX~2.HTML",
                                             "ART~2~2.ANS", "README"}));
}

struct ShownCase {
  std::string name;
  std::string stored;
  std::string shown;
};

class ShownName : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownName, HoldsNoControlCharacter) {
  EXPECT_EQ(ShownMemberName(GetParam().stored), GetParam().shown);
}

// Controls are spelled out as text, also when UTF-8 encodes them in two bytes, as C2 9B does.
// Bytes that are not UTF-8 are read as code page 437, so 80 becomes C3 87 and DB becomes E2 96 88.
// The C1 literal is split because "\x9b2" would take the 2 as a further hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, ShownName,
                         testing::Values(ShownCase{"Plain", "ART.ANS", "ART.ANS"},
                                         ShownCase{"Escape", "a\x1b[2Jb", "a\\x1b[2Jb"},
                                         ShownCase{"Bell", "t\x07", "t\\x07"},
                                         ShownCase{"Utf8", "caf\xc3\xa9", "caf\xc3\xa9"},
                                         ShownCase{"C1InUtf8",
                                                   "a\xc2\x9b"
                                                   "2J",
                                                   "a\\xc2\\x9b2J"},
                                         ShownCase{"CodePage437", "\x80\xdb.ANS",
                                                   "\xc3\x87\xe2\x96\x88.ANS"}),
                         [](const auto& test) { return test.param.name; });

struct ArtCase {
  std::string name;
  std::string path;
  bool art;
};

class ArtByName : public testing::TestWithParam<ArtCase> {};

TEST_P(ArtByName, TakesItsExtensions) {
  EXPECT_EQ(IsArtName(GetParam().path), GetParam().art);
}

// Only the last extension of the last path part counts, in any case. "ANS" has no dot, and in
// x.ans/readme the extension belongs to the folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArtByName,
    testing::Values(ArtCase{"Ans", "a/B.ANS", true}, ArtCase{"Ice", "x.IcE", true},
                    ArtCase{"Nfo", "release.nfo", true}, ArtCase{"Diz", "FILE_ID.DIZ", true},
                    ArtCase{"Asc", "logo.asc", true}, ArtCase{"Txt", "read.me.txt", true},
                    ArtCase{"Exe", "VIEW.EXE", false}, ArtCase{"NoExtension", "ANS", false},
                    ArtCase{"ExtensionOfAFolder", "x.ans/readme", false}),
    [](const auto& test) { return test.param.name; });

struct ContentCase {
  std::string name;
  std::string bytes;
  Content content;
};

class ContentOfAMember : public testing::TestWithParam<ContentCase> {};

TEST_P(ContentOfAMember, IsJudgedBeforeItsCtrlZ) {
  const auto& bytes = GetParam().bytes;
  // The length is passed along, so zero bytes within a sample are judged and do not end it.
  EXPECT_EQ(JudgeContent({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}),
            GetParam().content);
}

// Twenty bytes of which one is a stray control byte: the most text may hold.
const std::string kOneInTwenty = std::string(19, 'a') + '\x01';

// One stray control in 20 bytes is still text, while two in 21 are too many. Escape, tab, CR and
// LF are not strays, or the first case would fail with 4 controls in 12 bytes. Only what precedes
// Ctrl-Z counts: "text" hides the 50 zero bytes after it, and a leading Ctrl-Z leaves nothing,
// hence Empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentOfAMember,
    testing::Values(ContentCase{"Art", "\x1b[1;33m\xdb\xdb\t\r\n", Content::Text},
                    ContentCase{"StrayControlsAsGlyphs", kOneInTwenty, Content::Text},
                    ContentCase{"MoreControlsThanArtHas", kOneInTwenty + "\x02", Content::Binary},
                    ContentCase{"Program", std::string("MZ\0\0\0\0\x04\0", 8), Content::Binary},
                    ContentCase{"BinaryAfterCtrlZIsNotShown", "text\x1a" + std::string(50, '\0'),
                                Content::Text},
                    ContentCase{"NothingBeforeCtrlZ", "\x1aSAUCE00", Content::Empty},
                    ContentCase{"Empty", "", Content::Empty}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace host::gallery
