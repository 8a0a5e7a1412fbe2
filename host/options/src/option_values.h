#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/machine/machine.h"

namespace host::options {

// Readers of option values; each throws UsageError naming the option when the text is not one.
int Count(std::string_view option, std::string_view text, int low, int high);
uint64_t ByteCount(std::string_view option, std::string_view text);
uint64_t Ordinal(std::string_view option, std::string_view text);
uint8_t VideoMode(std::string_view option, std::string_view text);
std::pair<int, int> CursorPlace(std::string_view option, std::string_view text);
std::vector<pc::machine::ScriptKey> KeyList(std::string_view option, std::string_view text);

}  // namespace host::options
