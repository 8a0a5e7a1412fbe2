#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::gallery {

// The most a pack's reading takes in, whatever its headers claim: a member's bytes, the
// members of one pack, and the bytes of all of them together.
constexpr size_t kMaxMemberBytes = size_t{4} << 20;
constexpr size_t kMaxPackMembers = 10'000;
constexpr uint64_t kMaxPackBytes = uint64_t{512} << 20;

// A pack that cannot be read on from where it stands, with the reason.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class MemberType { File, Link, Folder, Other };

struct MemberHeader {
  std::string name;  // as the pack stores it, byte for byte
  MemberType type = MemberType::File;
  std::optional<uint64_t> declaredSize;
};

// Unsupported: packed with a method the gallery does not unpack.
enum class ReadStatus { Complete, OverBound, Damaged, Unsupported };

struct MemberData {
  std::vector<uint8_t> bytes;
  ReadStatus status = ReadStatus::Complete;
  std::string problem;  // why it is not complete
};

// One pass over the members of a ZIP pack, in the order they are stored, through
// libarchive: nothing is unpacked to disk and no member's bytes are taken past `limit`.
// A pack whose central directory cannot be found (a truncated download) is read from its
// members' own headers instead, and says so in Damage().
class PackReader {
 public:
  static std::unique_ptr<PackReader> OpenFile(const std::filesystem::path& file);
  static std::unique_ptr<PackReader> OpenMemory(std::span<const uint8_t> bytes);
  virtual ~PackReader() = default;

  // The next member's header, or nothing at the end. Throws PackError where the pack is
  // damaged past reading on.
  virtual std::optional<MemberHeader> Next() = 0;
  // The bytes of the member Next() gave, at most `limit`: a member that holds more stops
  // there, however well it compresses.
  virtual MemberData Read(size_t limit) = 0;
  // Empty for a sound pack; otherwise what was wrong with its directory.
  virtual const std::string& Damage() const = 0;
};

}  // namespace host::gallery
