#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "piece.h"

namespace host::gallery {

// Each pack's results, member by member as its plan lists them.
using PackResults = std::vector<std::vector<PieceResult>>;

// The gallery's one page: a section per pack with its FILE_ID.DIZ's picture at the top, a
// thumbnail of each drawn piece linked to its whole picture with the record's title,
// author, group and date, and what was skipped or failed and why. Every text is escaped;
// the page needs no script and loads nothing from another origin.
std::string GalleryPage(const Catalogue& catalogue, const PackResults& results);

// Text for HTML, with &, <, >, " and ' as references.
std::string EscapeHtml(std::string_view text);
// A relative URL of a path whose parts are safe names: bytes outside the unreserved set
// are percent-encoded.
std::string EscapeUrl(std::string_view path);

}  // namespace host::gallery
