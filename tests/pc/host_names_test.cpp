// DOS names on the host: devices, the case-insensitive fallback, and what an open may do.
#include <gtest/gtest.h>

#include "pc/dos/host_file.h"
#include "pc/dos/host_names.h"
#include "temp_folder.h"

namespace vuepage::testing {
namespace {

using pc::dos::AccessCode;
using pc::dos::DeviceName;
using pc::dos::DosError;
using pc::dos::HostFile;
using pc::dos::HostIo;
using pc::dos::ResolveName;

// Names are checked in three stages. DeviceOf judges the text alone, ResolveName walks the
// components below a folder to a device or a host path, and HostFile opens a host path and reads
// it. The stages are tested apart: the HostFile tests build their paths directly and do not go
// through ResolveName. Failures are reported as DOS error codes in the returned or filled-in
// status, and a successful result leaves the expected error of its table row unused.
TEST(DeviceNames, AnyExtensionAndAnyCaseInTheLastComponent) {
  struct Case {
    std::string_view name;
    DeviceName device;
  };
  // Only the part after the last slash and before the first dot counts, and it must match whole:
  // "con.x.y" is CON, while "x.NUL" is judged by "x" and "NUL/art.ans" by "art". The COM names end
  // at 4, so COM5 is an ordinary name.
  const Case cases[] = {
      {"NUL", DeviceName::Nul},         {"nul.txt", DeviceName::Nul},
      {"NUL.", DeviceName::Nul},        {"sub/Nul.ANS", DeviceName::Nul},
      {"CON", DeviceName::Con},         {"con.x.y", DeviceName::Con},
      {"AUX", DeviceName::Unattached},  {"prn.doc", DeviceName::Unattached},
      {"COM4", DeviceName::Unattached}, {"lpt3.ans", DeviceName::Unattached},
      {"NULL", DeviceName::None},       {"CONFIG.SYS", DeviceName::None},
      {"COM5", DeviceName::None},       {"NUL/art.ans", DeviceName::None},
      {"", DeviceName::None},           {"x.NUL", DeviceName::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::dos::DeviceOf(c.name), c.device) << c.name;
  }
}

TEST(ResolveName, DevicesNeedAnExistingFolderAndWinOverFiles) {
  TempFolder folder;
  folder.Write("nul", "a file named like the device");
  folder.Write("plain.txt", "x");
  folder.MakeFolder("Sub");
  struct Case {
    std::string_view name;
    bool ok;
    DosError error;
  };
  // The folder part is still looked up, without regard to case, before the device is accepted.
  // plain.txt exists but is a file, so a device name below it fails like one below a missing
  // folder.
  const Case cases[] = {
      {"NUL", true, {}},
      {"sub/con.ans", true, {}},
      {"SUB/AUX", true, {}},
      {"missing/NUL", false, DosError::PathNotFound},
      {"plain.txt/NUL", false, DosError::PathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto where = ResolveName(folder.Path(), c.name);
    EXPECT_EQ(where.ok, c.ok);
    if (c.ok) {
      // Only the fact that a device was found matters here, even for "NUL", which also matches the
      // real file "nul" in the folder.
      EXPECT_NE(where.device, DeviceName::None);
    } else {
      EXPECT_EQ(where.error, c.error);
    }
  }
}

TEST(ResolveName, EachComponentFallsBackToAMatchWithoutRegardToCase) {
  TempFolder folder;
  folder.Write("Art/Pics/Logo.ANS", "logo");
  folder.Write("exact.txt", "lower");
  // These names differ from their neighbours only in case, so the test needs a host file system
  // that keeps them as separate files.
  folder.Write("EXACT.TXT", "upper");
  folder.Write("Exact.Txt", "mixed");
  folder.Write("\xe9t\xe9.ans", "bytes");
  struct Case {
    std::string_view name;
    std::string_view found;  // empty when the name does not resolve
    DosError error;
  };
  // "eXACT.txt" has no exact match and three that differ in case. Capitals sort before small
  // letters, so EXACT.TXT comes first. A missing last component gives FileNotFound, while a
  // missing folder or a file used as a folder gives PathNotFound.
  const Case cases[] = {
      {"Art/Pics/Logo.ANS", "Art/Pics/Logo.ANS", {}},
      {"ART/PICS/LOGO.ANS", "Art/Pics/Logo.ANS", {}},
      {"art/Pics/logo.ans", "Art/Pics/Logo.ANS", {}},
      {"art/./pics/../Pics/LOGO.ans", "Art/Pics/Logo.ANS", {}},
      // An exact name is taken as it is; otherwise the first match in name order.
      {"exact.txt", "exact.txt", {}},
      {"Exact.Txt", "Exact.Txt", {}},
      {"eXACT.txt", "EXACT.TXT", {}},
      // Bytes above 127 are compared as they are, never folded.
      {"\xe9t\xe9.ans", "\xe9t\xe9.ans", {}},
      {"\xc9T\xc9.ANS", "", DosError::FileNotFound},
      {"art/pics/missing.ans", "", DosError::FileNotFound},
      {"art/nope/logo.ans", "", DosError::PathNotFound},
      {"exact.txt/logo.ans", "", DosError::PathNotFound},
      {"", "", DosError::FileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto where = ResolveName(folder.Path(), c.name);
    ASSERT_EQ(where.ok, !c.found.empty());
    if (where.ok) {
      EXPECT_EQ(where.device, DeviceName::None);
      // Compares the files themselves, not the spelling of their paths, so a result that still
      // contains dots would also pass.
      EXPECT_TRUE(std::filesystem::equivalent(where.path, folder.Path() / c.found));
      EXPECT_EQ(TempFolder::Read(where.path), TempFolder::Read(folder.Path() / c.found));
    } else {
      EXPECT_EQ(where.error, c.error);
    }
  }
}

TEST(HostFile, PermissionsAndKindsDecideTheOpenForEveryUser) {
  TempFolder folder;
  folder.Write("normal", "n");
  // A superuser can open files whatever their permission bits say. The table makes no exception
  // for that, so the open has to look at the bits itself and not wait for the host to refuse.
  folder.Write("readonly", "r", 0444);
  folder.Write("unreadable", "u", 0200);
  folder.MakeFolder("dir");
  struct Case {
    std::string_view name;
    AccessCode access;
    bool opens;
    DosError error;
  };
  // ReadWrite needs both permissions, so it fails on the read-only file and on the unreadable one,
  // which still opens for Write. A folder is refused with AccessDenied, not reported as missing.
  const Case cases[] = {
      {"normal", AccessCode::Read, true, {}},
      {"normal", AccessCode::ReadWrite, true, {}},
      {"readonly", AccessCode::Read, true, {}},
      {"readonly", AccessCode::Write, false, DosError::AccessDenied},
      {"readonly", AccessCode::ReadWrite, false, DosError::AccessDenied},
      {"unreadable", AccessCode::Read, false, DosError::AccessDenied},
      {"unreadable", AccessCode::ReadWrite, false, DosError::AccessDenied},
      {"unreadable", AccessCode::Write, true, {}},
      {"dir", AccessCode::Read, false, DosError::AccessDenied},
      {"dir", AccessCode::ReadWrite, false, DosError::AccessDenied},
      {"missing", AccessCode::Read, false, DosError::FileNotFound},
      {"normal/x", AccessCode::Read, false, DosError::PathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " access " + std::to_string(static_cast<int>(c.access)));
    auto before = folder.Snapshot();
    HostIo status;
    auto file = HostFile::Open(folder.Path() / c.name, c.access, status);
    EXPECT_EQ(file != nullptr, c.opens);
    EXPECT_EQ(status.failed, !c.opens);
    if (!c.opens) {
      // Missing names and refused access are ordinary errors and must not be marked as critical
      // device errors.
      EXPECT_FALSE(status.critical);
      EXPECT_EQ(status.error, c.error);
    }
    // Closes the file before the folder is compared; after a failed open the pointer is null and
    // this does nothing.
    file.reset();
    EXPECT_EQ(folder.Snapshot(), before) << "an open created or changed something";
  }
}

TEST(HostFile, ReadsHandOutTheFileInTheSizesAskedAndZeroAtTheEnd) {
  TempFolder folder;
  // 200000 is 1562 blocks of 128 and a rest of 64, so the last data comes in a partly filled
  // block. The pattern repeats every 251 bytes, out of step with the block size, so a repeated or
  // lost block is noticed.
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  folder.Write("big", bytes);
  HostIo status;
  auto file = HostFile::Open(folder.Path() / "big", AccessCode::Read, status);
  ASSERT_TRUE(file);
  std::string got;
  std::vector<uint8_t> block(128);
  for (;;) {
    HostIo io = file->Read(block);
    ASSERT_FALSE(io.failed);
    // Only a count of 0 ends the loop. A short count is accepted and its bytes are appended.
    if (io.count == 0) break;
    ASSERT_LE(io.count, block.size());
    got.append(reinterpret_cast<const char*>(block.data()), io.count);
  }
  EXPECT_TRUE(got == bytes);
  // The file was opened for reading, so even a single byte must be refused.
  EXPECT_TRUE(file->Write(std::span<const uint8_t>(block.data(), 1)).failed);
}

}  // namespace
}  // namespace vuepage::testing
