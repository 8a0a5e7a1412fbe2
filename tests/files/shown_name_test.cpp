/*
 * Checks that ShownName writes control bytes as \xNN escapes and keeps other text as it is, both
 * in UTF-8 and in single raw bytes. A table fixes exact results, and a last test goes through all
 * 256 byte values, alone and after C2.
 */
#include "host/text/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ShownCase {
  const char* name;
  // A std::string with a given length can hold a zero byte; built from the literal alone, "a\0\tb"
  // would end after the a.
  std::string raw;
  std::string shown;
};

class ShownNameTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownNameTest, ShowsControlBytesAsEscapes) {
  EXPECT_EQ(host::text::ShownName(GetParam().raw), GetParam().shown);
}

// C2 9B is the UTF-8 form of the control character U+009B, so both bytes are escaped, while 96 in
// C3 96 belongs to a letter and stays. ED A0 80 is no valid character, so its bytes are taken
// singly and 80 alone is escaped. Some literals are split after \x9b because a hex escape takes in
// all hex digits that follow, here the 2.
INSTANTIATE_TEST_SUITE_P(
    Names, ShownNameTest,
    ::testing::Values(ShownCase{"plain", "art/CAT.ANS", "art/CAT.ANS"},
                      ShownCase{"title_sequence", "n\x1b]0;T\x07", "n\\x1b]0;T\\x07"},
                      ShownCase{"raw_csi",
                                "a\x9b"
                                "2J",
                                "a\\x9b2J"},
                      ShownCase{"utf8_csi",
                                "a\xc2\x9b"
                                "2J",
                                "a\\xc2\\x9b2J"},
                      ShownCase{"utf8_last_c1", "\xc2\x9f", "\\xc2\\x9f"},
                      ShownCase{"delete_and_newline", "a\x7f\nb", "a\\x7f\\x0ab"},
                      ShownCase{"nul_and_tab", std::string("a\0\tb", 4), "a\\x00\\x09b"},
                      ShownCase{"utf8_letters_kept", "caf\xc3\xa9 \xc2\xa0 \xe2\x96\x88",
                                "caf\xc3\xa9 \xc2\xa0 \xe2\x96\x88"},
                      ShownCase{"utf8_continuations_kept", "\xe2\x9b\x9b \xc3\x96",
                                "\xe2\x9b\x9b \xc3\x96"},
                      ShownCase{"stray_continuation", "\xc3\x96\x9b", "\xc3\x96\\x9b"},
                      ShownCase{"surrogate_is_no_character", "\xed\xa0\x80", "\xed\xa0\\x80"},
                      ShownCase{"latin1_letter_kept", "caf\xe9", "caf\xe9"},
                      ShownCase{"lead_byte_at_end_kept", "a\xc2", "a\xc2"},
                      ShownCase{"backslash_kept", "a\\x1b", "a\\x1b"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ShownNameTest, LeavesNoControlByteInAnyName) {
  for (int byte = 0; byte < 256; ++byte) {
    for (const std::string& name : {std::string(1, static_cast<char>(byte)),
                                    "\xc2" + std::string(1, static_cast<char>(byte))}) {
      // Unsigned, because as a signed char a kept byte such as E9 would be -23 and count as below
      // 0x20.
      for (unsigned char shown : host::text::ShownName(name)) {
        // Looking at single bytes is enough for these names: after C2, a byte from 80 to 9F makes
        // a control character, so no letter here contains one.
        EXPECT_FALSE(shown < 0x20 || shown == 0x7F || (shown >= 0x80 && shown <= 0x9F))
            << "byte " << byte;
      }
    }
  }
}

}  // namespace
