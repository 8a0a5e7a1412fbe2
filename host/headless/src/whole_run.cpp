/*
 * Draws a file whole and delivers the result as a snapshot, turning what goes wrong into a line on
 * `err` and a status. A file that cannot be opened ends the run before a snapshot is made. A piece
 * cut short or a host failure is only reported, and the rows that were drawn still go through
 * SnapshotOf to PutSnapshot. The status left standing is that of the last step that failed.
 */
#include <exception>
#include <optional>

#include "host/files/run_report.h"
#include "host/headless/whole_piece.h"
#include "put_snapshot.h"

namespace host::headless {

namespace {

constexpr int kNotOpenedStatus = 1;

// The snapshot's bytes, or the message that says why there are none.
struct Written {
  std::string bytes;
  std::optional<std::string> error;
};

Written SnapshotOf(const HeadlessOptions& options, const ScreenImage& screen) {
  // A rendering failure comes back as text, so RunWhole has one path for it and for a failed
  // write.
  try {
    return {Snapshot(options.format, screen, StyleOf(options, "vuepage whole piece")), {}};
  } catch (const std::exception& error) {
    return {{}, std::string("whole piece: ") + error.what()};
  }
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
  // No return here: after a read error, what was drawn before it is still worth a snapshot, while
  // the status tells of the failure.
  if (auto failed = host::files::ReportHostFailures(program, result.outcome, err)) {
    result.status = *failed;
  }
  Written snapshot = SnapshotOf(options, piece.screen);
  if (!snapshot.error) {
    snapshot.error = PutSnapshot(options, "whole." + std::string(SnapshotExtension(options.format)),
                                 "whole", "the whole piece", snapshot.bytes, out);
  }
  if (snapshot.error) {
    // An error that is present but empty still counts as a failure; there is just no text to print
    // for it.
    if (!snapshot.error->empty()) err << program << ": " << *snapshot.error << '\n';
    result.status = kSnapshotFailedStatus;
  }
  result.screens = snapshot.error ? 0 : 1;
  return result;
}

}  // namespace host::headless
