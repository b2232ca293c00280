// The printer's device identifier under libFuzzer: any text the port monitor
// could hand back (at most the 2,047 bytes asked for), accepted or refused,
// matched against the model table, parsed whole and for maker and model, its
// "STS:" record decoded and applied on a scratch port whose job state the
// first byte picks; then every "LM_" row is read back in a buffer of exactly
// its size. Where the tests' own decoder reads the record, the monitor must
// read the same fields.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "device/lm_device.h"
#include "ports/lm_ports.h"
#include "status/lm_status.h"
#include "status_record.h"

namespace {

void FuzzCheck(bool holds) {
  if (!holds) __builtin_trap();
}

// The monitor's heap, once for the run.
bool AttachOnce() {
  static const bool attached = LM_ProcessAttach(nullptr) != FALSE;
  return attached;
}

// A text row holds its terminator within its size.
void CheckTerminated(PortRecord* record, LPCSTR name) {
  const StatusVariable* row = LM_FindVariableNoAlloc(name, record->statusValues, record);
  if (row == nullptr || row->data == nullptr) return;
  const INT size = LM_VariableSize(row);
  FuzzCheck(size > 0 && std::memchr(row->data, 0, static_cast<std::size_t>(size)) != nullptr);
}

void ReadDeviceInfo(const PortRecord* record) {
  static const WCHAR* const names[] = {
      TEXT("GetTime"),     TEXT("LM_SysName"), TEXT("LM_MemorySizeInKByte"), TEXT("LM_MemorySizeInMByte"),
      TEXT("LM_HardDisk"), TEXT("LM_RamDisk"), TEXT("LM_DuplexModule"),      TEXT("LM_InputTray")};
  for (const WCHAR* name : names) {
    DWORD size = 0;
    FuzzCheck(LM_CopyDeviceInfo(record, name, nullptr, 0, &size));
    if (size == 0 || size > 4096) continue;
    std::vector<BYTE> exact(size);
    DWORD copied = 0;
    if (LM_CopyDeviceInfo(record, name, exact.data(), size, &copied)) FuzzCheck(copied == size);
  }
}

// The monitor's reading of the first "STS:" value beside the tests' decoder.
void CompareDecoders(const std::string& text) {
  const std::size_t at = text.find("STS:");
  if (at == std::string::npos) return;
  const std::optional<testsupport::StatusRecordFields> theirs = testsupport::DecodeStatusRecord(text);
  DeviceStatusBlock ours{};
  const BOOL decoded = LM_DecodeStatusBlock(text.c_str() + at + 4, &ours);
  // "=" counts as a character of the alphabet for the monitor alone.
  if (!theirs || text.compare(at + 4 + 80, 2, "==") == 0 || text[at + 4 + 80] == '=' ||
      text[at + 4 + 81] == '=')
    return;
  FuzzCheck(decoded);
  const testsupport::StatusRecordFields& f = *theirs;
  FuzzCheck(ours.statusCode == f.statusCode && ours.hardwareErrorHigh == f.hardwareErrorHigh &&
            ours.hardwareErrorLow == f.hardwareErrorLow &&
            ours.hardwareErrorDetail == f.hardwareErrorDetail && ours.activity == f.activity &&
            ours.memoryUnits == f.memoryUnits && ours.coverState == f.coverState);
  for (int i = 0; i < 4; ++i) FuzzCheck(ours.toner[i] == f.toner[i]);
  for (int i = 0; i < 3; ++i) FuzzCheck(ours.units[i] == f.units[i]);
  FuzzCheck(ours.firstTray == f.firstTray && ours.secondTray == f.secondTray && ours.feeder == f.feeder &&
            ours.optionBits == f.optionBits && ours.paperJam == f.paperJam &&
            ours.bufferUnitKb == f.bufferUnitKb && ours.freeUnits == f.freeUnits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || !AttachOnce()) return 0;
  const std::uint8_t flags = data[0];
  // As the refresh hands it on: the bytes returned, cut to what was asked
  // for and terminated behind them.
  const std::size_t length = size - 1 < LM_DEVICE_ID_BYTES ? size - 1 : LM_DEVICE_ID_BYTES;
  std::string text(reinterpret_cast<const char*>(data + 1), length);
  text.resize(std::strlen(text.c_str()));

  PortRecord* record = LM_CreatePortRecord(TEXT("USB001"), nullptr);
  if (record == nullptr) return 0;
  record->kind = LM_KIND_OPEN | LM_KIND_USB | LM_KIND_BIDI;
  if (flags & 1) record->state |= LM_STATE_JOB_RUNNING;
  if (flags & 2) record->jobEndPending = 1;
  if (flags & 4) record->portMode = LM_MODE_FLOW_CONTROL;

  CompareDecoders(text);
  if (LM_AcceptDeviceId(text.c_str())) {
    if (LM_MatchModel(record, text.c_str())) {
      LM_ParseDeviceId(text.c_str(), record);
    } else {
      LM_ParseDeviceIdMaker(text.c_str(), record);
    }
  }
  // Whatever the model: the full parse must hold on any text too.
  LM_ParseDeviceId(text.c_str(), record);
  CheckTerminated(record, "PrinterManufacturer");
  CheckTerminated(record, "PrinterModel");
  FuzzCheck(std::memchr(record->modelText, 0, sizeof(record->modelText)) != nullptr);
  ReadDeviceInfo(record);
  LM_DestroyPortRecord(record);
  return 0;
}
