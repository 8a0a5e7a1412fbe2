#pragma once

#include <filesystem>

#include "host/gallery/pack.h"

namespace host::gallery {

// The bytes of a folder's member, at most `limit`: only a regular file is read, so that a
// device or a pipe in its place neither blocks nor runs on without end.
MemberData ReadHostMember(const std::filesystem::path& file, size_t limit);

}  // namespace host::gallery
