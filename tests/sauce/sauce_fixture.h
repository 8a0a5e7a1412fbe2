#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vuepage::testing {

// The fields of a SAUCE record a test writes; text fields are padded with blanks as the
// format asks.
struct SauceFields {
  std::string title = "Title";
  std::string author = "Author";
  std::string group = "Group";
  std::string date = "20230904";
  uint32_t fileSize = 0;
  uint8_t dataType = 1;  // character
  uint8_t fileType = 1;  // ANSi
  uint16_t width = 80;
  uint16_t height = 25;
  uint8_t commentCount = 0;  // written into the record whatever the block holds
  uint8_t flags = 0;
  std::string fontName = "IBM VGA";
};

// The 128 bytes of the record.
std::string SauceRecord(const SauceFields& fields);

// "COMNT" and each line padded to 64 bytes.
std::string CommentBlock(const std::vector<std::string>& lines);

// An art file as drawing programs save one: the art, Ctrl-Z, the comment block (when there
// are lines) and the record, its file size and comment count filled in from the art and
// lines unless `fields` gives a file size of its own.
std::string ArtWithSauce(const std::string& art, SauceFields fields,
                         const std::vector<std::string>& comments = {});

}  // namespace vuepage::testing
