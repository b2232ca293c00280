// Device control through the port monitor below, with the monitor's own
// rules: the two cancelling codes never go below (a PostScript job gets its
// end mark and trailer instead), the device identifier waits on a paced port
// and comes from "ZQUSB" ports behind a 2-byte length field.
#include <cstring>

#include "device/lm_device.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"

namespace {

constexpr DWORD kFlowQueryPauseMs = 200;
constexpr DWORD kZqUsbLengthField = 2;

}  // namespace

BOOL LM_IsCancelCode(DWORD code) {
  return code == LM_IOCTL_LAST_PAGE || code == LM_IOCTL_PORT_RESET;
}

BOOL LM_PortIoctl(PortRecord* record, DWORD code, LPBYTE in, DWORD inSize, LPBYTE out, DWORD outSize,
                  LPDWORD returned) {
  const BOOL flow = (record->portMode & LM_MODE_FLOW_CONTROL) != 0;
  if (code == LM_IOCTL_DEVICE_ID) {
    if (flow && record->bufferChecked) {
      record->querySkipped = 1;
      if (returned != nullptr) *returned = 1;
      return TRUE;
    }
    record->querySkipped = 0;
    if (flow) Sleep(kFlowQueryPauseMs);
  }
  BOOL ok = FALSE;
  DWORD error = ERROR_SUCCESS;
  LM_LockEnter(record);
  if (record->below.pfnGetPrinterDataFromPort == nullptr) {
    error = ERROR_NOT_SUPPORTED;
  } else if (LM_IsCancelCode(code)) {
    // Never passed below: a PostScript job gets its end mark and trailer.
    if (record->postScriptJob) {
      record->postScriptEndMark = 1;
      HeaderOptions options{};
      options.jobLine = 1;
      options.nameFlag = (record->kind & LM_KIND_BIDI) ? 1 : 0;
      std::memcpy(options.identifier, record->jobControlId, sizeof(options.identifier));
      options.identifier[LM_ID_CHARS] = 0;
      char trailer[2 * LM_ID_CHARS + 64];
      const DWORD length = LM_BuildJobTrailer(trailer, sizeof(trailer), &options, record);
      if (options.nameFlag) LM_SetJobEntryText(record->jobControlId, LM_ENTRY_SECOND_TEXT, record);
      DWORD sent = 0;
      LM_BidiWrite(record, reinterpret_cast<const BYTE*>(trailer), length, &sent, TRUE, FALSE);
      LM_FinishJobQueue(record, TRUE);
    }
    error = ERROR_NOT_SUPPORTED;
  } else if (code == LM_IOCTL_DEVICE_ID && LM_HasPrefixNoCase(record->portName, "ZQUSB")) {
    // This port answers the identifier request behind a 2-byte length field.
    const DWORD bigger = outSize <= 0xFFFFFFFFu - kZqUsbLengthField ? outSize + kZqUsbLengthField : outSize;
    auto* answer = static_cast<LPBYTE>(LM_Alloc(bigger));
    DWORD got = 0;
    if (answer == nullptr) {
      error = ERROR_NOT_ENOUGH_MEMORY;
    } else if (!record->below.pfnGetPrinterDataFromPort(record->portHandle, LM_IOCTL_ZQUSB_DEVICE_ID, nullptr,
                                                        reinterpret_cast<LPWSTR>(in), inSize,
                                                        reinterpret_cast<LPWSTR>(answer), bigger, &got)) {
      error = GetLastError();
    } else if (got <= kZqUsbLengthField) {
      error = ERROR_INVALID_DATA;
    } else {
      const DWORD size = got - kZqUsbLengthField;
      if (out != nullptr) std::memcpy(out, answer + kZqUsbLengthField, size < outSize ? size : outSize);
      if (returned != nullptr) *returned = size;
      ok = TRUE;
    }
    LM_Free(answer);
  } else {
    ok = record->below.pfnGetPrinterDataFromPort(record->portHandle, code, nullptr, reinterpret_cast<LPWSTR>(in),
                                                 inSize, reinterpret_cast<LPWSTR>(out), outSize, returned);
    if (!ok) error = GetLastError();
  }
  LM_LockLeave(record);
  if (code == LM_IOCTL_PORT_RESET && (record->kind & LM_KIND_USB) && in != nullptr && inSize >= 1 && in[0] == 1)
    record->resetSeen = 1;
  if (!ok) SetLastError(error);
  return ok;
}
