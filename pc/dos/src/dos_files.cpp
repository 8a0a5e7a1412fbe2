/*
 * Serves a DOS program's open, close, read and write requests on handles backed by host files,
 * devices or redirected output. The register entry points unpack their arguments for the typed
 * services, which reach an open file through the handle's byte in the PSP and the shared open-file
 * table. An open tries the parked file, then the alias, the name as it stands and at last the
 * resolving walk. Line-end conversion applies to reads alone, and closing an untouched host file
 * parks it for the next open.
 */
#include "open_file.h"
#include "pc/dos/dos.h"
#include "pc/dos/host_names.h"

namespace pc::dos {

namespace {

Dos::OpenFile::Kind KindOfDevice(DeviceName device) {
  switch (device) {
    case DeviceName::Con:
      return Dos::OpenFile::Kind::Console;
    case DeviceName::Nul:
      return Dos::OpenFile::Kind::Null;
    default:
      return Dos::OpenFile::Kind::Unattached;
  }
}

// Nearly every name is a host path as it stands, and one the resolving walk would take as
// it is; opening it first spares the walk's look-ups. Any failure goes the whole way.
std::unique_ptr<HostFile> OpenExact(const std::filesystem::path& folder, const std::string& name,
                                    AccessCode access, FaultCue& readCue) {
  // An empty name would join to the folder itself, and a device name must reach the device even
  // where the folder holds a file called so.
  if (name.empty() || DeviceOf(name) != DeviceName::None) return nullptr;
  HostIo ignored;
  return HostFile::Open(HostPath(folder, name), access, ignored, &readCue);
}

}  // namespace

void Dos::OpenExisting(Registers& regs) {
  Encode(regs, Open(AsciizAt(regs.ds, regs.dx), Low(regs.ax)));
}

void Dos::CloseHandle(Registers& regs) {
  Encode(regs, Close(regs.bx));
}

void Dos::ReadHandle(Registers& regs) {
  Encode(regs, Read(regs.bx, memory_.Span(regs.ds, regs.dx, regs.cx)));
}

void Dos::WriteHandle(Registers& regs) {
  Encode(regs, Write(regs.bx, memory_.Span(regs.ds, regs.dx, regs.cx)));
}

ServiceResult Dos::Open(const std::string& name, uint8_t accessByte) {
  const auto accessCode = static_cast<uint8_t>(accessByte & 0x07);
  // Taken before any check can return, so even a refused open gives up the parked file, and the
  // fault cue below is asked on every open request.
  std::unique_ptr<HostFile> parked = TakeParked(name, accessCode);
  bool faultDue = openCue_.Due();
  if (accessCode > 2) return ServiceResult::Fail(DosError::InvalidAccessCode);
  if (faultDue) {
    return FailHostIo(HostIo{0, {}, true, true, CriticalError::DriveNotReady}, false);
  }
  std::optional<uint16_t> handle = FreeHandle();
  if (!handle) return ServiceResult::Fail(DosError::TooManyOpenFiles);
  auto file = std::make_unique<OpenFile>();
  auto access = static_cast<AccessCode>(accessCode);
  file->kind = OpenFile::Kind::Host;
  file->host = std::move(parked);
  if (!file->host) {
    if (ServiceResult opened = OpenHost(*file, name, access); opened.Failed()) return opened;
  }
  // A device opens successfully without a host file, so both line-end settings need the test. Auto
  // only notes that a choice is due, since deciding takes bytes from the file.
  if (file->host && setup_.lineEnds == LineEnds::CrLf) {
    file->lineEnds = std::make_unique<LfAsCrLf>();
  }
  file->chooseLineEnds = file->host && setup_.lineEnds == LineEnds::Auto;
  file->name = name;
  file->handles = 1;
  uint16_t index = AddOpenFile(std::move(file));
  // The program's view of the handle is one byte in its PSP: handle 5 lies at 18h + 5 = 1Dh and
  // holds the open-file table's index.
  memory_.At(pspSegment_, static_cast<uint16_t>(kPspJft + *handle)) = static_cast<uint8_t>(index);
  if (*handle == 1) RefreshStandardOutput();
  return ServiceResult::Ok(*handle);
}

ServiceResult Dos::OpenHost(OpenFile& file, const std::string& name, AccessCode access) {
  // The alias is compared case for case and goes first, so it hides a file or device of the same
  // name.
  if (setup_.alias && name == setup_.alias->name) return OpenAlias(file, access);
  file.host = OpenExact(setup_.filesFolder, name, access, readCue_);
  if (file.host) return ServiceResult::Ok(0);
  return OpenResolved(file, name, access);
}

ServiceResult Dos::OpenAlias(OpenFile& file, AccessCode access) {
  HostIo status;
  if (setup_.alias->descriptor < 0) {
    status = OpenFailure(setup_.alias->openError);
  } else {
    file.host = HostFile::Adopt(setup_.alias->descriptor, access, status, &readCue_);
  }
  if (!file.host) return FailHostIo(status, false);
  return ServiceResult::Ok(0);
}

ServiceResult Dos::OpenResolved(OpenFile& file, const std::string& name, AccessCode access) {
  ResolvedName where = ResolveName(setup_.filesFolder, name);
  if (!where.ok) return ServiceResult::Fail(where.error);
  if (where.device != DeviceName::None) {
    file.kind = KindOfDevice(where.device);
    return ServiceResult::Ok(0);
  }
  HostIo status;
  file.host = HostFile::Open(where.path, access, status, &readCue_);
  if (!file.host) return FailHostIo(status, false);
  return ServiceResult::Ok(0);
}

ServiceResult Dos::Close(uint16_t handle) {
  if (!FileOf(handle)) return ServiceResult::Fail(DosError::InvalidHandle);
  uint8_t& slot = memory_.At(pspSegment_, static_cast<uint16_t>(kPspJft + handle));
  auto& entry = openFiles_[slot];
  // The sink is flushed at each close of one of its handles, even while others still share it.
  if (entry->kind == OpenFile::Kind::Sink) FlushStandardOutput();
  if (--entry->handles == 0) {
    // Park moves the host file out, so the reset that follows does not close its descriptor.
    Park(*entry);
    entry.reset();
  }
  slot = kFreeHandle;
  if (handle == 1) RefreshStandardOutput();
  return ServiceResult::Ok(0);
}

void Dos::Park(OpenFile& file) {
  if (file.kind != OpenFile::Kind::Host || !file.host || !file.host->Untouched()) return;
  parkedFile_ = std::move(file.host);
  parkedName_ = file.name;
}

// Nothing but this open can have changed what the name leads to since the close: DOS here
// neither creates, deletes nor renames files, and a write through another handle changes the
// same host file the parked descriptor reads.
std::unique_ptr<HostFile> Dos::TakeParked(const std::string& name, uint8_t accessCode) {
  // The slot is emptied whatever the answer; a parked file that does not match is closed when this
  // returns.
  std::unique_ptr<HostFile> parked = std::move(parkedFile_);
  if (parked && accessCode == static_cast<uint8_t>(AccessCode::Read) && name == parkedName_) {
    return parked;
  }
  return nullptr;
}

ServiceResult Dos::Read(uint16_t handle, std::span<uint8_t> into) {
  OpenFile* file = FileOf(handle);
  if (!file) return ServiceResult::Fail(DosError::InvalidHandle);
  switch (file->kind) {
    case OpenFile::Kind::Console:
      return ReadConsole(into);
    case OpenFile::Kind::Sink:
      return ServiceResult::Fail(DosError::AccessDenied);
    case OpenFile::Kind::Null:
    case OpenFile::Kind::Unattached:
      return ServiceResult::Ok(0);
    case OpenFile::Kind::Host:
      break;
  }
  HostIo io = ReadHost(*file, into);
  if (io.failed) return FailHostIo(io, false);
  return ServiceResult::Ok(static_cast<uint16_t>(io.count));
}

HostIo Dos::ReadHost(OpenFile& file, std::span<uint8_t> into) {
  WaitHook whileWaiting{[](void* dos) { static_cast<Dos*>(dos)->WhileReadWaits(); }, this};
  if (file.chooseLineEnds) [[unlikely]] {
    ChooseLineEnds(file, whileWaiting);
  }
  HostIo io = file.lineEnds ? file.lineEnds->Read(*file.host, into, whileWaiting)
                            : file.host->Read(into, whileWaiting);
  // Faults made by the read cue carry no host error number and are not recorded; the first host
  // error stays. The position counts host bytes, before any CR is added.
  if (io.failed && io.hostError != 0 && !readFailure_) {
    readFailure_ = ReadFailure{file.name, file.host->BytesRead(), io.hostError};
  }
  return io;
}

// Judged on the bytes the first read would take from the host anyway, so that a pipe loses
// none of them.
void Dos::ChooseLineEnds(OpenFile& file, WaitHook whileWaiting) {
  // Cleared before the peek, so the choice is made once even when the file is empty or the peek
  // fails.
  file.chooseLineEnds = false;
  if (!HasLinuxLineEnds(file.host->Peek(whileWaiting))) return;
  file.lineEnds = std::make_unique<LfAsCrLf>();
  autoChoseCrLf_ = true;
}

ServiceResult Dos::Write(uint16_t handle, std::span<const uint8_t> bytes) {
  OpenFile* file = FileOf(handle);
  if (!file) return ServiceResult::Fail(DosError::InvalidHandle);
  switch (file->kind) {
    case OpenFile::Kind::Console:
      for (uint8_t byte : bytes) PutConsole(byte);
      return ServiceResult::Ok(static_cast<uint16_t>(bytes.size()));
    case OpenFile::Kind::Sink:
      for (uint8_t byte : bytes) PutStandardOutput(byte);
      return ServiceResult::Ok(static_cast<uint16_t>(bytes.size()));
    case OpenFile::Kind::Null:
    case OpenFile::Kind::Unattached:
      return ServiceResult::Ok(static_cast<uint16_t>(bytes.size()));
    case OpenFile::Kind::Host:
      break;
  }
  // Bytes go out unconverted. A full disk is no failure here: the count comes back short, as with
  // 100 bytes asked and 60 stored giving 60.
  HostIo io = file->host->Write(bytes);
  if (io.failed) return FailHostIo(io, true);
  return ServiceResult::Ok(static_cast<uint16_t>(io.count));
}

}  // namespace pc::dos
