/*
 * Runs a program in a child process and returns its exit status with all it wrote, and picks text
 * screens out of such output. RunCommand and RunIn settle which program to start and both end in
 * Run, which opens .out and .err in the folder, forks into StartChild, waits in WaitFor, then
 * reads and removes the files. Those names are fixed, so two runs must not share a folder at the
 * same time.
 */
#include "command_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

extern char** environ;

namespace vuepage::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr auto kLongestRun = std::chrono::minutes(1);

void LimitFileSize(rlim_t limit) {
  // The current limits are read first so that the hard limit is kept and only the soft one
  // changes.
  rlimit limited{};
  ::getrlimit(RLIMIT_FSIZE, &limited);
  limited.rlim_cur = limit;
  if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) ::_exit(125);
}

// Only what is safe between fork and exec: the child sets up its streams and rights, then
// becomes the command.
[[noreturn]] void StartChild(const std::string& folder, std::vector<char*>& argv, int input,
                             int output, int error, bool dropRights,
                             std::optional<rlim_t> fileSizeLimit) {
  if (input < 0) input = ::open("/dev/null", O_RDONLY);
  // Copies made by dup2 stay open across exec, while the originals Run opened are marked
  // close-on-exec.
  if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(error, 2) < 0 ||
      ::chdir(folder.c_str()) != 0) {
    ::_exit(127);
  }
  // Groups go before the user, because after setuid the process may no longer change them.
  if (dropRights &&
      (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
    ::_exit(126);
  }
  if (fileSizeLimit) LimitFileSize(*fileSizeLimit);
  ::execve(argv[0], argv.data(), environ);
  ::_exit(127);
}

// Waits for the child; kills it once the run has taken too long.
int WaitFor(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // ADD_FAILURE does not return, so the child is still killed and reaped.
      ADD_FAILURE() << "the command did not end within a minute";
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A death by signal is reported as a shell would: SIGKILL, number 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `arguments`, the first the program's path, in `folder`.
CommandRun Run(const std::filesystem::path& folder, std::vector<std::string> arguments,
               CommandStreams streams) {
  const std::string outFile = (folder / ".out").string();
  const std::string errFile = (folder / ".err").string();
  const bool dropRights = streams.withoutRights && ::geteuid() == 0;
  // The user without rights must be able to enter the folder.
  if (dropRights) ::chmod(folder.c_str(), 0755);
  const int out = streams.output >= 0
                      ? streams.output
                      : ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Opened before the fork, so a child without rights can write here though it could not create
  // files in the folder.
  const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // The pointers borrow the strings of arguments, which must stay unchanged until the child has
  // started.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  CommandRun run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    StartChild(folder.string(), argv, streams.input, out, err, dropRights, streams.fileSizeLimit);
  }
  // Only a descriptor opened here is closed; one passed in stays the caller's.
  if (streams.output < 0) ::close(out);
  ::close(err);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << arguments[0];
    return run;
  }
  run.status = WaitFor(pid);
  run.out = TempFolder::Read(outFile);
  run.err = TempFolder::Read(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

// The program's path: as given when it names a folder, else the first on PATH.
std::optional<std::string> FindProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (!folders.empty()) {
    // The last folder has no colon after it, so npos is brought down to the length.
    const size_t end = std::min(folders.find(':'), folders.size());
    const auto candidate = std::filesystem::path(folders.substr(0, end)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    // Steps over the colon too, but never past the end: "/bin:/usr/bin" loses 5 characters, then
    // 8, and the loop ends.
    folders.remove_prefix(std::min(end + 1, folders.size()));
  }
  return std::nullopt;
}

}  // namespace

CommandRun RunCommand(const TempFolder& folder, std::vector<std::string> arguments,
                      CommandStreams streams) {
  arguments.insert(arguments.begin(), VUEPAGE_BINARY_DIR "/apps/vuepage-pc");
  return Run(folder.Path(), std::move(arguments), streams);
}

CommandRun RunIn(const std::filesystem::path& folder, std::vector<std::string> arguments) {
  const auto program = FindProgram(arguments[0]);
  // A missing program leaves status at -1 and records no test failure; callers must check the
  // status.
  if (!program) {
    CommandRun run;
    run.err = "cannot start " + arguments[0];
    return run;
  }
  arguments[0] = *program;
  return Run(folder, std::move(arguments), {});
}

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

std::vector<std::string> Screens(const std::string& out, std::vector<std::string>* headers) {
  std::vector<std::string> screens;
  size_t position = 0;
  while (position < out.size()) {
    size_t end = out.find('\n', position);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(position, end - position);
    if (line.starts_with("screen ")) {
      if (headers) headers->push_back(line);
      // Started even if no text follows, so screens and headers stay in step. Lines before the
      // first header are dropped.
      screens.emplace_back();
    } else if (!screens.empty()) {
      screens.back() += line + "\n";
    }
    position = end + 1;
  }
  return screens;
}

std::string Row(const std::string& screen, int row) {
  size_t position = 0;
  // Skips row + 1 line ends, so row 0 is the screen's second line: "a\nb\nc\n" gives "b". The row
  // must exist.
  for (int line = 0; line < row + 1; ++line) position = screen.find('\n', position) + 1;
  return screen.substr(position, screen.find('\n', position) - position);
}

}  // namespace vuepage::testing
