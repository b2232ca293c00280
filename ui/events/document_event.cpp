// DrvDocumentEvent: one row per event this driver handles; an event without a
// row is not handled (0), a null printer handle fails (-1).
#include "ui_driver_abi.h"

#include <winddiui.h>

#include <cstring>

#include "events/document_events.h"
#include "overlays/page_overlays.h"
#include "trace_log.h"

namespace {

struct EventCall {
  HANDLE hPrinter;
  HDC hdc;
  ULONG cbIn;
  PVOID pvIn;
  ULONG cbOut;
  PVOID pvOut;
};

// The device mode a pointer-sized input or output points to; null when the
// buffer is too small or missing.
PDEVMODEW* DevModeSlot(PVOID pv, ULONG cb) {
  return pv != nullptr && cb >= sizeof(PDEVMODEW) ? static_cast<PDEVMODEW*>(pv) : nullptr;
}

// Frees the block handed out at creation or reset, when it comes back.
void FreeHandedOut(const EventCall& call) {
  PDEVMODEW* slot = DevModeSlot(call.pvIn, call.cbIn);
  if (slot != nullptr && *slot != nullptr) {
    GlobalFree(*slot);
    *slot = nullptr;
  }
}

INT CreateDcPre(const EventCall& call) {
  PDEVMODEW* out = DevModeSlot(call.pvOut, call.cbOut);
  if (out == nullptr || call.pvIn == nullptr || call.cbIn < sizeof(DOCEVENT_CREATEDCPRE)) return -1;
  const auto* pre = static_cast<const DOCEVENT_CREATEDCPRE*>(call.pvIn);
  PDEVMODEW block = nullptr;
  if (DOCEV_BuildEventSettingsBlock(call.hPrinter, pre->pdm, &block) != 1) return -1;
  if (!DOCEV_CreateRecord(call.hPrinter)) {
    if (block != nullptr) GlobalFree(block);
    return -1;
  }
  if (block != nullptr) *out = block;
  return 1;
}

INT CreateDcPost(const EventCall& call) {
  FreeHandedOut(call);
  // No device context came of the creation, so no DELETEDC will follow: the
  // record made at CREATEDCPRE goes now.
  if (call.hdc == nullptr) DOCEV_DeleteRecord(call.hPrinter);
  return 1;
}

INT ResetDcPre(const EventCall& call) {
  PDEVMODEW* out = DevModeSlot(call.pvOut, call.cbOut);
  PDEVMODEW* in = DevModeSlot(call.pvIn, call.cbIn);
  if (out == nullptr || in == nullptr) return -1;
  PDEVMODEW block = nullptr;
  if (DOCEV_BuildEventSettingsBlock(call.hPrinter, *in, &block) != 1) return -1;
  if (block != nullptr) *out = block;
  return 1;
}

INT ResetDcPost(const EventCall& call) {
  FreeHandedOut(call);
  // The reset device context gets the record's settings and blocks again.
  return DOCEV_PushSettings(call.hPrinter, call.hdc);
}

// The input points to the application's DOCINFOW pointer.
INT StartDocPre(const EventCall& call) {
  const auto* docInfo =
      call.pvIn != nullptr && call.cbIn >= sizeof(const DOCINFOW*) ? static_cast<const DOCINFOW* const*>(call.pvIn)
                                                                    : nullptr;
  return DOCEV_StartDocPre(call.hPrinter, call.hdc, docInfo);
}

// The job's identifier is the input's first 32 bits.
INT StartDocPost(const EventCall& call) {
  DWORD jobId = 0;
  if (call.pvIn != nullptr && call.cbIn >= sizeof jobId) std::memcpy(&jobId, call.pvIn, sizeof jobId);
  return DOCEV_StartDocPost(call.hPrinter, call.hdc, jobId);
}

INT StartPage(const EventCall& call) {
  return DOCEV_SendPageMargins(call.hPrinter, call.hdc);
}

// The page's overlays at its end; the document's at its end, on a page of
// their own.
INT PageEnd(const EventCall& call) {
  return DOCEV_DrawPageOverlays(call.hdc, 0);
}

INT DocumentEnd(const EventCall& call) {
  return DOCEV_DrawPageOverlays(call.hdc, 1);
}

INT DeleteDc(const EventCall& call) {
  DOCEV_DeleteRecord(call.hPrinter);
  return 1;
}

struct EventRow {
  int iEvent;
  INT (*handler)(const EventCall&);
};
constexpr EventRow kEventRows[] = {
    {DOCUMENTEVENT_CREATEDCPRE, CreateDcPre}, {DOCUMENTEVENT_CREATEDCPOST, CreateDcPost},
    {DOCUMENTEVENT_RESETDCPRE, ResetDcPre},   {DOCUMENTEVENT_RESETDCPOST, ResetDcPost},
    {DOCUMENTEVENT_STARTDOCPRE, StartDocPre}, {DOCUMENTEVENT_STARTPAGE, StartPage},
    {DOCUMENTEVENT_DELETEDC, DeleteDc},       {DOCUMENTEVENT_STARTDOCPOST, StartDocPost},
    {DOCUMENTEVENT_ENDPAGE, PageEnd},         {DOCUMENTEVENT_ENDDOCPRE, DocumentEnd},
};

INT Dispatch(const EventCall& call, int iEvent) {
  if (call.hPrinter == nullptr) return DOCUMENTEVENT_FAILURE;
  for (const EventRow& row : kEventRows)
    if (row.iEvent == iEvent) return row.handler(call);
  return DOCUMENTEVENT_UNSUPPORTED;
}

}  // namespace

extern "C" int WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                       PVOID pvOut) {
  TRACE_LogEnter(TEXT("DrvDocumentEvent"));
  const INT result = Dispatch(EventCall{hPrinter, hdc, cbIn, pvIn, cbOut, pvOut}, iEsc);
  TRACE_LogExit(TEXT("DrvDocumentEvent RetValue = %d"), result);
  return result;
}
