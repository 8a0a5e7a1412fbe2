/*
 * Checks how OutputFile treats what stands at its name: a regular file keeps its old bytes until
 * Finish, a link to one is refused, and a FIFO or a device is written in place. The tests write to
 * the descriptor with plain write calls, after a look at Error.
 */
#include "host/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "pc/temp_folder.h"

namespace {

using vuepage::testing::TempFolder;

void Put(int descriptor, std::string_view bytes) {
  // A short write fails as well as an error. The ASSERT leaves only Put; the calling test goes on.
  ASSERT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(OutputFileTest, RegularFileTakesTheNameWhenWhole) {
  TempFolder folder;
  const auto file = folder.Write("out.txt", "old");
  host::files::OutputFile output(file);
  ASSERT_EQ(output.Error(), std::nullopt);
  Put(output.Descriptor(), "new output");
  EXPECT_EQ(TempFolder::Read(file), "old");
  EXPECT_TRUE(output.Finish());
  EXPECT_EQ(TempFolder::Read(file), "new output");
}

TEST(OutputFileTest, LinkToARegularFileIsRefused) {
  TempFolder folder;
  const auto mine = folder.Write("mine.txt", "mine");
  std::filesystem::create_symlink(mine, folder.Path() / "out.txt");
  host::files::OutputFile output(folder.Path() / "out.txt");
  ASSERT_TRUE(output.Error().has_value());
  EXPECT_NE(output.Error()->find("symbolic link"), std::string::npos);
  EXPECT_EQ(output.Descriptor(), -1);
  EXPECT_EQ(TempFolder::Read(mine), "mine");
}

// A FIFO the user names, directly or through a link, is written as it is.
TEST(OutputFileTest, FifoIsWrittenAsItIs) {
  TempFolder folder;
  const auto fifo = folder.Path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_symlink(fifo, folder.Path() / "link");
  std::string read;
  // Opening a FIFO for reading waits for a writer, and opening it for writing waits for a reader,
  // so the two ends need a thread each.
  std::thread reader([&] {
    const int descriptor = ::open(fifo.c_str(), O_RDONLY);
    char buffer[64];
    ssize_t got = 0;
    while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0) read.append(buffer, got);
    ::close(descriptor);
  });
  {
    // The inner block destroys the output before the join, as the reader's loop ends once no
    // writing end is open.
    host::files::OutputFile output(folder.Path() / "link");
    ASSERT_EQ(output.Error(), std::nullopt);
    Put(output.Descriptor(), "through the pipe");
    EXPECT_TRUE(output.Finish());
  }
  reader.join();
  EXPECT_EQ(read, "through the pipe");
  // Still a FIFO, so no regular file was put in its place.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(OutputFileTest, CharacterDeviceIsWrittenAsItIs) {
  host::files::OutputFile output("/dev/null");
  ASSERT_EQ(output.Error(), std::nullopt);
  Put(output.Descriptor(), "gone");
  EXPECT_TRUE(output.Finish());
}

}  // namespace
