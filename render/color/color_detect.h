// Page colour detection: whether drawn pixels hold colour, with the result
// kept in a per-document cell so that the conversion of the same object need
// not test its pixels again, and the page marked as colour at the first
// colour met while its mode is still automatic.
#pragma once

#include <windows.h>

struct ColorCollector;
struct DeviceRecord;

// Results of a test, and the values of the detection cell (0 before the
// first detection).
enum : INT {
  CLR_DETECT_COLOR = 1,      // a colour was found
  CLR_DETECT_GRAY = 2,       // every component triple is equal
  CLR_DETECT_NEAR_GRAY = 3,  // every triple lies within the near-gray tolerance
  CLR_DETECT_UNTESTED = 4,
};

// Tests.
enum : INT {
  CLR_TEST_STRICT = 1,
  CLR_TEST_NEAR_GRAY = 2,
};

// Image kinds handed to the detection.
enum : INT {
  CLR_IMAGE_DIRECT = 4,    // 24-bit pixels
  CLR_IMAGE_INDEXED = 11,  // 1-, 4- or 8-bit indices into a palette of 3-byte entries
};

// A zero-filled 32-bit cell stored in *slot (written). 0, -1 for a null slot,
// -2 without memory.
INT CLR_CreateDetectResult(INT** slot);
// Frees the cell and clears *slot (an empty slot is left). 0, -1 for null.
INT CLR_FreeDetectResult(INT** slot);

// 1 when the three components are equal or within the tolerance of their mean
// (5 below a mean of 192, 2 from there), else 0.
INT CLR_IsNearGray(BYTE c0, BYTE c1, BYTE c2);

// Tests `rows` rows of `width` 3-byte pixels (read; no row padding). Strict
// test: 2 or 1 at the first unequal pixel; near-gray test: 3 or 1; other
// tests 4.
INT CLR_TestRgbPixels(const BYTE* pixels, DWORD width, DWORD rows, INT test);

// Tests indexed pixels (read; rows of (width * bits + 7) / 8 bytes, bits 1, 4
// or 8, the most significant bits first) through `palette` (read, `entries`
// entries of 3 bytes). When every entry passes the test, no pixel is read.
// An index at or past the entry count is black. Answers as CLR_TestRgbPixels;
// 4 for other bits.
INT CLR_TestIndexedPixels(const BYTE* pixels, DWORD width, DWORD rows, const BYTE* palette, DWORD entries,
                          DWORD bits, INT test);

// The conversion's test of text and graphics colours: -1 for a null cell or
// pixels; 1 when `trustColor` is 1 and the cell (read) holds 1; 2 when it
// holds 2; otherwise the strict test of direct 24-bit pixels, -1 for any
// other kind.
INT CLR_QuickGrayTest(const INT* cell, const BYTE* pixels, DWORD width, DWORD rows, INT type, DWORD bits,
                      INT trustColor);

// Tests a drawn object's pixels unless the page's colour is decided, stores
// the result in `cell` (4 when nothing was tested), marks the page as colour
// at a colour, and feeds the colours to an enabled `collector`. 0, or -1 when
// the cell is null, an argument is missing, the kind cannot be tested, the
// page mode could not be set or the collector refused the colours.
INT CLR_DetectImageColor(INT* cell, ColorCollector* collector, DeviceRecord* pdev, const BYTE* pixels, DWORD width,
                         DWORD rows, const BYTE* palette, DWORD entries, INT type, DWORD bits);
