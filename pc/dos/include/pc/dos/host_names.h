#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "pc/dos/errors.h"

namespace pc::dos {

enum class DeviceName { None, Nul, Con, Unattached };

// Where a DOS name leads on the host: a device, a host path, or the error DOS reports.
struct ResolvedName {
  DeviceName device = DeviceName::None;
  std::filesystem::path path;
  DosError error{};
  bool ok = false;
};

// The DOS device a name's last component stands for, in any directory and with any
// extension (NUL, NUL.TXT, dir/con), or None.
DeviceName DeviceOf(std::string_view dosName);

// The host path a DOS name stands for byte for byte: absolute as it is, or in the folder.
std::string HostPath(const std::filesystem::path& folder, std::string_view dosName);

// A DOS name is a host path, byte for byte, relative to the files' folder. Where no file has
// that exact name, each component is matched without regard to case, as on a DOS drive.
ResolvedName ResolveName(const std::filesystem::path& folder, std::string_view dosName);

}  // namespace pc::dos
