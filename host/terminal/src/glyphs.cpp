#include "host/terminal/glyphs.h"

#include <cctype>
#include <string>

namespace host::terminal {

namespace {

// Sixteen characters a row, 00h to FFh.
constexpr std::string_view kAscii =
    " oo****.#o#mfdd*"
    "><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    ".:#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_[]\""
    "aBGpSsutFTOd8oen"
    "=+><()/~o..vn2# ";
// With 256 entries no uint8_t can index past the end, so the lookup needs no check.
static_assert(kAscii.size() == 256);

}  // namespace

char GlyphAscii(uint8_t character) {
  return kAscii[character];
}

// Case and dashes are dropped first, so that en_US.UTF-8 and en_US.utf8 both contain utf8.
bool IsUtf8Locale(std::string_view locale) {
  std::string folded;
  for (char c : locale) {
    if (c != '-') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded.find("utf8") != std::string::npos;
}

}  // namespace host::terminal
