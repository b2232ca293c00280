// The application's device context as a recorder: the calls a driver's user
// interface makes into a printer DC at print time (state saves, modes, object
// creation, selection and deletion, text, shapes, images, page brackets and
// escapes) are kept as readable lines, text is measured with a fixed metric
// model, and escapes go to a target the test picked. What a drawing leaves
// behind (unrestored states and selections, undeleted objects) is reported
// when the DC is finished.
#include <platform/testing_gdi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "../failure_injection.h"
#include "gdi_world.h"
#include "pixel_drawing.h"
#include "printer_dc.h"

namespace platform::gdi {
namespace {

// Only a recording DC keeps lines; pixel DCs share the calls and draw.
void Record(Dc& dc, std::string line) {
  // Callers build the line before this test, so on a pixel DC the text is made and then dropped.
  if (dc.recording) dc.record.push_back(std::move(line));
}

// The ranges cover Hangul, CJK and fullwidth forms. The test sees single UTF-16 units: both halves
// of a surrogate pair fall outside and count as narrow, which together gives the width of one wide
// character.
bool IsWide(WCHAR c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

// Zero means the default height of 12. The sign of lfHeight is dropped, so -16 and 16 both give a
// 16-unit cell.
LONG CellHeight(const LOGFONTW& lf) {
  return lf.lfHeight == 0 ? 12 : (lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight);
}

LONG TextWidth(const LOGFONTW& lf, const WCHAR* text, std::size_t n) {
  // Without an explicit width a narrow character is half the cell height, rounded up: height 12
  // gives 6 and height 15 gives 8. A wide character takes twice that, so two Latin letters and one
  // CJK character at height 12 measure 6 + 6 + 12 = 24.
  const LONG narrow =
      lf.lfWidth != 0 ? (lf.lfWidth < 0 ? -lf.lfWidth : lf.lfWidth) : (CellHeight(lf) + 1) / 2;
  LONG width = 0;
  for (std::size_t i = 0; i < n; ++i) width += IsWide(text[i]) ? 2 * narrow : narrow;
  return width;
}

// The DC's state must name a live font, since the lookup result is used directly. The reference
// points into the world's object and is good only while the lock is held.
const LOGFONTW& SelectedFont(World& w, const Dc& dc) {
  return FindObject(w, dc.state.font)->font;
}

// Any negative count, not just -1, means that the text ends at its zero character, so such text
// must be terminated.
std::size_t Length(LPCWSTR text, int count) {
  if (count >= 0) return static_cast<std::size_t>(count);
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Shapes depend on the pen, brush and raster operation selected at the time of the call, so these
// are written into the line itself.
std::string ShapeTail(World& w, const Dc& dc) {
  return " pen=" + NameOf(w, dc.state.pen) + " brush=" + NameOf(w, dc.state.brush) +
         " rop2=" + std::to_string(dc.state.rop2);
}

// Sets one integer mode of a DC: a value outside [low, high] is refused with
// ERROR_INVALID_PARAMETER and 0; otherwise the previous mode is the answer.
int SetIntMode(HDC hdc, int DcState::*field, int value, int low, int high, const char* name) {
  // The member pointer picks the field, so one body serves the mapping, background and raster
  // modes. Their valid ranges start above zero, which lets 0 stand for failure without being
  // mistaken for a previous mode.
  return WithDc(hdc, 0, [&](World&, Dc& dc) {
    // A refused value leaves the state as it was and adds no line to the record.
    if (value < low || value > high) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const int previous = dc.state.*field;
    dc.state.*field = value;
    Record(dc, std::string(name) + " " + std::to_string(value));
    return previous;
  });
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

int WINAPI SaveDC(HDC hdc) {
  return WithDc(hdc, 0, [](World&, Dc& dc) {
    dc.saved.push_back(dc.state);
    // The level is the stack's size after the push, so the first save answers 1 and 0 remains free
    // for failure.
    const int level = static_cast<int>(dc.saved.size());
    Record(dc, "SaveDC " + std::to_string(level));
    return level;
  });
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
  return WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    // With three saved states, -1 gives 3 + 1 - 1 = level 3, the latest, and -3 gives level 1. A
    // request for 0 stays 0 and is refused below.
    const int depth = static_cast<int>(dc.saved.size());
    // A negative level counts back from the latest save; a positive one names it.
    const int level = nSavedDC < 0 ? depth + 1 + nSavedDC : nSavedDC;
    // Written before the level is checked, so the record also shows the calls that fail.
    Record(dc, "RestoreDC " + std::to_string(nSavedDC));
    if (level < 1 || level > depth) {
      dc.problems.push_back("RestoreDC " + std::to_string(nSavedDC) + " with " + std::to_string(depth) +
                            " saved states");
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Kept before the state is overwritten, because the exchange of bitmaps below needs both the
    // old and the new handle.
    const HGDIOBJ oldBitmap = dc.state.bitmap;
    // The state must be copied out before the resize, which destroys its entry. Restoring level 2
    // of 3 leaves one saved state: level 2 and the later ones are gone.
    dc.state = dc.saved[static_cast<std::size_t>(level - 1)];
    dc.saved.resize(static_cast<std::size_t>(level - 1));
    // A memory DC gets its saved bitmap back; the one it held is free again.
    if (oldBitmap != dc.state.bitmap) {
      // selectedInto ties a bitmap to the DC holding it. Stock bitmaps are left out on both sides,
      // so no owner is set or cleared for them.
      if (GdiObject* old = FindObjectOf(w, oldBitmap, Kind::Bitmap); old != nullptr && !old->stock)
        old->selectedInto = nullptr;
      if (GdiObject* now = FindObjectOf(w, dc.state.bitmap, Kind::Bitmap); now != nullptr && !now->stock)
        now->selectedInto = hdc;
    }
    return TRUE;
  });
}

int WINAPI SetMapMode(HDC hdc, int iMode) {
  const int previous = SetIntMode(hdc, &DcState::mapMode, iMode, MM_TEXT, MM_ANISOTROPIC, "SetMapMode");
  // A previous mode is at least MM_TEXT, so nonzero means the change was made. The extents are
  // updated in a second WithDc call, after the new mode is in the state.
  if (previous != 0) {
    WithDc(hdc, 0, [](World&, Dc& dc) {
      PrinterMapModeExtents(dc);
      return 0;
    });
  }
  return previous;
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  // Failure is GDI_ERROR rather than 0, because 0 is a valid alignment (left and top).
  return WithDc(hdc, static_cast<UINT>(GDI_ERROR), [&](World&, Dc& dc) {
    const UINT previous = dc.state.textAlign;
    dc.state.textAlign = align;
    Record(dc, "SetTextAlign " + std::to_string(align));
    return previous;
  });
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) -> BOOL {
    // The old origin is handed out before it is replaced. The pointer is optional here, while the
    // matching Get function requires it.
    if (lppt != nullptr) *lppt = dc.state.viewportOrigin;
    dc.state.viewportOrigin = {x, y};
    Record(dc, "SetViewportOrgEx " + std::to_string(x) + "," + std::to_string(y));
    return TRUE;
  });
}

BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppoint) {
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) -> BOOL {
    // The origin has no other way back to the caller, so a null pointer is an error. Queries like
    // this one add nothing to the record.
    if (lppoint == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *lppoint = dc.state.windowOrigin;
    return TRUE;
  });
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  return SetIntMode(hdc, &DcState::bkMode, mode, TRANSPARENT, OPAQUE, "SetBkMode");
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  // Failure is 0xFFFFFFFF, the value of CLR_INVALID, because 0 is the colour black.
  return WithDc(hdc, static_cast<COLORREF>(0xFFFFFFFF), [&](World&, Dc& dc) {
    const COLORREF previous = dc.state.textColor;
    dc.state.textColor = color;
    Record(dc, "SetTextColor " + Hex(color));
    return previous;
  });
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return WithDc(hdc, CLR_INVALID, [&](World&, Dc& dc) {
    const COLORREF previous = dc.state.bkColor;
    dc.state.bkColor = color;
    Record(dc, "SetBkColor " + Hex(color));
    return previous;
  });
}

COLORREF WINAPI GetBkColor(HDC hdc) {
  return WithDc(hdc, CLR_INVALID, [](World&, Dc& dc) { return dc.state.bkColor; });
}

COLORREF WINAPI GetTextColor(HDC hdc) {
  return WithDc(hdc, CLR_INVALID, [](World&, Dc& dc) { return dc.state.textColor; });
}

int WINAPI GetBkMode(HDC hdc) {
  return WithDc(hdc, 0, [](World&, Dc& dc) { return dc.state.bkMode; });
}

UINT WINAPI GetTextAlign(HDC hdc) {
  return WithDc(hdc, static_cast<UINT>(GDI_ERROR), [](World&, Dc& dc) { return dc.state.textAlign; });
}

int WINAPI GetMapMode(HDC hdc) {
  return WithDc(hdc, 0, [](World&, Dc& dc) { return dc.state.mapMode; });
}

BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) -> BOOL {
    if (lppt != nullptr) *lppt = dc.state.windowOrigin;
    dc.state.windowOrigin = {x, y};
    Record(dc, "SetWindowOrgEx " + std::to_string(x) + "," + std::to_string(y));
    return TRUE;
  });
}

BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppoint) {
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) -> BOOL {
    if (lppoint == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *lppoint = dc.state.viewportOrigin;
    return TRUE;
  });
}

BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) -> BOOL {
    if (lppt != nullptr) *lppt = dc.state.viewportOrigin;
    // The move is relative: an origin of 10,20 offset by 5,-5 becomes 15,15, while lppt receives
    // 10,20. The record shows the offset, not the resulting origin.
    dc.state.viewportOrigin.x += x;
    dc.state.viewportOrigin.y += y;
    Record(dc, "OffsetViewportOrgEx " + std::to_string(x) + "," + std::to_string(y));
    return TRUE;
  });
}

int WINAPI SetROP2(HDC hdc, int rop2) {
  return SetIntMode(hdc, &DcState::rop2, rop2, R2_BLACK, R2_WHITE, "SetROP2");
}

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
  return WithDc(hdc, 0, [&](World& w, Dc& dc) {
    // Pixel DCs have real clipping. What follows is the recorder's answer alone.
    if (!dc.recording) return SelectClipPixels(w, dc, hrgn);
    // The recorder has no regions: only removing the clip is possible.
    if (hrgn != nullptr) {
      // Besides failing the call, this leaves an entry that FinishRecordingDC returns, so a test
      // sees it even if the caller ignores the result.
      dc.problems.push_back("SelectClipRgn with a region the recorder cannot hold");
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    Record(dc, "SelectClipRgn null");
    return SIMPLEREGION;
  });
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  // Asked before the handle is looked at, so calls on printer, pixel and recording DCs all count
  // towards the planned failure.
  if (platform::ShouldFail("TextOutW")) return FALSE;
  if (IsPrinterDc(hdc)) {
    // The printer path leaves before WithDc and thus repeats the argument check found there. The
    // count is exact: unlike in DrawTextW, a negative one is refused.
    if (c < 0 || (lpString == nullptr && c > 0)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return PrinterTextOut(hdc, x, y, 0, nullptr, lpString, c, nullptr);
  }
  return WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    if (c < 0 || (lpString == nullptr && c > 0)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!dc.recording) return TextOutPixels(w, dc, x, y, 0, nullptr, lpString, c, nullptr);
    // The line carries the font, colour, alignment and background mode in force now, since later
    // calls may change them before the record is read.
    Record(dc, "TextOutW " + std::to_string(x) + "," + std::to_string(y) + " \"" +
                   Narrow(lpString, static_cast<std::size_t>(c)) + "\" font=" + NameOf(w, dc.state.font) +
                   " color=" + Hex(dc.state.textColor) + " align=" + std::to_string(dc.state.textAlign) +
                   " bk=" + std::to_string(dc.state.bkMode));
    return TRUE;
  });
}

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  if (IsPrinterDc(hdc)) return PrinterDrawText(hdc, lpchText, cchText, lprc, format);
  return WithDc(hdc, 0, [&](World& w, Dc& dc) {
    if (!dc.recording) return DrawTextPixels(w, dc, lpchText, cchText, lprc, format);
    // Word wrapping and tab expansion are not modelled; refuse rather than guess.
    const UINT known = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP |
                       DT_CALCRECT | DT_NOPREFIX | DT_EXTERNALLEADING;
    // One unknown flag is enough to refuse the whole call; DT_WORDBREAK, for instance, would
    // change the line count and so the height returned.
    if (lpchText == nullptr || lprc == nullptr || (format & ~known) != 0) {
      dc.problems.push_back("DrawTextW with format " + Hex(format) + " the recorder does not measure");
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::u16string text(lpchText, Length(lpchText, cchText));
    int underline = -1;
    // Prefix marks are removed before measuring, because they take no width. The underline
    // position is needed only to call StripPrefixes; the record does not show it.
    if (!(format & DT_NOPREFIX)) text = StripPrefixes(text, &underline);
    // Lines break at line feeds unless the text is one line.
    std::vector<std::u16string> lines;
    if (format & DT_SINGLELINE) {
      // With DT_SINGLELINE a line feed stays in the text and is measured like any other narrow
      // character.
      lines.push_back(text);
    } else {
      lines = SplitAtLineFeeds(text);
    }
    const LOGFONTW& font = SelectedFont(w, dc);
    LONG width = 0;
    for (const std::u16string& line : lines)
      width = std::max(width, TextWidth(font, line.data(), line.size()));
    // The width is that of the widest line and the height is one cell per line, so three lines at
    // height 12 give 36. DT_EXTERNALLEADING is accepted but adds nothing in this model.
    const LONG height = CellHeight(font) * static_cast<LONG>(lines.size());
    const std::string shown = Narrow(text.data(), text.size());
    // Measuring changes only the right and bottom edges. For the lines "AB" and "C" at height 12
    // the size is 12x24, so a rectangle starting at 5,5 ends at 17,29.
    if (format & DT_CALCRECT) {
      lprc->right = lprc->left + width;
      lprc->bottom = lprc->top + height;
      Record(dc, "DrawTextW calc \"" + shown + "\" font=" + NameOf(w, dc.state.font) + " -> " +
                     std::to_string(width) + "x" + std::to_string(height));
      return static_cast<int>(height);
    }
    // The alignment flags are kept in the format value and not worked out into positions; the
    // rectangle is recorded as the caller gave it.
    Record(dc, "DrawTextW \"" + shown + "\" (" + std::to_string(lprc->left) + "," +
                   std::to_string(lprc->top) + ")-(" + std::to_string(lprc->right) + "," +
                   std::to_string(lprc->bottom) + ") format=" + Hex(format) +
                   " font=" + NameOf(w, dc.state.font) + " color=" + Hex(dc.state.textColor));
    return static_cast<int>(height);
  });
}

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
  // Bad arguments do not take the printer path. They fall through to the check below, which sets
  // the error for each kind of DC.
  if (apt != nullptr && cpt >= 2 && IsPrinterDc(hdc)) return PrinterPolygon(hdc, apt, cpt);
  return WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    if (apt == nullptr || cpt < 2) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!dc.recording) return PolygonPixels(w, dc, apt, cpt);
    std::string line = "Polygon";
    for (int i = 0; i < cpt; ++i) line += " " + std::to_string(apt[i].x) + "," + std::to_string(apt[i].y);
    Record(dc, line + ShapeTail(w, dc));
    return TRUE;
  });
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  if (IsPrinterDc(hdc)) return PrinterEllipse(hdc, left, top, right, bottom);
  return WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    if (!dc.recording) return EllipsePixels(w, dc, left, top, right, bottom);
    Record(dc, "Ellipse (" + std::to_string(left) + "," + std::to_string(top) + ")-(" +
                   std::to_string(right) + "," + std::to_string(bottom) + ")" + ShapeTail(w, dc));
    return TRUE;
  });
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                         int SrcWidth, int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi,
                         UINT iUsage, DWORD rop) {
  if (IsPrinterDc(hdc))
    return PrinterStretchDib(hdc, xDest, yDest, DestWidth, DestHeight, xSrc, ySrc, SrcWidth, SrcHeight, lpBits,
                             lpbmi, iUsage, rop);
  return WithDc(hdc, 0, [&](World& w, Dc& dc) {
    // The pixel path gets the arguments unchecked and answers for them itself; the test below
    // guards only the recorder's reading of the header.
    if (!dc.recording)
      return StretchDibPixels(w, dc, xDest, yDest, DestWidth, DestHeight, xSrc, ySrc, SrcWidth, SrcHeight,
                              lpBits, lpbmi, iUsage, rop);
    if (lpBits == nullptr || lpbmi == nullptr || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        (iUsage != DIB_RGB_COLORS && iUsage != DIB_PAL_COLORS)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    // Only the header is read, not the pixels. A top-down DIB shows up with its negative height,
    // and the answer is the requested source height without its sign, with no clipping to the DIB.
    Record(dc, "StretchDIBits dest=" + std::to_string(xDest) + "," + std::to_string(yDest) + "+" +
                   std::to_string(DestWidth) + "x" + std::to_string(DestHeight) + " src=" +
                   std::to_string(xSrc) + "," + std::to_string(ySrc) + "+" + std::to_string(SrcWidth) + "x" +
                   std::to_string(SrcHeight) + " dib=" + std::to_string(h.biWidth) + "x" +
                   std::to_string(h.biHeight) + "@" + std::to_string(h.biBitCount) + " rop=" + Hex(rop));
    // The answer is the number of scan lines copied.
    return SrcHeight < 0 ? -SrcHeight : SrcHeight;
  });
}

int WINAPI StartPage(HDC hdc) {
  if (IsPrinterDc(hdc)) return PrinterStartPage(hdc);
  // The recorder only notes the bracket. It does not check that StartPage and EndPage come in
  // pairs, which is left to whoever reads the record.
  return WithDc(hdc, 0, [](World&, Dc& dc) {
    Record(dc, "StartPage");
    return 1;
  });
}

int WINAPI EndPage(HDC hdc) {
  if (IsPrinterDc(hdc)) return PrinterEndPage(hdc);
  return WithDc(hdc, 0, [](World&, Dc& dc) {
    Record(dc, "EndPage");
    return 1;
  });
}

int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  if (IsPrinterDc(hdc)) return PrinterEscape(hdc, iEscape, cjInput, lpInData, cjOutput, lpOutData);
  // The handler is copied out under the lock and called after it is released. The copy also stays
  // valid if the handler itself installs another one through SetDcEscapeHandler.
  platform::testing::EscapeHandler handler;
  std::vector<BYTE> input;
  const bool known = WithDc(hdc, false, [&](World&, Dc& dc) {
    handler = dc.escape;
    return true;
  });
  // An unknown DC answers -1, which differs from the 0 given when no handler is set.
  if (!known) return -1;
  if (cjInput < 0 || cjOutput < 0 || (cjInput > 0 && lpInData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The input is copied into a vector of its own, which is what handlers take. With cjInput 0 the
  // range is empty, so a null pointer is fine.
  input.assign(reinterpret_cast<const BYTE*>(lpInData), reinterpret_cast<const BYTE*>(lpInData) + cjInput);
  // The target runs without the recorder's lock: a driver may draw or escape back.
  const int result =
      handler ? handler(iEscape, input, reinterpret_cast<BYTE*>(lpOutData), lpOutData ? cjOutput : 0) : 0;
  // The DC is looked up anew, since the handler ran without the lock. This line is added after the
  // handler returns because it holds the result, so anything the handler drew into this DC stands
  // before it.
  WithDc(hdc, 0, [&](World&, Dc& dc) {
    Record(dc, "ExtEscape " + Hex(static_cast<DWORD>(iEscape)) + " in=" + std::to_string(cjInput) +
                   " out=" + std::to_string(cjOutput) + " -> " + std::to_string(result));
    return 0;
  });
  return result;
}

}  // extern "C"

namespace platform::testing {

HDC CreateRecordingDC(EscapeHandler escape) {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.mutex);
  auto dc = std::make_unique<Dc>();
  dc->recording = true;
  dc->escape = std::move(escape);
  // The DC must start with the default font, pen and brush, because FinishRecordingDC compares the
  // final selections with the stock ones.
  SetDefaultObjects(w, *dc);
  return AddDc(w, std::move(dc));
}

BOOL SetDcEscapeHandler(HDC hdc, EscapeHandler escape) {
  // Printer DCs answer escapes through PrinterEscape, so a handler stored here would not be asked.
  // For other DCs an empty handler makes ExtEscape answer 0.
  if (IsPrinterDc(hdc)) return FALSE;
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) {
    dc.escape = std::move(escape);
    return TRUE;
  });
}

std::vector<std::string> TakeDcRecord(HDC hdc) {
  return WithDc(hdc, std::vector<std::string>{}, [](World&, Dc& dc) {
    std::vector<std::string> out;
    // The swap empties the DC's record, so each call returns just the lines added since the one
    // before. An unknown DC gives an empty list.
    out.swap(dc.record);
    return out;
  });
}

std::vector<std::string> FinishRecordingDC(HDC hdc) {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.mutex);
  Dc* dc = FindDc(w, hdc);
  if (dc == nullptr) return {"FinishRecordingDC of an unknown device context"};
  std::vector<std::string> problems = dc->problems;
  // The numbers match the levels SaveDC answered, so entry 0 is reported as state 1.
  for (std::size_t i = 0; i < dc->saved.size(); ++i)
    problems.push_back("SaveDC state " + std::to_string(i + 1) + " was never restored");
  // The two arrays run in parallel, font, pen and brush, so a change to the order of one needs the
  // same change in the other.
  const HGDIOBJ defaults[] = {Stock(w, SYSTEM_FONT), Stock(w, BLACK_PEN), Stock(w, WHITE_BRUSH)};
  const HGDIOBJ selected[] = {dc->state.font, dc->state.pen, dc->state.brush};
  for (int i = 0; i < 3; ++i) {
    // Names are looked up here, before the loop below frees objects, since a selected object may
    // be among those erased.
    if (selected[i] != defaults[i]) problems.push_back(NameOf(w, selected[i]) + " is still selected");
  }
  // The DC goes before the objects are walked, so that its own selections do not count as use by
  // another DC. `dc` must not be touched after this.
  w.dcs.erase(hdc);
  // Whatever was created and is still alive was never deleted; the report
  // frees it so that one leak is reported once. Stock objects and shared
  // images are the system's.
  for (auto it = w.objects.begin(); it != w.objects.end();) {
    // The walk covers the whole world, whichever DC an object was made for. With two recordings
    // open, the first to finish also reports, and may free, the objects meant for the other.
    if (it->second->stock || it->second->shared) {
      ++it;
      continue;
    }
    problems.push_back(it->second->name + " was never deleted");
    // One still in use by a pixel DC stays alive for that DC.
    if (IsSelectedAnywhere(w, it->first))
      ++it;
    else
      it = w.objects.erase(it);
  }
  return problems;
}

// Uses the same model as the recorder's DrawTextW, so a test can compute the width it expects. No
// lock is needed because only the arguments are read.
LONG RecordingDcTextWidth(const LOGFONTW& font, const std::u16string& text) {
  return TextWidth(font, text.data(), text.size());
}

EscapeHandler EscapeThroughDriver(PFN_DrvEscape drvEscape, SURFOBJ* surface) {
  // The lambda keeps the bare surface pointer and does not own it, so the surface must outlive
  // each DC that holds this handler.
  return [drvEscape, surface](int code, const std::vector<BYTE>& input, BYTE* output, int outputSize) {
    // The driver's entry takes its input through a pointer it may write to, while handlers receive
    // constant input, so it gets a copy. Empty input is passed as null.
    std::vector<BYTE> copy = input;
    const ULONG result =
        drvEscape(surface, static_cast<ULONG>(code), static_cast<ULONG>(copy.size()),
                  copy.empty() ? nullptr : copy.data(), static_cast<ULONG>(outputSize), output);
    // The driver answers an unsigned value. Converted to int, 0xFFFFFFFF becomes -1, the way
    // ExtEscape expresses an error.
    return static_cast<int>(result);
  };
}

}  // namespace platform::testing
