// The hatch and mix tables, and realized brushes: row layouts per format,
// translation of direct colours and the palette behind the pattern.
#include <gtest/gtest.h>

#include <platform/testing.h>
#include <platform/testing_engine.h>
#include <platform/testing_xlate.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "device_record.h"
#include "brush_objects.h"
#include "vector/brushes.h"

namespace {

namespace pt = platform::testing;
using Row = std::vector<BYTE>;

// Pins the fixed tables first (hatch bitmaps, and the mapping between pen mixes and ROP3 codes),
// then the records that realized pattern brushes carry. The realization tests build a source
// bitmap and an optional colour translation, wrap them in a brush, and ask the engine for its
// realization, which runs RAS_RealizeBrush against a target that points at the fixture's device
// record. They then read the resulting record back as bytes: pattern rows directly behind the
// header, then the palette found through paletteOffset. The device record must carry both
// signatures before a brush is realized, and the objects made must be gone before the live count
// is compared at the end.
std::array<BYTE, 4> HatchRow(DWORD hatch, int row) {
  std::array<BYTE, 4> out{};
  std::memcpy(out.data(), RAS_HatchPattern(hatch) + 4 * row, 4);
  return out;
}

// A cleared bit is a line pixel, leftmost pixel in the top bit, and the last two of a row's four
// bytes stay 0xFF. Diagonals wrap at the 16-pixel edge so that tiles join: HS_FDIAGONAL row n
// clears columns n and n + 1, so row 9 is 0xFF 0x9F (columns 9 and 10) and row 15 is 0x7F 0xFE
// (columns 15 and 0). In HS_DIAGCROSS both lines meet in columns 7 and 8 at row 7, hence only two
// cleared bits there.
TEST(BrushTables, HatchRows) {
  struct Case {
    DWORD hatch;
    int row;
    std::array<BYTE, 4> bytes;
  };
  const Case cases[] = {
      {HS_HORIZONTAL, 0, {0xFF, 0xFF, 0xFF, 0xFF}}, {HS_HORIZONTAL, 7, {0x00, 0x00, 0xFF, 0xFF}},
      {HS_HORIZONTAL, 8, {0x00, 0x00, 0xFF, 0xFF}}, {HS_VERTICAL, 3, {0xFE, 0x7F, 0xFF, 0xFF}},
      {HS_FDIAGONAL, 0, {0x3F, 0xFF, 0xFF, 0xFF}},  {HS_FDIAGONAL, 9, {0xFF, 0x9F, 0xFF, 0xFF}},
      {HS_FDIAGONAL, 15, {0x7F, 0xFE, 0xFF, 0xFF}}, {HS_BDIAGONAL, 0, {0xFF, 0xFC, 0xFF, 0xFF}},
      {HS_BDIAGONAL, 14, {0x3F, 0xFF, 0xFF, 0xFF}}, {HS_BDIAGONAL, 15, {0x7F, 0xFE, 0xFF, 0xFF}},
      {HS_CROSS, 7, {0x00, 0x00, 0xFF, 0xFF}},      {HS_CROSS, 0, {0xFE, 0x7F, 0xFF, 0xFF}},
      {HS_DIAGCROSS, 0, {0x3F, 0xFC, 0xFF, 0xFF}},  {HS_DIAGCROSS, 7, {0xFE, 0x7F, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HatchRow(c.hatch, c.row), c.bytes) << "hatch " << c.hatch << " row " << c.row;
  }
  // Every line is two pixels wide: each row of a single hatch clears 0 or 2 bits
  // (16 on the horizontal's rows), the crosses more.
  for (DWORD hatch = 0; hatch < 4; ++hatch) {
    for (int row = 0; row < 16; ++row) {
      const auto bytes = HatchRow(hatch, row);
      // Counts zero bits in the 16 pattern pixels only; the two filler bytes are left out.
      const int cleared = 16 - __builtin_popcount(bytes[0]) - __builtin_popcount(bytes[1]);
      EXPECT_TRUE(cleared == 2 || (hatch == HS_HORIZONTAL && (cleared == 0 || cleared == 16)))
          << hatch << " " << row;
    }
  }
  // HS_DIAGCROSS is 5, so 6 is the first index past the table and gets null instead of a pointer
  // beyond it.
  EXPECT_EQ(RAS_HatchPattern(6), nullptr);
}

TEST(BrushTables, MixesAndRop3) {
  // Indexed by the mix code's low four bits, so R2_WHITE (16) wraps to slot 0 and its 0xFF comes
  // first.
  const BYTE rop3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                         0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};
  for (DWORD code = 1; code <= 16; ++code) {
    const BYTE rop = rop3[code & 0xF];
    // The foreground mix sits in the low byte and the background mix in the next; each is
    // translated on its own.
    EXPECT_EQ(RAS_MixToRop3(code | code << 8), static_cast<DWORD>(rop | rop << 8)) << code;
    EXPECT_EQ(RAS_Rop3ToMix(rop), code) << code;
  }
  EXPECT_EQ(RAS_MixToRop3(R2_WHITE) & 0xFF, 0xFFu);
  EXPECT_EQ(RAS_MixToRop3(R2_NOP) & 0xFF, 0xAAu);
  // Background R2_NOP becomes 0xAA (destination kept) above the foreground's 0xF0 (pattern
  // copied), the usual transparent-background ROP4.
  EXPECT_EQ(RAS_MixToRop3(R2_COPYPEN | R2_NOP << 8), 0xAAF0u);
  // ROP3 codes that read a source, such as 0xCC and 0x66, have no pen mix and fall back to
  // R2_COPYPEN.
  EXPECT_EQ(RAS_Rop3ToMix(0xCC), static_cast<DWORD>(R2_COPYPEN));
  EXPECT_EQ(RAS_Rop3ToMix(0x66), static_cast<DWORD>(R2_COPYPEN));
}

class BrushRealizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pdev_ = std::make_unique<DeviceRecord>();
    pdev_->signature = PDEV_SIGNATURE;
    pdev_->signatureTail = PDEV_SIGNATURE;
    // Counted before the holder exists, so that whatever the test makes through it must be gone
    // again in TearDown.
    objects_ = pt::LiveEngineObjectCount();
    engine_ = std::make_unique<BrushObjects>(pdev_.get());
  }
  void TearDown() override {
    // The holder goes first, because its destructor deletes the objects; comparing earlier would
    // count them as leaks.
    engine_.reset();
    EXPECT_EQ(pt::LiveEngineObjectCount(), objects_);
  }

  HBITMAP Bitmap(LONG width, LONG height, ULONG format, LONG stride, const std::vector<Row>& rows) {
    return engine_->Bitmap(width, height, format, stride, rows);
  }
  // The realized record of a brush over `pattern` (the holder keeps `xlate`), or null.
  const RealizedBrush* Realize(HBITMAP pattern, XLATEOBJ* xlate, ULONG hatch = RAS_FIRST_PATTERN_INDEX) {
    // Asking for the realization is what makes the engine call RAS_RealizeBrush. The record
    // belongs to the brush, so the pointer must not be used once the holder is reset.
    return static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(engine_->Pattern(pattern, xlate, hatch)));
  }
  // The caller supplies the length; nothing here checks it against the size of the record.
  static Row PatternBytes(const RealizedBrush* r, std::size_t count) {
    const BYTE* p = RAS_RealizedPattern(r);
    return Row(p, p + count);
  }

  std::unique_ptr<DeviceRecord> pdev_;
  std::unique_ptr<BrushObjects> engine_;
  std::size_t objects_ = 0;
};

TEST_F(BrushRealizeTest, IndexedPatternsKeepAlignedRowsThenThePalette) {
  struct Case {
    ULONG format;
    LONG width;
    DWORD realized;
    std::size_t rowBytes;
  };
  // Kept rows round up to four bytes: 9 pixels at 1 bit need 2 bytes and take 4, 9 at 4 bits need
  // 5 and take 8, 5 at 8 bits take 8.
  const Case cases[] = {
      {BMF_1BPP, 9, RAS_PATTERN_1BPP, 4},
      {BMF_4BPP, 9, RAS_PATTERN_4BPP, 8},
      {BMF_8BPP, 5, RAS_PATTERN_8BPP, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // A source stride wider than the kept rows: the rows are taken by it.
    const LONG stride = 16;
    Row first(stride), second(stride);
    for (LONG i = 0; i < stride; ++i) {
      first[i] = static_cast<BYTE>(0x10 + i);
      second[i] = static_cast<BYTE>(0x80 + i);
    }
    XLATEOBJ* xlate = (pt::BuildTableXlate({0, 1, 2}, {0x112233, 0x445566, 0x778899}));
    const RealizedBrush* r = Realize(Bitmap(c.width, 2, c.format, stride, {first, second}), xlate);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->height, 2);
    EXPECT_EQ(r->format, c.realized);
    EXPECT_EQ(r->flags & 1u, 1u);
    EXPECT_EQ(r->hatch, RAS_FIRST_PATTERN_INDEX);
    // Padding comes along as it stood in the source: the 1-bit case expects 10 11 12 13 and then
    // 80 81 82 83. Stepping by the kept row size instead of the stride would give 14 as the fifth
    // byte.
    Row expected(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(c.rowBytes));
    expected.insert(expected.end(), second.begin(), second.begin() + static_cast<std::ptrdiff_t>(c.rowBytes));
    EXPECT_EQ(PatternBytes(r, 2 * c.rowBytes), expected);
    EXPECT_EQ(r->paletteOffset, sizeof(RealizedBrush) + 2 * c.rowBytes);
    // The count is that of the translation table, not the 2, 16 or 256 colours the format could
    // index.
    ASSERT_EQ(r->paletteEntries, 3u);
    EXPECT_EQ(RAS_RealizedPaletteEntry(r, 0), 0x112233u);
    EXPECT_EQ(RAS_RealizedPaletteEntry(r, 2), 0x778899u);
    // An index past the last entry reads as 0.
    EXPECT_EQ(RAS_RealizedPaletteEntry(r, 3), 0u);
  }
}

TEST_F(BrushRealizeTest, DirectPatternsBecomePacked24BitRows) {
  // 16- and 32-bit pixels go through the translation, lowest byte first; 24-bit
  // pixels are copied. Rows are packed, 3 bytes a pixel.
  XLATEOBJ* doubling = (pt::BuildFunctionXlate([](ULONG c) { return (c * 2) & 0xFFFFFF; }));
  struct Case {
    ULONG format;
    LONG stride;
    std::vector<Row> rows;
    Row expected;
  };
  // In the 16-bit case the pixel 0x0201 doubles to 0x0402 and is stored as 02 04 00, while 0x8000
  // becomes 0x10000 and needs the third byte. In the 32-bit case the mask drops the top byte, and
  // 0x800000 doubles out of range to 0. The 24-bit rows lose their two stride bytes (7, 8 and 15,
  // 16).
  const Case cases[] = {
      {BMF_16BPP, 8, {{0x01, 0x02, 0x03, 0x04}, {0x05, 0x00, 0x00, 0x80}},
       {0x02, 0x04, 0x00, 0x06, 0x08, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x01}},
      {BMF_32BPP, 8, {{0x01, 0x02, 0x03, 0xFF, 0x10, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x80, 0x00, 0, 0, 0, 0}},
       {0x02, 0x04, 0x06, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {BMF_24BPP, 8, {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}},
       {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const RealizedBrush* r = Realize(Bitmap(2, 2, c.format, c.stride, c.rows), doubling);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->format, static_cast<DWORD>(RAS_PATTERN_24BPP));
    EXPECT_EQ(PatternBytes(r, 12), c.expected);
    EXPECT_EQ(r->paletteEntries, 0u);
  }
}

TEST_F(BrushRealizeTest, AHatchKeepsOnlyItsPalette) {
  XLATEOBJ* xlate = (pt::BuildTableXlate({0, 1}, {0xFFFFFF, 0x0000FF}));
  const RealizedBrush* r = Realize(Bitmap(8, 8, BMF_1BPP, 4, {}), xlate, HS_CROSS);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->hatch, static_cast<DWORD>(HS_CROSS));
  // No pattern rows are stored, so the palette follows the header at once; the shape is found by
  // the hatch index.
  EXPECT_EQ(r->paletteOffset, sizeof(RealizedBrush));
  EXPECT_EQ(RAS_RealizedPaletteEntry(r, 1), 0x0000FFu);
}

TEST_F(BrushRealizeTest, RefusedBrushes) {
  HBITMAP bitmap = Bitmap(4, 4, BMF_8BPP, 4, {});
  SURFOBJ* pattern = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  BRUSHOBJ* brush = engine_->Solid(0);
  // An RLE format cannot be a pattern.
  SURFOBJ rle = *pattern;
  // Changed on a copy, so the locked surface keeps its real format for the calls below.
  rle.iBitmapFormat = BMF_4RLE;
  EXPECT_FALSE(RAS_RealizeBrush(brush, engine_->Target(), &rle, nullptr, nullptr, RAS_FIRST_PATTERN_INDEX));
  // Missing objects and a record that is not valid.
  SURFOBJ badTarget{};
  // Zeroed, so neither signature matches.
  DeviceRecord broken{};
  badTarget.dhpdev = reinterpret_cast<DHPDEV>(&broken);
  struct Case {
    BRUSHOBJ* brush;
    SURFOBJ* target;
    SURFOBJ* pattern;
  };
  for (const Case& c : {Case{nullptr, engine_->Target(), pattern}, Case{brush, nullptr, pattern},
                        Case{brush, engine_->Target(), nullptr}, Case{brush, &badTarget, pattern}}) {
    // Cleared for each case, so an error left by the previous one cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(RAS_RealizeBrush(c.brush, c.target, c.pattern, nullptr, nullptr, RAS_FIRST_PATTERN_INDEX));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // No memory for the realization.
  pt::FailNthCall("BRUSHOBJ_pvAllocRbrush", 1);
  EXPECT_FALSE(RAS_RealizeBrush(brush, engine_->Target(), pattern, nullptr, nullptr, RAS_FIRST_PATTERN_INDEX));
  pt::ClearFailures();
  // The same arguments now succeed, which shows that only the allocation stood in the way, and
  // that a pattern may come without a translation.
  EXPECT_TRUE(RAS_RealizeBrush(brush, engine_->Target(), pattern, nullptr, nullptr, RAS_FIRST_PATTERN_INDEX));
  EngUnlockSurface(pattern);
}

}  // namespace
