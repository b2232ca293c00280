// Text output: the body of DrvTextOut. Each run of the engine's string object
// goes out as PCL XL text in one of three ways: a resident font of the
// printer, a downloaded TrueType font, or downloaded bitmap glyphs; with the
// character transform, the spacing arrays, the opaque background and the
// underline and strike-out rectangles around it.
#pragma once

#include <windows.h>

#include <winddi.h>

#include "fonts/font_download.h"

struct DeviceRecord;

// No device-font record.
constexpr WORD FONT_NO_RECORD = 0xFFFF;

// Setting that sends TrueType text as bitmap glyphs when it is not 0.
constexpr WORD FONT_SETTING_BITMAP_TRUETYPE = 1335;
// dmTTOption's value that asks for resident substitutes of TrueType faces.
constexpr SHORT FONT_TT_SUBSTITUTE_DEVICE = 3;

// What one run is sent with.
struct TextState {
  BYTE method;       // FONT_METHOD_*
  WORD recordIndex;  // 0-based FontRecordEntry, or FONT_NO_RECORD
  SHORT charAngle;   // degrees
  FLOAT xScale;
  FLOAT yScale;
  FLOAT shearX;
  FLOAT shearY;      // always 0
  FLOAT boldValue;
  BYTE vertical;     // 1 for a face beginning with "@": sub-mode and writing mode
  FLOAT charSize;    // device units
  FontNameRecord name;  // PCL XL font name (NUL-terminated) and symbol set
  WORD nameLength;      // bytes of the name SetFont writes
};

// The character transform of a font transform's linear part: angle, scales
// and shears as the printer takes them, before the character size is taken
// out of the y scale. Computed with the package's own single-precision
// functions below, so a turned font gets the same whole-degree angle on
// every system.
struct TextTransform {
  SHORT angle;
  FLOAT xScale;
  FLOAT yScale;
  FLOAT shearX;
};
TextTransform FONT_CharacterTransform(FLOAT m11, FLOAT m12, FLOAT m21, FLOAT m22);

// The single-precision functions of the transform: sine by its Taylor series
// to the 19th power, cosine through the sine, square root by Newton's
// iteration, arcsine through a ten-term continued fraction of the arctangent.
FLOAT FONT_Sine(FLOAT x);
FLOAT FONT_Cosine(FLOAT x);
FLOAT FONT_SquareRoot(FLOAT x);
FLOAT FONT_VectorLength(FLOAT a, FLOAT b);
FLOAT FONT_Arcsine(FLOAT x);
// The angle of the vector (a, b) in whole degrees, 0..359.
SHORT FONT_VectorAngle(FLOAT a, FLOAT b);

// Chooses how a string in a font is sent: *method (FONT_METHOD_*) and the
// device-font record (*record, FONT_NO_RECORD unless the method is
// FONT_METHOD_DEVICE). 0, or -1 for a device font outside the list or
// without a record, or a failed substitution. `pdev`, `pfo`, `pstro` read.
INT FONT_ChooseTextMethod(DeviceRecord* pdev, FONTOBJ* pfo, STROBJ* pstro, BYTE* method, WORD* record);

// Fills the state's font name, its length and symbol set for the method:
// the record's 16-byte PCL XL name, or the downloaded font's name. Bitmap
// glyphs are named with the state's size, angle and x scale, which then
// become 0 and 1.0 (the glyphs are rendered turned already). 0, or -1 for a
// record outside the list.
INT FONT_NameTextFont(DeviceRecord* pdev, FONTOBJ* pfo, STROBJ* pstro, BYTE method, WORD record,
                      IFIMETRICS* ifi, TextState* state);

// Whether every character of `text` (count units, read) prints in device-font
// record `record` when the font is not itself a device font: it converts to
// the ANSI code page without the default character and its code has a width
// in the record's width table. The record's widths are read once and kept
// on the device record's heap.
bool FONT_RecordCoversText(DeviceRecord* pdev, WORD record, const WCHAR* text, DWORD count);

// DrvTextOut. TRUE when everything was written; FALSE with
// ERROR_INVALID_PARAMETER for a missing surface, string, font or foreground
// brush, an opaque rectangle without its brush, or an invalid device record;
// FALSE after a failed write, download, allocation or colour conversion.
BOOL FONT_TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                  BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);

// Frees the kept record widths (the device-font lists are rebuilt or freed).
void FONT_FreeRecordWidths(DeviceRecord* pdev);
