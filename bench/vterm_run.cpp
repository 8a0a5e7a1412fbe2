/*
 * Feeds the first shownBytes bytes of a file through a libvterm screen of 25 rows by 80 columns,
 * counting damage callbacks as proof that something was drawn. Replies from the terminal are
 * dropped.
 */
#include <vterm.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "bench.h"

namespace bench {

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

int CountDamage(VTermRect, void* user) {
  ++*static_cast<uint64_t*>(user);
  return 1;
}

void DiscardOutput(const char*, size_t, void*) {}

}  // namespace

RunReport RunVterm(const std::filesystem::path& file, uint64_t shownBytes) {
  VTerm* terminal = vterm_new(kRows, kColumns);
  // Eight-bit input: each raw byte is one character, as the PC takes it.
  vterm_set_utf8(terminal, 0);
  vterm_output_set_callback(terminal, DiscardOutput, nullptr);
  VTermScreen* screen = vterm_obtain_screen(terminal);
  vterm_screen_enable_altscreen(screen, 0);
  VTermScreenCallbacks callbacks{};
  callbacks.damage = CountDamage;
  uint64_t damage = 0;
  // libvterm keeps both pointers, so callbacks and damage must outlive the terminal.
  vterm_screen_set_callbacks(screen, &callbacks, &damage);
  vterm_screen_reset(screen, 1);

  std::ifstream in(file, std::ios::binary);
  std::array<char, size_t{64} * 1024> chunk{};
  uint64_t left = shownBytes;
  while (left > 0 && in) {
    // The last read is cut to what is left: 70000 bytes go as 65536, then 4464. A short read still
    // passes on what it got before the loop ends.
    in.read(chunk.data(), static_cast<std::streamsize>(std::min<uint64_t>(left, chunk.size())));
    auto got = static_cast<size_t>(in.gcount());
    vterm_input_write(terminal, chunk.data(), got);
    left -= got;
  }
  vterm_screen_flush_damage(screen);
  vterm_free(terminal);

  RunReport report;
  if (left != 0) report.problem = "file shorter than when measured";
  // Replaces the text above when both apply; zero bytes may draw nothing.
  if (damage == 0 && shownBytes != 0) report.problem = "no damage reported";
  return report;
}

}  // namespace bench
