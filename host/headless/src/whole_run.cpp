#include <cstring>
#include <exception>
#include <fstream>

#include "host/headless/whole_piece.h"

namespace host::headless {

namespace {

constexpr int kNotOpenedStatus = 1;

// The snapshot's bytes, or the message that says why there are none.
struct Written {
  std::string bytes;
  std::string error;
};

Written SnapshotOf(const HeadlessOptions& options, const ScreenImage& screen) {
  SnapshotStyle style;
  style.brightBackgrounds = options.brightBackgrounds;
  style.font = options.font.get();
  style.cellWidth = options.cellWidth;
  style.title = "vuepage whole piece";
  try {
    return {Snapshot(options.format, screen, style), {}};
  } catch (const std::exception& error) {
    return {{}, std::string("whole piece: ") + error.what()};
  }
}

std::string Put(const HeadlessOptions& options, const std::string& bytes, std::ostream& out) {
  if (!options.outFolder) {
    out << "whole\n" << bytes;
    out.flush();
    return out ? std::string() : "cannot write the whole piece";
  }
  const auto file =
      *options.outFolder / ("whole." + std::string(SnapshotExtension(options.format)));
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream.close();
  return stream ? std::string() : "cannot write " + file.string();
}

}  // namespace

int RunWhole(const HeadlessOptions& options, const WholePieceSettings& settings, std::ostream& out,
             std::ostream& err) {
  const WholePiece piece = DrawWholePiece(settings);
  const std::string& program = options.programName;
  if (piece.notOpened) {
    err << program << ": the file to draw whole cannot be opened\n";
    return kNotOpenedStatus;
  }
  int status = 0;
  if (piece.cutShort) {
    err << program << ": the piece goes on past " << piece.screen.rows
        << " rows; it is drawn down to there\n";
  }
  if (const auto& failure = piece.readError) {
    err << program << ": " << failure->name << ": read error after " << failure->bytesBefore
        << " bytes: " << std::strerror(failure->error) << '\n';
    status = kReadErrorStatus;
  }
  Written snapshot = SnapshotOf(options, piece.screen);
  if (snapshot.error.empty()) snapshot.error = Put(options, snapshot.bytes, out);
  if (!snapshot.error.empty()) {
    err << program << ": " << snapshot.error << '\n';
    status = kSnapshotFailedStatus;
  }
  return status;
}

}  // namespace host::headless
