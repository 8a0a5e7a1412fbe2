/*
 * Tests finding a SAUCE record at the end of a file and describing it in text. Inputs are built by
 * the fixture, then either written to a temporary folder and read with ReadFile, or handed to
 * ScanTail straight from memory. The record that comes back is checked field by field or through
 * the text Describe makes of it.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sauce/describe.h"
#include "host/sauce/sauce.h"
#include "pc/temp_folder.h"
#include "sauce/sauce_fixture.h"

namespace host::sauce {
namespace {

using vuepage::testing::ArtWithSauce;
using vuepage::testing::SauceFields;
using vuepage::testing::SauceRecord;
using vuepage::testing::TempFolder;

// 15 bytes long, a number the expected text in SauceDescribe spells out, so changing the art means
// changing that text too.
const std::string kArt = "\x1b[1;33mHi\x1b[0m\r\n";

// A zero size or count is filled in by ArtWithSauce, but SauceRecord on its own writes it as zero.
SauceFields Fields(uint32_t fileSize = 0, uint16_t width = 80, uint8_t commentCount = 0) {
  SauceFields fields;
  fields.fileSize = fileSize;
  fields.width = width;
  fields.commentCount = commentCount;
  return fields;
}

// Art whose text speaks of a record, with the art going on after it.
std::string ArtNamingSauce() {
  // The name starts 234 bytes before the end (32 of text, 200 dots and the line break), farther
  // back than a 128-byte record would.
  return kArt + "SAUCE00 is how the record starts" + std::string(200, '.') + "\r\n";
}

// One file and what the scan must report. The size, width and comment members are compared only
// when a record is found, so cases without one leave them at their defaults.
struct ScanCase {
  std::string name;
  std::string bytes;
  Finding finding;
  uint64_t dataSize = 0;
  std::optional<int> width = std::nullopt;
  std::vector<std::string> comments = {};
  bool commentBlockFound = false;
  std::string note = {};  // part of the note without a record
};

class SauceScan : public testing::TestWithParam<ScanCase> {};

TEST_P(SauceScan, FindsTheRecordAtTheEndOnly) {
  const ScanCase& c = GetParam();
  TempFolder folder;
  const Scan scan = ReadFile(folder.Write("art.ans", c.bytes));
  EXPECT_EQ(scan.finding, c.finding);
  // Stops the test on a mismatch, so the checks below run only for cases that expect a record.
  ASSERT_EQ(scan.record.has_value(), c.finding == Finding::Record);
  if (scan.record) {
    EXPECT_EQ(scan.record->title, "Title");
    EXPECT_EQ(scan.record->dataSize, c.dataSize);
    EXPECT_EQ(CharacterWidth(*scan.record), c.width);
    EXPECT_EQ(scan.record->comments, c.comments);
    EXPECT_EQ(scan.record->commentBlockFound, c.commentBlockFound);
  }
  // An empty string is found in any note, so cases that name no note pass here whatever the scan
  // says.
  EXPECT_NE(scan.note.find(c.note), std::string::npos) << scan.note;
}

// The data size comes from where the record lies, not from what it claims: StaleFileSize declares
// 9999 and still expects the art's 15 bytes. A comment block takes 5 + 64 bytes a line, so 200
// lines need 12805 bytes, more than that file has; 3 lines need 197, which the 20000-byte art can
// supply, but no "COMNT" stands there. The full 255 lines make 16325 bytes. TruncatedRecord keeps
// the art, the Ctrl-Z and the first 100 bytes of the record, so the record's start lies 100 bytes
// from the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SauceScan,
    testing::Values(ScanCase{.name = "ValidRecord",
                             .bytes = ArtWithSauce(kArt, Fields()),
                             .finding = Finding::Record,
                             .dataSize = kArt.size(),
                             .width = 80},
                    ScanCase{.name = "None", .bytes = kArt, .finding = Finding::None},
                    ScanCase{.name = "Empty", .bytes = "", .finding = Finding::None},
                    ScanCase{.name = "RecordAlone",
                             .bytes = SauceRecord(Fields()),
                             .finding = Finding::Record,
                             .dataSize = 0,
                             .width = 80},
                    ScanCase{.name = "StaleFileSize",
                             .bytes = ArtWithSauce(kArt, Fields(9999)),
                             .finding = Finding::Record,
                             .dataSize = kArt.size(),
                             .width = 80},
                    ScanCase{.name = "CommentBlock",
                             .bytes = ArtWithSauce(kArt, Fields(), {"first line", "second"}),
                             .finding = Finding::Record,
                             .dataSize = kArt.size(),
                             .width = 80,
                             .comments = {"first line", "second"},
                             .commentBlockFound = true},
                    ScanCase{.name = "MoreCommentsThanTheFileHolds",
                             .bytes = ArtWithSauce(kArt, Fields(0, 80, 200)),
                             .finding = Finding::Record,
                             .dataSize = kArt.size(),
                             .width = 80},
                    ScanCase{.name = "CommentCountWithoutBlock",
                             .bytes = ArtWithSauce(std::string(20000, 'x'), Fields(0, 80, 3)),
                             .finding = Finding::Record,
                             .dataSize = 20000,
                             .width = 80},
                    ScanCase{.name = "LongArtFullCommentBlock",
                             .bytes = ArtWithSauce(std::string(100000, 'x'), Fields(),
                                                   std::vector<std::string>(255, "a comment")),
                             .finding = Finding::Record,
                             .dataSize = 100000,
                             .width = 80,
                             .comments = std::vector<std::string>(255, "a comment"),
                             .commentBlockFound = true},
                    ScanCase{.name = "DamagedRecord",
                             .bytes = ArtNamingSauce(),
                             .finding = Finding::None,
                             .note = "is part of the file, not a record"},
                    ScanCase{.name = "FortyColumns",
                             .bytes = ArtWithSauce(kArt, Fields(0, 40)),
                             .finding = Finding::Record,
                             .dataSize = kArt.size(),
                             .width = 40},
                    ScanCase{.name = "TruncatedRecord",
                             .bytes = ArtWithSauce(kArt, Fields()).substr(0, kArt.size() + 1 + 100),
                             .finding = Finding::Truncated,
                             .note = "100 bytes from the end"}),
    [](const auto& test) { return test.param.name; });

// A pipe without a writer must not hold the reader up: it is no file.
TEST(SauceRead, ReportsWhatIsNoReadableFile) {
  TempFolder folder;
  EXPECT_THROW(ReadFile(folder.Path() / "missing.ans"), ReadError);
  EXPECT_THROW(ReadFile(folder.Path()), ReadError);
  const auto pipe = folder.Path() / "pipe.ans";
  // If the pipe could not be made, the read below would throw merely because the path is missing,
  // and the test would prove nothing about pipes.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_THROW(ReadFile(pipe), ReadError);
}

TEST(SauceDescribe, EveryFieldAsKeyAndValue) {
  SauceFields fields = Fields(9999);
  // In code page 437, byte 0x82 is é and 0x1b is a left arrow. The description must print the
  // arrow, not the raw escape byte, which a terminal would obey as a clear-screen sequence.
  fields.title = "Caf\x82 \x1b[2J";
  fields.group = "";
  fields.date = "19960612";
  // One bit for each of three settings: 0x01 gives bright backgrounds, 0x04 the 9-pixel letter
  // spacing and 0x10 the square pixels.
  fields.flags = 0x01 | 0x04 | 0x10;
  // The empty second line is stored as 64 blanks and must still be counted and shown, as a bare
  // "comment:" with no blank after the colon.
  const std::string bytes = ArtWithSauce(kArt, fields, {"made for the party", ""});
  const Scan scan =
      ScanTail({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, bytes.size());
  ASSERT_TRUE(scan.record);
  EXPECT_EQ(Describe(*scan.record),
            "title: Café ←[2J\n"
            "author: Author\n"
            "group:\n"
            "date: 1996-06-12\n"
            "data type: character\n"
            "file type: ANSi\n"
            "width: 80\n"
            "height: 25\n"
            "file size: 9999 (stale: the data before the record is 15 bytes)\n"
            "bright backgrounds: yes (iCE colour)\n"
            "letter spacing: 9 pixels\n"
            "aspect ratio: square pixels\n"
            "font: IBM VGA\n"
            "comments: 2\n"
            "comment: made for the party\n"
            "comment:\n");
}

TEST(SauceDescribe, TypesWithoutTextFlagsAndUnknownNames) {
  SauceFields fields = Fields();
  fields.dataType = 2;  // bitmap
  fields.fileType = 10;
  fields.width = 640;
  fields.height = 350;
  // The same bit that means bright backgrounds for character art; on a bitmap it must be neither
  // reported by BrightBackgrounds nor described.
  fields.flags = 0x01;
  // Declares four lines although no block is written, so the description has to report the count
  // as declared only.
  fields.commentCount = 4;
  std::string bytes = ArtWithSauce(kArt, fields);
  Scan scan =
      ScanTail({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, bytes.size());
  ASSERT_TRUE(scan.record);
  EXPECT_FALSE(BrightBackgrounds(*scan.record));
  const std::string text = Describe(*scan.record);
  EXPECT_NE(text.find("file type: PNG\nwidth: 640 pixels\nheight: 350 pixels\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("bright backgrounds"), std::string::npos);
  EXPECT_NE(text.find("comments: 4 declared, no comment block"), std::string::npos);

  // File type 10 read as PNG under the bitmap type; under an unknown data type it has no name and
  // is shown as the bare number.
  fields.dataType = 42;
  bytes = ArtWithSauce(kArt, fields);
  scan = ScanTail({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, bytes.size());
  EXPECT_NE(Describe(*scan.record).find("data type: 42 (unknown)\nfile type: 10\n"),
            std::string::npos);
}

// `bytes` goes into the 8-byte date field. `shown` is what follows "date:" up to the line's end,
// leading blank included, so that a blank date can expect nothing at all.
struct DateCase {
  std::string name;
  std::string bytes;
  std::string shown;
};

class SauceDates : public testing::TestWithParam<DateCase> {};

TEST_P(SauceDates, ShownOnlyWhenTheyAreDates) {
  SauceFields fields = Fields();
  fields.date = GetParam().bytes;
  const std::string bytes = SauceRecord(fields);
  const Scan scan =
      ScanTail({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, bytes.size());
  ASSERT_TRUE(scan.record);
  // The line breaks on both sides pin the whole line, so extra text or a trailing blank fails the
  // test.
  EXPECT_NE(Describe(*scan.record).find("\ndate:" + GetParam().shown + "\n"), std::string::npos)
      << Describe(*scan.record);
}

// 2024 has a leap day, while 2100 has none, being divisible by 100 but not by 400. "June '96"
// fills the field's 8 bytes exactly, so it is neither cut nor padded, and the empty date becomes
// eight blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SauceDates,
    testing::Values(DateCase{"Valid", "20231231", " 2023-12-31"},
                    DateCase{"LeapDay", "20240229", " 2024-02-29"},
                    DateCase{"NoLeapDay", "21000229", " not a date (21000229)"},
                    DateCase{"MonthThirteen", "19961312", " not a date (19961312)"},
                    DateCase{"Blank", "", ""},
                    DateCase{"Letters", "June '96", " not a date (June '96)"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace host::sauce
