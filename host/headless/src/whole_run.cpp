#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

#include "host/files/run_report.h"
#include "host/files/safe_file.h"
#include "host/headless/whole_piece.h"

namespace host::headless {

namespace {

constexpr int kNotOpenedStatus = 1;

// The snapshot's bytes, or the message that says why there are none.
struct Written {
  std::string bytes;
  std::optional<std::string> error;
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

// Nothing when written, else why not: empty for a reader that went away, which knows.
std::optional<std::string> Put(const HeadlessOptions& options, const std::string& bytes,
                               std::ostream& out) {
  if (options.outFolder) {
    const auto file =
        *options.outFolder / ("whole." + std::string(SnapshotExtension(options.format)));
    const auto reason = host::files::WriteFile(file, bytes);
    if (reason) return host::files::CannotWrite(file, *reason);
    return std::nullopt;
  }
  errno = 0;
  out << "whole\n" << bytes;
  out.flush();
  if (out) return std::nullopt;
  if (errno == EPIPE) return std::string();
  return "cannot write the whole piece" +
         (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
}

}  // namespace

HeadlessResult RunWhole(const HeadlessOptions& options, const WholePieceSettings& settings,
                        std::ostream& out, std::ostream& err) {
  const WholePiece piece = DrawWholePiece(settings);
  const std::string& program = options.programName;
  HeadlessResult result;
  result.outcome.readError = piece.readError;
  result.outcome.autoChoseCrLf = piece.autoChoseCrLf;
  if (piece.notOpened) {
    err << program << ": the file to draw whole cannot be opened\n";
    result.status = kNotOpenedStatus;
    return result;
  }
  if (piece.cutShort) {
    err << program << ": the piece goes on past " << piece.screen.rows
        << " rows; it is drawn down to there\n";
  }
  if (auto failed = host::files::ReportHostFailures(program, result.outcome, err)) {
    result.status = *failed;
  }
  Written snapshot = SnapshotOf(options, piece.screen);
  if (!snapshot.error) snapshot.error = Put(options, snapshot.bytes, out);
  if (snapshot.error) {
    if (!snapshot.error->empty()) err << program << ": " << *snapshot.error << '\n';
    result.status = kSnapshotFailedStatus;
  }
  result.screens = snapshot.error ? 0 : 1;
  return result;
}

}  // namespace host::headless
