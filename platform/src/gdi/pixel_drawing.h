// The pixel side of calls that a recording DC records instead: device
// context functions shared by both kinds call these for pixel DCs. The world
// is locked by the caller.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "gdi_world.h"

namespace platform::gdi {

BOOL PolygonPixels(World& w, Dc& dc, const POINT* points, int count);
BOOL EllipsePixels(World& w, Dc& dc, int left, int top, int right, int bottom);
int StretchDibPixels(World& w, Dc& dc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                     int ySrc, int SrcWidth, int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi,
                     UINT iUsage, DWORD rop);
BOOL TextOutPixels(World& w, Dc& dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, int count,
                   const INT* dx);
int DrawTextPixels(World& w, Dc& dc, LPCWSTR text, int count, LPRECT rect, UINT format);

// Text as DrawTextW shows it without DT_NOPREFIX: "&&" is one ampersand, a
// single "&" is dropped and marks the next character, whose index goes to
// `underline` (-1 when none).
std::u16string StripPrefixes(const std::u16string& text, int* underline);
// The lines of a text broken at line feeds, a carriage return before one
// dropped; a text without line feeds is one line.
std::vector<std::u16string> SplitAtLineFeeds(const std::u16string& text);
// The text DrawTextW shows: `count` characters (up to the terminator when
// negative), prefixes resolved unless DT_NOPREFIX; `underline` as
// StripPrefixes gives it.
std::u16string ShownText(LPCWSTR text, int count, UINT format, int* underline);
// The lines DrawTextW shows: one (line breaks dropped) or one per line
// feed, each broken between words where it grows wider than `wrapWidth`
// (none when 0) by the measure `width`.
std::vector<std::u16string> BreakLines(const std::u16string& text, bool single, int wrapWidth,
                                       const std::function<int(const std::u16string&)>& width);

// Sets the clip of a pixel DC from a region (null removes it); answers the
// region type.
int SelectClipPixels(World& w, Dc& dc, HRGN region);
// Combines the DC's clip with device rectangles (RGN_AND, RGN_OR, RGN_XOR,
// RGN_DIFF, or RGN_COPY to take them); answers the region type.
int CombineClip(World& w, Dc& dc, const std::vector<RECT>& rects, int mode);

}  // namespace platform::gdi
