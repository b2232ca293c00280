// A stand-in of the favourites manage dialog for the export file's tests and
// fuzz target: a dialog made from a template in memory with the name and
// comment fields and the favourites list, a SheetData over the caller's
// settings and a SheetState with a favourites state as its DWLP_USER value.
#pragma once

#include <windows.h>

#include <vector>

#include "favorites/favorites_file.h"
#include "favorites/favorites_state.h"
#include "page_engine/sheet_state.h"

namespace manage_window {

struct ManageWindow {
  HWND window = nullptr;
  SheetState state{};
  FavoritesState favorites{};
  SheetData* sheet = nullptr;
  std::vector<ManageEntry*> lines;
};

inline INT_PTR CALLBACK PlainDialog(HWND, UINT, WPARAM, LPARAM) {
  return FALSE;
}

// 240 x 160 dialog units: the comment and name edits and the list box.
inline std::vector<WORD> Template() {
  std::vector<WORD> t;
  auto dword = [&](DWORD v) {
    t.push_back(static_cast<WORD>(v & 0xFFFF));
    t.push_back(static_cast<WORD>(v >> 16));
  };
  struct Control {
    INT id;
    WORD cls;
    DWORD style;
    WORD x, y, cx, cy;
  };
  const Control controls[] = {
      {FAV_MANAGE_NAME_EDIT, 0x0081, WS_BORDER | ES_AUTOHSCROLL, 8, 8, 120, 14},
      {FAV_MANAGE_COMMENT_EDIT, 0x0081, WS_BORDER | ES_AUTOHSCROLL, 8, 28, 120, 14},
      {FAV_MANAGE_LIST, 0x0083, WS_BORDER | LBS_NOTIFY, 8, 48, 120, 100},
  };
  dword(WS_POPUP | WS_VISIBLE);
  dword(0);
  t.push_back(static_cast<WORD>(sizeof(controls) / sizeof(controls[0])));
  for (WORD v : {0, 0, 240, 160}) t.push_back(v);
  t.insert(t.end(), {0, 0, 0});  // no menu, the standard class, no title
  for (const Control& c : controls) {
    if (t.size() % 2 != 0) t.push_back(0);  // items start on a DWORD
    dword(WS_CHILD | WS_VISIBLE | c.style);
    dword(0);
    for (WORD v : {c.x, c.y, c.cx, c.cy}) t.push_back(v);
    t.push_back(static_cast<WORD>(c.id));
    t.insert(t.end(), {0xFFFF, c.cls, 0, 0});  // predefined class, no title, no data
  }
  return t;
}

// Opens the window over a copy of the settings for the printer and model;
// false when anything fails (nothing is left then).
inline bool Open(ManageWindow* p, HANDLE hPrinter, ModelContext* pModel, LPVOID pSettings, LPVOID pPrinterSettings,
                 LPVOID pScratch, INT nSlotCount) {
  p->state = SheetState{};
  p->state.hPrinter = hPrinter;
  p->state.pModelContext = pModel;
  p->state.dwPermission = 1;
  p->state.nSheetKind = PG_SHEET_DOCUMENT;
  p->favorites = FavoritesState{};
  p->favorites.pScratchSettings = pScratch;
  p->favorites.nSlotCount = nSlotCount;
  p->state.pFavorites = &p->favorites;
  SettingsSet opened{pSettings, pPrinterSettings, 0, nullptr};
  p->sheet = PG_CreateSheetData(nullptr, &p->state, &opened, nullptr);
  if (p->sheet == nullptr) return false;
  const std::vector<WORD> t = Template();
  p->window = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr,
                                         &PlainDialog, 0);
  if (p->window == nullptr) {
    PG_FreeSheetData(&p->sheet);
    return false;
  }
  SetWindowLongPtrW(p->window, DWLP_USER, reinterpret_cast<LONG_PTR>(p->sheet));
  return true;
}

// A line of the list for a stored favourite (its entry lives until Close).
inline void AddLine(ManageWindow* p, LPCWSTR pszName, DWORD dwSlot, DWORD dwFlag) {
  auto* entry = static_cast<ManageEntry*>(GlobalAlloc(GPTR, sizeof(ManageEntry)));
  if (entry == nullptr) return;
  lstrcpynW(entry->szName, pszName, 36);
  entry->dwSlot = dwSlot;
  entry->dwFlag = dwFlag;
  p->lines.push_back(entry);
  const LRESULT at =
      SendDlgItemMessageW(p->window, FAV_MANAGE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->szName));
  SendDlgItemMessageW(p->window, FAV_MANAGE_LIST, LB_SETITEMDATA, static_cast<WPARAM>(at),
                      reinterpret_cast<LPARAM>(entry));
}

inline void Close(ManageWindow* p) {
  if (p->window != nullptr) DestroyWindow(p->window);
  p->window = nullptr;
  for (ManageEntry* entry : p->lines) GlobalFree(entry);
  p->lines.clear();
  PG_FreeSheetData(&p->sheet);
}

}  // namespace manage_window
