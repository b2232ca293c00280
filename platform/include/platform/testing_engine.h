// Test controls of the graphics-engine simulation: builders that make the
// objects the engine hands a driver (paths, clips, strings, fonts, brushes,
// colour translations, transforms, bitmaps) from plain values, and the log of
// engine drawing services a driver fell back to. Only tests and tools include
// this header.
#pragma once

#include <windows.h>

#include <winddi.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::testing {

// Number of engine objects alive (surfaces, palettes, paths, clips, brushes,
// translations, transforms, strings, fonts).
std::size_t LiveEngineObjectCount();

// The engine drawing services called since the last take, one line each,
// e.g. "EngBitBlt rop4=0xCCCC dest=(0,0)-(10,10)".
std::vector<std::string> TakeEngineCalls();

// What EngCheckAbort answers from now on (the user cancelled the job).
void SetEngineJobAborted(bool aborted);

// 28.4 fixed point from device units.
constexpr FIX ToFix(LONG deviceUnits) {
  return deviceUnits * 16;
}

// Paths: batches as PATHOBJ_bEnum hands them out, each with its PD_* flags.
struct PathBatch {
  FLONG flags = 0;
  std::vector<POINTFIX> points;
};
// A path of the given batches; fl takes PO_* flags (PO_BEZIERS is added when a
// batch has PD_BEZIERS). Free it with EngDeletePath.
PATHOBJ* BuildPath(const std::vector<PathBatch>& batches, FLONG fl = 0);
// A closed polygon of device-unit points, as one batch.
PATHOBJ* BuildPolygonPath(const std::vector<POINTL>& points);

// Clips. Free each with EngDeleteClip.
CLIPOBJ* BuildTrivialClip(const RECTL& bounds);
CLIPOBJ* BuildRectClip(const RECTL& rect);
// A complex clip of rectangles (kept in the given order for CD_ANY).
CLIPOBJ* BuildComplexClip(const std::vector<RECTL>& rects);
// A complex clip whose outline is a path (CLIPOBJ_ppoGetPath answers a copy of
// it); the rectangles enumerate its bounding box row by row.
CLIPOBJ* BuildPathClip(const std::vector<PathBatch>& outline, const std::vector<RECTL>& rects);

// Surfaces and bitmaps are made with EngCreateBitmap / EngCreateDeviceSurface.
// Copies rows of pixel bytes into a bitmap surface (top row first).
void FillBitmap(HBITMAP bitmap, const std::vector<std::vector<BYTE>>& rows);

// Colour translation: source palette entries to destination colours.
XLATEOBJ* BuildTableXlate(const std::vector<ULONG>& srcPalette, const std::vector<ULONG>& translated,
                          USHORT srcType = PAL_INDEXED, USHORT dstType = PAL_RGB);
XLATEOBJ* BuildTrivialXlate();
void DeleteXlate(XLATEOBJ* xlate);

// Transforms.
XFORMOBJ* BuildXform(const XFORML& m);
void DeleteXform(XFORMOBJ* xform);

// Brushes. A solid brush has iSolidColor set; a pattern or hatch brush has
// iSolidColor 0xFFFFFFFF and is realized on its first BRUSHOBJ_pvGetRbrush by
// calling `realize` (the driver's DrvRealizeBrush) once.
struct BrushSpec {
  ULONG solidColor = 0xFFFFFFFF;
  ULONG rgb = 0;              // what BRUSHOBJ_ulGetBrushColor answers
  ULONG hatch = 6;            // 0..5 standard hatches, 6 and above: a pattern
  HBITMAP pattern = nullptr;  // the pattern (or hatch) bitmap
  XLATEOBJ* xlate = nullptr;
  SURFOBJ* target = nullptr;
  PFN_DrvRealizeBrush realize = nullptr;
};
BRUSHOBJ* BuildBrush(const BrushSpec& spec);
void DeleteBrush(BRUSHOBJ* brush);

// Strings: glyph handles and positions (device units) of one text run.
struct GlyphPlacement {
  HGLYPH glyph = 0;
  POINTL position{};
};
struct StringSpec {
  std::vector<GlyphPlacement> glyphs;
  std::u16string text;  // the Unicode text (pwszOrg)
  FLONG flAccel = SO_HORIZONTAL;
  ULONG charInc = 0;
  RECTL background{};
  DWORD codePage = 1252;
  FONTOBJ* font = nullptr;  // glyph bitmaps come from it when STROBJ_bEnum is asked
};
STROBJ* BuildString(const StringSpec& spec);
void DeleteString(STROBJ* string);

// Fonts read from a TrueType file with FreeType: a FONTOBJ at an em height in
// device pixels. Glyph handles are the font's glyph indices.
struct FontSpec {
  std::string path;  // e.g. DejaVuSansPath()
  ULONG emHeight = 50;
  ULONG dpi = 600;
  FLONG flFontType = FO_TYPE_TRUETYPE;
  ULONG iFace = 1;
};
FONTOBJ* BuildFont(const FontSpec& spec);
void DeleteFont(FONTOBJ* font);
// The glyph handle of a Unicode character in a built font (0 when absent).
HGLYPH GlyphOf(FONTOBJ* font, char32_t ch);
// The installed DejaVu Sans file.
std::string DejaVuSansPath();

}  // namespace platform::testing
