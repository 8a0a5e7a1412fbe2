#include "host/headless/screen_image.h"

namespace host::headless {

ScreenImage BlankScreen(int columns, int rows) {
  ScreenImage image;
  image.columns = columns;
  image.rows = rows;
  image.cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), pc::bios::Cell{});
  return image;
}

ScreenImage ImageOf(const pc::bios::Video& video, uint8_t attribute) {
  ScreenImage image;
  image.columns = video.Columns();
  image.rows = video.Rows();
  image.cells.assign(video.Cells().begin(), video.Cells().end());
  image.cursorRow = video.CursorRow();
  image.cursorColumn = video.CursorColumn();
  image.attribute = attribute;
  image.videoMode = video.Mode();
  return image;
}

}  // namespace host::headless
