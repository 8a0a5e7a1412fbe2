#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "host/headless/headless_host.h"
#include "host/headless/screen_image.h"
#include "pc/bios/video.h"
#include "pc/machine/machine.h"

namespace host::headless {

// The whole piece: a file drawn as DOS's own TYPE draws it, through the same ANSI driver
// and cell store as the pager's screens, with no pager, on a screen as wide as the PC's and
// so tall that its bottom is never reached: line ends, wrap, cursor moves, clears and
// scrolls act as on the PC.
//
// Use, from any number of threads at once (each call builds a PC of its own and shares
// nothing):
//
//   host::headless::WholePieceSettings settings;
//   settings.machine.columns = 80;      // or the SAUCE record's TInfo1 width, 1-255
//   settings.machine.videoMode = 0x01;  // for 40-column art (modes 00h and 01h)
//   const auto piece = host::headless::DrawWholePiece(bytes, settings);   // or a path
//   host::headless::SnapshotStyle style;   // snapshot.h
//   style.font = &font;                     // host::picture::LoadFont, shared read-only
//   style.brightBackgrounds = iceColours;   // the SAUCE record's iCE flag
//   style.cellWidth = 9;                    // its 9-pixel letter spacing
//   const std::string png = host::headless::PngSnapshot(piece.screen, style);
//
// `piece.screen` is also what TextSnapshot, CellsSnapshot, AnsiSnapshot and HtmlSnapshot
// take. PngSnapshot draws a 40-column mode's cells twice as wide, as VGA shows them.
struct WholePieceSettings {
  // The PC the piece is typed on: its columns, video mode, ANSI driver, line-end handling
  // and faults count; the rows, the files folder, the arguments, the keys and the
  // redirection are the whole piece's own.
  pc::machine::MachineConfig machine;
  // The most rows the piece may have; one that goes further is cut there (`cutShort`).
  int maxRows = pc::bios::kMaxScreenRows;
};

struct WholePiece {
  // The cells down to the lowest row the file wrote (at least one row), the cursor as the
  // file left it (its row may lie below) and the driver's attribute.
  ScreenImage screen;
  // The piece went on past maxRows rows, so it was stopped there: the screen holds the first
  // maxRows rows as they stood.
  bool cutShort = false;
  // The file could not be opened; the screen holds the type program's message.
  bool notOpened = false;
  // The host failed a read of the file; the piece is what came before it. The name is the
  // path given, or the DOS name of the machine's first argument.
  std::optional<pc::machine::HostReadError> readError;
  // Automatic line ends found Linux line ends and gave the file to DOS as CR LF.
  bool autoChoseCrLf = false;
};

// The file named by the machine's first DOS argument, in its files folder, as the PC finds
// it (the command's --whole).
WholePiece DrawWholePiece(const WholePieceSettings& settings);
// A regular host file of any name and length; anything else is not opened.
WholePiece DrawWholePiece(const std::filesystem::path& file, const WholePieceSettings& settings);
// Bytes in memory, such as a member of an archive; nothing is written to disk.
WholePiece DrawWholePiece(std::span<const uint8_t> bytes, const WholePieceSettings& settings);

// The command's --whole: draws the piece of the machine's first argument and writes its one
// snapshot to DIR/whole.EXT, or after a line "whole" to `out`. Says on `err` when the piece
// was cut short, could not be opened or read, or its snapshot not written. The status is 0,
// 1 when the file could not be opened, kReadErrorStatus or kSnapshotFailedStatus; the
// outcome holds the piece's read error and line-end choice, its screen left default.
HeadlessResult RunWhole(const HeadlessOptions& options, const WholePieceSettings& settings,
                        std::ostream& out, std::ostream& err);

}  // namespace host::headless
