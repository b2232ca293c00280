// The illustration engine: subclassing of the picture controls, painting of
// their layers on every WM_PAINT, composition over a background, the capture
// of the page under a control, and the click that steps a linked setting.
#include "illustrations/picture_engine.h"

#include <prsht.h>

#include <cstring>

#include "illustrations/picture_choosers.h"
#include "page_engine/control_context.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "utilities.h"

namespace {

// The pseudo setting under which a picture stays hidden.
constexpr WORD kHiddenPictureSetting = 36914;

const PictureSpec* SpecOf(const CtrlInfo* pItem) {
  return pItem != nullptr ? static_cast<const PictureSpec*>(pItem->pKindData) : nullptr;
}

// The procedure the sheet's pictures had before they were subclassed; null
// when none was saved.
WNDPROC ClassProcOf(const SheetState* pState) {
  IllustrationWork work{};
  return ILL_GetWork(pState, &work) ? work.pfnPictureClassProc : nullptr;
}

LRESULT PassOn(const SheetState* pState, HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = ClassProcOf(pState);
  if (proc == nullptr) return DefWindowProcW(hWnd, uMessage, wParam, lParam);
  return CallWindowProcW(proc, hWnd, uMessage, wParam, lParam);
}

// The fill of a background mode: whether to fill, and with which colour.
BOOL FillOfMode(DWORD dwMode, COLORREF* pcrFill) {
  switch (dwMode) {
    case ILL_BACKGROUND_CAPTURED:
      *pcrFill = ILL_FILL_CAPTURED;
      return TRUE;
    case ILL_BACKGROUND_BUTTON_FACE:
      *pcrFill = GetSysColor(COLOR_BTNFACE);
      return TRUE;
    case ILL_BACKGROUND_PATTERN:
      *pcrFill = ILL_FILL_PATTERN;
      return TRUE;
    default:
      *pcrFill = 0;
      return FALSE;
  }
}

// Fills the control's client area with its background alone (colour as
// ILL_FillBackground reads it).
void ShowBackgroundOnly(HMODULE hModule, HWND hControl, COLORREF crFill) {
  HDC dc = GetDC(hControl);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(hControl, &client);
  HPALETTE palette = nullptr;
  ILL_FillBackground(hModule, hControl, dc, &client, crFill, &palette);
  if (palette != nullptr) DeleteObject(palette);
  ReleaseDC(hControl, dc);
}

// One WM_PAINT of a picture: the chooser's layers (or the fixed bitmap's)
// composed over the background of dwMode. TRUE when painted.
BOOL PaintChosen(HWND hwndPage, HWND hControl, ILL_PictureChooser pfnChooser, DWORD dwBitmapId, DWORD dwOffscreen,
                 DWORD dwMode) {
  PAINTSTRUCT paint{};
  BeginPaint(hControl, &paint);
  HMODULE module = UTIL_ResourceModule();
  const INT id = GetDlgCtrlID(hControl);
  PictureLayer* layers = nullptr;
  HPALETTE palette = nullptr;
  WORD status = ILL_STATUS_FAILED;
  if (module != nullptr && pfnChooser != nullptr)
    status = pfnChooser(module, hwndPage, id, &layers, &palette);
  else if (module != nullptr && dwBitmapId != 0)
    status = ILL_LoadSingleLayer(module, hwndPage, id, dwBitmapId, &layers, &palette);
  BOOL painted = FALSE;
  COLORREF fill = 0;
  const BOOL fFill = FillOfMode(dwMode, &fill);
  if (status == ILL_STATUS_OK && layers != nullptr)
    painted = ILL_PaintLayers(module, hControl, layers, palette, dwOffscreen, fFill, fill) == ILL_STATUS_OK;
  if (palette != nullptr) DeleteObject(palette);
  if (layers != nullptr) ILL_FreeGdiObjects(layers);
  // A picture that has nothing to show for the current settings shows its
  // background: the refresh invalidates without erasing, so painting nothing
  // would leave the previous bitmap on screen. Without a background of its
  // own the page under it shows, as captured, else the button face.
  if (!painted && module != nullptr && (pfnChooser != nullptr || dwBitmapId != 0))
    ShowBackgroundOnly(module, hControl, fFill ? fill : ILL_FILL_CAPTURED);
  EndPaint(hControl, &paint);
  return painted;
}

// The id-bound pictures: their chooser, off-screen flag and background.
struct FixedPictureRow {
  INT nControlId;
  ILL_PictureChooser pfnChooser;
  DWORD dwOffscreen;
  DWORD dwMode;
};

constexpr FixedPictureRow kFixedPictures[] = {
    {ILL_OPTIONS_PICTURE_CONTROL, &ILL_ChooseOptionsPicture, 1, ILL_BACKGROUND_CAPTURED},
    {ILL_MODEL_PICTURE_CONTROL, &ILL_ChooseModelPicture, 1, ILL_BACKGROUND_BUTTON_FACE},
    {ILL_COLOUR_BALANCE_CONTROL, &ILL_ChooseColourBalancePicture, 0, ILL_BACKGROUND_NONE},
};

// A picture's pixels faded as a greyed control's image reads: each turned to
// its grey and carried most of the way to the button face, so that the
// picture beside a greyed setting is greyed with it and none of its colours
// or dark strokes stand out.
void FadeBitmap(HDC hdc, HBITMAP hBitmap, LONG cx, LONG cy) {
  if (hBitmap == nullptr || cx <= 0 || cy <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = cx;
  info.bmiHeader.biHeight = -cy;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const SIZE_T bytes = static_cast<SIZE_T>(cx) * static_cast<SIZE_T>(cy) * 4;
  BYTE* pixels = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes));
  if (pixels == nullptr) return;
  if (GetDIBits(hdc, hBitmap, 0, static_cast<UINT>(cy), pixels, &info, DIB_RGB_COLORS) == cy) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const INT faceRgb[3] = {GetBValue(face), GetGValue(face), GetRValue(face)};  // the DIB's byte order
    for (SIZE_T i = 0; i < bytes; i += 4) {
      const INT grey = (pixels[i + 2] * 30 + pixels[i + 1] * 59 + pixels[i] * 11) / 100;
      for (INT c = 0; c < 3; ++c) pixels[i + c] = static_cast<BYTE>((faceRgb[c] * 3 + grey * 2) / 5);
    }
    SetDIBits(hdc, hBitmap, 0, static_cast<UINT>(cy), pixels, &info, DIB_RGB_COLORS);
  }
  GlobalFree(pixels);
}

const FixedPictureRow* FixedPictureOf(INT nControlId) {
  for (const FixedPictureRow& row : kFixedPictures)
    if (row.nControlId == nControlId) return &row;
  return nullptr;
}

// A control bound by id: painted by its row, erased by the engine.
LRESULT FixedPictureProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  HWND page = GetParent(hWnd);
  const INT id = GetDlgCtrlID(hWnd);
  SheetState* state = page != nullptr ? PG_GetSheetState(page) : nullptr;
  if (page == nullptr || id == 0 || state == nullptr || UTIL_ResourceModule() == nullptr) return 0;
  switch (uMessage) {
    case WM_PAINT: {
      LPVOID settings = nullptr;
      LPVOID printer = nullptr;
      const FixedPictureRow* row = FixedPictureOf(id);
      if (row != nullptr && PG_GetWindowSettings(page, &settings, &printer)) {
        PaintChosen(page, hWnd, row->pfnChooser, 0, row->dwOffscreen, row->dwMode);
      } else {
        PAINTSTRUCT paint{};
        BeginPaint(hWnd, &paint);
        EndPaint(hWnd, &paint);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      if (id == ILL_OPTIONS_PICTURE_CONTROL) ILL_OnEraseBackground(state, id, hWnd, 1);
      return 1;
    default:
      break;
  }
  return PassOn(state, hWnd, uMessage, wParam, lParam);
}

void InvalidateOnPalette(HWND hwndPage, INT nControlId, UINT uMessage, WPARAM wParam) {
  if (uMessage == WM_QUERYNEWPALETTE) {
    ILL_InvalidateControl(hwndPage, nControlId);
  } else if (uMessage == WM_PALETTECHANGED) {
    // A picture that realized its own palette is not painted again for it.
    if (reinterpret_cast<HWND>(wParam) != GetDlgItem(hwndPage, nControlId))
      ILL_InvalidateControl(hwndPage, nControlId);
  }
}

}  // namespace

BOOL ILL_GetWork(const SheetState* pState, IllustrationWork* pWork) {
  if (pState == nullptr || pWork == nullptr) return FALSE;
  std::memcpy(pWork, pState->abHandlerWork + ILL_WORK_OFFSET, sizeof(*pWork));
  return TRUE;
}

BOOL ILL_PutWork(SheetState* pState, const IllustrationWork* pWork) {
  if (pState == nullptr || pWork == nullptr) return FALSE;
  std::memcpy(pState->abHandlerWork + ILL_WORK_OFFSET, pWork, sizeof(*pWork));
  return TRUE;
}

// ---- item handlers -------------------------------------------------------------

INT_PTR ILL_HandlePictureItem(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID) {
  if (pContext == nullptr || pItem == nullptr) return 0;
  HWND page = pContext->hWindow;
  HWND control = GetDlgItem(page, pItem->nControlId);
  if (control == nullptr) return 0;
  if (uMessage == WM_INITDIALOG) {
    SetPropW(control, ILL_ITEM_PROPERTY, const_cast<CtrlInfo*>(pItem));
    ILL_SubclassControl(page, pItem->nControlId);
  } else if (PG_IsShowMessage(uMessage, lParam)) {
    ILL_InvalidateControl(page, pItem->nControlId);
    const BindingEntry* binding = PG_GetItemBinding(page, pItem);
    if (binding != nullptr && PG_GetBindingSettingId(binding) == kHiddenPictureSetting)
      CTL_ApplyVisibility(control, 6);
    else
      CTL_UpdateItemState(page, pItem, nullptr);
  } else {
    InvalidateOnPalette(page, pItem->nControlId, uMessage, wParam);
  }
  return 0;
}

namespace {

// The setting icons of the finishing and output pages: their icon follows
// the settings, so it is set again whenever the page shows them anew.
bool IsSettingIcon(INT nControlId) {
  return nControlId == 1199 || nControlId == 1205 || nControlId == 1508 || nControlId == 1531;
}

void SetSettingIconFromContext(const ControlContext* pContext, HWND hwndPage, INT nControlId) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return;
  ILL_SetSettingIcon(UTIL_ResourceModule(), hwndPage, settings, printer, nControlId);
}

}  // namespace

INT_PTR ILL_HandleFixedPicture(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID) {
  if (pContext == nullptr || pItem == nullptr) return 0;
  HWND page = pContext->hWindow;
  const INT id = pItem->nControlId;
  const UINT code = PG_NotifyCodeOf(uMessage, lParam);
  if (uMessage == WM_INITDIALOG) {
    if (FixedPictureOf(id) != nullptr) ILL_SubclassControl(page, id);
  } else if (code == PSN_KILLACTIVE || code == PSN_APPLY || code == PSN_RESET) {
    if (id == ILL_COLOUR_BALANCE_CONTROL) ILL_FreeColourBalanceSource(page);
  } else if (code == PSN_SETACTIVE) {
    if (IsSettingIcon(id)) {
      SetSettingIconFromContext(pContext, page, id);
    } else if (id == ILL_COLOUR_BALANCE_CONTROL) {
      ILL_LoadColourBalanceSource(UTIL_ResourceModule(), page);
    } else if (id == ILL_OPTIONS_PICTURE_CONTROL) {
      // The page paints under the picture before it is captured again.
      CachedLayer* node = ILL_FindCachedLayer(GetDlgItem(page, id));
      if (node != nullptr) node->dwPendingErase = 1;
      ILL_InvalidateControl(page, id);
    }
  } else if (uMessage == PG_MSG_REFRESH) {
    if (id == ILL_COLOUR_BALANCE_CONTROL || id == ILL_OPTIONS_PICTURE_CONTROL) ILL_InvalidateControl(page, id);
    if (IsSettingIcon(id)) SetSettingIconFromContext(pContext, page, id);
  } else {
    InvalidateOnPalette(page, id, uMessage, wParam);
  }
  return 0;
}

// ---- window procedures ---------------------------------------------------------

LRESULT CALLBACK ILL_SubclassProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  const auto* item = static_cast<const CtrlInfo*>(GetPropW(hWnd, ILL_ITEM_PROPERTY));
  if (item == nullptr) return FixedPictureProc(hWnd, uMessage, wParam, lParam);
  const PictureSpec* spec = SpecOf(item);
  if (spec != nullptr && spec->pfnWindowProc != nullptr)
    return spec->pfnWindowProc(hWnd, uMessage, wParam, lParam, item);
  return ILL_PictureWndProc(hWnd, uMessage, wParam, lParam, item);
}

LRESULT ILL_PictureWndProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem) {
  HWND page = GetParent(hWnd);
  SheetState* state = page != nullptr ? PG_GetSheetState(page) : nullptr;
  if (state == nullptr) return 0;
  const PictureSpec* spec = SpecOf(pItem);
  switch (uMessage) {
    case WM_DESTROY:
      RemovePropW(hWnd, ILL_ITEM_PROPERTY);
      break;
    case WM_PAINT:
      // Once painted the control has nothing left to paint: its own class
      // would find an empty update region, so it is not asked. A picture
      // without a picture record is the control's own.
      if (spec == nullptr) break;
      ILL_PaintPicture(page, hWnd, spec);
      return 0;
    case WM_ERASEBKGND: {
      const INT id = GetDlgCtrlID(hWnd);
      if (id == 0) return 0;
      if (spec != nullptr && spec->dwBackgroundMode == ILL_BACKGROUND_CAPTURED)
        ILL_OnEraseBackground(state, id, hWnd, spec->dwRefreshErase);
      return 1;
    }
    case WM_SETCURSOR:
      if (spec != nullptr && spec->nLinkedControlId != 0) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return 1;
      }
      break;
    case WM_LBUTTONDOWN:
      if (spec != nullptr && spec->nLinkedControlId != 0)
        PostMessageW(page, PG_MSG_SELECT_NEXT, static_cast<WPARAM>(spec->nLinkedControlId), 0);
      break;
    default:
      break;
  }
  return PassOn(state, hWnd, uMessage, wParam, lParam);
}

// ---- painting -----------------------------------------------------------------

BOOL ILL_PaintPicture(HWND hwndPage, HWND hControl, const PictureSpec* pSpec) {
  if (hControl == nullptr || pSpec == nullptr) return FALSE;
  return PaintChosen(hwndPage, hControl, pSpec->pfnChooser, pSpec->dwBitmapId, pSpec->dwOffscreen,
                     pSpec->dwBackgroundMode);
}

WORD ILL_PaintLayers(HMODULE hModule, HWND hControl, PictureLayer* pLayers, HPALETTE hPalette, DWORD dwOffscreen,
                     BOOL fFill, COLORREF crFill) {
  HDC dc = hControl != nullptr ? GetDC(hControl) : nullptr;
  if (dc == nullptr) return ILL_STATUS_FAILED;
  RECT client{};
  GetClientRect(hControl, &client);
  const WORD status = ILL_ComposeLayers(hModule, hControl, dc, &client, pLayers, hPalette, dwOffscreen, fFill, crFill);
  ReleaseDC(hControl, dc);
  return status == ILL_STATUS_OK ? ILL_STATUS_OK : ILL_STATUS_FAILED;
}

WORD ILL_ComposeLayers(HMODULE hModule, HWND hControl, HDC hdc, const RECT* pRect, PictureLayer* pLayers,
                       HPALETTE hPalette, DWORD dwOffscreen, BOOL fFill, COLORREF crFill) {
  if (hModule == nullptr || hdc == nullptr || pRect == nullptr || pLayers == nullptr) return ILL_STATUS_BAD_ARGUMENT;
  HPALETTE previousPalette = nullptr;
  if (hPalette != nullptr) {
    previousPalette = SelectPalette(hdc, hPalette, FALSE);
    if (previousPalette == nullptr) return ILL_STATUS_FAILED;
    RealizePalette(hdc);
  }
  const bool offscreen = dwOffscreen == 1;
  // A greyed picture is composed apart too, to be faded before it is shown;
  // its layers keep the transparency their picture record gives them.
  const bool faded = hControl != nullptr && !IsWindowEnabled(hControl);
  HDC surface = hdc;
  HDC memoryDc = nullptr;
  HBITMAP memoryBitmap = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  WORD status = ILL_STATUS_OK;
  if (offscreen || faded) {
    memoryDc = CreateCompatibleDC(hdc);
    memoryBitmap = memoryDc != nullptr ? CreateCompatibleBitmap(hdc, pRect->right, pRect->bottom) : nullptr;
    if (memoryBitmap == nullptr) {
      status = ILL_STATUS_FAILED;
    } else {
      previousBitmap = SelectObject(memoryDc, memoryBitmap);
      surface = memoryDc;
    }
  }
  // A picture without a background of its own drawn apart to be faded
  // starts from the face the control shows around it.
  if (status == ILL_STATUS_OK && faded && !offscreen && !fFill)
    FillRect(surface, pRect, GetSysColorBrush(COLOR_BTNFACE));
  // The pattern's palette, when it had to make one, goes with this paint.
  HPALETTE fillPalette = hPalette;
  if (status == ILL_STATUS_OK && fFill &&
      !ILL_FillBackground(hModule, hControl, surface, pRect, crFill, &fillPalette))
    status = ILL_STATUS_FAILED;
  if (fillPalette != hPalette) DeleteObject(fillPalette);
  for (PictureLayer* layer = pLayers; status == ILL_STATUS_OK && layer->bitmap != nullptr; ++layer)
    if (!ILL_DrawLayer(surface, layer, offscreen)) status = ILL_STATUS_FAILED;
  if (faded && status == ILL_STATUS_OK) {
    // The bitmap is read while it is not selected, as GetDIBits asks.
    SelectObject(memoryDc, previousBitmap);
    FadeBitmap(memoryDc, memoryBitmap, pRect->right, pRect->bottom);
    SelectObject(memoryDc, memoryBitmap);
  }
  if ((offscreen || faded) && status == ILL_STATUS_OK &&
      !BitBlt(hdc, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top, memoryDc,
              pRect->left, pRect->top, SRCCOPY))
    status = ILL_STATUS_FAILED;
  if (previousBitmap != nullptr) SelectObject(memoryDc, previousBitmap);
  if (memoryBitmap != nullptr) DeleteObject(memoryBitmap);
  if (memoryDc != nullptr) DeleteDC(memoryDc);
  if (previousPalette != nullptr) SelectPalette(hdc, previousPalette, FALSE);
  return status;
}

BOOL ILL_FillBackground(HMODULE hModule, HWND hControl, HDC hdc, const RECT* pRect, COLORREF crFill,
                        HPALETTE* phPalette) {
  if (hdc == nullptr || pRect == nullptr) return FALSE;
  if (crFill == ILL_FILL_PATTERN) {
    HBITMAP pattern = nullptr;
    if (ILL_LoadResourceBitmap(hModule, hControl, ILL_PATTERN_BITMAP, phPalette, &pattern) != ILL_STATUS_OK)
      return FALSE;
    HBRUSH brush = CreatePatternBrush(pattern);
    const BOOL filled = brush != nullptr && FillRect(hdc, pRect, brush);
    if (brush != nullptr) DeleteObject(brush);
    DeleteObject(pattern);
    return filled;
  }
  if (crFill == ILL_FILL_CAPTURED) {
    const CachedLayer* node = hControl != nullptr ? ILL_FindCachedLayer(hControl) : nullptr;
    if (node != nullptr) return BitBlt(hdc, 0, 0, pRect->right, pRect->bottom, node->hMemoryDc, 0, 0, SRCCOPY);
  }
  return FillRect(hdc, pRect, GetSysColorBrush(COLOR_BTNFACE));
}

// ---- background capture ----------------------------------------------------------

LRESULT ILL_OnEraseBackground(SheetState* pState, INT nControlId, HWND hControl, DWORD dwEraseFlag) {
  if (pState == nullptr) return 0;
  const CachedLayer* old = ILL_FindCachedLayer(hControl);
  const DWORD pending = dwEraseFlag != 0 && old != nullptr && old->dwErased == 0 ? 1 : 0;
  if (old != nullptr) ILL_RemoveCachedLayer(pState, nControlId);
  ILL_CaptureBackground(hControl, pending, 0);
  return 1;
}

WORD ILL_CaptureBackground(HWND hControl, DWORD dwPendingErase, DWORD dwErased) {
  if (hControl == nullptr) return ILL_STATUS_FAILED;
  if (ILL_FindCachedLayer(hControl) != nullptr || !UTIL_IsWinXPOrLater()) return ILL_STATUS_OK;
  RECT client{};
  GetClientRect(hControl, &client);
  HDC dc = GetDC(hControl);
  if (dc == nullptr) return ILL_STATUS_FAILED;
  HDC memoryDc = CreateCompatibleDC(dc);
  HBITMAP bitmap = memoryDc != nullptr ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
  BOOL kept = FALSE;
  if (bitmap != nullptr) {
    SelectObject(memoryDc, bitmap);
    kept = BitBlt(memoryDc, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY) &&
           ILL_AddCachedLayer(hControl, memoryDc, bitmap, dwPendingErase, dwErased);
  }
  ReleaseDC(hControl, dc);
  if (kept) return ILL_STATUS_OK;
  if (memoryDc != nullptr) DeleteDC(memoryDc);
  if (bitmap != nullptr) DeleteObject(bitmap);
  return ILL_STATUS_FAILED;
}

WORD ILL_InvalidateControl(HWND hwndPage, INT nControlId) {
  HWND control = hwndPage != nullptr ? GetDlgItem(hwndPage, nControlId) : nullptr;
  if (control == nullptr) return ILL_STATUS_FAILED;
  CachedLayer* node = UTIL_IsWinXPOrLater() ? ILL_FindCachedLayer(control) : nullptr;
  if (node != nullptr && node->dwPendingErase == 1) {
    node->dwPendingErase = 0;
    node->dwErased = 1;
    RECT area{};
    GetWindowRect(control, &area);
    MapWindowPoints(nullptr, hwndPage, reinterpret_cast<POINT*>(&area), 2);
    InvalidateRect(hwndPage, &area, TRUE);
  } else {
    InvalidateRect(control, nullptr, FALSE);
  }
  return ILL_STATUS_OK;
}

BOOL ILL_SubclassControl(HWND hwndPage, INT nControlId) {
  SheetState* state = hwndPage != nullptr ? PG_GetSheetState(hwndPage) : nullptr;
  if (UTIL_ResourceModule() == nullptr || state == nullptr) return FALSE;
  HWND control = GetDlgItem(hwndPage, nControlId);
  if (control == nullptr) return TRUE;
  IllustrationWork work{};
  ILL_GetWork(state, &work);
  if (work.pfnPictureSubclassProc == nullptr) {
    work.pfnPictureClassProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    work.pfnPictureSubclassProc = &ILL_SubclassProc;
    ILL_PutWork(state, &work);
  }
  SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(work.pfnPictureSubclassProc));
  return TRUE;
}
