// A rendering driver for the printer DC tests. It logs every DDI call with
// what it was given (device mode, paths, clips, glyph positions, pictures),
// draws nothing itself, reports one device face ("Kest Mono") through the
// font queries, and reads printer-data values: "Hooks" (the HOOK_* flags
// its 24-bit bitmap surface hooks; all drawing by default), "Fail" (a DWORD
// naming the INDEX_Drv* function that answers failure) and
// "DefaultFontHeight" (when set, the device's default font is "Kest Mono"
// of that many pixels to the em; none otherwise).
#include <windows.h>

#include <winddi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fixture_log.h"

namespace {

// One per enabled device. FixEnablePDEV allocates it and hands its address to the engine as the
// DHPDEV, FixCompletePDEV adds hdev, FixEnableSurface and FixDisableSurface own surface in
// between, and FixDisablePDEV frees the struct. The printer handle is the engine's; the fixture
// uses it for printer data and page output and does not close it.
struct Pdev {
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  SIZEL size{0, 0};
  LONG dpi = 0;
};

// The surface carries the device's DHPDEV, which is the pointer FixEnablePDEV returned. The result
// is null just for a null surface, and Answer dereferences it without a test, so calls that end in
// Answer need a surface.
Pdev* PdevOf(SURFOBJ* pso) {
  return pso == nullptr ? nullptr : reinterpret_cast<Pdev*>(pso->dhpdev);
}

// Reads one four-byte printer-data value afresh on each call, so a test can change a setting
// between two driver calls. A missing value, or one of another size, gives the fallback; the
// registry type is fetched but not compared.
DWORD Setting(HANDLE printer, const WCHAR* name, DWORD fallback) {
  DWORD type = 0, value = 0, needed = 0;
  // EngGetPrinterData takes a writable name pointer, so it gets a copy rather than the literal.
  std::basic_string<WCHAR> copy(name);
  if (EngGetPrinterData(printer, copy.data(), &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) !=
          ERROR_SUCCESS ||
      needed != sizeof value)
    return fallback;
  return value;
}

bool Fails(HANDLE printer, ULONG index) {
  // With "Fail" unset the fallback 0xFFFF is compared, which is no index this driver asks about,
  // so nothing fails.
  return Setting(printer, TEXT("Fail"), 0xFFFF) == index;
}

std::string Point(LONG x, LONG y) {
  return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

// Describes the clip for a log line. A null clip object and DC_TRIVIAL read the same, a single
// rectangle comes straight from rclBounds, and a complex region is enumerated into its rectangles.
std::string Clip(CLIPOBJ* pco) {
  if (pco == nullptr || pco->iDComplexity == DC_TRIVIAL) return " clip=trivial";
  std::string text = pco->iDComplexity == DC_RECT ? " clip=rect" : " clip=complex";
  if (pco->iDComplexity == DC_RECT) {
    return text + Point(pco->rclBounds.left, pco->rclBounds.top) + "-" +
           Point(pco->rclBounds.right, pco->rclBounds.bottom);
  }
  // The limit of 0 means no cap on the count, and CD_ANY leaves the order of the rectangles to the
  // engine.
  CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0);
  struct {
    ULONG c;
    RECTL arcl[8];
  } batch;
  // Each pass takes up to eight rectangles. The return value says whether more remain, so the last
  // batch arrives together with FALSE and must be printed before the loop tests it. Twenty
  // rectangles could come as 8, 8 and 4.
  BOOL more = TRUE;
  while (more) {
    more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    for (ULONG i = 0; i < batch.c; ++i)
      text += Point(batch.arcl[i].left, batch.arcl[i].top) + "-" + Point(batch.arcl[i].right, batch.arcl[i].bottom);
  }
  return text;
}

// Turns a path into text by walking its PATHDATA records. The enumeration restarts here, so the
// result does not depend on an earlier walk of the same path.
std::string Path(PATHOBJ* ppo) {
  std::string text;
  PATHOBJ_vEnumStart(ppo);
  PATHDATA pd{};
  BOOL more = TRUE;
  while (more) {
    // As with clips, FALSE can come with a final record that still holds points, so the body runs
    // before the test. One figure may span several records; just those flagged PD_BEGINSUBPATH
    // open a new one.
    more = PATHOBJ_bEnum(ppo, &pd);
    // Figures after the first are set apart.
    if ((pd.flags & PD_BEGINSUBPATH) && !text.empty()) text += " |";
    if (pd.flags & PD_BEZIERS) text += " beziers";
    for (ULONG i = 0; i < pd.count; ++i) {
      // Whole device units where the point is one, else 28.4 as is.
      const POINTFIX& p = pd.pptfx[i];
      // Sixteen fixed-point units make one pixel: (160,32) prints as "(10,2)", while (168,32) has
      // a half pixel in x and prints raw as "fix(168,32)". Both coordinates must be whole for the
      // short form.
      text += (p.x % 16 == 0 && p.y % 16 == 0) ? " " + Point(p.x / 16, p.y / 16)
                                               : " fix" + Point(p.x, p.y);
    }
    if (pd.flags & PD_CLOSEFIGURE) text += " close";
  }
  return text;
}

// A brush that is not solid has iSolidColor 0xFFFFFFFF, and a null brush is printed the same way.
// That value takes eight digits, since %06X sets a minimum width, not a maximum. Fill is the
// variant that looks into patterns.
std::string Color(BRUSHOBJ* pbo) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", pbo != nullptr ? pbo->iSolidColor : 0xFFFFFFFF);
  return text;
}

DHPDEV APIENTRY FixEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG, HSURF*, ULONG cjCaps, ULONG* pdevcaps,
                              ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE hDriver) {
  // A positive dmPrintQuality is a resolution in dots per inch; negative values are the DMRES_
  // quality levels, which fall back to 100 here, as does a missing device mode.
  const LONG dpi = (pdm != nullptr && (pdm->dmFields & DM_PRINTQUALITY) && pdm->dmPrintQuality > 0)
                       ? pdm->dmPrintQuality
                       : 100;
  FixtureLog("gr DrvEnablePDEV dpi=" + std::to_string(dpi));
  // The null test on hDriver comes before Fails, which needs the handle to read printer data. The
  // size tests guard the full-structure copies into pdevcaps and pdi below. The call is already
  // logged by now, so a refused enable still leaves its line.
  if (hDriver == nullptr || pdevcaps == nullptr || pdi == nullptr || cjCaps < sizeof(GDIINFO) ||
      cjDevInfo < sizeof(DEVINFO) || Fails(hDriver, INDEX_DrvEnablePDEV)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* pdev = new Pdev;
  pdev->printer = hDriver;
  pdev->dpi = dpi;
  // A Letter page with a quarter-inch unprintable margin, small enough for pixel checks at low resolutions.
  pdev->size = {dpi * 8, dpi * 21 / 2};
  // The printable area in pixels, with its size in millimetres: 8 by 10.5 inches is about 203 by
  // 267. At 100 dpi that is 800 by 1050 pixels, placed 25 pixels in from the edges of an 850 by
  // 1100 sheet. These figures must agree with pdev->size, which sizes the bitmap.
  GDIINFO gdi{};
  gdi.ulVersion = 0x5000;
  gdi.ulTechnology = DT_RASPRINTER;
  gdi.ulHorzSize = 203;
  gdi.ulVertSize = 267;
  gdi.ulHorzRes = static_cast<ULONG>(pdev->size.cx);
  gdi.ulVertRes = static_cast<ULONG>(pdev->size.cy);
  gdi.cBitsPixel = 24;
  gdi.cPlanes = 1;
  gdi.ulLogPixelsX = static_cast<ULONG>(dpi);
  gdi.ulLogPixelsY = static_cast<ULONG>(dpi);
  gdi.ptlPhysOffset = {dpi / 4, dpi / 4};
  gdi.szlPhysSize = {dpi * 17 / 2, dpi * 11};
  std::memcpy(pdevcaps, &gdi, sizeof gdi);
  DEVINFO info{};
  info.iDitherFormat = BMF_24BPP;
  // The printer's own faces: the engine asks for their number.
  info.cFonts = static_cast<ULONG>(-1);
  if (const DWORD height = Setting(hDriver, TEXT("DefaultFontHeight"), 0); height != 0) {
    // A negative lfHeight asks for an em height, a positive one would mean the cell height, so the
    // setting is negated.
    info.lfDefaultFont.lfHeight = -static_cast<LONG>(height);
    info.lfDefaultFont.lfWeight = FW_NORMAL;
    info.lfDefaultFont.lfCharSet = ANSI_CHARSET;
    info.lfDefaultFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    const char face[] = "Kest Mono";
    // sizeof counts the terminator, so the loop copies it along with the nine letters.
    for (std::size_t i = 0; i < sizeof face; ++i) info.lfDefaultFont.lfFaceName[i] = static_cast<WCHAR>(face[i]);
  }
  *pdi = info;
  return reinterpret_cast<DHPDEV>(pdev);
}

VOID APIENTRY FixCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  FixtureLog("gr DrvCompletePDEV");
  // The engine's handle for the device is first known here. FixEnableSurface passes it to
  // EngAssociateSurface, so this call has to come before that one.
  reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev;
}

// The document carries over to the new device, as a driver moves its job state.
BOOL APIENTRY FixResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  const auto* before = reinterpret_cast<Pdev*>(dhpdevOld);
  const auto* after = reinterpret_cast<Pdev*>(dhpdevNew);
  // The failure setting is read through the new device's printer handle. Neither Pdev is changed
  // or freed here; each still gets its own FixDisablePDEV.
  const bool fail = Fails(after->printer, INDEX_DrvResetPDEV);
  FixtureLog("gr DrvResetPDEV dpi=" + std::to_string(before->dpi) + "->" + std::to_string(after->dpi) +
             (fail ? " -> FALSE" : ""));
  return fail ? FALSE : TRUE;
}

// Frees the struct alone. The bitmap must already be gone through FixDisableSurface, because its
// handle is lost with the Pdev.
VOID APIENTRY FixDisablePDEV(DHPDEV dhpdev) {
  FixtureLog("gr DrvDisablePDEV");
  delete reinterpret_cast<Pdev*>(dhpdev);
}

HSURF APIENTRY FixEnableSurface(DHPDEV dhpdev) {
  FixtureLog("gr DrvEnableSurface");
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if (Fails(pdev->printer, INDEX_DrvEnableSurface)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The hook flags decide which drawing calls the engine sends to this driver; for the rest it
  // draws on the bitmap itself. The default does not name HOOK_STROKEANDFILLPATH, so a test that
  // wants FixStrokeAndFillPath called must set "Hooks" with that flag.
  const FLONG hooks = Setting(pdev->printer, TEXT("Hooks"),
                              HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                                  HOOK_COPYBITS | HOOK_STRETCHBLTROP);
  // Passing no pixel buffer makes the engine allocate one. Top-down order with 24 bits per pixel
  // is what FixSendPage relies on when it walks the rows.
  HBITMAP bitmap = EngCreateBitmap(pdev->size, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
  if (bitmap == nullptr) return nullptr;
  pdev->surface = reinterpret_cast<HSURF>(bitmap);
  // Ties the bitmap to the device and installs the hooks. If that fails the bitmap is deleted and
  // the field cleared, so the function returns null and FixDisableSurface has nothing left to
  // delete.
  if (!EngAssociateSurface(pdev->surface, pdev->hdev, hooks)) {
    EngDeleteSurface(pdev->surface);
    pdev->surface = nullptr;
  }
  return pdev->surface;
}

VOID APIENTRY FixDisableSurface(DHPDEV dhpdev) {
  FixtureLog("gr DrvDisableSurface");
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if (pdev->surface != nullptr) EngDeleteSurface(pdev->surface);
  // Cleared so that a repeated call does not delete the same surface twice.
  pdev->surface = nullptr;
}

VOID APIENTRY FixDisableDriver() {
  FixtureLog("gr DrvDisableDriver");
}

// Common ending of the document, page and drawing calls. It looks up whether "Fail" names this
// index, logs the line with " -> FALSE" added if so, and returns the matching result. Work a
// caller does before calling it takes place even when the call is made to fail.
BOOL Answer(SURFOBJ* pso, ULONG index, const std::string& line) {
  const bool fail = Fails(PdevOf(pso)->printer, index);
  FixtureLog(line + (fail ? " -> FALSE" : ""));
  return fail ? FALSE : TRUE;
}

BOOL APIENTRY FixStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  std::string name;
  // Each UTF-16 unit is cut to seven bits to keep the log ASCII: U+00E9 becomes "i" (0x69). A null
  // name logs as empty.
  for (const WCHAR* p = pwszDocName; p != nullptr && *p != 0; ++p) name.push_back(static_cast<char>(*p & 0x7F));
  return Answer(pso, INDEX_DrvStartDoc, "gr DrvStartDoc " + name + " job=" + std::to_string(dwJobId));
}

BOOL APIENTRY FixStartPage(SURFOBJ* pso) {
  // A fresh sheet is white.
  RECTL whole{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  // The sheet is cleared before Answer, so it is white even if the page start is told to fail.
  EngEraseSurface(pso, &whole, 0xFFFFFF);
  return Answer(pso, INDEX_DrvStartPage, "gr DrvStartPage");
}

BOOL APIENTRY FixSendPage(SURFOBJ* pso) {
  // The page reaches the job as one line; with "DumpInk" set, each pixel
  // that is not white comes first as "ink (x,y)=0xRRGGBB".
  const HANDLE printer = PdevOf(pso)->printer;
  std::string text;
  if (Setting(printer, TEXT("DumpInk"), 0) != 0) {
    for (LONG y = 0; y < pso->sizlBitmap.cy; ++y) {
      // lDelta is the byte distance between rows and can exceed 3 * cx, because scan lines are
      // padded to four bytes.
      const BYTE* row = static_cast<const BYTE*>(pso->pvScan0) + y * pso->lDelta;
      for (LONG x = 0; x < pso->sizlBitmap.cx; ++x) {
        const BYTE* p = row + 3 * x;
        if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) continue;
        char color[16];
        // Pixels are stored blue, green, red, so the bytes are printed in reverse: 00 80 FF comes
        // out as 0xFF8000.
        std::snprintf(color, sizeof color, "0x%02X%02X%02X", p[2], p[1], p[0]);
        text += "ink " + Point(x, y) + "=" + color + "\n";
      }
    }
  }
  text += "page\n";
  DWORD written = 0;
  // The text goes to the job before Answer decides, so a page whose DrvSendPage is made to fail
  // has still been written.
  EngWritePrinter(printer, text.data(), static_cast<DWORD>(text.size()), &written);
  return Answer(pso, INDEX_DrvSendPage, "gr DrvSendPage");
}

BOOL APIENTRY FixEndDoc(SURFOBJ* pso, FLONG fl) {
  return Answer(pso, INDEX_DrvEndDoc, std::string("gr DrvEndDoc") + ((fl & ED_ABORTDOC) ? " abort" : ""));
}

// Reports success for each escape, including queries whether one is supported. It does not go
// through Answer, so "Fail" has no effect on it.
ULONG APIENTRY FixEscape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID, ULONG, PVOID) {
  FixtureLog("gr DrvEscape " + std::to_string(iEsc) + " in=" + std::to_string(cjIn));
  return 1;
}


// A pattern brush is realized when a drawing call asks for it: the fixture
// keeps the pattern's first pixel.
BOOL APIENTRY FixRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ*,
                              ULONG iHatch) {
  // Takes the first four bytes of the pattern's first row and keeps the low 24 bits, in the
  // pattern's own pixel format; the colour translation passed in is not applied.
  const ULONG first = *static_cast<const ULONG*>(psoPattern->pvScan0) & 0xFFFFFF;
  char color[16];
  std::snprintf(color, sizeof color, "0x%06X", first);
  if (!Answer(psoTarget, INDEX_DrvRealizeBrush,
              "gr DrvRealizeBrush hatch=" + std::to_string(iHatch) + " " + std::to_string(psoPattern->sizlBitmap.cx) +
                  "x" + std::to_string(psoPattern->sizlBitmap.cy) + " first=" + color))
    return FALSE;
  // The memory belongs to the brush and is released by the engine. Fill gets the same pointer back
  // from BRUSHOBJ_pvGetRbrush.
  auto* realized = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, sizeof(ULONG)));
  if (realized == nullptr) return FALSE;
  *realized = first;
  return TRUE;
}

// The fill's colour, or the realized pattern's first pixel after "pattern".
std::string Fill(BRUSHOBJ* pbo) {
  if (pbo == nullptr || pbo->iSolidColor != 0xFFFFFFFF) return Color(pbo);
  // If the brush has no realization yet, this call makes the engine run FixRealizeBrush, whose log
  // line therefore comes before that of the drawing call. A failed realization gives null and
  // prints as pattern(0xFFFFFF).
  const auto* realized = static_cast<const ULONG*>(BRUSHOBJ_pvGetRbrush(pbo));
  char text[24];
  std::snprintf(text, sizeof text, "pattern(0x%06X)", realized != nullptr ? *realized : 0xFFFFFFu);
  return text;
}

BOOL APIENTRY FixFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX, FLONG) {
  // Resolved first, so any brush realization is over before the path and the clip are enumerated.
  const std::string fill = Fill(pbo);
  return Answer(pso, INDEX_DrvFillPath, "gr DrvFillPath" + Path(ppo) + " color=" + fill + Clip(pco));
}



// A pen as the driver gets it: cosmetic, or geometric with its width and the
// world-to-device transform that comes with it.
std::string Pen(const LINEATTRS* pla, XFORMOBJ* pxo) {
  // elWidth is a union: its float member holds the width of a geometric line, so it is read just
  // after LA_GEOMETRIC has been seen. The cast drops the fraction, and 2.75 logs as 2.
  if (pla == nullptr || (pla->fl & LA_GEOMETRIC) == 0) return " cosmetic";
  std::string text = " geometric width=" + std::to_string(static_cast<int>(pla->elWidth.e));
  XFORML m{};
  if (pxo == nullptr) return text + " xform=none";
  XFORMOBJ_iGetXform(pxo, &m);
  const bool identity = m.eM11 == 1.0f && m.eM12 == 0.0f && m.eM21 == 0.0f && m.eM22 == 1.0f && m.eDx == 0.0f &&
                        m.eDy == 0.0f;
  return text + (identity ? " xform=identity" : " xform=other");
}

BOOL APIENTRY FixStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* pla, BRUSHOBJ* pboFill, POINTL*, MIX, FLONG) {
  const std::string fill = Fill(pboFill);
  // The fill brush is looked into through Fill, but the stroke goes through Color, so a patterned
  // pen logs as 0xFFFFFFFF and is not realized.
  return Answer(pso, INDEX_DrvStrokeAndFillPath,
                "gr DrvStrokeAndFillPath" + Path(ppo) + " stroke=" + Color(pboStroke) + " fill=" + fill +
                    Pen(pla, pxo) + Clip(pco));
}

BOOL APIENTRY FixStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL*,
                            LINEATTRS* pla, MIX) {
  return Answer(pso, INDEX_DrvStrokePath,
                "gr DrvStrokePath" + Path(ppo) + " color=" + Color(pbo) + Pen(pla, pxo) + Clip(pco));
}

// One device face, "Kest Mono": 1000 units per em, ascender 800, descender
// 200, characters 0x20-0x7E with glyph handles 0x1000 above their codes,
// each 600 units wide but "i" (300).
struct DeviceFaceBlock {
  IFIMETRICS ifi;
  // Kept in the same block as the metrics because IFIMETRICS refers to its strings by byte offset
  // from its own start. Ten characters hold the nine letters and the terminator, so a longer name
  // needs a larger array.
  WCHAR family[10];
};

const DeviceFaceBlock& MonoFace() {
  // Built once and kept for the life of the library, since FixQueryFont hands its address to the
  // engine.
  static const DeviceFaceBlock block = [] {
    DeviceFaceBlock b{};
    b.ifi.cjThis = sizeof b;
    b.ifi.dpwszFamilyName = offsetof(DeviceFaceBlock, family);
    b.ifi.dpwszFaceName = offsetof(DeviceFaceBlock, family);
    b.ifi.jWinCharSet = ANSI_CHARSET;
    b.ifi.jWinPitchAndFamily = FIXED_PITCH | FF_MODERN;
    b.ifi.usWinWeight = FW_NORMAL;
    b.ifi.fwdUnitsPerEm = 1000;
    b.ifi.fwdWinAscender = 800;
    b.ifi.fwdWinDescender = 200;
    b.ifi.fwdAveCharWidth = 600;
    b.ifi.fwdMaxCharInc = 600;
    const char name[] = "Kest Mono";
    for (std::size_t i = 0; i < sizeof name; ++i) b.family[i] = static_cast<WCHAR>(name[i]);
    return b;
  }();
  return block;
}

PIFIMETRICS APIENTRY FixQueryFont(DHPDEV, ULONG_PTR, ULONG iFace, ULONG_PTR* pid) {
  if (pid != nullptr) *pid = 0;
  // For face 0 the DDI expects the number of faces in place of a pointer, hence the value 1 cast
  // to one. Real faces count from 1, and a higher number gives null.
  if (iFace == 0) return reinterpret_cast<PIFIMETRICS>(static_cast<ULONG_PTR>(1));
  return iFace == 1 ? const_cast<PIFIMETRICS>(&MonoFace().ifi) : nullptr;
}

PVOID APIENTRY FixQueryFontTree(DHPDEV, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  if (pid != nullptr) *pid = 0;
  // Just the character-to-glyph map is offered; requests for other tables, such as kerning pairs,
  // get null.
  if (iFace != 1 || iMode != QFT_GLYPHSET) return nullptr;
  // Static because the run in the glyph set points at this array after the function returns. The
  // 0x5F entries cover 0x20 to 0x7E, so "A" (0x41) is entry 0x21 with handle 0x1041.
  static HGLYPH handles[0x5F];
  static FD_GLYPHSET set = [] {
    FD_GLYPHSET s{};
    s.cjThis = sizeof s;
    s.cGlyphsSupported = 0x5F;
    s.cRuns = 1;
    s.awcrun[0].wcLow = 0x20;
    s.awcrun[0].cGlyphs = 0x5F;
    s.awcrun[0].phg = handles;
    for (HGLYPH c = 0; c < 0x5F; ++c) handles[c] = 0x1020 + c;
    return s;
  }();
  return &set;
}

// Widths in device pixels with four fraction bits, at the font's em scale.
BOOL APIENTRY FixQueryAdvanceWidths(DHPDEV, FONTOBJ* pfo, ULONG, HGLYPH* phg, PVOID pvWidths, ULONG cGlyphs) {
  XFORML scale{};
  XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(pfo), &scale);
  auto* widths = static_cast<USHORT*>(pvWidths);
  // eM11 scales font units to pixels, 16 adds the four fraction bits, and 0.5 rounds. At a scale
  // of 0.1 a normal glyph gives 600 * 0.1 * 16 = 960, which is 60 pixels, and "i" gives 480.
  for (ULONG i = 0; i < cGlyphs; ++i)
    widths[i] = static_cast<USHORT>((phg[i] == 0x1000 + 'i' ? 300 : 600) * scale.eM11 * 16 + 0.5f);
  return TRUE;
}

BOOL APIENTRY FixTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL*, RECTL* prclOpaque,
                         BRUSHOBJ* pboFore, BRUSHOBJ*, POINTL*, MIX) {
  std::string line = "gr DrvTextOut";
  const bool device = pfo != nullptr && (pfo->flFontType & DEVICE_FONTTYPE);
  line += device ? " device" : " truetype";
  if (device) {
    // The face, and its first glyph's handle.
    char first[16];
    // For the device face this is a handle from FixQueryFontTree, so a string starting with "K"
    // shows 0x104B. pgp can be null when the positions have to be enumerated, and then 0x0 is
    // logged.
    std::snprintf(first, sizeof first, "0x%X", pstro->pgp != nullptr ? static_cast<unsigned>(pstro->pgp[0].hg) : 0u);
    line += " face=" + std::to_string(pfo->iFace) + " first=" + first;
  }
  line += " \"";
  for (ULONG i = 0; pstro->pwszOrg != nullptr && i < pstro->cGlyphs; ++i)
    line.push_back(static_cast<char>(pstro->pwszOrg[i] & 0x7F));
  line += "\"";
  STROBJ_vEnumStart(pstro);
  ULONG count = 0;
  GLYPHPOS* glyphs = nullptr;
  BOOL more = TRUE;
  while (more) {
    // Fetches positions without glyph images, which this driver has no use for. The last batch
    // comes with FALSE, so it is added to the line before the loop ends.
    more = STROBJ_bEnumPositionsOnly(pstro, &count, &glyphs);
    for (ULONG i = 0; i < count; ++i) line += " " + Point(glyphs[i].ptl.x, glyphs[i].ptl.y);
  }
  line += " color=" + Color(pboFore) + (prclOpaque != nullptr ? " opaque" : "") + Clip(pco);
  return Answer(pso, INDEX_DrvTextOut, line);
}

BOOL APIENTRY FixCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ*, RECTL* prclDest,
                          POINTL* pptlSrc) {
  char first[16];
  // Reads the source as four bytes per pixel and samples the one that lands on the target's top
  // left corner. With lDelta 40, source point (3,2) is at byte 2 * 40 + 3 * 4 = 92. The copy
  // itself is not carried out.
  std::snprintf(first, sizeof first, "0x%06X",
                *reinterpret_cast<const ULONG*>(static_cast<const BYTE*>(psoSrc->pvScan0) +
                                                pptlSrc->y * psoSrc->lDelta + pptlSrc->x * 4) &
                    0xFFFFFF);
  return Answer(psoDest, INDEX_DrvCopyBits,
                "gr DrvCopyBits " + Point(prclDest->left, prclDest->top) + "-" +
                    Point(prclDest->right, prclDest->bottom) + " first=" + first + Clip(pco));
}

BOOL APIENTRY FixStretchBlt(SURFOBJ* psoDest, SURFOBJ*, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, COLORADJUSTMENT*,
                            POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG) {
  // After "from" comes the source's size, not its position: (10,10)-(50,30) logs as (40,20).
  // FixBitBlt logs the source origin there instead.
  return Answer(psoDest, INDEX_DrvStretchBlt,
                "gr DrvStretchBlt " + Point(prclDest->left, prclDest->top) + "-" +
                    Point(prclDest->right, prclDest->bottom) + " from " + Point(prclSrc->right - prclSrc->left,
                                                                                  prclSrc->bottom - prclSrc->top) +
                    Clip(pco));
}

// A ROP4 packs two ternary raster operations into its low 16 bits, one for each state of the mask;
// a plain source copy is 0xCCCC.
std::string Rop4(ROP4 rop4) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", rop4 & 0xFFFF);
  return text;
}

// Blits are drawn by the engine on the fixture's bitmap surface once logged,
// so a page's pixels show what the driver was asked to do.
BOOL APIENTRY FixBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
  std::string line = "gr DrvBitBlt " + Point(prclTrg->left, prclTrg->top) + "-" +
                     Point(prclTrg->right, prclTrg->bottom) + " rop4=" + Rop4(rop4);
  // pptlSrc has meaning just when there is a source surface; pattern and solid fills come without
  // one.
  if (psoSrc != nullptr) line += " from " + Point(pptlSrc->x, pptlSrc->y);
  if (pbo != nullptr) line += " brush=" + Fill(pbo);
  // A call told to fail returns before EngBitBlt, so it leaves the page's pixels as they were.
  if (!Answer(psoTrg, INDEX_DrvBitBlt, line + (pxlo != nullptr ? " xlate" : "") + Clip(pco))) return FALSE;
  return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL APIENTRY FixStretchBltROP(SURFOBJ* psoDest, SURFOBJ*, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, COLORADJUSTMENT*,
                               POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG, BRUSHOBJ* pbo,
                               DWORD rop4) {
  return Answer(psoDest, INDEX_DrvStretchBltROP,
                "gr DrvStretchBltROP " + Point(prclDest->left, prclDest->top) + "-" +
                    Point(prclDest->right, prclDest->bottom) + " from " +
                    Point(prclSrc->right - prclSrc->left, prclSrc->bottom - prclSrc->top) + " rop4=" + Rop4(rop4) +
                    (pbo != nullptr ? " brush=" + Color(pbo) : "") + Clip(pco));
}

// Erases the function's type for the table, going through a plain function pointer to avoid a cast
// warning. The compiler can then no longer match signature to index, so each Fix function must
// have exactly the DDI prototype of its row.
template <class F>
PFN Entry(F* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// The engine finds functions by index, so the order of rows is free. A new DDI function needs a
// row here, and a drawing one also its HOOK_ flag on the surface. The table must outlive
// DrvEnableDriver, which passes out its address.
DRVFN g_functions[] = {
    {INDEX_DrvEnablePDEV, Entry(FixEnablePDEV)},       {INDEX_DrvCompletePDEV, Entry(FixCompletePDEV)},
    {INDEX_DrvDisablePDEV, Entry(FixDisablePDEV)},     {INDEX_DrvEnableSurface, Entry(FixEnableSurface)},
    {INDEX_DrvDisableSurface, Entry(FixDisableSurface)}, {INDEX_DrvDisableDriver, Entry(FixDisableDriver)},
    {INDEX_DrvStartDoc, Entry(FixStartDoc)},           {INDEX_DrvEndDoc, Entry(FixEndDoc)},
    {INDEX_DrvStartPage, Entry(FixStartPage)},         {INDEX_DrvSendPage, Entry(FixSendPage)},
    {INDEX_DrvEscape, Entry(FixEscape)},               {INDEX_DrvFillPath, Entry(FixFillPath)},
    {INDEX_DrvStrokePath, Entry(FixStrokePath)},       {INDEX_DrvTextOut, Entry(FixTextOut)},
    {INDEX_DrvCopyBits, Entry(FixCopyBits)},           {INDEX_DrvStretchBlt, Entry(FixStretchBlt)},
    {INDEX_DrvBitBlt, Entry(FixBitBlt)},               {INDEX_DrvResetPDEV, Entry(FixResetPDEV)},
    {INDEX_DrvStretchBltROP, Entry(FixStretchBltROP)}, {INDEX_DrvRealizeBrush, Entry(FixRealizeBrush)},
    {INDEX_DrvStrokeAndFillPath, Entry(FixStrokeAndFillPath)},
    {INDEX_DrvQueryFont, Entry(FixQueryFont)},         {INDEX_DrvQueryFontTree, Entry(FixQueryFontTree)},
    {INDEX_DrvQueryAdvanceWidths, Entry(FixQueryAdvanceWidths)},
};

}  // namespace

// A user-mode driver, as the engine asks before enabling it.
extern "C" BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  FixtureLog("gr DrvQueryDriverInfo " + std::to_string(dwMode));
  // Set before the checks, so a caller with no buffer or a short one still learns the size it
  // needs.
  if (pcbNeeded != nullptr) *pcbNeeded = sizeof(DWORD);
  if (dwMode != DRVQUERY_USERMODE || pBuffer == nullptr || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *static_cast<DWORD*>(pBuffer) = 1;
  return TRUE;
}

extern "C" BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  FixtureLog("gr DrvEnableDriver");
  // Newer engines are accepted too, but the driver reports the NT5 interface version to them. On
  // refusal the structure is left untouched.
  if (iEngineVersion < DDI_DRIVER_VERSION_NT5 || pded == nullptr || cj < sizeof(DRVENABLEDATA)) return FALSE;
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
  pded->c = sizeof g_functions / sizeof g_functions[0];
  pded->pdrvfn = g_functions;
  return TRUE;
}
