#pragma once

#include <optional>
#include <string_view>

namespace host::script {

// The forms a screen is written in; docs/snapshots.md describes each.
enum class SnapshotFormat { Text, Cells, Ansi, Html, Png };

std::optional<SnapshotFormat> SnapshotFormatNamed(std::string_view name);
// The file name extension of a form: txt, cells, ans, html, png.
std::string_view SnapshotExtension(SnapshotFormat format);

}  // namespace host::script
