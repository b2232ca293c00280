// PCL XL operator emitters: one function per operator the renderer writes.
// Each writes its attributes (value, then identifier) and the operator tag, and
// any embedded data behind it. State setters first consult the graphics-state
// cache and write nothing when the printer already holds the values. Every
// emitter answers 0 (written or skipped) or -1 (a write failed).
#pragma once

#include <windows.h>

struct DeviceRecord;

// Bit that leaves an optional enumerated argument of XL_BeginPage out.
constexpr WORD XL_OMIT = 0x8000;

// Session, page and comments.
INT XL_BeginSession(DeviceRecord* pdev, WORD unitsX, WORD unitsY, BYTE measure, BYTE errorReport);
INT XL_EndSession(DeviceRecord* pdev);
// `mediaType` is zero-terminated; an empty text writes no MediaType. A media
// size with XL_OMIT selects the custom size in `customUnits`.
INT XL_BeginPage(DeviceRecord* pdev, BYTE orientation, WORD mediaSource, WORD mediaSize, FLOAT customWidth,
                 FLOAT customHeight, WORD customUnits, const CHAR* mediaType, WORD mediaDestination,
                 WORD simplexMode, WORD duplexMode, WORD duplexSide);
INT XL_EndPage(DeviceRecord* pdev, WORD copies);
INT XL_Comment(DeviceRecord* pdev, const CHAR* text);
INT XL_OpenDataSource(DeviceRecord* pdev, BYTE sourceType, BYTE dataOrg);
INT XL_CloseDataSource(DeviceRecord* pdev);
INT XL_WritePcComment(DeviceRecord* pdev, DWORD value);
INT XL_WriteSrComment(DeviceRecord* pdev, DWORD first, DWORD second);
INT XL_WriteCcComment(DeviceRecord* pdev);

// Page transform. Each leaves a cached clip other than the page unknown.
INT XL_SetPageDefaultCtm(DeviceRecord* pdev);
INT XL_SetPageOrigin(DeviceRecord* pdev, SHORT dx, SHORT dy);
INT XL_SetPageRotation(DeviceRecord* pdev, SHORT angle);
INT XL_SetPageScale(DeviceRecord* pdev, FLOAT sx, FLOAT sy);

// Graphics state.
INT XL_PopGS(DeviceRecord* pdev);
INT XL_PushGS(DeviceRecord* pdev);
INT XL_SetColorSpace(DeviceRecord* pdev, BYTE colorSpace);
INT XL_SetColorSpacePalette(DeviceRecord* pdev, BYTE colorSpace, BYTE paletteDepth, WORD paletteLength,
                            const BYTE* palette);
INT XL_SetBrushNull(DeviceRecord* pdev);
INT XL_SetBrushGray(DeviceRecord* pdev, BYTE gray);
INT XL_SetBrushRgb(DeviceRecord* pdev, BYTE r, BYTE g, BYTE b);
INT XL_SetBrushPattern(DeviceRecord* pdev, SHORT patternId, SHORT originX, SHORT originY, WORD destWidth,
                       WORD destHeight);
INT XL_SetPenNull(DeviceRecord* pdev);
INT XL_SetPenGray(DeviceRecord* pdev, BYTE gray);
INT XL_SetPenRgb(DeviceRecord* pdev, BYTE r, BYTE g, BYTE b);
INT XL_SetPenPattern(DeviceRecord* pdev, SHORT patternId, SHORT originX, SHORT originY, WORD destWidth,
                     WORD destHeight);

// A raster pattern as brush or pen source, with its colour space and palette.
struct XlRasterPattern {
  BYTE colorSpace;
  BYTE paletteDepth;
  WORD paletteLength;
  const BYTE* palette;
  BYTE colorMapping;
  BYTE colorDepth;
  WORD sourceWidth;
  WORD sourceHeight;
  WORD destWidth;
  WORD destHeight;
  SHORT patternId;
  BYTE persistence;
  BYTE compression;
  WORD padMultiple;
  DWORD dataLength;  // a 148 x 148 24-bit pattern already needs more than 16 bits
  const BYTE* data;
  SHORT originX;
  SHORT originY;
};
INT XL_SetBrushRasterPattern(DeviceRecord* pdev, const XlRasterPattern* pattern);
INT XL_SetPenRasterPattern(DeviceRecord* pdev, const XlRasterPattern* pattern);

INT XL_SetFillMode(DeviceRecord* pdev, BYTE mode);
INT XL_SetLineCap(DeviceRecord* pdev, BYTE cap);
INT XL_SetLineJoin(DeviceRecord* pdev, BYTE join);
INT XL_SetMiterLimit(DeviceRecord* pdev, WORD limit);
INT XL_SetMiterLimitReal(DeviceRecord* pdev, FLOAT limit);
INT XL_SetLineSolid(DeviceRecord* pdev);
INT XL_SetLineDash(DeviceRecord* pdev, WORD count, const WORD* entries, SHORT offset);
INT XL_SetPenWidth(DeviceRecord* pdev, WORD width);
INT XL_SetPatternTxMode(DeviceRecord* pdev, BYTE mode);
INT XL_SetSourceTxMode(DeviceRecord* pdev, BYTE mode);
INT XL_SetRop(DeviceRecord* pdev, BYTE rop3);
INT XL_SetClipReplace(DeviceRecord* pdev, BYTE region);
INT XL_SetClipRectangle(DeviceRecord* pdev, BYTE region, LONG x1, LONG y1, LONG x2, LONG y2);
INT XL_SetClipToPagePending(DeviceRecord* pdev);
INT XL_SetClipMode(DeviceRecord* pdev, BYTE mode);
INT XL_SetCursor(DeviceRecord* pdev, POINTL point);

// Paths.
INT XL_NewPath(DeviceRecord* pdev);
INT XL_CloseSubPath(DeviceRecord* pdev);
INT XL_PaintPath(DeviceRecord* pdev);
INT XL_LinePathTo(DeviceRecord* pdev, POINTL end);
// `count` points of `pointType` packed in `data` (2 bytes a point for types 0
// and 1, 4 bytes for 2 and 3); `relative` selects the relative operator.
INT XL_WriteLinePathData(DeviceRecord* pdev, WORD count, const BYTE* data, BYTE pointType, LONG relative);
INT XL_WriteBezierPathData(DeviceRecord* pdev, WORD count, const BYTE* data, BYTE pointType, LONG relative);
INT XL_Ellipse(DeviceRecord* pdev, LONG x1, LONG y1, LONG x2, LONG y2);
INT XL_Rectangle(DeviceRecord* pdev, LONG x1, LONG y1, LONG x2, LONG y2);

// Images and raster patterns.
INT XL_BeginImage(DeviceRecord* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth, WORD sourceHeight,
                  WORD destWidth, WORD destHeight);
INT XL_ReadImage(DeviceRecord* pdev, WORD startLine, WORD blockHeight, BYTE compression, WORD padMultiple,
                 DWORD byteLength);
INT XL_WriteImageData(DeviceRecord* pdev, DWORD length, const BYTE* bytes);
INT XL_EndImage(DeviceRecord* pdev);
INT XL_BeginRastPattern(DeviceRecord* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth,
                        WORD sourceHeight, WORD destWidth, WORD destHeight, SHORT patternId,
                        BYTE persistence);
INT XL_ReadRastPattern(DeviceRecord* pdev, WORD startLine, WORD blockHeight, BYTE compression,
                       WORD padMultiple, DWORD byteLength);
INT XL_ReadRastPatternData(DeviceRecord* pdev, WORD startLine, WORD blockHeight, BYTE compression,
                           WORD padMultiple, DWORD byteLength, const BYTE* bytes);

// Fonts and text.
INT XL_BeginFontHeader(DeviceRecord* pdev, WORD nameLength, const BYTE* name);
INT XL_ReadFontHeader(DeviceRecord* pdev, WORD length, const BYTE* header);
INT XL_EndFontHeader(DeviceRecord* pdev);
INT XL_BeginChar(DeviceRecord* pdev, WORD nameLength, const BYTE* name);
INT XL_ReadChar(DeviceRecord* pdev, WORD charCode, DWORD length, const BYTE* bytes);
INT XL_EndChar(DeviceRecord* pdev);
INT XL_RemoveFont(DeviceRecord* pdev, WORD nameLength, const BYTE* name);
// `name` is zero-terminated; `nameLength` bytes of it are written.
INT XL_SetFont(DeviceRecord* pdev, WORD nameLength, const CHAR* name, FLOAT charSize, WORD symbolSet);
INT XL_SetCharAngle(DeviceRecord* pdev, SHORT angle);
INT XL_SetCharScale(DeviceRecord* pdev, FLOAT sx, FLOAT sy);
INT XL_SetCharShear(DeviceRecord* pdev, FLOAT shx, FLOAT shy);
INT XL_SetCharBoldValue(DeviceRecord* pdev, FLOAT value);
INT XL_SetCharSubMode(DeviceRecord* pdev, WORD length, const BYTE* bytes);
INT XL_SetCharAttributes(DeviceRecord* pdev, BYTE writingMode);
INT XL_Text(DeviceRecord* pdev, WORD count, const WORD* codes, BOOL xSpacing, BOOL ySpacing,
            const SHORT* xSpacings, const SHORT* ySpacings);

// Streams. Names are zero-terminated.
INT XL_BeginStream(DeviceRecord* pdev, const CHAR* name);
INT XL_ReadStream(DeviceRecord* pdev, DWORD length);
INT XL_ExecStream(DeviceRecord* pdev, const CHAR* name);
