// The TrueType table reader for soft-font download: directory, collection
// members, glyph ranges and composite components, every read bounds-checked.

#include "fonts/truetype_tables.h"

namespace {

// Tags a soft font may carry, as the four bytes of the table directory.
constexpr DWORD kFilterTags[TT_FILTERED_TABLES] = {
    TT_Tag('c', 'm', 'a', 'p'), TT_Tag('c', 'v', 't', ' '), TT_Tag('f', 'p', 'g', 'm'), TT_Tag('g', 'l', 'y', 'f'),
    TT_Tag('G', 'S', 'U', 'B'), TT_Tag('h', 'e', 'a', 'd'), TT_Tag('h', 'h', 'e', 'a'), TT_Tag('h', 'm', 't', 'x'),
    TT_Tag('l', 'o', 'c', 'a'), TT_Tag('m', 'a', 'x', 'p'), TT_Tag('m', 'o', 'r', 't'), TT_Tag('n', 'a', 'm', 'e'),
    TT_Tag('O', 'S', '/', '2'), TT_Tag('P', 'C', 'L', 'T'), TT_Tag('p', 'o', 's', 't'), TT_Tag('p', 'r', 'e', 'p'),
    TT_Tag('v', 'h', 'e', 'a'), TT_Tag('v', 'm', 't', 'x')};

constexpr DWORD kTagGlyf = TT_Tag('g', 'l', 'y', 'f');
constexpr DWORD kTagLoca = TT_Tag('l', 'o', 'c', 'a');
constexpr DWORD kTagHead = TT_Tag('h', 'e', 'a', 'd');
constexpr DWORD kTagHhea = TT_Tag('h', 'h', 'e', 'a');
constexpr DWORD kTagHmtx = TT_Tag('h', 'm', 't', 'x');
constexpr DWORD kTagMaxp = TT_Tag('m', 'a', 'x', 'p');
constexpr DWORD kTagName = TT_Tag('n', 'a', 'm', 'e');

// Composite glyph record flags.
constexpr WORD kArgsAreWords = 0x0001;
constexpr WORD kHaveScale = 0x0008;
constexpr WORD kMoreComponents = 0x0020;
constexpr WORD kHaveXYScale = 0x0040;
constexpr WORD kHaveTwoByTwo = 0x0080;

// Glyphs one composite walk can enter.
constexpr int kWalkGlyphs = 512;

// The second test subtracts because offset + length can wrap: offset 0xFFFFFFF0 with length 0x20
// sums to 0x10 and would pass. The first test keeps the subtraction from going below zero. An
// empty range at the very end fits.
bool TtInside(DWORD size, DWORD offset, DWORD length) {
  return offset <= size && length <= size - offset;
}

bool TtIsFiltered(DWORD tag) {
  for (DWORD t : kFilterTags) {
    if (t == tag) return true;
  }
  return false;
}

// A table of the directory at `at` (an offset table), or null. Only the
// directory is checked here.
const BYTE* TtFindInDirectory(const BYTE* file, DWORD size, DWORD at, DWORD tag, DWORD* length) {
  if (!TtInside(size, at, 12)) return nullptr;
  const DWORD count = TT_Be16(file + at + 4);
  // The check above proves that at + 12 does not wrap, and a 16-bit count keeps count * 16 well
  // within a DWORD.
  if (!TtInside(size, at + 12, count * 16)) return nullptr;
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* record = file + at + 12 + i * 16;
    if (TT_Be32(record) != tag) continue;
    const DWORD offset = TT_Be32(record + 8);
    *length = TT_Be32(record + 12);
    // Offsets count from the start of the file, even for a collection member. The first record
    // with the tag decides: if its range is bad, later duplicates are not tried, and `length` has
    // been written although null is returned.
    return TtInside(size, offset, *length) ? file + offset : nullptr;
  }
  return nullptr;
}

// Whether a member's name table holds a Windows full name equal to the face.
bool TtMemberNamed(const BYTE* file, DWORD size, DWORD at, LPCWSTR face) {
  DWORD length = 0;
  const BYTE* name = TtFindInDirectory(file, size, at, kTagName, &length);
  if (name == nullptr || length < 6) return false;
  const DWORD count = TT_Be16(name + 2);
  const DWORD storage = TT_Be16(name + 4);
  if (!TtInside(length, 6, count * 12)) return false;
  DWORD faceChars = 0;
  while (face[faceChars] != 0) ++faceChars;
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* record = name + 6 + i * 12;
    // Platform 3 is Windows and name ID 4 the full name; records of other platforms or names are
    // passed over.
    if (TT_Be16(record) != 3 || TT_Be16(record + 6) != 4) continue;
    const DWORD bytes = TT_Be16(record + 8);
    const DWORD offset = storage + TT_Be16(record + 10);
    // Names are stored as 16-bit units, so an odd byte count cannot be one. A bad record is
    // skipped and does not rule out the member, since a later one may still match.
    if (!TtInside(length, offset, bytes) || bytes % 2 != 0) continue;
    // The name is compared through a buffer of TT_FULL_NAME_CHARS characters:
    // a longer record never matches.
    const DWORD chars = bytes / 2;
    if (chars > TT_FULL_NAME_CHARS || chars != faceChars) continue;
    DWORD c = 0;
    while (c < chars && TT_Be16(name + offset + 2 * c) == face[c]) ++c;
    if (c == chars) return true;
  }
  return false;
}

}  // namespace

// The scan stops only at TT_TABLE_END, so the list must be terminated even while TT_ReadTables is
// still filling it.
const TrueTypeTable* TT_FindTable(const TrueTypeTables* tables, DWORD tag) {
  for (const TrueTypeTable* t = tables->tables; t->tag != TT_TABLE_END; ++t) {
    if (t->tag == tag) return t;
  }
  return nullptr;
}

DWORD TT_Checksum(const BYTE* data, DWORD length) {
  DWORD sum = 0;
  DWORD i = 0;
  for (; i + 4 <= length; i += 4) sum += TT_Be32(data + i);
  // One to three leftover bytes count as the high bytes of a zero-padded word: 00 00 00 01 80 00
  // gives 1 + 0x80000000 = 0x80000001.
  if (i < length) {
    BYTE last[4] = {0, 0, 0, 0};
    for (DWORD k = 0; i + k < length; ++k) last[k] = data[i + k];
    sum += TT_Be32(last);
  }
  return sum;
}

// Resolves the directory first, then keeps the filtered tables, then proves loca and hmtx long
// enough for the glyph count. TT_GlyphData and TT_GlyphMetrics index those two tables without
// length checks of their own and rely on a 0 from here.
INT TT_ReadTables(const BYTE* file, DWORD size, LPCWSTR face, TrueTypeTables* tables) {
  if (file == nullptr || tables == nullptr || size < 12) return -1;
  *tables = TrueTypeTables{};
  // The filter loop searches this list before anything is kept, and a zeroed tag would not stop
  // that search.
  tables->tables[0].tag = TT_TABLE_END;
  DWORD at = 0;
  DWORD version = TT_Be32(file);
  if (version == TT_TAG_COLLECTION) {
    if (face == nullptr) return -1;
    if (face[0] == '@') ++face;
    const DWORD members = TT_Be32(file + 8);
    // From 0x40000000 members on, the product would wrap to a small number. Passing `size` as the
    // length at offset 12 makes the check fail instead.
    if (!TtInside(size, 12, members <= 0x3FFFFFFF ? members * 4 : size)) return -1;
    bool found = false;
    for (DWORD m = 0; m < members && !found; ++m) {
      const DWORD member = TT_Be32(file + 12 + m * 4);
      if (TtMemberNamed(file, size, member, face)) {
        at = member;
        found = true;
      }
    }
    if (!found) return -1;
  }
  if (!TtInside(size, at, 12)) return -1;
  const DWORD count = TT_Be16(file + at + 4);
  if (!TtInside(size, at + 12, count * 16)) return -1;
  tables->sfntVersion = at != 0 || version == TT_TAG_COLLECTION ? TT_TAG_COLLECTION : TT_Be32(file + at);

  int kept = 0;
  // The array has one entry more than TT_FILTERED_TABLES, so the terminator still fits after the
  // last kept table.
  for (DWORD i = 0; i < count && kept < TT_FILTERED_TABLES; ++i) {
    const BYTE* record = file + at + 12 + i * 16;
    const DWORD tag = TT_Be32(record);
    // The first of duplicate tags wins. Tables outside the filter are dropped before their range
    // is looked at, so a bad one does not reject the font, while a bad range in a kept table does.
    if (!TtIsFiltered(tag) || TT_FindTable(tables, tag) != nullptr) continue;
    const DWORD offset = TT_Be32(record + 8);
    const DWORD length = TT_Be32(record + 12);
    if (!TtInside(size, offset, length)) return -1;
    tables->tables[kept] = {tag, file + offset, length};
    tables->tables[++kept].tag = TT_TABLE_END;
  }

  const TrueTypeTable* maxp = TT_FindTable(tables, kTagMaxp);
  const TrueTypeTable* hhea = TT_FindTable(tables, kTagHhea);
  const TrueTypeTable* head = TT_FindTable(tables, kTagHead);
  // The minimum lengths cover the fields read below: bytes 4-5 of maxp, 34-35 of hhea and 50-51 of
  // head.
  if (maxp == nullptr || maxp->length < 6 || hhea == nullptr || hhea->length < 36 || head == nullptr ||
      head->length < 54) {
    return -1;
  }
  tables->numGlyphs = TT_Be16(maxp->data + 4);
  tables->numberOfHMetrics = TT_Be16(hhea->data + 34);
  tables->indexToLocFormat = static_cast<SHORT>(TT_Be16(head->data + 50));

  // Glyph records need their outlines and metrics.
  const TrueTypeTable* loca = TT_FindTable(tables, kTagLoca);
  const TrueTypeTable* hmtx = TT_FindTable(tables, kTagHmtx);
  if (loca == nullptr || TT_FindTable(tables, kTagGlyf) == nullptr || hmtx == nullptr) return -1;
  const DWORD glyphs = tables->numGlyphs;
  const DWORD locaEntry = tables->indexToLocFormat == 0 ? 2 : 4;
  // A glyph ends where the next entry starts, so loca needs one entry more than there are glyphs:
  // 100 glyphs with short offsets take 202 bytes.
  if (loca->length / locaEntry < glyphs + 1) return -1;
  const DWORD longMetrics = tables->numberOfHMetrics;
  // Glyphs past the long metrics borrow the last long advance, so one must exist; more than
  // `glyphs` would make the subtraction below wrap.
  if (longMetrics < 1 || longMetrics > glyphs) return -1;
  // With 100 glyphs and 10 long metrics this asks for 40 + 180 = 220 bytes.
  if (hmtx->length < 4 * longMetrics + 2 * (glyphs - longMetrics)) return -1;
  return 0;
}

void TT_GlyphData(const TrueTypeTables* tables, WORD glyph, const BYTE** data, DWORD* length) {
  *data = nullptr;
  *length = 0;
  const TrueTypeTable* loca = TT_FindTable(tables, kTagLoca);
  const TrueTypeTable* glyf = TT_FindTable(tables, kTagGlyf);
  if (loca == nullptr || glyf == nullptr || glyph >= tables->numGlyphs) return;
  DWORD start = 0;
  DWORD end = 0;
  if (tables->indexToLocFormat == 0) {
    // Short entries hold half the byte offset, so a stored 50 means byte 100.
    start = 2 * static_cast<DWORD>(TT_Be16(loca->data + 2 * glyph));
    end = 2 * static_cast<DWORD>(TT_Be16(loca->data + 2 * glyph + 2));
  } else {
    start = TT_Be32(loca->data + 4 * glyph);
    end = TT_Be32(loca->data + 4 * glyph + 4);
  }
  if (end < start || end > glyf->length) return;
  *data = glyf->data + start;
  *length = end - start;
}

void TT_GlyphMetrics(const TrueTypeTables* tables, WORD glyph, WORD* advance, SHORT* bearing) {
  *advance = 0;
  *bearing = 0;
  const TrueTypeTable* hmtx = TT_FindTable(tables, kTagHmtx);
  const DWORD longMetrics = tables->numberOfHMetrics;
  if (hmtx == nullptr || longMetrics == 0 || glyph >= tables->numGlyphs) return;
  // Long entries are 4 bytes, advance then bearing; the remaining glyphs have a 2-byte bearing
  // each. For glyph 12 with 10 long metrics the bearing lies at 2 * (10 + 12) = 44, which is 40 +
  // 2 * 2.
  if (glyph < longMetrics) {
    *advance = TT_Be16(hmtx->data + 4 * glyph);
    *bearing = static_cast<SHORT>(TT_Be16(hmtx->data + 4 * glyph + 2));
    return;
  }
  *advance = TT_Be16(hmtx->data + 4 * (longMetrics - 1));
  *bearing = static_cast<SHORT>(TT_Be16(hmtx->data + 2 * (longMetrics + glyph)));
}

namespace {

struct TtWalk {
  const TrueTypeTables* tables;
  TT_ComponentVisitor visit;
  void* context;
  // Shared by all levels of the recursion, so a component used in several places is visited once
  // and a cycle ends.
  WORD entered[kWalkGlyphs];
  int enteredCount;
};

// False both for a glyph already entered and for a full list; the caller skips the component in
// either case.
bool TtEnter(TtWalk* walk, WORD glyph) {
  for (int i = 0; i < walk->enteredCount; ++i) {
    if (walk->entered[i] == glyph) return false;
  }
  if (walk->enteredCount == kWalkGlyphs) return false;
  walk->entered[walk->enteredCount++] = glyph;
  return true;
}

INT TtWalkGlyph(TtWalk* walk, WORD glyph, int depth) {
  const BYTE* data = nullptr;
  DWORD length = 0;
  TT_GlyphData(walk->tables, glyph, &data, &length);
  // A negative contour count after the length check marks a composite; simple and empty glyphs
  // have no components.
  if (length < 10 || static_cast<SHORT>(TT_Be16(data)) >= 0) return 0;
  DWORD at = 10;
  // Preset so that the first record is read; from then on each record's own flags tell whether
  // another follows.
  WORD flags = kMoreComponents;
  while ((flags & kMoreComponents) != 0) {
    if (length - at < 4) return 0;
    flags = TT_Be16(data + at);
    const WORD component = TT_Be16(data + at + 2);
    // Flags 0x0029 mean word arguments, one scale and more to come: 4 + 4 + 2 = 10 bytes.
    DWORD recordSize = 4 + ((flags & kArgsAreWords) != 0 ? 4 : 2);
    if ((flags & kHaveScale) != 0) {
      recordSize += 2;
    } else if ((flags & kHaveXYScale) != 0) {
      recordSize += 4;
    } else if ((flags & kHaveTwoByTwo) != 0) {
      recordSize += 8;
    }
    if (length - at < recordSize) return 0;  // a cut record ends the walk
    // Must come before the `continue` below, or a skipped component would be read again without
    // end.
    at += recordSize;
    if (component >= walk->tables->numGlyphs || !TtEnter(walk, component)) continue;
    if (const INT stop = walk->visit(walk->context, component)) return stop;
    // The starting glyph is at depth 0, so components found at depth 7 are still visited but not
    // opened.
    if (depth + 1 < TT_COMPONENT_DEPTH) {
      if (const INT stop = TtWalkGlyph(walk, component, depth + 1)) return stop;
    }
  }
  return 0;
}

}  // namespace

INT TT_WalkComponents(const TrueTypeTables* tables, WORD glyph, TT_ComponentVisitor visit, void* context) {
  TtWalk walk;
  walk.tables = tables;
  walk.visit = visit;
  walk.context = context;
  walk.enteredCount = 0;
  // Entering the starting glyph first keeps a composite that refers back to it from visiting it as
  // its own component.
  TtEnter(&walk, glyph);
  return TtWalkGlyph(&walk, glyph, 0);
}
