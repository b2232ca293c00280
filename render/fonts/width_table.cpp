// The width-table reader of a device font: the direct table for the record's
// single-byte codes, and the extended tables (pairs, ranges, ranges with
// arrays) for every other code. Every offset the record gives is checked
// against the block before it is read; one that falls outside clears the
// table's valid flag and leaves the widths it would give absent.
#include <windows.h>

#include "device_fonts.h"
#include "le_bytes.h"

namespace {

// True when `count` bytes at `offset` lie inside the table's limit.
bool Inside(const WidthTable* t, ULONGLONG offset, ULONGLONG count) {
  return offset + count <= t->limit;
}

// Reads a u16 at an offset known to be inside.
WORD WordAt(WidthTable* t, DWORD offset) {
  t->cursor = offset;
  return LE_ReadWord(t->base + offset);
}

// Opens one extended table: its offset (u16 at `field` of the extended
// header), its count at `countAt` and `entrySize` bytes per entry from
// `entriesAt`. A table that does not fit is dropped and clears the valid flag.
void OpenExtended(WidthTable* t, DWORD field, DWORD countAt, DWORD entriesAt, DWORD entrySize, DWORD* offset,
                  WORD* count) {
  *offset = 0;
  *count = 0;
  const DWORD at = WordAt(t, t->extendedOffset + field);
  if (at == 0) return;
  if (!Inside(t, at + static_cast<ULONGLONG>(countAt), 2)) {
    t->valid = 0;
    return;
  }
  const WORD n = WordAt(t, at + countAt);
  if (!Inside(t, at + static_cast<ULONGLONG>(entriesAt), static_cast<ULONGLONG>(n) * entrySize)) {
    t->valid = 0;
    return;
  }
  *offset = at + entriesAt;
  *count = n;
}

INT PairWidth(WidthTable* t, DWORD code) {
  INT low = 0;
  INT high = static_cast<INT>(t->pairCount) - 1;
  while (low <= high) {
    const INT middle = low + (high - low) / 2;
    const DWORD entry = t->pairOffset + static_cast<DWORD>(middle) * 4;
    const WORD found = WordAt(t, entry);
    if (found == code) return WordAt(t, entry + 2);
    if (found < code) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -1;
}

INT RangeWidth(WidthTable* t, DWORD code) {
  for (WORD i = 0; i < t->rangeCount; ++i) {
    const DWORD entry = t->rangeOffset + static_cast<DWORD>(i) * 6;
    if (code >= WordAt(t, entry) && code <= WordAt(t, entry + 2)) return WordAt(t, entry + 4);
  }
  return -1;
}

INT ArrayWidth(WidthTable* t, DWORD code) {
  for (WORD i = 0; i < t->arrayCount; ++i) {
    const DWORD entry = t->arrayOffset + static_cast<DWORD>(i) * 8;
    const WORD first = WordAt(t, entry);
    const WORD last = WordAt(t, entry + 2);
    if (code < first || code > last) continue;
    t->cursor = entry + 4;
    const DWORD widths = LE_ReadDword(t->base + entry + 4);
    const ULONGLONG at = static_cast<ULONGLONG>(widths) + 2ull * (code - first);
    if (!Inside(t, at, 2)) {
      t->valid = 0;
      return -1;
    }
    return WordAt(t, static_cast<DWORD>(at));
  }
  return -1;
}

}  // namespace

INT FONT_OpenWidthTable(const BYTE* block, WidthTable* table, DWORD limit) {
  if (block == nullptr || table == nullptr || limit < FONT_BLOCK_MIN_SIZE - FONT_BLOCK_BASE) return -1;
  *table = WidthTable{};
  table->base = block + FONT_BLOCK_BASE;
  table->limit = limit;
  table->valid = 1;
  table->firstCode = block[FONT_AT_FIRST_CODE];
  table->lastCode = block[FONT_AT_LAST_CODE];

  const DWORD direct = LE_ReadDword(block + FONT_AT_DIRECT_WIDTHS);
  if (direct != 0) {
    const ULONGLONG codes =
        table->lastCode >= table->firstCode ? table->lastCode - table->firstCode + 1ull : 0ull;
    if (Inside(table, direct, codes * 2)) {
      table->directOffset = direct;
    } else {
      table->valid = 0;
    }
  }

  const DWORD extended = LE_ReadWord(block + FONT_AT_EXTENDED_WIDTHS);
  if (extended != 0) {
    if (Inside(table, extended, FONT_EXT_HEADER_SIZE)) {
      table->extendedOffset = extended;
      OpenExtended(table, FONT_EXT_RANGES, 0, 2, 6, &table->rangeOffset, &table->rangeCount);
      OpenExtended(table, FONT_EXT_ARRAYS, 4, 6, 8, &table->arrayOffset, &table->arrayCount);
      OpenExtended(table, FONT_EXT_PAIRS, 0, 2, 4, &table->pairOffset, &table->pairCount);
    } else {
      table->valid = 0;
    }
  }
  return 0;
}

INT FONT_GetCharWidth(WidthTable* table, DWORD code) {
  if (table == nullptr || table->base == nullptr) return -1;
  if (code >= table->firstCode && code <= table->lastCode) {
    if (table->directOffset == 0) return -1;
    const WORD width = WordAt(table, table->directOffset + 2 * (code - table->firstCode));
    return (width & 0x8000) != 0 ? 0 : width;
  }
  if (table->extendedOffset == 0) return -1;
  INT width = PairWidth(table, code);
  if (width < 0) width = RangeWidth(table, code);
  if (width < 0) width = ArrayWidth(table, code);
  return width;
}
