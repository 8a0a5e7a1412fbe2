#include "host/options/pc_options.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "host/headless/snapshot.h"
#include "option_values.h"
#include "pc/bios/video.h"

namespace host::options {
namespace {

using Apply = void (*)(PcOptions&, std::string_view name, std::string_view value);

struct OptionSpec {
  std::string_view name;
  bool takesValue;
  Apply apply;
};

std::string NonEmpty(std::string_view name, std::string_view value, std::string_view what) {
  if (value.empty()) throw UsageError{std::string(name) + " needs " + std::string(what)};
  return std::string(value);
}

void TypeAhead(PcOptions& o, std::string_view name, std::string_view value) {
  for (const auto& key : KeyList(name, value)) {
    if (key.isBreak) {
      throw UsageError{std::string(name) + ": BREAK is not a key code (use --break-after 1)"};
    }
    o.config.typeAhead.push_back(key.key);
  }
}

void BreakAfter(PcOptions& o, std::string_view name, std::string_view value) {
  o.config.breakAfterOutput = ByteCount(name, value);
  if (*o.config.breakAfterOutput == 0u) throw UsageError{std::string(name) + ": at least 1 byte"};
}

void CellWidth(PcOptions& o, std::string_view name, std::string_view value) {
  if (value != "8" && value != "9") {
    throw UsageError{std::string(name) + " takes 8 or 9, not '" + std::string(value) + "'"};
  }
  o.cellWidth = value[0] - '0';
}

void Snapshot(PcOptions& o, std::string_view name, std::string_view value) {
  if (!host::headless::SnapshotFormatNamed(value)) {
    throw UsageError{std::string(name) + " takes text, cells, ansi, html or png, not '" +
                     std::string(value) + "'"};
  }
  o.snapshot = std::string(value);
}

constexpr std::array kOptions{
    OptionSpec{"--help", false, [](PcOptions& o, auto, auto) { o.help = true; }},
    OptionSpec{"-h", false, [](PcOptions& o, auto, auto) { o.help = true; }},
    OptionSpec{"--keys", true, [](PcOptions& o, auto, auto v) { o.keys = std::string(v); }},
    OptionSpec{"--type-ahead", true, TypeAhead},
    OptionSpec{"--ctrl-c-after", true,
               [](PcOptions& o, auto n, auto v) { o.config.ctrlCAfterOutput = ByteCount(n, v); }},
    OptionSpec{"--break-after", true, BreakAfter},
    OptionSpec{"--rows", true,
               [](PcOptions& o, auto n, auto v) { o.rows = Count(n, v, 1, pc::bios::kMaxRows); }},
    OptionSpec{
        "--columns", true,
        [](PcOptions& o, auto n, auto v) { o.columns = Count(n, v, 1, pc::bios::kMaxColumns); }},
    OptionSpec{"--mode", true,
               [](PcOptions& o, auto n, auto v) {
                 o.config.videoMode = VideoMode(n, v);
                 o.videoModeGiven = true;
               }},
    OptionSpec{"--no-ansi", false, [](PcOptions& o, auto, auto) { o.config.ansiDriver = false; }},
    OptionSpec{"--lf-as-crlf", false, [](PcOptions& o, auto, auto) { o.config.lfAsCrLf = true; }},
    OptionSpec{"--bright-backgrounds", false,
               [](PcOptions& o, auto, auto) { o.brightBackgrounds = true; }},
    OptionSpec{"--bps", true,
               [](PcOptions& o, auto n, auto v) {
                 o.bitsPerSecond = static_cast<uint32_t>(Count(n, v, 0, 1'000'000'000));
               }},
    OptionSpec{"--start-screen", true,
               [](PcOptions& o, auto, auto v) { o.startScreen = std::string(v); }},
    OptionSpec{"--cursor", true,
               [](PcOptions& o, auto n, auto v) { o.cursor = CursorPlace(n, v); }},
    OptionSpec{"--stdout", true,
               [](PcOptions& o, auto n, auto v) { o.stdoutFile = NonEmpty(n, v, "a file name"); }},
    OptionSpec{"--snapshot", true, Snapshot},
    OptionSpec{"--out", true,
               [](PcOptions& o, auto n, auto v) { o.outFolder = NonEmpty(n, v, "a folder"); }},
    OptionSpec{"--cell-width", true, CellWidth},
    OptionSpec{"--font", true,
               [](PcOptions& o, auto n, auto v) { o.font = NonEmpty(n, v, "a font file"); }},
    OptionSpec{"--sauce", false, [](PcOptions& o, auto, auto) { o.sauce = true; }},
    OptionSpec{"--sauce-info", true,
               [](PcOptions& o, auto n, auto v) { o.sauceInfo = NonEmpty(n, v, "a file name"); }},
    OptionSpec{"--fail-open", true,
               [](PcOptions& o, auto n, auto v) { o.config.faults.openAt = Ordinal(n, v); }},
    OptionSpec{"--fail-read", true,
               [](PcOptions& o, auto n, auto v) { o.config.faults.readAt = Ordinal(n, v); }},
    OptionSpec{"--fail-write", true,
               [](PcOptions& o, auto n, auto v) { o.config.faults.outputWriteAt = Ordinal(n, v); }},
    OptionSpec{"--files", true,
               [](PcOptions& o, auto, auto v) { o.config.filesFolder = std::string(v); }},
};

const OptionSpec& Find(std::string_view name, std::string_view arg) {
  auto found = std::find_if(kOptions.begin(), kOptions.end(),
                            [&](const OptionSpec& spec) { return spec.name == name; });
  if (found == kOptions.end()) {
    throw UsageError{"unknown option '" + std::string(arg) +
                     "' (a DOS argument that starts with - goes after --)"};
  }
  return *found;
}

}  // namespace

size_t ParseOptions(std::span<const std::string> args, PcOptions& options) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--") return i + 1;
    if (arg.size() < 2 || arg[0] != '-') break;
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    if (const size_t equals = arg.find('=');
        arg.starts_with("--") && equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      inlineValue = arg.substr(equals + 1);
    }
    const OptionSpec& spec = Find(name, arg);
    std::string_view value;
    if (!spec.takesValue) {
      if (inlineValue) throw UsageError{std::string(name) + " takes no value"};
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      throw UsageError{std::string(name) + " needs a value"};
    }
    spec.apply(options, name, value);
  }
  return i;
}

}  // namespace host::options
