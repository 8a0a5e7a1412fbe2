/*
 * Carries console text between a program's text files and the screen and keyboard. Start ties the
 * standard files to a device that sends output to WriteBytes and fills input through ReadLine,
 * which reads with ReadKey and echoes with WriteBytes. The break interrupt only raises a flag;
 * WriteBytes and ReadKey act on it as they finish, so a break takes effect between operations
 * rather than inside one.
 */
#include "pc/crt/crt.h"

#include <algorithm>
#include <utility>

namespace pc::crt {

namespace {
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kSpace = ' ';
constexpr uint8_t kTextMode = 3;
}  // namespace

// Binds a text file to the screen (output) or to the keyboard with line editing (input).
class Crt::TextDevice : public runtime::TextDriver {
 public:
  explicit TextDevice(Crt& crt) : crt_(crt) {}
  bool Open(runtime::Runtime&, runtime::TextFile&) override { return true; }
  void InOut(runtime::Runtime&, runtime::TextFile& file) override {
    if (file.mode == runtime::OpenState::Input) {
      crt_.ReadLine(file);
      return;
    }
    // The buffer is marked empty before the write, so a flush reached from the write hook or break
    // handler repeats nothing.
    uint16_t count = std::exchange(file.bufPos, uint16_t{0});
    crt_.WriteBytes(file.buffer, count);
  }
  void Flush(runtime::Runtime& runtime, runtime::TextFile& file) override {
    if (file.mode == runtime::OpenState::Output) InOut(runtime, file);
  }
  void Close(runtime::Runtime&, runtime::TextFile&) override {}

 private:
  Crt& crt_;
};

Crt::Crt(bios::Video& video, bios::Keyboard& keyboard, runtime::Runtime& runtime)
    : video_(video),
      keyboard_(keyboard),
      runtime_(runtime),
      device_(std::make_unique<TextDevice>(*this)) {}

Crt::~Crt() = default;

void Crt::Start() {
  if (!bios::IsTextMode(video_.Mode())) video_.SetMode(kTextMode);
  // Masking bit 7 drops blink: 0x9F on screen gives 0x1F.
  textAttr_ = video_.At(video_.CursorRow(), video_.CursorColumn()).attribute & 0x7F;
  for (runtime::TextFile* file : {&runtime_.Input(), &runtime_.Output()}) {
    runtime::OpenState mode =
        file == &runtime_.Input() ? runtime::OpenState::Input : runtime::OpenState::Output;
    runtime_.Assign(*file, "");
    // The files keep a bare pointer to a device this object owns, so they must not be used after
    // it is destroyed.
    file->driver = device_.get();
    file->mode = mode;
  }
  runtime_.SetIntVec(0x1B, dos::MakeVector([this](dos::Registers&) { breakPending_ = true; }));
}

void Crt::LineFeed(int& row) {
  if (row + 1 < video_.Rows()) {
    ++row;
  } else {
    video_.ScrollUp(bios::Cell{' ', textAttr_});
  }
}

// The bytes before the first line end, of at most `limit`.
size_t Crt::GlyphRun(const uint8_t* bytes, size_t limit) {
  size_t run = 0;
  while (run < limit && bytes[run] != kCarriageReturn && bytes[run] != kLineFeed) ++run;
  return run;
}

void Crt::WriteBytes(const uint8_t* bytes, size_t count) {
  int row = video_.CursorRow();
  int column = video_.CursorColumn();
  const int columns = video_.Columns();
  size_t i = 0;
  while (i < count) {
    if (bytes[i] == kCarriageReturn) {
      column = 0;
      ++i;
    } else if (bytes[i] == kLineFeed) {
      LineFeed(row);
      ++i;
    } else {
      // Glyphs go in runs up to the row's end, each run one write of the screen.
      size_t run = GlyphRun(bytes + i, std::min(count - i, static_cast<size_t>(columns - column)));
      // Column is below columns here, so the run holds at least one byte and the loop advances.
      // From column 78 of 80, three glyphs go as two, a wrap, then one at column 0.
      video_.PutRun(row, column, {bytes + i, run}, textAttr_);
      i += run;
      column += static_cast<int>(run);
      if (column == columns) {
        column = 0;
        LineFeed(row);
      }
    }
  }
  // Stored before the break check, whose own WriteBytes call starts from this cursor.
  video_.SetCursor(row, column);
  if (writeHook_) writeHook_();
  CheckBreak();
}

void Crt::ClrScr() {
  video_.Fill(bios::Cell{' ', textAttr_});
  video_.SetCursor(0, 0);
}

uint8_t Crt::ReadKey() {
  uint8_t code;
  if (pendingScan_ != 0) {
    code = std::exchange(pendingScan_, uint8_t{0});
  } else {
    bios::Key key = keyboard_.Read();
    code = key.character;
    // A key with scan 72 and no character returns 0 now and 72 on the next call.
    if (code == 0) pendingScan_ = key.scan;
  }
  CheckBreak();
  return code;
}

// A pending break empties the type-ahead, shows ^C and ends the program through the
// runtime's Ctrl-C handler.
void Crt::CheckBreak() {
  if (!breakPending_ || breaking_) return;
  breakPending_ = false;
  // WriteBytes below ends in this same check, so the flag stops recursion; if Intr throws, it
  // stays set and later writes start no second break.
  breaking_ = true;
  keyboard_.Flush();
  const uint8_t caret[] = {'^', 'C', kCarriageReturn, kLineFeed};
  WriteBytes(caret, sizeof caret);
  dos::Registers regs;
  runtime_.Intr(0x23, regs);
  breaking_ = false;
}

void Crt::EraseBehindCursor() {
  int row = video_.CursorRow();
  int column = video_.CursorColumn();
  if (column == 0) return;
  video_.SetCursor(row, column - 1);
  WriteBytes(&kSpace, 1);
  video_.SetCursor(row, column - 1);
}

// The console's line input: keys are echoed, Backspace takes one back, Enter ends the line.
void Crt::ReadLine(runtime::TextFile& file) {
  uint16_t length = 0;
  // Two bytes stay free for the CR and LF added at the end; keys beyond the room are dropped
  // without echo.
  const uint16_t room = runtime::kTextBufferSize - 2;
  for (;;) {
    uint8_t key = ReadKey();
    if (key == kCarriageReturn) break;
    if (key == 0) {
      ReadKey();
    } else if (key == kBackspace) {
      if (length == 0) continue;
      --length;
      EraseBehindCursor();
    } else if (length < room) {
      file.buffer[length++] = key;
      WriteBytes(&key, 1);
    }
  }
  const uint8_t lineEnd[] = {kCarriageReturn, kLineFeed};
  WriteBytes(lineEnd, sizeof lineEnd);
  file.buffer[length++] = kCarriageReturn;
  file.buffer[length++] = kLineFeed;
  file.bufPos = 0;
  file.bufEnd = length;
}

}  // namespace pc::crt
