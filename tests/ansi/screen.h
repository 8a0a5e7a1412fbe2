#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "pc/ansi/ansi_driver.h"
#include "pc/bios/video.h"

namespace pc::bios {
void PrintTo(const Cell& cell, std::ostream* out);
}  // namespace pc::bios

namespace pc::ansi::testing {

struct Position {
  int row = 0;
  int column = 0;
  friend bool operator==(const Position&, const Position&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Position& position);
};

// Names a parameterised case after its `name` field.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& caseInfo) const {
    return caseInfo.param.name;
  }
};

inline std::string Repeat(char c, int count) {
  return std::string(static_cast<size_t>(count), c);
}

// "\x1b[" followed by the given bytes.
std::string Csi(std::string_view rest);

// The cell every one of the given cells holds, or nothing when they differ.
std::optional<bios::Cell> Uniform(std::span<const bios::Cell> cells);

// A text screen with the driver on it, as DOS starts it: 80x25, cursor home, ATTR 07h.
struct Screen {
  explicit Screen(int columns = 80, int rows = 25) : video(columns, rows, 3) {}

  void Write(std::string_view bytes);
  Position Cursor() const { return {video.CursorRow(), video.CursorColumn()}; }
  // The screen's characters, one string per row without trailing spaces, up to the last
  // row that is not blank; a blank screen is an empty list.
  std::vector<std::string> Text() const;

  bios::Video video;
  AnsiDriver driver{video};
};

}  // namespace pc::ansi::testing
