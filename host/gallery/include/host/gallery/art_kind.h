#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace host::gallery {

// Whether a member is art by its name: the extension of its last part is one of .ans, .asc,
// .diz, .ice, .nfo and .txt, in any case.
bool IsArtName(std::string_view path);

// Whether a member is its pack's description: a last part named FILE_ID.DIZ in any case.
bool IsFileIdDiz(std::string_view path);

enum class Content { Text, Binary, Empty };

// What the part of a file that DOS would show (before its first Ctrl-Z) holds: nothing;
// binary, when more than one in twenty of its first 64 KB are control bytes other than ESC,
// CR, LF and TAB (real art has well under one in a hundred; compressed or random data about
// one in nine, programs and pictures many NULs); or text.
Content JudgeContent(std::span<const uint8_t> bytes);

}  // namespace host::gallery
