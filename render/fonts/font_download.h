// Soft fonts sent to the printer on the current page: TrueType outlines from
// the engine's font file or bitmap glyphs rendered by the engine, with their
// headers, character records, the codes given to glyphs, and removal at the
// end of the page.
#pragma once

#include <windows.h>

#include <winddi.h>

#include "fonts/truetype_tables.h"

struct DeviceRecord;

// Bytes of a PCL XL font name.
constexpr DWORD FONT_NAME_BYTES = 94;
// Glyphs of the built-in glyph table.
constexpr WORD FONT_BUILTIN_GLYPHS = 1024;

// Text methods.
enum : BYTE {
  FONT_METHOD_DEVICE = 0,
  FONT_METHOD_TRUETYPE = 1,
  FONT_METHOD_BITMAP = 2,
};

// Symbol sets of the downloaded fonts.
constexpr WORD FONT_SYMBOL_SET_TRUETYPE = 590;
constexpr WORD FONT_SYMBOL_SET_BITMAP = 309;

// Model database property whose bit FONT_SHORT_HEADER_BIT selects the short
// TrueType header (and class 1 character records).
constexpr WORD FONT_PROPERTY_DOWNLOAD = 26;
constexpr DWORD FONT_SHORT_HEADER_BIT = 0x20000000;

// The name and method a run is sent under.
struct FontNameRecord {
  CHAR name[FONT_NAME_BYTES + 1];  // NUL-terminated
  BYTE method;                     // FONT_METHOD_TRUETYPE or FONT_METHOD_BITMAP
  WORD symbolSet;
  FLOAT charSize;  // bitmap glyphs: the character size in device units (bold growth)
};

// One font sent on the page (zero-filled global memory).
struct DownloadedFont {
  DownloadedFont* next;
  CHAR name[FONT_NAME_BYTES + 1];
  BYTE method;
  WORD glyphCount;
  WORD glyphs[FONT_BUILTIN_GLYPHS];  // glyph values in code order (built-in table)
  WORD* largeGlyphs;                 // the table of a font created large, else null
  BOOL large;
  DWORD capacity;
  WORD* codeOfGlyph;  // 65,536 entries: code + 1 of a glyph value, 0 when unknown
  BOOL shortHeader;   // class 1 character records
};

// Starts the page with no fonts.
void FONT_ResetDownloadState(DeviceRecord* pdev);

// Removes every font, least recently used first; the font state is forced
// once the list is empty. 0, or -1 when a removal cannot be written (the fonts
// not yet removed stay listed).
INT FONT_RemoveDownloadedFonts(DeviceRecord* pdev);

// Makes sure the named font is on the printer with room for a run of
// `runLength` glyphs, and at the head of the list. `tables` is read for
// TrueType fonts. 0 / -1.
INT FONT_EnsureFontDownloaded(DeviceRecord* pdev, BYTE method, DWORD runLength, const FontNameRecord* name,
                              const TrueTypeTables* tables);

// Sends the run's new glyphs of the named font (which FONT_EnsureFontDownloaded
// placed) and replaces each of `values` (the low 16 bits of the glyph handles)
// by its character code. `pfo` and `pgp` give bitmap glyphs. 0 / -1.
INT FONT_DownloadGlyphs(DeviceRecord* pdev, FONTOBJ* pfo, STROBJ* pstro, DWORD count, GLYPHPOS* pgp,
                        const FontNameRecord* name, const TrueTypeTables* tables, WORD* values);

// The TrueType header (font header bytes, segment and null segment) of a
// font; the caller frees it (GlobalFree). Null without memory.
BYTE* FONT_BuildTrueTypeHeader(const TrueTypeTables* tables, BOOL shortList, WORD characters, DWORD* size);

// The 24-byte bitmap font header.
void FONT_BuildBitmapHeader(WORD characters, WORD xResolution, WORD yResolution, BYTE header[24]);

// The names of the two kinds of soft font: the face's ANSI text cut at a
// character boundary so that its suffixes fit FONT_NAME_BYTES.
void FONT_NameTrueTypeFont(LPCWSTR face, USHORT fsSelection, FontNameRecord* name);
void FONT_NameBitmapFont(LPCWSTR face, FLOAT charSize, SHORT charAngle, FLOAT xScale, FLONG simulations,
                         FontNameRecord* name);

// Bold growth of a bitmap glyph before Windows XP, for a size s in hundredths
// of a point: the pixels added on each side.
struct FontBoldGrowth {
  LONG left, top, right, bottom;
};
FontBoldGrowth FONT_BoldGrowth(LONG size);
