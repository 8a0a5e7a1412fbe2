/*
 * Runs the driver's state machine and its fast path over runs of bytes. Step sends a byte to the
 * handler of the current state: in text it is drawn or acts as a control, while the sequence and
 * quote states collect parameters until a command byte uses them. WriteRun does the same work in
 * bulk for the common bytes and stops at the first one that needs Step. Both paths share the
 * state, the sequence length and the parameters, so they can alternate at any byte.
 */
#include "pc/ansi/ansi_driver.h"

#include <algorithm>

namespace pc::ansi {

// Control bytes without an entry of their own, such as 00h and 09h, are drawn as glyphs.
const std::array<AnsiDriver::Handler, 0x20> AnsiDriver::kControlHandlers = [] {
  std::array<Handler, 0x20> table{};
  table.fill(&AnsiDriver::Glyph);
  table[0x07] = &AnsiDriver::Bell;
  table[0x08] = &AnsiDriver::Backspace;
  table[0x0A] = &AnsiDriver::LineFeed;
  table[0x0D] = &AnsiDriver::CarriageReturn;
  table[kEsc] = &AnsiDriver::Escape;
  return table;
}();

// Step indexes this by the value of state_, so the order must follow the State enumerators.
const std::array<AnsiDriver::Handler, static_cast<size_t>(AnsiDriver::State::Count)>
    AnsiDriver::kStateHandlers = {&AnsiDriver::Text, &AnsiDriver::EscapeState,
                                  &AnsiDriver::SequenceState, &AnsiDriver::QuoteStartState,
                                  &AnsiDriver::QuotedState};

AnsiDriver::AnsiDriver(bios::Video& video) : video_(video) {}

size_t AnsiDriver::WriteRun(std::span<const uint8_t> bytes) {
  size_t taken = 0;
  while (taken < bytes.size()) {
    if (state_ == State::Text) {
      taken += WriteGlyphs(bytes.subspan(taken));
      if (taken == bytes.size()) break;
    } else if (state_ == State::Sequence) {
      taken += WriteParameters(bytes.subspan(taken));
      if (taken == bytes.size()) break;
    }
    // The bulk helpers may take nothing, so this single byte keeps the loop moving. For ESC[1;31m
    // the ESC and '[' pass here singly, 1;31 goes through WriteParameters and the m passes here
    // again.
    if (!WriteInline(bytes[taken])) break;
    ++taken;
  }
  return taken;
}

size_t AnsiDriver::WriteGlyphs(std::span<const uint8_t> bytes) {
  return video_.PutGlyphsAtCursorAndStep(bytes, attribute_,
                                         [](uint8_t byte) { return byte >= kFirstGlyph; });
}

// Neither a digit nor a separator reads the sequence's length, so it is counted once after.
size_t AnsiDriver::WriteParameters(std::span<const uint8_t> bytes) {
  const size_t room = length_ < kMaxSequenceLength ? size_t{kMaxSequenceLength} - length_ : 0;
  const std::span<const uint8_t> within = bytes.first(std::min(bytes.size(), room));
  auto at = within.begin();
  for (; at != within.end(); ++at) {
    if (IsDigit(*at)) {
      Digit(*at);
    } else if (*at == ';') {
      NextParameter(*at);
    } else {
      break;
    }
  }
  const auto count = static_cast<size_t>(at - within.begin());
  length_ = static_cast<uint16_t>(length_ + count);
  return count;
}

void AnsiDriver::Step(uint8_t byte) {
  (this->*kStateHandlers[static_cast<size_t>(state_)])(byte);
}

void AnsiDriver::Text(uint8_t byte) {
  if (byte >= 0x20) {
    Glyph(byte);
    return;
  }
  (this->*kControlHandlers[byte])(byte);
}

void AnsiDriver::Glyph(uint8_t byte) {
  int row = video_.CursorRow();
  if (video_.CursorBeforeLastColumn()) [[likely]] {
    video_.PutAtCursorAndStep({byte, attribute_});
    return;
  }
  // PutAtCursor leaves the cursor where it is, so with wrapping off later glyphs overwrite the
  // last column.
  video_.PutAtCursor({byte, attribute_});
  if (lineWrap_) NextRow(row, 0);
}

void AnsiDriver::NextRow(int row, int column) {
  if (row + 1 < video_.Rows()) {
    video_.SetCursor(row + 1, column);
    return;
  }
  video_.ScrollUp(Blank());
  video_.SetCursor(row, column);
}

void AnsiDriver::CarriageReturn(uint8_t) {
  video_.SetCursor(video_.CursorRow(), 0);
}

void AnsiDriver::LineFeed(uint8_t) {
  NextRow(video_.CursorRow(), video_.CursorColumn());
}

void AnsiDriver::Backspace(uint8_t) {
  int column = video_.CursorColumn();
  if (column > 0) video_.SetCursor(video_.CursorRow(), column - 1);
}

void AnsiDriver::Bell(uint8_t) {
  if (bellHook_) bellHook_();
}

void AnsiDriver::EscapeState(uint8_t byte) {
  (this->*kEscapeHandlers[byte])(byte);
}

// Counts the byte before it is judged: the 512th, with the ESC as the first, still belongs to the
// sequence; the 513th returns the parser to text, and the callers hand it to Text.
bool AnsiDriver::Overlong() {
  if (++length_ <= kMaxSequenceLength) return false;
  SetState(State::Text);
  return true;
}

void AnsiDriver::SequenceState(uint8_t byte) {
  if (Overlong()) {
    Text(byte);
  } else if (byte < kSequenceHandlers.size()) {
    (this->*kSequenceHandlers[byte])(byte);
  } else {
    EndAsText(byte);
  }
}

void AnsiDriver::QuoteStartState(uint8_t byte) {
  if (Overlong()) {
    Text(byte);
  } else if (byte == quote_) {
    SetState(State::Sequence);
  } else {
    // The first byte of a string takes the parameter already started; the rest add new ones.
    parameters_[last_] = byte;
    SetState(State::Quoted);
  }
}

void AnsiDriver::QuotedState(uint8_t byte) {
  if (Overlong()) {
    Text(byte);
  } else if (byte == quote_) {
    SetState(State::Sequence);
  } else {
    // The byte-wide index wraps from 255 to 0, which keeps the write inside the 256 entries.
    parameters_[++last_] = byte;
  }
}

}  // namespace pc::ansi
