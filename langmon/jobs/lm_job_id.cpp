// Job-control identifiers: the computer-name form with its checksum, and the
// GUID form of Standard TCP/IP ports.
// Windows Sockets 2 first, as the monitor's headers bring it.
#include <winsock2.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>

#include "jobs/lm_jobs.h"
#include "lm_helpers.h"

namespace {

// The nibble tables of the checksum. They are CRC-16/ARC's, except the last
// entry of the high table (0x4600 where CRC-16/ARC has 0x4400).
constexpr WORD kLow[16] = {0x0000, 0xC0C1, 0xC181, 0x0140, 0xC301, 0x03C0, 0x0280, 0xC241,
                           0xC601, 0x06C0, 0x0780, 0xC741, 0x0500, 0xC5C1, 0xC481, 0x0440};
constexpr WORD kHigh[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                            0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4600};

constexpr DWORD kShortName = 256;

// The ANSI computer name, heap-allocated; null when it cannot be read.
LPSTR ComputerName() {
  DWORD size = kShortName;
  auto* name = static_cast<LPSTR>(LM_Alloc(size));
  if (name == nullptr) return nullptr;
  if (GetComputerNameA(name, &size)) return name;
  LM_FreeA(name);
  if (GetLastError() != ERROR_BUFFER_OVERFLOW || size == 0) return nullptr;
  // A longer name: the size it asked for, plus its terminator.
  const DWORD larger = size + 1;
  name = static_cast<LPSTR>(LM_Alloc(larger));
  size = larger;
  if (name != nullptr && GetComputerNameA(name, &size)) return name;
  LM_FreeA(name);
  return nullptr;
}

}  // namespace

WORD LM_IdChecksum(const BYTE* bytes, DWORD length) {
  WORD checksum = 0;
  for (DWORD i = 0; i < length; ++i) {
    const BYTE x = static_cast<BYTE>((bytes[i] ^ checksum) & 0xFF);
    checksum = static_cast<WORD>(kHigh[x >> 4] ^ kLow[x & 0x0F] ^ (checksum >> 8));
  }
  return checksum;
}

void LM_MakeJobControlId(char out[25]) {
  LPSTR name = ComputerName();
  const char* input = (name != nullptr && name[0] != 0) ? name : "********";
  const DWORD length = static_cast<DWORD>(std::strlen(input));
  const char* bytes = name != nullptr ? name : "";
  const DWORD nameLength = static_cast<DWORD>(std::strlen(bytes));
  char* p = out;
  p += std::snprintf(p, 3, "03");
  for (DWORD i = 0; i < 5; ++i) {
    const BYTE b = i < nameLength ? static_cast<BYTE>(bytes[i]) : 0;
    p += std::snprintf(p, 3, "%02X", b);
  }
  p += std::snprintf(p, 5, "%04X", LM_IdChecksum(reinterpret_cast<const BYTE*>(input), length));
  std::snprintf(p, 9, "%08X", static_cast<unsigned>(GetTickCount()));
  LM_FreeA(name);
}

void LM_MakeJobControlIdGuid(char out[33]) {
  GUID guid{};
  if (FAILED(CoCreateGuid(&guid))) {
    out[0] = 0;
    return;
  }
  std::snprintf(out, 33, "%08X%04X%04X%X%X%X%X%X%X%X%X", static_cast<unsigned>(guid.Data1), guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}
