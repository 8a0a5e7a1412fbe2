// vuepage FILE...: the program on the user's terminal, once per file, as a DOS user's FOR
// loop runs it. The command's own --help and --version count only as the sole argument, and
// its machine settings come from the environment, as the program has no options.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/hand_over.h"
#include "host/options/pc_options.h"
#include "host/options/print.h"
#include "host/terminal/terminal.h"
#include "host/text/shown_name.h"
#include "viewer/vuepage_main.h"

namespace {

// As sysexits.h has them.
constexpr int kUsageStatus = 64;
constexpr int kFrontEndFailedStatus = 2;
constexpr int kNotOpenedStatus = 66;
constexpr int kBreakStatus = 255;

constexpr std::string_view kHelp = R"(Usage: vuepage FILE...
Shows each FILE, a DOS text or ANSI art file, on the terminal one page at a time, as the DOS
program does on a PC with an ANSI driver: Escape at the prompt ends, any other key shows
the next page. Several files are shown one after another, each by its own run of the
program, as a DOS FOR loop runs it (vuepage *.ans pages through a pack); between two, a
line waits for a key, and Escape there stops. FILE is any path, or - for standard input.
Only --help or --version as the sole argument is the command's own.

Keys: Ctrl-C while the file is written, or Ctrl-\ (the PC's Ctrl-Break), ends the program
with status 255; a second one within a second, or while the program has not yet taken the
first, ends the run at once. Ctrl-Z is a PC key: stop the command from another terminal
with SIGTSTP.

Environment: VUEPAGE holds machine settings in vuepage-pc's option syntax, for example
VUEPAGE="--bright-backgrounds --rows 25", or VUEPAGE=--sauce to take them from each
file's SAUCE record (see vuepage-pc --help).

Exit status: 0 every file shown (to its end or left with Escape); 255 after a break; 66
a file could not be opened (the reason on standard error); 74 a read error of the host
file or a failed write of redirected standard output; 64 no FILE, or a bad VUEPAGE setting; 2 no usable terminal. Of several files, the
highest.
)";

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

host::options::PcOptions Settings() {
  auto settings = host::options::TerminalSettings(Environment("VUEPAGE"));
  std::error_code ec;
  if (!std::filesystem::is_directory(settings.config.filesFolder, ec)) {
    throw host::options::UsageError{"--files: '" +
                                    host::text::ShownName(settings.config.filesFolder.string()) +
                                    "' is not a folder"};
  }
  return settings;
}

host::terminal::TerminalOptions TerminalOptionsOf(const host::options::PcOptions& settings) {
  host::terminal::TerminalOptions options;
  options.programName = "vuepage";
  options.brightBackgrounds = settings.brightBackgrounds;
  options.bitsPerSecond = settings.bitsPerSecond;
  options.rows = settings.rows;
  return options;
}

// One run of the program on `settings`, which name its file.
host::terminal::TerminalRun Run(host::terminal::TerminalSession& session,
                                host::options::PcOptions settings) {
  host::options::ApplySauce(settings);
  auto options = TerminalOptionsOf(settings);
  return session.Run(options, std::move(settings.config), viewer::VuepageMain);
}

// The file at `path` handed to a run of the program. One that cannot be opened is still
// given to the program, which says so on the screen as on DOS; the command names the reason.
int Show(host::terminal::TerminalSession& session, host::options::PcOptions settings,
         const std::string& path) {
  host::options::HandedOver handed = host::options::HandOver(path);
  // A break while the open waited (for a FIFO's writer) is the user's way out.
  if (handed.error == EINTR) return kBreakStatus;
  host::options::GiveToProgram(handed, settings.config);
  host::terminal::TerminalRun run = Run(session, std::move(settings));
  int status = run.status;
  if (handed.error != 0) {
    std::cerr << host::options::OpenFailureLine("vuepage", handed) << '\n';
    status = std::max(status, kNotOpenedStatus);
  }
  if (run.outcome.autoChoseCrLf) {
    std::cerr << host::options::LineEndsNote("vuepage", handed.path) << '\n';
  }
  return status;
}

std::string NextLine(const std::string& path, size_t index, size_t count) {
  return "vuepage: next " + host::text::ShownName(path) + " (" + std::to_string(index + 1) +
         " of " + std::to_string(count) + "): a key, or Escape to stop";
}

// Each file in turn; a break, or a front end that cannot go on, stops the rest.
int ShowEach(host::terminal::TerminalSession& session, const host::options::PcOptions& settings,
             const std::vector<std::string>& paths) {
  int worst = 0;
  for (size_t index = 0; index < paths.size(); ++index) {
    if (index > 0) {
      auto answer = session.AskToGoOn(NextLine(paths[index], index, paths.size()));
      if (answer == host::terminal::GoOn::Stop) break;
      if (answer == host::terminal::GoOn::Break) return std::max(worst, kBreakStatus);
      if (answer == host::terminal::GoOn::Failed) return std::max(worst, kFrontEndFailedStatus);
    }
    int status = Show(session, settings, paths[index]);
    worst = std::max(worst, status);
    if (status == kBreakStatus || status == kFrontEndFailedStatus) break;
  }
  return worst;
}

// Without a file the program shows its own usage line, as on DOS; the command says why
// it did nothing.
int ShowUsage(host::terminal::TerminalSession& session, const host::options::PcOptions& settings) {
  int status = Run(session, settings).status;
  if (status != 0) return status;
  std::cerr << "vuepage: no FILE given (vuepage --help says more)\n";
  return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && arguments[0] == "--help") {
    return host::options::PrintText("vuepage", kHelp);
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    return host::options::PrintText("vuepage", "vuepage " VUEPAGE_VERSION "\n");
  }
  host::options::PcOptions settings;
  try {
    settings = Settings();
  } catch (const host::options::UsageError& error) {
    std::cerr << "vuepage: VUEPAGE: " << error.message << '\n';
    return kUsageStatus;
  }
  auto session = host::terminal::TerminalSession::Open("vuepage");
  if (!session) return kFrontEndFailedStatus;
  return arguments.empty() ? ShowUsage(*session, settings)
                           : ShowEach(*session, settings, arguments);
}
