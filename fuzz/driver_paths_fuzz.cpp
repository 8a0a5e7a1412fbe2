// The first two bytes choose the screen (1..132 columns, 1..60 rows); the rest go to the
// driver as built and to its tables alone, which must agree after every byte, with the
// cursor on the screen; then again in runs of up to 16 bytes, as DOS hands them over.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "driver_paths.h"

namespace {

constexpr size_t kRun = 16;
// Which cells writes own is compared after every this many bytes and at the end: a change of
// ownership stays until the next scroll or clear, and comparing it after every byte cost
// nearly all of the target's runs.
constexpr size_t kOwnershipEvery = 256;

void Check(const vuepage::fuzzing::DriverPaths& paths, const char* how, size_t at, bool ownership) {
  if (const auto difference = paths.Difference(ownership); !difference.empty()) {
    std::fprintf(stderr, "%s %zu the paths part: %s\n", how, at, difference.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int columns = 1 + data[0] % 132;
  const int rows = 1 + data[1] % 60;
  vuepage::fuzzing::DriverPaths paths(columns, rows);
  for (size_t i = 2; i < size; ++i) {
    paths.Write(data[i]);
    Check(paths, "after byte", i, i % kOwnershipEvery == 0 || i + 1 == size);
  }
  vuepage::fuzzing::DriverPaths runs(columns, rows);
  const std::span<const uint8_t> bytes(data, size);
  for (size_t at = 2; at < size; at += kRun) {
    const size_t length = std::min(kRun, size - at);
    runs.WriteRun(bytes.subspan(at, length));
    const bool ownership = (at / kRun) % (kOwnershipEvery / kRun) == 0 || at + length == size;
    Check(runs, "after the run from byte", at, ownership);
  }
  return 0;
}
