/*
 * Builds the gallery's HTML as one string, with each helper appending its part to `out`.
 * GalleryPage writes the head, the catalogue's problems and a list of links, then AppendPack
 * writes a section per pack: the DIZ pictures, the grid of drawn pieces, and the list of what was
 * not drawn. Plans and results are matched by index alone, so `results` needs an entry for each
 * pack and, within it, one for each member in the plan's order. Text passes through EscapeHtml and
 * paths through EscapeUrl at the point where they enter the markup.
 */
#include "page.h"

#include <cstdio>

#include "host/gallery/names.h"
#include "host/text/html.h"

namespace host::gallery {
namespace {

// The policy blocks whatever it does not name: a script, a web font or an image from elsewhere
// added to the page would not load, and the inline style works only through 'unsafe-inline'. The
// body stays open here; GalleryPage closes it.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src 'self'; style-src 'unsafe-inline'">
<title>vuepage gallery</title>
<style>
body { background: #000; color: #aaa; font-family: monospace; margin: 1em; }
a { color: #5ff; }
section { border-top: 1px solid #555; margin-top: 2em; }
.pieces { display: flex; flex-wrap: wrap; gap: 1em; align-items: flex-start; }
figure { margin: 0; width: 180px; overflow-wrap: anywhere; }
figure img { display: block; max-width: 180px; height: auto; }
.diz { display: block; margin: 1em 0; }
.problems { color: #f55; }
</style>
</head>
<body>
<h1>vuepage gallery</h1>
)";

// `extra` goes in unescaped, so it must be fixed markup that starts with its own space, or be
// empty. The width and height let a browser reserve the room before the image arrives, which keeps
// lazily loaded pieces from shifting the page.
void AppendImage(const std::string& source, const std::string& alt, int width, int height,
                 const char* extra, std::string& out) {
  out += "<img src=\"" + EscapeUrl(source) + "\" alt=\"" + EscapeHtml(alt) + "\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"" + extra + ">";
}

void AppendCaptionLine(const std::string& text, std::string& out) {
  if (!text.empty()) out += "<br>" + EscapeHtml(text);
}

void AppendPiece(const PackPlan& pack, const MemberPlan& member, const PieceResult& result,
                 std::string& out) {
  const std::string folder = pack.folderName + "/";
  const std::string shown = ShownMemberName(member.name);
  out += "<figure><a href=\"" + EscapeUrl(folder + PictureName(member.outName)) + "\">";
  AppendImage(folder + ThumbnailName(member.outName), shown, result.thumbnailWidth,
              result.thumbnailHeight, " loading=\"lazy\"", out);
  out += "</a><figcaption><b>" + EscapeHtml(shown) + "</b>";
  AppendCaptionLine(result.title, out);
  std::string credit = result.author;
  // The slash appears only between two names: "A" and "B" give "A / B", while a group alone gives
  // "B".
  if (!result.group.empty()) credit += (credit.empty() ? "" : " / ") + result.group;
  AppendCaptionLine(credit, out);
  AppendCaptionLine(result.date, out);
  AppendCaptionLine(result.note, out);
  out += "</figcaption></figure>\n";
}

void AppendDiz(const PackPlan& pack, const PackResults::value_type& results, std::string& out) {
  for (size_t i = 0; i < pack.members.size(); ++i) {
    const auto& member = pack.members[i];
    // A DIZ that was not drawn is left to AppendNotDrawn. A drawn one shows its whole picture, not
    // the thumbnail, so the sizes passed below are the picture's.
    if (!member.isDiz || results[i].outcome != Outcome::Drawn) continue;
    const std::string picture = pack.folderName + "/" + PictureName(member.outName);
    out += "<a class=\"diz\" href=\"" + EscapeUrl(picture) + "\">";
    AppendImage(picture, ShownMemberName(member.name), results[i].width, results[i].height, "",
                out);
    out += "</a>\n";
  }
}

void AppendNotDrawn(const PackPlan& pack, const PackResults::value_type& results,
                    std::string& out) {
  // Collected apart from `out`, so that a pack with nothing to report gets no heading or empty
  // list.
  std::string items;
  for (const auto& problem : pack.problems) {
    items += "<li>" + EscapeHtml(ShownMemberName(problem)) + "</li>\n";
  }
  for (size_t i = 0; i < pack.members.size(); ++i) {
    const auto& member = pack.members[i];
    const auto& result = results[i];
    // Ignored members go unmentioned whatever their result. Of the outcomes that remain, only
    // Failed reads as "failed"; Skipped and Pending both read as "skipped".
    if (member.fate == Fate::Ignore || result.outcome == Outcome::Drawn) continue;
    const char* what = result.outcome == Outcome::Failed ? "failed" : "skipped";
    items += "<li>" + EscapeHtml(ShownMemberName(member.name)) + ": " + what + ", " +
             EscapeHtml(result.reason) + "</li>\n";
  }
  if (!items.empty()) out += "<h3>Not drawn</h3>\n<ul class=\"problems\">\n" + items + "</ul>\n";
}

void AppendPack(size_t index, const PackPlan& pack, const PackResults::value_type& results,
                std::string& out) {
  // The id counts from 1 and must match the links GalleryPage writes: the pack at index 0 is
  // "pack-1" in both.
  out += "<section id=\"pack-" + std::to_string(index + 1) + "\">\n<h2>" +
         EscapeHtml(ShownMemberName(pack.shownName)) + "</h2>\n";
  AppendDiz(pack, results, out);
  out += "<div class=\"pieces\">\n";
  for (size_t i = 0; i < pack.members.size(); ++i) {
    if (results[i].outcome == Outcome::Drawn && !pack.members[i].isDiz) {
      AppendPiece(pack, pack.members[i], results[i], out);
    }
  }
  out += "</div>\n";
  AppendNotDrawn(pack, results, out);
  out += "</section>\n";
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  host::text::AppendHtmlEscaped(text, out);
  return out;
}

std::string EscapeUrl(std::string_view path) {
  std::string out;
  for (const char c : path) {
    // The slash stays as it is because it separates the path's parts. A percent sign is not plain,
    // so "a b%.png" becomes "a%20b%25.png" and no byte can be taken for an escape.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += c;
      continue;
    }
    // Room for the percent sign, two digits and the terminator. The cast below keeps a byte such
    // as 0xC3 at two digits where char is signed; sign-extended, it would print eight and be cut
    // off.
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", static_cast<uint8_t>(c));
    out += escape;
  }
  return out;
}

std::string GalleryPage(const Catalogue& catalogue, const PackResults& results) {
  std::string out(kHead);
  if (!catalogue.problems.empty()) {
    out += "<ul class=\"problems\">\n";
    for (const auto& problem : catalogue.problems) {
      out += "<li>" + EscapeHtml(ShownMemberName(problem)) + "</li>\n";
    }
    out += "</ul>\n";
  }
  out += "<nav><ul>\n";
  for (size_t i = 0; i < catalogue.packs.size(); ++i) {
    out += "<li><a href=\"#pack-" + std::to_string(i + 1) + "\">" +
           EscapeHtml(ShownMemberName(catalogue.packs[i].shownName)) + "</a></li>\n";
  }
  out += "</ul></nav>\n";
  for (size_t i = 0; i < catalogue.packs.size(); ++i) {
    AppendPack(i, catalogue.packs[i], results[i], out);
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace host::gallery
