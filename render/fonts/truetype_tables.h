// The TrueType font file the engine hands over, read for download: the table
// directory filtered to the tables a PCL XL soft font may carry, the counts
// the glyph records need, and each glyph's outline and horizontal metrics.
// Fonts embedded in documents reach this reader unchecked, so every table
// and every glyph range is checked against the file before it is used.
#pragma once

#include <windows.h>

// Tables kept from the directory, at most one per filtered tag.
constexpr int TT_FILTERED_TABLES = 18;
// The sfnt version written for a member taken from a collection: "ttcf".
constexpr DWORD TT_TAG_COLLECTION = 0x74746366;
// Characters of a collection member's full name that can match a face.
constexpr DWORD TT_FULL_NAME_CHARS = 67;
// Depth of nested composite glyphs whose components are sent.
constexpr int TT_COMPONENT_DEPTH = 8;
// Code of a component character record.
constexpr WORD TT_COMPONENT_CODE = 0xFFFF;

inline constexpr DWORD TT_Tag(char a, char b, char c, char d) {
  return (static_cast<DWORD>(static_cast<BYTE>(a)) << 24) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16) |
         (static_cast<DWORD>(static_cast<BYTE>(c)) << 8) | static_cast<DWORD>(static_cast<BYTE>(d));
}

inline WORD TT_Be16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }
inline DWORD TT_Be32(const BYTE* p) {
  return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) | p[3];
}
inline void TT_PutBe16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v >> 8);
  p[1] = static_cast<BYTE>(v);
}
inline void TT_PutBe32(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v >> 24);
  p[1] = static_cast<BYTE>(v >> 16);
  p[2] = static_cast<BYTE>(v >> 8);
  p[3] = static_cast<BYTE>(v);
}

struct TrueTypeTable {
  DWORD tag;  // TT_TABLE_END after the last
  const BYTE* data;
  DWORD length;
};
constexpr DWORD TT_TABLE_END = 0xFFFFFFFF;

struct TrueTypeTables {
  DWORD sfntVersion;  // TT_TAG_COLLECTION for a collection member
  TrueTypeTable tables[TT_FILTERED_TABLES + 1];
  WORD numGlyphs;
  WORD numberOfHMetrics;
  SHORT indexToLocFormat;  // 0 short offsets, otherwise long
};

// Reads a font file (or, for a collection, the member whose full name is the
// face, a leading "@" left out). 0, or -1 when the file or member cannot be
// read for download. `file` is read, `tables` written (pointers into file).
INT TT_ReadTables(const BYTE* file, DWORD size, LPCWSTR face, TrueTypeTables* tables);

// A kept table, or null.
const TrueTypeTable* TT_FindTable(const TrueTypeTables* tables, DWORD tag);

// The table's checksum: big-endian words over its length rounded up to 4.
DWORD TT_Checksum(const BYTE* data, DWORD length);

// A glyph's outline bytes from glyf through loca; an empty range for a glyph
// outside the font or whose range is not inside glyf.
void TT_GlyphData(const TrueTypeTables* tables, WORD glyph, const BYTE** data, DWORD* length);

// A glyph's advance width and left side bearing from hmtx.
void TT_GlyphMetrics(const TrueTypeTables* tables, WORD glyph, WORD* advance, SHORT* bearing);

// Calls `visit` for each component of a composite glyph, depth first, the
// components of nested composites after their own (to TT_COMPONENT_DEPTH
// levels, no glyph entered twice); stops at the first visit answering
// nonzero and answers that, else 0.
using TT_ComponentVisitor = INT (*)(void* context, WORD glyph);
INT TT_WalkComponents(const TrueTypeTables* tables, WORD glyph, TT_ComponentVisitor visit, void* context);
