#pragma once

#include <cstdint>
#include <span>

namespace host::picture {

// Code lengths of a Huffman code for the counts, none longer than maxLength: a symbol of count
// 0 gets length 0. At least two symbols get a code (symbols 0 and 1 stand in when fewer are
// counted), so that every reader takes the code as complete. `counts` has at most 320
// symbols, and 2^maxLength must be at least their number.
void HuffmanLengths(std::span<const uint32_t> counts, int maxLength, std::span<uint8_t> lengths);

// The canonical codes for the lengths, bit-reversed as deflate sends them, first bit lowest.
void CanonicalCodes(std::span<const uint8_t> lengths, std::span<uint16_t> codes);

}  // namespace host::picture
