#include "case_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>

#include "byte_escapes.h"
#include "host/script/key_names.h"
#include "pc/bios/video.h"
#include "screen_block.h"

namespace vuepage::cases {
namespace {

using Result = host::script::Parsed<std::vector<ScreenCase>>;

struct CaseError {
  std::string message;
};

// Settings with the screens still as written: their size is known only once the case is.
struct Draft {
  Settings settings;
  std::optional<ScreenBlock> start;
  ScreenCase screenCase;
  std::optional<ScreenBlock> screen;
};

class Reader;
using Handler = void (*)(Reader&, std::string_view value);

struct Keyword {
  std::string_view name;
  bool inHeader;  // a setting every case of the file takes
  Handler handler;
};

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

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (size_t at = text.find_first_not_of(' '); at != std::string_view::npos;) {
    const size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = text.find_first_not_of(' ', end);
  }
  return words;
}

std::string Bytes(std::string_view value) {
  auto bytes = DecodeBytes(value);
  if (!bytes) throw CaseError{bytes.error};
  return std::move(*bytes.value);
}

// Adds bytes to a case's input or expected output, within kMaxCaseBytes.
void Append(std::string& to, const std::string& bytes) {
  if (to.size() + bytes.size() > kMaxCaseBytes) {
    throw CaseError{"more than " + std::to_string(kMaxCaseBytes) + " bytes in the case"};
  }
  to += bytes;
}

std::vector<pc::machine::ScriptKey> Keys(std::string_view value) {
  auto keys = host::script::ParseKeyList(value);
  if (!keys) throw CaseError{keys.error};
  return std::move(*keys.value);
}

bool OnOff(std::string_view value) {
  if (value != "on" && value != "off") throw CaseError{"takes on or off"};
  return value == "on";
}

std::string NumberedLines(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) {
    char label[16];
    std::snprintf(label, sizeof label, "L%02d\r\n", line);
    text += label;
  }
  return text;
}

class Reader {
 public:
  explicit Reader(std::string_view file) : file_(file) {}

  Result Read(std::string_view text);

  Settings& TheSettings() { return current_ ? current_->settings : defaults_.settings; }
  Draft& Case(std::string_view keyword) {
    if (!current_) throw CaseError{std::string(keyword) + " belongs to a case"};
    return *current_;
  }
  void StartCase(std::string_view name);
  void OpenBlock(bool start) {
    if (!current_ && !start) throw CaseError{"screen belongs to a case"};
    auto& block = start ? (current_ ? current_->start : defaults_.start) : current_->screen;
    // A case's own start screen takes the place of the file's.
    const bool fromHeader = current_ && start && block && block->opened < current_->screenCase.line;
    if (block && !fromHeader) {
      throw CaseError{start ? "a second start screen" : "a second expected screen"};
    }
    block.emplace();
    block->opened = line_;
    open_ = &*block;
  }

 private:
  void Line(std::string_view text);
  void FinishCase();
  host::headless::ScreenImage Image(const ScreenBlock& block, const Settings& settings) const;

  std::string file_;
  int line_ = 0;
  Draft defaults_;
  std::optional<Draft> current_;
  ScreenBlock* open_ = nullptr;
  std::vector<ScreenCase> cases_;
  std::set<std::string, std::less<>> names_;
};

void Run(Reader& r, std::string_view value) {
  if (value != "program" && value != "driver") throw CaseError{"run takes program or driver"};
  r.TheSettings().target = value == "program" ? Target::Program : Target::Driver;
}

void Cursor(Reader& r, std::string_view value) {
  const size_t comma = value.find(',');
  if (comma == std::string_view::npos) throw CaseError{"cursor takes ROW,COL"};
  r.TheSettings().cursor = {Number(value.substr(0, comma), 0, pc::bios::kMaxRows - 1),
                            Number(value.substr(comma + 1), 0, pc::bios::kMaxColumns - 1)};
}

void Arguments(Reader& r, std::string_view value) {
  r.TheSettings().arguments = Words(value);
}

void TypeAhead(Reader& r, std::string_view value) {
  auto& ring = r.TheSettings().typeAhead;
  ring.clear();
  for (const auto& key : Keys(value)) {
    if (key.isBreak) throw CaseError{"BREAK is the break key, not a key to type ahead"};
    ring.push_back(key.key);
  }
}

void Exit(Reader& r, std::string_view value) {
  auto& c = r.Case("exit").screenCase;
  if (c.exit) throw CaseError{"a second exit"};
  c.exit = ExitExpectation{};
  if (value != "waiting") c.exit->code = Number(value, 0, 255);
}

constexpr std::array kKeywords{
    Keyword{"case", false, [](Reader& r, auto v) { r.StartCase(v); }},
    Keyword{"run", true, Run},
    Keyword{"rows", true,
            [](Reader& r, auto v) { r.TheSettings().rows = Number(v, 1, pc::bios::kMaxRows); }},
    Keyword{
        "columns", true,
        [](Reader& r, auto v) { r.TheSettings().columns = Number(v, 1, pc::bios::kMaxColumns); }},
    Keyword{"mode", true,
            [](Reader& r, auto v) {
              r.TheSettings().mode = static_cast<uint8_t>(Number(v, 0, 0xFF, 16));
            }},
    Keyword{"driver", true, [](Reader& r, auto v) { r.TheSettings().ansiDriver = OnOff(v); }},
    Keyword{"cursor", true, Cursor},
    Keyword{"start", true, [](Reader& r, auto) { r.OpenBlock(true); }},
    Keyword{"args", true, Arguments},
    Keyword{"keys", true, [](Reader& r, auto v) { r.TheSettings().keys = Keys(v); }},
    Keyword{"type-ahead", true, TypeAhead},
    Keyword{
        "ctrl-c-after", true,
        [](Reader& r, auto v) { r.TheSettings().ctrlCAfter = Number<uint64_t>(v, 0, 1 << 30); }},
    Keyword{
        "break-after", true,
        [](Reader& r, auto v) { r.TheSettings().breakAfter = Number<uint64_t>(v, 1, 1 << 30); }},
    Keyword{"redirect", true,
            [](Reader& r, auto v) {
              if (!v.empty()) throw CaseError{"redirect takes no value"};
              r.TheSettings().redirect = true;
            }},
    Keyword{"input", false,
            [](Reader& r, auto v) { Append(r.Case("input").screenCase.input, Bytes(v)); }},
    Keyword{"numbered", false,
            [](Reader& r, auto v) {
              Append(r.Case("numbered").screenCase.input, NumberedLines(Number(v, 1, 9999)));
            }},
    Keyword{"screen", false, [](Reader& r, auto) { r.OpenBlock(false); }},
    Keyword{"exit", false, Exit},
    Keyword{"stdout", false,
            [](Reader& r, auto v) {
              auto& out = r.Case("stdout").screenCase.standardOutput;
              if (!out) out.emplace();
              Append(*out, Bytes(v));
            }},
};

bool ValidName(std::string_view name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

void Reader::StartCase(std::string_view name) {
  if (!ValidName(name)) throw CaseError{"a case name is 1 to 64 letters, digits and _"};
  if (!names_.insert(std::string(name)).second) {
    throw CaseError{"a second case named " + std::string(name)};
  }
  FinishCase();
  current_ = defaults_;
  current_->screenCase.file = file_;
  current_->screenCase.name = std::string(name);
  current_->screenCase.line = line_;
}

host::headless::ScreenImage Reader::Image(const ScreenBlock& block,
                                          const Settings& settings) const {
  const auto [columns, rows] = ScreenShape(settings);
  auto image = block.Image(columns, rows);
  if (!image) throw CaseError{file_ + ":" + image.error};
  return std::move(*image.value);
}

// The checks that need the whole case.
void Check(const ScreenCase& c) {
  const Settings& s = c.settings;
  if (s.target == Target::Driver) {
    const bool programOnly = !s.ansiDriver || s.arguments || !s.keys.empty() ||
                             !s.typeAhead.empty() || s.ctrlCAfter || s.breakAfter || s.redirect ||
                             c.exit || c.standardOutput;
    if (programOnly) {
      throw CaseError{
          "a driver case takes no driver off, args, keys, type-ahead, breaks, "
          "redirect, exit or stdout"};
    }
    if (!c.screen) throw CaseError{"a driver case needs its expected screen"};
    return;
  }
  if (!c.exit) throw CaseError{"a program case needs its exit (a code, or waiting)"};
  if (c.standardOutput && !s.redirect) throw CaseError{"stdout is kept only with redirect"};
  if (!c.screen && !c.standardOutput) throw CaseError{"the case checks no screen and no stdout"};
}

void Reader::FinishCase() {
  if (!current_) return;
  ScreenCase& c = current_->screenCase;
  c.settings = current_->settings;
  const int caseLine = line_;
  line_ = c.line;
  if (current_->start) {
    c.settings.start = Image(*current_->start, c.settings);
    if (!c.settings.cursor) {
      c.settings.cursor = {c.settings.start->cursorRow, c.settings.start->cursorColumn};
    }
  }
  const auto [columns, rows] = ScreenShape(c.settings);
  if (c.settings.cursor &&
      (c.settings.cursor->first >= rows || c.settings.cursor->second >= columns)) {
    throw CaseError{"the start cursor is off the " + std::to_string(columns) + "x" +
                    std::to_string(rows) + " screen"};
  }
  if (current_->screen) c.screen = Image(*current_->screen, c.settings);
  Check(c);
  cases_.push_back(std::move(c));
  current_.reset();
  line_ = caseLine;
}

void Reader::Line(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  if (open_) {
    std::string error;
    if (!open_->Take(line_, text, error)) throw CaseError{error};
    if (open_->ended) open_ = nullptr;
    return;
  }
  if (text.empty() || text.starts_with('#')) return;
  const size_t blank = text.find(' ');
  const std::string_view word = text.substr(0, blank);
  const std::string_view value = blank == std::string_view::npos ? "" : text.substr(blank + 1);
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
      if (end == std::string_view::npos) end = text.size();
      ++line_;
      Line(text.substr(start, end - start));
      start = end + 1;
    }
    if (open_) {
      line_ = open_->opened;
      throw CaseError{"the screen has no legend line"};
    }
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

std::pair<int, int> ScreenShape(const Settings& settings) {
  const pc::bios::Video shape(settings.columns, settings.rows, settings.mode);
  return {shape.Columns(), shape.Rows()};
}

Result ParseCaseFile(std::string_view text, std::string_view file) {
  return Reader(file).Read(text);
}

Result ReadCaseFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result::Fail(name + ": cannot be read");
  std::string text;
  text.resize(kMaxCaseFileBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxCaseFileBytes) return Result::Fail(name + ": larger than 4 MB");
  return ParseCaseFile(text, name);
}

}  // namespace vuepage::cases
