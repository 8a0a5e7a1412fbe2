#include <string>

#include "pc/dos/dos.h"
#include "pc/dos/host_names.h"
#include "pc/machine/machine.h"
#include "pc/runtime/files.h"

namespace pc::machine {
namespace {

// As the runtime splits the command tail: every byte up to the blank is part of a word.
std::string FirstWord(const std::string& tail) {
  std::string word;
  for (char c : tail) {
    const bool wordByte = static_cast<uint8_t>(c) > 32;
    if (wordByte) {
      word += c;
    } else if (!word.empty()) {
      break;
    }
  }
  return word;
}

}  // namespace

std::optional<std::filesystem::path> FirstArgumentFile(const MachineConfig& config) {
  const std::string name = FirstWord(dos::BuildCommandTail(config.arguments));
  if (name.empty() || name.size() > runtime::kMaxFileName) return std::nullopt;
  if (config.handedFile && name == config.handedFile->dosName) {
    if (config.handedFile->hostPath.empty()) return std::nullopt;
    return config.handedFile->hostPath;
  }
  const dos::ResolvedName resolved = dos::ResolveName(config.filesFolder, name);
  if (!resolved.ok || resolved.device != dos::DeviceName::None) return std::nullopt;
  return resolved.path;
}

}  // namespace pc::machine
