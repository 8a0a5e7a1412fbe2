/*
 * Turns one member's bytes into a picture, a thumbnail and the PieceResult that the page is built
 * from. DrawPiece first turns away what is not text or is empty, then reads the SAUCE record from
 * the tail, settles the look from defaults and record, draws, and writes both files. Exceptions
 * from drawing, encoding or writing end up as a Failed result instead of reaching the caller.
 */
#include "piece.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "host/gallery/art_kind.h"
#include "host/headless/snapshot.h"
#include "host/headless/whole_piece.h"
#include "host/sauce/sauce.h"
#include "host/text/glyphs.h"
#include "thumbnail.h"

namespace host::gallery {
namespace {

constexpr uint8_t kFortyColumnMode = 0x01;

// How one piece is drawn: the PC's screen width and mode, and the picture's style.
struct PieceLook {
  int columns = 80;
  uint8_t videoMode = 3;
  bool brightBackgrounds = false;
  int cellWidth = 8;
};

std::string Utf8Of(const std::string& codePage437) {
  std::string text;
  for (const char c : codePage437) {
    const auto code = static_cast<uint8_t>(c);
    // Control codes are the PC's glyphs for them, so no field reaches a page as one.
    text += host::text::CodePage437Utf8(code);
  }
  return text;
}

std::string DateText(const host::sauce::Record& record) {
  const auto date = host::sauce::DateOf(record);
  // An empty string here makes the page leave the date line out.
  if (!date) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
  return text;
}

// A width set in the defaults wins over the record; without either, cells are 8 pixels wide.
int CellWidthOf(const host::sauce::Record* record, const PieceDefaults& defaults) {
  if (defaults.cellWidth) return *defaults.cellWidth;
  if (record == nullptr) return 8;
  return host::sauce::LetterSpacingOf(*record) == host::sauce::LetterSpacing::NinePixels ? 9 : 8;
}

PieceLook LookOf(const host::sauce::Record* record, const PieceDefaults& defaults) {
  PieceLook look;
  const auto width = record != nullptr ? host::sauce::CharacterWidth(*record) : std::nullopt;
  // The defaults come first, then a record width from 1 to kMaxColumns, then 80. A record width of
  // 0 therefore gives 80 columns.
  look.columns = defaults.columns.value_or(
      width && *width >= 1 && *width <= pc::bios::kMaxColumns ? *width : 80);
  // With no default mode, a record width of 40 picks the forty-column mode. A missing width
  // compares unequal to 40 and gives mode 3.
  look.videoMode = defaults.videoMode.value_or(width == 40 ? kFortyColumnMode : 3);
  look.brightBackgrounds =
      defaults.brightBackgrounds || (record != nullptr && host::sauce::BrightBackgrounds(*record));
  look.cellWidth = CellWidthOf(record, defaults);
  return look;
}

void TakeRecord(const host::sauce::Record& record, PieceResult& result) {
  result.title = Utf8Of(record.title);
  result.author = Utf8Of(record.author);
  result.group = Utf8Of(record.group);
  result.date = DateText(record);
}

// The whole piece on a PC of its own, as DOS's TYPE draws it.
host::picture::Picture DrawPicture(std::span<const uint8_t> bytes,
                                   const pc::machine::MachineConfig& machine, const PieceLook& look,
                                   const host::picture::Font& font, PieceResult& result) {
  host::headless::WholePieceSettings settings;
  settings.machine = machine;
  // Set after the copy above, so that this piece's look replaces the shared machine's values while
  // the caller's configuration stays unchanged.
  settings.machine.columns = look.columns;
  settings.machine.videoMode = look.videoMode;
  const auto piece = host::headless::DrawWholePiece(bytes, settings);
  // Reaching the row limit is not a failure: the rows that were drawn still make the picture, and
  // the note tells the page's reader that some are absent.
  if (piece.cutShort) {
    result.note = "cut short at " + std::to_string(piece.screen.rows) + " rows";
  }
  host::headless::SnapshotStyle style;
  style.font = &font;
  style.brightBackgrounds = look.brightBackgrounds;
  style.cellWidth = look.cellWidth;
  return host::headless::PictureOf(piece.screen, style);
}

PieceResult Skipped(std::string reason) {
  PieceResult result;
  result.outcome = Outcome::Skipped;
  result.reason = std::move(reason);
  return result;
}

}  // namespace

// DrawPiece writes and the page links through these same two functions, so a changed suffix stays
// in step. "logo" gives "logo.png" and "logo.thumb.png".
std::string PictureName(const std::string& outName) {
  return outName + ".png";
}

std::string ThumbnailName(const std::string& outName) {
  return outName + ".thumb.png";
}

PieceResult DrawPiece(std::span<const uint8_t> bytes, const std::string& outName,
                      const OutputFolder& folder, const PieceDefaults& defaults,
                      const host::picture::Font& font) {
  switch (JudgeContent(bytes)) {
    case Content::Binary:
      return Skipped("not text");
    case Content::Empty:
      return Skipped("nothing to show");
    case Content::Text:
      break;
  }
  PieceResult result;
  // The min keeps the span in range, as last() may not ask for more bytes than there are. The scan
  // also gets the full size, since the tail alone does not tell how long the member is.
  const auto tail = bytes.last(std::min(bytes.size(), host::sauce::kLongestTail));
  const auto scan = host::sauce::ScanTail(tail, bytes.size());
  // Taken before drawing, so a piece that fails still carries its title and author.
  if (scan.record) TakeRecord(*scan.record, result);
  try {
    const auto picture =
        DrawPicture(bytes, defaults.machine,
                    LookOf(scan.record ? &*scan.record : nullptr, defaults), font, result);
    folder.Write(PictureName(outName), host::picture::EncodePng(picture));
    const Thumbnail thumbnail = MakeThumbnail(picture);
    folder.Write(ThumbnailName(outName), EncodeThumbnailPng(thumbnail));
    // Sizes and outcome are set only after both writes have returned, so Drawn means that both
    // files were written, and a failed piece keeps sizes of 0.
    result.width = picture.width;
    result.height = picture.height;
    result.thumbnailWidth = thumbnail.width;
    result.thumbnailHeight = thumbnail.height;
    result.outcome = Outcome::Drawn;
  } catch (const std::exception& error) {
    result.outcome = Outcome::Failed;
    result.reason = error.what();
  }
  return result;
}

}  // namespace host::gallery
