// The input is what a terminal sends, in timed parts: a first byte of settings (UTF-8, a
// cursor report awaited), then parts of a length byte, a delay byte in milliseconds and the
// bytes. Decoded at once, everything is taken when nothing more follows, and decoding resumed
// where it stopped gives the same keys; decoded as it arrives, no key comes from nothing and
// every sequence ends.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/terminal/key_decoder.h"
#include "host/terminal/key_input.h"

namespace {

using host::terminal::Clock;

void CheckWhole(std::string_view bytes, bool utf8) {
  const auto final = host::terminal::DecodeKeys(bytes, true, utf8);
  if (final.consumed != bytes.size() || final.events.size() > bytes.size()) std::abort();
  const auto open = host::terminal::DecodeKeys(bytes, false, utf8);
  if (open.consumed > bytes.size() || open.events.size() > open.consumed) std::abort();
  // Decoding resumed where it stopped, as the key input does with what is left, gives the
  // keys of one pass.
  auto resumed = open.events;
  const auto rest = host::terminal::DecodeKeys(bytes.substr(open.consumed), true, utf8);
  resumed.insert(resumed.end(), rest.events.begin(), rest.events.end());
  if (resumed != final.events) std::abort();
}

void CheckTimed(const uint8_t* data, size_t size, bool utf8, bool awaitReport) {
  host::terminal::KeyInput input(utf8);
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
  if (awaitReport) input.AwaitReport(now + std::chrono::milliseconds(200));
  size_t bytes = 0;
  size_t events = 0;
  size_t at = 0;
  while (at + 2 <= size) {
    const size_t length = std::min<size_t>(data[at], size - at - 2);
    now += std::chrono::milliseconds(data[at + 1]);
    input.Add(std::string_view(reinterpret_cast<const char*>(data + at + 2), length), now);
    bytes += length;
    events += input.Take(now).size();
    if (const auto deadline = input.Deadline();
        deadline && *deadline > now + std::chrono::hours(1)) {
      std::abort();
    }
    at += 2 + length;
  }
  now += std::chrono::hours(2);
  events += input.Take(now).size();
  if (input.Deadline() || events > bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const bool awaitReport = (data[0] & 2) != 0;
  CheckWhole(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), utf8);
  CheckTimed(data + 1, size - 1, utf8, awaitReport);
  return 0;
}
