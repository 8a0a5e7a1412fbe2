#pragma once

#include <string>

#include "host/sauce/sauce.h"

namespace host::sauce {

// The record as `key: value` lines for people and scripts, in UTF-8: text fields go through
// code page 437, control bytes as the PC's glyphs for them, so that no field can reach a
// terminal as a control character. An empty value leaves the key alone on its line.
std::string Describe(const Record& record);

}  // namespace host::sauce
