#pragma once

#include <set>
#include <string>
#include <string_view>

namespace host::gallery {

// The longest name a pack's member or a pack itself is given in the output folder, before
// the suffixes that tell clashing names apart and the picture's own extension.
constexpr size_t kMaxSafeNameBytes = 120;

// A member's path inside its pack (or a pack's own name) as one file name that cannot
// leave its folder: the path is split at '/' and '\' (DOS packs use both), empty, '.' and
// '..' parts are dropped, the parts are joined with '_', every byte but ASCII letters,
// digits and "._+-" becomes '_', and a leading '.' becomes '_'. The extension is kept
// when the name is cut to kMaxSafeNameBytes. Never empty.
std::string SafeFileName(std::string_view path);

// The names given out in one folder, compared without regard to case as on DOS and on
// case-blind file systems: a name already given (or reserved) gets "~2", "~3", ... before
// its extension.
class NameBook {
 public:
  void Reserve(std::string_view name);
  std::string Take(const std::string& name);

 private:
  std::set<std::string> taken_;
};

// A name as a message or a page may show it: UTF-8 where it is UTF-8, other bytes as code
// page 437's glyphs, and every control character (C0, DEL, C1) as a visible \xHH escape, so
// that no name can reach a terminal as a control sequence.
std::string ShownMemberName(std::string_view name);

}  // namespace host::gallery
