// Draining what the printer has sent before the monitor asks it something.
#include "device/lm_device.h"
#include "lm_helpers.h"

namespace {

constexpr DWORD kDrainPauseMs = 1100;
constexpr DWORD kBurstBytes = 4500;
constexpr DWORD kBurstPauseMs = 4000;

// Reads until a read fails, brings nothing or counts only by the USB rule,
// or the call's 64 KiB are used up; answers the bytes read.
DWORD DrainOnce(PortRecord* record, BOOL wait, LPBYTE buffer, DWORD chunk, DWORD* total) {
  DWORD phase = 0;
  while (*total < LM_READ_LIMIT) {
    if (wait) Sleep(kDrainPauseMs);
    DWORD got = 0;
    BOOL byRule = FALSE;
    const BOOL ok = LM_PortReadRule(record, buffer, chunk, &got, &byRule);
    if (!ok || got == 0 || byRule) break;
    phase += got;
    *total += got;
  }
  return phase;
}

}  // namespace

INT LM_DrainReplies(BOOL wait, PortRecord* record) {
  const BOOL usb = LM_IsUsbName(record->portName);
  const DWORD chunk = usb ? 1024 : 1023;
  BYTE buffer[1025];
  BOOL opened = FALSE;
  if (!(record->state & LM_STATE_DOC_OPEN)) {
    if (!LM_OpenStatusDocumentBelow(record)) return 0;
    record->state |= LM_STATE_DOC_OPEN;
    opened = TRUE;
    if (!usb) LM_SetPlainReadTimeouts(record);
  }
  DWORD total = 0;
  if (DrainOnce(record, wait, buffer, chunk, &total) > kBurstBytes) {
    Sleep(kBurstPauseMs);
    DrainOnce(record, wait, buffer, chunk, &total);
  }
  if (opened) {
    LM_PortEndDoc(record);
    record->state &= ~LM_STATE_DOC_OPEN;
  }
  return 1;
}
