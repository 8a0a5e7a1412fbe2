/*
 * Helpers that the terminal tests share: running programs and collecting their output, finding a
 * child process through /proc, and keeping test files in a scratch folder. RunTool blocks until
 * the program has closed its output and ended.
 */
#include "tool_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace host::terminal::testing {

std::string RunTool(const std::vector<std::string>& arguments) {
  int output[2];
  if (pipe(output) != 0) throw std::runtime_error("pipe");
  pid_t child = fork();
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // execvp takes non-const pointers but does not change the strings, which live in arguments
    // until the exec.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit leaves the stdio buffers copied from the parent
    // unflushed, so nothing is printed twice.
    _exit(127);
  }
  // While the parent held this end open, read would never report the end of the output.
  close(output[1]);
  std::string text;
  char buffer[4096];
  ssize_t count;
  while ((count = read(output[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(count));
  }
  close(output[0]);
  int status = 0;
  // Waiting comes after the reading, since a child that fills the pipe would otherwise block for
  // ever.
  waitpid(child, &status, 0);
  return text;
}

pid_t ChildOf(pid_t parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries without a stat file, and processes that ended meanwhile, are passed over.
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...: the name may hold blanks, so read after its last ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parentPid = 0;
    if (fields >> state >> parentPid && parentPid == parent) {
      return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
    }
  }
  return -1;
}

TemporaryFolder::TemporaryFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vuepage-terminal-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TemporaryFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string TemporaryFolder::Read(const std::string& name) const {
  std::ifstream file(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string VuepageBinary() {
  return std::string(VUEPAGE_BINARY_DIR) + "/apps/vuepage";
}

std::string ColouredLines(int count) {
  std::string bytes;
  for (int line = 1; line <= count; ++line) {
    char text[80];
    std::snprintf(text, sizeof text,
                  "\x1b[1;%dmLine %02d \x1b[0;44m blue \x1b[0m\xb0\xb1\xb2\xdb\r\n", 31 + line % 7,
                  line);
    bytes += text;
  }
  // The literal is split because the "a" of "after" is a hex digit and would be read as part of
  // the escape.
  return bytes +
         "\x1a"
         "after the end";
}

}  // namespace host::terminal::testing
