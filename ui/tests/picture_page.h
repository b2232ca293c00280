// A page for the pictures of the model database outside a property sheet:
// a dialog made from a template in memory holding the installed-options
// pictures of both pages (1310 and 1187) and the model picture (1217), with
// a SheetData over the caller's settings and a SheetState over the caller's
// model context as its DWLP_USER value. The fuzz target and the benchmark use
// it; they free it with ClosePicturePage.
#pragma once

#include <windows.h>

#include <vector>

#include "illustrations/picture_engine.h"
#include "page_engine/sheet_state.h"

namespace picture_page {

struct PicturePage {
  HWND page = nullptr;
  SheetState state{};
  SheetData* sheet = nullptr;
};

inline INT_PTR CALLBACK PlainDialog(HWND, UINT, WPARAM, LPARAM) {
  return FALSE;
}

// The template: a page of 200 x 120 dialog units with one static per id.
inline std::vector<WORD> Template(const std::vector<INT>& ids) {
  std::vector<WORD> t;
  auto dword = [&](DWORD v) {
    t.push_back(static_cast<WORD>(v & 0xFFFF));
    t.push_back(static_cast<WORD>(v >> 16));
  };
  dword(WS_POPUP | WS_VISIBLE);  // style
  dword(0);                      // extended style
  t.push_back(static_cast<WORD>(ids.size()));
  for (WORD v : {0, 0, 200, 120}) t.push_back(v);
  t.insert(t.end(), {0, 0, 0});  // no menu, the standard class, no title
  for (INT id : ids) {
    if (t.size() % 2 != 0) t.push_back(0);  // items start on a DWORD
    dword(WS_CHILD | WS_VISIBLE);
    dword(0);
    for (WORD v : {4, 4, 120, 60}) t.push_back(v);
    t.push_back(static_cast<WORD>(id));
    t.insert(t.end(), {0xFFFF, 0x0082, 0, 0});  // Static, no title, no data
  }
  return t;
}

// Opens the page over the model and a copy of the settings; false when
// anything fails (nothing is left then).
inline bool OpenPicturePage(PicturePage* p, ModelContext* pModel, LPVOID pSettings, LPVOID pPrinterSettings) {
  p->state = SheetState{};
  p->state.pModelContext = pModel;
  p->state.dwPermission = 1;
  p->state.nSheetKind = PG_SHEET_DEVICE;
  SettingsSet opened{pSettings, pPrinterSettings, 0, nullptr};
  p->sheet = PG_CreateSheetData(nullptr, &p->state, &opened, nullptr);
  if (p->sheet == nullptr) return false;
  const std::vector<WORD> t =
      Template({ILL_OPTIONS_PICTURE_CONTROL, ILL_MAIN_OPTIONS_PICTURE_CONTROL, ILL_MODEL_PICTURE_CONTROL});
  p->page = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, &PlainDialog,
                                       0);
  if (p->page == nullptr) {
    PG_FreeSheetData(&p->sheet);
    return false;
  }
  SetWindowLongPtrW(p->page, DWLP_USER, reinterpret_cast<LONG_PTR>(p->sheet));
  return true;
}

inline void ClosePicturePage(PicturePage* p) {
  if (p->page != nullptr) DestroyWindow(p->page);
  p->page = nullptr;
  ILL_FreeLayerChain(p->state.pLayerCache);
  p->state.pLayerCache = nullptr;
  PG_FreeSheetData(&p->sheet);
}

}  // namespace picture_page
