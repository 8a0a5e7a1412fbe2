#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace vuepage::testing {

// The headless browser's command line, bounded in time, with a fresh profile and no
// connections of its own; the caller adds what it asks of the browser, then the page.
inline std::vector<std::string> BrowserCommand(const std::string& profileFolder,
                                               const std::vector<std::string>& extra) {
  std::vector<std::string> arguments{"timeout",
                                     "120",
                                     "chromium-headless-shell",
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profileFolder};
  // The browser's sandbox refuses to start for root.
  if (::geteuid() == 0) arguments.emplace_back("--no-sandbox");
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

}  // namespace vuepage::testing
