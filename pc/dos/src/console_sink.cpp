/*
 * Hands each byte to the ANSI driver when there is one, else to teletype output.
 */
#include "pc/dos/console_sink.h"

#include "pc/ansi/ansi_driver.h"

namespace pc::dos {

bool ConsoleSink::Put(uint8_t byte) {
  if (driver_) {
    driver_->Write(byte);
  } else if (video_.Teletype(byte) && bellHook_) {
    bellHook_();
  }
  return true;
}

}  // namespace pc::dos
