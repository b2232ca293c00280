// Test controls of the graphics-engine simulation: builders that make the
// objects the engine hands a driver (paths, clips, strings, fonts, brushes,
// colour translations, transforms, bitmaps) from plain values, and the log of
// engine drawing services a driver fell back to. Only tests and tools include
// this header.
#pragma once

#include <windows.h>

#include <winddi.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

// Number of engine objects alive (surfaces, palettes, paths, clips, brushes,
// translations, transforms, strings, fonts).
std::size_t LiveEngineObjectCount();

// Blocks of engine memory (EngAllocMem, EngAllocUserMem, sets the engine
// computes) not yet freed.
std::size_t LiveEngineMemoryBlockCount();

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
  // Glyph counts of the runs STROBJ_bEnum hands out one after another. When
  // given, the string has no position array (pgp is null), as for strings
  // whose glyphs the engine lays out run by run; empty: one run with pgp set.
  std::vector<ULONG> runs;
};
STROBJ* BuildString(const StringSpec& spec);
void DeleteString(STROBJ* string);

// Fonts read from a TrueType file with FreeType: a FONTOBJ at an em height in
// device pixels. Glyph handles are the font's glyph indices.
struct FontSpec {
  std::string path;  // e.g. DejaVuSansPath()
  std::vector<BYTE> bytes;  // the file itself when path is empty (a built font)
  ULONG faceIndex = 0;      // the member of a collection ("ttcf")
  ULONG emHeight = 50;
  ULONG dpi = 600;
  FLONG flFontType = FO_TYPE_TRUETYPE;
  ULONG iFace = 1;
  // The font transform (design units to device units) FONTOBJ_pxoGetXform
  // answers; without one it is the em scale emHeight / units per em.
  std::optional<XFORML> transform;
};
FONTOBJ* BuildFont(const FontSpec& spec);
void DeleteFont(FONTOBJ* font);
// The glyph handle of a Unicode character in a built font (0 when absent).
HGLYPH GlyphOf(FONTOBJ* font, char32_t ch);
// The installed DejaVu Sans file.
std::string DejaVuSansPath();

}  // namespace platform::testing

namespace platform::testing {

// ---- The engine player ---------------------------------------------------
// Runs a rendering driver as the graphics engine does for a printer of the
// simulated spooler: loads the library by its Windows file name, calls
// DrvEnableDriver, enables a device (DrvEnablePDEV, DrvCompletePDEV,
// DrvEnableSurface) with a device mode, and plays a job; the driver's output
// goes to the spooler's job through the printer handle it was given. Every
// step is logged; the first failure stops the run and is kept in Error().
class EnginePlayer {
 public:
  EnginePlayer();
  // Aborts an open job, disables the device and the driver, frees the library.
  ~EnginePlayer();
  EnginePlayer(const EnginePlayer&) = delete;
  EnginePlayer& operator=(const EnginePlayer&) = delete;

  bool LoadDriver(const std::u16string& fileName);
  // devmode: the whole device mode (dmSize + dmDriverExtra bytes); empty for none.
  bool EnableDevice(const std::u16string& printerName, const std::vector<BYTE>& devmode);
  // StartDocPrinterW (raw) on the device's printer, then DrvStartDoc.
  bool StartDoc(const std::u16string& document);
  // StartPagePrinter, DrvStartPage / DrvSendPage, EndPagePrinter.
  bool StartPage();
  bool SendPage();
  // DrvEndDoc, then EndDocPrinter (AbortPrinter with ED_ABORTDOC).
  bool EndDoc(FLONG fl = 0);
  // DrvEscape with the device's surface; output is resized to what the caller offers.
  ULONG Escape(ULONG code, const std::vector<BYTE>& input, std::vector<BYTE>* output);

  SURFOBJ* Surface() const;
  HDEV Device() const;
  DHPDEV Pdev() const;
  DWORD JobId() const;
  const GDIINFO& GdiInfo() const;
  const DEVINFO& DevInfo() const;
  // The driver's function under an INDEX_Drv* number, or null.
  PFN Function(ULONG index) const;
  template <class F>
  F FunctionAs(ULONG index) const {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(Function(index)));
  }
  // What the player did, one line per step with its result.
  const std::vector<std::string>& Steps() const;
  const std::string& Error() const;

  struct State;

 private:
  State* state_;
};

// A job: its document name and, per page, the drawing calls (escapes
// included) made between StartPage and SendPage.
struct JobScript {
  std::u16string document = u"Document";
  std::vector<std::function<bool(EnginePlayer&)>> pages;
};
// Plays the job; a failed page ends the document with ED_ABORTDOC.
bool PlayJob(EnginePlayer& player, const JobScript& script);

}  // namespace platform::testing
