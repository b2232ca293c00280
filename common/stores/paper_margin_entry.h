// Paper margins as stored: the 20-byte entry of "PaperMarginArray" and of the
// per-user "Paper Margin" values, and the two orders of a margin quadruple.
// Leaf code: no data-manager, spooler or registry call, so that the data
// manager can link it.
#pragma once

#include <windows.h>

#include <cstddef>

// Little-endian: u16 paper identifier (setting 1824), two zero bytes, four
// i32 margins in stored order.
struct PaperMarginEntry {
  WORD wPaperId;
  WORD wReserved;
  LONG alMargins[4];
};

static_assert(sizeof(PaperMarginEntry) == 20);
static_assert(offsetof(PaperMarginEntry, alMargins) == 4);

constexpr LONG USTORE_DEFAULT_MARGIN = 46;

// Results of the margin functions.
enum : INT {
  USTORE_MARGIN_OK = 1,
  USTORE_MARGIN_FAILED = -100,  // not found, or failed
  USTORE_MARGIN_MISSING = -2,
  USTORE_MARGIN_WRITE_FAILED = -3,
  USTORE_MARGIN_BAD = -5,       // an empty set, or a bad layout kind or direction
};

// Directions of USTORE_ConvertMargins.
enum : INT { USTORE_MARGINS_TO_STORED = 1, USTORE_MARGINS_TO_CALLER = 2 };

// Layout kinds: the device mode's orientation.
enum : INT { USTORE_LAYOUT_PORTRAIT = 1, USTORE_LAYOUT_LANDSCAPE = 2 };

// Converts a quadruple between stored order and the caller's order of a
// layout kind: kind 1 caller (s0, s1, s3, s2), kind 2 caller (s2, s3, s0, s1).
// Direction 1 reads pCaller and writes pStored, direction 2 the reverse. 1, or
// -5 for another kind or direction or a null quadruple.
INT USTORE_ConvertMargins(INT nDirection, INT nLayoutKind, LONG* pStored, LONG* pCaller);

// The default quadruple (46 four times) in stored order, and in the caller's
// order of a layout kind (1, or -5 for a bad kind).
INT USTORE_GetDefaultMargins(LONG* pStored);
INT USTORE_GetDefaultCallerMargins(LONG* pCaller, INT nLayoutKind);
