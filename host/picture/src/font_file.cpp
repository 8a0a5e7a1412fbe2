/*
 * Loads a font from a PSF file or, when none is given, from a VGA BIOS image. Both go through
 * ReadFontFile, which opens the file, unpacks it through zlib and enforces a size limit before
 * ParsePsf or FindRomFont sees the bytes. Failures come out as FontError with a message that names
 * the file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "host/picture/font.h"
#include "host/text/shown_name.h"

namespace host::picture {
namespace {

constexpr int kVgaFontHeight = 16;

// Closes the handle on the paths that throw; its result is dropped here, so ReadFontFile closes by
// hand when it succeeds.
struct GzCloser {
  void operator()(gzFile file) const { gzclose(file); }
};
using GzFile = std::unique_ptr<gzFile_s, GzCloser>;

std::string Named(const std::filesystem::path& file, const std::string& why) {
  return "font '" + host::text::ShownName(file.string()) + "': " + why;
}

// What went wrong in zlib's terms, without the file name it puts in front.
std::string GzProblem(gzFile file, const std::filesystem::path& name) {
  int code = Z_OK;
  std::string_view message = gzerror(file, &code);
  // The reason is in errno here, so no call that could change it may come between the failed read
  // and this line.
  if (code == Z_ERRNO) return std::strerror(errno);
  if (code == Z_BUF_ERROR) return "the gzip data is cut short";
  const std::string prefix = name.string() + ": ";
  if (message.starts_with(prefix)) message.remove_prefix(prefix.size());
  if (code == Z_DATA_ERROR) return "the gzip data is damaged (" + std::string(message) + ")";
  return message.empty() ? "cannot be read" : std::string(message);
}

// Opens without waiting (a FIFO with no writer would block the open) and takes only regular
// files, whose reads end.
GzFile OpenRegularFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FontError(Named(file, std::strerror(errno)));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // When fstat itself fails, info is still all zero, so the second message is chosen.
    throw FontError(
        Named(file, S_ISDIR(info.st_mode) ? "a folder, not a font file" : "not a regular file"));
  }
  // On success the gzFile owns fd and gzclose closes it; on failure fd still belongs to this
  // function.
  GzFile gz(gzdopen(fd, "rb"));
  if (!gz) {
    ::close(fd);
    throw FontError(Named(file, "cannot be read"));
  }
  return gz;
}

}  // namespace

std::vector<uint8_t> ReadFontFile(const std::filesystem::path& file, size_t limit) {
  GzFile gz = OpenRegularFile(file);
  std::vector<uint8_t> bytes;
  uint8_t chunk[16384];
  for (;;) {
    // gzread hands over a file that is not gzipped unchanged, so packed and plain fonts share this
    // loop.
    const int got = gzread(gz.get(), chunk, sizeof chunk);
    if (got < 0) throw FontError(Named(file, GzProblem(gz.get(), file)));
    if (got == 0) break;
    // Checked before the insert, so bytes never grows past the limit however far a small gzip file
    // expands; exactly limit bytes still pass.
    if (bytes.size() + static_cast<size_t>(got) > limit) {
      throw FontError(Named(file, "longer than " + std::to_string(limit) + " bytes: no font"));
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  int code = Z_OK;
  gzerror(gz.get(), &code);
  // A gzip stream that stops early reads as a short file; zlib only notes it.
  if (code != Z_OK) throw FontError(Named(file, GzProblem(gz.get(), file)));
  // Released first, so that the deleter does not close the handle a second time. The close can
  // itself report a stream that ended midway.
  if (gzclose(gz.release()) != Z_OK) throw FontError(Named(file, "the gzip data is cut short"));
  return bytes;
}

std::filesystem::path DefaultVgaRom() {
  return VUEPAGE_VGA_ROM;
}

Font LoadFont(const std::optional<std::filesystem::path>& file,
              const std::filesystem::path& vgaRom) {
  if (file) {
    // Read outside the try: errors from here already name the file and would otherwise name it
    // twice.
    const auto bytes = ReadFontFile(*file);
    try {
      return ParsePsf(bytes);
    } catch (const FontError& error) {
      throw FontError(Named(*file, error.what()));
    }
  }
  // With an error code exists does not throw, and a lookup that fails counts as a missing file.
  std::error_code ec;
  if (!std::filesystem::exists(vgaRom, ec)) {
    throw FontError("the VGA font is read from '" + host::text::ShownName(vgaRom.string()) +
                    "', which is missing: install the Debian package vgabios, or give --font FILE");
  }
  const auto image = ReadFontFile(vgaRom);
  auto font = FindRomFont(image, kVgaFontHeight);
  if (!font) {
    throw FontError("'" + host::text::ShownName(vgaRom.string()) +
                    "' holds no 8x16 VGA font table");
  }
  return *std::move(font);
}

}  // namespace host::picture
