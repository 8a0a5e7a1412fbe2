/*
 * Checks that WriteFile and NewFile leave either the old file or the whole new one at a name, with
 * no leftover beside it. WriteFile does it in one call and answers with a reason when it fails;
 * NewFile goes in steps, Write and then Commit, and drops its bytes when it is destroyed without a
 * Commit. Tests that touch the disk work in a TempFolder of their own, so they can compare the
 * complete list of names in it.
 */
#include "host/files/safe_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pc/temp_folder.h"

namespace {

using vuepage::testing::TempFolder;

TEST(SafeFileTest, WritesANewFileAndLeavesNothingElse) {
  TempFolder folder;
  const auto out = folder.MakeFolder("out");
  EXPECT_EQ(host::files::WriteFile(out / "screen-0001.png", "picture"), std::nullopt);
  EXPECT_EQ(TempFolder::Read(out / "screen-0001.png"), "picture");
  // Comparing the list of names also catches a temporary file left behind, which reading the
  // picture back would not show.
  EXPECT_EQ(TempFolder::Names(out), std::vector<std::string>{"screen-0001.png"});
}

// The permissions stay; a set-user bit, which would make the writer's file run as the
// writer, does not.
TEST(SafeFileTest, ReplacesARegularFileKeepingItsPermissions) {
  TempFolder folder;
  // 04640 is the set-user bit 04000 plus 0640. The mask 07777 below keeps that bit in the
  // comparison, so a result of 0640 shows that it is gone. The old text is longer than the new
  // one, so a write over it that did not cut it short would leave a tail.
  const auto file = folder.Write("out.txt", "an older and longer text", 04640);
  EXPECT_EQ(host::files::WriteFile(file, "new"), std::nullopt);
  EXPECT_EQ(TempFolder::Read(file), "new");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// make puts something at the name before the write, and reason is a part of the expected message,
// not all of it. make is a plain function pointer, so its lambdas capture nothing and get the
// folder passed in.
struct TakenCase {
  const char* name;
  void (*make)(const TempFolder& folder, const std::filesystem::path& at);
  const char* reason;
};

class TakenNameTest : public ::testing::TestWithParam<TakenCase> {};

// Whatever stands at the name, the outside file is never written and the name keeps what
// it was; a FIFO is never opened, so the write cannot wait for a reader.
TEST_P(TakenNameTest, RefusesWithTheReasonAndTouchesNothing) {
  TempFolder folder;
  folder.Write("outside/mine.txt", "mine");
  const auto out = folder.MakeFolder("out");
  GetParam().make(folder, out / "screen-0001.png");
  // Taken after make has run, so that the link, folder or FIFO is part of the state that must stay
  // the same.
  const auto before = folder.Snapshot();
  const auto reason = host::files::WriteFile(out / "screen-0001.png", "picture");
  // An ASSERT, because the next line dereferences the reason.
  ASSERT_TRUE(reason.has_value());
  EXPECT_NE(reason->find(GetParam().reason), std::string::npos) << *reason;
  EXPECT_EQ(folder.Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TakenNameTest,
    ::testing::Values(TakenCase{"link_to_a_file_outside",
                                [](const TempFolder& folder, const std::filesystem::path& at) {
                                  std::filesystem::create_symlink(
                                      folder.Path() / "outside/mine.txt", at);
                                },
                                "symbolic link"},
                      TakenCase{"dangling_link",
                                [](const TempFolder& folder, const std::filesystem::path& at) {
                                  // The target does not exist, so a write that followed the link
                                  // would create it and change the snapshot.
                                  std::filesystem::create_symlink(folder.Path() / "outside/new.txt",
                                                                  at);
                                },
                                "symbolic link"},
                      TakenCase{"link_to_a_folder",
                                [](const TempFolder& folder, const std::filesystem::path& at) {
                                  std::filesystem::create_directory_symlink(
                                      folder.Path() / "outside", at);
                                },
                                "symbolic link"},
                      TakenCase{"directory",
                                [](const TempFolder&, const std::filesystem::path& at) {
                                  std::filesystem::create_directory(at);
                                },
                                "is a directory"},
                      TakenCase{"fifo",
                                [](const TempFolder&, const std::filesystem::path& at) {
                                  ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
                                },
                                "is a FIFO"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SafeFileTest, FolderThatIsMissingIsTheReason) {
  TempFolder folder;
  EXPECT_EQ(host::files::WriteFile(folder.Path() / "none/a.txt", "x"), "No such file or directory");
}

TEST(SafeFileTest, NameEndingInASlashIsAFolder) {
  TempFolder folder;
  // Joining a path with an empty name adds a slash at the end, so "a/b" becomes "a/b/", a path
  // without a file name.
  EXPECT_EQ(host::files::WriteFile(folder.Path() / "", "x"), "it is a directory");
}

// A file size limit stands in for a full disk: the failed write removes the new file and
// the old one keeps its bytes.
TEST(SafeFileTest, FailedWriteLeavesTheOldFileWhole) {
  TempFolder folder;
  const auto file = folder.Write("screen-0001.png", "old");
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, whose text is
  // the reason expected below.
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered, because a process may raise that again up to the hard limit.
  // It holds for the whole process, so it is put back before the checks.
  struct rlimit limit = saved;
  limit.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // 5000 bytes against a limit of 1000: the first part can still be written before the failure, so
  // there is half a file to clean up.
  const auto reason = host::files::WriteFile(file, std::string(5000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(TempFolder::Read(file), "old");
  EXPECT_EQ(TempFolder::Names(folder.Path()), std::vector<std::string>{"screen-0001.png"});
}

TEST(SafeFileTest, NewFileNeverCommittedIsRemoved) {
  TempFolder folder;
  const auto file = folder.Write("page.html", "old");
  {
    // The inner block ends the life of made without a Commit, so the checks after it see what its
    // destructor leaves.
    host::files::NewFile made(file);
    ASSERT_EQ(made.Error(), std::nullopt);
    EXPECT_TRUE(made.Write("half a pa"));
    EXPECT_EQ(TempFolder::Read(file), "old");
  }
  EXPECT_EQ(TempFolder::Read(file), "old");
  EXPECT_EQ(TempFolder::Names(folder.Path()), std::vector<std::string>{"page.html"});
}

// A name that was free when the new file was made and is taken before its commit: the new
// file replaces what stands there, a link itself and never its target, as it replaces a
// file that held the name from the start.
TEST(SafeFileTest, ANameTakenWhileTheFileIsWrittenIsReplacedNeverFollowed) {
  struct Taker {
    const char* name;
    void (*take)(const TempFolder& folder, const std::filesystem::path& at);
  };
  const Taker takers[] = {{"file",
                           [](const TempFolder& folder, const std::filesystem::path& at) {
                             // Write takes a name relative to the folder, so the full path is cut
                             // back to "out/late.txt".
                             folder.Write(at.lexically_relative(folder.Path()), "theirs");
                           }},
                          {"link", [](const TempFolder& folder, const std::filesystem::path& at) {
                             std::filesystem::create_symlink(folder.Path() / "outside/mine.txt",
                                                             at);
                           }}};
  for (const auto& taker : takers) {
    SCOPED_TRACE(taker.name);
    TempFolder folder;
    folder.Write("outside/mine.txt", "mine");
    const auto out = folder.MakeFolder("out");
    // The order matters: the new file is made while the name is free and the taker comes
    // afterwards. A link that stood there from the start would be refused, as TakenNameTest
    // checks.
    host::files::NewFile made(out / "late.txt");
    ASSERT_EQ(made.Error(), std::nullopt);
    EXPECT_TRUE(made.Write("ours"));
    taker.take(folder, out / "late.txt");
    EXPECT_TRUE(made.Commit()) << made.Error().value_or("");
    EXPECT_EQ(TempFolder::Read(out / "late.txt"), "ours");
    EXPECT_FALSE(std::filesystem::is_symlink(out / "late.txt"));
    EXPECT_EQ(TempFolder::Names(out), std::vector<std::string>{"late.txt"});
    EXPECT_EQ(TempFolder::Read(folder.Path() / "outside/mine.txt"), "mine");
  }
}

// Writers on several threads, some on the same name: every file ends whole, one writer's
// bytes, and no new file is left behind.
TEST(SafeFileTest, ThreadsWritingAtOnceEachLeaveAWholeFile) {
  TempFolder folder;
  constexpr int kThreads = 8;
  constexpr int kFiles = 40;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&folder, thread] {
      for (int file = 0; file < kFiles; ++file) {
        // Length and letter both tell the writer: thread 3 writes 4099 times 'd'. A file mixed
        // from two writers shows up by its size or by a foreign byte.
        const std::string bytes(4096 + thread, static_cast<char>('a' + thread));
        // The remainder sends 40 rounds to ten names, so each name is written 4 times by each of 8
        // threads, 32 times in all.
        const auto name = "piece-" + std::to_string(file % 10) + ".png";
        EXPECT_EQ(host::files::WriteFile(folder.Path() / name, bytes), std::nullopt);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto names = TempFolder::Names(folder.Path());
  // Ten names and no more: an eleventh would be a new file that some writer left behind.
  ASSERT_EQ(names.size(), 10u);
  for (const auto& name : names) {
    const std::string bytes = TempFolder::Read(folder.Path() / name);
    // Stops at a file that is too short, so that bytes[0] below is there to read.
    ASSERT_GE(bytes.size(), 4096u);
    // The first byte gives the writer, and with it the full content expected: 'd' means 3, so 4099
    // times 'd'.
    const int writer = bytes[0] - 'a';
    EXPECT_EQ(bytes, std::string(4096 + writer, bytes[0])) << name;
  }
}

TEST(SafeFileTest, MessageShowsTheNameSafely) {
  EXPECT_EQ(host::files::CannotWrite("out/n\x1b]0;T\x07\x9b", "it is a directory"),
            "cannot write 'out/n\\x1b]0;T\\x07\\x9b': it is a directory");
}

}  // namespace
