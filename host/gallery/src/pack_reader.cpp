/*
 * Reads a zip pack member by member through libarchive, from a file or from memory. Both open
 * functions wrap their source in an Opener for ZipReader, whose constructor tries the central
 * directory first and falls back to the members' own headers. The constructor already reads the
 * first header, so Next hands that one out before it advances. Read takes the data of the member
 * libarchive stands on, so it belongs between the Next that returned the member and the following
 * Next. Failures to open or to read a header throw PackError, while those of one member's data
 * come back in its MemberData.
 */
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <utility>

#include "host/gallery/pack.h"

namespace host::gallery {
namespace {

constexpr size_t kReadBlock = size_t{64} * 1024;

struct ArchiveCloser {
  void operator()(archive* handle) const { archive_read_free(handle); }
};
using Archive = std::unique_ptr<archive, ArchiveCloser>;

// Where a pack's bytes come from: opening it again reads it again from the start.
using Opener = std::function<int(archive*)>;

// The text belongs to the handle, so it is copied out while the handle still lives.
std::string ErrorOf(archive* handle) {
  const char* text = archive_error_string(handle);
  return text != nullptr ? text : "unknown error";
}

// Whether the current member is stored, deflated or bzip2-packed, the methods whose decoders
// take bounded memory: LZMA's and XZ's take the dictionary the member's header asks for, up
// to gigabytes, before a byte comes out. libarchive names the method in the format's name.
bool UnpackedMethod(archive* handle) {
  // The name follows the header read last: "ZIP 2.0 (deflation)" passes, while a name with none of
  // the three methods in it does not.
  const char* format = archive_format_name(handle);
  if (format == nullptr) return false;
  const std::string_view name(format);
  return std::ranges::any_of(
      std::array<std::string_view, 3>{"(uncompressed)", "(deflation)", "(bzip)"},
      [&](std::string_view method) { return name.find(method) != std::string_view::npos; });
}

MemberType TypeOf(archive_entry* entry) {
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
      return MemberType::File;
    case AE_IFLNK:
      return MemberType::Link;
    case AE_IFDIR:
      return MemberType::Folder;
    default:
      return MemberType::Other;
  }
}

MemberHeader HeaderOf(archive_entry* entry) {
  MemberHeader header;
  const char* name = archive_entry_pathname(entry);
  // The first call gives null when the name does not convert to the current locale.
  if (name == nullptr) name = archive_entry_pathname_utf8(entry);
  if (name != nullptr) header.name = name;
  header.type = TypeOf(entry);
  // A streamed member may carry its size only after its data, and a negative size would wrap to a
  // huge unsigned one; declaredSize then keeps its default.
  if (archive_entry_size_is_set(entry) != 0 && archive_entry_size(entry) >= 0) {
    header.declaredSize = static_cast<uint64_t>(archive_entry_size(entry));
  }
  return header;
}

Archive OpenAs(const Opener& opener, bool seekable) {
  Archive handle(archive_read_new());
  if (!handle) throw PackError("out of memory");
  if (seekable) {
    archive_read_support_format_zip_seekable(handle.get());
  } else {
    archive_read_support_format_zip_streamable(handle.get());
  }
  if (opener(handle.get()) != ARCHIVE_OK) throw PackError(ErrorOf(handle.get()));
  return handle;
}

class ZipReader final : public PackReader {
 public:
  explicit ZipReader(Opener opener) : opener_(std::move(opener)) {
    std::string problem;
    try {
      handle_ = OpenAs(opener_, true);
      // An empty archive counts as opened: Advance returns false but sets atEnd_. Only false with
      // atEnd_ unset leads to the fallback.
      if (Advance() || atEnd_) return;
      problem = ErrorOf(handle_.get());
    } catch (const PackError& error) {
      problem = error.what();
    }
    // No central directory: the members' own headers still say where each one is.
    damage_ = "its directory is missing or damaged (" + problem +
              "): members read from their own headers";
    handle_ = OpenAs(opener_, false);
    if (!Advance() && !atEnd_) throw PackError(ErrorOf(handle_.get()));
  }

  std::optional<MemberHeader> Next() override {
    // Once atEnd_ is set libarchive is not asked again, so further calls keep returning nullopt.
    if (!pending_ && !atEnd_ && !Advance() && !atEnd_) throw PackError(ErrorOf(handle_.get()));
    if (!pending_) return std::nullopt;
    return std::exchange(pending_, std::nullopt);
  }

  MemberData Read(size_t limit) override {
    MemberData data;
    if (!UnpackedMethod(handle_.get())) {
      const char* format = archive_format_name(handle_.get());
      return Failed(std::move(data), ReadStatus::Unsupported,
                    "packed as " + std::string(format != nullptr ? format : "an unknown method") +
                        ", which galleries do not unpack");
    }
    std::vector<uint8_t> block(kReadBlock);
    for (;;) {
      const la_ssize_t got = archive_read_data(handle_.get(), block.data(), block.size());
      if (got < 0) return Failed(std::move(data), ReadStatus::Damaged, ErrorOf(handle_.get()));
      if (got == 0) return data;
      // Checked before the append, so bytes never grows past the limit; exactly `limit` bytes
      // still pass. With a limit of 100000, a first block of 65536 is kept and a second full one,
      // making 131072, ends the read.
      if (data.bytes.size() + static_cast<size_t>(got) > limit) {
        return Failed(std::move(data), ReadStatus::OverBound,
                      "holds more than " + std::to_string(limit) + " bytes");
      }
      data.bytes.insert(data.bytes.end(), block.begin(), block.begin() + got);
    }
  }

  const std::string& Damage() const override { return damage_; }

 private:
  // Drops what was read so far, so a failed member never passes for a shorter whole one.
  static MemberData Failed(MemberData data, ReadStatus status, std::string problem) {
    data.bytes.clear();
    data.status = status;
    data.problem = std::move(problem);
    return data;
  }

  // Reads the next header into pending_; false at the end (atEnd_) or on an error.
  bool Advance() {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(handle_.get(), &entry);
    if (status == ARCHIVE_EOF) {
      atEnd_ = true;
      return false;
    }
    // A warning still leaves a usable entry. Other statuses return false with atEnd_ unset, which
    // is how callers tell an error from the end.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return false;
    pending_ = HeaderOf(entry);
    return true;
  }

  Opener opener_;
  Archive handle_;
  std::optional<MemberHeader> pending_;
  bool atEnd_ = false;
  std::string damage_;
};

}  // namespace

std::unique_ptr<PackReader> PackReader::OpenFile(const std::filesystem::path& file) {
  const std::string name = file.string();
  return std::make_unique<ZipReader>([name](archive* handle) {
    return archive_read_open_filename(handle, name.c_str(), kReadBlock);
  });
}

std::unique_ptr<PackReader> PackReader::OpenMemory(std::span<const uint8_t> bytes) {
  // Only the span is captured, so the caller's bytes must outlive the reader.
  return std::make_unique<ZipReader>([bytes](archive* handle) {
    return archive_read_open_memory(handle, bytes.data(), bytes.size());
  });
}

}  // namespace host::gallery
