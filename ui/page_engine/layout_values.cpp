// Reading the layout record: each setting through the constraint engine's
// view of it, so that what the user cannot see keeps its default.
#include "page_engine/layout_values.h"

#include <windows.h>

#include "constraints/constraint_engine.h"
#include "dm_client.h"
#include "page_engine/sheet_state.h"

namespace {

constexpr WORD kSkippedStateDisabled = 1;
constexpr WORD kSkippedStateHidden = 6;
constexpr WORD kSkippedStateAbsent = 7;
constexpr DWORD kFeatureBit45 = 0xFFFF0000u + 45;
constexpr WORD kFirstWatermarkPart = 1296;
constexpr WORD kLastWatermarkPart = 1301;

// Reads fields in order; the first answer other than 0 or 1 sticks and
// stops further reads.
class Reader {
 public:
  Reader(LPVOID pSettings, HWND hWnd, LPVOID pPrinterSettings)
      : settings_(pSettings), window_(hWnd), printer_(pPrinterSettings) {}

  WORD status() const { return status_; }

  // The value through the check; *pValue keeps its default when skipped.
  template <typename T>
  void Visible(WORD wId, T* pField) {
    ULONG_PTR value = 0;
    // Once a read has failed, later fields keep their defaults. A skipped setting does not count
    // as a failure, so reading goes on after it.
    if (status_ != ILL_READ_OK) return;
    const WORD answer = ILL_ReadVisibleSetting(settings_, window_, wId, &value);
    if (answer == ILL_READ_OK) *pField = static_cast<T>(value);
    if (answer != ILL_READ_OK && answer != ILL_READ_SKIPPED) status_ = answer;
  }

  // The value without the check.
  template <typename T>
  void Direct(WORD wId, T* pField) {
    if (status_ != ILL_READ_OK) return;
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    if (DMAC_GetValue(wId, settings_, printer_, &type, &size, &value) != DMA_OK) {
      status_ = ILL_READ_FAILED;
      return;
    }
    *pField = static_cast<T>(value);
  }

 private:
  LPVOID settings_;
  HWND window_;
  LPVOID printer_;
  // Only 2 or 4 ever replace this start value, so status() does not answer 1 even if every checked
  // setting was skipped.
  WORD status_ = ILL_READ_OK;
};

// True for the counts under which the effective orientation equals setting 7; for other counts it
// is the opposite one.
BOOL TurnsWithLayout(WORD wPagesPerSheet) { return wPagesPerSheet == 1 || wPagesPerSheet == 4 || wPagesPerSheet == 16; }

}  // namespace

WORD ILL_ReadVisibleSetting(LPVOID pSettings, HWND hWnd, WORD wSettingId, ULONG_PTR* pValue) {
  if (pSettings == nullptr || pValue == nullptr) return ILL_READ_BAD_ARGUMENT;
  SheetState* state = PG_GetSheetState(hWnd);
  LPVOID current = nullptr, printer = nullptr;
  // The window supplies the printer settings and the sheet state only. Its current settings are
  // fetched but not used: the check and the read both work on pSettings, which may be a different
  // buffer.
  if (state == nullptr || !PG_GetWindowSettings(hWnd, &current, &printer)) return ILL_READ_BAD_ARGUMENT;
  ConflictResult* result = CNF_CreateConflictResult();
  // Running out of memory here counts as skipped, so the caller's default stands and a Reader
  // carries on.
  if (result == nullptr) return ILL_READ_SKIPPED;
  const WORD checked = CNF_CheckSetting(0, state->hPrinter, state->pModelContext, pSettings, printer, nullptr,
                                        wSettingId, 0, nullptr, result, nullptr, 0);
  // The code is copied out because the result is freed before it is tested.
  const WORD code = result->wConflictCode;
  CNF_FreeConflictResult(result);
  if (checked != 0 || code == kSkippedStateDisabled || code == kSkippedStateHidden || code == kSkippedStateAbsent)
    return ILL_READ_SKIPPED;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wSettingId, pSettings, printer, &type, &size, &value) != DMA_OK) return ILL_READ_FAILED;
  *pValue = value;
  return ILL_READ_OK;
}

WORD ILL_ReadLayoutValues(LPVOID pSettings, HWND hWnd, LayoutValues* pValues) {
  if (pSettings == nullptr || pValues == nullptr) return ILL_READ_BAD_ARGUMENT;
  SheetState* state = PG_GetSheetState(hWnd);
  LPVOID current = nullptr, printer = nullptr;
  if (state == nullptr || !PG_GetWindowSettings(hWnd, &current, &printer)) return ILL_READ_BAD_ARGUMENT;
  // The record is built in a local and copied out at the end. A bad argument thus leaves *pValues
  // untouched, while a failed read still delivers what was read up to then, with defaults for the
  // rest.
  LayoutValues v{};
  v.wOrientation = 1;
  v.wDuplex = 1;
  v.wPagesPerSheet = 1;
  v.wSetting296 = 514;
  v.wPaper = 9;
  v.bSetting458 = 2;
  Reader read(pSettings, hWnd, printer);
  read.Visible(294, &v.wLayoutMode);
  read.Visible(7, &v.wOrientation);
  WORD copies = 0;
  read.Visible(18, &copies);
  // The local starts at 0, so a skipped setting 18 gives 0, as does a value such as 5.
  v.bCopiesSet = copies == 1 ? 1 : 0;
  read.Visible(16, &v.wDuplex);
  read.Direct(270, &v.wColourMode);
  read.Visible(1313, &v.wSetting1313);
  read.Visible(295, &v.wPagesPerSheet);
  read.Visible(264, &v.wPageOrder);
  read.Visible(1337, &v.dwSetting1337);
  read.Direct(321, &v.wLayoutKind);
  read.Direct(296, &v.wSetting296);
  read.Visible(1285, &v.dwSetting1285);
  // Only the address is kept, so the record's name is usable no longer than the text it points to.
  read.Visible(297, &v.pWatermarkName);
  read.Visible(320, &v.wStaple);
  read.Visible(341, &v.wPunch);
  read.Direct(445, &v.bSetting445);
  read.Visible(8, &v.wPaper);
  read.Visible(322, &v.wSetting322);
  read.Visible(446, &v.bSetting446);
  const BOOL turns = TurnsWithLayout(v.wPagesPerSheet);
  // Needs settings 7 and 295, so it must come after both reads. Orientation 1 with 1 page gives 1,
  // orientation 1 with 2 pages gives 2, and orientation 2 with 2 pages gives 1. Any orientation
  // other than 1 is treated like 2.
  v.wEffectiveOrientation = (v.wOrientation == 1) != (turns != FALSE) ? 2 : 1;
  read.Visible(437, &v.bBinding);
  read.Visible(441, &v.bSetting441);
  if (PG_HasModelFeature(state, kFeatureBit45)) {
    WORD unit = 0;
    read.Visible(465, &unit);
    // Any other unit, or a skipped 465, leaves the field at 0; setting 1328 itself is not read on
    // this branch.
    if (unit == 2) v.dwSetting1328 = 1;
  } else {
    read.Visible(1328, &v.dwSetting1328);
  }
  read.Visible(332, &v.bBanner);
  read.Visible(458, &v.bSetting458);
  read.Visible(339, &v.dwSetting339);
  read.Visible(1330, &v.dwSetting1330);
  read.Visible(448, &v.bSetting448);
  read.Visible(449, &v.bSetting449);
  read.Visible(450, &v.bSetting450);
  read.Visible(404, &v.wSetting404);
  read.Visible(1340, &v.wSetting1340);
  read.Visible(405, &v.wSetting405);
  read.Visible(406, &v.wSetting406);
  // A skipped or zero part leaves the field at 0, so the next id is tried. If 1296 is skipped,
  // 1297 is 0 and 1298 is 3, the loop ends with 3 and does not read 1299.
  for (WORD id = kFirstWatermarkPart; id <= kLastWatermarkPart && v.dwWatermarkPart == 0; ++id)
    read.Visible(id, &v.dwWatermarkPart);
  *pValues = v;
  return read.status();
}
