// Checks of the identifier table as the data manager and the drivers see it:
// counts, ordering, field ends, and that settings share bytes only where they
// are meant to name the same field.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "settings_ids.h"

namespace {

// One run of the parameterised tests. The ansi field selects the field widths in Spans and decides
// whether the block ends must match exactly or only bound the fields, and blockEnds is indexed by
// a range's wBlock.
struct Layout {
  const char* name;
  const DmaIdRange* table;
  bool ansi;
  DWORD blockEnds[3];  // the end of the last field expected in each block
};

// Bytes of one setting: the field, the whole flag word, or for 14 the two
// device-mode fields it combines.
std::vector<std::pair<DWORD, DWORD>> Spans(const DmaIdEntry& row, bool ansi) {
  // The row of 14 holds one offset, 90 wide or 58 ANSI, yet the setting covers the fields of both
  // 20 and 21. Taking the row alone would miss the second field, at 96 wide or 64 ANSI.
  if (row.wId == 14) {
    return ansi ? std::vector<std::pair<DWORD, DWORD>>{{58, 2}, {64, 2}}
                : std::vector<std::pair<DWORD, DWORD>>{{90, 2}, {96, 2}};
  }
  // A type the switch does not know keeps width 0, which FieldsEndWhereTheBlocksEnd rejects.
  DWORD width = 0;
  switch (row.wType) {
    case DMA_TYPE_FLAG:
      // An ANSI flag takes two bytes unless its identifier is in a flag range. There 32
      // identifiers share one four-byte word, so each of them spans the whole word here, not just
      // its own bit.
      width = (ansi && !SETID_IsFlagRangeId(row.wId)) ? 2 : 4;
      break;
    case DMA_TYPE_SHORT:
    case DMA_TYPE_WORD:
      width = 2;
      break;
    case DMA_TYPE_LONG:
    case DMA_TYPE_DWORD:
      width = 4;
      break;
    case DMA_TYPE_INT:
      width = ansi ? 2 : 4;
      break;
    case DMA_TYPE_BYTE:
      width = 1;
      break;
    case DMA_TYPE_TEXT:
    case DMA_TYPE_FONT:
      // Capacity is used as a byte count: wide setting 298 at offset 382 with capacity 66 covers
      // bytes 382 to 447.
      width = row.dwCapacity;
      break;
  }
  return {{static_cast<DWORD>(row.uOffset), width}};
}

// The settings that name the same bytes on purpose fall into one group each.
int SharingGroup(WORD id) {
  // Group 1 joins 14 with each of its two fields, although 20 and 21 do not overlap each other.
  if (id == 14 || id == 20 || id == 21) return 1;         // print quality and y resolution
  if (id == 297 || id == 298) return 2;                   // watermark name
  if (id >= 304 && id <= 319) return 3;                   // watermark font and its fields
  if (id >= 357 && id <= 372) return 4;                   // second font and its fields
  // Integer division puts three consecutive identifiers in each group: 392 to 394 give 5, 395 to
  // 397 give 6, and 401 to 403 give 8.
  if (id >= 392 && id <= 403) return 5 + (id - 392) / 3;  // bytes of four shared words
  // Here a single identifier names the whole word whose bits the 32 flags name, so it belongs with
  // them. Groups 13 to 15 below have flags only.
  if (id == 260 || (id >= 1281 && id <= 1312)) return 10;
  if (id == 261 || (id >= 1313 && id <= 1344)) return 11;
  if (id == 462 || (id >= 1345 && id <= 1376)) return 12;
  if (id >= 4097 && id <= 4128) return 13;
  if (id >= 4129 && id <= 4160) return 14;
  if (id >= 4609 && id <= 4640) return 15;
  // Zero means the setting may share with nothing, not even with another setting of group 0.
  return 0;
}

class IdTableLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(IdTableLayout, RangesHoldTheDocumentedCountsInOrder) {
  const DmaIdRange* table = GetParam().table;
  // Each triple is block, first and last identifier, in the order of the table's ranges. That
  // order is not ascending overall, since identifiers 1 to 25 come last.
  const std::vector<std::vector<WORD>> bounds = {
      {0, 257, 303},   {0, 304, 351},   {0, 352, 399},   {0, 400, 447},   {0, 448, 470},   {0, 1281, 1376},
      {1, 1793, 1865}, {2, 4097, 4368}, {2, 4609, 4640}, {2, 5121, 5204}, {2, 5633, 8212}, {0, 1, 25}};
  // A count below the width of its range means gaps: 257 to 303 spans 47 identifiers but has 45
  // rows, and 289 is one of those missing. The range 1281 to 1376 is full with 96.
  const std::vector<size_t> counts = {45, 46, 47, 28, 23, 96, 73, 80, 32, 74, 294, 25};
  size_t total = 0;
  std::set<WORD> seen;
  for (size_t r = 0; r < DMA_ID_RANGE_COUNT; ++r) {
    const DmaIdRange& range = table[r];
    // This must stop the test, because the row loop below dereferences the pointer.
    ASSERT_NE(range.pEntries, nullptr) << "range " << r;
    EXPECT_EQ(range.wBlock, bounds[r][0]) << "range " << r;
    EXPECT_EQ(range.wFirst, bounds[r][1]) << "range " << r;
    EXPECT_EQ(range.wLast, bounds[r][2]) << "range " << r;
    size_t n = 0;
    // Starting again at 0 for each range demands ascending order within a range only.
    WORD previous = 0;
    for (const DmaIdEntry* row = range.pEntries; row->wId != 0; ++row, ++n) {
      EXPECT_GT(row->wId, previous) << "rows stand in identifier order";
      EXPECT_GE(row->wId, range.wFirst);
      EXPECT_LE(row->wId, range.wLast);
      // The set outlives the range loop, so an identifier repeated in a different range fails too.
      EXPECT_TRUE(seen.insert(row->wId).second) << row->wId;
      previous = row->wId;
    }
    EXPECT_EQ(n, counts[r]) << "range " << r;
    total += n;
  }
  // The extra entry with null pEntries ends the range loops of the other tests, just as a row with
  // wId 0 ends the row loops.
  EXPECT_EQ(table[DMA_ID_RANGE_COUNT].pEntries, nullptr);
  EXPECT_EQ(total, 863u);
}

TEST_P(IdTableLayout, FieldsEndWhereTheBlocksEnd) {
  const Layout& layout = GetParam();
  DWORD ends[3] = {0, 0, 0};
  for (const DmaIdRange* range = layout.table; range->pEntries != nullptr; ++range) {
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) {
      for (const auto& [offset, width] : Spans(*row, layout.ansi)) {
        ASSERT_GT(width, 0u) << row->wId;
        // A maximum is needed because rows follow identifiers, not offsets: wide setting 8212 sits
        // at 4492, below 6294 at 4722.
        ends[range->wBlock] = std::max(ends[range->wBlock], offset + width);
      }
    }
  }
  // The ANSI fields must reach the block end exactly: 4368 starts at 2962 and block 2 ends at
  // 2963, so it is the last byte. For the wide layout the ends are upper limits.
  if (layout.ansi) {
    EXPECT_EQ(ends[0], layout.blockEnds[0]);
    EXPECT_EQ(ends[1], layout.blockEnds[1]);
    EXPECT_EQ(ends[2], layout.blockEnds[2]);
  } else {
    EXPECT_LE(ends[0], layout.blockEnds[0]);
    EXPECT_LE(ends[1], layout.blockEnds[1]);
    EXPECT_LE(ends[2], layout.blockEnds[2]);
  }
}

TEST_P(IdTableLayout, BytesAreSharedOnlyByTheSameField) {
  const Layout& layout = GetParam();
  // For each block, maps a byte offset to the settings covering it. Blocks are kept apart because
  // the same offset in two blocks is different storage.
  std::map<DWORD, std::vector<WORD>> owners[3];
  for (const DmaIdRange* range = layout.table; range->pEntries != nullptr; ++range) {
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) {
      for (const auto& [offset, width] : Spans(*row, layout.ansi)) {
        for (DWORD b = offset; b < offset + width; ++b) owners[range->wBlock][b].push_back(row->wId);
      }
    }
  }
  // Pairs are kept as text in a set, so two settings overlapping over many bytes are reported
  // once.
  std::set<std::string> faults;
  for (int block = 0; block < 3; ++block) {
    for (const auto& [byte, ids] : owners[block]) {
      for (size_t i = 0; i < ids.size(); ++i) {
        for (size_t j = i + 1; j < ids.size(); ++j) {
          const int group = SharingGroup(ids[i]);
          // Group 0 has to be tested separately, or two ungrouped settings would compare equal and
          // pass.
          if (group == 0 || group != SharingGroup(ids[j])) {
            faults.insert(std::to_string(ids[i]) + "/" + std::to_string(ids[j]));
          }
        }
      }
    }
  }
  // The streamed message is evaluated only when the expectation fails, so begin() is not
  // dereferenced on an empty set.
  EXPECT_TRUE(faults.empty()) << "unexpected sharing, e.g. " << *faults.begin() << " (" << faults.size()
                              << " pairs)";
}

INSTANTIATE_TEST_SUITE_P(Layouts, IdTableLayout,
                         ::testing::Values(Layout{"wide", g_DmaIdRanges, false, {1568, 3888, 5312}},
                                           Layout{"ansi", g_DmaIdRangesAnsi, true, {935, 1974, 2963}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IdTable, SharedFieldsSitWhereTheirRecordsPutThem) {
  struct Case {
    WORD id;
    WORD block;
    WORD type;
    WORD reported;
    ULONG_PTR wideOffset;
    ULONG_PTR ansiOffset;
    DWORD capacity;
  };
  // A sample across the ranges: the combined and split resolution, the font
  // records' fields, the inverted flag, a stepped run, both text layouts.
  const Case cases[] = {
      {14, 0, 5, 0, 90, 58, 0},       {20, 0, 2, 0, 90, 58, 0},         {21, 0, 2, 0, 96, 64, 0},
      {298, 0, 6, 0, 382, 270, 66},   {305, 0, 6, 0, 616, 394, 64},     {310, 0, 10, 0, 600, 382, 0},
      {311, 0, 10, 0, 596, 380, 0},   {318, 0, 8, 0, 615, 393, 0},      {364, 0, 10, 0, 824, 543, 0},
      {395, 0, 5, 0, 360, 248, 0},    {466, 0, 8, 0, 1548, 927, 0},     {1284, 0, 1, 5, 288, 184, 0},
      {1376, 0, 1, 0, 1516, 920, 0},  {1833, 1, 6, 0, 2894, 1469, 258}, {1865, 1, 6, 0, 3824, 1945, 58},
      {4368, 2, 8, 0, 5304, 2962, 0}, {5928, 2, 3, 0, 3770, 2058, 0},   {5948, 2, 6, 0, 3772, 2060, 64},
      {6294, 2, 3, 0, 4722, 2632, 0}, {8212, 2, 6, 0, 4492, 2444, 66},
  };
  for (const Case& c : cases) {
    const DmaIdEntry* wide = nullptr;
    const DmaIdEntry* ansi = nullptr;
    // The starting value is no real block, so a lookup that leaves the block unset shows up in the
    // comparison.
    WORD block = 0xFFFF;
    ASSERT_EQ(SETID_FindSetting(g_DmaIdRanges, c.id, &wide, &block), 0) << c.id;
    EXPECT_EQ(block, c.block) << c.id;
    ASSERT_EQ(SETID_FindSetting(g_DmaIdRangesAnsi, c.id, &ansi, nullptr), 0) << c.id;
    EXPECT_EQ(wide->wType, c.type) << c.id;
    EXPECT_EQ(wide->wReportedType, c.reported) << c.id;
    EXPECT_EQ(wide->uOffset, c.wideOffset) << c.id;
    EXPECT_EQ(ansi->uOffset, c.ansiOffset) << c.id;
    EXPECT_EQ(wide->dwCapacity, c.capacity) << c.id;
  }
}

TEST(IdTable, ReportedTypesAreTheDocumentedOnes) {
  std::map<WORD, int> byReported;
  for (const DmaIdRange* range = g_DmaIdRanges; range->pEntries != nullptr; ++range) {
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) {
      if (row->wReportedType == 0) continue;
      ++byReported[row->wReportedType];
      // Only two stored types may carry a different reported type: a byte, always delivered as a
      // word, and a flag, whose reported type varies.
      if (row->wType == DMA_TYPE_BYTE) {
        EXPECT_EQ(row->wReportedType, DMA_TYPE_WORD) << row->wId;
      } else {
        EXPECT_EQ(row->wType, DMA_TYPE_FLAG) << row->wId;
      }
    }
  }
  // 47 bytes delivered as words, plus flags 1322 and 1332; flags 1296-1302 as
  // bytes; flag 1284 as a 32-bit word.
  EXPECT_EQ(byReported[DMA_TYPE_WORD], 49);
  EXPECT_EQ(byReported[DMA_TYPE_BYTE], 7);
  EXPECT_EQ(byReported[DMA_TYPE_DWORD], 1);
}

// Result 0 means found, 1 means the identifier lies outside the ranges, and 16 means it lies
// inside a range that has no row for it. The block is reported for 16 as well: 4200 falls in 4097
// to 4368 and answers block 2.
TEST(IdTable, LookupAnswersByRange) {
  struct Case {
    WORD id;
    WORD result;
    WORD block;  // 0xFFFF: not reported
  };
  const Case cases[] = {
      {0, 1, 0xFFFF},    {26, 1, 0xFFFF},   {256, 1, 0xFFFF},  {471, 1, 0xFFFF},  {1280, 1, 0xFFFF},
      {1377, 1, 0xFFFF}, {1866, 1, 0xFFFF}, {4369, 1, 0xFFFF}, {5205, 1, 0xFFFF}, {8213, 1, 0xFFFF},
      {289, 16, 0},      {337, 16, 0},      {420, 16, 0},      {4200, 16, 2},     {5122, 16, 2},
      {1, 0, 0},         {25, 0, 0},        {1793, 0, 1},      {4097, 0, 2},      {8212, 0, 2},
  };
  for (const Case& c : cases) {
    WORD block = 0xFFFF;
    const DmaIdEntry* row = nullptr;
    EXPECT_EQ(SETID_FindSetting(g_DmaIdRanges, c.id, &row, &block), c.result) << c.id;
    EXPECT_EQ(block, c.block) << c.id;
    if (c.result == 0) {
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->wId, c.id);
    }
  }
}

// The package tables are looked up through an index; a copy of a table is
// walked range by range. Both must answer alike for every 16-bit identifier.
TEST(IdTable, IndexedLookupAgreesWithTheWalkForEveryIdentifier) {
  for (const DmaIdRange* table : {g_DmaIdRanges, g_DmaIdRangesAnsi}) {
    // The extra element copies the terminating entry, without which the walk would run past the
    // end. The copied ranges still point at the same rows, so the row pointers can be compared
    // directly.
    std::vector<DmaIdRange> copy(table, table + DMA_ID_RANGE_COUNT + 1);
    // The counter is wider than 16 bits because a WORD would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (DWORD id = 0; id <= 0xFFFF; ++id) {
      const DmaIdEntry* indexedRow = nullptr;
      const DmaIdEntry* walkedRow = nullptr;
      WORD indexedBlock = 0xFFFF;
      WORD walkedBlock = 0xFFFF;
      const WORD indexed = SETID_FindSetting(table, static_cast<WORD>(id), &indexedRow, &indexedBlock);
      const WORD walked = SETID_FindSetting(copy.data(), static_cast<WORD>(id), &walkedRow, &walkedBlock);
      ASSERT_EQ(indexed, walked) << id;
      ASSERT_EQ(indexedBlock, walkedBlock) << id;
      ASSERT_EQ(indexedRow, walkedRow) << id;
    }
  }
}

// The bit is the distance from the start of the word's 32 identifiers: 1312 is 31 after 1281 and
// gives the top bit, and 1313 starts again at bit 0. An identifier without a flag bit, such as
// 5168, gives 0.
TEST(IdTable, FlagBitsCountFromTheStartOfEachFlagRange) {
  EXPECT_EQ(SETID_FlagBit(1281), 0x1u);
  EXPECT_EQ(SETID_FlagBit(1312), 0x80000000u);
  EXPECT_EQ(SETID_FlagBit(1313), 0x1u);
  EXPECT_EQ(SETID_FlagBit(1345), 0x1u);
  EXPECT_EQ(SETID_FlagBit(4129), 0x1u);
  EXPECT_EQ(SETID_FlagBit(4640), 0x80000000u);
  EXPECT_EQ(SETID_FlagBit(5168), 0u);
  EXPECT_FALSE(SETID_IsFlagRangeId(8201));
}

}  // namespace
