// The page overlays drawn at print time: watermarks and the annotation line,
// drawn with ordinary GDI calls into the application's device context at the
// end of each page (and of the document), bracketed by the private escapes
// that tell the renderer what is being drawn. The renderer decides which
// overlays a page gets and where its areas lie.
#pragma once

#include <windows.h>

struct EscOverlayFlags;

// The area an overlay is placed in: the renderer's drawing area or the
// paper's area.
enum : INT { OVERLAY_DRAWING_AREA = 0, OVERLAY_PAPER_AREA = 1 };
// Frame kinds of a text watermark.
enum : INT { OVERLAY_FRAME_NONE = 0, OVERLAY_FRAME_RECTANGLE = 1, OVERLAY_FRAME_CIRCLE = 2 };

// The settings the overlays read.
constexpr WORD OVERLAY_SET_RESOLUTION = 20;
constexpr WORD OVERLAY_SET_COLOR_MODE = 270;  // 1: the document prints in grey
constexpr WORD OVERLAY_SET_WATERMARK_TEXT = 299;
constexpr WORD OVERLAY_SET_WATERMARK_COLOR = 301;
constexpr WORD OVERLAY_SET_WATERMARK_FRAME = 302;
constexpr WORD OVERLAY_SET_WATERMARK_POSITION = 303;
constexpr WORD OVERLAY_SET_WATERMARK_FONT = 304;  // LOGFONTW whose height and width are points
constexpr WORD OVERLAY_SET_ANNOTATION_FONT = 357;
constexpr WORD OVERLAY_SET_ANNOTATION_COLOR = 373;
constexpr WORD OVERLAY_SET_BITMAP_AND = 1287;         // combine the bitmap by AND, else copy it
constexpr WORD OVERLAY_SET_WATERMARK_ON_PAGE = 1288;  // 0: placed in the drawing area
constexpr WORD OVERLAY_SET_BITMAP_SCALE = 1856;
constexpr WORD OVERLAY_SET_BITMAP_PATH = 1857;

// The resource strings put before and after the page number of the
// annotation.
constexpr UINT OVERLAY_IDS_PAGE_PREFIX = 5140;
constexpr UINT OVERLAY_IDS_PAGE_SUFFIX = 5145;

// The overlays of the page just drawn (phase 0, ENDPAGE) or of the document's
// end (phase 1, ENDDOCPRE: drawn on a page added here). 1, or -1 without a
// device context or when a drawing failed.
INT DOCEV_DrawPageOverlays(HDC hdc, DWORD dwPhase);

// The text or bitmap watermark of the settings buffer; the annotation line of
// the renderer's completed annotation block. 1 (also when there is nothing to
// draw) or -1.
INT DOCEV_DrawWatermark(HDC hdc, LPVOID pSettings, const EscOverlayFlags* pFlags);
INT DOCEV_DrawAnnotation(HDC hdc, LPVOID pSettings, const EscOverlayFlags* pFlags);

// Draws pszText with the font pFont (height and width in points) at
// nResolution dots per inch, framed by nFrame, placed at wPosition (0:
// repeated over the area) in the area nArea of the flags. 1 or -1; the device
// context's state and objects are as they were.
INT DOCEV_DrawOverlayText(HDC hdc, const EscOverlayFlags* pFlags, INT nResolution, WORD wPosition,
                          const LOGFONTW* pFont, LPCWSTR pszText, COLORREF color, INT nFrame, INT nArea);

// Draws the BMP file at pszPath, scaled by nScale (1,000 = its own size at
// its pixels per metre), combined by dwRop, at wPosition or tiled over the
// area (0). A file that cannot be read draws nothing (1); fGrey loads it as
// greys. 1 or -1.
INT DOCEV_DrawOverlayBitmap(HDC hdc, const EscOverlayFlags* pFlags, INT nResolution, WORD wPosition,
                            LPCWSTR pszPath, DWORD dwRop, INT nScale, INT nArea, BOOL fGrey);
