/*
 * Checks how option text becomes PC settings by three routes: ParseOptions on a list of words,
 * SplitOptionWords on a single string, and TerminalSettings, which takes a string but accepts
 * fewer options. Summary flattens the resulting PcOptions into one line, so a table row can state
 * a whole outcome and an unexpected setting shows up as an extra word. Bad input must end in a
 * UsageError, whose message is mostly compared in full. A new option needs a row in the tables
 * and, for its value to be seen, a line in Summary.
 */
#include "host/options/pc_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::options {
namespace {

// The count in taken covers every word used up, including a separate value and the -- itself, so
// it is also the index of the first DOS argument.
struct ParseCase {
  std::string name;
  std::vector<std::string> args;
  size_t taken;
  std::string check;  // a summary of the settings that the case is about
};

// Prints only what differs from the defaults, in the order of these lines and not of the command
// line: bright backgrounds given before --rows=30 still come out as "rows=30 bright ". Each entry
// ends with a blank, so the expected strings do too.
std::string Summary(const PcOptions& o) {
  std::string s;
  if (o.rows) s += "rows=" + std::to_string(*o.rows) + " ";
  if (!o.config.ansiDriver) s += "no-ansi ";
  // Mode 3 is the default and prints nothing, so a case that gives --mode 3 cannot be told here
  // from one that gives no mode.
  if (o.config.videoMode != 3) s += "mode=" + std::to_string(o.config.videoMode) + " ";
  if (o.keys) s += "keys=" + *o.keys + " ";
  if (o.config.faults.readAt) s += "fail-read=" + std::to_string(*o.config.faults.readAt) + " ";
  if (o.brightBackgrounds) s += "bright ";
  if (o.help) s += "help ";
  if (o.sauce) s += "sauce ";
  if (o.cellWidth) s += "cell-width=" + std::to_string(*o.cellWidth) + " ";
  if (o.font) s += "font=" + *o.font + " ";
  // Only the number of keys is shown: A,F1,ESC gives ahead=3, whatever codes the keys became.
  if (!o.config.typeAhead.empty()) s += "ahead=" + std::to_string(o.config.typeAhead.size()) + " ";
  // Any other value prints nothing, which is how the case with only A.TXT sees that neither of
  // these two was chosen.
  if (o.config.lineEnds == pc::machine::LineEnds::Dos) s += "line-ends=dos ";
  if (o.config.lineEnds == pc::machine::LineEnds::CrLf) s += "line-ends=crlf ";
  if (o.file) s += "file=" + *o.file + " ";
  if (o.bitsPerSecond != 0) s += "bps=" + std::to_string(o.bitsPerSecond) + " ";
  if (o.gallery) s += "gallery=" + *o.gallery + " ";
  if (o.jobs) s += "jobs=" + std::to_string(*o.jobs) + " ";
  return s;
}

class OptionsParse : public testing::TestWithParam<ParseCase> {};

// The settings go into the object passed in, while the return value says where the options
// stopped; a case must get both right.
TEST_P(OptionsParse, TakesTheSettings) {
  PcOptions options;
  const auto& c = GetParam();
  EXPECT_EQ(ParseOptions(c.args, options), c.taken);
  EXPECT_EQ(Summary(options), c.check);
}

// Parsing stops at the first word that is not an option, so after ART.ANS the --rows 5 is left for
// the program and the count is 1. A lone dash is such a word too and is not counted, whereas -- is
// counted and ends the options. A repeated option takes its last value: --line-ends crlf
// --line-ends=dos uses three words and leaves dos.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsParse,
    testing::Values(
        ParseCase{"Nothing", {}, 0, ""},
        ParseCase{
            "StopsAtTheFirstArgument", {"--no-ansi", "ART.ANS", "--rows", "5"}, 1, "no-ansi "},
        ParseCase{"DoubleDashEndsOptions", {"--", "--rows"}, 1, ""},
        ParseCase{"ValueInlineOrNext", {"--rows=30", "--mode", "0x01"}, 3, "rows=30 mode=1 "},
        ParseCase{"LoneDashIsAnArgument", {"-", "x"}, 0, ""},
        ParseCase{"KeysAndFaults",
                  {"--keys", "SPACE,ESC", "--fail-read=2"},
                  3,
                  "keys=SPACE,ESC fail-read=2 "},
        ParseCase{"Flags", {"--bright-backgrounds", "-h"}, 2, "bright help "},
        ParseCase{"TypeAhead", {"--type-ahead", "A,F1,ESC"}, 2, "ahead=3 "},
        ParseCase{"LineEndsAreAutoUnlessGiven", {"A.TXT"}, 0, ""},
        ParseCase{"LfAsCrLf", {"--lf-as-crlf", "A.TXT"}, 1, "line-ends=crlf "},
        ParseCase{"LineEnds", {"--line-ends", "crlf", "--line-ends=dos"}, 3, "line-ends=dos "},
        ParseCase{"File", {"--file", "my art.ans", "X"}, 2, "file=my art.ans "},
        ParseCase{"Picture", {"--cell-width=9", "--font", "a.psf"}, 3, "cell-width=9 font=a.psf "},
        ParseCase{
            "Gallery", {"--gallery", "out", "--jobs=3", "art.zip"}, 3, "gallery=out jobs=3 "}),
    [](const auto& test) { return test.param.name; });

struct ErrorCase {
  std::string name;
  std::vector<std::string> args;
  std::string message;
};

class OptionsRefuse : public testing::TestWithParam<ErrorCase> {};

// FAIL makes accepted input an error; without it, a parse that threw nothing would pass with no
// check made.
TEST_P(OptionsRefuse, SaysWhatIsWrong) {
  PcOptions options;
  try {
    ParseOptions(GetParam().args, options);
    FAIL() << "no usage error";
  } catch (const UsageError& error) {
    EXPECT_EQ(error.message, GetParam().message);
  }
}

// The numbers sit just outside their ranges: 256 rows, job count 0 and ordinal 0, since ordinals
// count from 1. An empty inline value is still a value, so --font= gets a message of its own and
// not the "needs a value" that a bare --rows gets.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsRefuse,
    testing::Values(
        ErrorCase{"Unknown",
                  {"--colour"},
                  "unknown option '--colour' (a DOS argument that starts with - goes after --)"},
        ErrorCase{"MissingValue", {"--rows"}, "--rows needs a value"},
        ErrorCase{"FlagWithValue", {"--no-ansi=1"}, "--no-ansi takes no value"},
        ErrorCase{
            "RowsOutOfRange", {"--rows", "256"}, "--rows takes a number from 1 to 255, not '256'"},
        ErrorCase{"BadMode", {"--mode=123"}, "--mode takes a video mode in hex (00-FF), not '123'"},
        ErrorCase{
            "ZeroOrdinal", {"--fail-open", "0"}, "--fail-open takes a number from 1, not '0'"},
        ErrorCase{"BreakIsNoTypedKey",
                  {"--type-ahead", "BREAK"},
                  "--type-ahead: BREAK is not a key code (use --break-after 1)"},
        ErrorCase{"BadSnapshot",
                  {"--snapshot", "gif"},
                  "--snapshot takes text, cells, ansi, html or png, not 'gif'"},
        ErrorCase{"BadCellWidth", {"--cell-width", "10"}, "--cell-width takes 8 or 9, not '10'"},
        ErrorCase{"EmptyFont", {"--font="}, "--font needs a font file"},
        ErrorCase{"BadCursor", {"--cursor", "3"}, "--cursor takes ROW,COL (0-based), not '3'"},
        ErrorCase{"BadLineEnds",
                  {"--line-ends", "unix"},
                  "--line-ends takes auto, dos or crlf, not 'unix'"},
        ErrorCase{"EmptyFile", {"--file="}, "--file needs a path"},
        ErrorCase{"NoJobs", {"--jobs", "0"}, "--jobs takes a number from 1 to 1024, not '0'"},
        ErrorCase{"EmptyGallery", {"--gallery="}, "--gallery needs a folder"}),
    [](const auto& test) { return test.param.name; });

struct WordsCase {
  std::string name;
  std::string text;
  std::vector<std::string> words;
};

class OptionWords : public testing::TestWithParam<WordsCase> {};

TEST_P(OptionWords, SplitAsAShellWould) {
  EXPECT_EQ(SplitOptionWords(GetParam().text), GetParam().words);
}

// Blanks separate words but never make one, while a pair of quotes makes a word even when empty:
// --stdout '' gives two words, the second empty. Either kind of quote keeps its blanks and is
// itself removed.
INSTANTIATE_TEST_SUITE_P(Cases, OptionWords,
                         testing::Values(WordsCase{"Empty", "", {}},
                                         WordsCase{"Blanks", "  \t ", {}},
                                         WordsCase{"Two", " --rows 30 ", {"--rows", "30"}},
                                         WordsCase{"Quoted",
                                                   "--files 'my art' --keys \"A, B\"",
                                                   {"--files", "my art", "--keys", "A, B"}},
                                         WordsCase{"EmptyQuotes", "--stdout ''", {"--stdout", ""}}),
                         [](const auto& test) { return test.param.name; });

// The rest of the text is not taken as a last word; the message itself is checked in the settings
// table below.
TEST(OptionWords, AnUnclosedQuoteIsAnError) {
  EXPECT_THROW(SplitOptionWords("--files 'art"), UsageError);
}

struct SettingsCase {
  std::string name;
  std::string text;
  std::string check;  // the summary of the settings, or the error message
};

// Success and failure come back as one string, so a single table can hold both kinds of case.
std::string SettingsOutcome(const std::string& text) {
  try {
    return Summary(TerminalSettings(text));
  } catch (const UsageError& error) {
    return error.message;
  }
}

class TerminalSettingsFromText : public testing::TestWithParam<SettingsCase> {};

TEST_P(TerminalSettingsFromText, TakesThePcSettingsOnly) {
  EXPECT_EQ(SettingsOutcome(GetParam().text), GetParam().check);
}

// Several options that ParseOptions takes, such as --file, --keys, --font and --gallery, are
// refused here by name. A bad value or an unknown option keeps the command line's message. A
// leftover word is an error: ParseOptions would stop at ART.ANS and leave it to its caller, but a
// settings text has no program to pass it to.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalSettingsFromText,
    testing::Values(
        SettingsCase{"Empty", "", ""},
        SettingsCase{"MachineSettings", " --bright-backgrounds --lf-as-crlf --rows=30  --bps 2400 ",
                     "rows=30 bright line-ends=crlf bps=2400 "},
        SettingsCase{"LineEnds", "--line-ends dos", "line-ends=dos "},
        SettingsCase{"FileIsAnArgument", "--file a.ans",
                     "--file is not a setting of the PC on the terminal"},
        SettingsCase{"BadValue", "--rows x", "--rows takes a number from 1 to 255, not 'x'"},
        SettingsCase{"Unknown", "--colour",
                     "unknown option '--colour' (a DOS argument that starts with - goes after --)"},
        SettingsCase{"HeadlessOnly", "--keys ESC",
                     "--keys is not a setting of the PC on the terminal"},
        SettingsCase{"Help", "--help", "--help is not a setting of the PC on the terminal"},
        SettingsCase{"PictureOnly", "--font a.psf",
                     "--font is not a setting of the PC on the terminal"},
        SettingsCase{"SauceInfo", "--sauce-info ART.ANS",
                     "--sauce-info is not a setting of the PC on the terminal"},
        SettingsCase{"Sauce", "--sauce", "sauce "},
        SettingsCase{"Gallery", "--gallery out",
                     "--gallery is not a setting of the PC on the terminal"},
        SettingsCase{"WideColumns", "--columns 132",
                     "--columns is not a setting of the PC on the terminal"},
        SettingsCase{"DosArgument", "--no-ansi ART.ANS",
                     "'ART.ANS' is not a setting (DOS arguments go on the command line)"},
        SettingsCase{"UnclosedQuote", "--files 'art", "an unclosed quote in the settings"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace host::options
