// The first two bytes choose the screen (1..132 columns, 1..60 rows); the rest go to the
// driver as built and to its tables alone, which must agree after every byte, with the
// cursor on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "driver_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  vuepage::fuzzing::DriverPaths paths(1 + data[0] % 132, 1 + data[1] % 60);
  for (size_t i = 2; i < size; ++i) {
    paths.Write(data[i]);
    if (const auto difference = paths.Difference(); !difference.empty()) {
      std::fprintf(stderr, "after byte %zu the paths part: %s\n", i, difference.c_str());
      std::abort();
    }
  }
  return 0;
}
