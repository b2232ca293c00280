// The width-table reader over blocks from the testsupport writer: the direct
// table, the extended pair, range and range-with-array tables, and offsets
// that point outside the record (read under ASan: nothing outside is touched).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fonts/device_fonts.h"
#include "font_fixture.h"
#include "le_bytes.h"

namespace {

using font_test::Bytes;

font_block::Spec ExtendedSpec() {
  font_block::Spec s = font_test::BasicSpec();
  s.extended = true;
  s.pairs = {{0x8140, 1000}, {0x8141, 900}, {0x8260, 510}, {0x82A0, 980}};
  s.ranges = {{0x8340, 0x8396, 500}, {0x8340, 0x8400, 1}};
  s.arrays = {{0x8890, {700, 710, 720}}};
  return s;
}

// Opens a table over a copy that ends exactly where the block ends.
struct Opened {
  std::vector<BYTE> block;
  WidthTable table{};
  INT status = -1;
  explicit Opened(std::vector<BYTE> b) : block(std::move(b)) {
    status = FONT_OpenWidthTable(block.data(), &table, static_cast<DWORD>(block.size()) - FONT_BLOCK_BASE);
  }
};

TEST(WidthTable, FindsWidthsInEveryTable) {
  Opened t(Bytes(font_block::Write(ExtendedSpec())));
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.table.valid, 1);
  struct Case {
    DWORD code;
    INT width;
  };
  const Case cases[] = {
      {32, 532},    {126, 626},   // direct table, both ends
      {0x8140, 1000}, {0x82A0, 980},  // first pair, and a code held only by the last pair
      {0x8141, 900},  {0x8260, 510},
      {0x8350, 500},  // the first range that holds the code wins
      {0x8397, 1},    // only the second range holds it
      {0x8890, 700},  {0x8892, 720},  // range with an array
      {0x8893, -1},   {0x9000, -1},   {200, -1}, {31, -1},  // beyond every table
  };
  for (const Case& c : cases) EXPECT_EQ(FONT_GetCharWidth(&t.table, c.code), c.width) << std::hex << c.code;
}

TEST(WidthTable, DirectEntryWithTopBitIsZeroAndNoDirectTableHasNoWidths) {
  font_block::Spec s = font_test::BasicSpec();
  s.directWidths[65 - 32] = 0x8000 | 700;
  s.directWidths[66 - 32] = 0;
  Opened t(Bytes(font_block::Write(s)));
  EXPECT_EQ(FONT_GetCharWidth(&t.table, 65), 0);
  EXPECT_EQ(FONT_GetCharWidth(&t.table, 66), 0);

  s.directWidths.clear();
  Opened none(Bytes(font_block::Write(s)));
  EXPECT_EQ(FONT_GetCharWidth(&none.table, 65), -1);
}

TEST(WidthTable, RefusesBlocksTooSmallForTheFixedPart) {
  std::vector<BYTE> block(FONT_BLOCK_MIN_SIZE - 1, 0);
  WidthTable table{};
  EXPECT_EQ(FONT_OpenWidthTable(block.data(), &table, static_cast<DWORD>(block.size()) - FONT_BLOCK_BASE), -1);
  EXPECT_EQ(FONT_OpenWidthTable(nullptr, &table, 100), -1);
  EXPECT_EQ(FONT_GetCharWidth(nullptr, 65), -1);
}

// Each case bends one offset of a good block so that it points past the end.
TEST(WidthTable, OffsetsPastTheRecordClearTheValidFlagAndLeaveWidthsAbsent) {
  font_block::Layout layout;
  const std::vector<BYTE> good = Bytes(font_block::Write(ExtendedSpec(), &layout));
  const DWORD limit = static_cast<DWORD>(good.size()) - FONT_BLOCK_BASE;
  struct Case {
    const char* what;
    void (*bend)(std::vector<BYTE>*, const font_block::Layout&, DWORD limit);
    DWORD code;  // a code whose width is now absent
    DWORD kept;  // a code still found (0: none checked)
  };
  const Case cases[] = {
      {"direct table", [](std::vector<BYTE>* b, const font_block::Layout&, DWORD lim) {
         LE_WriteDword(b->data() + FONT_AT_DIRECT_WIDTHS, lim - 10);
       }, 65, 0x82A0},
      {"extended header", [](std::vector<BYTE>* b, const font_block::Layout&, DWORD lim) {
         LE_WriteWord(b->data() + FONT_AT_EXTENDED_WIDTHS, static_cast<WORD>(lim - 4));
       }, 0x82A0, 65},
      {"pair count", [](std::vector<BYTE>* b, const font_block::Layout& l, DWORD) {
         const DWORD pairs = LE_ReadWord(b->data() + FONT_BLOCK_BASE + l.extended + FONT_EXT_PAIRS);
         LE_WriteWord(b->data() + FONT_BLOCK_BASE + pairs, 0x7FFF);
       }, 0x82A0, 0x8350},
      {"width array", [](std::vector<BYTE>* b, const font_block::Layout& l, DWORD lim) {
         const DWORD arrays = LE_ReadWord(b->data() + FONT_BLOCK_BASE + l.extended + FONT_EXT_ARRAYS);
         LE_WriteDword(b->data() + FONT_BLOCK_BASE + arrays + 6 + 4, lim - 1);
       }, 0x8890, 0x8350},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bent = good;
    c.bend(&bent, layout, limit);
    // An exact-size heap copy lets ASan catch a read one byte past the end.
    std::vector<BYTE> exact(bent);
    exact.shrink_to_fit();
    WidthTable table{};
    ASSERT_EQ(FONT_OpenWidthTable(exact.data(), &table, limit), 0) << c.what;
    EXPECT_EQ(FONT_GetCharWidth(&table, c.code), -1) << c.what;
    EXPECT_EQ(table.valid, 0) << c.what;
    if (c.kept != 0) {
      EXPECT_GT(FONT_GetCharWidth(&table, c.kept), 0) << c.what;
    }
  }
}

}  // namespace
