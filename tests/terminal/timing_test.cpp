/*
 * Checks two time-driven parts with hand-made time points, so that nothing sleeps. KeyInput must
 * hold an unfinished escape sequence until more bytes or its deadline come, and Pacer must turn a
 * byte position into the time it is due.
 */
#include <gtest/gtest.h>

#include "host/terminal/key_input.h"
#include "host/terminal/pacer.h"

namespace host::terminal {
namespace {

using namespace std::chrono_literals;
using pc::bios::Key;

TEST(KeyInput, LoneEscapeAfterTheWait) {
  KeyInput input(true);
  Clock::time_point start{};
  input.Add("\x1b", start);
  EXPECT_TRUE(input.Take(start + 10ms).empty());
  EXPECT_EQ(input.Deadline(), start + kEscapeWait);
  auto events = input.Take(start + kEscapeWait);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<Key>(events[0]), (Key{0x1B, 0x01}));
  EXPECT_EQ(input.Deadline(), std::nullopt);
}

TEST(KeyInput, SequenceSplitAcrossReads) {
  KeyInput input(true);
  Clock::time_point start{};
  input.Add("\x1b[", start);
  EXPECT_TRUE(input.Take(start + 5ms).empty());
  input.Add("B", start + 20ms);
  auto events = input.Take(start + 20ms);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<Key>(events[0]), (Key{0, 0x50}));
}

TEST(Pacer, DueTimeOfASerialLine) {
  Pacer pacer(9600);
  // Position 1000 is the base. 9600 bits per second at ten bits a byte is 960 bytes per second, so
  // 960 bytes on is one second and 96 bytes on is 100 ms.
  Clock::time_point start{};
  pacer.Restart(1000, start);
  EXPECT_EQ(pacer.Due(1000), start);
  EXPECT_EQ(pacer.Due(1960), start + 1s);
  EXPECT_EQ(pacer.Due(1096), start + 100ms);
  // Three gigabytes at 9600 bits per second: 3,125,000 seconds, with no overflow on the way.
  EXPECT_EQ(pacer.Due(1000 + 3'000'000'000ull), start + 3'125'000s);
  EXPECT_EQ(pacer.PollInterval(), 8u);
  // A rate of 0 means no pacing, so there is no due time.
  EXPECT_EQ(Pacer(0).Due(5000), std::nullopt);
  EXPECT_EQ(Pacer(300).PollInterval(), 1u);
}

}  // namespace
}  // namespace host::terminal
