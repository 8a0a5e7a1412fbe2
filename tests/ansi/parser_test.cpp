// The sequence parser's bounds over long runs; the single bounds are screen cases.
#include <gtest/gtest.h>

#include "screen.h"

namespace pc::ansi::testing {
namespace {

TEST(Parser, ReturnsToTextAfterEveryBoundedSequence) {
  Screen screen;
  screen.Write(Csi("\"" + Repeat('x', 2000)));
  screen.Write(Csi(Repeat('9', 3000)));
  screen.Write(Csi("H") + "Q");
  EXPECT_EQ(screen.video.At(0, 0).character, 'Q');
  EXPECT_EQ(screen.Cursor(), (Position{0, 1}));
}

}  // namespace
}  // namespace pc::ansi::testing
