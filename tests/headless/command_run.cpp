#include "headless/command_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

extern char** environ;

namespace vuepage::testing {

namespace {

constexpr auto kLongestRun = std::chrono::minutes(1);

// Waits for the child; kills it once the run has taken too long.
int WaitFor(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the command did not end within a minute";
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The limit holds for the child, which inherits it; SIGXFSZ is ignored, so that the write
// past it fails as on a full disk instead of ending the command.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::optional<rlim_t> limit) : active_(limit.has_value()) {
    if (!active_) return;
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = *limit;
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  bool active_;
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

}  // namespace

CommandRun RunCommand(const TempFolder& folder, std::vector<std::string> arguments,
                      const CommandSetting& setting) {
  const std::string binary = VUEPAGE_BINARY_DIR "/apps/vuepage-pc";
  const std::string outFile = (folder.Path() / ".out").string();
  const std::string errFile = (folder.Path() / ".err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (setting.outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, setting.outputFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  CommandRun run;
  pid_t pid = 0;
  int spawned = 0;
  {
    FileSizeLimit limit(setting.fileSizeLimit);
    spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << binary;
    return run;
  }
  run.status = WaitFor(pid);
  run.out = TempFolder::Read(outFile);
  run.err = TempFolder::Read(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

}  // namespace vuepage::testing
