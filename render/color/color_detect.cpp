// Page colour detection: gray tests of direct and indexed pixels, the
// detection cell, and the detection of a drawn object.
#include "color/color_detect.h"

#include "color/color_collector.h"
#include "device_record.h"
#include "output/page_recording.h"

namespace {

// Palette indices are at most 8 bits wide.
constexpr DWORD kDetectMaxEntries = 256;

// Near-gray tolerance by the mean's two top bits.
constexpr INT kNearGrayTolerance[4] = {5, 5, 5, 2};

inline bool StrictGray(const BYTE* p) {
  return p[0] == p[1] && p[1] == p[2];
}

// The near-gray test in integers: with s the sum, mean = s / 3, so
// min >= mean - t and max <= mean + t are 3 min >= s - 3t and 3 max <= s + 3t,
// and the tolerance is indexed by the integer part of the mean.
inline bool NearGray(const BYTE* p) {
  const INT a = p[0];
  const INT b = p[1];
  const INT c = p[2];
  if (a == b && b == c) {
    return true;
  }
  const INT sum = a + b + c;
  // With 100, 104, 108 the sum is 312 and the mean 104, so t3 is 15: 300 >= 297 and 324 <= 327
  // hold and the pixel passes. With 200, 203, 206 the mean 203 picks tolerance 2 and t3 is 6: 600
  // >= 603 fails, so the pixel counts as colour.
  const INT t3 = 3 * kNearGrayTolerance[((sum / 3) >> 6) & 3];
  const INT low = a < b ? (a < c ? a : c) : (b < c ? b : c);
  const INT high = a > b ? (a > c ? a : c) : (b > c ? b : c);
  return 3 * low >= sum - t3 && 3 * high <= sum + t3;
}

template <bool (*Pass)(const BYTE*)>
bool EveryPixelPasses(const BYTE* pixels, size_t count) {
  const BYTE* end = pixels + count * 3;
  for (const BYTE* p = pixels; p != end; p += 3) {
    if (!Pass(p)) {
      return false;
    }
  }
  return true;
}

template <DWORD Bits>
bool EveryIndexPasses(const BYTE* pixels, DWORD width, DWORD rows, const bool* passes) {
  // Each row starts on a byte boundary: 9 pixels of 1 bit take 16 / 8 = 2 bytes, 3 pixels of 4
  // bits take 19 / 8 = 2. Unused low bits of the last byte are not looked at.
  const size_t rowBytes = (static_cast<size_t>(width) * Bits + 7) / 8;
  for (DWORD y = 0; y < rows; ++y) {
    const BYTE* row = pixels + rowBytes * y;
    for (DWORD x = 0; x < width; ++x) {
      DWORD index;
      if constexpr (Bits == 1) {
        // Pixel 8 is the top bit of byte 1, so pixel 10 sits there at shift 7 - 2 = 5.
        index = (row[x >> 3] >> (7 - (x & 7))) & 1u;
      } else if constexpr (Bits == 4) {
        index = (x & 1) == 0 ? row[x >> 1] >> 4 : row[x >> 1] & 0x0Fu;
      } else {
        index = row[x];
      }
      // An index is at most 255 at each bit width, so 256 flags need no range check here; a
      // shorter table would.
      if (!passes[index]) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

INT CLR_CreateDetectResult(INT** slot) {
  if (slot == nullptr) {
    return -1;
  }
  INT* cell = static_cast<INT*>(GlobalAlloc(GPTR, sizeof(INT)));
  if (cell == nullptr) {
    return -2;
  }
  *slot = cell;
  return 0;
}

INT CLR_FreeDetectResult(INT** slot) {
  if (slot == nullptr) {
    return -1;
  }
  if (*slot != nullptr) {
    GlobalFree(*slot);
    *slot = nullptr;
  }
  return 0;
}

INT CLR_IsNearGray(BYTE c0, BYTE c1, BYTE c2) {
  const BYTE p[3] = {c0, c1, c2};
  return NearGray(p) ? 1 : 0;
}

INT CLR_TestRgbPixels(const BYTE* pixels, DWORD width, DWORD rows, INT test) {
  const size_t count = static_cast<size_t>(width) * rows;
  if (test == CLR_TEST_STRICT) {
    // An empty area counts as gray without a pixel being read, so an object without pixels does
    // not mark the page as colour.
    return count == 0 || EveryPixelPasses<StrictGray>(pixels, count) ? CLR_DETECT_GRAY : CLR_DETECT_COLOR;
  }
  if (test == CLR_TEST_NEAR_GRAY) {
    return count == 0 || EveryPixelPasses<NearGray>(pixels, count) ? CLR_DETECT_NEAR_GRAY : CLR_DETECT_COLOR;
  }
  return CLR_DETECT_UNTESTED;
}

INT CLR_TestIndexedPixels(const BYTE* pixels, DWORD width, DWORD rows, const BYTE* palette, DWORD entries,
                          DWORD bits, INT test) {
  if ((bits != 1 && bits != 4 && bits != 8) || (test != CLR_TEST_STRICT && test != CLR_TEST_NEAR_GRAY)) {
    return CLR_DETECT_UNTESTED;
  }
  if (palette == nullptr && entries != 0) {
    return CLR_DETECT_UNTESTED;
  }
  const INT grayAnswer = test == CLR_TEST_STRICT ? CLR_DETECT_GRAY : CLR_DETECT_NEAR_GRAY;
  const DWORD used = entries < kDetectMaxEntries ? entries : kDetectMaxEntries;
  // Indices past the entries are black, which passes either test.
  bool passes[kDetectMaxEntries];
  bool allPass = true;
  for (DWORD i = 0; i < kDetectMaxEntries; ++i) {
    // The range check comes first so that the palette is not read past its entries, nor at all
    // when entries is 0 and the palette may be null. All 256 flags are filled because the pixel
    // loop does not compare an index with the entry count.
    passes[i] = i >= used || (test == CLR_TEST_STRICT ? StrictGray(palette + i * 3) : NearGray(palette + i * 3));
    allPass = allPass && passes[i];
  }
  // The shortcut asks all 256 flags, not just those the bit width can reach. A 1-bit image whose
  // only coloured palette entry is number 5 therefore has its pixels scanned, and still comes out
  // gray.
  if (allPass || width == 0 || rows == 0) {
    return grayAnswer;
  }
  if (pixels == nullptr) {
    return CLR_DETECT_UNTESTED;
  }
  bool gray;
  switch (bits) {
    case 1: gray = EveryIndexPasses<1>(pixels, width, rows, passes); break;
    case 4: gray = EveryIndexPasses<4>(pixels, width, rows, passes); break;
    default: gray = EveryIndexPasses<8>(pixels, width, rows, passes); break;
  }
  return gray ? grayAnswer : CLR_DETECT_COLOR;
}

INT CLR_QuickGrayTest(const INT* cell, const BYTE* pixels, DWORD width, DWORD rows, INT type, DWORD bits,
                      INT trustColor) {
  if (cell == nullptr || pixels == nullptr) {
    return -1;
  }
  // A stored gray is taken as it is, a stored colour only with trustColor 1. Other values, near
  // gray (3) included, lead to a new strict test.
  if (trustColor == 1 && *cell == CLR_DETECT_COLOR) {
    return CLR_DETECT_COLOR;
  }
  if (*cell == CLR_DETECT_GRAY) {
    return CLR_DETECT_GRAY;
  }
  if (type == CLR_IMAGE_DIRECT && bits == 24) {
    return CLR_TestRgbPixels(pixels, width, rows, CLR_TEST_STRICT);
  }
  return -1;
}

INT CLR_DetectImageColor(INT* cell, ColorCollector* collector, DeviceRecord* pdev, const BYTE* pixels, DWORD width,
                         DWORD rows, const BYTE* palette, DWORD entries, INT type, DWORD bits) {
  if (cell == nullptr) {
    return -1;
  }
  *cell = CLR_DETECT_UNTESTED;
  // The cell is reset before these checks, so a failed call leaves 4 and not the previous object's
  // result, which CLR_QuickGrayTest could take for this one's.
  if (pdev == nullptr || collector == nullptr || pixels == nullptr) {
    return -1;
  }
  INT answer = 0;
  bool done = true;
  // On a decided page the test is skipped: the cell keeps 4 and done stays true, so an enabled
  // collector below still gets the colours.
  if (RJOB_IsPageColorDecided(pdev) != 1) {
    const INT test = RJOB_UseStrictGrayTest(pdev) == 1 ? CLR_TEST_STRICT : CLR_TEST_NEAR_GRAY;
    INT result = CLR_DETECT_UNTESTED;
    if (type == CLR_IMAGE_DIRECT && bits == 24) {
      result = CLR_TestRgbPixels(pixels, width, rows, test);
    } else if (type == CLR_IMAGE_INDEXED && (bits == 1 || bits == 4 || bits == 8) && palette != nullptr) {
      result = CLR_TestIndexedPixels(pixels, width, rows, palette, entries, bits, test);
    }
    *cell = result;
    done = result != CLR_DETECT_UNTESTED;
    if (result == CLR_DETECT_COLOR && RJOB_MarkPageColor(pdev) != 0) {
      answer = -1;
    }
  }
  if (!done) {
    answer = -1;
  }
  // Pixels of a kind that could not be tested are not offered to the collector, while a failed
  // page marking does not hold them back.
  if (done && collector->enabled != 0 &&
      CLR_CollectImageColors(collector, pixels, width, rows, bits, 1, palette, entries) != 0) {
    answer = -1;
  }
  return answer;
}
