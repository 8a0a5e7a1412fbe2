// vuepage FILE: the program on the user's terminal. Every argument goes into the DOS
// command tail; the command's own --help and --version count only as the sole argument,
// and its machine settings come from the environment, as the program has no options.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/pc_options.h"
#include "host/options/print.h"
#include "host/terminal/terminal.h"
#include "host/text/shown_name.h"
#include "viewer/vuepage_main.h"

namespace {

constexpr int kUsageStatus = 64;

constexpr std::string_view kHelp = R"(Usage: vuepage FILE
Shows FILE, a DOS text or ANSI art file, on the terminal one page at a time, as the DOS
program does on a PC with an ANSI driver: Escape at the prompt ends, any other key shows
the next page. Every argument goes to the DOS program unchanged, so FILE is the first word
of them; only --help or --version as the sole argument is the command's own.

Keys: Ctrl-C while the file is written, or Ctrl-\ (the PC's Ctrl-Break), ends the program
with status 255; a second one while the program has not yet taken the first ends the run
at once. Ctrl-Z is a PC key: stop the command from another terminal with SIGTSTP.

Environment: VUEPAGE holds machine settings in vuepage-pc's option syntax, for example
VUEPAGE="--bright-backgrounds --lf-as-crlf", or VUEPAGE=--sauce to take them from the
file's SAUCE record (see vuepage-pc --help).

Exit status: the program's (0, or 255 after a break); 74 after a read error of the host
file or a failed write of redirected standard output; 64 for a bad VUEPAGE setting; 2 when there is no usable terminal.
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
  settings.config.arguments = arguments;
  host::options::ApplySauce(settings);
  host::terminal::TerminalOptions options;
  options.programName = "vuepage";
  options.brightBackgrounds = settings.brightBackgrounds;
  options.bitsPerSecond = settings.bitsPerSecond;
  options.rows = settings.rows;
  return host::terminal::RunOnTerminal(options, std::move(settings.config), viewer::VuepageMain);
}
