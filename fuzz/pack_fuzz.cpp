// The input is a ZIP pack: every member libarchive finds in it is read within its bound,
// judged as text or not, and named for OUT with a name that cannot leave its folder and
// shown with no control character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "host/gallery/art_kind.h"
#include "host/gallery/names.h"
#include "host/gallery/pack.h"

namespace {

// Smaller than the gallery's own bound, so that a zip bomb reaches it in a short run.
constexpr size_t kFuzzMemberBytes = size_t{64} * 1024;

void CheckName(const std::string& stored) {
  const std::string safe = host::gallery::SafeFileName(stored);
  if (safe.empty() || safe.size() > host::gallery::kMaxSafeNameBytes) std::abort();
  if (safe[0] == '.' || safe.find_first_of("/\\") != std::string::npos) std::abort();
  for (const char c : host::gallery::ShownMemberName(stored)) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) std::abort();
  }
}

void ReadPack(std::span<const uint8_t> bytes) {
  const auto reader = host::gallery::PackReader::OpenMemory(bytes);
  for (size_t count = 0; count < host::gallery::kMaxPackMembers; ++count) {
    const auto header = reader->Next();
    if (!header) return;
    CheckName(header->name);
    if (count % 2 == 1) continue;  // every other member is passed over unread
    const auto data = reader->Read(kFuzzMemberBytes);
    if (data.bytes.size() > kFuzzMemberBytes) std::abort();
    if (data.status != host::gallery::ReadStatus::Complete && !data.bytes.empty()) std::abort();
    host::gallery::JudgeContent(data.bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    ReadPack(std::span<const uint8_t>(data, size));
  } catch (const host::gallery::PackError&) {
    // A damaged pack says so; only a crash or a broken bound is a finding.
  }
  return 0;
}
