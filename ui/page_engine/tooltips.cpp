// Tool helpers of the sheet's tooltip windows.
#include "page_engine/tooltips.h"

#include <windows.h>

#include <commctrl.h>

#include "model_db/model_db.h"
#include "page_engine/item_state.h"
#include "page_engine/paper_geometry.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "utilities.h"

namespace {

// Keeps one static control and its tooltip showing the same paper line. A tooltip window finds a
// tool by window and id together, so the text and rectangle calls must name the pair that added
// it. The summary handler adds its tool at WM_INITDIALOG with no area, then sets area and text on
// later show messages; the sheet state holds the tooltip text in between.
constexpr INT kSummaryChars = 256;
constexpr INT kTooltipAnsiLimit = 128;

// The V2 size leaves out the structure's last reserved field; common controls before version 6
// refuse the larger size.
TTTOOLINFOW ToolInfo(HWND hWnd, UINT_PTR uToolId, UINT uFlags, LPCWSTR pszText) {
  TTTOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.uFlags = uFlags;
  info.hwnd = hWnd;
  info.uId = uToolId;
  info.hinst = reinterpret_cast<HINSTANCE>(UTIL_ResourceModule());
  info.lpszText = const_cast<LPWSTR>(pszText);
  return info;
}

}  // namespace

BOOL CTL_AddTooltip(HWND hWnd, HWND hTooltip, UINT_PTR uToolId, UINT uFlags, LPCWSTR pszText) {
  if (pszText == nullptr || hTooltip == nullptr) return FALSE;
  TTTOOLINFOW info = ToolInfo(hWnd, uToolId, uFlags, pszText);
  return SendMessageW(hTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

BOOL CTL_UpdateTooltipText(HWND hWnd, HWND hTooltip, UINT_PTR uToolId, UINT uFlags, LPCWSTR pszText) {
  if (pszText == nullptr || hTooltip == nullptr) return FALSE;
  TTTOOLINFOW info = ToolInfo(hWnd, uToolId, uFlags, pszText);
  SendMessageW(hTooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  return TRUE;
}

BOOL CTL_SetToolRect(HWND hWnd, HWND hTooltip, UINT_PTR uToolId, UINT uFlags, const RECT* pRect) {
  if (hTooltip == nullptr || pRect == nullptr) return FALSE;
  TTTOOLINFOW info = ToolInfo(hWnd, uToolId, uFlags, nullptr);
  info.rect = *pRect;
  SendMessageW(hTooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
  return TRUE;
}

INT_PTR CTL_PaintSummaryStatic(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData) {
  PG_ItemHandler next = PG_GetNextHandler(pContext);
  const INT_PTR answer = next != nullptr ? next(pContext, uMessage, wParam, lParam, pItem, pKindData) : 0;
  if (pContext == nullptr || pItem == nullptr) return answer;
  HWND window = pContext->hWindow;
  HWND control = GetDlgItem(window, pItem->nControlId);
  SheetState* state = PG_GetSheetState(window);
  if (control == nullptr || state == nullptr) return answer;
  ModelContext* model = pContext->pModel;
  if (model != nullptr && DDD_IsDeviceKind3Or4(model->main)) {
    // Later messages for these models also end in this branch, so no tool is ever added for them
    // here.
    if (uMessage == WM_INITDIALOG) ShowWindow(control, SW_HIDE);
    return answer;
  }
  HWND tooltip = CTL_GetSheetTooltip(state, pContext->nWindowType);
  const UINT_PTR tool = static_cast<UINT_PTR>(pItem->nControlId);
  if (uMessage == WM_INITDIALOG) {
    CTL_SetTooltipText(state, TEXT(""));
    // The text is empty instead of null because CTL_AddTooltip refuses null.
    if (tooltip != nullptr) CTL_AddTooltip(window, tooltip, tool, TTF_SUBCLASS, TEXT(""));
    return answer;
  }
  if (!PG_IsShowMessage(uMessage, lParam)) return answer;
  WCHAR line[kSummaryChars];
  if (CTL_FormatPaperSummary(pContext, line, kSummaryChars)) {
    SetWindowTextW(control, line);
    // The limit counts bytes: 63 double-byte characters make 126 and pass, 64 make 128 and do not.
    // A longer line leaves the stored tooltip text as it was.
    if (PG_GetAnsiLength(line) < kTooltipAnsiLimit) CTL_SetTooltipText(state, line);
  }
  RECT area{};
  GetWindowRect(control, &area);
  // Tool rectangles are in client coordinates of the tool's window, while GetWindowRect answers in
  // screen coordinates; the RECT is converted as two corner points.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&area), 2);
  CTL_SetToolRect(window, tooltip, tool, TTF_SUBCLASS, &area);
  CTL_UpdateTooltipText(window, tooltip, tool, TTF_SUBCLASS, CTL_GetTooltipText(state));
  return answer;
}
