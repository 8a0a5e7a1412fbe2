/*
 * Reads command-line options into PcOptions by way of one table. ParseOptions separates each name
 * from its value, Find looks the name up in kOptions, and the entry's `apply` checks and stores
 * the value. Some settings go straight into the machine's `config`; others wait in PcOptions for a
 * later step, such as SetHeadlessStart, that needs to know whether they were given. Options are
 * applied as they are met, so a repeated one generally replaces the earlier value, and a
 * UsageError leaves those before it applied.
 */
#include "host/options/pc_options.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "host/script/snapshot_forms.h"
#include "option_values.h"
#include "pc/bios/video.h"

namespace host::options {
namespace {

using Apply = void (*)(PcOptions&, std::string_view name, std::string_view value);

// `apply` is a plain function pointer, so a lambda in the table must capture nothing. Where
// `takesValue` is false it is called with an empty value.
struct OptionEntry {
  std::string_view name;
  bool takesValue;
  Apply apply;
};

// Catches a value that was given but is empty, as in "--out=". `what` ends the message: "--out
// needs a folder".
std::string NonEmpty(std::string_view name, std::string_view value, std::string_view what) {
  if (value.empty()) throw UsageError{std::string(name) + " needs " + std::string(what)};
  return std::string(value);
}

// Unlike the other options this one adds up: a second --type-ahead puts its keys after those of
// the first. KeyList also serves lists that may hold BREAK, so BREAK has to be refused here.
void TypeAhead(PcOptions& options, std::string_view name, std::string_view value) {
  for (const auto& key : KeyList(name, value)) {
    if (key.isBreak) {
      throw UsageError{std::string(name) + ": BREAK is not a key code (use --break-after 1)"};
    }
    options.config.typeAhead.push_back(key.key);
  }
}

void BreakAfter(PcOptions& options, std::string_view name, std::string_view value) {
  options.config.breakAfterOutput = ByteCount(name, value);
  // --ctrl-c-after accepts 0, but here 1 is the least, which is why the message in TypeAhead
  // suggests "--break-after 1".
  if (*options.config.breakAfterOutput == 0u)
    throw UsageError{std::string(name) + ": at least 1 byte"};
}

void CellWidth(PcOptions& options, std::string_view name, std::string_view value) {
  if (value != "8" && value != "9") {
    throw UsageError{std::string(name) + " takes 8 or 9, not '" + std::string(value) + "'"};
  }
  // The value is known to be one character, "8" or "9", so taking off '0' gives the number; "08"
  // was refused above.
  options.cellWidth = value[0] - '0';
}

void Snapshot(PcOptions& options, std::string_view name, std::string_view value) {
  // The name is looked up only to refuse a bad one before anything runs; the text itself is what
  // is kept.
  if (!host::script::SnapshotFormatNamed(value)) {
    throw UsageError{std::string(name) + " takes text, cells, ansi, html or png, not '" +
                     std::string(value) + "'"};
  }
  options.snapshot = std::string(value);
}

void LineEndsOption(PcOptions& options, std::string_view name, std::string_view value) {
  constexpr std::array<std::pair<std::string_view, pc::machine::LineEnds>, 3> kNamed{{
      {"auto", pc::machine::LineEnds::Auto},
      {"dos", pc::machine::LineEnds::Dos},
      {"crlf", pc::machine::LineEnds::CrLf},
  }};
  // The match is exact, so "DOS" in capitals is refused. A new name here must also go into the
  // message below.
  for (const auto& [named, lineEnds] : kNamed) {
    if (value == named) {
      options.config.lineEnds = lineEnds;
      return;
    }
  }
  throw UsageError{std::string(name) + " takes auto, dos or crlf, not '" + std::string(value) +
                   "'"};
}

// Find takes the first entry whose name matches, so names must be unique; otherwise the order is
// free. An entry that takes a value receives the name as well, for use in its error messages.
constexpr std::array kOptions{
    OptionEntry{"--help", false, [](PcOptions& options, auto, auto) { options.help = true; }},
    OptionEntry{"-h", false, [](PcOptions& options, auto, auto) { options.help = true; }},
    OptionEntry{"--keys", true,
                [](PcOptions& options, auto, auto value) { options.keys = std::string(value); }},
    OptionEntry{"--type-ahead", true, TypeAhead},
    OptionEntry{"--ctrl-c-after", true,
                [](PcOptions& options, auto name, auto value) {
                  options.config.ctrlCAfterOutput = ByteCount(name, value);
                }},
    OptionEntry{"--break-after", true, BreakAfter},
    OptionEntry{"--rows", true,
                [](PcOptions& options, auto name, auto value) {
                  // Kept apart from `config`, whose row count has a value either way and could not
                  // show that the user chose it.
                  options.rows = Count(name, value, 1, pc::bios::kMaxRows);
                }},
    OptionEntry{"--columns", true,
                [](PcOptions& options, auto name, auto value) {
                  options.columns = Count(name, value, 1, pc::bios::kMaxColumns);
                }},
    OptionEntry{"--mode", true,
                [](PcOptions& options, auto name, auto value) {
                  options.config.videoMode = VideoMode(name, value);
                  // The mode in `config` cannot tell a default from a choice, so the flag records
                  // that --mode decided it.
                  options.videoModeGiven = true;
                }},
    OptionEntry{"--no-ansi", false,
                [](PcOptions& options, auto, auto) { options.config.ansiDriver = false; }},
    OptionEntry{"--line-ends", true, LineEndsOption},
    OptionEntry{"--lf-as-crlf", false,
                [](PcOptions& options, auto, auto) {
                  // The same field as --line-ends sets, so whichever of the two comes last wins.
                  options.config.lineEnds = pc::machine::LineEnds::CrLf;
                }},
    OptionEntry{"--bright-backgrounds", false,
                [](PcOptions& options, auto, auto) { options.brightBackgrounds = true; }},
    OptionEntry{"--bps", true,
                [](PcOptions& options, auto name, auto value) {
                  // The upper bound fits both int and uint32_t, so the cast keeps the value; 0 is
                  // accepted too.
                  options.bitsPerSecond =
                      static_cast<uint32_t>(Count(name, value, 0, 1'000'000'000));
                }},
    OptionEntry{
        "--start-screen", true,
        [](PcOptions& options, auto, auto value) { options.startScreen = std::string(value); }},
    OptionEntry{"--cursor", true,
                [](PcOptions& options, auto name, auto value) {
                  // Only the form is checked here. Whether the place is on the screen waits for
                  // SetHeadlessStart, since a later option may still change the size.
                  options.cursor = CursorPlace(name, value);
                }},
    OptionEntry{"--stdout", true,
                [](PcOptions& options, auto name, auto value) {
                  options.stdoutFile = NonEmpty(name, value, "a file name");
                }},
    OptionEntry{"--snapshot", true, Snapshot},
    OptionEntry{"--out", true,
                [](PcOptions& options, auto name, auto value) {
                  options.outFolder = NonEmpty(name, value, "a folder");
                }},
    OptionEntry{"--cell-width", true, CellWidth},
    OptionEntry{"--font", true,
                [](PcOptions& options, auto name, auto value) {
                  options.font = NonEmpty(name, value, "a font file");
                }},
    OptionEntry{"--sauce", false, [](PcOptions& options, auto, auto) { options.sauce = true; }},
    OptionEntry{"--whole", false, [](PcOptions& options, auto, auto) { options.whole = true; }},
    OptionEntry{"--sauce-info", true,
                [](PcOptions& options, auto name, auto value) {
                  options.sauceInfo = NonEmpty(name, value, "a file name");
                }},
    OptionEntry{"--fail-open", true,
                [](PcOptions& options, auto name, auto value) {
                  // Faults are counted from 1, so Ordinal refuses 0.
                  options.config.faults.openAt = Ordinal(name, value);
                }},
    OptionEntry{"--fail-read", true,
                [](PcOptions& options, auto name, auto value) {
                  options.config.faults.readAt = Ordinal(name, value);
                }},
    OptionEntry{"--fail-write", true,
                [](PcOptions& options, auto name, auto value) {
                  options.config.faults.outputWriteAt = Ordinal(name, value);
                }},
    OptionEntry{"--file", true,
                [](PcOptions& options, auto name, auto value) {
                  options.file = NonEmpty(name, value, "a path");
                }},
    OptionEntry{"--gallery", true,
                [](PcOptions& options, auto name, auto value) {
                  options.gallery = NonEmpty(name, value, "a folder");
                }},
    OptionEntry{"--jobs", true,
                [](PcOptions& options, auto name, auto value) {
                  options.jobs = Count(name, value, 1, 1024);
                }},
    OptionEntry{"--files", true,
                [](PcOptions& options, auto, auto value) {
                  options.config.filesFolder = std::string(value);
                }},
};

// `name` is the part before any "=", used for the search; `arg` is the full argument, so that the
// message quotes what the user typed. The result refers into the constant table and stays valid.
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
    // The "--" itself counts as taken: for {"--rows", "30", "--", "-x"} the result is 3, and "-x"
    // is left as a DOS argument.
    if (arg == "--") return i + 1;
    // An empty argument or a lone "-" is no option and ends the options like any other plain word.
    if (arg.size() < 2 || arg[0] != '-') break;
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Only the first "=" splits, so "--stdout=a=b" has the value "a=b". Short names are not split:
    // "-h=1" is looked up whole and refused as unknown.
    if (const size_t equals = arg.find('=');
        arg.starts_with("--") && equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      inlineValue = arg.substr(equals + 1);
    }
    const OptionEntry& entry = Find(name, arg);
    std::string_view value;
    if (!entry.takesValue) {
      // Tests for presence, not content, so even "--help=" is refused.
      if (inlineValue) throw UsageError{std::string(name) + " takes no value"};
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, a leading dash or "--" included. Moving
      // `i` here keeps the loop from reading it again as an option.
      value = args[++i];
    } else {
      throw UsageError{std::string(name) + " needs a value"};
    }
    entry.apply(options, name, value);
  }
  // Counts values as well as names: {"--rows", "30", "ART.ANS"} gives 2, the index of the first
  // argument left for the caller.
  return i;
}

}  // namespace host::options
