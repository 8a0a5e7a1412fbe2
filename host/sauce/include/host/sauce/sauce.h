#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::sauce {

constexpr size_t kRecordSize = 128;
constexpr size_t kCommentLineSize = 64;
constexpr size_t kMaxComments = 255;
// The most of a file's end a record can need: the record, the comment block's "COMNT" and
// its lines, and the Ctrl-Z before them.
constexpr size_t kLongestTail = kRecordSize + 5 + kCommentLineSize * kMaxComments + 1;

// A record's fields as stored, text in code page 437 with the padding (trailing blanks, and
// everything from the first NUL on) removed.
struct Record {
  std::string title;
  std::string author;
  std::string group;
  std::string date;  // the 8 bytes of CCYYMMDD, unchecked
  uint32_t fileSize = 0;
  uint8_t dataType = 0;
  uint8_t fileType = 0;
  std::array<uint16_t, 4> typeInfo{};
  uint8_t commentCount = 0;  // as the record declares it
  uint8_t flags = 0;
  std::string fontName;
  // The comment lines, when the block is where the record says it is.
  std::vector<std::string> comments;
  bool commentBlockFound = false;
  // The bytes before the record, its comment block and the Ctrl-Z before them: the size the
  // record's own file size should give, which is often stale in real files.
  uint64_t dataSize = 0;
};

enum class Finding { Record, None, Truncated };

struct Scan {
  Finding finding = Finding::None;
  std::optional<Record> record;
  // Without a record: what the end of the file shows instead, when it shows anything.
  std::string note;
};

// Looks for a record at the end of a file of `fileSize` bytes, given its last bytes `tail`
// (at most kLongestTail are looked at). A record is the "SAUCE00" 128 bytes from the end;
// "SAUCE00" anywhere else is art, and one nearer the end than 128 bytes a truncated record.
Scan ScanTail(std::span<const uint8_t> tail, uint64_t fileSize);

struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads only the end of `file` (one read of at most kLongestTail bytes) and scans it.
// Throws ReadError, naming the file, when it cannot be opened or read or is not a file.
Scan ReadFile(const std::filesystem::path& file);

// What the fields mean.

// Character art (ASCII, ANSi, ANSiMation) and binary text carry the flags and font name.
bool HasTextFlags(const Record& record);
// Bit 0: the blink bit as a bright background (iCE colour).
bool BrightBackgrounds(const Record& record);

enum class LetterSpacing { None, EightPixels, NinePixels, Invalid };
LetterSpacing LetterSpacingOf(const Record& record);

enum class AspectRatio { None, Legacy, Square, Invalid };
AspectRatio AspectRatioOf(const Record& record);

// The width in character cells for the types that give one, and the height in lines.
std::optional<int> CharacterWidth(const Record& record);
std::optional<int> CharacterHeight(const Record& record);

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
};
// The date when its bytes are one: eight digits, a month 1-12 and a day in that month.
std::optional<Date> DateOf(const Record& record);

}  // namespace host::sauce
