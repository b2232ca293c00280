// The illustration engine: picture controls of the pages (item kind 14, and
// a few controls bound by id) subclassed and painted on every WM_PAINT from
// the layers their chooser builds for the current settings, composed
// off-screen over the captured page background, the button face or a
// pattern; a click on a linked picture steps the setting of its control.
#pragma once

#include <windows.h>

#include <cstddef>

#include "illustrations/picture_layers.h"
#include "page_engine/control_context.h"

// A chooser's record of the model database could not be read (the statuses
// 0-3, 5 and 6 are the layers' own, picture_layers.h).
constexpr WORD ILL_STATUS_RECORD_UNREADABLE = 4;

// A picture chooser: builds the layer list of control nControlId of page
// hwndPage into *ppLayers (none on failure) for the current settings. A
// palette picture uses the palette in *phPalette, or creates it there when
// the slot is empty. The caller deletes the palette and frees the list after
// painting, also after a failure. Answers an ILL_STATUS_ value.
typedef WORD (*ILL_PictureChooser)(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                   HPALETTE* phPalette);

// What every chooser does first: clears *ppLayers (when given) and answers
// whether module, page, list slot and palette slot are all there.
inline BOOL ILL_ChooserArgumentsGiven(HMODULE hModule, HWND hwndPage, PictureLayer** ppLayers, HPALETTE* phPalette) {
  if (ppLayers != nullptr) *ppLayers = nullptr;
  return hModule != nullptr && hwndPage != nullptr && ppLayers != nullptr && phPalette != nullptr;
}

// A picture's own window procedure: gets the picture's item and passes every
// message it does not take to ILL_PictureWndProc.
typedef LRESULT (*ILL_PictureProc)(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem);

// Background modes of a picture.
enum : DWORD {
  ILL_BACKGROUND_NONE = 0,
  ILL_BACKGROUND_CAPTURED = 1,  // the page behind the control (button face without a capture)
  ILL_BACKGROUND_BUTTON_FACE = 2,
  ILL_BACKGROUND_PATTERN = 3,  // bitmap 374 as a pattern brush
};

// The fill colours that ILL_FillBackground reads as the captured background
// and as the pattern; any other colour fills with the button face.
constexpr COLORREF ILL_FILL_CAPTURED = 0;
constexpr COLORREF ILL_FILL_PATTERN = 0x808000;

// The bitmap whose pattern fills background mode 3, and the colour-balance
// sample (8 bits, 256 colours; entries 2-127 are recoloured).
constexpr DWORD ILL_PATTERN_BITMAP = 374;
constexpr DWORD ILL_COLOUR_BALANCE_BITMAP = 373;

// The kind data of a picture item (kind 14).
struct PictureSpec {
  ILL_PictureChooser pfnChooser;  // null: the fixed bitmap
  DWORD dwBitmapId;               // used without a chooser; 0 no picture
  ILL_PictureProc pfnWindowProc;  // null: ILL_PictureWndProc
  INT nLinkedControlId;           // non-zero: a click steps this control's item
  DWORD dwOffscreen;              // 1: composed off-screen with the key colour transparent
  DWORD dwBackgroundMode;         // ILL_BACKGROUND_
  DWORD dwRefreshErase;           // mode 1: the erase flag of a new capture
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(PictureSpec) == 40);
static_assert(offsetof(PictureSpec, pfnWindowProc) == 16);
static_assert(offsetof(PictureSpec, nLinkedControlId) == 24);
static_assert(offsetof(PictureSpec, dwRefreshErase) == 36);
#endif

// The window property that every kind-14 picture carries: its item.
constexpr WCHAR ILL_ITEM_PROPERTY[] = TEXT("KBN_BITMAPTBL");

// Controls painted by id rather than by a picture record.
enum : INT {
  ILL_MODEL_PICTURE_CONTROL = 1217,     // window 8
  ILL_COLOUR_BALANCE_CONTROL = 1282,    // windows 3 and 11
  ILL_OPTIONS_PICTURE_CONTROL = 1310,   // window 6
  ILL_MAIN_OPTIONS_PICTURE_CONTROL = 1187,  // window 1
};

// The sheet's illustration fields, kept in the SheetState's handler work
// bytes from ILL_WORK_OFFSET on.
struct ColourBalanceSource;
struct IllustrationWork {
  WNDPROC pfnPictureClassProc;     // the first subclassed picture's own procedure
  WNDPROC pfnPictureSubclassProc;  // ILL_SubclassProc once a picture is subclassed
  ColourBalanceSource* pColourBalance;
};
constexpr SIZE_T ILL_WORK_OFFSET = 0;
static_assert(ILL_WORK_OFFSET + sizeof(IllustrationWork) <= PG_HANDLER_WORK_BYTES);

// Copies the sheet's illustration fields out of, or into, its SheetState.
// FALSE for a missing argument.
BOOL ILL_GetWork(const SheetState* pState, IllustrationWork* pWork);
BOOL ILL_PutWork(SheetState* pState, const IllustrationWork* pWork);

// ---- item handlers -------------------------------------------------------------

// Kind 14: WM_INITDIALOG marks and subclasses the control; PSN_SETACTIVE and
// 2524 invalidate it and apply its state (hidden while bound to 36914); the
// palette messages invalidate it, unless the picture itself realized its
// palette. Answers 0.
INT_PTR ILL_HandlePictureItem(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);
// The pictures bound by control id: 1310 (installed options over the
// captured background), 1217 (model picture over the button face) and 1282
// (colour balance, whose source lives from PSN_SETACTIVE to kill-active,
// apply or reset). Answers 0.
INT_PTR ILL_HandleFixedPicture(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);

// ---- window procedures ---------------------------------------------------------

// The procedure of every subclassed picture control.
LRESULT CALLBACK ILL_SubclassProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam);
// The default procedure of a kind-14 picture (0 without a parent or its
// sheet state); passes what it does not answer to the saved class procedure.
LRESULT ILL_PictureWndProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem);

// ---- painting -----------------------------------------------------------------

// WM_PAINT of a kind-14 picture: its layers over its background. 1 painted,
// 0 not (no layers, a failed chooser or composition); a picture with a
// chooser or a bitmap then shows its background alone, a spec with neither
// paints nothing.
BOOL ILL_PaintPicture(HWND hwndPage, HWND hControl, const PictureSpec* pSpec);
// The layers onto the control through its DC and client rectangle: 0, or 6
// when the DC cannot be had or the composition fails.
WORD ILL_PaintLayers(HMODULE hModule, HWND hControl, PictureLayer* pLayers, HPALETTE hPalette, DWORD dwOffscreen,
                     BOOL fFill, COLORREF crFill);
// Composes the layers into hdc over pRect (off-screen with the key colour
// transparent when dwOffscreen is 1), after filling the background when
// fFill. 0 done; 1 a missing module, DC, rectangle or list; 6 a failed step.
WORD ILL_ComposeLayers(HMODULE hModule, HWND hControl, HDC hdc, const RECT* pRect, PictureLayer* pLayers,
                       HPALETTE hPalette, DWORD dwOffscreen, BOOL fFill, COLORREF crFill);
// Fills pRect of hdc: ILL_FILL_PATTERN with bitmap 374's pattern (its palette
// through *phPalette), ILL_FILL_CAPTURED with the control's captured
// background when there is one, anything else with the button face.
BOOL ILL_FillBackground(HMODULE hModule, HWND hControl, HDC hdc, const RECT* pRect, COLORREF crFill,
                        HPALETTE* phPalette);

// ---- background capture ----------------------------------------------------------

// WM_ERASEBKGND of a captured-background picture: replaces the control's
// capture (pending erase when dwEraseFlag is set and the old capture had not
// asked the page for one yet). 1; 0 without a sheet state.
LRESULT ILL_OnEraseBackground(SheetState* pState, INT nControlId, HWND hControl, DWORD dwEraseFlag);
// Captures what the page shows under the control (Windows XP and later) into
// a new node of the sheet's layer cache. 0 done or nothing to do, 6 failure.
WORD ILL_CaptureBackground(HWND hControl, DWORD dwPendingErase, DWORD dwErased);
// Invalidates the control; with a capture that waits for the page's own
// paint, the page under the control instead, erasing. 0, or 6 for a missing
// page or control.
WORD ILL_InvalidateControl(HWND hwndPage, INT nControlId);
// Installs ILL_SubclassProc on the control, keeping the first control's own
// procedure for the sheet. 1, 0 without a resource module or sheet state.
BOOL ILL_SubclassControl(HWND hwndPage, INT nControlId);

// ---- pictures of the model database ------------------------------------------------

// The printer with its installed options (controls 1310 and 1187): one layer
// per image record whose conditions hold. 3 when a setting of a condition
// cannot be read, 4 when a record cannot be read, 1 for a damaged condition.
WORD ILL_ChooseOptionsPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                              HPALETTE* phPalette);
// The model picture (control 1217): the DIB of the data record named by
// property 1 as one layer at (0, 0). 6 when the model has none.
WORD ILL_ChooseModelPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                            HPALETTE* phPalette);
// The product image of the main page (control 3852, a picture item linked to
// itself): the same with the data record named by property 40.
WORD ILL_ChooseModelImagePicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette);

// An image record's condition tested against the settings: 0 holds, 1 does
// not, -1 the setting cannot be read or a value is missing, -2 a bad
// argument or a damaged value.
INT ILL_TestImageCondition(DddCell* pCondition, INT nControlId, LPVOID pSettings, LPVOID pPrinterSettings);
// Makes a layer of a packed DIB of cbDib bytes at (x, y) and appends it to
// *ppLayers, which holds *pnCount layers in room for *pnCapacity entries (the
// terminator included), growing it by 5 entries when full. 0; 2 no memory
// (the bitmap deleted); 5 the bitmap could not be made.
WORD ILL_AddDibLayer(HMODULE hModule, HWND hControl, const BYTE* pDib, DWORD cbDib, INT x, INT y,
                     PictureLayer** ppLayers, INT* pnCapacity, INT* pnCount, HPALETTE* phPalette);

// ---- colour balance ---------------------------------------------------------------

// Loads bitmap 373 for the sheet of hWindow and copies its header and colour
// table: 0; 5 missing; 2 no memory; 6 not an 8-bit picture of at least 128
// colours. Nothing is loaded again while the sheet holds a source.
WORD ILL_LoadColourBalanceSource(HMODULE hModule, HWND hWindow);
// Frees the sheet's colour-balance source (nothing when it has none).
void ILL_FreeColourBalanceSource(HWND hWindow);
// The colour-balance sample (control 1282) with its palette recoloured by
// the brightness, saturation and contrast settings.
WORD ILL_ChooseColourBalancePicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                    HPALETTE* phPalette);

// One range of colour-table entries recoloured in place by its kind's
// adjustment settings (and greyed under colour mode 1).
struct ColourRange {
  WORD wKind;
  WORD wFirst;
  WORD wLast;
};
// Recolours entries wFirst-wLast: reads them from pSource (the resource's
// table) and writes them into pTarget (the sheet's copy), both of cEntries.
// 0; 1 a bad argument or a range outside the table; 3 a setting cannot be
// read; 6 the adjustment could not be made.
WORD ILL_RecolourPaletteRange(const ColourRange* pRange, LPVOID pSettings, LPVOID pPrinterSettings,
                              const RGBQUAD* pSource, RGBQUAD* pTarget, DWORD cEntries);
