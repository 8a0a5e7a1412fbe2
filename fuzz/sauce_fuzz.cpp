// The input is the end of an art file, as the file itself and as the tail of a longer one:
// a record found in it describes itself in lines of text that hold no control character,
// and its sizes stay within the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "host/sauce/describe.h"
#include "host/sauce/sauce.h"

namespace {

void Check(std::span<const uint8_t> tail, uint64_t fileSize) {
  const host::sauce::Scan scan = host::sauce::ScanTail(tail, fileSize);
  if (scan.record.has_value() != (scan.finding == host::sauce::Finding::Record)) std::abort();
  if (!scan.record) return;
  if (scan.record->dataSize > fileSize) std::abort();
  if (scan.record->comments.size() > host::sauce::kMaxComments) std::abort();
  const std::string text = host::sauce::Describe(*scan.record);
  for (char c : text) {
    if (static_cast<uint8_t>(c) < 0x20 && c != '\n') std::abort();
  }
  if (text.empty() || text.back() != '\n') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  Check(bytes, size);
  Check(bytes, uint64_t{size} + 70000);
  return 0;
}
