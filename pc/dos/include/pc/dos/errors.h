#pragma once

#include <cstdint>

namespace pc::dos {

enum class DosError : uint16_t {
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InvalidAccessCode = 12,
  FailOnInt24 = 83,
};

// Critical-error numbers as DOS passes them to interrupt 24h in the low byte of DI.
enum class CriticalError : uint8_t {
  WriteProtect = 0x00,
  DriveNotReady = 0x02,
  WriteFault = 0x0A,
  ReadFault = 0x0B,
  GeneralFailure = 0x0C,
};

// What a service gives back: a value for AX, or an error that sets the carry flag.
struct ServiceResult {
  uint16_t value = 0;
  uint16_t error = 0;
  static ServiceResult Ok(uint16_t value) { return {value, 0}; }
  static ServiceResult Fail(DosError error) { return {0, static_cast<uint16_t>(error)}; }
  bool Failed() const { return error != 0; }
};

}  // namespace pc::dos
