/*
 * Decides from a file's last bytes whether it ends in a record, and parses the record if so.
 * ScanTail first trims the tail and settles the file size, then tests the one place a record can
 * start, and only then searches for a stray id to explain in the note. ParseRecord reads the fixed
 * fields before ReadComments, which needs the declared count to step back from the record to its
 * comments.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "host/sauce/sauce.h"

namespace host::sauce {
namespace {

constexpr std::string_view kRecordId = "SAUCE00";
constexpr std::string_view kCommentId = "COMNT";
constexpr uint8_t kCtrlZ = 0x1A;

using Bytes = std::span<const uint8_t>;

// Low byte first: 0x50 0x01 is 0x0150, or 336. The caller makes sure that both bytes exist.
uint16_t Word(Bytes bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t DoubleWord(Bytes bytes, size_t at) {
  return static_cast<uint32_t>(Word(bytes, at)) | static_cast<uint32_t>(Word(bytes, at + 2)) << 16;
}

// A text field without its padding: everything from the first NUL on, and trailing blanks.
std::string Field(Bytes bytes) {
  std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
  // In a field of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text
  // is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool StartsWith(Bytes bytes, std::string_view id) {
  return bytes.size() >= id.size() && std::equal(id.begin(), id.end(), bytes.begin());
}

// The last place `id` starts in `bytes`, or npos.
size_t FindLast(Bytes bytes, std::string_view id) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text.rfind(id);
}

// The comment block sits right before the record; the declared count says where it starts.
// Returns where the data before the block ends, in `tail`.
size_t ReadComments(Bytes tail, size_t recordAt, Record& record) {
  if (record.commentCount == 0) return recordAt;
  const size_t blockSize = kCommentId.size() + kCommentLineSize * record.commentCount;
  // The size test comes first, or the subtraction would wrap. Two comments need 5 + 2 * 64 = 133
  // bytes before the record.
  if (recordAt < blockSize || !StartsWith(tail.subspan(recordAt - blockSize), kCommentId)) {
    return recordAt;
  }
  const size_t blockAt = recordAt - blockSize;
  for (size_t line = 0; line < record.commentCount; ++line) {
    record.comments.push_back(Field(
        tail.subspan(blockAt + kCommentId.size() + line * kCommentLineSize, kCommentLineSize)));
  }
  record.commentBlockFound = true;
  return blockAt;
}

Record ParseRecord(Bytes tail, uint64_t fileSize) {
  // Needs a tail of at least 128 bytes, which ScanTail has checked.
  const size_t recordAt = tail.size() - kRecordSize;
  const Bytes bytes = tail.subspan(recordAt);
  Record record;
  record.title = Field(bytes.subspan(7, 35));
  record.author = Field(bytes.subspan(42, 20));
  record.group = Field(bytes.subspan(62, 20));
  record.date = Field(bytes.subspan(82, 8));
  record.fileSize = DoubleWord(bytes, 90);
  record.dataType = bytes[94];
  record.fileType = bytes[95];
  for (size_t i = 0; i < record.typeInfo.size(); ++i) record.typeInfo[i] = Word(bytes, 96 + 2 * i);
  record.commentCount = bytes[104];
  record.flags = bytes[105];
  record.fontName = Field(bytes.subspan(106, 22));
  size_t dataEnd = ReadComments(tail, recordAt, record);
  // One Ctrl-Z at most is taken off; an earlier one counts as data.
  if (dataEnd > 0 && tail[dataEnd - 1] == kCtrlZ) --dataEnd;
  // From an offset in the tail to one in the file: with 20000 bytes, a tail of 16454 and a Ctrl-Z
  // but no comments, 3546 + 16325 = 19871.
  record.dataSize = fileSize - tail.size() + dataEnd;
  return record;
}

}  // namespace

Scan ScanTail(Bytes tail, uint64_t fileSize) {
  if (tail.size() > kLongestTail) tail = tail.last(kLongestTail);
  // Keeps `fileSize - tail.size()` from wrapping below zero when the caller's size is too small.
  fileSize = std::max<uint64_t>(fileSize, tail.size());
  Scan scan;
  if (tail.size() >= kRecordSize && StartsWith(tail.last(kRecordSize), kRecordId)) {
    scan.finding = Finding::Record;
    scan.record = ParseRecord(tail, fileSize);
    return scan;
  }
  // One byte short of a record, so an id found here is always too near the end to start a whole
  // one.
  const Bytes last = tail.last(std::min(tail.size(), kRecordSize - 1));
  if (const size_t at = FindLast(last, kRecordId); at != std::string_view::npos) {
    scan.finding = Finding::Truncated;
    scan.note = "a truncated or damaged record: \"SAUCE00\" " + std::to_string(last.size() - at) +
                " bytes from the end, where a record starts 128 bytes from it";
  } else if (const size_t found = FindLast(tail, kRecordId); found != std::string_view::npos) {
    // The finding stays None; the tail's offset in the file is added to give the position from the
    // file's start.
    scan.note = "\"SAUCE00\" at byte " + std::to_string(fileSize - tail.size() + found) + ", " +
                std::to_string(tail.size() - found) +
                " bytes from the end, is part of the file, not a record";
  }
  return scan;
}

}  // namespace host::sauce
