// Tool helpers of the sheet's tooltip windows.
#include "page_engine/tooltips.h"

#include <windows.h>

#include <commctrl.h>

#include "utilities.h"

namespace {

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
