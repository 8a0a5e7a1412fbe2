#pragma once

#include <cstdint>
#include <functional>

#include "pc/bios/video.h"
#include "pc/dos/host_file.h"

namespace pc::ansi {
class AnsiDriver;
}

namespace pc::dos {

// The CON device's output: the ANSI driver where one is loaded, else the BIOS teletype,
// whose bell goes to the hook.
class ConsoleSink : public OutputSink {
 public:
  ConsoleSink(bios::Video& video, ansi::AnsiDriver* driver) : video_(video), driver_(driver) {}
  bool Put(uint8_t byte) override;
  bool Flush() override { return true; }
  void SetBellHook(std::function<void()> hook) { bellHook_ = std::move(hook); }

 private:
  bios::Video& video_;
  ansi::AnsiDriver* driver_;
  std::function<void()> bellHook_;
};

}  // namespace pc::dos
