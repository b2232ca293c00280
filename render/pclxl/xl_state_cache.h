// The renderer's copy of the printer's PCL XL graphics state. A state-setting
// emitter compares its values with this record and writes nothing when the
// printer already holds them. Values the renderer cannot vouch for are unknown
// values that never equal an argument, which forces the next setting out.
#pragma once

#include <windows.h>

struct DeviceRecord;
struct XlPageTransform;

// Source kinds of the brush and the pen.
enum : LONG {
  XL_SOURCE_NULL = 0,
  XL_SOURCE_GRAY = 1,
  XL_SOURCE_RGB = 2,
  XL_SOURCE_RASTER_PATTERN = 3,
  XL_SOURCE_UNKNOWN = 4,
};

// Clip states.
enum : LONG {
  XL_CLIP_PAGE = 0,
  XL_CLIP_RECTANGLE = 1,
  XL_CLIP_PATH = 2,
  XL_CLIP_UNKNOWN = 4,
};

constexpr DWORD XL_PALETTE_CACHE_SIZE = 768;
constexpr DWORD XL_PATTERN_CACHE_SIZE = 192;
constexpr DWORD XL_DASH_CACHE_ENTRIES = 20;
constexpr DWORD XL_FONT_NAME_CACHE_SIZE = 98;

// What the printer holds for the brush or for the pen.
struct XlSourceCache {
  LONG kind;               // XL_SOURCE_*
  BYTE patternColorSpace;  // colour space of the raster pattern
  BYTE patternPaletteDepth;
  SHORT patternPaletteLength;  // 0: the pattern has no palette
  BYTE patternPalette[XL_PALETTE_CACHE_SIZE];
  BYTE grayLevel;      // valid while kind is gray
  BYTE rgb[3];         // valid while kind is RGB
  WORD patternLength;  // 0 when the pattern was too long to keep
  BYTE patternData[XL_PATTERN_CACHE_SIZE];
};

struct XlGraphicsStateCache {
  BYTE colorSpace;
  BYTE paletteDepth;
  SHORT paletteLength;  // bytes of palette; 0 means no palette is in force
  BYTE palette[XL_PALETTE_CACHE_SIZE];
  XlSourceCache brush;
  XlSourceCache pen;
  LONG clipState;  // XL_CLIP_*
  BYTE clipMode;
  BYTE clipRegion;
  LONG clipRect[4];  // x1, y1, x2, y2 in device units as given, before narrowing
  BYTE fillMode;
  LONG miterLimit;       // whole-number limit; 65,535 while a real limit is in force
  FLOAT realMiterLimit;  // real limit; -1.0 while a whole-number limit is in force
  BYTE lineCap;
  BYTE lineJoin;
  LONG dashCount;  // 0 solid, 1..20 cached pattern, -1 unknown
  WORD dashEntries[XL_DASH_CACHE_ENTRIES];
  SHORT dashOffset;
  LONG penWidth;
  BYTE patternTxMode;
  BYTE sourceTxMode;
  SHORT rop3;
  DWORD fontStateForced;  // 1: font and character setters write unconditionally
  SHORT charAngle;
  FLOAT charScaleX;
  FLOAT charScaleY;
  FLOAT charShearX;
  FLOAT charShearY;
  FLOAT charBoldValue;
  BYTE charSubMode;
  BYTE writingMode;
  CHAR fontName[XL_FONT_NAME_CACHE_SIZE];  // zero-terminated
  FLOAT charSize;
  WORD symbolSet;
};

// Stores the unknown value in every field that has one, the font fields
// included (XL_ResetFontState). `pdev` is written.
void XL_MarkStateUnknown(DeviceRecord* pdev);

// Forces the font state: the next font and character setters write whatever
// their values. Called at page start and whenever downloaded fonts are removed.
void XL_ResetFontState(DeviceRecord* pdev);

// XL_MarkStateUnknown for the record that owns `context`.
void XL_ResetGraphicsState(XlPageTransform* context);

// Marks the state unknown and zeroes the cached page matrix, so that the next
// matrix and every later state setting are written. 0; -1 without a context.
INT XL_RestartPageTransform(XlPageTransform* context);

// On a device reset during a document: carries the downloaded-font list, this
// cache and the page-transform context from `oldPdev` (read) to `newPdev`
// (written). 1 when done or when no document is under way; 0 when the old
// record has no page-transform context or a record is missing.
INT XL_MoveStateToNewPdev(DeviceRecord* oldPdev, DeviceRecord* newPdev);
