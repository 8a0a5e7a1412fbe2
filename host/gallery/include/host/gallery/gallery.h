#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/picture/font.h"
#include "pc/machine/machine.h"

namespace host::gallery {

// A file or folder of the output that cannot be made, with the reason and its name.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How pieces are drawn where their SAUCE records do not decide it; a setting given here
// wins over a record's.
struct PieceDefaults {
  // The PC each piece is typed on: its ANSI driver and line ends (the columns and the mode
  // are set below).
  pc::machine::MachineConfig machine;
  std::optional<int> columns;        // the screen's width; else the record's, else 80
  std::optional<uint8_t> videoMode;  // else 01h for a record 40 columns wide, else 03h
  bool brightBackgrounds = false;    // else the record's iCE flag
  std::optional<int> cellWidth;      // else the record's letter spacing, else 8
};

struct GalleryOptions {
  std::filesystem::path out;
  // Files, folders (walked for files and packs) and ZIP packs.
  std::vector<std::filesystem::path> inputs;
  // Pieces drawn at once, each on its own PC; 0 for one per core.
  unsigned jobs = 0;
  PieceDefaults defaults;
  std::shared_ptr<const host::picture::Font> font;
  // A progress bar on the error stream, which is then a terminal.
  bool progress = false;
  // The start of each problem's line.
  std::string programName = "vuepage-pc";
};

struct GalleryCounts {
  size_t drawn = 0;
  size_t skipped = 0;
  size_t failed = 0;
};

// Draws every art file of the inputs into OUT/<pack>/<name>.png with a thumbnail beside it,
// and writes OUT/index.html, a section per pack. Each problem is one line on `errors`
// (names shown safely); the caller prints the summary. Throws OutputError when OUT itself cannot be
// made or opened.
GalleryCounts RunGallery(const GalleryOptions& options, std::ostream& errors);

}  // namespace host::gallery
