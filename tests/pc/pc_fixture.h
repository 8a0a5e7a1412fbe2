#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/bios/memory.h"
#include "pc/bios/video.h"
#include "pc/crt/crt.h"
#include "pc/dos/dos.h"
#include "pc/dos/interrupts.h"
#include "pc/dos/registers.h"
#include "pc/runtime/runtime.h"

namespace vuepage::testing {

// Thrown by the keyboard when a test reads more keys than it gave.
struct OutOfKeys {};

// One PC put together from its layers the way the machine does it, for tests that drive a
// single layer directly. No ANSI driver: DOS console output goes through the BIOS teletype.
struct Pc {
  static constexpr uint16_t kPsp = 0x0800;
  static constexpr uint16_t kData = 0x1000;
  // A free area for names and buffers that the tests hand to DOS themselves.
  static constexpr uint16_t kScratch = 0x2000;

  explicit Pc(pc::dos::DosSetup setup = {}, int columns = 80, int rows = 25, uint8_t mode = 3)
      : video(columns, rows, mode),
        dos(memory, video, keyboard, interrupts, nullptr, std::move(setup)),
        runtime(memory, interrupts, kPsp, kData),
        crt(video, keyboard, runtime) {
    keyboard.SetWaitHook([this] {
      if (keys.empty()) throw OutOfKeys{};
      keyboard.Push(keys.front());
      keys.pop_front();
    });
    keyboard.SetBreakHook([this] {
      pc::dos::Registers regs;
      interrupts.Call(0x1B, regs);
    });
  }

  void StartProcess(const std::vector<std::string>& arguments = {}) {
    dos.Install();
    dos.CreateProcess(kPsp, arguments);
  }

  void Put(uint16_t segment, uint16_t offset, std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      memory.At(segment, static_cast<uint16_t>(offset + i)) = static_cast<uint8_t>(bytes[i]);
    }
  }
  std::string Get(uint16_t segment, uint16_t offset, size_t length) const {
    std::string bytes;
    for (size_t i = 0; i < length; ++i) {
      bytes.push_back(static_cast<char>(memory.At(segment, static_cast<uint16_t>(offset + i))));
    }
    return bytes;
  }

  // Writes the command tail straight into the PSP: the count byte and the bytes.
  void PutTail(std::string_view tail, std::optional<uint8_t> count = std::nullopt) {
    memory.At(kPsp, 0x80) = count.value_or(static_cast<uint8_t>(tail.size()));
    Put(kPsp, 0x81, tail);
  }

  pc::dos::Registers Int21(pc::dos::Registers regs) {
    interrupts.Call(0x21, regs);
    return regs;
  }
  pc::dos::Registers Open(std::string_view name, uint8_t access) {
    Put(kScratch, 0, std::string(name) + '\0');
    pc::dos::Registers regs;
    regs.ax = static_cast<uint16_t>(0x3D00 | access);
    regs.ds = kScratch;
    regs.dx = 0;
    return Int21(regs);
  }
  pc::dos::Registers Read(uint16_t handle, uint16_t count, uint16_t offset = 0x100) {
    pc::dos::Registers regs;
    regs.ax = 0x3F00;
    regs.bx = handle;
    regs.cx = count;
    regs.ds = kScratch;
    regs.dx = offset;
    return Int21(regs);
  }
  pc::dos::Registers Close(uint16_t handle) {
    pc::dos::Registers regs;
    regs.ax = 0x3E00;
    regs.bx = handle;
    return Int21(regs);
  }
  pc::dos::Registers DisplayOutput(uint8_t byte) {
    pc::dos::Registers regs;
    pc::dos::SetHigh(regs.ax, 0x02);
    pc::dos::SetLow(regs.dx, byte);
    return Int21(regs);
  }

  // The characters of a row without its trailing blanks.
  std::string RowText(int row) const {
    std::string text;
    for (pc::bios::Cell cell : video.Row(row)) text.push_back(static_cast<char>(cell.character));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  pc::bios::Memory memory;
  pc::bios::Video video;
  pc::bios::Keyboard keyboard;
  pc::dos::InterruptTable interrupts;
  pc::dos::Dos dos;
  pc::runtime::Runtime runtime;
  pc::crt::Crt crt;
  // Handed out one at a time whenever a key read finds the ring empty.
  std::deque<pc::bios::Key> keys;
};

}  // namespace vuepage::testing
