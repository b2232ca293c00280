// The page's colour collector: counts the distinct colours drawn on a page up
// to a small capacity, so that a colour page's code can carry how many there
// were. The record is stored whole with a recorded page, so its layout is
// fixed.
#pragma once

#include <windows.h>

#include <cstddef>

// Counting modes.
enum : DWORD {
  CLR_COLLECT_IGNORE_WHITE = 0,  // white is not counted
  CLR_COLLECT_ALL = 1,           // every colour counts
  CLR_COLLECT_GRAY_AS_BLACK = 2, // white is not counted, every gray counts as black
};

constexpr WORD CLR_COLLECTOR_SLOTS = 16;
constexpr WORD CLR_COLLECTOR_MAX_CAPACITY = 15;
// A free slot holds white.
constexpr DWORD CLR_COLLECTOR_FREE_SLOT = 0xFFFFFF;

struct ColorCollector {
  DWORD enabled;                      // 1 while the collector counts
  WORD count;                         // distinct colours so far
  WORD capacity;                      // 0..15; one more colour switches the collector off
  DWORD mode;                         // CLR_COLLECT_*
  DWORD slots[CLR_COLLECTOR_SLOTS];   // 24-bit colours, CLR_COLLECTOR_FREE_SLOT when free
};

static_assert(sizeof(ColorCollector) == 76);
static_assert(offsetof(ColorCollector, enabled) == 0);
static_assert(offsetof(ColorCollector, count) == 4);
static_assert(offsetof(ColorCollector, capacity) == 6);
static_assert(offsetof(ColorCollector, mode) == 8);
static_assert(offsetof(ColorCollector, slots) == 12);

// Resets `collector` (written): on when `enable` is not 0, count 0, the given
// capacity and mode, every slot free. 0, or -1 for a null collector or a
// capacity outside 0..15 (the collector is then left as it was).
INT CLR_InitColorCollector(ColorCollector* collector, INT enable, INT capacity, DWORD mode);

// Switches `collector` (written) off; what it counted stays. 0, or -1 for null.
INT CLR_DisableColorCollector(ColorCollector* collector);

// Counts one 24-bit colour in `collector` (read and written) by its mode: mode
// 0 ignores white, mode 2 ignores white and counts a colour of three equal
// bytes as black, mode 1 takes every colour. A colour already held is
// ignored; one more than the capacity switches the collector off without
// storing it. A disabled collector ignores everything. 0, or -1 for a null
// collector or an unknown mode.
INT CLR_AddColor(ColorCollector* collector, DWORD color);

// Feeds the distinct colours of an image to `collector` until it switches off.
// `pixels` (read) holds `rows` rows of `width` pixels of `bits` bits (1, 4, 8
// indexed, 24 direct), each row on its own byte boundary. With `colorFlag` 1 a
// palette entry and a direct pixel are three bytes, with 0 one gray byte.
// `palette` (read) holds `entries` entries; an index at or past the count is
// black. Answers the OR of the CLR_AddColor results, -1 for bad arguments.
INT CLR_CollectImageColors(ColorCollector* collector, const BYTE* pixels, DWORD width, DWORD rows, DWORD bits,
                           INT colorFlag, const BYTE* palette, DWORD entries);

// One row of indexed pixels each, as CLR_CollectImageColors reads them; the
// 1-bit row stops once both entries were seen, the 4-bit row reads the high
// nibble first.
INT CLR_CollectRow1(ColorCollector* collector, const BYTE* row, DWORD width, INT colorFlag, const BYTE* palette,
                    DWORD entries);
INT CLR_CollectRow4(ColorCollector* collector, const BYTE* row, DWORD width, INT colorFlag, const BYTE* palette,
                    DWORD entries);
INT CLR_CollectRow8(ColorCollector* collector, const BYTE* row, DWORD width, INT colorFlag, const BYTE* palette,
                    DWORD entries);

// Adds the first count colours of `other` (read) to `collector` (written), one
// by one while `collector` stays on: the two collectors of one sheet merged.
// The OR of the results, -1 for nulls.
INT CLR_AddColorList(ColorCollector* collector, const ColorCollector* other);

// The page colour code to record: for code 2 (colour) with the collector still
// on, count * 16 + 2; otherwise the code itself. 0, or -1 for a null
// collector or output.
INT CLR_GetPageColorCode(const ColorCollector* collector, BYTE code, BYTE* out);
