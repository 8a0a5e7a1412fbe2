#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/gallery/gallery.h"
#include "output_folder.h"

namespace host::gallery {

enum class Outcome { Pending, Drawn, Skipped, Failed };

struct PieceResult {
  Outcome outcome = Outcome::Pending;
  std::string reason;  // why it was skipped or failed
  std::string note;    // what a page says of a drawn piece that is not all there
  // The SAUCE record's fields in UTF-8, where the piece has one.
  std::string title;
  std::string author;
  std::string group;
  std::string date;  // YYYY-MM-DD, when the record's date is one
  int width = 0;
  int height = 0;
  int thumbnailWidth = 0;
  int thumbnailHeight = 0;
};

// The picture and thumbnail names of a drawn member named `outName`.
std::string PictureName(const std::string& outName);
std::string ThumbnailName(const std::string& outName);

// Draws one member on a PC of its own as its record and the defaults ask, and writes its
// picture and thumbnail into `folder`; a member that is not text is skipped.
PieceResult DrawPiece(std::span<const uint8_t> bytes, const std::string& outName,
                      const OutputFolder& folder, const PieceDefaults& defaults,
                      const host::picture::Font& font);

}  // namespace host::gallery
