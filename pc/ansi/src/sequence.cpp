#include "pc/ansi/ansi_driver.h"

namespace pc::ansi {

const std::array<AnsiDriver::Handler, 0x80> AnsiDriver::kSequenceHandlers = [] {
  std::array<Handler, 0x80> table{};
  table.fill(&AnsiDriver::EndAsText);
  for (char digit = '0'; digit <= '9'; ++digit) table[digit] = &AnsiDriver::Digit;
  table[';'] = &AnsiDriver::NextParameter;
  table['='] = &AnsiDriver::Ignore;
  table['?'] = &AnsiDriver::Ignore;
  table['"'] = &AnsiDriver::OpenQuote;
  table['\''] = &AnsiDriver::OpenQuote;
  table['A'] = &AnsiDriver::CursorUp;
  table['B'] = &AnsiDriver::CursorDown;
  table['C'] = &AnsiDriver::CursorForward;
  table['D'] = &AnsiDriver::CursorBack;
  table['H'] = &AnsiDriver::CursorPosition;
  table['f'] = &AnsiDriver::CursorPosition;
  table['J'] = &AnsiDriver::EraseDisplay;
  table['K'] = &AnsiDriver::EraseLine;
  table['s'] = &AnsiDriver::SavePosition;
  table['u'] = &AnsiDriver::RestorePosition;
  table['m'] = &AnsiDriver::SelectGraphicRendition;
  table['h'] = &AnsiDriver::SetMode;
  table['l'] = &AnsiDriver::SetMode;
  table['n'] = &AnsiDriver::Discard;
  table['p'] = &AnsiDriver::Discard;
  table['q'] = &AnsiDriver::Discard;
  table['R'] = &AnsiDriver::Discard;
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
