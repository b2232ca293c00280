// The device information the user-interface driver reads under "LM_" names:
// each port answers from its own last decoded status record, never from
// another port's, and counts as stale 1,000 ms after that record.
#include <cstring>

#include "lm_helpers.h"
#include "status/lm_status.h"

namespace {

constexpr DWORD kDiStaleMs = 1000;
// A name of this many characters or more is never found.
constexpr DWORD kDiNameChars = 256;
constexpr INT kDiTraySlots = 5;

// One row of a port's device information: the data (null while the port has
// none) and its size in bytes.
struct DiRow {
  const void* data;
  INT size;
};

INT DiTrayBytes(const PortRecord* record) {
  INT count = 0;
  std::memcpy(&count, record->inputTrays, sizeof(count));
  if (count < 0) count = 0;  // -1 marks the table as not valid: the count alone
  if (count > kDiTraySlots) count = kDiTraySlots;
  return count * 32 + 4;
}

// The row of that name for the port; FALSE for an unknown name.
BOOL DiFindRow(const PortRecord* record, LPCSTR name, DiRow* row) {
  const BOOL filled = record->deviceInfoFilled != 0;
  struct Named {
    LPCSTR name;
    const void* data;
    INT size;
  };
  const Named rows[] = {
      {"GetTime", &record->deviceInfoTime, filled ? 4 : -1},
      {"LM_SysName", record->modelText, 32},
      {"LM_MemorySizeInKByte", &record->memoryKb, 4},
      {"LM_MemorySizeInMByte", &record->memoryMb, 4},
      {"LM_HardDisk", &record->hardDisk, 2},
      {"LM_RamDisk", &record->ramDisk, 2},
      {"LM_DuplexModule", &record->duplexUnit, 2},
      {"LM_InputTray", record->inputTrays, DiTrayBytes(record)},
  };
  for (const Named& r : rows) {
    if (std::strcmp(r.name, name) == 0) {
      row->data = filled ? r.data : nullptr;
      row->size = r.size;
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

BOOL LM_IsDeviceInfoStale(const PortRecord* record) {
  if (record == nullptr || !record->deviceInfoFilled) return TRUE;
  const DWORD now = GetTickCount();
  if (now < record->deviceInfoTime) return TRUE;  // the tick count wrapped
  return now - record->deviceInfoTime > kDiStaleMs;
}

BOOL LM_CopyDeviceInfo(const PortRecord* record, LPCWSTR name, LPBYTE buffer, DWORD length, LPDWORD size) {
  if (record == nullptr || name == nullptr) return FALSE;
  DWORD chars = 0;
  while (chars < kDiNameChars && name[chars] != 0) ++chars;
  if (chars >= kDiNameChars) return FALSE;
  char ansi[kDiNameChars * 2];
  LM_WideToAnsiBounded(name, ansi, sizeof(ansi));
  DiRow row{};
  if (!DiFindRow(record, ansi, &row)) return FALSE;
  if (length == 0) {
    if (size != nullptr) *size = static_cast<DWORD>(row.size);
    return TRUE;
  }
  if (row.data == nullptr || buffer == nullptr) return FALSE;
  const DWORD rowSize = static_cast<DWORD>(row.size);
  const DWORD n = length < rowSize ? length : rowSize;
  std::memcpy(buffer, row.data, n);
  if (size != nullptr) *size = n;
  return TRUE;
}
