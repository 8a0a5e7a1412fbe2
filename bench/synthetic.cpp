#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench.h"

namespace bench {

namespace {

constexpr size_t kBlock = size_t{64} * 1024;
constexpr int kLineColumns = 79;

// A fixed pseudo-random sequence, so every run measures the same bytes.
class Sequence {
 public:
  uint32_t Next(uint32_t bound) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) % bound;
  }

 private:
  uint32_t state_ = 1;
};

// One run of glyphs in one colour, as art is drawn: a colour change, then a few cells.
std::string Segment(Sequence& sequence, int cells) {
  static constexpr unsigned char kGlyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xC4, 0xCD,
                                              ' ',  '.',  'o',  'O',  '#',  'v',  'p',  'g'};
  std::string segment = "\x1b[";
  if (sequence.Next(3) == 0) segment += "1;";
  segment += std::to_string(30 + sequence.Next(8)) + ";" + std::to_string(40 + sequence.Next(8));
  segment += "m";
  for (int i = 0; i < cells; ++i) {
    segment.push_back(static_cast<char>(kGlyphs[sequence.Next(sizeof kGlyphs)]));
  }
  return segment;
}

// About 64 KB of art, made of whole lines (or segments, for one long line), repeated to fill
// the file; a file can therefore grow to any size with constant memory.
std::string Block(bool lineEnds) {
  Sequence sequence;
  std::string block;
  while (block.size() < kBlock) {
    int column = 0;
    while (column < kLineColumns) {
      int cells = std::min<int>(1 + static_cast<int>(sequence.Next(12)), kLineColumns - column);
      block += Segment(sequence, cells);
      column += cells;
    }
    if (lineEnds) block += "\x1b[0m\r\n";
  }
  return block;
}

}  // namespace

void WriteSyntheticArt(const std::filesystem::path& file, uint64_t size, bool lineEnds) {
  const std::string block = Block(lineEnds);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  uint64_t left = size;
  while (left > 0 && out) {
    size_t part = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
    out.write(block.data(), static_cast<std::streamsize>(part));
    left -= part;
  }
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace bench
