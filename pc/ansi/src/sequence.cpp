#include "pc/ansi/ansi_driver.h"

namespace pc::ansi {

// Each command's mnemonic stands beside its handler; docs/sequences.md has the same column.
// Write takes the '[' after ESC inline, before this table, as the state machine would.
const std::array<AnsiDriver::Handler, 0x100> AnsiDriver::kEscapeHandlers = [] {
  std::array<Handler, 0x100> table{};
  table.fill(&AnsiDriver::DropEscape);
  table[kEsc] = &AnsiDriver::KeepEscape;
  table['['] = &AnsiDriver::OpenSequence;  // CSI
  return table;
}();

// Write takes digits, ';' and 'm' inline, before this table, as the table would.
const std::array<AnsiDriver::Handler, 0x80> AnsiDriver::kSequenceHandlers = [] {
  std::array<Handler, 0x80> table{};
  table.fill(&AnsiDriver::EndAsText);
  for (char digit = '0'; digit <= '9'; ++digit) table[digit] = &AnsiDriver::Digit;
  table[';'] = &AnsiDriver::NextParameter;
  table['='] = &AnsiDriver::Ignore;
  table['?'] = &AnsiDriver::Ignore;
  table['"'] = &AnsiDriver::OpenQuote;
  table['\''] = &AnsiDriver::OpenQuote;
  table['A'] = &AnsiDriver::CursorUp;                // CUU
  table['B'] = &AnsiDriver::CursorDown;              // CUD
  table['C'] = &AnsiDriver::CursorForward;           // CUF
  table['D'] = &AnsiDriver::CursorBack;              // CUB
  table['H'] = &AnsiDriver::CursorPosition;          // CUP
  table['f'] = &AnsiDriver::CursorPosition;          // HVP
  table['J'] = &AnsiDriver::EraseDisplay;            // ED
  table['K'] = &AnsiDriver::EraseLine;               // EL
  table['s'] = &AnsiDriver::SavePosition;            // SCOSC
  table['u'] = &AnsiDriver::RestorePosition;         // SCORC
  table['m'] = &AnsiDriver::SelectGraphicRendition;  // SGR
  table['h'] = &AnsiDriver::SetMode;                 // SM
  table['l'] = &AnsiDriver::SetMode;                 // RM
  table['n'] = &AnsiDriver::Discard;                 // DSR
  table['p'] = &AnsiDriver::Discard;                 // the DOS driver's key reassignment
  table['q'] = &AnsiDriver::Discard;                 // DECLL
  table['R'] = &AnsiDriver::Discard;                 // CPR
  return table;
}();

void AnsiDriver::Ignore(uint8_t) {}

void AnsiDriver::OpenQuote(uint8_t byte) {
  quote_ = byte;
  pendingExact_ = false;
  SetState(State::QuoteStart);
}

void AnsiDriver::EndAsText(uint8_t byte) {
  SetState(State::Text);
  // An ESC that breaks a sequence is shown rather than starting another one.
  if (byte == 0x1B) {
    Glyph(byte);
  } else {
    Text(byte);
  }
}

int AnsiDriver::Count(int index) const {
  int value = Parameter(index);
  return value == 0 ? 1 : value;
}

}  // namespace pc::ansi
