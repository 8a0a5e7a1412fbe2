/*
 * Turns the file name a DOS program gives into a device or a host path, matching case loosely only
 * where needed. ResolveName checks for a device first, then tries the joined path as it stands,
 * and only then walks the name component by component, comparing directory entries without regard
 * to case. Host errors during look-ups count as nothing found, and failures come back as DOS
 * errors inside the result. No state is kept, so each call looks at the directories anew.
 */
#include "pc/dos/host_names.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>
#include <vector>

namespace pc::dos {

namespace {

// Folds ASCII letters only, whatever the locale; bytes of 80h and above must match exactly.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Upper(x) == Upper(y); });
}

struct DeviceEntry {
  std::string_view name;
  DeviceName device;
};

constexpr std::array<DeviceEntry, 11> kDevices{{
    {"NUL", DeviceName::Nul},
    {"CON", DeviceName::Con},
    {"AUX", DeviceName::Unattached},
    {"PRN", DeviceName::Unattached},
    {"COM1", DeviceName::Unattached},
    {"COM2", DeviceName::Unattached},
    {"COM3", DeviceName::Unattached},
    {"COM4", DeviceName::Unattached},
    {"LPT1", DeviceName::Unattached},
    {"LPT2", DeviceName::Unattached},
    {"LPT3", DeviceName::Unattached},
}};

std::string_view LastComponent(std::string_view name) {
  size_t slash = name.find_last_of('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Keeps the closing slash, so that /CON yields the root while CON yields nothing.
std::string_view DirectoryPart(std::string_view name) {
  size_t slash = name.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash + 1);
}

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool IsDirectory(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// The entry of the directory whose name matches without regard to case, choosing the first
// in name order so the answer does not depend on the directory's order.
std::optional<std::filesystem::path> MatchNoCase(const std::filesystem::path& dir,
                                                 std::string_view component) {
  std::error_code ec;
  std::optional<std::string> best;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (EqualNoCase(entry, component) && (!best || entry < *best)) best = entry;
  }
  if (!best) return std::nullopt;
  return dir / *best;
}

ResolvedName Failure(DosError error) {
  return ResolvedName{DeviceName::None, {}, error, false};
}

ResolvedName WalkNoCase(const std::filesystem::path& start, const std::filesystem::path& relative) {
  std::filesystem::path current = start;
  auto components = std::vector<std::filesystem::path>(relative.begin(), relative.end());
  for (size_t i = 0; i < components.size(); ++i) {
    const auto& component = components[i];
    bool last = i + 1 == components.size();
    std::filesystem::path exact = current / component;
    // Empty components, as after a trailing slash, and the dot names are taken as they stand:
    // directory iteration never lists them, so a match would fail.
    if (component.empty() || component == "." || component == ".." || Exists(exact)) {
      current = exact;
    } else if (auto match = MatchNoCase(current, component.string())) {
      current = *match;
    } else {
      // For DATA/X.TXT a missing DATA gives PathNotFound and a missing X.TXT FileNotFound.
      return Failure(last ? DosError::FileNotFound : DosError::PathNotFound);
    }
    if (!last && !IsDirectory(current)) return Failure(DosError::PathNotFound);
  }
  return ResolvedName{DeviceName::None, current, {}, true};
}

}  // namespace

DeviceName DeviceOf(std::string_view dosName) {
  std::string_view last = LastComponent(dosName);
  // The extension is ignored: nul.txt and logs/NUL both name the device.
  std::string_view base = last.substr(0, last.find('.'));
  for (const auto& entry : kDevices) {
    if (EqualNoCase(base, entry.name)) return entry.device;
  }
  return DeviceName::None;
}

// Joined as text: a path object would split both parts into components first.
std::string HostPath(const std::filesystem::path& folder, std::string_view dosName) {
  const std::string& base = folder.native();
  // An absolute name leaves the folder out, and an empty folder must add no slash, which would
  // make the name absolute.
  if (dosName.starts_with('/') || base.empty()) return std::string(dosName);
  std::string joined;
  joined.reserve(base.size() + 1 + dosName.size());
  joined += base;
  if (!base.ends_with('/')) joined += '/';
  joined += dosName;
  return joined;
}

ResolvedName ResolveName(const std::filesystem::path& folder, std::string_view dosName) {
  if (dosName.empty()) return Failure(DosError::FileNotFound);
  std::filesystem::path name{std::string(dosName)};
  std::filesystem::path full = HostPath(folder, dosName);
  if (DeviceName device = DeviceOf(dosName); device != DeviceName::None) {
    std::string_view dir = DirectoryPart(dosName);
    if (!dir.empty()) {
      // The slash is dropped from data/ to give data, but a lone / keeps its one character, since
      // an empty name would fail. A device in the directory part, as in nul/con, resolves with an
      // empty path and so fails the directory test.
      ResolvedName where = ResolveName(folder, dir.substr(0, std::max<size_t>(dir.size() - 1, 1)));
      if (!where.ok || !IsDirectory(where.path)) return Failure(DosError::PathNotFound);
    }
    return ResolvedName{device, {}, {}, true};
  }
  if (Exists(full)) return ResolvedName{DeviceName::None, full, {}, true};
  if (name.is_absolute()) return WalkNoCase(name.root_path(), name.relative_path());
  return WalkNoCase(folder, name);
}

}  // namespace pc::dos
