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

struct OptionEntry {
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
    OptionEntry{"--help", false, [](PcOptions& o, auto, auto) { o.help = true; }},
    OptionEntry{"-h", false, [](PcOptions& o, auto, auto) { o.help = true; }},
    OptionEntry{"--keys", true, [](PcOptions& o, auto, auto v) { o.keys = std::string(v); }},
    OptionEntry{"--type-ahead", true, TypeAhead},
    OptionEntry{"--ctrl-c-after", true,
                [](PcOptions& o, auto n, auto v) { o.config.ctrlCAfterOutput = ByteCount(n, v); }},
    OptionEntry{"--break-after", true, BreakAfter},
    OptionEntry{"--rows", true,
                [](PcOptions& o, auto n, auto v) { o.rows = Count(n, v, 1, pc::bios::kMaxRows); }},
    OptionEntry{
        "--columns", true,
        [](PcOptions& o, auto n, auto v) { o.columns = Count(n, v, 1, pc::bios::kMaxColumns); }},
    OptionEntry{"--mode", true,
                [](PcOptions& o, auto n, auto v) {
                  o.config.videoMode = VideoMode(n, v);
                  o.videoModeGiven = true;
                }},
    OptionEntry{"--no-ansi", false, [](PcOptions& o, auto, auto) { o.config.ansiDriver = false; }},
    OptionEntry{"--lf-as-crlf", false, [](PcOptions& o, auto, auto) { o.config.lfAsCrLf = true; }},
    OptionEntry{"--bright-backgrounds", false,
                [](PcOptions& o, auto, auto) { o.brightBackgrounds = true; }},
    OptionEntry{"--bps", true,
                [](PcOptions& o, auto n, auto v) {
                  o.bitsPerSecond = static_cast<uint32_t>(Count(n, v, 0, 1'000'000'000));
                }},
    OptionEntry{"--start-screen", true,
                [](PcOptions& o, auto, auto v) { o.startScreen = std::string(v); }},
    OptionEntry{"--cursor", true,
                [](PcOptions& o, auto n, auto v) { o.cursor = CursorPlace(n, v); }},
    OptionEntry{"--stdout", true,
                [](PcOptions& o, auto n, auto v) { o.stdoutFile = NonEmpty(n, v, "a file name"); }},
    OptionEntry{"--snapshot", true, Snapshot},
    OptionEntry{"--out", true,
                [](PcOptions& o, auto n, auto v) { o.outFolder = NonEmpty(n, v, "a folder"); }},
    OptionEntry{"--cell-width", true, CellWidth},
    OptionEntry{"--font", true,
                [](PcOptions& o, auto n, auto v) { o.font = NonEmpty(n, v, "a font file"); }},
    OptionEntry{"--sauce", false, [](PcOptions& o, auto, auto) { o.sauce = true; }},
    OptionEntry{"--sauce-info", true,
                [](PcOptions& o, auto n, auto v) { o.sauceInfo = NonEmpty(n, v, "a file name"); }},
    OptionEntry{"--fail-open", true,
                [](PcOptions& o, auto n, auto v) { o.config.faults.openAt = Ordinal(n, v); }},
    OptionEntry{"--fail-read", true,
                [](PcOptions& o, auto n, auto v) { o.config.faults.readAt = Ordinal(n, v); }},
    OptionEntry{
        "--fail-write", true,
        [](PcOptions& o, auto n, auto v) { o.config.faults.outputWriteAt = Ordinal(n, v); }},
    OptionEntry{"--gallery", true,
                [](PcOptions& o, auto n, auto v) { o.gallery = NonEmpty(n, v, "a folder"); }},
    OptionEntry{"--jobs", true,
                [](PcOptions& o, auto n, auto v) { o.jobs = Count(n, v, 1, 1024); }},
    OptionEntry{"--files", true,
                [](PcOptions& o, auto, auto v) { o.config.filesFolder = std::string(v); }},
};

const OptionEntry& Find(std::string_view name, std::string_view arg) {
  auto found = std::find_if(kOptions.begin(), kOptions.end(),
                            [&](const OptionEntry& each) { return each.name == name; });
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
    const OptionEntry& entry = Find(name, arg);
    std::string_view value;
    if (!entry.takesValue) {
      if (inlineValue) throw UsageError{std::string(name) + " takes no value"};
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      throw UsageError{std::string(name) + " needs a value"};
    }
    entry.apply(options, name, value);
  }
  return i;
}

}  // namespace host::options
