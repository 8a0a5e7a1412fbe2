/*
 * Translates form names to enum values, and those to file extensions. Names match exactly, so
 * "PNG" gives nothing; "text" and "ansi" differ from their extensions.
 */
#include "host/script/snapshot_forms.h"

namespace host::script {

std::optional<SnapshotFormat> SnapshotFormatNamed(std::string_view name) {
  if (name == "text") return SnapshotFormat::Text;
  if (name == "cells") return SnapshotFormat::Cells;
  if (name == "ansi") return SnapshotFormat::Ansi;
  if (name == "html") return SnapshotFormat::Html;
  if (name == "png") return SnapshotFormat::Png;
  return std::nullopt;
}

std::string_view SnapshotExtension(SnapshotFormat format) {
  switch (format) {
    case SnapshotFormat::Text:
      return "txt";
    case SnapshotFormat::Cells:
      return "cells";
    case SnapshotFormat::Ansi:
      return "ans";
    case SnapshotFormat::Html:
      return "html";
    case SnapshotFormat::Png:
      return "png";
  }
  // Reached only by a value outside the enumerators, since the switch covers each of them.
  return "txt";
}

}  // namespace host::script
