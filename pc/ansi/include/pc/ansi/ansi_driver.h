#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "pc/bios/video.h"

namespace pc::ansi {

// The ANSI console driver on DOS's CON output path. DOS hands it one byte at a time; the
// cursor is taken from the BIOS data area before every byte and stored back after it.
class AnsiDriver {
 public:
  explicit AnsiDriver(bios::Video& video);

  // Nearly every byte of real art is a glyph in the text state that does not end a row, a
  // digit, separator or end of a colour's parameters, or the ESC and '[' of a sequence;
  // these are taken inline in DOS's output path, exactly as the state machine would take
  // them, and every other byte goes to the state machine.
  [[gnu::always_inline]] void Write(uint8_t byte) {
    if (!WriteInline(byte)) Step(byte);
  }
  // The leading bytes that Write would take inline, each taken as Write takes it; a run of
  // glyphs in the text state is stored as one. Returns how many were taken: the byte after
  // them needs the state machine, which may call out of the driver.
  size_t WriteRun(std::span<const uint8_t> bytes);

  // The byte taken by the state machine's tables alone, never inline: what Write must do to
  // the screen and the driver, which the paths' fuzz target and corpus test hold it to.
  void WriteByTables(uint8_t byte) { Step(byte); }

  void SetBellHook(std::function<void()> hook) { bellHook_ = std::move(hook); }
  uint8_t Attribute() const { return attribute_; }
  bool LineWrap() const { return lineWrap_; }

 private:
  // Takes the byte when it is one of the inline path's; false leaves it to the state machine.
  [[gnu::always_inline]] bool WriteInline(uint8_t byte) {
    // A local reference, since the cell stores could otherwise alias the member and force
    // its reload.
    bios::Video& video = video_;
    if (byte >= glyphFloor_ && video.CursorBeforeLastColumn()) [[likely]] {
      video.PutAtCursorAndStep({byte, attribute_});
      return true;
    }
    if (state_ == State::Sequence && length_ < kMaxSequenceLength) {
      if (IsDigit(byte)) {
        ++length_;
        Digit(byte);
        return true;
      }
      if (byte == ';') {
        ++length_;
        NextParameter(byte);
        return true;
      }
      if (byte == 'm') {
        ++length_;
        SelectGraphicRendition(byte);
        return true;
      }
    }
    if (byte == kEsc && state_ == State::Text) {
      Escape(byte);
      return true;
    }
    if (byte == '[' && state_ == State::Escape) {
      StartSequence();
      return true;
    }
    return false;
  }
  // The leading glyphs that fit before the last column, in the text state; their count.
  size_t WriteGlyphs(std::span<const uint8_t> bytes);
  // The leading digits and separators of a control sequence, up to its length's limit;
  // their count.
  size_t WriteParameters(std::span<const uint8_t> bytes);

  using Handler = void (AnsiDriver::*)(uint8_t);
  enum class State : uint8_t { Text, Escape, Sequence, QuoteStart, Quoted, Count };

  // Counted from the ESC; past this a sequence ends so a lost terminator cannot swallow a file.
  static constexpr int kMaxSequenceLength = 512;
  static constexpr int kMaxParameters = 256;
  static constexpr uint8_t kEsc = 0x1B;

  static const std::array<Handler, 0x20> kControlHandlers;
  // The byte after ESC, by its value.
  static const std::array<Handler, 0x100> kEscapeHandlers;
  // The bytes of a control sequence (ESC [), by their value.
  static const std::array<Handler, 0x80> kSequenceHandlers;
  static const std::array<Handler, static_cast<size_t>(State::Count)> kStateHandlers;

  static constexpr bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }
  void SetState(State state) {
    state_ = state;
    glyphFloor_ = state == State::Text ? kFirstGlyph : kNoGlyph;
  }
  // The state machine, for every byte the inline path does not take.
  [[gnu::noinline]] void Step(uint8_t byte);

  // Text.
  void Text(uint8_t byte);
  void Glyph(uint8_t byte);
  void CarriageReturn(uint8_t);
  void LineFeed(uint8_t);
  void Backspace(uint8_t);
  void Bell(uint8_t);
  void Escape(uint8_t) {
    SetState(State::Escape);
    length_ = 1;
  }
  void NextRow(int row, int column);

  // Parser states.
  void EscapeState(uint8_t byte);
  void OpenSequence(uint8_t) { StartSequence(); }
  void StartSequence() {
    SetState(State::Sequence);
    length_ = 2;
    last_ = 0;
    parameters_[0] = 0;
    pendingAttribute_ = attribute_;
    pendingExact_ = true;
  }
  void KeepEscape(uint8_t) { length_ = 1; }
  void DropEscape(uint8_t byte) {
    SetState(State::Text);
    Text(byte);
  }
  void SequenceState(uint8_t byte);
  void QuoteStartState(uint8_t byte);
  void QuotedState(uint8_t byte);
  bool Overlong();

  // Bytes inside a control sequence.
  void Digit(uint8_t byte) {
    parameters_[last_] = static_cast<uint8_t>(parameters_[last_] * 10 + (byte - '0'));
  }
  // A finished value takes effect on the pending attribute at once, so that the colour
  // change at the end costs one value whatever the count.
  [[gnu::always_inline]] void NextParameter(uint8_t) {
    ApplyChange(pendingAttribute_, parameters_[last_]);
    parameters_[++last_] = 0;
    pendingExact_ = pendingExact_ && last_ != 0;
  }
  void Ignore(uint8_t);
  void OpenQuote(uint8_t byte);
  void EndAsText(uint8_t byte);

  // Commands; each ends the sequence.
  void CursorUp(uint8_t);
  void CursorDown(uint8_t);
  void CursorForward(uint8_t);
  void CursorBack(uint8_t);
  void CursorPosition(uint8_t);
  void EraseDisplay(uint8_t);
  void EraseLine(uint8_t);
  void SavePosition(uint8_t);
  void RestorePosition(uint8_t);
  void SelectGraphicRendition(uint8_t);
  void SetMode(uint8_t command);
  void Discard(uint8_t);

  // ATTR becomes (ATTR & mask) | bits; the identity entry stands for an ignored value.
  struct AttributeChange {
    uint8_t mask = 0xFF;
    uint8_t bits = 0x00;
  };
  static const std::array<AttributeChange, 256> kAttributeChanges;
  // Inline at every call whatever else the build holds: left to the compiler, a change to
  // another layer can make it a call on the colour path.
  [[gnu::always_inline]] static void ApplyChange(uint8_t& attribute, uint8_t value) {
    AttributeChange change = kAttributeChanges[value];
    attribute = static_cast<uint8_t>((attribute & change.mask) | change.bits);
  }

  uint8_t Parameter(int index) const { return index <= last_ ? parameters_[index] : 0; }
  int Count(int index) const;
  bios::Cell Blank() const { return {' ', attribute_}; }

  bios::Video& video_;
  std::function<void()> bellHook_;
  uint8_t attribute_ = 0x07;
  bool lineWrap_ = true;
  int savedRow_ = 0;
  int savedColumn_ = 0;

  State state_ = State::Text;
  // The least byte that is a glyph in the current state, none outside the text state: the
  // state and the control test of the common byte in one compare.
  static constexpr uint16_t kFirstGlyph = 0x20;
  static constexpr uint16_t kNoGlyph = 0x100;
  uint16_t glyphFloor_ = kFirstGlyph;
  uint8_t quote_ = 0;
  // Index of the parameter being built; it wraps like the count of a byte-wide counter.
  uint8_t last_ = 0;
  uint16_t length_ = 0;
  std::array<uint8_t, kMaxParameters> parameters_{};
  // The attribute the values finished so far make, when they are all of the sequence's
  // values in order: not after a quoted string, nor once the index has wrapped.
  uint8_t pendingAttribute_ = 0x07;
  bool pendingExact_ = true;
};

}  // namespace pc::ansi
