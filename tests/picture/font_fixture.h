#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/picture/font.h"

namespace vuepage::testing {

// A font whose glyph for code c has every row equal to c, so that any pixel shows which glyph
// and which row drew it.
host::picture::Font NumberedFont(int height);

// The bytes of console font files holding `font`, for the loader to read back.
std::string Psf1Bytes(const host::picture::Font& font);
std::string Psf2Bytes(const host::picture::Font& font);

// `bytes` gzipped.
std::string Gzipped(const std::string& bytes);

}  // namespace vuepage::testing
