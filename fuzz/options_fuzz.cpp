// The input is a command line, its arguments split at NUL bytes, and the same bytes as a
// VUEPAGE setting. Either is taken or refused with a UsageError, never anything else, and
// what is taken lies within what the options allow; a setting never takes what only a
// headless run or the command line may give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/pc_options.h"
#include "pc/bios/video.h"

namespace {

using host::options::PcOptions;

template <typename T>
bool Within(const std::optional<T>& value, T low, T high) {
  return !value || (*value >= low && *value <= high);
}

void CheckTaken(const PcOptions& options) {
  if (!Within(options.rows, 1, pc::bios::kMaxRows)) std::abort();
  if (!Within(options.columns, 1, pc::bios::kMaxColumns)) std::abort();
  if (options.cellWidth && *options.cellWidth != 8 && *options.cellWidth != 9) std::abort();
  if (options.config.breakAfterOutput == uint64_t{0}) std::abort();
  if (options.cursor && (options.cursor->first < 0 || options.cursor->second < 0)) std::abort();
  if (options.stdoutFile && options.stdoutFile->empty()) std::abort();
  if (options.outFolder && options.outFolder->empty()) std::abort();
}

void CheckCommandLine(std::string_view bytes) {
  std::vector<std::string> args;
  size_t start = 0;
  for (size_t at = 0; at <= bytes.size(); ++at) {
    if (at == bytes.size() || bytes[at] == '\0') {
      args.emplace_back(bytes.substr(start, at - start));
      start = at + 1;
    }
  }
  PcOptions options;
  try {
    if (host::options::ParseOptions(args, options) > args.size()) std::abort();
  } catch (const host::options::UsageError& error) {
    if (error.message.empty()) std::abort();
    return;
  }
  CheckTaken(options);
}

void CheckSetting(std::string_view text) {
  try {
    const PcOptions options = host::options::TerminalSettings(text);
    CheckTaken(options);
    if (options.help || options.keys || options.snapshot || options.outFolder ||
        options.startScreen || options.cursor || !options.config.arguments.empty()) {
      std::abort();
    }
  } catch (const host::options::UsageError& error) {
    if (error.message.empty()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckCommandLine(bytes);
  CheckSetting(bytes);
  return 0;
}
