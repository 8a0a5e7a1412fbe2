#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host::terminal::testing {

using Screen = std::vector<std::string>;

// A real terminal for a test: a tmux server of its own running an interactive bash with
// the prompt "$ " in `folder`, a UTF-8 locale, 24-bit colour and the command under test
// on its PATH. The server ends with it.
class TmuxTerminal {
 public:
  TmuxTerminal(int columns, int rows, const std::filesystem::path& folder);
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // Types the command and Enter, then the named keys (tmux key names) in the same burst.
  void Run(std::string_view command, const std::vector<std::string>& keysAfter = {});
  void Press(const std::string& keyName);
  // The rows as text, or with tmux's SGR sequences for the colours.
  Screen Capture(bool withColours = false) const;
  // The scrollback's rows and then the visible ones, as text.
  Screen History() const;
  void Resize(int columns, int rows);
  // A global option of the server, such as window-style for the default colours.
  void SetOption(const std::string& name, const std::string& value);
  // Polls the screen until `ready` holds; false after the timeout.
  bool WaitFor(const std::function<bool(const Screen&)>& ready,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until the shell prompts again after the last run of `command`. Until then the
  // command's output may still come, and keys typed would be echoed into it.
  bool WaitForPromptAfter(std::string_view command,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  pid_t ShellPid() const;
  // The terminal device the shell runs on, for reading its modes from outside.
  std::string PaneTty() const;

 private:
  std::vector<std::string> Command(std::vector<std::string> arguments) const;

  std::string socket_;
  std::filesystem::path socketPath_;
};

bool ScreenHas(const Screen& screen, std::string_view text);

}  // namespace host::terminal::testing
