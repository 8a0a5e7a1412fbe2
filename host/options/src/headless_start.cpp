/*
 * Settles the start of a headless run in `config`: screen size, then cursor, then keys. The order
 * matters, since the cursor can only be checked once the size is known. Anything that does not fit
 * throws UsageError.
 */
#include <string>

#include "host/options/pc_options.h"
#include "host/script/key_names.h"
#include "pc/bios/video.h"

namespace host::options {

std::pair<int, int> HeadlessScreenShape(const PcOptions& options) {
  const auto& config = options.config;
  // A throwaway Video works out the shape, because the mode can overrule the columns in `config`.
  const pc::bios::Video shape(config.columns, config.rows, config.videoMode);
  return {shape.Columns(), shape.Rows()};
}

void SetHeadlessStart(PcOptions& options) {
  SetHeadlessScreen(options);
  auto& config = options.config;
  if (options.cursor) {
    const auto [columns, rows] = HeadlessScreenShape(options);
    const auto [row, column] = *options.cursor;
    // Places count from 0, so on 25 rows the last row is 24 and 25 is refused. CursorPlace has
    // already refused negative numbers.
    if (row >= rows || column >= columns) {
      throw UsageError{"--cursor: " + std::to_string(row) + "," + std::to_string(column) +
                       " is not on the " + std::to_string(columns) + "x" + std::to_string(rows) +
                       " screen"};
    }
    config.cursorRow = row;
    config.cursorColumn = column;
  }
  if (options.keys) {
    auto keys = host::script::ParseKeyList(*options.keys);
    if (!keys) throw UsageError{"--keys: " + keys.error};
    config.keys = std::move(*keys.value);
  }
}

}  // namespace host::options
