#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "deflate_codes.h"
#include "match_finder.h"

namespace host::picture {

// A zlib stream (RFC 1950) of deflate blocks (RFC 1951) for data that repeats itself at a few
// known distances: each block is written with its own Huffman codes, the fixed codes or
// stored, whichever is smallest, so no stream is much larger than its data. Keeps its
// buffers from one stream to the next; one object per thread.
class DeflateEncoder {
 public:
  // The stream, valid until the next call.
  std::span<const uint8_t> Compress(std::span<const uint8_t> data, const RepeatHints& hints);

 private:
  MatchFinder finder_;
  Symbols symbols_;
  std::vector<uint8_t> out_;
};

}  // namespace host::picture
