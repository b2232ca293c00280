// The renderer's resident fonts: the device-font attribute block of the model
// database, the lists built from it at enable, the width-table reader, and the
// engine's font queries answered from the lists.
#pragma once

#include <windows.h>

#include <winddi.h>

#include <cstddef>

struct DeviceRecord;

// ---- The attribute block of a device-font record --------------------------
// Offsets from the start of the block; values are little-endian. The offset
// fields count from block byte FONT_BLOCK_BASE.
enum : DWORD {
  FONT_BLOCK_BASE = 6,
  FONT_AT_ASPECT_Y = 10,
  FONT_AT_ASPECT_X = 12,
  FONT_AT_ASCENDER = 14,
  FONT_AT_DESCENDER_BASE = 16,
  FONT_AT_LINE_GAP_BASE = 18,
  FONT_AT_ITALIC = 20,
  FONT_AT_UNDERSCORED = 21,
  FONT_AT_STRUCK_OUT = 22,
  FONT_AT_WEIGHT = 23,
  FONT_AT_CHARSET = 25,
  FONT_AT_PITCH_FAMILY = 30,
  FONT_AT_AVERAGE_WIDTH = 31,
  FONT_AT_MAXIMUM_WIDTH = 33,
  FONT_AT_FIRST_CODE = 35,
  FONT_AT_LAST_CODE = 36,
  FONT_AT_DEFAULT_CHAR = 37,
  FONT_AT_BREAK_CHAR = 38,
  FONT_AT_NAMES = 45,           // u32 offset: face name, then family name (ANSI, NUL-ended)
  FONT_AT_METRICS = 59,         // u32 offset of the metrics block
  FONT_AT_DIRECT_WIDTHS = 63,   // u32 offset of one u16 per code first..last (0: none)
  FONT_AT_KERNING = 71,         // u32 offset: u16 count, then {code, code, i16 amount} (0: none)
  FONT_AT_FONT_ID = 79,         // u32 offset of the identifier as hexadecimal ANSI text
  FONT_AT_EXTENDED_WIDTHS = 83,  // u16 offset of the extended width tables (0: none)
  FONT_BLOCK_MIN_SIZE = 85,
};

// The metrics block: signed 16-bit values at these offsets.
enum : DWORD {
  FONT_METRICS_SIZE = 52,
  FONT_M_LOWEST_SIZE = 8,
  FONT_M_CAP_HEIGHT = 14,
  FONT_M_X_HEIGHT = 16,
  FONT_M_STRIKEOUT_BASE = 18,
  FONT_M_ITALIC_ANGLE = 22,
  FONT_M_SUPERSCRIPT_Y = 24,
  FONT_M_SUBSCRIPT_Y = 26,
  FONT_M_SUPERSCRIPT_SIZE = 28,
  FONT_M_SUBSCRIPT_SIZE = 30,
  FONT_M_UNDERSCORE_SIZE = 34,
  FONT_M_STRIKEOUT_SIZE = 46,
};

// The extended width tables: u16 offsets at these places after their start.
enum : DWORD {
  FONT_EXT_RANGES = 6,       // u16 count, then {first, last, width}
  FONT_EXT_ARRAYS = 10,      // at +4 a u16 count, from +6 {first, last, u32 offset of u16 widths}
  FONT_EXT_PAIRS = 14,       // u16 count, then {code, width} sorted by code
  FONT_EXT_HEADER_SIZE = 16,
};

// A width table opened over a record's attribute block.
struct WidthTable {
  const BYTE* base;  // block byte FONT_BLOCK_BASE; every offset counts from here
  DWORD limit;       // bytes readable from base
  DWORD cursor;      // last position read
  INT valid;         // cleared when an offset of the record falls outside the limit
  WORD firstCode;
  WORD lastCode;
  DWORD directOffset;  // 0: no direct table
  DWORD extendedOffset;
  DWORD rangeOffset;
  WORD rangeCount;
  DWORD arrayOffset;
  WORD arrayCount;
  DWORD pairOffset;
  WORD pairCount;
};

// One resident font as the engine sees it. One heap block: this header, then
// the IFIMETRICS with its strings and FONTSIM, the kerning pairs ended by a
// zero pair, and a copy of the record's attribute block.
struct DeviceFontEntry {
  DWORD version;  // FONT_ENTRY_VERSION
  DWORD totalSize;
  DWORD ifiOffset;
  DWORD ifiSize;
  DWORD kernOffset;  // 0 without kerning pairs
  DWORD kernSize;
  DWORD recordOffset;
  DWORD recordSize;
  DWORD fontId;
  BYTE metrics[FONT_METRICS_SIZE];
  INT hasWidthTable;
  WidthTable widths;  // over the record copy
  WORD charWidths[256];
};

constexpr DWORD FONT_ENTRY_VERSION = 0x10000;

// One device-font record, in record order: what substitution and text use.
struct FontRecordEntry {
  WCHAR faceName[33];  // at most 32 characters
  CHAR pclName[17];    // 16 blank-padded bytes and a NUL
  WORD symbolSet;
  DWORD fontId;
  BYTE pitchAndFamily;
  BYTE charset;
  WORD weight;
  BYTE italic;
};

// The parts of an entry.
IFIMETRICS* FONT_EntryIfi(DeviceFontEntry* entry);
FD_KERNINGPAIR* FONT_EntryKerning(DeviceFontEntry* entry);
const BYTE* FONT_EntryRecord(const DeviceFontEntry* entry);

// ---- Building the lists (at enable) ----------------------------------------
// Builds both lists on the record's heap and sets the device-font count: 1, or
// 0 (no records, no memory, a malformed record) with nothing left on the heap.
INT FONT_BuildDeviceFontList(DeviceRecord* pdev);

// Frees the lists the build made and clears the counts.
void FONT_FreeDeviceFontList(DeviceRecord* pdev);

// Makes one DeviceFontEntry on a heap from an attribute block (its size in
// bytes); null when the block is malformed or memory runs out.
DeviceFontEntry* FONT_BuildDeviceFontEntry(HANDLE heap, const BYTE* block, DWORD size);

// The 0-based index of the record whose font identifier is the given one, or -1.
INT FONT_FindRecordById(DeviceRecord* pdev, DWORD fontId);

// ---- Widths ----------------------------------------------------------------
// Opens the width table of an attribute block; limit = the block's size minus
// FONT_BLOCK_BASE. 0, or -1 when the block is too small to hold one.
INT FONT_OpenWidthTable(const BYTE* block, WidthTable* table, DWORD limit);
// The width of a code, or -1 when the table has none.
INT FONT_GetCharWidth(WidthTable* table, DWORD code);

// ---- Engine queries ----------------------------------------------------------
IFIMETRICS* FONT_QueryFont(DeviceRecord* pdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid);
PVOID FONT_QueryFontTree(DeviceRecord* pdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid);
LONG FONT_QueryFontData(DeviceRecord* pdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                        ULONG cjSize);
BOOL FONT_QueryAdvanceWidths(DeviceRecord* pdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                             ULONG cGlyphs);
// DrvGetGlyphMode's answer for every font: FO_GLYPHBITS.
ULONG FONT_ReturnOne();

// Fills DEVINFO's default font from settings 384 (a font identifier) and 385
// (its size in tenths of a point): 1, or 0 with the font unchanged.
INT FONT_FillDefaultLogFont(DeviceRecord* pdev, DEVINFO* devinfo);

// ---- Process-wide glyph sets ---------------------------------------------------
// Creates the glyph-set lock and the shared 256-code set; FALSE when either
// cannot be made.
BOOL FONT_InitGlyphSetCache();
// Frees both sets under the lock, then deletes the lock.
void FONT_FreeGlyphSetCache();
// The set of a font: the Shift-JIS set (built from the resource file on first
// use) for charset 0x80, else the shared set; null when it cannot be had.
FD_GLYPHSET* FONT_GetGlyphSet(BYTE charset);
// Builds a glyph set from the resource's bytes (size given); null when they
// are malformed or memory runs out. Freed with EngFreeMem.
FD_GLYPHSET* FONT_BuildGlyphSetFromResource(const BYTE* data, ULONG size);

// The glyph-set resource of the driver's resource file.
constexpr int FONT_GLYPHSET_RESOURCE_NAME = 6;
constexpr int FONT_GLYPHSET_RESOURCE_TYPE = 260;

// Reads the record at a 0-based index into a FontRecordEntry (its own PCL XL
// name and symbol set, or the defaults): 1, or 0 when it cannot be read.
INT FONT_ReadRecordEntry(DeviceRecord* pdev, INT index, FontRecordEntry* entry);
