// Printer-data requests the spooler passes on: device-control codes go to the
// port monitor below through LM_PortIoctl, with the monitor's own rules for
// the port reset, the end-of-page mark and the device identifier; named
// values (control code 0) are answered by lm_value_names.cpp.
#include <cstring>

#include "device/lm_device.h"
#include "lm_helpers.h"
#include "requests/lm_requests.h"
#include "status/lm_status.h"

namespace {

constexpr DWORD kResendAfterMs = 60000;
constexpr DWORD kResendPauseMs = 4000;
constexpr DWORD kAfterLastPageMs = 1000;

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
  if (LM_IsCancelCode(ControlID)) {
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
