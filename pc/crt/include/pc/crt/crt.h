#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/runtime/runtime.h"

namespace pc::crt {

constexpr uint8_t kRed = 4;
constexpr uint8_t kLightGray = 7;

// The console library: the text attribute, console output written straight into video
// memory at the BIOS cursor, clearing, key reads with the pending second code, and the
// Ctrl-Break key, which it owns for the whole run.
class Crt {
 public:
  Crt(bios::Video& video, bios::Keyboard& keyboard, runtime::Runtime& runtime);
  ~Crt();
  Crt(const Crt&) = delete;
  Crt& operator=(const Crt&) = delete;

  // Checks the video mode, takes the attribute and the window from the screen, binds the
  // standard text input and output to the keyboard and screen, and takes over 1Bh.
  void Start();

  uint8_t TextAttr() const { return textAttr_; }
  void SetTextAttr(uint8_t attribute) { textAttr_ = attribute; }
  // The foreground becomes the colour (0-15), the background stays, blink is cleared.
  void TextColor(uint8_t color) {
    textAttr_ = static_cast<uint8_t>((textAttr_ & 0x70) | (color & 0x0F));
  }
  void ClrScr();
  uint8_t ReadKey();
  uint8_t PendingScanCode() const { return pendingScan_; }
  bool BreakPending() const { return breakPending_; }

  // Writes bytes at the BIOS cursor: CR, LF (scrolling the window), and glyphs.
  void WriteBytes(const uint8_t* bytes, size_t count);

  // Runs after every console write, before the break check; a host uses it to notice keys
  // and the break key while only the console is written.
  void SetWriteHook(std::function<void()> hook) { writeHook_ = std::move(hook); }

 private:
  class TextDevice;
  static size_t GlyphRun(const uint8_t* bytes, size_t limit);
  void LineFeed(int& row);
  void CheckBreak();
  void ReadLine(runtime::TextFile& file);
  void EraseBehindCursor();

  bios::Video& video_;
  bios::Keyboard& keyboard_;
  runtime::Runtime& runtime_;
  std::unique_ptr<TextDevice> device_;
  std::function<void()> writeHook_;
  uint8_t textAttr_ = 0x07;
  uint8_t pendingScan_ = 0;
  bool breakPending_ = false;
  bool breaking_ = false;
};

}  // namespace pc::crt
