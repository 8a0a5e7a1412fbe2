#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "host/script/parsed.h"
#include "screen_case.h"

namespace vuepage::cases {

// The largest case file read, and the most bytes of input or of expected output in a case.
constexpr size_t kMaxCaseFileBytes = size_t{4} << 20;
constexpr size_t kMaxCaseBytes = size_t{16} << 20;

// Reads the cases of one file (README.md beside this file gives the language). `file` is
// the name used in case names and messages; an error reads "FILE:LINE: what is wrong".
host::script::Parsed<std::vector<ScreenCase>> ParseCaseFile(std::string_view text,
                                                            std::string_view file);

host::script::Parsed<std::vector<ScreenCase>> ReadCaseFile(const std::filesystem::path& path);

// The columns and rows the screen has on the PC of these words (modes 0 and 1: 40); throws
// host::options::UsageError.
std::pair<int, int> ScreenShape(const PcWords& words);

}  // namespace vuepage::cases
