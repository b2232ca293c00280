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
