/*
 * Runs a command in a given folder, waits for its end and returns its status, output and errors.
 * Input comes from /dev/null, and the two output streams go to files in the folder, which TakeFile
 * reads and then removes.
 */
#include "gallery/command_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace vuepage::testing {
namespace {

std::string TakeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(file);
  return text.str();
}

}  // namespace

CommandRun RunIn(const std::filesystem::path& folder, std::vector<std::string> arguments) {
  const std::string outFile = (folder / ".run-out").string();
  const std::string errFile = (folder / ".run-err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The child carries out these actions in order. The files are opened before the change of
  // folder, so their paths still hold when folder is relative.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  // The pointers lead into the strings of arguments, which must not be empty, as argv[0] names the
  // program.
  argv.reserve(arguments.size() + 1);
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  CommandRun run;
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.err = "cannot start " + arguments[0];
    return run;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An end by signal gives 128 plus its number, as shells do: signal 6 gives 134.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = TakeFile(outFile);
  run.err = TakeFile(errFile);
  return run;
}

}  // namespace vuepage::testing
