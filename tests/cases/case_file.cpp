/*
 * Turns the text of a case file into ScreenCase values, or into one error message with the file's
 * name. Reader::Read feeds the text line by line to Line, which gives it to the open screen block
 * or looks its first word up in kKeywords and calls that handler. Handlers fill the defaults
 * before the first case and the current draft after it. An expectation marks the pending
 * checkpoint; the next input or `pc` line, the next case or the end of the text closes it, and
 * only then are its screens built and its settings checked. Every refusal is thrown as a CaseError
 * and caught in Read.
 */
#include "case_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>

#include "byte_escapes.h"
#include "case_run.h"
#include "host/options/pc_options.h"
#include "pc/bios/video.h"
#include "screen_block.h"

namespace vuepage::cases {
namespace {

using Result = host::script::Parsed<std::vector<ScreenCase>>;

// Thrown by the handlers and checks without a position; Read puts the file and the current line in
// front of the message.
struct CaseError {
  std::string message;
};

// A case as it is read: its settings so far, and the checkpoint being written, its screens
// still as written, since their size is known only once the checkpoint is.
struct Draft {
  ScreenCase screenCase;
  // Used in the file's defaults only. A case collects its words in pending.words, where StartCase
  // copies these.
  PcWords words;
  // Kept from one checkpoint to the next, unlike `screen`, which FinishCheckpoint clears.
  std::optional<ScreenBlock> start;
  Checkpoint pending;
  std::optional<ScreenBlock> screen;
  bool expecting = false;  // the pending checkpoint has an expectation
  bool moreInput = false;  // input or settings came after the last checkpoint
};

class Reader;
using Handler = void (*)(Reader&, std::string_view value);

struct Keyword {
  std::string_view name;
  bool inHeader;  // a setting every case of the file takes
  Handler handler;
};

// The whole value must be digits of the base, so "12x" is refused because parsing stops before the
// x, and "0x1F" is refused in base 16 for the same reason. An empty or overflowing value is
// refused as well.
template <typename T>
T Number(std::string_view value, T low, T high, int base = 10) {
  T number{};
  auto parsed = std::from_chars(value.data(), value.data() + value.size(), number, base);
  if (value.empty() || parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() ||
      number < low || number > high) {
    throw CaseError{"'" + std::string(value) + "' is not a number from " + std::to_string(low) +
                    " to " + std::to_string(high)};
  }
  return number;
}

// The word before the first blank, and the rest.
std::pair<std::string_view, std::string_view> FirstWord(std::string_view text) {
  // Only one blank is dropped, so further blanks stay at the front of the rest. A row's text can
  // therefore begin with blanks, while a doubled blank between numbers leaves an empty word that
  // Number refuses.
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {text, {}};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

std::string Bytes(std::string_view value) {
  auto bytes = DecodeBytes(value);
  if (!bytes) throw CaseError{bytes.error};
  return std::move(*bytes.value);
}

// Adds bytes to a case's input or expected output, within kMaxCaseBytes.
void Append(std::string& to, const std::string& bytes) {
  // The size is checked before adding, so a refused line changes nothing; exactly kMaxCaseBytes is
  // still accepted.
  if (to.size() + bytes.size() > kMaxCaseBytes) {
    throw CaseError{"more than " + std::to_string(kMaxCaseBytes) + " bytes in the case"};
  }
  to += bytes;
}

std::string NumberedLines(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) {
    // The reader allows at most 9999 lines, and "L9999\r\n" with its terminator takes 8 of the 16
    // bytes.
    char label[16];
    std::snprintf(label, sizeof label, "L%02d\r\n", line);
    text += label;
  }
  return text;
}

// vuepage-pc's words: options, then the DOS arguments when any follow or `--` stands.
void AddWords(PcWords& to, std::string_view text) {
  std::vector<std::string> words;
  size_t taken = 0;
  try {
    words = host::options::SplitOptionWords(text);
    // The scratch options are thrown away. Parsing here finds where the options stop, and makes a
    // bad option fail at its own `pc` line rather than when the checkpoint closes.
    host::options::PcOptions scratch;
    taken = host::options::ParseOptions(words, scratch);
  } catch (const host::options::UsageError& error) {
    throw CaseError{error.message};
  }
  // `taken` counts a closing `--`, which must not be stored among the options. For "--stdout OUT
  // -- X.ANS" it is 3: the first two words become options and X.ANS the only argument.
  const bool dashes = taken > 0 && words[taken - 1] == "--";
  to.options.insert(to.options.end(), words.begin(),
                    words.begin() + static_cast<std::ptrdiff_t>(taken - (dashes ? 1 : 0)));
  // Options add up over several `pc` lines, but arguments replace the earlier ones. A bare `--`
  // gives an argument list that is present and empty, which differs from none.
  if (dashes || taken < words.size()) {
    to.arguments.emplace(words.begin() + static_cast<std::ptrdiff_t>(taken), words.end());
  }
}

// vuepage-pc's options that a case cannot use: those of pictures, files and help, and the
// start screen, which a case writes as its `start` block.
void RefuseUnusedOptions(const host::options::PcOptions& o) {
  const std::pair<bool, std::string_view> refused[] = {
      {o.help, "--help"},
      {o.snapshot.has_value(), "--snapshot"},
      {o.outFolder.has_value(), "--out"},
      {o.startScreen.has_value(), "--start-screen (write a start block)"},
      {o.font.has_value(), "--font"},
      {o.cellWidth.has_value(), "--cell-width"},
      {o.sauce || o.sauceInfo.has_value(), "--sauce"},
      {o.file.has_value(), "--file"},
      {o.config.filesFolder != ".", "--files"},
  };
  for (const auto& [given, name] : refused) {
    if (given) throw CaseError{std::string(name) + " is not a setting of a case"};
  }
}

// The words a driver case may use: the screen's shape and the start cursor.
bool DriverOption(std::string_view word) {
  // Both "--rows=2" and "--rows 2" must pass, so the name is cut at '=' and a word without a
  // leading dash is taken for the value of the option before it.
  const std::string_view name = word.substr(0, word.find('='));
  return !name.starts_with("-") || name == "--rows" || name == "--columns" || name == "--mode" ||
         name == "--cursor";
}

void CheckDriverCheckpoint(const Checkpoint& c) {
  const bool programOnly =
      c.words.arguments || c.exit || c.standardOutput || c.lines ||
      !std::all_of(c.words.options.begin(), c.words.options.end(), DriverOption);
  if (programOnly) {
    throw CaseError{
        "a driver case takes only --rows, --columns, --mode and --cursor, and no exit, stdout "
        "or lines"};
  }
}

void CheckProgramCheckpoint(const Checkpoint& c, const host::options::PcOptions& options) {
  // The exit alone is not enough for a program checkpoint: it is required here, and the test below
  // asks for at least one other expectation.
  if (!c.exit) throw CaseError{"a program checkpoint needs its exit (a code, or waiting)"};
  if (c.standardOutput && !options.stdoutFile) {
    throw CaseError{"stdout is kept only with --stdout FILE"};
  }
  const bool checksMore = c.screen || c.cursor || c.attribute || !c.rows.empty() ||
                          !c.cells.empty() || c.standardOutput || c.lines;
  if (!checksMore) throw CaseError{"the checkpoint checks no screen, stdout or lines"};
}

// The checks that need the whole checkpoint.
void CheckCheckpoint(const Checkpoint& c, Target target) {
  // Parses all the words gathered so far, the file's first and then the case's, because a later
  // `pc` line can change what an earlier one set.
  host::options::PcOptions options;
  try {
    options = OptionsOf(c.words);
  } catch (const host::options::UsageError& error) {
    throw CaseError{error.message};
  }
  RefuseUnusedOptions(options);
  if (target == Target::Driver) {
    CheckDriverCheckpoint(c);
  } else {
    CheckProgramCheckpoint(c, options);
  }
  const auto [columns, rows] = ScreenShape(c.words);
  // --cursor wins over the cursor of the start screen, and without either the cursor starts at
  // 0,0. Counting from 0, "--rows 2 --cursor 2,0" is refused because row 2 is not below 2.
  const auto cursor = options.cursor ? *options.cursor
                      : c.start      ? std::pair{c.start->cursorRow, c.start->cursorColumn}
                                     : std::pair{0, 0};
  if (cursor.first >= rows || cursor.second >= columns) {
    throw CaseError{"the start cursor is off the " + std::to_string(columns) + "x" +
                    std::to_string(rows) + " screen"};
  }
}

// Holds the state of one pass over one file: the line number, the defaults, the current draft and
// the finished cases. Nothing resets it, so each file needs a new Reader.
class Reader {
 public:
  explicit Reader(std::string_view file) : file_(file) {}

  Result Read(std::string_view text);

  Draft& Case(std::string_view keyword) {
    if (!current_) throw CaseError{std::string(keyword) + " belongs to a case"};
    return *current_;
  }
  // Settings or input: after an expectation they begin the next checkpoint.
  Draft* Settings() {
    // Closing the checkpoint replaces `pending`, so this must come before the caller takes a
    // reference into it. Returns null before the first case, where settings belong to the
    // defaults.
    if (current_ && current_->expecting) FinishCheckpoint();
    if (current_) current_->moreInput = true;
    return current_ ? &*current_ : nullptr;
  }
  PcWords& Words() {
    Draft* draft = Settings();
    return draft ? draft->pending.words : defaults_.words;
  }
  Target& TheTarget() { return current_ ? current_->screenCase.target : target_; }
  std::string& Input(std::string_view keyword) {
    // Refuses input outside a case, so the pointer from Settings on the next line is not null.
    Case(keyword);
    return Settings()->pending.input;
  }
  Checkpoint& Expect(std::string_view keyword) {
    Draft& draft = Case(keyword);
    // Only the first expectation sets the line, which then stands for the whole checkpoint in
    // errors and test failures.
    if (!draft.expecting) draft.pending.line = line_;
    draft.expecting = true;
    return draft.pending;
  }
  void StartCase(std::string_view name);
  void OpenStart();
  void OpenScreen() {
    // Marks the checkpoint first, which also ensures that there is a current case to hold the
    // block.
    Expect("screen");
    if (current_->screen) throw CaseError{"a second expected screen in the checkpoint"};
    OpenBlock(current_->screen);
  }

 private:
  // open_ points into the optional itself, so the draft must not be moved or replaced while the
  // block is open. Line keeps to this by passing every line to the block until it ends, so no
  // handler runs in between.
  void OpenBlock(std::optional<ScreenBlock>& block) {
    block.emplace();
    block->opened = line_;
    open_ = &*block;
  }
  void Line(std::string_view text);
  void FinishCheckpoint();
  void FinishCase();
  host::headless::ScreenImage Image(const ScreenBlock& block, const PcWords& words) const;

  std::string file_;
  int line_ = 0;
  Target target_ = Target::Program;
  Draft defaults_;
  std::optional<Draft> current_;
  ScreenBlock* open_ = nullptr;
  std::vector<ScreenCase> cases_;
  std::set<std::string, std::less<>> names_;
};

void Reader::OpenStart() {
  if (!current_) {
    if (defaults_.start) throw CaseError{"a second start screen"};
    OpenBlock(defaults_.start);
    return;
  }
  if (current_->expecting || !current_->screenCase.checkpoints.empty()) {
    throw CaseError{"the start screen comes before the case's first expectation"};
  }
  // A case's own start screen takes the place of the file's.
  if (current_->start && current_->start->opened > current_->screenCase.line) {
    throw CaseError{"a second start screen"};
  }
  OpenBlock(current_->start);
}

void Run(Reader& r, std::string_view value) {
  if (value != "program" && value != "driver") throw CaseError{"run takes program or driver"};
  r.TheTarget() = value == "program" ? Target::Program : Target::Driver;
}

void Exit(Reader& r, std::string_view value) {
  auto& c = r.Expect("exit");
  if (c.exit) throw CaseError{"a second exit in the checkpoint"};
  c.exit = ExitExpectation{};
  // For `waiting` the expectation is present but its code stays empty.
  if (value != "waiting") c.exit->code = Number(value, 0, 255);
}

void CursorAt(Reader& r, std::string_view value) {
  const auto [row, column] = FirstWord(value);
  // The limits are those of the largest screen, since the checkpoint's own shape can still change
  // until it closes.
  r.Expect("cursor").cursor = {Number(row, 0, pc::bios::kMaxRows - 1),
                               Number(column, 0, pc::bios::kMaxColumns - 1)};
}

void RowText(Reader& r, std::string_view value) {
  const auto [row, text] = FirstWord(value);
  r.Expect("row").rows.push_back({Number(row, 0, pc::bios::kMaxRows - 1), std::string(text)});
}

void CellAt(Reader& r, std::string_view value) {
  const auto [row, afterRow] = FirstWord(value);
  const auto [column, afterColumn] = FirstWord(afterRow);
  const auto [glyph, attribute] = FirstWord(afterColumn);
  // The line is split at blanks before the glyph is decoded, so a blank glyph has to be written as
  // an escape such as \x20.
  const std::string character = Bytes(glyph);
  if (character.size() != 1) throw CaseError{"cell takes ROW COL GLYPH HH, the glyph one byte"};
  r.Expect("cell").cells.push_back(
      {Number(row, 0, pc::bios::kMaxRows - 1), Number(column, 0, pc::bios::kMaxColumns - 1),
       static_cast<uint8_t>(character[0]), static_cast<uint8_t>(Number(attribute, 0, 0xFF, 16))});
}

void StandardOutput(Reader& r, std::string_view value) {
  auto& out = r.Expect("stdout").standardOutput;
  // Several `stdout` lines add up to one expected output. Creating the string first makes a line
  // without bytes expect empty output.
  if (!out) out.emplace();
  Append(*out, Bytes(value));
}

// `case` is marked as no header setting, yet Line lets it through before the first case. The upper
// limit of `lines` matches CheckLines, which fills up to 21 lines.
constexpr std::array kKeywords{
    Keyword{"case", false, [](Reader& r, auto name) { r.StartCase(name); }},
    Keyword{"run", true, Run},
    Keyword{"pc", true, [](Reader& r, auto words) { AddWords(r.Words(), words); }},
    Keyword{"start", true, [](Reader& r, auto) { r.OpenStart(); }},
    Keyword{"input", false, [](Reader& r, auto bytes) { Append(r.Input("input"), Bytes(bytes)); }},
    Keyword{"numbered", false,
            [](Reader& r, auto count) {
              Append(r.Input("numbered"), NumberedLines(Number(count, 1, 9999)));
            }},
    Keyword{"screen", false, [](Reader& r, auto) { r.OpenScreen(); }},
    Keyword{"cursor", false, CursorAt},
    Keyword{"attr", false,
            [](Reader& r, auto value) {
              r.Expect("attr").attribute = static_cast<uint8_t>(Number(value, 0, 0xFF, 16));
            }},
    Keyword{"row", false, RowText},
    Keyword{"cell", false, CellAt},
    Keyword{"exit", false, Exit},
    Keyword{"stdout", false, StandardOutput},
    Keyword{"lines", false,
            [](Reader& r, auto count) { r.Expect("lines").lines = Number(count, 0, 21); }},
};

bool ValidName(std::string_view name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

void Reader::StartCase(std::string_view name) {
  // The name is checked before the previous case is finished, so a bad or repeated name is
  // reported ahead of that case's own errors.
  if (!ValidName(name)) throw CaseError{"a case name is 1 to 64 letters, digits and _"};
  if (!names_.insert(std::string(name)).second) {
    throw CaseError{"a second case named " + std::string(name)};
  }
  FinishCase();
  // Copies the start screen along with the rest of the defaults; the words must then be copied
  // into `pending`, where later `pc` lines add to them.
  current_ = defaults_;
  current_->screenCase.file = file_;
  current_->screenCase.name = std::string(name);
  current_->screenCase.line = line_;
  current_->screenCase.target = target_;
  current_->pending.words = defaults_.words;
}

host::headless::ScreenImage Reader::Image(const ScreenBlock& block, const PcWords& words) const {
  std::pair<int, int> shape;
  try {
    shape = ScreenShape(words);
  } catch (const host::options::UsageError& error) {
    throw CaseError{error.message};
  }
  const auto [columns, rows] = shape;
  auto image = block.Image(columns, rows);
  // The block's message begins with its own line number, so only the file name is added. Read
  // recognises that prefix and adds no second position.
  if (!image) throw CaseError{file_ + ":" + image.error};
  return std::move(*image.value);
}

void Reader::FinishCheckpoint() {
  Draft& draft = *current_;
  Checkpoint& c = draft.pending;
  // Errors from here on name the checkpoint's first expectation, not the line that closed it. The
  // current line is put back at the end; after a throw it stays changed, and Read reports it.
  const int caseLine = line_;
  line_ = c.line;
  // Built anew for each checkpoint, as its words may give the screen another shape.
  if (draft.start) c.start = Image(*draft.start, c.words);
  if (draft.screen) c.screen = Image(*draft.screen, c.words);
  CheckCheckpoint(c, draft.screenCase.target);
  // Must be a copy, because the next checkpoint still takes its words and input from `c`. The
  // expectations are not carried over.
  draft.screenCase.checkpoints.push_back(c);
  Checkpoint next;
  next.words = c.words;
  next.input = c.input;
  draft.pending = std::move(next);
  draft.screen.reset();
  draft.expecting = false;
  draft.moreInput = false;
  line_ = caseLine;
}

void Reader::FinishCase() {
  if (!current_) return;
  if (current_->expecting) FinishCheckpoint();
  ScreenCase& c = current_->screenCase;
  if (c.checkpoints.empty()) throw CaseError{"case " + c.name + " checks nothing"};
  // Input or settings that no expectation follows would never be run, so they are refused.
  if (current_->moreInput) {
    throw CaseError{"case " + c.name + " has input or settings after its last expectation"};
  }
  cases_.push_back(std::move(c));
  current_.reset();
}

void Reader::Line(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // In a line of blanks find_first_not_of gives npos, which min turns into the whole length,
  // leaving the text empty.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  // An open block takes each line, blank lines and '#' lines included, before any keyword is
  // looked up.
  if (open_) {
    std::string error;
    if (!open_->Take(line_, text, error)) throw CaseError{error};
    if (open_->ended) open_ = nullptr;
    return;
  }
  if (text.empty() || text.starts_with('#')) return;
  const auto split = FirstWord(text);
  const std::string_view word = split.first;
  const std::string_view value = split.second;
  auto keyword = std::find_if(kKeywords.begin(), kKeywords.end(),
                              [&](const Keyword& k) { return k.name == word; });
  if (keyword == kKeywords.end()) throw CaseError{"unknown word '" + std::string(word) + "'"};
  if (!current_ && !keyword->inHeader && word != "case") {
    throw CaseError{std::string(word) + " belongs to a case"};
  }
  keyword->handler(*this, value);
}

Result Reader::Read(std::string_view text) {
  try {
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      // A last line without a newline still counts; start then moves past the end and the loop
      // stops.
      if (end == std::string_view::npos) end = text.size();
      ++line_;
      Line(text.substr(start, end - start));
      start = end + 1;
    }
    if (open_) {
      // Names the line that opened the block, since the end of the file says little about which
      // screen is unfinished.
      line_ = open_->opened;
      throw CaseError{"the screen has no legend line"};
    }
    // No `case` line follows the last case, so it is finished here.
    FinishCase();
  } catch (const CaseError& error) {
    // A block's own errors carry their line already.
    if (error.message.starts_with(file_ + ":")) return Result::Fail(error.message);
    return Result::Fail(file_ + ":" + std::to_string(line_) + ": " + error.message);
  }
  if (cases_.empty()) return Result::Fail(file_ + ": no cases");
  return Result::Ok(std::move(cases_));
}

}  // namespace

std::pair<int, int> ScreenShape(const PcWords& words) {
  auto options = OptionsOf(words);
  host::options::SetHeadlessScreen(options);
  return host::options::HeadlessScreenShape(options);
}

Result ParseCaseFile(std::string_view text, std::string_view file) {
  // The reader is a temporary, and the result owns its cases, so nothing refers to it afterwards.
  return Reader(file).Read(text);
}

Result ReadCaseFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result::Fail(name + ": cannot be read");
  std::string text;
  // Asking for one byte more than the limit tells a file of exactly 4194304 bytes, which is
  // accepted, from a larger one, without reading all of the larger one.
  text.resize(kMaxCaseFileBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxCaseFileBytes) return Result::Fail(name + ": larger than 4 MB");
  return ParseCaseFile(text, name);
}

}  // namespace vuepage::cases
