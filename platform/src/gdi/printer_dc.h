// Printer device contexts on the GDI side: the application's calls on a DC
// made by CreateDCW for a printer are mapped to device coordinates and
// device colours here and handed to the DC's printer device, which talks to
// the drivers (platform/src/gdi_engine/printer_device.h). The functions below
// take the world's lock themselves and release it before the drivers run.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "../gdi_engine/printer_device.h"
#include "gdi_world.h"

namespace platform::gdi {

// True when the DC is a printer DC or information context.
bool IsPrinterDc(HDC hdc);

// Printer counterparts of the GDI calls that draw or query; each answers as
// the GDI call does.
BOOL PrinterRectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL PrinterEllipse(HDC hdc, int left, int top, int right, int bottom);
BOOL PrinterPolygon(HDC hdc, const POINT* points, int count);
BOOL PrinterPolyline(HDC hdc, const POINT* points, int count);
BOOL PrinterLineTo(HDC hdc, int x, int y);
BOOL PrinterRoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
// PolyBezier, or PolyBezierTo from the current position; the caller has
// checked the point count.
BOOL PrinterPolyBezier(HDC hdc, const POINT* points, int count, bool fromPosition);
// A path of device pixels filled, stroked or both with the DC's objects.
BOOL PrinterDrawPath(HDC hdc, const engine::DevicePath& path, bool fill, bool stroke);
// The page's pixels inside a path, as device rectangles.
std::vector<RECT> PrinterPathRegion(HDC hdc, const engine::DevicePath& path);
// A logical rectangle of a printer DC in device pixels, after the mapping
// mode, origins and extents; the world is locked.
RECT PrinterMapRect(const Dc& dc, const RECT& rect);
// The whole printable page of a printer DC in device pixels.
RECT PrinterPage(const Dc& dc);
BOOL PrinterTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, int count,
                    const INT* dx);
int PrinterDrawText(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
// GetTextMetricsW and GetTextExtentPoint32W where the DC's font is one of the
// printer's own faces: the measures its text is laid out and drawn by, in
// logical units. False (nothing written) for any other font, whose measures
// are the catalogue's as on every DC.
bool PrinterDeviceFaceMetrics(HDC hdc, TEXTMETRICW* metrics);
bool PrinterDeviceFaceExtent(HDC hdc, const std::u16string& text, SIZE* size);
// The printer's own faces, for font enumeration; none for other DCs.
std::vector<engine::DeviceFace> PrinterDeviceFaces(HDC hdc);
int PrinterStretchDib(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                      int srcWidth, int srcHeight, const VOID* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int PrinterSetDibits(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                     UINT startScan, UINT lines, const VOID* bits, const BITMAPINFO* info, UINT usage);
// BitBlt, StretchBlt and PatBlt onto a printer DC; the source (when the
// operation reads one) is a DC with pixels.
BOOL PrinterBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop);
int PrinterStartPage(HDC hdc);
int PrinterEndPage(HDC hdc);
int PrinterEscape(HDC hdc, int code, int cbIn, LPCSTR in, int cbOut, LPSTR out);
int PrinterDeviceCaps(HDC hdc, int index);
BOOL PrinterDeleteDc(HDC hdc);
// Sets the extents of a fixed mapping mode after SetMapMode; the world is locked.
void PrinterMapModeExtents(Dc& dc);

}  // namespace platform::gdi
