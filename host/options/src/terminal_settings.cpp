/*
 * Turns a text of option words into PcOptions for the PC on the terminal, or throws UsageError.
 * The words are parsed first, then the result is checked against a table of options refused here,
 * and the first match in table order is the one named.
 */
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/options/pc_options.h"

namespace host::options {

PcOptions TerminalSettings(std::string_view text) {
  const std::vector<std::string> words = SplitOptionWords(text);
  PcOptions options;
  const size_t taken = ParseOptions(words, options);
  // The count of words taken is also the index of the first word left over, which the message
  // quotes.
  if (taken < words.size()) {
    throw UsageError{"'" + words[taken] +
                     "' is not a setting (DOS arguments go on the command line)"};
  }
  // Each entry pairs whether the option was given with its name. A column count of 80 passes,
  // while 132 is refused.
  const std::pair<bool, std::string_view> refused[] = {
      {options.help, "--help"},
      {options.keys.has_value(), "--keys"},
      {options.snapshot.has_value(), "--snapshot"},
      {options.outFolder.has_value(), "--out"},
      {options.startScreen.has_value(), "--start-screen"},
      {options.cursor.has_value(), "--cursor"},
      {options.columns.has_value() && *options.columns != 80, "--columns"},
      {options.stdoutFile.has_value(), "--stdout"},
      {options.cellWidth.has_value(), "--cell-width"},
      {options.font.has_value(), "--font"},
      {options.sauceInfo.has_value(), "--sauce-info"},
      {options.whole, "--whole"},
      {options.file.has_value(), "--file"},
      {options.gallery.has_value(), "--gallery"},
      {options.jobs.has_value(), "--jobs"},
  };
  for (const auto& [given, name] : refused) {
    if (given) throw UsageError{std::string(name) + " is not a setting of the PC on the terminal"};
  }
  return options;
}

}  // namespace host::options
