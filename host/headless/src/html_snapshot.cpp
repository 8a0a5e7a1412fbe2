#include <cstdio>
#include <string>
#include <string_view>

#include "host/headless/snapshot.h"
#include "host/text/glyphs.h"
#include "host/text/html.h"

namespace host::headless {
namespace {

void AppendCssColour(const host::text::Rgb& rgb, std::string& out) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
  out += text;
}

// Every cell is a box of its own, 8x16 pixels as on a VGA, its glyph centred and clipped:
// fonts lack many code page 437 glyphs and draw others wider, and the grid must not drift.
// Backgrounds belong to the cells, never to the runs, whose inline boxes are taller than a
// row and would paint over the rows beside them.
void AppendStyle(std::string& out) {
  const auto& palette = host::text::VgaPalette();
  out +=
      "<style>\n"
      "body { margin: 0; padding: 16px; background: #202020; }\n"
      "pre.screen { display: inline-block; vertical-align: top; margin: 0; padding: 0;\n"
      "  background: #000000; color: #AAAAAA; font-size: 16px; line-height: 16px;\n"
      "  font-family: \"Perfect DOS VGA 437\", \"Px437 IBM VGA 8x16\", \"DejaVu Sans Mono\",\n"
      "  monospace; }\n"
      "pre.screen i { display: inline-block; width: 8px; height: 16px; overflow: hidden;\n"
      "  vertical-align: top; font-style: normal; text-align: center; }\n";
  for (int i = 0; i < 16; ++i) {
    out += ".f" + std::to_string(i) + " { color: ";
    AppendCssColour(palette[static_cast<size_t>(i)], out);
    out += "; }\n";
  }
  for (int i = 0; i < 16; ++i) {
    out += ".b" + std::to_string(i) + " i { background: ";
    AppendCssColour(palette[static_cast<size_t>(i)], out);
    out += "; }\n";
  }
  // A VGA blinks text at about 1.9 Hz: the glyph shows for half the period. Its cursor is
  // the cell's two bottom scan lines in the cell's foreground colour.
  out +=
      ".k { animation: blink 0.914s step-end infinite; }\n"
      "@keyframes blink { 50% { color: transparent; } }\n"
      "pre.screen i.cursor { box-shadow: inset 0 -2px currentColor; }\n"
      "</style>\n";
}

bool SameLook(const ScreenImage& screen, int row, int a, int b, bool brightBackgrounds) {
  return host::text::LookOf(screen.At(row, a).attribute, brightBackgrounds) ==
         host::text::LookOf(screen.At(row, b).attribute, brightBackgrounds);
}

// One span for each run of cells that look the same, one box for each cell.
void AppendRow(const ScreenImage& screen, int row, const SnapshotStyle& style, std::string& out) {
  int column = 0;
  while (column < screen.columns) {
    const auto look = host::text::LookOf(screen.At(row, column).attribute, style.brightBackgrounds);
    out += "<span class=\"f" + std::to_string(look.foreground) + " b" +
           std::to_string(look.background);
    if (look.blink) out += " k";
    out += "\">";
    const int start = column;
    do {
      const bool cursor = row == screen.cursorRow && column == screen.cursorColumn;
      out += cursor ? "<i class=\"cursor\">" : "<i>";
      host::text::AppendHtmlEscaped(host::text::CodePage437Utf8(screen.At(row, column).character),
                                    out);
      out += "</i>";
      ++column;
    } while (column < screen.columns &&
             SameLook(screen, row, start, column, style.brightBackgrounds));
    out += "</span>";
  }
}

}  // namespace

std::string HtmlSnapshot(const ScreenImage& screen, const SnapshotStyle& style) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  host::text::AppendHtmlEscaped(style.title, out);
  out += "</title>\n";
  AppendStyle(out);
  out += "</head>\n<body>\n<pre class=\"screen\">";
  for (int row = 0; row < screen.rows; ++row) {
    AppendRow(screen, row, style, out);
    if (row + 1 < screen.rows) out += '\n';
  }
  out += "</pre>\n</body>\n</html>\n";
  return out;
}

}  // namespace host::headless
