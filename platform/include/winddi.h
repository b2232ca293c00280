// Win32 layer for Linux: winddi.h — the graphics engine's driver interface:
// the objects the engine hands a printer driver, the tables the driver hands
// back, and the engine services, at their Windows x64 layouts.
#pragma once

#include <windows.h>

// Declares the contract between a graphics engine and a printer driver: shared structures,
// numbered entry points and the engine services a driver can call back. Control starts at
// DrvEnableDriver, where the driver fills a DRVENABLEDATA with a DRVFN table, and the engine finds
// later calls there by INDEX_ number. Drawing calls then pass SURFOBJ, CLIPOBJ, PATHOBJ, STROBJ,
// BRUSHOBJ and XLATEOBJ pointers, which the driver reads directly or through the matching object
// services. Both sides read these records by offset, so field order, widths and constant values
// are binary interface. PFN erases the signature, so a table entry must be cast to its PFN_Drv
// type before the call.
typedef LONG_PTR(APIENTRY* PFN)();

// Device coordinates in 28.4 fixed point: the low four bits are sixteenths of a pixel. 2.5 pixels
// is stored as 40, and 40 >> 4 gives back whole pixel 2.
typedef LONG FIX;
typedef FIX* PFIX;
typedef ULONG ROP4;
// Two binary raster operations packed together: the low byte is the foreground mix and the next
// byte the background mix. R2_COPYPEN (13) for both is 0x0D0D.
typedef ULONG MIX;
typedef ULONG HGLYPH;
typedef HGLYPH* PHGLYPH;
typedef ULONG FLONG;
typedef FLOAT FLOATL;
typedef FLOAT* PFLOATL;
// A decimal with four implied places, so 10000 means 1.0 and a chromaticity of 0.3127 is stored as
// 3127.
typedef LONG LDECI4;
// A signed byte distance inside a font record. It stays 32 bits wide on a 64-bit build, so it must
// be added to a byte pointer and cannot hold a pointer itself.
typedef LONG PTRDIFF;
typedef PTRDIFF* PPTRDIFF;
typedef SHORT FWORD;
typedef USHORT FSHORT;
typedef ULONG_PTR HFF;
typedef ULONG_PTR HFC;
typedef ULONG IDENT;

DECLARE_HANDLE(HSURF);
DECLARE_HANDLE(DHSURF);
DECLARE_HANDLE(DHPDEV);
DECLARE_HANDLE(HDEV);
DECLARE_HANDLE(HSEMAPHORE);
DECLARE_HANDLE(HDRVOBJ);

// All bits set in a 32-bit ULONG. Zero can be a real glyph handle, so test against this value and
// not against zero.
#define HGLYPH_INVALID ((HGLYPH)-1)
#define FD_ERROR 0xFFFFFFFF
// The failure result of services that return a ULONG, where zero may be a valid answer. Keep the
// result in an unsigned 32-bit variable: widened from a signed one to 64 bits it no longer
// compares equal.
#define DDI_ERROR 0xFFFFFFFF

typedef union _FLOAT_LONG {
  // Both members share the same four bytes, and nothing in the union tells which one was written.
  // In LINEATTRS the LA_GEOMETRIC flag decides: e for geometric lines, l for cosmetic ones.
  FLOATL e;
  LONG l;
} FLOAT_LONG, *PFLOAT_LONG;

typedef struct _POINTFIX {
  FIX x;
  FIX y;
} POINTFIX, *PPOINTFIX;

typedef struct _RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
} RECTFX, *PRECTFX;

typedef struct _POINTE {
  FLOATL x;
  FLOATL y;
} POINTE, *PPOINTE;

typedef struct _POINTQF {
  // 28.36 fixed point, kept in 64 bits so that long runs of advances add up without visible
  // rounding. The upper 32 bits are the same distance as a FIX.
  LARGE_INTEGER x;
  LARGE_INTEGER y;
} POINTQF, *PPOINTQF;

typedef struct _XFORML {
  // Row-vector convention: x' = x*eM11 + y*eM21 + eDx and y' = x*eM12 + y*eM22 + eDy. Swapping
  // eM12 and eM21 reverses the direction of a rotation.
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
} XFORML, *PXFORML;

typedef struct _FD_XFORM {
  FLOATL eXX;
  FLOATL eXY;
  FLOATL eYX;
  FLOATL eYY;
} FD_XFORM, *PFD_XFORM;

// Driver function table.
typedef struct _DRVFN {
  // An INDEX_ value that says which entry point pfn is. The table is searched by this number and
  // not by position, so a driver may list just the functions it implements, in the order it likes.
  ULONG iFunc;
  PFN pfn;
} DRVFN, *PDRVFN;

typedef struct tagDRVENABLEDATA {
  ULONG iDriverVersion;
  // Number of DRVFN records at pdrvfn. The array belongs to the driver and is not copied into this
  // record, so it must outlive the DrvEnableDriver call; drivers usually keep it in static
  // storage.
  ULONG c;
  DRVFN* pdrvfn;
} DRVENABLEDATA, *PDRVENABLEDATA;

#define DDI_DRIVER_VERSION_NT4 0x00020000
#define DDI_DRIVER_VERSION_SP3 0x00020003
#define DDI_DRIVER_VERSION_NT5 0x00030000
#define DDI_DRIVER_VERSION_NT5_01 0x00030100
#define ENGINE_VERSION 0x00050001

// These numbers are fixed by the interface and must not be renumbered. The sequence has gaps (9,
// 21, 36, 39 and 63), so an array indexed by them needs 77 slots, and unfilled slots must read as
// not implemented.
#define INDEX_DrvEnablePDEV 0L
#define INDEX_DrvCompletePDEV 1L
#define INDEX_DrvDisablePDEV 2L
#define INDEX_DrvEnableSurface 3L
#define INDEX_DrvDisableSurface 4L
#define INDEX_DrvAssertMode 5L
#define INDEX_DrvOffset 6L
#define INDEX_DrvResetPDEV 7L
#define INDEX_DrvDisableDriver 8L
#define INDEX_DrvCreateDeviceBitmap 10L
#define INDEX_DrvDeleteDeviceBitmap 11L
#define INDEX_DrvRealizeBrush 12L
#define INDEX_DrvDitherColor 13L
#define INDEX_DrvStrokePath 14L
#define INDEX_DrvFillPath 15L
#define INDEX_DrvStrokeAndFillPath 16L
#define INDEX_DrvPaint 17L
#define INDEX_DrvBitBlt 18L
#define INDEX_DrvCopyBits 19L
#define INDEX_DrvStretchBlt 20L
#define INDEX_DrvSetPalette 22L
#define INDEX_DrvTextOut 23L
#define INDEX_DrvEscape 24L
#define INDEX_DrvDrawEscape 25L
#define INDEX_DrvQueryFont 26L
#define INDEX_DrvQueryFontTree 27L
#define INDEX_DrvQueryFontData 28L
#define INDEX_DrvSetPointerShape 29L
#define INDEX_DrvMovePointer 30L
#define INDEX_DrvLineTo 31L
#define INDEX_DrvSendPage 32L
#define INDEX_DrvStartPage 33L
#define INDEX_DrvEndDoc 34L
#define INDEX_DrvStartDoc 35L
#define INDEX_DrvGetGlyphMode 37L
#define INDEX_DrvSynchronize 38L
#define INDEX_DrvSaveScreenBits 40L
#define INDEX_DrvGetModes 41L
#define INDEX_DrvFree 42L
#define INDEX_DrvDestroyFont 43L
#define INDEX_DrvQueryFontCaps 44L
#define INDEX_DrvLoadFontFile 45L
#define INDEX_DrvUnloadFontFile 46L
#define INDEX_DrvFontManagement 47L
#define INDEX_DrvQueryTrueTypeTable 48L
#define INDEX_DrvQueryTrueTypeOutline 49L
#define INDEX_DrvGetTrueTypeFile 50L
#define INDEX_DrvQueryFontFile 51L
#define INDEX_DrvMovePanning 52L
#define INDEX_DrvQueryAdvanceWidths 53L
#define INDEX_DrvSetPixelFormat 54L
#define INDEX_DrvDescribePixelFormat 55L
#define INDEX_DrvSwapBuffers 56L
#define INDEX_DrvStartBanding 57L
#define INDEX_DrvNextBand 58L
#define INDEX_DrvGetDirectDrawInfo 59L
#define INDEX_DrvEnableDirectDraw 60L
#define INDEX_DrvDisableDirectDraw 61L
#define INDEX_DrvQuerySpoolType 62L
#define INDEX_DrvIcmCreateColorTransform 64L
#define INDEX_DrvIcmDeleteColorTransform 65L
#define INDEX_DrvIcmCheckBitmapBits 66L
#define INDEX_DrvIcmSetDeviceGammaRamp 67L
#define INDEX_DrvGradientFill 68L
#define INDEX_DrvStretchBltROP 69L
#define INDEX_DrvPlgBlt 70L
#define INDEX_DrvAlphaBlend 71L
#define INDEX_DrvSynthesizeFont 72L
#define INDEX_DrvGetSynthesizedFontFiles 73L
#define INDEX_DrvTransparentBlt 74L
#define INDEX_DrvQueryPerBandInfo 75L
#define INDEX_DrvQueryDeviceSupport 76L

// Mode value for the dwMode argument of DrvQueryDriverInfo; it asks whether the driver runs in
// user mode.
#define DRVQUERY_USERMODE 0x00000001
// Flag for the fl argument of DrvEndDoc: the document is being cancelled rather than finished
// normally.
#define ED_ABORTDOC 0x00000001

// Device capabilities.
typedef struct _CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
} CIECHROMA;

typedef struct _COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  // Gammas use the same four-place scaling as the chromaticities, so a gamma of 2.2 is 22000.
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
} COLORINFO, *PCOLORINFO;

typedef struct _GDIINFO {
  // DrvEnablePDEV receives this record as a plain ULONG array with a byte count. The order of the
  // fields is therefore the whole contract, and inserting one shifts everything after it.
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  // Dash advance for cosmetic lines as a fraction over denStyleStep. With steps of 1 and a
  // denominator of 3, each pixel moves a third of a style unit, so one unit covers three pixels.
  // The denominator must not be zero.
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  // For printers, the distance in device pixels from the paper's corner to the printable area;
  // szlPhysSize is the full sheet in the same units. The drawable size is ulHorzRes by ulVertRes,
  // which can be smaller than the sheet.
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  // Takes an HT_PATSIZE_ value, while ulHTOutputFormat takes an HT_FORMAT_ value. Both are codes
  // and not sizes or bit depths.
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
} GDIINFO, *PGDIINFO;

typedef struct tagDEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  // Count of device fonts. All bits set means the driver puts off the answer, and the engine then
  // asks through DrvQueryFont with face 0.
  ULONG cFonts;
  // A BMF_ format for dithered brushes, with cxDither and cyDither as the cell size. This is a
  // different numbering from the HT_FORMAT_ codes in GDIINFO.
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  // Made by the driver with EngCreatePalette. It stays the driver's to release with
  // EngDeletePalette when the device is disabled.
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
} DEVINFO, *PDEVINFO;

// Bits for DEVINFO.flGraphicsCaps. They tell the engine what it may pass down: without
// GCAPS_BEZIERS, for example, curves are flattened to lines before a path reaches the driver.
#define GCAPS_BEZIERS 0x00000001
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400
#define GCAPS_ASYNCCHANGE 0x00000800
#define GCAPS_ASYNCMOVE 0x00001000
#define GCAPS_DONTJOURNAL 0x00002000
#define GCAPS_DIRECTDRAW 0x00004000
#define GCAPS_ARBRUSHOPAQUE 0x00008000
#define GCAPS_PANNING 0x00010000
#define GCAPS_HIGHRESTEXT 0x00040000
#define GCAPS_PALMANAGED 0x00080000
#define GCAPS_DITHERONREALIZE 0x00200000
#define GCAPS_NO64BITMEMACCESS 0x00400000
#define GCAPS_FORCEDITHER 0x00800000
#define GCAPS_GRAY16 0x01000000
#define GCAPS_ICM 0x02000000
#define GCAPS_CMYKCOLOR 0x04000000
#define GCAPS_LAYERED 0x08000000
#define GCAPS_ARBRUSHTEXT 0x10000000
#define GCAPS_SCREENPRECISION 0x20000000
#define GCAPS_FONT_RASTERIZER 0x40000000
#define GCAPS_NUP 0x80000000

#define PRIMARY_ORDER_ABC 0
#define PRIMARY_ORDER_ACB 1
#define PRIMARY_ORDER_BAC 2
#define PRIMARY_ORDER_BCA 3
#define PRIMARY_ORDER_CBA 4
#define PRIMARY_ORDER_CAB 5

// The even codes are N by N patterns with N equal to the code plus 2, so 6 means 8x8 and 14 means
// 16x16. The odd code after each is its _M variant.
#define HT_PATSIZE_2x2 0
#define HT_PATSIZE_2x2_M 1
#define HT_PATSIZE_4x4 2
#define HT_PATSIZE_4x4_M 3
#define HT_PATSIZE_6x6 4
#define HT_PATSIZE_6x6_M 5
#define HT_PATSIZE_8x8 6
#define HT_PATSIZE_8x8_M 7
#define HT_PATSIZE_10x10 8
#define HT_PATSIZE_10x10_M 9
#define HT_PATSIZE_12x12 10
#define HT_PATSIZE_12x12_M 11
#define HT_PATSIZE_14x14 12
#define HT_PATSIZE_14x14_M 13
#define HT_PATSIZE_16x16 14
#define HT_PATSIZE_16x16_M 15
// Not interchangeable with the BMF_ codes: 8 bits per pixel is 4 here and BMF_8BPP is 3. The value
// 1 is not assigned.
#define HT_FORMAT_1BPP 0
#define HT_FORMAT_4BPP 2
#define HT_FORMAT_4BPP_IRGB 3
#define HT_FORMAT_8BPP 4
#define HT_FORMAT_16BPP 5
#define HT_FORMAT_24BPP 6
#define HT_FORMAT_32BPP 7
#define HT_FLAG_SQUARE_DEVICE_PEL 0x00000001
#define HT_FLAG_HAS_BLACK_DYE 0x00000002
#define HT_FLAG_ADDITIVE_PRIMS 0x00000004

// Surfaces.
typedef struct _SURFOBJ {
  // The driver's own handle for the surface, opaque to the engine; hsurf is the engine's. With
  // 8-byte handles and 32-bit LONGs, sizlBitmap starts at byte 32, and four bytes of padding after
  // cjBits place pvBits at 48.
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  // Address of the top scan line, which is not always pvBits. Row y starts at pvScan0 + y *
  // lDelta, computed on a byte pointer. In a bottom-up bitmap pvScan0 points at the last row in
  // memory and lDelta is negative.
  PVOID pvScan0;
  // Bytes between rows, signed, with rows padded to four bytes. A 24-bit row of 101 pixels holds
  // 303 bytes and takes 304, so lDelta is 304 or -304. Deriving it from the width alone loses the
  // padding and the sign.
  LONG lDelta;
  // Changes when the surface's contents change, so a driver can use it as a cache key for
  // converted bits. Zero means the surface should not be cached.
  ULONG iUniq;
  ULONG iBitmapFormat;
  // An STYPE_ value, to be checked before the pixels are touched: a surface of type STYPE_DEVICE
  // is managed by the driver and offers no standard bitmap at pvScan0.
  USHORT iType;
  USHORT fjBitmap;
} SURFOBJ, *PSURFOBJ;

#define STYPE_BITMAP 0L
#define STYPE_DEVICE 1L
#define STYPE_DEVBITMAP 3L

// Values for iBitmapFormat, which are alternatives and not bits. BMF_TOPDOWN and its neighbours
// share the prefix but are flags for fjBitmap, so BMF_1BPP and BMF_TOPDOWN are both 1 with
// unrelated meanings.
#define BMF_1BPP 1L
#define BMF_4BPP 2L
#define BMF_8BPP 3L
#define BMF_16BPP 4L
#define BMF_24BPP 5L
#define BMF_32BPP 6L
#define BMF_4RLE 7L
#define BMF_8RLE 8L
#define BMF_JPEG 9L
#define BMF_PNG 10L

#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_KMSECTION 0x0010
#define BMF_NOTSYSMEM 0x0020

// Bits for the flHooks argument of EngAssociateSurface. A set bit sends that kind of drawing to
// the driver's table entry; for a clear bit the engine draws itself. The bit positions do not
// follow the INDEX_ numbers: CopyBits is bit 10 here and index 19.
#define HOOK_BITBLT 0x00000001
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_MOVEPANNING 0x00000800
#define HOOK_SYNCHRONIZE 0x00001000
#define HOOK_STRETCHBLTROP 0x00002000
#define HOOK_SYNCHRONIZEACCESS 0x00004000
#define HOOK_TRANSPARENTBLT 0x00008000
#define HOOK_ALPHABLEND 0x00010000
#define HOOK_GRADIENTFILL 0x00020000
// The union of the HOOK_ bits above except HOOK_MOVEPANNING (0x800) and HOOK_SYNCHRONIZEACCESS
// (0x4000). A new hook bit has to be added to this mask by hand.
#define HOOK_FLAGS 0x0003B5FF

// Palettes.
#define PAL_INDEXED 0x00000001
// With this mode the palette has no entries and colours are split by the three masks given to
// EngCreatePalette, such as 0xF800, 0x07E0 and 0x001F for 5-6-5. PAL_INDEXED uses the colour array
// instead.
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004
#define PAL_BGR 0x00000008
#define PAL_CMYK 0x00000010

// Clipping.
typedef struct _CLIPOBJ {
  ULONG iUniq;
  // Bounding box of the clip region, with right and bottom edges exclusive. It is the exact region
  // when iDComplexity is DC_RECT, but merely an outer limit when it is DC_COMPLEX.
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
} CLIPOBJ;

typedef struct _ENUMRECTS {
  // Number of rectangles that follow; arcl is declared with one element but runs on for c of them.
  // A buffer for 20 rectangles needs 4 + 20 * 16 = 324 bytes, whereas sizeof covers one.
  ULONG c;
  RECTL arcl[1];
} ENUMRECTS;

// Values of iDComplexity: no clipping needed, clip to rclBounds, or enumerate the region. The
// value 2 is not used, so compare by name and do not treat these as a dense range.
#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3
#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3
#define TC_RECTANGLES 0
#define TC_PATHOBJ 2
#define OC_BANK_CLIP 1
#define CT_RECTANGLES 0L
// Bit 0 means leftwards and bit 1 upwards, so CD_LEFTUP is 1 | 2 = 3. The order matters when
// source and target overlap, since rectangles visited in the wrong direction overwrite pixels
// still to be read.
#define CD_RIGHTDOWN 0x00000000
#define CD_LEFTDOWN 0x00000001
#define CD_LEFTWARDS 0x00000001
#define CD_RIGHTUP 0x00000002
#define CD_UPWARDS 0x00000002
#define CD_LEFTUP 0x00000003
#define CD_ANY 0x00000004

// Paths.
typedef struct _PATHOBJ {
  // PO_ flags describing the whole path. PO_BEZIERS tells that some of its records hold curves, so
  // code that handles just line segments must check it first.
  FLONG fl;
  ULONG cCurves;
} PATHOBJ;

typedef struct _PATHDATA {
  FLONG flags;
  // Number of points at pptfx, in FIX units unless integer enumeration was requested. The array
  // belongs to the path object, so use or copy it before asking for the next record.
  ULONG count;
  POINTFIX* pptfx;
} PATHDATA, *PPATHDATA;

#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002
#define PO_ALL_INTEGERS 0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008
// A subpath can span several records: it begins at the one with PD_BEGINSUBPATH and ends at the
// one with PD_ENDSUBPATH. With PD_BEZIERS the points come in threes after a start point, so a
// record that begins a subpath with two curves has 1 + 2 * 3 = 7 points, and one that continues it
// has 6.
#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010
// Evaluates to 0x1F, the five record flags together.
#define PD_ALL (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE | PD_BEZIERS)

typedef struct _LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  // Line width, read as a float for geometric lines and as an integer for cosmetic ones. The same
  // choice applies to the pstyle entries and to elStyleState.
  FLOAT_LONG elWidth;
  FLOATL eMiterLimit;
  // Number of dash entries at pstyle; a solid line has a null pstyle. LA_STARTGAP makes the first
  // entry a gap instead of a dash.
  ULONG cstyle;
  PFLOAT_LONG pstyle;
  // Position within the dash pattern at which the line starts, so a pattern can continue from one
  // stroke to the next instead of restarting.
  FLOAT_LONG elStyleState;
} LINEATTRS, *PLINEATTRS;

#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008
#define JOIN_ROUND 0L
#define JOIN_BEVEL 1L
#define JOIN_MITER 2L
#define ENDCAP_ROUND 0L
#define ENDCAP_SQUARE 1L
#define ENDCAP_BUTT 2L

// Brushes and colour translation.
typedef struct _BRUSHOBJ {
  // A device colour already translated for the target, or 0xFFFFFFFF when the brush is a pattern.
  // In that case the driver calls BRUSHOBJ_pvGetRbrush to get its realized form.
  ULONG iSolidColor;
  // The driver's cached realization of the brush. It is null until one has been made, so go
  // through BRUSHOBJ_pvGetRbrush, which can trigger DrvRealizeBrush, rather than reading it
  // directly.
  PVOID pvRbrush;
  FLONG flColorType;
} BRUSHOBJ;

#define BR_DEVICE_ICM 0x00000001
#define BR_HOST_ICM 0x00000002
#define BR_CMYKCOLOR 0x00000004
#define BR_ORIGCOLOR 0x00000008

typedef struct _XLATEOBJ {
  ULONG iUniq;
  // XO_ flags that pick the cheapest path: XO_TRIVIAL means colours pass unchanged, XO_TABLE means
  // pulXlate can be indexed by the source value, and otherwise each colour goes through
  // XLATEOBJ_iXlate.
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  // Translation table of cEntries values, usable when XO_TABLE is set. Indexing it with a direct
  // RGB value would run far past its end.
  ULONG* pulXlate;
} XLATEOBJ;

#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008
#define XO_DEVICE_ICM 0x00000010
#define XO_HOST_ICM 0x00000020
// From here on the values select a palette for the iPal argument of XLATEOBJ_cGetPalette. They are
// not flXlate bits, although the numbers overlap.
#define XO_SRCPALETTE 1
#define XO_DESTPALETTE 2
#define XO_DESTDCPALETTE 3
#define XO_SRCBITFIELDS 4
#define XO_DESTBITFIELDS 5

// Transforms.
typedef struct _XFORMOBJ {
  // A placeholder: the matrix is not exposed here and has to be read with XFORMOBJ_iGetXform or
  // applied with XFORMOBJ_bApplyXform.
  ULONG ulReserved;
} XFORMOBJ;

// The mode fixes the point types on each side of XFORMOBJ_bApplyXform. XF_LTOL maps integers to
// integers, while XF_LTOFX writes FIX, so an output of 5 pixels appears as 80. The INV modes run
// from device back to world space.
#define XF_LTOL 0L
#define XF_INV_LTOL 1L
#define XF_LTOFX 2L
#define XF_INV_FXTOL 3L
// Results of XFORMOBJ_iGetXform, ordered from simplest to most general. A driver can take a fast
// path up to GX_SCALE and must handle rotation or shear at GX_GENERAL.
#define GX_IDENTITY 0L
#define GX_OFFSET 1L
#define GX_SCALE 2L
#define GX_GENERAL 3L

// Fonts and strings.
typedef struct _GLYPHBITS {
  // Offset from the glyph's origin on the baseline to the bitmap's upper-left pixel. y grows
  // downwards, so it is normally negative for glyphs that rise above the baseline.
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  // Start of the glyph's pixels, extending past the declared single byte. Rows are padded to whole
  // bytes and not to four as in a SURFOBJ: a 12 by 16 glyph at one bit per pixel takes 2 * 16 = 32
  // bytes.
  BYTE aj[1];
} GLYPHBITS;

typedef union _GLYPHDEF {
  // Carries no tag of its own: pgb is valid when bitmaps were requested and ppo when outlines
  // were.
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
} GLYPHDEF;

typedef struct _GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF* pgdf;
  POINTL ptl;
} GLYPHPOS, *PGLYPHPOS;

typedef struct _GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  // Advance and ink extents in FIX units, while rclInk below is in whole pixels; convert before
  // combining them.
  FIX fxD;
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
} GLYPHDATA;

typedef struct _FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  // Logical resolution the font was realized for, in pixels per inch.
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  // Private slot for a driver that consumes the font, for instance to track what it has
  // downloaded. pvProducer is the counterpart for the driver that supplies the font.
  PVOID pvConsumer;
  PVOID pvProducer;
} FONTOBJ;

typedef struct _STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  // When nonzero, the glyphs advance by this fixed amount and just the first position is filled
  // in. A start of x = 100 with an increment of 8 puts the fourth glyph at 124. When zero, each
  // GLYPHPOS has its own position.
  ULONG ulCharInc;
  RECTL rclBkGround;
  // The complete glyph array, or null when the string has to be fetched in batches through
  // STROBJ_bEnum. Check for null before walking it.
  GLYPHPOS* pgp;
  LPWSTR pwszOrg;
} STROBJ;

typedef struct _FONTINFO {
  ULONG cjThis;
  FLONG flCaps;
  ULONG cGlyphsSupported;
  ULONG cjMaxGlyph1;
  ULONG cjMaxGlyph4;
  ULONG cjMaxGlyph8;
  ULONG cjMaxGlyph32;
} FONTINFO, *PFONTINFO;

typedef struct _WCRUN {
  // First character of a run of consecutive codes. With wcLow 0x41 and cGlyphs 26 the run covers
  // 0x41 to 0x5A, and the handle for 0x43 is phg[2].
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH* phg;
} WCRUN, *PWCRUN;

typedef struct _FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  // First of cRuns runs. With 8-byte pointers a run takes 16 bytes and the header another 16, so a
  // set of three runs needs 64 bytes before its handle arrays.
  WCRUN awcrun[1];
} FD_GLYPHSET, *PFD_GLYPHSET;

#define GS_UNICODE_HANDLES 0x00000001
#define GS_8BIT_HANDLES 0x00000002
#define GS_16BIT_HANDLES 0x00000004

typedef struct _FD_GLYPHATTR {
  ULONG cjThis;
  ULONG cGlyphs;
  ULONG iMode;
  BYTE aGlyphAttr[1];
} FD_GLYPHATTR, *PFD_GLYPHATTR;

#define FO_ATTR_MODE_ROTATE 1

typedef struct _FD_KERNINGPAIR {
  WCHAR wcFirst;
  WCHAR wcSecond;
  // Signed adjustment in font design units; negative values pull the pair together. It has to be
  // scaled by the em size before use in device space.
  FWORD fwdKern;
} FD_KERNINGPAIR;

typedef struct _FD_DEVICEMETRICS {
  FLONG flRealizedType;
  POINTE pteBase;
  POINTE pteSide;
  LONG lD;
  FIX fxMaxAscender;
  FIX fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeout;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
} FD_DEVICEMETRICS, *PFD_DEVICEMETRICS;

typedef struct _FONTDIFF {
  BYTE jReserved1;
  BYTE jReserved2;
  BYTE jReserved3;
  BYTE bWeight;
  USHORT usWinWeight;
  FSHORT fsSelection;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  POINTL ptlCaret;
} FONTDIFF;

typedef struct _FONTSIM {
  // Byte offsets from the start of this FONTSIM to a FONTDIFF for each simulated style. Zero means
  // that simulation is not offered.
  PTRDIFF dpBold;
  PTRDIFF dpItalic;
  PTRDIFF dpBoldItalic;
} FONTSIM;

typedef struct _IFIEXTRA {
  ULONG ulIdentifier;
  PTRDIFF dpFontSig;
  ULONG cig;
  PTRDIFF dpDesignVector;
  PTRDIFF dpAxesInfoW;
  ULONG aulReserved[1];
} IFIEXTRA, *PIFIEXTRA;

typedef struct _IFIMETRICS {
  ULONG cjThis;
  // Size of an IFIEXTRA placed directly after this structure, or zero if there is none. Check it
  // before reading beyond IFIMETRICS.
  ULONG cjIfiExtra;
  // Like the other dp fields here, a byte offset from the start of this IFIMETRICS, which lets the
  // block be moved as a whole without fixing up pointers. Copying just sizeof(IFIMETRICS) would
  // leave the offsets pointing outside the copy.
  PTRDIFF dpwszFamilyName;
  PTRDIFF dpwszStyleName;
  PTRDIFF dpwszFaceName;
  PTRDIFF dpwszUniqueName;
  PTRDIFF dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  PTRDIFF dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  // The design grid that the fwd measurements refer to. An ascender of 1536 on a 2048-unit em is
  // 75 pixels when the em is 100 pixels.
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
  PVOID Align;  // keeps the record 8-byte aligned on 64-bit Windows
} IFIMETRICS, *PIFIMETRICS;

#define FO_TYPE_RASTER RASTER_FONTTYPE
#define FO_TYPE_DEVICE DEVICE_FONTTYPE
#define FO_TYPE_TRUETYPE TRUETYPE_FONTTYPE
#define FO_TYPE_OPENTYPE 0x00010000
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_GRAY16 0x00010000
#define FO_NOGRAY16 0x00020000
#define FO_NOHINTS 0x00040000
#define FO_NO_CHOICE 0x00080000
#define FO_CFF 0x00100000
#define FO_POSTSCRIPT 0x00200000
#define FO_MULTIPLEMASTER 0x00400000
#define FO_VERT_FACE 0x00800000
#define FO_DBCS_FONT 0x01000000
#define FO_NOCLEARTYPE 0x02000000
// Mode arguments for FONTOBJ_cGetGlyphs, choosing handles alone, bitmaps or outlines. They are not
// flFontType bits, despite the shared prefix.
#define FO_HGLYPHS 0L
#define FO_GLYPHBITS 1L
#define FO_PATHOBJ 2L
#define FO_DEVICE_FONT 1L
#define FO_OUTLINE_CAPABLE 2L

// Bits for STROBJ.flAccel, hints about glyph placement. SO_GLYPHINDEX_TEXTOUT also changes how the
// original string reads: its elements are then glyph indices and not characters.
#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080
#define SO_GLYPHINDEX_TEXTOUT 0x00000100
#define SO_ESC_NOT_ORIENT 0x00000200
#define SO_DXDY 0x00000400
#define SO_CHARACTER_EXTRA 0x00000800
#define SO_BREAK_EXTRA 0x00001000

#define QFD_GLYPHANDBITMAP 1L
#define QFD_GLYPHANDOUTLINE 2L
#define QFD_MAXEXTENTS 3L
#define QFD_TT_GLYPHANDBITMAP 4L
#define QFD_TT_GRAY1_BITMAP 5L
#define QFD_TT_GRAY2_BITMAP 6L
#define QFD_TT_GRAY4_BITMAP 8L
#define QFD_TT_GRAY8_BITMAP 9L
#define QFD_TT_MONO_BITMAP QFD_TT_GRAY1_BITMAP
#define QFF_DESCRIPTION 1L
#define QFF_NUMFACES 2L
// Values for the iMode argument of DrvQueryFontTree. They decide what type the returned pointer
// has, for example FD_GLYPHSET for QFT_GLYPHSET and an FD_KERNINGPAIR array for QFT_KERNPAIRS.
#define QFT_LIGATURES 1L
#define QFT_KERNPAIRS 2L
#define QFT_GLYPHSET 3L
#define QAW_GETWIDTHS 0
#define QAW_GETEASYWIDTHS 1

#define FM_INFO_TECH_TRUETYPE 0x00000001
#define FM_INFO_TECH_BITMAP 0x00000002
#define FM_INFO_TECH_STROKE 0x00000004
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x00000008
#define FM_INFO_ARB_XFORMS 0x00000010
#define FM_INFO_1BPP 0x00000020
#define FM_INFO_4BPP 0x00000040
#define FM_INFO_8BPP 0x00000080
#define FM_INFO_16BPP 0x00000100
#define FM_INFO_24BPP 0x00000200
#define FM_INFO_32BPP 0x00000400
#define FM_INFO_INTEGER_WIDTH 0x00000800
#define FM_INFO_CONSTANT_WIDTH 0x00001000
#define FM_INFO_NOT_CONTIGUOUS 0x00002000
#define FM_INFO_TECH_MM 0x00004000
#define FM_INFO_RETURNS_OUTLINES 0x00008000
#define FM_INFO_RETURNS_STROKES 0x00010000
#define FM_INFO_RETURNS_BITMAPS 0x00020000
#define FM_INFO_DSIG 0x00040000
#define FM_INFO_RIGHT_HANDED 0x00080000
#define FM_INFO_INTEGRAL_SCALING 0x00100000
#define FM_INFO_90DEGREE_ROTATIONS 0x00200000
#define FM_INFO_OPTICALLY_FIXED_PITCH 0x00400000
#define FM_INFO_DO_NOT_ENUMERATE 0x00800000
#define FM_INFO_ISOTROPIC_SCALING_ONLY 0x01000000
#define FM_INFO_ANISOTROPIC_SCALING_ONLY 0x02000000
#define FM_INFO_TECH_CFF 0x04000000
#define FM_INFO_FAMILY_EQUIV 0x08000000
#define FM_INFO_DBCS_FIXED_PITCH 0x10000000
#define FM_INFO_NONNEGATIVE_AC 0x20000000
#define FM_INFO_IGNORE_TC_RA_ABLE 0x40000000
#define FM_INFO_TECH_TYPE1 0x80000000

// Embedding rights for fsType, whereas the FM_SEL_ values further down belong to fsSelection. Both
// fields are USHORT and the values overlap, so mixing them up compiles without complaint.
#define FM_TYPE_LICENSED 0x0002
#define FM_NO_EMBEDDING FM_TYPE_LICENSED
#define FM_READONLY_EMBED 0x0004
#define FM_EDITABLE_EMBED 0x0008
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE 0x0004
#define FM_SEL_OUTLINED 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020
#define FM_SEL_REGULAR 0x0040

#define FL_ZERO_MEMORY 0x00000001
#define FL_NONPAGED_MEMORY 0x00000002

// Engine services.
extern "C" {
// Creates a surface whose drawing is the driver's job. It must be tied to its device with
// EngAssociateSurface before DrvEnableSurface returns it, and it is released with
// EngDeleteSurface.
HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
// lWidth is the row stride in bytes and not the width in pixels, which comes from sizl. With a
// null pvBits the engine supplies the pixel memory; otherwise the caller's buffer must outlive the
// bitmap. The handle is cast to HSURF for the surface calls.
HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
BOOL APIENTRY EngDeleteSurface(HSURF hsurf);
// Turns a handle into a SURFOBJ that can be read. Each successful lock needs an EngUnlockSurface,
// and the pointer must not be used after that.
SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf);
VOID APIENTRY EngUnlockSurface(SURFOBJ* pso);
BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);
HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                   FLONG flBlue);
BOOL APIENTRY EngDeletePalette(HPALETTE hpal);

BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4);
BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc);

PATHOBJ* APIENTRY EngCreatePath(VOID);
VOID APIENTRY EngDeletePath(PATHOBJ* ppo);
CLIPOBJ* APIENTRY EngCreateClip(VOID);
VOID APIENTRY EngDeleteClip(CLIPOBJ* pco);

// Allocates from the engine's heap, cleared if FL_ZERO_MEMORY is given. Test the result for null,
// and pair it with EngFreeMem; memory from EngAllocUserMem goes to EngFreeUserMem instead.
PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag);
VOID APIENTRY EngFreeMem(PVOID Mem);
PVOID APIENTRY EngAllocUserMem(SIZE_T cj, ULONG tag);
VOID APIENTRY EngFreeUserMem(PVOID pv);
// Computes a * b / c with a wide intermediate. For 100000 * 100000 / 50000 the result 200000 fits
// in an INT although the product does not.
INT APIENTRY EngMulDiv(INT a, INT b, INT c);

HSEMAPHORE APIENTRY EngCreateSemaphore(VOID);
VOID APIENTRY EngAcquireSemaphore(HSEMAPHORE hsem);
VOID APIENTRY EngReleaseSemaphore(HSEMAPHORE hsem);
VOID APIENTRY EngDeleteSemaphore(HSEMAPHORE hsem);

BOOL APIENTRY EngCheckAbort(SURFOBJ* pso);

VOID APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage);
// Both sizes are in bytes, so room for 10 UTF-16 units is 20 and not 10. The conversion works on
// counted strings and adds no terminator of its own.
VOID APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                     PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                     ULONG BytesInMultiByteString);
VOID APIENTRY EngUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                     PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                     ULONG BytesInUnicodeString);
FD_GLYPHSET* APIENTRY EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars);

BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
// Returns a Win32 error code, so zero is success, the reverse of EngWritePrinter's BOOL. If the
// buffer is too small, pcbNeeded tells the size for a second call.
DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                 LPDWORD pcbNeeded);
DWORD APIENTRY EngSetPrinterData(HANDLE hPrinter, LPWSTR pType, DWORD dwType, LPBYTE lpbPrinterData,
                                 DWORD cjPrinterData);
LPWSTR APIENTRY EngGetPrinterDataFileName(HDEV hdev);
LPWSTR APIENTRY EngGetDriverName(HDEV hdev);
// First step of reading a module's data: load it, then map it or find a resource in it, then call
// EngFreeModule. Pointers obtained from the module must not be used after it is freed.
HANDLE APIENTRY EngLoadModule(LPWSTR pwsz);
PVOID APIENTRY EngMapModule(HANDLE h, PULONG pSize);
VOID APIENTRY EngFreeModule(HANDLE h);
PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);

// Object services.
ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// Fills pul with an ENUMRECTS of at most cj bytes and returns TRUE while more remain. The batch
// delivered along with FALSE still counts, so process it before testing the result. A batch may
// also hold zero rectangles while more follow.
BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
PATHOBJ* APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ* pco);

VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo);
// Same loop shape as CLIPOBJ_bEnum: the record is valid even when the result is FALSE, which just
// means it is the last. Call PATHOBJ_vEnumStart first to walk the path again from its beginning.
BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx);

VOID APIENTRY STROBJ_vEnumStart(STROBJ* pstro);
BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);
BOOL APIENTRY STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);
DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ* pstro);

// For bitmap and outline modes each slot of ppvGlyph receives a GLYPHDATA pointer, whose gdf
// member matches the requested mode. The data belongs to the font object, so copy what has to be
// kept.
ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
IFIMETRICS* APIENTRY FONTOBJ_pifi(FONTOBJ* pfo);
XFORMOBJ* APIENTRY FONTOBJ_pxoGetXform(FONTOBJ* pfo);
PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile);
// Call once with a null phg to learn the count, then again with an array of that many handles.
ULONG APIENTRY FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg);
PFD_GLYPHATTR APIENTRY FONTOBJ_pQueryGlyphAttrs(FONTOBJ* pfo, ULONG iMode);
FD_GLYPHSET* APIENTRY FONTOBJ_pfdg(FONTOBJ* pfo);

ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);

ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);
ULONG* APIENTRY XLATEOBJ_piVector(XLATEOBJ* pxlo);

// For use inside DrvRealizeBrush, to get cj bytes for the realized brush. The engine owns that
// memory and frees it together with the brush, so the driver must not free it.
PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo);
}  // extern "C"

// DrvRealizeBrush's iHatch: a hatch style below this number, a pattern at it.
#define HS_DDI_MAX 6

// Driver entry points the engine calls through the DRVFN table.
typedef BOOL(APIENTRY* PFN_DrvRealizeBrush)(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern,
                                            SURFOBJ* psoMask, XLATEOBJ* pxlo, ULONG iHatch);
// The bootstrap call, which has no INDEX_ number because it is the one that delivers the table. cj
// is the size of the DRVENABLEDATA buffer and bounds what the driver may write there.
typedef BOOL(APIENTRY* PFN_DrvEnableDriver)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
// Device fonts: DrvQueryFont with iFace 0 answers the number of faces.
typedef PIFIMETRICS(APIENTRY* PFN_DrvQueryFont)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid);
typedef PVOID(APIENTRY* PFN_DrvQueryFontTree)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode,
                                              ULONG_PTR* pid);
typedef BOOL(APIENTRY* PFN_DrvQueryAdvanceWidths)(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg,
                                                  PVOID pvWidths, ULONG cGlyphs);
// Releases what DrvQueryFont or DrvQueryFontTree returned. id is the value the driver stored
// through pid in that call, so the caller has to keep the pair together.
typedef VOID(APIENTRY* PFN_DrvFree)(PVOID pv, ULONG_PTR id);
typedef BOOL(APIENTRY* PFN_DrvQueryDriverInfo)(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);
typedef ULONG(APIENTRY* PFN_DrvEscape)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                                       PVOID pvOut);
// pdevcaps is a GDIINFO in disguise, limited to cjCaps bytes, and pdi is limited to cjDevInfo. The
// returned DHPDEV is passed back in later calls; null means the device could not be enabled.
typedef DHPDEV(APIENTRY* PFN_DrvEnablePDEV)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat,
                                            HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                                            ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName,
                                            HANDLE hDriver);
// Hands the driver the engine's final handle for the device. It comes after DrvEnablePDEV and
// before DrvEnableSurface, which needs that handle for EngAssociateSurface.
typedef VOID(APIENTRY* PFN_DrvCompletePDEV)(DHPDEV dhpdev, HDEV hdev);
typedef VOID(APIENTRY* PFN_DrvDisablePDEV)(DHPDEV dhpdev);
typedef HSURF(APIENTRY* PFN_DrvEnableSurface)(DHPDEV dhpdev);
typedef VOID(APIENTRY* PFN_DrvDisableSurface)(DHPDEV dhpdev);
typedef VOID(APIENTRY* PFN_DrvDisableDriver)(VOID);
// Lets the driver carry state from the old device to the new one when settings change within a
// document, so that the job continues instead of starting afresh.
typedef BOOL(APIENTRY* PFN_DrvResetPDEV)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
typedef BOOL(APIENTRY* PFN_DrvStartDoc)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
typedef BOOL(APIENTRY* PFN_DrvEndDoc)(SURFOBJ* pso, FLONG fl);
// Pages are bracketed by this call and DrvSendPage, and the whole job by DrvStartDoc and
// DrvEndDoc. Drawing for a page falls between the first two.
typedef BOOL(APIENTRY* PFN_DrvStartPage)(SURFOBJ* pso);
typedef BOOL(APIENTRY* PFN_DrvSendPage)(SURFOBJ* pso);
// rop4 holds two ternary operations: the low byte applies where the mask is set and the next byte
// where it is clear. A plain copy uses 0xCC for both, giving 0xCCCC. The parameters match
// EngBitBlt, so a driver can forward the call unchanged.
typedef BOOL(APIENTRY* PFN_DrvBitBlt)(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                      XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask,
                                      BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
typedef BOOL(APIENTRY* PFN_DrvCopyBits)(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                        RECTL* prclDest, POINTL* pptlSrc);

// Drawing entry points a printer device context calls when the surface hooks
// them, and the engine's own versions it falls back to.
#define FP_ALTERNATEMODE 1L
// Fill rule passed in flOptions: winding counts signed crossings, while alternate fills where the
// crossing count is odd. Two nested squares drawn in the same direction leave a hole with
// alternate and none with winding.
#define FP_WINDINGMODE 2L

typedef BOOL(APIENTRY* PFN_DrvStrokePath)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                          BRUSHOBJ* pbo, POINTL* pptlBrushOrg, LINEATTRS* plineattrs,
                                          MIX mix);
typedef BOOL(APIENTRY* PFN_DrvFillPath)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo,
                                        POINTL* pptlBrushOrg, MIX mix, FLONG flOptions);
typedef BOOL(APIENTRY* PFN_DrvStrokeAndFillPath)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                                 BRUSHOBJ* pboStroke, LINEATTRS* plineattrs,
                                                 BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                                 FLONG flOptions);
// prclExtra lists additional rectangles, such as underlines, to be drawn in the foreground brush
// and ends with an empty one. A null prclOpaque means the background is left untouched.
typedef BOOL(APIENTRY* PFN_DrvTextOut)(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco,
                                       RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
                                       BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
// prclDest may have its edges reversed to ask for a mirrored image, so a width computed as right
// minus left can be negative; prclSrc is kept in order.
typedef BOOL(APIENTRY* PFN_DrvStretchBlt)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                          XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg,
                                          RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
typedef BOOL(APIENTRY* PFN_DrvStretchBltROP)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                             XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg,
                                             RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode,
                                             BRUSHOBJ* pbo, DWORD rop4);

extern "C" {
// Takes the same parameters in the same order as PFN_DrvStrokePath, so either one fits in the same
// pointer. The EngFillPath declaration pairs with PFN_DrvFillPath in the same way, and the two
// must change together.
BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                          MIX mix, FLONG flOptions);
}  // extern "C"
