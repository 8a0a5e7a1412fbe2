/*
 * Turns a parsed record into `key: value` lines, in a fixed order. Describe starts with an empty
 * string and passes it down through the Append helpers, which add to its end by way of Line. Type
 * bytes become words through tables indexed by the stored value, while flags, character sizes and
 * the date are first decoded by the functions declared in sauce.h, so the bit layouts are not
 * repeated here. Text taken from the record goes through Printable before it is written.
 */
#include "host/sauce/describe.h"

#include <cstdio>
#include <span>
#include <string_view>

#include "host/text/glyphs.h"

namespace host::sauce {
namespace {

using Names = std::span<const std::string_view>;

// A name's place is its data type's number, so 5 is "binary text"; a name put in the middle would
// rename all that follow it.
constexpr std::string_view kDataTypes[] = {"none",   "character", "bitmap",
                                           "vector", "audio",     "binary text",
                                           "XBin",   "archive",   "executable"};
constexpr std::string_view kCharacterTypes[] = {"ASCII",      "ANSi",    "ANSiMation",
                                                "RIP script", "PCBoard", "Avatar",
                                                "HTML",       "source",  "TundraDraw"};
constexpr std::string_view kBitmapTypes[] = {"GIF", "PCX", "LBM/IFF", "TGA", "FLI", "FLC", "BMP",
                                             "GL",  "DL",  "WPG",     "PNG", "JPG", "MPG", "AVI"};
constexpr std::string_view kVectorTypes[] = {"DXF", "DWG", "WPG", "3DS"};
constexpr std::string_view kAudioTypes[] = {
    "MOD",   "669",    "STM",    "S3M",     "MTM",  "FAR", "ULT", "AMF",  "DMF",
    "OKT",   "ROL",    "CMF",    "MID",     "SADT", "VOC", "WAV", "SMP8", "SMP8S",
    "SMP16", "SMP16S", "PATCH8", "PATCH16", "XM",   "HSC", "IT"};
constexpr std::string_view kArchiveTypes[] = {"ZIP", "ARJ", "LZH", "ARC", "TAR",
                                              "ZOO", "RAR", "UC2", "PAK", "SQZ"};

// The file type names of each data type, in data type order; empty where the type has none.
constexpr Names kFileTypes[] = {
    {}, kCharacterTypes, kBitmapTypes, kVectorTypes, kAudioTypes, {}, {}, kArchiveTypes, {}};

// The bound check matters because `value` is a raw byte of the record: with the nine data types, 8
// gives "executable" and 9 gives "9 (unknown)".
std::string Named(Names names, uint8_t value) {
  if (value < names.size()) return std::string(names[value]);
  return std::to_string(value) + " (unknown)";
}

// The cast comes first because char may be signed: byte 0xDB would otherwise be a negative number
// and not 219.
std::string Printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) text += host::text::CodePage437Utf8(static_cast<uint8_t>(c));
  return text;
}

// Nothing is escaped here, so a value must hold no newline of its own, or one field would show as
// two lines.
void Line(std::string_view key, const std::string& value, std::string& out) {
  out += key;
  out += ':';
  if (!value.empty()) out += ' ' + value;
  out += '\n';
}

// An empty field gives an empty value, a field that is no date is shown as stored, and "19960229"
// becomes 1996-02-29.
std::string DateText(const Record& record) {
  if (record.date.empty()) return {};
  const auto date = DateOf(record);
  if (!date) return "not a date (" + Printable(record.date) + ")";
  // DateOf lets through only four-digit years and two-digit months and days, so the text is ten
  // characters and a NUL.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
  return text;
}

std::string FileTypeText(const Record& record) {
  // Binary text has no file type names: a stored 80 is shown as "80 (half the width)", and the
  // width line then says 160.
  if (record.dataType == 5) return std::to_string(record.fileType) + " (half the width)";
  // The size test has to come first, as it guards the index. Types past the table, and those with
  // an empty list, fall through to the bare number.
  if (record.dataType < std::size(kFileTypes) && !kFileTypes[record.dataType].empty()) {
    return Named(kFileTypes[record.dataType], record.fileType);
  }
  return std::to_string(record.fileType);
}

// Pictures and RIP scripts give their size in pixels.
void AppendPixelSize(const Record& record, std::string& out) {
  // CharacterWidth and CharacterHeight give nothing for these types, so AppendSize never writes a
  // width or height twice.
  const bool pixels = record.dataType == 2 || (record.dataType == 1 && record.fileType == 3);
  if (!pixels) return;
  Line("width", std::to_string(record.typeInfo[0]) + " pixels", out);
  Line("height", std::to_string(record.typeInfo[1]) + " pixels", out);
}

void AppendSize(const Record& record, std::string& out) {
  if (const auto width = CharacterWidth(record)) Line("width", std::to_string(*width), out);
  if (const auto height = CharacterHeight(record)) Line("height", std::to_string(*height), out);
  AppendPixelSize(record, out);
  std::string size = std::to_string(record.fileSize);
  // The two sizes are only compared, and both are shown when they differ; the stored one stays
  // first on the line.
  if (record.fileSize != record.dataSize) {
    size += " (stale: the data before the record is " + std::to_string(record.dataSize) + " bytes)";
  }
  Line("file size", size, out);
}

// Without a default case a compiler can warn when an enumerator is added and not handled; Invalid
// leaves the switch for the shared return below.
std::string SpacingText(LetterSpacing spacing) {
  switch (spacing) {
    case LetterSpacing::None:
      return "no preference";
    case LetterSpacing::EightPixels:
      return "8 pixels";
    case LetterSpacing::NinePixels:
      return "9 pixels";
    case LetterSpacing::Invalid:
      break;
  }
  return "invalid";
}

std::string RatioText(AspectRatio ratio) {
  switch (ratio) {
    case AspectRatio::None:
      return "no preference";
    case AspectRatio::Legacy:
      return "legacy (stretched as on a 4:3 screen)";
    case AspectRatio::Square:
      return "square pixels";
    case AspectRatio::Invalid:
      break;
  }
  return "invalid";
}

void AppendTextFlags(const Record& record, std::string& out) {
  if (!HasTextFlags(record)) return;
  Line("bright backgrounds", BrightBackgrounds(record) ? "yes (iCE colour)" : "no", out);
  Line("letter spacing", SpacingText(LetterSpacingOf(record)), out);
  Line("aspect ratio", RatioText(AspectRatioOf(record)), out);
  Line("font", Printable(record.fontName), out);
}

void AppendComments(const Record& record, std::string& out) {
  // A declared count without its block gets this one line. Otherwise the number of lines read is
  // written, 0 when none were declared, and then each line under its own key.
  if (record.commentCount > 0 && !record.commentBlockFound) {
    Line("comments",
         std::to_string(record.commentCount) +
             " declared, no comment block where the record "
             "puts it",
         out);
    return;
  }
  Line("comments", std::to_string(record.comments.size()), out);
  for (const std::string& comment : record.comments) Line("comment", Printable(comment), out);
}

}  // namespace

std::string Describe(const Record& record) {
  std::string out;
  Line("title", Printable(record.title), out);
  Line("author", Printable(record.author), out);
  Line("group", Printable(record.group), out);
  Line("date", DateText(record), out);
  Line("data type", Named(kDataTypes, record.dataType), out);
  Line("file type", FileTypeText(record), out);
  AppendSize(record, out);
  AppendTextFlags(record, out);
  AppendComments(record, out);
  return out;
}

}  // namespace host::sauce
