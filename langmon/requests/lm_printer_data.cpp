// Printer-data requests the spooler passes on: device-control codes go to the
// port monitor below through LM_PortIoctl, with the monitor's own rules for
// the port reset, the end-of-page mark and the device identifier; named
// values (control code 0) are answered by lm_value_names.cpp.
#include <cstring>

#include "langmon.h"
#include "lm_port_status.h"

namespace {

constexpr DWORD kResendAfterMs = 60000;
constexpr DWORD kResendPauseMs = 4000;
constexpr DWORD kAfterLastPageMs = 1000;
constexpr DWORD kFlowQueryPauseMs = 200;
constexpr DWORD kZqUsbLengthField = 2;

BOOL IsCancelCode(DWORD code) {
  return code == LM_IOCTL_LAST_PAGE || code == LM_IOCTL_PORT_RESET;
}

// Repeats the last bytes of a failed USB job write until one goes through,
// the write is cancelled or the printer stops responding.
void ResendLastBytes(PortRecord* record, BOOL* owned) {
  const DWORD start = GetTickCount();
  BOOL cleared = FALSE;
  while (record->writeFailed && record->lastWriteError != ERROR_CANCELLED &&
         !(record->state & LM_STATE_NOT_RESPONDING)) {
    if (!cleared && GetTickCount() - start >= kResendAfterMs) {
      LM_UpdateJobStatusBits(record, LM_JS_CANCELLING, FALSE);
      cleared = TRUE;
    }
    if (*owned) LM_ReleaseBusy(record);
    Sleep(kResendPauseMs);
    *owned = LM_WaitBusy(record);
    DWORD sent = 0;
    LM_PortWrite(record, record->lastBytes, LM_LAST_BYTES, &sent);
  }
}

}  // namespace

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
  } else if (IsCancelCode(code)) {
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

BOOL WINAPI LM_GetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer,
                                      DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer,
                                      LPDWORD lpcbReturned) {
  auto* record = static_cast<PortRecord*>(hPort);
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (ControlID == 0) {
    return LM_AnswerValueName(record, pValueName, reinterpret_cast<LPBYTE>(lpOutBuffer), cbOutBuffer, lpcbReturned);
  }
  BOOL owned = LM_WaitBusy(record);
  if (record->below.pfnGetPrinterDataFromPort == nullptr) {
    if (owned) LM_ReleaseBusy(record);
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (IsCancelCode(ControlID)) {
    BOOL known = FALSE;
    if ((record->state & LM_STATE_JOB_RUNNING)) {
      LM_JobStatus(record, record->jobId, &known);
      if (known) LM_UpdateJobStatusBits(record, LM_JS_CANCELLING, TRUE);
    }
    record->state |= LM_STATE_CANCELLING;
  }
  if (!(record->state & LM_STATE_DOC_OPEN)) {
    if (!LM_OpenStatusDocumentBelow(record)) {
      const DWORD error = GetLastError();
      if (owned) LM_ReleaseBusy(record);
      SetLastError(error);
      return FALSE;
    }
    record->state |= LM_STATE_DOC_OPEN;  // stays open after the request
  }
  if (ControlID == LM_IOCTL_LAST_PAGE && (record->kind & LM_KIND_USB) && record->writeFailed)
    ResendLastBytes(record, &owned);
  const BOOL ok = LM_PortIoctl(record, ControlID, reinterpret_cast<LPBYTE>(lpInBuffer), cbInBuffer,
                               reinterpret_cast<LPBYTE>(lpOutBuffer), cbOutBuffer, lpcbReturned);
  const DWORD error = GetLastError();
  if (ControlID == LM_IOCTL_LAST_PAGE && (record->state & LM_STATE_JOB_RUNNING)) Sleep(kAfterLastPageMs);
  if (owned) LM_ReleaseBusy(record);
  SetLastError(error);
  return ok;
}
