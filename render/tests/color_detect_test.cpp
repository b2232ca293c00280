// Page colour detection and the colour collector: the gray tests of direct
// and indexed pixels, the detection of a drawn object against the page's
// colour mode, and counting distinct colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "color/color_collector.h"
#include "color/color_detect.h"
#include "device_record.h"

namespace {

using Pixels = std::vector<BYTE>;

// A record with a page open in a begun job, its colour mode still automatic.
std::unique_ptr<DeviceRecord> OpenPageRecord(DWORD nearGray = 0) {
  auto pdev = std::make_unique<DeviceRecord>();
  pdev->signature = PDEV_SIGNATURE;
  pdev->signatureTail = PDEV_SIGNATURE;
  pdev->jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE;
  pdev->jobState.pageColorMode = RJOB_PAGE_COLOR_AUTO;
  pdev->jobSettings.nearGray = nearGray;
  return pdev;
}

TEST(ColorDetectGray, NearGrayUsesTheMeansTolerance) {
  struct Case {
    BYTE c0, c1, c2;
    INT nearGray;
  };
  const Case cases[] = {
      {10, 14, 12, 1},     // mean 12, tolerance 5
      {200, 203, 205, 0},  // mean 202.67, tolerance 2
      {7, 7, 7, 1},       {100, 105, 100, 1}, {100, 108, 100, 0}, {0, 0, 16, 0},
      {192, 194, 193, 1},  // mean 193, tolerance 2
      {191, 196, 191, 0},  // mean 192.67: tolerance 2, so 196 is too far
      {255, 250, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.c0) << "," << int(c.c1) << "," << int(c.c2));
    const BYTE p[3] = {c.c0, c.c1, c.c2};
    // The exact rule: min >= mean - t and max <= mean + t, t by the mean's top bits.
    const double mean = (c.c0 + c.c1 + c.c2) / 3.0;
    const double t = (static_cast<int>(mean) >> 6) == 3 ? 2 : 5;
    const BYTE lo = std::min({c.c0, c.c1, c.c2});
    const BYTE hi = std::max({c.c0, c.c1, c.c2});
    const INT exact = (c.c0 == c.c1 && c.c1 == c.c2) || (lo >= mean - t && hi <= mean + t) ? 1 : 0;
    EXPECT_EQ(exact, c.nearGray);
    EXPECT_EQ(CLR_IsNearGray(p[0], p[1], p[2]), c.nearGray);
    EXPECT_EQ(CLR_TestRgbPixels(p, 1, 1, CLR_TEST_NEAR_GRAY), c.nearGray ? CLR_DETECT_NEAR_GRAY : CLR_DETECT_COLOR);
  }
}

TEST(ColorDetectGray, NearGrayMatchesTheFloatingRuleForEveryTriple) {
  for (int a = 0; a < 256; a += 3) {
    for (int b = 0; b < 256; b += 5) {
      for (int c = 0; c < 256; c += 7) {
        const double mean = (a + b + c) / 3.0;
        const double t = ((static_cast<int>(mean) >> 6) & 3) == 3 ? 2 : 5;
        const int lo = std::min({a, b, c});
        const int hi = std::max({a, b, c});
        const INT expected = (a == b && b == c) || (lo >= mean - t && hi <= mean + t) ? 1 : 0;
        ASSERT_EQ(CLR_IsNearGray(BYTE(a), BYTE(b), BYTE(c)), expected) << a << "," << b << "," << c;
      }
    }
  }
}

TEST(ColorDetectGray, RgbPixelsStopAtTheFirstColourAndOtherTestsAreUntested) {
  const Pixels gray = {9, 9, 9, 200, 200, 200, 0, 0, 0};
  Pixels colour = gray;
  colour[7] = 1;
  EXPECT_EQ(CLR_TestRgbPixels(gray.data(), 3, 1, CLR_TEST_STRICT), CLR_DETECT_GRAY);
  EXPECT_EQ(CLR_TestRgbPixels(colour.data(), 3, 1, CLR_TEST_STRICT), CLR_DETECT_COLOR);
  EXPECT_EQ(CLR_TestRgbPixels(colour.data(), 3, 1, CLR_TEST_NEAR_GRAY), CLR_DETECT_NEAR_GRAY);
  EXPECT_EQ(CLR_TestRgbPixels(gray.data(), 3, 0, CLR_TEST_STRICT), CLR_DETECT_GRAY);
  EXPECT_EQ(CLR_TestRgbPixels(gray.data(), 3, 0, CLR_TEST_NEAR_GRAY), CLR_DETECT_NEAR_GRAY);
  EXPECT_EQ(CLR_TestRgbPixels(gray.data(), 3, 1, 3), CLR_DETECT_UNTESTED);
  // Rows follow each other without padding: the colour is in the second row.
  const Pixels rows = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 5, 4};
  EXPECT_EQ(CLR_TestRgbPixels(rows.data(), 2, 1, CLR_TEST_STRICT), CLR_DETECT_GRAY);
  EXPECT_EQ(CLR_TestRgbPixels(rows.data(), 2, 2, CLR_TEST_STRICT), CLR_DETECT_COLOR);
}

TEST(ColorDetectGray, AGrayPaletteAnswersWithoutReadingAPixel) {
  const Pixels palette = {0, 0, 0, 255, 255, 255};
  // A null pixel pointer shows that no pixel is read.
  EXPECT_EQ(CLR_TestIndexedPixels(nullptr, 100, 10, palette.data(), 2, 1, CLR_TEST_STRICT), CLR_DETECT_GRAY);
  EXPECT_EQ(CLR_TestIndexedPixels(nullptr, 100, 10, palette.data(), 2, 1, CLR_TEST_NEAR_GRAY),
            CLR_DETECT_NEAR_GRAY);
  EXPECT_EQ(CLR_TestIndexedPixels(nullptr, 1, 1, palette.data(), 2, 2, CLR_TEST_STRICT), CLR_DETECT_UNTESTED);
  EXPECT_EQ(CLR_TestIndexedPixels(nullptr, 1, 1, palette.data(), 2, 8, 5), CLR_DETECT_UNTESTED);
}

TEST(ColorDetectGray, IndexedPixelsReadTheEntriesTheyUse) {
  // 8 bits: entry 3 is red and unused; then used by the last pixel.
  Pixels palette(4 * 3, 0);
  for (int i = 0; i < 3; ++i) palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = BYTE(i * 80);
  palette[9 + 2] = 255;
  Pixels image = {0, 1, 2, 1, 0, 2};  // 3 x 2
  EXPECT_EQ(CLR_TestIndexedPixels(image.data(), 3, 2, palette.data(), 4, 8, CLR_TEST_STRICT), CLR_DETECT_GRAY);
  EXPECT_EQ(CLR_TestIndexedPixels(image.data(), 3, 2, palette.data(), 4, 8, CLR_TEST_NEAR_GRAY),
            CLR_DETECT_NEAR_GRAY);
  image[5] = 3;
  EXPECT_EQ(CLR_TestIndexedPixels(image.data(), 3, 2, palette.data(), 4, 8, CLR_TEST_STRICT), CLR_DETECT_COLOR);

  // 4 bits, high nibble first, rows on byte boundaries: 3 pixels = 2 bytes.
  const Pixels nibbles = {0x01, 0x20, 0x12, 0x03};  // row 0: 0,1,2  row 1: 1,2,0 (low nibble 3 is padding)
  EXPECT_EQ(CLR_TestIndexedPixels(nibbles.data(), 3, 2, palette.data(), 4, 4, CLR_TEST_STRICT), CLR_DETECT_GRAY);
  const Pixels nibbleColour = {0x01, 0x20, 0x13, 0x00};
  EXPECT_EQ(CLR_TestIndexedPixels(nibbleColour.data(), 3, 2, palette.data(), 4, 4, CLR_TEST_STRICT),
            CLR_DETECT_COLOR);

  // 1 bit, most significant first: entry 1 is colour.
  const Pixels twoEntries = {50, 50, 50, 0, 0, 255};
  const Pixels bitsOff = {0x00, 0x00};  // 9 pixels, one row of 2 bytes
  const Pixels bitsLast = {0x00, 0x80};
  EXPECT_EQ(CLR_TestIndexedPixels(bitsOff.data(), 9, 1, twoEntries.data(), 2, 1, CLR_TEST_STRICT), CLR_DETECT_GRAY);
  EXPECT_EQ(CLR_TestIndexedPixels(bitsLast.data(), 9, 1, twoEntries.data(), 2, 1, CLR_TEST_STRICT),
            CLR_DETECT_COLOR);
}

TEST(ColorDetectGray, IndicesPastTheEntriesAreBlackAndReadNothingOutsideThePalette) {
  // A 16-entry palette in a block of exactly 48 bytes (ASan sees any read past it).
  auto palette = std::make_unique<BYTE[]>(16 * 3);
  for (int i = 0; i < 16 * 3; ++i) palette[i] = BYTE(i / 3 * 16);
  palette[5 * 3] = 1;  // entry 5 is colour
  const Pixels image = {16, 200, 255, 0, 15};
  EXPECT_EQ(CLR_TestIndexedPixels(image.data(), 5, 1, palette.get(), 16, 8, CLR_TEST_STRICT), CLR_DETECT_GRAY);
  const Pixels withColour = {16, 200, 255, 5};
  EXPECT_EQ(CLR_TestIndexedPixels(withColour.data(), 4, 1, palette.get(), 16, 8, CLR_TEST_STRICT),
            CLR_DETECT_COLOR);
}

TEST(ColorDetectQuick, TheCellAnswersBeforeThePixels) {
  const Pixels gray = {5, 5, 5};
  const Pixels red = {0, 0, 255};
  struct Case {
    INT cell;
    INT trust;
    const Pixels* pixels;
    INT type;
    DWORD bits;
    INT expected;
  };
  const Case cases[] = {
      {CLR_DETECT_COLOR, 1, &gray, 4, 24, 1},  // trusted colour
      {CLR_DETECT_COLOR, 0, &gray, 4, 24, 2},  // not trusted: the pixels
      {CLR_DETECT_GRAY, 0, &red, 4, 24, 2},    // the cell's gray
      {CLR_DETECT_NEAR_GRAY, 1, &red, 4, 24, 1},
      {0, 1, &gray, 4, 24, 2},
      {0, 1, &gray, 11, 8, -1},
      {0, 1, &gray, 4, 8, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CLR_QuickGrayTest(&c.cell, c.pixels->data(), 1, 1, c.type, c.bits, c.trust), c.expected)
        << c.cell << " " << c.trust << " " << c.type;
  }
  const INT cell = 0;
  EXPECT_EQ(CLR_QuickGrayTest(nullptr, gray.data(), 1, 1, 4, 24, 1), -1);
  EXPECT_EQ(CLR_QuickGrayTest(&cell, nullptr, 1, 1, 4, 24, 1), -1);
}

TEST(ColorDetectPage, TheFirstColourMarksThePageAndADecidedPageTestsNothing) {
  auto pdev = OpenPageRecord();
  INT* cell = nullptr;
  ASSERT_EQ(CLR_CreateDetectResult(&cell), 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(*cell, 0);
  ColorCollector collector;
  ASSERT_EQ(CLR_InitColorCollector(&collector, 0, 0, CLR_COLLECT_IGNORE_WHITE), 0);

  const Pixels gray = {10, 14, 12};  // near gray, not gray
  EXPECT_EQ(CLR_DetectImageColor(cell, &collector, pdev.get(), gray.data(), 1, 1, nullptr, 0, 4, 24), 0);
  EXPECT_EQ(*cell, CLR_DETECT_COLOR);  // the strict test: near-gray option off
  EXPECT_EQ(pdev->jobState.pageColorMode, RJOB_PAGE_COLOR_COLOR);
  // Decided now: nothing is tested, the cell says so.
  const Pixels red = {0, 0, 255};
  EXPECT_EQ(CLR_DetectImageColor(cell, &collector, pdev.get(), red.data(), 1, 1, nullptr, 0, 4, 24), 0);
  EXPECT_EQ(*cell, CLR_DETECT_UNTESTED);

  // With the near-gray option the same pixels are gray and the page stays open.
  auto nearPdev = OpenPageRecord(1);
  EXPECT_EQ(CLR_DetectImageColor(cell, &collector, nearPdev.get(), gray.data(), 1, 1, nullptr, 0, 4, 24), 0);
  EXPECT_EQ(*cell, CLR_DETECT_NEAR_GRAY);
  EXPECT_EQ(nearPdev->jobState.pageColorMode, RJOB_PAGE_COLOR_AUTO);
  // Indexed pixels go through the palette.
  const Pixels palette = {0, 0, 0, 255, 255, 255};
  const Pixels bits = {0xF0};
  EXPECT_EQ(CLR_DetectImageColor(cell, &collector, nearPdev.get(), bits.data(), 8, 1, palette.data(), 2, 11, 1), 0);
  EXPECT_EQ(*cell, CLR_DETECT_NEAR_GRAY);
  // Kinds no test takes, and missing arguments.
  EXPECT_EQ(CLR_DetectImageColor(cell, &collector, nearPdev.get(), bits.data(), 8, 1, nullptr, 2, 11, 1), -1);
  EXPECT_EQ(*cell, CLR_DETECT_UNTESTED);
  *cell = 1;
  EXPECT_EQ(CLR_DetectImageColor(cell, &collector, nearPdev.get(), gray.data(), 1, 1, nullptr, 0, 4, 16), -1);
  EXPECT_EQ(*cell, CLR_DETECT_UNTESTED);
  *cell = 1;
  EXPECT_EQ(CLR_DetectImageColor(cell, &collector, nullptr, gray.data(), 1, 1, nullptr, 0, 4, 24), -1);
  EXPECT_EQ(*cell, CLR_DETECT_UNTESTED);
  EXPECT_EQ(CLR_DetectImageColor(nullptr, &collector, nearPdev.get(), gray.data(), 1, 1, nullptr, 0, 4, 24), -1);

  EXPECT_EQ(CLR_FreeDetectResult(&cell), 0);
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(CLR_FreeDetectResult(&cell), 0);
  EXPECT_EQ(CLR_FreeDetectResult(nullptr), -1);
  EXPECT_EQ(CLR_CreateDetectResult(nullptr), -1);
}

TEST(ColorDetectPage, AnEnabledCollectorCountsWhatWasDetected) {
  auto pdev = OpenPageRecord();
  INT cell = 0;
  ColorCollector collector;
  ASSERT_EQ(CLR_InitColorCollector(&collector, 1, 15, CLR_COLLECT_ALL), 0);
  const Pixels pixels = {1, 2, 3, 1, 2, 3, 9, 9, 9};
  EXPECT_EQ(CLR_DetectImageColor(&cell, &collector, pdev.get(), pixels.data(), 3, 1, nullptr, 0, 4, 24), 0);
  ASSERT_EQ(collector.count, 2);
  EXPECT_EQ(collector.slots[0], 0x010203u);
  EXPECT_EQ(collector.slots[1], 0x090909u);
  // Once decided the colours still count.
  const Pixels more = {0, 0, 255};
  EXPECT_EQ(CLR_DetectImageColor(&cell, &collector, pdev.get(), more.data(), 1, 1, nullptr, 0, 4, 24), 0);
  EXPECT_EQ(collector.count, 3);
}

TEST(ColorCollectorCount, ModesCapacityAndThePageCode) {
  ColorCollector collector;
  // Mode 2: black, white and mid-gray count once (both grays become 0).
  ASSERT_EQ(CLR_InitColorCollector(&collector, 1, 15, CLR_COLLECT_GRAY_AS_BLACK), 0);
  for (DWORD c : {0x000000u, 0xFFFFFFu, 0x808080u}) EXPECT_EQ(CLR_AddColor(&collector, c), 0);
  EXPECT_EQ(collector.count, 1);
  EXPECT_EQ(collector.slots[0], 0u);
  EXPECT_EQ(collector.slots[1], CLR_COLLECTOR_FREE_SLOT);

  // Capacity 3 fed four colours: off at the fourth, the page code stays 2.
  ASSERT_EQ(CLR_InitColorCollector(&collector, 1, 3, CLR_COLLECT_IGNORE_WHITE), 0);
  for (DWORD c : {0x0000FFu, 0x00FF00u, 0xFF0000u}) EXPECT_EQ(CLR_AddColor(&collector, c), 0);
  BYTE code = 0;
  EXPECT_EQ(CLR_GetPageColorCode(&collector, 2, &code), 0);
  EXPECT_EQ(code, 0x32);  // three colours
  EXPECT_EQ(CLR_GetPageColorCode(&collector, 1, &code), 0);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(CLR_AddColor(&collector, 0x0000FFu), 0);  // known: no change
  EXPECT_EQ(collector.count, 3);
  EXPECT_EQ(CLR_AddColor(&collector, 0x123456u), 0);
  EXPECT_EQ(collector.enabled, 0u);
  EXPECT_EQ(collector.slots[3], CLR_COLLECTOR_FREE_SLOT);
  EXPECT_EQ(CLR_GetPageColorCode(&collector, 2, &code), 0);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(CLR_AddColor(&collector, 0x654321u), 0);  // off: ignored
  EXPECT_EQ(collector.count, 4);

  // Capacity 0, mode 1: off at the first colour, white included.
  ASSERT_EQ(CLR_InitColorCollector(&collector, 1, 0, CLR_COLLECT_ALL), 0);
  EXPECT_EQ(CLR_AddColor(&collector, 0xFFFFFFu), 0);
  EXPECT_EQ(collector.enabled, 0u);

  // Mode 0 ignores white only; an unknown mode and nulls are refused.
  ASSERT_EQ(CLR_InitColorCollector(&collector, 1, 15, CLR_COLLECT_IGNORE_WHITE), 0);
  EXPECT_EQ(CLR_AddColor(&collector, 0xFFFFFFu), 0);
  EXPECT_EQ(CLR_AddColor(&collector, 0x808080u), 0);
  EXPECT_EQ(collector.count, 1);
  EXPECT_EQ(collector.slots[0], 0x808080u);
  collector.mode = 3;
  EXPECT_EQ(CLR_AddColor(&collector, 0x1u), -1);
  EXPECT_EQ(CLR_AddColor(nullptr, 0x1u), -1);
  EXPECT_EQ(CLR_GetPageColorCode(nullptr, 2, &code), -1);
  EXPECT_EQ(CLR_GetPageColorCode(&collector, 2, nullptr), -1);
}

TEST(ColorCollectorCount, ImagesFeedTheirPixelsAndPalettes) {
  struct Case {
    const char* name;
    Pixels pixels;
    DWORD width, rows, bits;
    INT colorFlag;
    Pixels palette;
    DWORD entries;
    std::vector<DWORD> expected;
  };
  const Case cases[] = {
      {"24-bit colour, rows unpadded", {1, 2, 3, 4, 5, 6, 1, 2, 3, 7, 8, 9}, 2, 2, 24, 1, {}, 0,
       {0x010203, 0x040506, 0x070809}},
      {"24-bit gray bytes", {1, 2, 1, 3}, 2, 2, 24, 0, {}, 0, {0x010101, 0x020202, 0x030303}},
      {"8-bit through a colour palette", {2, 0, 1}, 3, 1, 8, 1, {1, 1, 1, 2, 2, 2, 3, 3, 3}, 3,
       {0x030303, 0x010101, 0x020202}},
      {"8-bit past the entries is black", {7, 0}, 2, 1, 8, 1, {9, 9, 9}, 1, {0x000000, 0x090909}},
      {"4-bit high nibble first, rows on bytes", {0x12, 0x30, 0x21, 0x00}, 3, 2, 4, 0, {10, 20, 30, 40}, 4,
       {0x141414, 0x1E1E1E, 0x282828, 0x0A0A0A}},
      {"1-bit stops when both entries were seen", {0x40, 0x00}, 9, 1, 1, 1, {1, 2, 3, 4, 5, 6}, 2,
       {0x010203, 0x040506}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorCollector collector;
    ASSERT_EQ(CLR_InitColorCollector(&collector, 1, 15, CLR_COLLECT_ALL), 0);
    EXPECT_EQ(CLR_CollectImageColors(&collector, c.pixels.data(), c.width, c.rows, c.bits, c.colorFlag,
                                     c.palette.empty() ? nullptr : c.palette.data(), c.entries),
              0);
    ASSERT_EQ(collector.count, c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(collector.slots[i], c.expected[i]) << i;
  }
  ColorCollector collector;
  ASSERT_EQ(CLR_InitColorCollector(&collector, 1, 15, CLR_COLLECT_ALL), 0);
  const Pixels one = {0};
  EXPECT_EQ(CLR_CollectImageColors(&collector, one.data(), 1, 1, 16, 1, nullptr, 0), -1);
  EXPECT_EQ(CLR_CollectImageColors(&collector, one.data(), 1, 1, 8, 1, nullptr, 0), -1);
  EXPECT_EQ(CLR_CollectImageColors(nullptr, one.data(), 1, 1, 24, 1, nullptr, 0), -1);
}

TEST(ColorCollectorCount, AnOtherCollectorsColoursMergeWhileOn) {
  ColorCollector sheet;
  ColorCollector page;
  ASSERT_EQ(CLR_InitColorCollector(&sheet, 1, 3, CLR_COLLECT_ALL), 0);
  ASSERT_EQ(CLR_InitColorCollector(&page, 1, 2, CLR_COLLECT_ALL), 0);
  EXPECT_EQ(CLR_AddColor(&sheet, 0x1u), 0);
  for (DWORD c : {0x1u, 0x2u, 0x3u}) EXPECT_EQ(CLR_AddColor(&page, c), 0);  // overflows at the third
  EXPECT_EQ(page.enabled, 0u);
  EXPECT_EQ(CLR_AddColorList(&sheet, &page), 0);
  // Only what the page stored counts: its free slot (white) is not a colour.
  EXPECT_EQ(sheet.count, 2);
  EXPECT_EQ(sheet.enabled, 1u);
  EXPECT_EQ(CLR_AddColorList(nullptr, &page), -1);
  EXPECT_EQ(CLR_AddColorList(&sheet, nullptr), -1);
}

}  // namespace
