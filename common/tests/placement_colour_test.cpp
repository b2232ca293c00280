// Placement of rotated objects, finishing positions mapped back to settings,
// and the colour adjustment helpers.
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include "colour_adjust.h"
#include "default_model.h"
#include "finish_positions.h"
#include "finishing_codes.h"
#include "placement.h"
#include "setting_names.h"

using namespace driver_env;

namespace {

// Checks three groups of helpers with results worked out by hand. Build makes a placement and
// returns its transform, which UTIL_PlacePoint then applies to a point in a numbered cell. The
// finishing tests write a value, let the position code be derived from orientation and edge, and
// map that code back. The colour tests build a matrix and run pixels through it, and the profile
// tests write small ICC headers to the test drive and compare the error codes.
PlacementTransform Build(FLOAT areaW, FLOAT areaH, FLOAT objW, FLOAT objH, SHORT angle, WORD mode, WORD align,
                         INT expected) {
  const PlacementSize area{areaW, areaH};
  const PlacementSize object{objW, objH};
  PlacementTransform t{};
  EXPECT_EQ(UTIL_BuildPlacement(&area, &object, angle, mode, align, &t), expected)
      << angle << "/" << mode << "/" << align;
  return t;
}

// A huge area makes a grid of 65,535 x 65,535 cells, more than an INT
// counts; an area that is not a number makes no grid.
TEST(Placement, HugeAndNanAreas) {
  const PlacementSize object{10, 10};
  PlacementTransform t{};
  const PlacementSize huge{1e30f, 1e30f};
  // Each direction is capped at 65,535, and 65,535 squared is 4,294,836,225, above the largest INT
  // of 2,147,483,647, so the returned count is capped as well.
  EXPECT_EQ(UTIL_BuildPlacement(&huge, &object, 0, 0, PLACE_ALIGN_GRID, &t), PLACE_MAX_CELLS);
  EXPECT_EQ(t.wColumns, 0xFFFF);
  EXPECT_EQ(t.wRows, 0xFFFF);
  const PlacementPoint origin{0, 0};
  PlacementPoint out{};
  // Cells are numbered row by row, so the row is the index divided by the columns: 0x7FFF0000 /
  // 0xFFFF is 32,767, which puts y 327,670 below ty.
  EXPECT_EQ(UTIL_PlacePoint(&t, &origin, 0x7FFF0000, &out), 0);
  EXPECT_FLOAT_EQ(out.y, t.ty + 10.0f * static_cast<FLOAT>(0x7FFF0000 / 0xFFFF));
  const PlacementSize nan{std::nanf(""), 100};
  EXPECT_EQ(UTIL_BuildPlacement(&nan, &object, 0, 0, PLACE_ALIGN_GRID, &t), -1);
}

TEST(Placement, GridsAlignmentsAndRotation) {
  // 250 / 100 and 120 / 50 are 2.5 and 2.4. Both round up to 3, so partly covered cells count and
  // the grid has 9.
  PlacementTransform grid = Build(250, 120, 100, 50, 0, 1, PLACE_ALIGN_GRID, 9);
  EXPECT_EQ(grid.wColumns, 3);
  EXPECT_EQ(grid.wRows, 3);
  PlacementPoint p{10, 5}, out{};
  // Cell 8 is column 2 of row 2, so the point moves by 200 and 100 to 210, 105.
  EXPECT_EQ(UTIL_PlacePoint(&grid, &p, 8, &out), 0);
  EXPECT_FLOAT_EQ(out.x, 210);
  EXPECT_FLOAT_EQ(out.y, 105);
  // Indexes count from 0, so 9 is the first one past a grid of 9 cells.
  EXPECT_EQ(UTIL_PlacePoint(&grid, &p, 9, &out), -1);
  EXPECT_EQ(UTIL_PlacePoint(&grid, nullptr, 0, &out), -1);
  Build(200, 100, 100, 50, 0, 1, PLACE_ALIGN_GRID, 4);  // exact fits add no column or row

  // 90 degrees swaps the box and moves it down by the object's width.
  PlacementTransform turned = Build(500, 500, 100, 50, 90, 1, 0x101, 1);
  EXPECT_NEAR(turned.cellWidth, 50, 1e-4);
  EXPECT_NEAR(turned.cellHeight, 100, 1e-4);
  EXPECT_NEAR(turned.ty, 100, 1e-4);
  EXPECT_NEAR(turned.m12, 1, 1e-6);
  EXPECT_NEAR(turned.m21, -1, 1e-6);
  // The object's far corner lands inside the box.
  p = {100, 0};
  // The x of 100 times m21, which is -1, plus ty of 100 gives y = 0. Without the downward shift
  // the point would lie above the box.
  UTIL_PlacePoint(&turned, &p, 0, &out);
  EXPECT_NEAR(out.x, 0, 1e-4);
  EXPECT_NEAR(out.y, 0, 1e-4);

  PlacementTransform centred = Build(300, 200, 100, 50, 0, 1, 0x202, 1);
  // Centring halves the free space: (300 - 100) / 2 is 100 across and (200 - 50) / 2 is 75 down.
  EXPECT_FLOAT_EQ(centred.tx, 100);
  EXPECT_FLOAT_EQ(centred.ty, 75);
  // The high byte of the alignment places the object across and the low byte down: 3 puts it
  // against the right edge at 300 - 100, and 1 keeps it at the top.
  PlacementTransform right = Build(300, 200, 100, 50, 0, 1, 0x301, 1);
  EXPECT_FLOAT_EQ(right.tx, 200);
  EXPECT_FLOAT_EQ(right.ty, 0);
  // Columns are counted for a grid only; a single aligned object leaves them at 0.
  EXPECT_EQ(right.wColumns, 0);

  // A negative angle shifts right by sin(-angle) times the height.
  PlacementTransform negative = Build(300, 200, 100, 50, -30, 1, 0x101, 1);
  // sin 30 degrees times the height of 50 is 25.
  EXPECT_NEAR(negative.tx, 25, 1e-4);
  EXPECT_FLOAT_EQ(negative.ty, 0);
  // Turning about the centre keeps the box the object's size.
  PlacementTransform about = Build(300, 200, 100, 50, 180, 2, 0x101, 1);
  EXPECT_FLOAT_EQ(about.cellWidth, 100);
  // After half a turn the object's origin is its far corner, so the shift equals the full width
  // and height.
  EXPECT_NEAR(about.tx, 100, 1e-4);
  EXPECT_NEAR(about.ty, 50, 1e-4);

  // No grid without a positive box: past 90 degrees outside mode 2, or empty.
  Build(300, 200, 100, 50, 120, 1, PLACE_ALIGN_GRID, -1);
  Build(300, 200, 0, 0, 0, 1, PLACE_ALIGN_GRID, -1);
  // With 1 by 1 cells both directions reach their cap, so the count is capped too.
  Build(3e9f, 3e9f, 1, 1, 0, 1, PLACE_ALIGN_GRID, PLACE_MAX_CELLS);
  const PlacementSize size{1, 1};
  EXPECT_EQ(UTIL_BuildPlacement(&size, &size, 0, 1, 0, nullptr), -1);
}

TEST(FinishPositions, CodesAndPositionsBackToValues) {
  FinishPositionKey key{1, 1, 0, 0x0101};
  WORD value = 0;
  // Returns 0 when a value was found and 1 when none matches.
  EXPECT_EQ(UTIL_MapFinishPositionOf(SETID_STAPLE, &key, &value), 0);
  EXPECT_EQ(value, 3);
  // The same code 0x0101 now means value 5 where orientation 1 gave 3, so a code cannot be mapped
  // back without the orientation.
  key.wOrientation = 2;
  EXPECT_EQ(UTIL_MapFinishPositionOf(SETID_STAPLE, &key, &value), 0);
  EXPECT_EQ(value, 5);
  key.wPosition = 0x0103;
  EXPECT_EQ(UTIL_MapFinishPositionOf(SETID_PUNCH, &key, &value), 1);
  // Code 0x0606 gives 9 even for orientation 7 and edge 64, so for this code the rest of the key
  // does not matter.
  for (WORD orientation : {1, 2, 7}) {
    key = {orientation, 64, 0, 0x0606};
    EXPECT_EQ(UTIL_MapFinishPositionOf(SETID_STAPLE, &key, &value), 0);
    EXPECT_EQ(value, 9);
  }
  // Unlike 0x0606, code 0x0101 needs a known orientation, and 3 has no match.
  key = {3, 1, 0, 0x0101};
  EXPECT_EQ(UTIL_MapFinishPositionOf(SETID_STAPLE, &key, &value), 1);
  EXPECT_EQ(UTIL_MapFinishPositionOf(SETID_COLOR_MODE, &key, &value), 1);

  key = {2, 8, 0, 2};
  EXPECT_EQ(UTIL_MapFinishPosition(&key, &value), 0);
  EXPECT_EQ(value, 8);
  // Position 0 is a valid answer with value 0, not a failed lookup.
  key.wPosition = 0;
  EXPECT_EQ(UTIL_MapFinishPosition(&key, &value), 0);
  EXPECT_EQ(value, 0);
  key.wPosition = 5;
  EXPECT_EQ(UTIL_MapFinishPosition(&key, &value), 1);

  // A row of the key's orientation with another class ends the walk.
  const FinishLookupRow rows[] = {{1, 7, 1, 2}, {1, 1, 3, 4}, {0, 99, 0, 0}};
  key = {1, 1, 0, 0};
  EXPECT_EQ(UTIL_LookupFinishPosition(1, rows, &key, &value), 1);
  const FinishLookupRow second[] = {{2, 7, 1, 2}, {1, 2, 5, 6}, {1, 1, 3, 4}, {0, 99, 0, 0}};
  // Here the first two rows are passed over and the third one matches, giving 4.
  EXPECT_EQ(UTIL_LookupFinishPosition(1, second, &key, &value), 0);
  EXPECT_EQ(value, 4);
  // A table holding nothing but its closing row has no match and answers 1.
  const FinishLookupRow empty[] = {{0, 99, 0, 0}};
  EXPECT_EQ(UTIL_LookupFinishPosition(0, empty, &key, &value), 1);
}

class FinishRoundTrip : public DefaultModel {};

// Tries each staple and punch value of the row table under both orientations and six edges. The
// write derives the code setting, and mapping that code back must give the value that was written.
TEST_F(FinishRoundTrip, DerivedWritesMapBackToTheirValues) {
  for (WORD setting : {SETID_STAPLE, SETID_PUNCH}) {
    const WORD codeSetting = setting == SETID_STAPLE ? SETID_STAPLE_CODE : SETID_PUNCH_CODE;
    for (unsigned row = 0; row < FINISH_ROW_COUNT; ++row) {
      const WORD v = setting == SETID_STAPLE ? g_FinishPositionRows[row].wStapleValue
                                             : g_FinishPositionRows[row].wPunchValue;
      // The rows serve both settings, so a row may have no value for the one being tested.
      if (v == FINISH_NO_VALUE) continue;
      for (WORD orientation : {1, 2}) {
        for (WORD edge : {1, 2, 4, 8, 16, 32}) {
          SCOPED_TRACE(testing::Message() << setting << " = " << v << ", " << orientation << ", " << edge);
          // Orientation and edge must be in place before the value is written, because the code is
          // derived from them.
          Set(SETID_ORIENTATION, orientation);
          Set(SETID_FINISH_EDGE, edge);
          const BYTE b = static_cast<BYTE>(v);
          if (DMAC_SetValue(setting, settings.data(), printer.data(), DMA_TYPE_BYTE, 1, &b) != DMA_OK) {
            // Only a punch value whose crossed position has no punch code fails.
            WORD code = 0;
            EXPECT_FALSE(FINISH_PositionCode(setting, v, orientation, edge, &code));
            continue;
          }
          const FinishPositionKey key{orientation, edge, v, static_cast<WORD>(Get(codeSetting))};
          // The preset makes a lookup that reports success without writing a value show up in the
          // comparison.
          WORD back = 0xFFFF;
          EXPECT_EQ(UTIL_MapFinishPositionOf(setting, &key, &back), 0);
          EXPECT_EQ(back, v);
        }
      }
    }
  }
  // Every value of 267 is a candidate of the 325 position it derives.
  for (WORD v = 0; v <= 8; ++v) {
    const BYTE b = static_cast<BYTE>(v);
    ASSERT_EQ(DMAC_SetValue(SETID_FINISH_CHOICE, settings.data(), printer.data(), DMA_TYPE_BYTE, 1, &b),
              DMA_OK);
    // One position can stand for different values depending on orientation and edge, so the values
    // of all four combinations are collected and v only has to be among them.
    std::set<WORD> candidates;
    for (WORD orientation : {1, 2})
      for (WORD edge : {1, 2}) {
        const FinishPositionKey key{orientation, edge, 0, static_cast<WORD>(Get(SETID_FINISH_POSITION))};
        WORD value = 0;
        ASSERT_EQ(UTIL_MapFinishPosition(&key, &value), 0);
        candidates.insert(value);
      }
    EXPECT_EQ(candidates.count(v), 1u) << v;
  }
}

// Pixels are three bytes each. The output starts as 0xEE, so bytes the call fails to write stand
// out.
std::vector<BYTE> Apply(const ColourAdjustMatrix* m, std::vector<BYTE> pixels) {
  std::vector<BYTE> out(pixels.size(), 0xEE);
  ICM_ApplyAdjustMatrix(m, pixels.data(), out.data(), static_cast<DWORD>(pixels.size() / 3));
  return out;
}

TEST(ColourAdjust, MatrixFromBrightnessSaturationContrast) {
  std::vector<BYTE> pixels;
  // One channel rises, one falls and the third steps by 7 and wraps, so each channel passes
  // through all 256 levels.
  for (int i = 0; i < 256; ++i) pixels.insert(pixels.end(), {BYTE(i), BYTE(255 - i), BYTE(i * 7)});
  ColourAdjustMatrix m{};
  ASSERT_EQ(ICM_BuildAdjustMatrix(&m, 0, 0, 0), 0);
  // Coefficients are fixed point with 65536 as 1.0; indexes 0, 4 and 8 are the diagonal, so this
  // is the identity.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m.alCoefficients[i], i % 4 == 0 ? 65536 : 0) << i;
  EXPECT_EQ(Apply(&m, pixels), pixels) << "zero inputs change no level";
  EXPECT_EQ(Apply(nullptr, pixels), pixels) << "a null matrix copies";

  ASSERT_EQ(ICM_BuildAdjustMatrix(&m, 100, 0, 0), 0);
  const std::vector<BYTE> brighter = Apply(&m, pixels);
  // Brightness 100 adds 50 levels and stops at 255: 100 becomes 150, 230 becomes 255.
  for (std::size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(brighter[i], std::min(255, pixels[i] + 50)) << i;

  // Saturation -100 gives h = 0.5: red's own coefficient 0.7 * 0.5 + 0.3.
  ASSERT_EQ(ICM_BuildAdjustMatrix(&m, 0, -100, 0), 0);
  // 0.65 * 65536 is 42598.4, and the cast drops the fraction, leaving 42598.
  EXPECT_EQ(m.alCoefficients[0], static_cast<LONG>((0.7 * 0.5 + 0.3) * 65536));
  ColourAdjustMatrix clamped{};
  ASSERT_EQ(ICM_BuildAdjustMatrix(&m, 0, 100, 0), 0);
  ASSERT_EQ(ICM_BuildAdjustMatrix(&clamped, 0, 250, 0), 0);
  EXPECT_EQ(std::memcmp(&m, &clamped, sizeof(m)), 0) << "250 is taken as 100";
  // Saturation 100 gives a factor of 2 where -100 gives 0.5, so the coefficient is 1.7 in fixed
  // point.
  EXPECT_EQ(m.alCoefficients[0], static_cast<LONG>((0.7 * 2 + 0.3) * 65536));
  // A grey stays grey whatever the saturation.
  const std::vector<BYTE> grey = {128, 128, 128};
  EXPECT_EQ(Apply(&m, grey), grey);

  ASSERT_EQ(ICM_BuildAdjustMatrix(&m, 0, 0, 100), 0);
  // The whole levels of an offset sit in its upper 16 bits. Shifting as a DWORD and casting to
  // SHORT brings the sign back.
  EXPECT_EQ(static_cast<SHORT>(static_cast<DWORD>(m.alOffsets[0]) >> 16), -77);
  // Black would land at -77 and is held at 0.
  EXPECT_EQ(Apply(&m, {0, 0, 0}), (std::vector<BYTE>{0, 0, 0}));
  EXPECT_EQ(Apply(&m, {255, 255, 255}), (std::vector<BYTE>{255, 255, 255}));
  EXPECT_EQ(ICM_BuildAdjustMatrix(nullptr, 0, 0, 0), -1);
  ICM_ApplyAdjustMatrix(&m, nullptr, nullptr, 4);  // nothing happens
}

class ProfileCheck : public ::testing::Test {
 protected:
  void SetUp() override { pt::ResetFileSystem(); }
  // An injected CloseHandle failure must not reach the next test.
  void TearDown() override { pt::ClearFailures(); }

  static void Write(const char* windowsPath, const std::string& bytes) {
    const std::u16string wide(windowsPath, windowsPath + std::strlen(windowsPath));
    std::ofstream out(pt::LinuxPathOf(W(wide.c_str())), std::ios::binary);
    out << bytes;
  }

  // Builds a header that is zero but for the four fields checked. Each text must be exactly four
  // characters, hence the space in "RGB ", because a shorter one would move the bytes behind it.
  static std::string Header(const char* deviceClass, const char* space, const char* connection,
                            const char* signature = "acsp", std::size_t size = 132) {
    std::string h(size, '\0');
    h.replace(12, 4, deviceClass);
    h.replace(16, 4, space);
    h.replace(20, 4, connection);
    // The signature takes bytes 36 to 39, so a header under 40 bytes has no room for it.
    if (size >= 40) h.replace(36, 4, signature);
    return h;
  }
};

TEST_F(ProfileCheck, HeaderFieldsDecide) {
  struct Case {
    const char* name;
    std::string bytes;
    INT expected;
  };
  // Each bad row differs from an accepted header in one respect, so its code can be traced to that
  // field. The short file carries valid fields and fails on its 100 bytes alone.
  const Case cases[] = {
      {"C:\\mon.icc", Header("mntr", "RGB ", "XYZ "), 0},
      {"C:\\scn.icc", Header("scnr", "RGB ", "Lab "), 0},
      {"C:\\prt.icc", Header("prtr", "RGB ", "XYZ "), -6},
      {"C:\\cmyk.icc", Header("mntr", "CMYK", "XYZ "), -6},
      {"C:\\pcs.icc", Header("mntr", "RGB ", "Luv "), -7},
      {"C:\\sig.icc", Header("mntr", "RGB ", "XYZ ", "ascp"), -5},
      {"C:\\short.icc", Header("mntr", "RGB ", "XYZ ", "acsp", 100), -3},
  };
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    EXPECT_EQ(ICM_CheckProfileFile(c.name), c.expected) << c.name;
  }
  EXPECT_EQ(ICM_CheckProfileFile("C:\\missing.icc"), -2);
  EXPECT_EQ(ICM_CheckProfileFile(nullptr), -1);
  // The same file passed above, so -4 comes from the failing close and nothing in its contents.
  pt::FailNthCall("CloseHandle", 1);
  EXPECT_EQ(ICM_CheckProfileFile("C:\\mon.icc"), -4);
}

}  // namespace
