// Ctrl-Break at each step of the page pause, pressed from the console library's write hook.
// The pause's screens, its keys and the other breaks are screen cases.
#include <gtest/gtest.h>

#include "machine_support.h"
#include "pc/crt/crt.h"
#include "viewer/vuepage_main.h"

namespace vuepage::testing {
namespace {

const std::string kPrompt(viewer::kPromptText);

TEST(UserBreak, CtrlBreakAtEachStepOfThePause) {
  // Console writes up to the prompt of a page of 22 lines: one line end per line, then the
  // pause's line end (23) and the prompt (24).
  struct Case {
    const char* name;
    int breakAtWrite;  // 0: the break key is the key given at the wait
    int caretRow;
    int caretColumn;
  };
  const Case cases[] = {
      {"afterALineEnd", 10, 10, 0},
      {"afterThePausesLineEnd", 23, 23, 0},
      {"afterThePrompt", 24, 23, 27},
      {"whileTheKeyReadWaits", 0, 23, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("f", NumberedLines(30));
    auto config = ViewConfig(folder, "f");
    if (c.breakAtWrite == 0) config.keys = {keys::kBreak};
    int writes = 0;
    auto run = RunViewer(config, [&](pc::machine::Machine& machine, pc::crt::Crt& crt) {
      crt.SetWriteHook([&writes, &machine, at = c.breakAtWrite] {
        if (++writes != at) return;
        machine.Keyboard().PressBreak();
        machine.Keyboard().Push(keys::kSpace.key);  // typed after the break, thrown away
      });
    });
    const auto& screen = run.outcome.screen;
    EXPECT_EQ(run.outcome.exitCode, 255);
    EXPECT_TRUE(run.outcome.vectorsRestored);
    EXPECT_TRUE(run.keyboardEmpty);
    EXPECT_EQ(screen.At(c.caretRow, c.caretColumn).character, '^');
    EXPECT_EQ(screen.At(c.caretRow, c.caretColumn + 1).character, 'C');
    EXPECT_EQ(RowText(screen, c.caretRow).size(), static_cast<size_t>(c.caretColumn + 2))
        << "nothing after the ^C";
    EXPECT_EQ(screen.CursorRow(), c.caretRow + 1);
    EXPECT_EQ(screen.CursorColumn(), 0);
    if (c.caretColumn == 27) {
      EXPECT_EQ(RowText(screen, 23), kPrompt + "^C");
    }
    bool inPause = c.caretRow == 23;
    EXPECT_EQ(screen.At(c.caretRow, c.caretColumn).attribute, inPause ? 0x04 : 0x07);
  }
}

}  // namespace
}  // namespace vuepage::testing
