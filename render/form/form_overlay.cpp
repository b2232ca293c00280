// Form overlays: the macro download and its execution around page starts.
#include "form/form_overlay.h"

#include <cstring>

#include "device_record.h"
#include "form/form_paths.h"
#include "job/page_sequence.h"
#include "pclxl/xl_codes.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_stream.h"

namespace {

constexpr const CHAR* kFormMacroName = "MACRO";
constexpr BYTE kFormCodeMask = 0x0F;
constexpr BYTE kFormCodeMono = 1;
constexpr BYTE kFormCodeColor = 2;

bool FormBooklet(const DeviceRecord* pdev) {
  return pdev->jobSettings.booklet != 0;
}

}  // namespace

// The outcome is in `overlay`, not in the return value. Zeroing it first means that each early
// return leaves `usable` 0, which the other steps test before they write anything. `active` stays
// 1 even when no path is found.
INT FORM_MeasureOverlay(DeviceRecord* pdev, FormOverlay* overlay) {
  if (overlay == nullptr) return 0;
  std::memset(overlay, 0, sizeof *overlay);
  if (pdev == nullptr || pdev->jobSettings.formOverlay == 0) return 0;
  overlay->active = 1;
  LPWSTR path = FORM_GetOverlayPath(pdev);
  if (path == nullptr) return 0;
  lstrcpynW(overlay->path, path, MAX_PATH);
  GlobalFree(path);
  // With no record and targets of 0 the file is only measured, so nothing reaches the output here.
  // An empty path, left by a missing file, cannot be opened and gives `usable` 0.
  overlay->usable = FORM_ReadFacts(nullptr, overlay->path, &overlay->facts, 0, 0) == 1 && overlay->facts.size > 0;
  return 0;
}

INT FORM_DownloadMacro(DeviceRecord* pdev, const FormOverlay* overlay) {
  if (pdev == nullptr || overlay == nullptr || overlay->usable == 0) return -1;
  const DWORD size = overlay->facts.size;
  // The size goes out twice ahead of the form's bytes, which is why the form has to be measured
  // before the download.
  if (XL_BeginStream(pdev, kFormMacroName) != 0 || XL_ReadStream(pdev, size) != 0 ||
      XL_WriteDataLength(pdev, size) != 0)
    return -1;
  // Rewriting origins and scales keeps their length, so the size measured without rewriting must
  // match this second pass.
  FormFacts written{};
  // The printer takes exactly the announced bytes as the macro: a form that
  // changed since it was measured would swallow what follows it.
  if (FORM_ReadFacts(pdev, overlay->path, &written, pdev->layout.xResolution, pdev->layout.yResolution) != 1 ||
      written.size != size)
    return -1;
  return XL_WriteOperator(pdev, XL_OP_END_STREAM);
}

INT FORM_ExecMacro(DeviceRecord* pdev) {
  if (XL_PushGS(pdev) != 0 || XL_ExecStream(pdev, kFormMacroName) != 0) return -1;
  return XL_PopGS(pdev);
}

// Measures at each page start, even when nothing is sent, because FORM_AfterPageStart relies on
// `usable` for later pages too.
INT FORM_BeforePageStart(DeviceRecord* pdev, FormOverlay* overlay) {
  FORM_MeasureOverlay(pdev, overlay);
  // A null `pdev` ends here as well: measuring leaves `usable` 0, so FormBooklet is not reached.
  if (overlay == nullptr || overlay->usable == 0 || FormBooklet(pdev)) return 0;
  if (pdev->jobState.physicalPageCount != 0 || RJOB_RecordsPagesInStore(pdev) != 0) return 0;
  return FORM_DownloadMacro(pdev, overlay);
}

INT FORM_AfterPageStart(DeviceRecord* pdev, const FormOverlay* overlay) {
  if (pdev == nullptr || overlay == nullptr || overlay->usable == 0 || FormBooklet(pdev)) return 0;
  if (pdev->jobState.recordingState & RJOB_REC_BLANK_PAGE) return 0;
  return FORM_ExecMacro(pdev);
}

INT FORM_DownloadForStoredPages(DeviceRecord* pdev) {
  // A booklet downloads the form before each imposed page instead.
  if (pdev == nullptr || RJOB_RecordsPagesInStore(pdev) == 0 || FormBooklet(pdev)) return 0;
  // Needs no initialiser, since FORM_MeasureOverlay clears it before anything else.
  FormOverlay overlay;
  FORM_MeasureOverlay(pdev, &overlay);
  if (overlay.usable == 0) return 0;
  return FORM_DownloadMacro(pdev, &overlay);
}

INT FORM_BeforeReplayedPageStart(DeviceRecord* pdev, FormOverlay* overlay) {
  FORM_MeasureOverlay(pdev, overlay);
  if (overlay == nullptr || overlay->usable == 0 || !FormBooklet(pdev)) return 0;
  return FORM_DownloadMacro(pdev, overlay);
}

// Only the low four bits are compared and replaced; the high four pass through. With a colour form
// 0x21 becomes 0x22, while 0x23 comes back unchanged.
BYTE FORM_ReplayColorCode(const FormOverlay* overlay, BYTE colorCode) {
  if (overlay == nullptr || overlay->active == 0 || overlay->facts.colorMode != FORM_COLOR_COLOR) return colorCode;
  if ((colorCode & kFormCodeMask) != kFormCodeMono) return colorCode;
  return static_cast<BYTE>((colorCode & ~kFormCodeMask) | kFormCodeColor);
}

INT FORM_AfterReplayedPageStart(DeviceRecord* pdev, const FormOverlay* overlay) {
  if (pdev == nullptr || overlay == nullptr || overlay->usable == 0 || !FormBooklet(pdev)) return 0;
  // A replayed page is recognised as blank by `pageKind`, where FORM_AfterPageStart tests a bit of
  // `recordingState`.
  if (pdev->jobState.pageKind == RJOB_PAGE_KIND_BLANK) return 0;
  return FORM_ExecMacro(pdev);
}
