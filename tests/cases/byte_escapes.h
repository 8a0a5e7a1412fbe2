#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/script/parsed.h"

namespace vuepage::cases {

// The most bytes one line of a case may stand for, repeats included.
constexpr size_t kMaxLineBytes = size_t{1} << 20;

// Reads bytes written with escapes: \e ESC, \r, \n, \t, \b, \a, \\, \xHH, and \*N followed
// by one byte or escape, that byte N times. Every other byte stands for itself.
host::script::Parsed<std::string> DecodeBytes(std::string_view text);

// The same bytes written back with escapes, for messages.
std::string EscapeBytes(std::string_view bytes);

}  // namespace vuepage::cases
