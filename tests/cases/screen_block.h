#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/headless/screen_image.h"
#include "host/script/parsed.h"

namespace vuepage::cases {

// A screen as a case file writes it: the text snapshot's lines, each screen row marked with
// a leading '|' so that trailing empty rows can be left out, ended by the legend line.
struct ScreenBlock {
  struct Line {
    int number;  // in the case file
    std::string text;
  };
  int opened = 0;  // the line of the keyword that opens the block
  std::vector<Line> lines;
  bool ended = false;

  // Takes the next line of the block; false when it cannot stand there.
  bool Take(int number, std::string_view text, std::string& error);
  // The screen for a PC of the given size; an error names the case file's line.
  host::script::Parsed<host::headless::ScreenImage> Image(int columns, int rows) const;
};

// The lines of a text, without their line feeds.
std::vector<std::string_view> SplitLines(std::string_view text);

// A screen written the way a case file writes it, trailing empty rows left out.
std::string CaseNotation(const host::headless::ScreenImage& screen);

}  // namespace vuepage::cases
