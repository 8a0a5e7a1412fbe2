// The first two bytes choose the screen (1..132 columns, 1..60 rows); the rest are written
// through the driver, and after every byte the cursor must still be on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pc/ansi/ansi_driver.h"
#include "pc/bios/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int columns = 1 + data[0] % 132;
  int rows = 1 + data[1] % 60;
  pc::bios::Video video(columns, rows, 3);
  pc::ansi::AnsiDriver driver(video);
  driver.SetBellHook([] {});
  for (size_t i = 2; i < size; ++i) {
    driver.Write(data[i]);
    if (video.CursorRow() >= video.Rows() || video.CursorColumn() >= video.Columns()) {
      std::abort();
    }
  }
  return 0;
}
