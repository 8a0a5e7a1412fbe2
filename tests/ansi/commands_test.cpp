// A restored position on a screen that a mode change made narrower between the save and the
// restore; every other command's behaviour is a screen case (tests/cases/driver_*.case).
#include <gtest/gtest.h>

#include "screen.h"

namespace pc::ansi::testing {
namespace {

TEST(SavedPosition, RestoreIsClampedAfterScreenNarrows) {
  Screen screen;
  screen.Write(Csi("20;70H") + Csi("s"));
  screen.video.SetMode(1);
  ASSERT_EQ(screen.video.Columns(), 40);
  screen.Write(Csi("u"));
  EXPECT_EQ(screen.Cursor(), (Position{19, 39}));
}

}  // namespace
}  // namespace pc::ansi::testing
