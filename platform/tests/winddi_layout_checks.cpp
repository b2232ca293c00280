// Compile-time checks of the graphics engine's driver-interface records and
// numbers. The mingw build compiles this file against the real winddi.h, so
// every line holds for both.
#include <windows.h>

#include <winddi.h>

#include <cstddef>

// Stops the build as soon as a record field moves or a constant changes; nothing here runs or
// leaves code behind. The records come first, with sizes that catch a changed tail and offsets
// that catch a shifted field, and the constants that fill those fields follow. The figures hold
// only for a 64-bit Windows target, with 8-byte pointers and handles beside 4-byte LONG and ULONG.
// A 32-bit build would fail at the first record that holds a pointer.
static_assert(sizeof(FLOAT_LONG) == 4 && sizeof(POINTFIX) == 8 && sizeof(RECTFX) == 16);
static_assert(sizeof(XFORML) == 24 && sizeof(FD_XFORM) == 16 && sizeof(POINTQF) == 16);
// A 4-byte index, 4 bytes of padding and an 8-byte function pointer make 16, which is also the
// stride of the table a driver returns through pdrvfn.
static_assert(sizeof(DRVFN) == 16 && offsetof(DRVFN, pfn) == 8);
// Two 4-byte numbers fill the first 8 bytes, so this pointer needs no padding in front.
static_assert(sizeof(DRVENABLEDATA) == 16 && offsetof(DRVENABLEDATA, pdrvfn) == 8);

static_assert(sizeof(CIECHROMA) == 12 && sizeof(COLORINFO) == 120);
// Six 12-byte chromaticities come first, 6 * 12 = 72, and the white point ends at 84. Nine 4-byte
// values follow: 84 + 36 = 120, the last one at 116.
static_assert(offsetof(COLORINFO, AlignmentWhite) == 72 && offsetof(COLORINFO, RedGamma) == 84);
static_assert(offsetof(COLORINFO, MagentaInYellowDye) == 116);
static_assert(sizeof(GDIINFO) == 320);
static_assert(offsetof(GDIINFO, flTextCaps) == 48 && offsetof(GDIINFO, ulAspectXY) == 72);
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88 && offsetof(GDIINFO, szlPhysSize) == 96);
// The embedded COLORINFO links these two: 108 + 120 = 228. A change in its size shows up here as
// well.
static_assert(offsetof(GDIINFO, ciDevice) == 108 && offsetof(GDIINFO, ulDevicePelsDPI) == 228);
static_assert(offsetof(GDIINFO, ulHTPatternSize) == 236 && offsetof(GDIINFO, flHTFlags) == 244);
// Three 8-byte pattern pointers lie between these fields: 280 + 24 = 304.
static_assert(offsetof(GDIINFO, pHTPatA) == 280 && offsetof(GDIINFO, flShadeBlend) == 304);
// The last field ends at 316; 8-byte alignment rounds the record up to 320.
static_assert(offsetof(GDIINFO, ulPhysicalPixelGamma) == 312);
static_assert(sizeof(DEVINFO) == 312);
// The three fonts are 92-byte LOGFONTW records: 4 + 2 * 92 = 188, and 4 + 3 * 92 = 280 for cFonts.
static_assert(offsetof(DEVINFO, lfDefaultFont) == 4 && offsetof(DEVINFO, lfAnsiFixFont) == 188);
static_assert(offsetof(DEVINFO, cFonts) == 280 && offsetof(DEVINFO, iDitherFormat) == 284);
// cyDither ends at 292, so 4 bytes of padding precede the 8-byte palette handle.
static_assert(offsetof(DEVINFO, cyDither) == 290 && offsetof(DEVINFO, hpalDefault) == 296);
static_assert(offsetof(DEVINFO, flGraphicsCaps2) == 304);

static_assert(sizeof(SURFOBJ) == 80);
static_assert(offsetof(SURFOBJ, hsurf) == 8 && offsetof(SURFOBJ, dhpdev) == 16 &&
              offsetof(SURFOBJ, hdev) == 24);
static_assert(offsetof(SURFOBJ, sizlBitmap) == 32 && offsetof(SURFOBJ, cjBits) == 40);
// cjBits ends at 44; the pointer after it has to start on a multiple of 8, hence 48.
static_assert(offsetof(SURFOBJ, pvBits) == 48 && offsetof(SURFOBJ, pvScan0) == 56);
static_assert(offsetof(SURFOBJ, lDelta) == 64 && offsetof(SURFOBJ, iUniq) == 68);
static_assert(offsetof(SURFOBJ, iBitmapFormat) == 72 && offsetof(SURFOBJ, iType) == 76);
// Two 16-bit fields at 76 and 78 close the record at exactly 80, with no padding.
static_assert(offsetof(SURFOBJ, fjBitmap) == 78);

static_assert(sizeof(CLIPOBJ) == 24 && offsetof(CLIPOBJ, rclBounds) == 4);
// Four single bytes at 20 to 23 end the record, so widening one of them would break the size of
// 24.
static_assert(offsetof(CLIPOBJ, iDComplexity) == 20 && offsetof(CLIPOBJ, fjOptions) == 23);
// The size counts one rectangle of a variable array. A batch of n takes 4 + 16 * n bytes, so 3
// rectangles need 52.
static_assert(sizeof(ENUMRECTS) == 20 && offsetof(ENUMRECTS, arcl) == 4);
static_assert(sizeof(PATHOBJ) == 8 && offsetof(PATHOBJ, cCurves) == 4);
static_assert(sizeof(PATHDATA) == 16 && offsetof(PATHDATA, count) == 4 && offsetof(PATHDATA, pptfx) == 8);
static_assert(sizeof(LINEATTRS) == 40 && offsetof(LINEATTRS, elWidth) == 12);
static_assert(offsetof(LINEATTRS, cstyle) == 20 && offsetof(LINEATTRS, pstyle) == 24);
// This 4-byte field ends at 36, and the pointer in the record rounds the size to 40.
static_assert(offsetof(LINEATTRS, elStyleState) == 32);
static_assert(sizeof(BRUSHOBJ) == 24 && offsetof(BRUSHOBJ, pvRbrush) == 8 &&
              offsetof(BRUSHOBJ, flColorType) == 16);
static_assert(sizeof(XLATEOBJ) == 24 && offsetof(XLATEOBJ, iSrcType) == 8);
static_assert(offsetof(XLATEOBJ, cEntries) == 12 && offsetof(XLATEOBJ, pulXlate) == 16);
static_assert(sizeof(XFORMOBJ) == 4);

static_assert(sizeof(FONTOBJ) == 64);
static_assert(offsetof(FONTOBJ, iFace) == 4 && offsetof(FONTOBJ, flFontType) == 12);
// The two identifiers lie 8 bytes apart because they are as wide as a pointer, unlike the 4-byte
// fields before them.
static_assert(offsetof(FONTOBJ, iTTUniq) == 16 && offsetof(FONTOBJ, iFile) == 24);
static_assert(offsetof(FONTOBJ, sizLogResPpi) == 32 && offsetof(FONTOBJ, ulStyleSize) == 40);
static_assert(offsetof(FONTOBJ, pvConsumer) == 48 && offsetof(FONTOBJ, pvProducer) == 56);
static_assert(sizeof(STROBJ) == 48 && offsetof(STROBJ, flAccel) == 4 && offsetof(STROBJ, ulCharInc) == 8);
// The background rectangle ends at 12 + 16 = 28, so 4 bytes of padding come before pgp.
static_assert(offsetof(STROBJ, rclBkGround) == 12 && offsetof(STROBJ, pgp) == 32);
static_assert(offsetof(STROBJ, pwszOrg) == 40);
static_assert(sizeof(GLYPHPOS) == 24 && offsetof(GLYPHPOS, pgdf) == 8 && offsetof(GLYPHPOS, ptl) == 16);
static_assert(sizeof(GLYPHDEF) == 8);
// The bitmap bytes start at 16, yet the size is 20 because one array byte is rounded up to 4.
// Space for a glyph has to be counted from the offset of aj, not from sizeof.
static_assert(sizeof(GLYPHBITS) == 20 && offsetof(GLYPHBITS, sizlBitmap) == 8 &&
              offsetof(GLYPHBITS, aj) == 16);
static_assert(sizeof(GLYPHDATA) == 64 && offsetof(GLYPHDATA, hg) == 8 && offsetof(GLYPHDATA, fxD) == 12);
static_assert(offsetof(GLYPHDATA, fxInkTop) == 24 && offsetof(GLYPHDATA, rclInk) == 32);
static_assert(offsetof(GLYPHDATA, ptqD) == 48);
static_assert(sizeof(WCRUN) == 16 && offsetof(WCRUN, cGlyphs) == 2 && offsetof(WCRUN, phg) == 8);
static_assert(sizeof(FD_GLYPHSET) == 32 && offsetof(FD_GLYPHSET, cGlyphsSupported) == 8);
// One run is part of the size of 32; a set of n runs takes 16 + 16 * n bytes.
static_assert(offsetof(FD_GLYPHSET, cRuns) == 12 && offsetof(FD_GLYPHSET, awcrun) == 16);
static_assert(sizeof(FD_GLYPHATTR) == 16 && offsetof(FD_GLYPHATTR, aGlyphAttr) == 12);
// Three 16-bit values without padding, so an array of pairs advances by 6 bytes.
static_assert(sizeof(FD_KERNINGPAIR) == 6);
static_assert(sizeof(FD_DEVICEMETRICS) == 124);
static_assert(offsetof(FD_DEVICEMETRICS, pteBase) == 4 && offsetof(FD_DEVICEMETRICS, lD) == 20);
static_assert(offsetof(FD_DEVICEMETRICS, ptlUnderline1) == 32 && offsetof(FD_DEVICEMETRICS, cxMax) == 64);
static_assert(offsetof(FD_DEVICEMETRICS, fdxQuantized) == 76 && offsetof(FD_DEVICEMETRICS, lMinD) == 116);
static_assert(offsetof(FD_DEVICEMETRICS, alReserved) == 120);
static_assert(sizeof(FONTINFO) == 28 && sizeof(FONTDIFF) == 20 && sizeof(FONTSIM) == 12);
static_assert(sizeof(IFIEXTRA) == 24 && sizeof(PANOSE) == 10);
static_assert(sizeof(IFIMETRICS) == 192);
// The dp fields are 4-byte distances, not pointers: four of them fill 8 to 24. They keep that
// width in a 64-bit build.
static_assert(offsetof(IFIMETRICS, dpwszFamilyName) == 8 && offsetof(IFIMETRICS, dpFontSim) == 24);
static_assert(offsetof(IFIMETRICS, dpCharSets) == 40 && offsetof(IFIMETRICS, jWinCharSet) == 44);
static_assert(offsetof(IFIMETRICS, flInfo) == 48 && offsetof(IFIMETRICS, fsSelection) == 52);
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56 && offsetof(IFIMETRICS, fwdWinAscender) == 60);
static_assert(offsetof(IFIMETRICS, fwdAveCharWidth) == 76 &&
              offsetof(IFIMETRICS, fwdStrikeoutPosition) == 106);
static_assert(offsetof(IFIMETRICS, chFirstChar) == 108 && offsetof(IFIMETRICS, wcFirstChar) == 112);
static_assert(offsetof(IFIMETRICS, ptlBaseline) == 120 && offsetof(IFIMETRICS, rclFontBox) == 144);
static_assert(offsetof(IFIMETRICS, achVendId) == 160 && offsetof(IFIMETRICS, cKerningPairs) == 164);
// panose ends at 172 + 10 = 182 while the record is 192 long, so the size check also covers the
// tail behind it.
static_assert(offsetof(IFIMETRICS, ulPanoseCulture) == 168 && offsetof(IFIMETRICS, panose) == 172);
static_assert(sizeof(COLORADJUSTMENT) == 24);

// The numbers drivers exchange with the engine.
static_assert(INDEX_DrvEnablePDEV == 0 && INDEX_DrvCompletePDEV == 1 && INDEX_DrvDisablePDEV == 2);
// These indexes are what a driver puts into DRVFN next to each function. The numbering has gaps,
// so a value can't be derived from its neighbour.
static_assert(INDEX_DrvEnableSurface == 3 && INDEX_DrvDisableSurface == 4 && INDEX_DrvResetPDEV == 7);
static_assert(INDEX_DrvRealizeBrush == 12 && INDEX_DrvStrokePath == 14 && INDEX_DrvFillPath == 15);
static_assert(INDEX_DrvStrokeAndFillPath == 16 && INDEX_DrvBitBlt == 18 && INDEX_DrvCopyBits == 19);
static_assert(INDEX_DrvStretchBlt == 20 && INDEX_DrvTextOut == 23 && INDEX_DrvEscape == 24);
static_assert(INDEX_DrvQueryFont == 26 && INDEX_DrvQueryFontTree == 27 && INDEX_DrvQueryFontData == 28);
static_assert(INDEX_DrvSendPage == 32 && INDEX_DrvStartPage == 33 && INDEX_DrvEndDoc == 34);
static_assert(INDEX_DrvStartDoc == 35 && INDEX_DrvGetGlyphMode == 37 && INDEX_DrvQueryAdvanceWidths == 53);
static_assert(INDEX_DrvStretchBltROP == 69 && INDEX_DrvQueryDeviceSupport == 76);
static_assert(HOOK_BITBLT == 0x1 && HOOK_STRETCHBLT == 0x2 && HOOK_TEXTOUT == 0x8 && HOOK_STROKEPATH == 0x20);
static_assert(HOOK_FILLPATH == 0x40 && HOOK_STROKEANDFILLPATH == 0x80 && HOOK_COPYBITS == 0x400);
// HOOK_FLAGS is a mask. The hooks checked here combine to 0x24EB, and each of those bits lies
// inside 0x3B5FF.
static_assert(HOOK_STRETCHBLTROP == 0x2000 && HOOK_FLAGS == 0x3B5FF);
static_assert(GCAPS_BEZIERS == 0x1 && GCAPS_HALFTONE == 0x10 && GCAPS_OPAQUERECT == 0x100);
// GCAPS_NUP is the top bit of 32, so the capabilities have to be kept and compared as an unsigned
// number.
static_assert(GCAPS_DONTJOURNAL == 0x2000 && GCAPS_NUP == 0x80000000);
// BMF_TOPDOWN has the same value as BMF_1BPP but belongs in fjBitmap, not in iBitmapFormat.
static_assert(BMF_1BPP == 1 && BMF_24BPP == 5 && BMF_32BPP == 6 && BMF_PNG == 10 && BMF_TOPDOWN == 1);
static_assert(PAL_INDEXED == 1 && PAL_BITFIELDS == 2 && PAL_RGB == 4 && PAL_BGR == 8);
static_assert(DC_TRIVIAL == 0 && DC_RECT == 1 && DC_COMPLEX == 3 && TC_RECTANGLES == 0 && TC_PATHOBJ == 2);
static_assert(CT_RECTANGLES == 0 && CD_RIGHTDOWN == 0 && CD_LEFTDOWN == 1 && CD_RIGHTUP == 2);
// Bit 0 means left and bit 1 means up, so left and up together give 1 | 2 = 3; 4 stands apart as
// no fixed direction.
static_assert(CD_LEFTUP == 3 && CD_ANY == 4);
static_assert(FO_TYPE_RASTER == 1 && FO_TYPE_DEVICE == 2 && FO_TYPE_TRUETYPE == 4);
// The simulation bits combine with the type bits in flFontType: bold TrueType is 0x2004.
// FO_GLYPHBITS and FO_PATHOBJ are glyph modes and only share numbers with the types.
static_assert(FO_SIM_BOLD == 0x2000 && FO_SIM_ITALIC == 0x4000 && FO_GLYPHBITS == 1 && FO_PATHOBJ == 2);
static_assert(SO_HORIZONTAL == 0x2 && SO_REVERSED == 0x8 && SO_GLYPHINDEX_TEXTOUT == 0x100 &&
              SO_DXDY == 0x400);
// Flags that combine within one PATHDATA: a closed figure held in a single record carries 1 | 2 |
// 8 = 0xB.
static_assert(PD_BEGINSUBPATH == 1 && PD_ENDSUBPATH == 2 && PD_RESETSTYLE == 4 && PD_CLOSEFIGURE == 8);
static_assert(PD_BEZIERS == 0x10 && PO_BEZIERS == 1 && PO_ELLIPSE == 2);
// These are modes, not bits: 3 isn't the combination of 1 and 2.
static_assert(QFD_GLYPHANDBITMAP == 1 && QFD_GLYPHANDOUTLINE == 2 && QFD_MAXEXTENTS == 3);
static_assert(DRVQUERY_USERMODE == 1 && ED_ABORTDOC == 1 && FD_ERROR == 0xFFFFFFFF);
static_assert(XF_LTOL == 0 && XF_LTOFX == 2 && GX_IDENTITY == 0 && GX_SCALE == 2 && GX_GENERAL == 3);
static_assert(LA_GEOMETRIC == 1 && LA_STARTGAP == 4 && JOIN_MITER == 2 && ENDCAP_BUTT == 2);
static_assert(STYPE_BITMAP == 0 && STYPE_DEVICE == 1 && XO_TABLE == 2 && XO_TRIVIAL == 1);
// The FM_SEL bits go into the 16-bit fsSelection, where bold italic is 0x21; the FM_INFO bit needs
// the 32-bit flInfo.
static_assert(FM_SEL_ITALIC == 1 && FM_SEL_BOLD == 0x20 && FM_INFO_DBCS_FIXED_PITCH == 0x10000000);
static_assert(GS_UNICODE_HANDLES == 1 && GS_8BIT_HANDLES == 2 && GS_16BIT_HANDLES == 4);
static_assert(HT_PATSIZE_8x8_M == 7 && HT_FORMAT_4BPP == 2 && HT_FLAG_HAS_BLACK_DYE == 2);
