// The small page picture with the current watermark on it: control 1451 of
// the watermark page and the previews of the watermark editors (1453, 1470),
// painted from the current settings with the placement routines the
// print-time drawing uses.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/sheet_state.h"
#include "placement.h"

// The three preview controls.
enum : INT { STAMP_PAGE_PREVIEW = 1451, STAMP_TEXT_PREVIEW = 1453, STAMP_BITMAP_PREVIEW = 1470 };
// The page pictures: landscape and portrait.
enum : DWORD { STAMP_LANDSCAPE_PAGE_BITMAP = 529, STAMP_PORTRAIT_PAGE_BITMAP = 530 };
// The page inside the picture: its size in preview pixels (portrait; the
// landscape page is turned) and its inset from the picture's corner.
constexpr INT STAMP_PAGE_SHORT_SIDE = 106;
constexpr INT STAMP_PAGE_LONG_SIDE = 151;
constexpr INT STAMP_PAGE_INSET = 2;
// Palette entries: 0-6 the colour swatches, 7 the watermark colour, 8-15
// those lightened halfway to white.
constexpr INT STAMP_PALETTE_ENTRIES = 16;
constexpr INT STAMP_TEXT_ENTRY = 7;
constexpr INT STAMP_LIGHT_TEXT_ENTRY = 15;
// Bitmaps without a resolution count as 96 dpi.
constexpr LONG STAMP_DEFAULT_PELS_PER_METRE = 3780;

// What the watermark code keeps in the sheet state, behind the illustration
// engine's fields: the previews' previous window procedure and the starting
// name the new-watermark dialogs keep for the page to free.
struct StampWork {
  WNDPROC pfnPreviewProc;
  LPWSTR pszNewName;
};
BOOL STAMP_GetWork(const SheetState* pState, StampWork* pWork);
BOOL STAMP_PutWork(SheetState* pState, const StampWork* pWork);

// The item handler of the three previews: at WM_INITDIALOG the control gets
// STAMP_PreviewWndProc (its previous procedure kept once per sheet); at
// activation and refresh it is invalidated, 1470 also at WM_PAINT. 0.
INT_PTR STAMP_OnPreviewItem(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
// The previews' window procedure: WM_PAINT paints the picture off-screen and
// copies it in one BitBlt; WM_ERASEBKGND of 1451 captures the page behind it
// again; everything else goes to the previous procedure.
LRESULT CALLBACK STAMP_PreviewWndProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam);

// The 16 palette entries for the settings; *pfGrey is set for a monochrome
// colour mode, whose entries are all greys. FALSE when an argument is
// missing.
BOOL STAMP_BuildPreviewPalette(LPVOID pSettings, LPVOID pPrinterSettings, ModelContext* pModel,
                               PALETTEENTRY (&entries)[STAMP_PALETTE_ENTRIES], BOOL* pfGrey);

// The page picture of the orientation (setting 7) centred in pClient of hdc
// through the illustration engine, over the captured background (fill 0) or
// the button face; *pPage is the page area inside it. FALSE when the picture
// cannot be loaded or composed.
BOOL STAMP_DrawPreviewPage(HWND hwndPage, HWND hControl, HDC hdc, const RECT* pClient, HPALETTE hPalette,
                           BOOL fLandscape, RECT* pPage);

// The preview font of the watermark settings at dpi nResolution (setting 20)
// with the scale of the preview page; *pnPenWidth the frame pen's width.
// FALSE when nResolution is not positive or the face cannot be resolved.
BOOL STAMP_BuildPreviewFont(HWND hwndPage, const SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings,
                            INT nResolution, LOGFONTW* pFont, INT* pnPenWidth);

// The framed object of a text of w x h preview pixels: its size, and the
// text's corner inside it. FALSE for a frame kind other than 0-2.
BOOL STAMP_GetFrameShape(INT nFrame, double w, double h, INT nPenWidth, PlacementSize* pObject,
                         PlacementPoint* pTextCorner);
// Draws the frame of copy nCopy with the selected pen and a hollow brush at
// the page origin. FALSE when a point cannot be placed or drawing fails.
BOOL STAMP_DrawFrame(HDC hdc, const PlacementTransform* pTransform, INT nCopy, INT nFrame,
                     const PlacementSize* pObject, INT nPenWidth, POINT origin);

// Paints the whole preview of hControl (on page or dialog hwndPage) into
// hdc over pClient: the page picture and the current text or bitmap
// watermark. TRUE when the picture is to be copied to the control.
BOOL STAMP_PaintPreview(HWND hwndPage, HWND hControl, HDC hdc, const RECT* pClient);
// The same from the given sheet state and settings (the page's own when
// painted by the control; the windows may be null).
BOOL STAMP_PaintPreviewOf(const SheetState* pState, HWND hwndPage, HWND hControl, HDC hdc, const RECT* pClient,
                          LPVOID pSettings, LPVOID pPrinterSettings);
