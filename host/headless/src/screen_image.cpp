/*
 * Copies a machine's video memory, or its top rows, into a ScreenImage that no longer depends on
 * the machine, and makes blank screens for readers to fill.
 */
#include "host/headless/screen_image.h"

#include <algorithm>

namespace host::headless {

ScreenImage BlankScreen(int columns, int rows) {
  ScreenImage image;
  image.columns = columns;
  image.rows = rows;
  image.cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), pc::bios::Cell{});
  return image;
}

ScreenImage ImageOf(const pc::bios::Video& video, uint8_t attribute) {
  return TopRowsOf(video, attribute, video.Rows());
}

ScreenImage TopRowsOf(const pc::bios::Video& video, uint8_t attribute, int rows) {
  ScreenImage image;
  image.columns = video.Columns();
  // A request of 0 gives one row, and one beyond the screen gives all its rows.
  image.rows = std::clamp(rows, 1, video.Rows());
  image.cells.reserve(static_cast<size_t>(image.columns) * static_cast<size_t>(image.rows));
  // Row by row, since a tall screen holds only its upper rows and stands one for the rest.
  for (int row = 0; row < image.rows; ++row) {
    const auto cells = video.Row(row);
    image.cells.insert(image.cells.end(), cells.begin(), cells.end());
  }
  // Copied as it stands, so when rows are cut off the cursor may lie below the image's last row.
  image.cursorRow = video.CursorRow();
  image.cursorColumn = video.CursorColumn();
  image.attribute = attribute;
  image.videoMode = video.Mode();
  return image;
}

}  // namespace host::headless
