/*
 * Gives meaning to the raw numbers of a parsed record: sizes in characters, text flags and the
 * date. IsCharacterGrid and HasTextFlags decide which record types a field counts for, and the
 * size and flag functions consult them, so bytes set on an unrelated type are ignored. Input that
 * does not apply or is malformed gives an empty optional, false or None, and nothing here changes
 * the record.
 */
#include "host/sauce/sauce.h"

namespace host::sauce {
namespace {

constexpr uint8_t kCharacter = 1;
constexpr uint8_t kBinaryText = 5;
constexpr uint8_t kXBin = 6;

// The character file types whose first two type fields are the width and the line count:
// ASCII, ANSi, ANSiMation, PCBoard, Avatar and TundraDraw.
bool IsCharacterGrid(const Record& record) {
  if (record.dataType == kXBin) return true;
  if (record.dataType != kCharacter) return false;
  switch (record.fileType) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 8:
      return true;
    default:
      return false;
  }
}

// 2000 is a leap year by the last test, while 1900 is not.
bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, since it indexes the table; DateOf checks that before it calls.
int DaysIn(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool HasTextFlags(const Record& record) {
  return (record.dataType == kCharacter && record.fileType <= 2) || record.dataType == kBinaryText;
}

bool BrightBackgrounds(const Record& record) {
  return HasTextFlags(record) && (record.flags & 0x01) != 0;
}

LetterSpacing LetterSpacingOf(const Record& record) {
  if (!HasTextFlags(record)) return LetterSpacing::None;
  constexpr LetterSpacing kSpacings[] = {LetterSpacing::None, LetterSpacing::EightPixels,
                                         LetterSpacing::NinePixels, LetterSpacing::Invalid};
  // Bits 1 and 2 as a number from 0 to 3, so the index stays in the table: flags 0x05 give 2, nine
  // pixels.
  return kSpacings[(record.flags >> 1) & 0x03];
}

AspectRatio AspectRatioOf(const Record& record) {
  if (!HasTextFlags(record)) return AspectRatio::None;
  constexpr AspectRatio kRatios[] = {AspectRatio::None, AspectRatio::Legacy, AspectRatio::Square,
                                     AspectRatio::Invalid};
  // Bits 3 and 4 in the same way: flags 0x13 give 2, square pixels.
  return kRatios[(record.flags >> 3) & 0x03];
}

std::optional<int> CharacterWidth(const Record& record) {
  int width = 0;
  if (IsCharacterGrid(record)) width = record.typeInfo[0];
  // Binary text keeps half its width in the file type.
  if (record.dataType == kBinaryText) width = 2 * record.fileType;
  // A stored 0 means that no width is given.
  return width > 0 ? std::optional<int>(width) : std::nullopt;
}

std::optional<int> CharacterHeight(const Record& record) {
  // Binary text is not a grid here, so it has a width but no height.
  if (!IsCharacterGrid(record) || record.typeInfo[1] == 0) return std::nullopt;
  return record.typeInfo[1];
}

std::optional<Date> DateOf(const Record& record) {
  // Field has already cut trailing blanks, so a partly filled date is shorter than 8 and stops
  // here.
  if (record.date.size() != 8) return std::nullopt;
  int digits[8];
  for (size_t i = 0; i < 8; ++i) {
    if (record.date[i] < '0' || record.date[i] > '9') return std::nullopt;
    digits[i] = record.date[i] - '0';
  }
  Date date;
  date.year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  date.month = digits[4] * 10 + digits[5];
  date.day = digits[6] * 10 + digits[7];
  if (date.month < 1 || date.month > 12) return std::nullopt;
  // This must follow the month's check, as DaysIn needs a valid month. 20230229 fails because 29
  // is over 28.
  if (date.day < 1 || date.day > DaysIn(date.month, date.year)) return std::nullopt;
  return date;
}

}  // namespace host::sauce
