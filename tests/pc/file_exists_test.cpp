// The file existence check: what it answers, and that it leaves nothing behind.
#include <gtest/gtest.h>

#include "fileutil/file_exists.h"
#include "pc_fixture.h"
#include "temp_folder.h"

namespace vuepage::testing {
namespace {

using fileutil::FileNameText;

// Every open request's name goes to `opens`, and each must ask for read access.
void RecordOpens(Pc& pc, std::vector<std::string>& opens) {
  // The current handler is fetched before Set replaces it, and the recorder passes every request
  // on to it. The recorder keeps references to `pc` and `opens`, so both must outlive the calls.
  auto dos = pc.interrupts.Get(0x21);
  pc.interrupts.Set(
      0x21, pc::dos::MakeVector([&pc, &opens, dos](pc::dos::Registers& regs) {
        // Function 3Dh is the open request, with its zero-terminated name at DS:DX. Other
        // functions pass through unrecorded.
        if (pc::dos::High(regs.ax) == 0x3D) {
          std::string opened;
          for (uint16_t i = 0; pc.memory.At(regs.ds, static_cast<uint16_t>(regs.dx + i)); ++i) {
            opened.push_back(
                static_cast<char>(pc.memory.At(regs.ds, static_cast<uint16_t>(regs.dx + i))));
          }
          EXPECT_EQ(pc::dos::Low(regs.ax), 0) << "read access";
          opens.push_back(opened);
        }
        (*dos)(regs);
      }));
}

TEST(FileExists, AnswersAndOpensAtMostOnceForReading) {
  TempFolder folder;
  const std::string name79(79, 'n');
  folder.Write("art.ans", "art");
  folder.Write("locked.ans", "ro", 0444);
  // This file is there but grants no read permission. The check answers whether a name can be
  // opened for reading, so the expected answer is false.
  folder.Write("secret.ans", "no", 0200);
  folder.Write(name79, "79");
  folder.MakeFolder("dir");
  struct Case {
    std::string name;
    bool exists;
    int opens;
  };
  // `opens` counts the requests of one ask. Device names count as existing.
  const Case cases[] = {
      {"art.ans", true, 1},
      {"ART.ANS", true, 1},
      {"locked.ans", true, 1},
      {"secret.ans", false, 1},
      {"missing.ans", false, 1},
      {"nodir/art.ans", false, 1},
      {"dir", false, 1},
      {"NUL", true, 1},
      {"CON", true, 1},
      {"dir/nul.ans", true, 1},
      {name79, true, 1},
      // Longer names are never opened by their first 79 characters, which name another file.
      {name79 + "x", false, 0},
      {name79 + "xy", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::dos::DosSetup setup;
    setup.filesFolder = folder.Path();
    Pc pc(std::move(setup));
    pc.StartProcess();
    std::vector<std::string> opens;
    // The recorder wraps whatever handler it finds, so it goes in after StartProcess has installed
    // the DOS services.
    RecordOpens(pc, opens);
    pc.runtime.Start();
    auto before = folder.Snapshot();
    // Asking twice shows that the first check leaves nothing that changes the second, such as a
    // pending error.
    for (int ask = 0; ask < 2; ++ask) {
      EXPECT_EQ(fileutil::FileExists(pc.runtime, FileNameText(c.name)), c.exists) << "ask " << ask;
      EXPECT_FALSE(pc.runtime.IoErrorPending());
    }
    EXPECT_EQ(opens.size(), static_cast<size_t>(2 * c.opens));
    for (const auto& opened : opens) EXPECT_EQ(opened, c.name);
    EXPECT_EQ(folder.Snapshot(), before);

    // The next file operation works as if no check had run.
    pc::runtime::TextFile file;
    pc.runtime.Assign(file, "art.ans");
    pc.runtime.Reset(file);
    EXPECT_EQ(pc.runtime.IoResult(), 0);
    EXPECT_EQ(pc.runtime.ReadChar(file), 'a');
  }
}

TEST(FileExists, ADeviceErrorDuringTheOpenIsAFalseAnswer) {
  TempFolder folder;
  folder.Write("art.ans", "art");
  pc::dos::DosSetup setup;
  setup.filesFolder = folder.Path();
  // Only the first open fails, so the same name is answered false and then true.
  setup.faults.openAt = 1;
  Pc pc(std::move(setup));
  pc.StartProcess();
  pc.runtime.Start();
  EXPECT_FALSE(fileutil::FileExists(pc.runtime, FileNameText("art.ans")));
  EXPECT_FALSE(pc.runtime.IoErrorPending());
  EXPECT_TRUE(fileutil::FileExists(pc.runtime, FileNameText("art.ans")));
}

TEST(FileNameText, KeepsTheFirst80BytesUnchanged) {
  // The five leading bytes cover a control character, two bytes above 127, a blank and a quote.
  // With 100 more the text is 105 long, and the cut leaves those five and 75 of the rest.
  const std::string bytes = std::string("\x7f\x80\xff \"") + std::string(100, 'q');
  FileNameText text(bytes);
  // 80 is one more than the longest name that gets opened. A name of 81 characters is cut to 80
  // and can still be told from one of 79.
  EXPECT_EQ(text.Length(), 80u);
  EXPECT_EQ(text.View(), bytes.substr(0, 80));
  EXPECT_EQ(FileNameText("a.b").View(), "a.b");
  EXPECT_TRUE(FileNameText().Empty());
}

}  // namespace
}  // namespace vuepage::testing
