// Image reduction: target sizes, scale tables, averaged rows and which
// transfers are reduced at all.
#include <gtest/gtest.h>

#include <array>

#include "image_world.h"
#include "raster/downscale.h"

namespace {

using image_world::Pixels;
using image_world::TestBitmap;

// A configured record at 600 dpi with the given target resolution.
struct Reducer {
  // The checks are EXPECT because a constructor cannot use the ASSERT macros, which return from
  // the function.
  explicit Reducer(WORD target) : record(RAS_CreateDownscale()) {
    EXPECT_NE(record, nullptr);
    EXPECT_EQ(RAS_ConfigureDownscale(record, 1, 600, 600, target), 1);
  }
  ~Reducer() { RAS_FreeDownscale(record); }
  DownscaleRecord* record;
};

TEST(DownscaleSizeTest, TargetsFollowTheResolutionWithinFourteen) {
  // The wanted size is dest x target / 600, held between 1 and the source size. If the source is
  // then more than 14 times larger, source / 14 + 1 replaces it. For the last case, 1 x 150 / 600
  // is 0, raised to 1; 100 to one is too much, so 100 / 14 + 1 gives 8.
  struct Case {
    WORD target;
    WORD source;
    WORD dest;
    WORD expected;
  } cases[] = {
      {150, 3000, 600, 215},  // 3,000 / 150 is 20: 3,000 / 14 + 1
      {300, 3000, 600, 300},
      {600, 3000, 600, 600},
      {300, 200, 600, 200},   // never larger than the source
      {150, 100, 1, 8},       // at least 1, then bound by 14
  };
  for (const Case& c : cases) {
    Reducer r(c.target);
    WORD width = 0;
    WORD height = 0;
    ASSERT_EQ(RAS_ComputeDownscaleSize(r.record, c.source, c.source, c.dest, c.dest, &width, &height), 1);
    EXPECT_EQ(width, c.expected) << c.source << " into " << c.dest << " at " << c.target;
    EXPECT_EQ(height, c.expected);
  }
  Reducer r(150);
  WORD w = 0;
  WORD h = 0;
  EXPECT_EQ(RAS_ComputeDownscaleSize(r.record, 0, 10, 10, 10, &w, &h), 0);
  // A record that was created but not configured refuses to compute sizes, and a refused
  // configuration returns 0.
  DownscaleRecord* unconfigured = RAS_CreateDownscale();
  EXPECT_EQ(RAS_ComputeDownscaleSize(unconfigured, 10, 10, 10, 10, &w, &h), 0);
  EXPECT_EQ(RAS_ConfigureDownscale(unconfigured, 2, 600, 600, 150), 0);
  EXPECT_EQ(RAS_ConfigureDownscale(unconfigured, 1, 600, 0, 150), 0);
  RAS_FreeDownscale(unconfigured);
}

using Entry = std::array<int, 4>;
// Turns an entry into an array so that one comparison covers all four fields and a failure prints
// them together.
Entry EntryOf(const ScaleEntry& e) {
  return {e.first, e.firstWeight, e.last, e.lastWeight};
}

TEST(DownscaleTableTest, EntriesCoverTheSourceWithWeights) {
  ScaleEntry* halves = RAS_BuildScaleTable(100, 50);
  ASSERT_NE(halves, nullptr);
  for (WORD i = 0; i < 50; ++i) {
    EXPECT_EQ(halves[i].first, 2 * i);
    EXPECT_EQ(halves[i].firstWeight, 256);
    EXPECT_EQ(halves[i].last, 2 * i + 1);
    EXPECT_EQ(halves[i].lastWeight, 256);
  }
  // The table is a global memory block that the caller has to free.
  GlobalFree(halves);
  ScaleEntry* thirds = RAS_BuildScaleTable(3, 2);
  ASSERT_NE(thirds, nullptr);
  // Weights are in 256ths of a source pixel. At 3 into 2 each target covers 1.5 pixels: the first
  // takes pixel 0 whole and half of pixel 1, the second the other half and pixel 2, so each pair
  // of weights adds up to 384.
  EXPECT_EQ(EntryOf(thirds[0]), (Entry{0, 256, 1, 128}));
  EXPECT_EQ(EntryOf(thirds[1]), (Entry{1, 128, 2, 256}));
  GlobalFree(thirds);
  // Near 65,535 each, i x s passes 31 bits: the last entries stay exact.
  ScaleEntry* large = RAS_BuildScaleTable(65535, 65534);
  ASSERT_NE(large, nullptr);
  // The start of this entry lies at 65533 x 65535 / 65534, just short of 65534. Its fraction in
  // 256ths is 255.996, cut to 255, which leaves a first weight of 1. The same cut gives the last
  // weight of 255 in the entry before.
  EXPECT_EQ(EntryOf(large[65533]), (Entry{65533, 1, 65534, 256}));
  EXPECT_EQ(EntryOf(large[65532]), (Entry{65532, 1, 65533, 255}));
  GlobalFree(large);
  // Tables only reduce: a target larger than the source or of zero size gives none.
  EXPECT_EQ(RAS_BuildScaleTable(10, 11), nullptr);
  EXPECT_EQ(RAS_BuildScaleTable(10, 0), nullptr);
}

TEST(DownscaleFeedTest, RowsAverageAcrossAndDown) {
  Reducer r(300);
  // 3 x 3 into 2 x 2: a row 0, 90, 180 becomes 30, 150 in every component.
  ASSERT_EQ(RAS_InitDownscale(r.record, 3, 3, 2, 2), 1);
  // Across, the weights 256 and 128 over 384 give (0 x 256 + 90 x 128) / 384 = 30 and (90 x 128 +
  // 180 x 256) / 384 = 150.
  const Pixels row = {0, 0, 0, 90, 90, 90, 180, 180, 180};
  const Pixels dark(9, 0);
  Pixels out(6, 0xEE);
  // Feeding returns 0 while the target row is still incomplete, and the row's byte count once it
  // can be fetched: 2 pixels of 3 bytes make 6.
  EXPECT_EQ(RAS_DownscaleFeed(r.record, row.data(), 9, 24), 0);
  EXPECT_EQ(RAS_DownscaleFeed(r.record, dark.data(), 9, 24), 6);
  // Down, the first row counts 256 and the dark one 128, so 30 becomes 30 x 256 / 384 = 20 and 150
  // becomes 100.
  ASSERT_EQ(RAS_GetDownscaledRow(r.record, out.data(), 6), 1);
  // Down: rows 0 and half of 1; row 1 also starts the next target row.
  EXPECT_EQ(out, (Pixels{20, 20, 20, 100, 100, 100}));
  EXPECT_EQ(RAS_DownscaleFeed(r.record, row.data(), 9, 24), 6);
  RAS_GetDownscaledRow(r.record, out.data(), 6);
  EXPECT_EQ(out, (Pixels{20, 20, 20, 100, 100, 100}));
  // The image is complete: another row is an error.
  EXPECT_EQ(RAS_DownscaleFeed(r.record, row.data(), 9, 24), -1);

  // Initializing again starts a new image on the same configured record, even after the error
  // above. One row into one leaves only the averaging across.
  ASSERT_EQ(RAS_InitDownscale(r.record, 3, 1, 2, 1), 1);
  EXPECT_EQ(RAS_DownscaleFeed(r.record, row.data(), 9, 24), 6);
  RAS_GetDownscaledRow(r.record, out.data(), 6);
  EXPECT_EQ(out, (Pixels{30, 30, 30, 150, 150, 150}));
  EXPECT_EQ(RAS_DownscaleFeed(r.record, row.data(), 9, 32), -1);
}

TEST(DownscaleFeedTest, InitRefusesRatiosAboveFourteen) {
  Reducer r(150);
  // A ratio of exactly 14 is still accepted, while 15 is refused in either direction. Enlarging
  // and a zero target are refused as well.
  EXPECT_EQ(RAS_InitDownscale(r.record, 140, 10, 10, 10), 1);
  EXPECT_EQ(RAS_InitDownscale(r.record, 150, 10, 10, 10), 0);
  EXPECT_EQ(RAS_InitDownscale(r.record, 10, 150, 10, 10), 0);
  EXPECT_EQ(RAS_InitDownscale(r.record, 10, 10, 11, 10), 0);
  EXPECT_EQ(RAS_InitDownscale(r.record, 10, 10, 0, 10), 0);
}

class DownscaleSetUpTest : public image_world::ImageWorld {
 protected:
  // Binds the settings first, so that values changed since the last call reach the device record.
  // The source bitmap lives only for this call; a record left in the holder is the caller's to
  // free.
  INT SetUpFor(ULONG format, const RECTL& dest, BYTE rop3, DownscaleHolder* holder) {
    BindSettings();
    TestBitmap source(3000, 20, format, {});
    const SIZEL size{3000, 20};
    return RAS_SetUpDownscale(pdev->settings, pdev->printerSettings, holder, source.Surface(), &size, &dest, 2,
                              rop3);
  }
};

TEST_F(DownscaleSetUpTest, OnlyPlainCopiesOfDeepSourcesAreReduced) {
  SetMany({{1302, 1}, {350, 150}, {20, 600}, {21, 600}});
  // 600 x 4 device pixels, which at 150 of 600 dpi is 150 x 1. Both are too small for a 3000 x 20
  // source, so the limit of 14 decides the two sizes.
  const RECTL inch{100, 100, 700, 104};
  DownscaleHolder holder{};
  ASSERT_EQ(SetUpFor(BMF_24BPP, inch, 0xCC, &holder), 1);
  ASSERT_NE(holder.record, nullptr);
  EXPECT_EQ(holder.targetWidth, 215);
  EXPECT_EQ(holder.targetHeight, 2);  // 1 row at 150 dpi would be 20 to one: 20 / 14 + 1
  RAS_FreeDownscale(holder.record);
  // Each case departs from the accepted call above; setting 0 means that no setting is changed.
  struct Case {
    const char* name;
    ULONG format;
    RECTL dest;
    BYTE rop3;
    WORD setting;
    DWORD value;
  } refused[] = {
      {"ROP3 0xB8", BMF_24BPP, inch, 0xB8, 0, 0},
      {"8-bit source", BMF_8BPP, inch, 0xCC, 0, 0},
      {"no target resolution", BMF_24BPP, inch, 0xCC, 350, 0},
      {"switched off", BMF_24BPP, inch, 0xCC, 1302, 0},
      // A flipped extent reads as unsigned: no reduction across, and 20 rows
      // into 20 device rows keep theirs.
      {"flipped", BMF_32BPP, RECTL{700, 100, 100, 180}, 0xCC, 0, 0},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // Restores both settings, so a value changed by one case cannot cause the refusal of the next.
    SetMany({{1302, 1}, {350, 150}});
    if (c.setting != 0) Set(c.setting, c.value);
    DownscaleHolder none{};
    EXPECT_EQ(SetUpFor(c.format, c.dest, c.rop3, &none), 0);
    EXPECT_EQ(none.record, nullptr);
  }
}

}  // namespace
