// The layout preview's chooser over tables A, B and C, and the handler that
// creates the preview over its placeholder with the icon panel beside it.
#include "illustrations/layout_picture.h"

#include "model_db/model_db.h"
#include "page_engine/icon_panel.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/sheet_state.h"
#include "page_engine/window_helpers.h"
#include "resource_ids.h"

namespace {

// Table A's ids jump after entry 104: ids 5515-5546 belong to other pictures.
constexpr INT kTableALastOfFirstRun = 104;
constexpr INT kTableASecondRunOffset = IDB_LAYOUT_A_SECOND - (kTableALastOfFirstRun + 1);
static_assert(IDB_LAYOUT_A_FIRST + kTableALastOfFirstRun == 5514);
static_assert(kTableASecondRunOffset + ILL_LAYOUT_TABLE_A_ENTRIES - 1 == 5589);

// The constraint check's own failure, passed on by the layout record.
constexpr WORD kReadCheckFailed = 5;

// Values of setting 321: pages per sheet (table A), poster (C), booklet (B).
enum : WORD { kKindPages = 0, kKindPoster = 1, kKindBooklet = 2 };

// Setting 295's pages per sheet from 4 on, with the first column c of its
// run in table A; 264 (page order) 3 to 6 picks one of four pairs.
struct PagesRun {
  WORD wPagesPerSheet;
  INT nBase;
};
constexpr PagesRun kPagesRuns[] = {{4, 5}, {8, 13}, {16, 21}, {32, 29}};

// The column of table A, or -1.
INT TableAColumn(const LayoutValues& v) {
  const INT d = v.dwSetting1337 != 0 ? 1 : 0;
  if (v.wPagesPerSheet == 1) return 0;
  if (v.wPagesPerSheet == 2) {
    if (v.wPageOrder == 1) return 1 + d;
    if (v.wPageOrder == 2) return 3 + d;
    return -1;
  }
  for (const PagesRun& run : kPagesRuns) {
    if (run.wPagesPerSheet != v.wPagesPerSheet) continue;
    if (v.wPageOrder < 3 || v.wPageOrder > 6) return -1;
    return run.nBase + 2 * (v.wPageOrder - 3) + d;
  }
  return -1;
}

// The column of table C, or -1.
INT TableCColumn(const LayoutValues& v) {
  const INT d = v.dwSetting1285 != 0 ? 1 : 0;
  switch (v.wSetting296) {
    case 514:
      return d;
    case 771:
      return 2 + d;
    case 1028:
      return 4 + d;
    default:
      return -1;
  }
}

// The column of table B, or -1.
INT TableBColumn(const LayoutValues& v) {
  if (v.wSetting322 > 1) return -1;
  return 4 * v.wSetting322 + 2 * (v.bSetting446 != 0 ? 1 : 0) + (v.dwSetting1328 != 0 ? 1 : 0);
}

BOOL IsDeviceKind3Or4(HWND hwndPage) {
  const SheetState* state = PG_GetSheetState(hwndPage);
  return state != nullptr && state->pModelContext != nullptr &&
         DDD_IsDeviceKind3Or4(state->pModelContext->main);
}

// The layout preview's window procedure: the picture as every picture is
// painted, then, on models that show the settings icon panel over it, the
// panel's icons.
LRESULT LayoutPictureProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem) {
  const LRESULT answer = ILL_PictureWndProc(hWnd, uMessage, wParam, lParam, pItem);
  HWND page = GetParent(hWnd);
  if (uMessage == WM_PAINT && page != nullptr && !IsDeviceKind3Or4(page)) {
    HDC dc = GetDC(hWnd);
    if (dc != nullptr) {
      CTL_PaintIconPanel(page, hWnd, dc);
      ReleaseDC(hWnd, dc);
    }
  }
  return answer;
}

}  // namespace

const PictureSpec g_LayoutPicture = {&ILL_ChooseLayoutPicture, 0, &LayoutPictureProc, 0, 1,
                                     ILL_BACKGROUND_CAPTURED,   1};
const PictureSpec g_ButtonFaceLayoutPicture = {&ILL_ChooseLayoutPicture,   0, &LayoutPictureProc, 0, 1,
                                               ILL_BACKGROUND_BUTTON_FACE, 0};

BOOL ILL_LayoutBitmapId(const LayoutValues* pValues, DWORD* pdwBitmapId) {
  if (pValues == nullptr || pdwBitmapId == nullptr) return FALSE;
  const LayoutValues& v = *pValues;
  const INT o = v.wOrientation != DMORIENT_PORTRAIT ? 1 : 0;
  const INT f = v.bBinding == (o == 0 ? 2 : 1) || v.bBinding == 3 ? 1 : 0;
  INT column = -1;
  INT entries = 0;
  switch (v.wLayoutKind) {
    case kKindPages:
      column = TableAColumn(v);
      entries = ILL_LAYOUT_TABLE_A_ENTRIES;
      break;
    case kKindPoster:
      column = TableCColumn(v);
      entries = ILL_LAYOUT_TABLE_C_ENTRIES;
      break;
    case kKindBooklet:
      column = TableBColumn(v);
      entries = ILL_LAYOUT_TABLE_B_ENTRIES;
      break;
    default:
      return FALSE;
  }
  const INT entry = 4 * column + 2 * o + f;
  if (column < 0 || entry >= entries) return FALSE;
  switch (v.wLayoutKind) {
    case kKindPages:
      *pdwBitmapId = static_cast<DWORD>(entry <= kTableALastOfFirstRun ? IDB_LAYOUT_A_FIRST + entry
                                                                       : kTableASecondRunOffset + entry);
      break;
    case kKindPoster:
      *pdwBitmapId = static_cast<DWORD>(IDB_LAYOUT_C + entry);
      break;
    default:
      *pdwBitmapId = static_cast<DWORD>(IDB_LAYOUT_B + entry);
      break;
  }
  return TRUE;
}

WORD ILL_ChooseLayoutPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                             HPALETTE* phPalette) {
  if (!ILL_ChooserArgumentsGiven(hModule, hwndPage, ppLayers, phPalette)) return ILL_STATUS_BAD_ARGUMENT;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (PG_GetSheetState(hwndPage) == nullptr || !PG_GetWindowSettings(hwndPage, &settings, &printer) ||
      settings == nullptr)
    return ILL_STATUS_FAILED;
  LayoutValues values{};
  switch (ILL_ReadLayoutValues(settings, hwndPage, &values)) {
    case ILL_READ_OK:
      break;
    case ILL_READ_BAD_ARGUMENT:
      return ILL_STATUS_BAD_ARGUMENT;
    case ILL_READ_FAILED:
    case kReadCheckFailed:
      return ILL_STATUS_SETTING_UNREADABLE;
    default:
      return ILL_STATUS_FAILED;
  }
  if (!IsDeviceKind3Or4(hwndPage)) return ILL_STATUS_RESOURCE_MISSING;
  DWORD bitmap = 0;
  if (!ILL_LayoutBitmapId(&values, &bitmap)) return ILL_STATUS_FAILED;
  return ILL_LoadSingleLayer(hModule, hwndPage, nControlId, bitmap, ppLayers, phPalette);
}

INT_PTR ILL_HandleLayoutPicture(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext != nullptr && pItem != nullptr) {
    HWND page = PG_GetContextWindow(pContext);
    const BOOL kind3Or4 = IsDeviceKind3Or4(page);
    if (uMessage == WM_INITDIALOG) {
      CTL_CreateStaticAt(page, pItem->nControlId, ILL_LAYOUT_PLACEHOLDER, nullptr, nullptr,
                         kind3Or4 ? 0 : WS_EX_CLIENTEDGE);
      if (!kind3Or4) CTL_InitIconPanel(pContext);
    } else if (!kind3Or4 && PG_IsShowMessage(uMessage, lParam)) {
      CTL_UpdateIconPanel(pContext, pItem->nControlId);
    }
  }
  return ILL_HandlePictureItem(pContext, uMessage, wParam, lParam, pItem, pKindData);
}
