// The item table's shape, the value and buffer helpers and the walk over the
// identifier table.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "item_table.h"
#include "item_values.h"
#include "settings_ids.h"
#include "stamp_font.h"

namespace {

// Compares tables and helpers that need no open model with numbers written out by hand. The first
// test works in both directions, from each item to its identifier and from each identifier back to
// an item, so a row added to or dropped from only one of the two tables is noticed. The value
// tests pass raw bytes with a type code through the conversions, and the buffer test follows one
// allocation through copy, clear and release. The stamp font tests load strings without a module
// and from a fake one that they register themselves.
TEST(ItemTable, GroupsHoldEveryIdentifierButTheExclusions) {
  struct Expected {
    DWORD group;
    WORD count;
    WORD kind;
  };
  // Rows are compared by position, so the order of the table, 5 to 11 and then 0 to 4, is fixed as
  // well. The counts add up to 754, and as no id may occur twice, that is also the number
  // ITEM_COUNT has to match.
  const Expected expected[] = {{5, 45, 0},  {6, 34, 0}, {7, 36, 0}, {8, 27, 0}, {9, 23, 0},  {10, 95, 0},
                               {11, 73, 1}, {0, 80, 2}, {1, 32, 2}, {2, 74, 2}, {3, 212, 2}, {4, 23, 0}};
  std::set<WORD> items;
  int specs = 0;
  std::set<const ItemFixedDefault*> fixed;
  for (std::size_t row = 0; row < std::size(expected); ++row) {
    const ItemGroup& g = g_ItemGroups[row];
    EXPECT_EQ(g.dwGroup, expected[row].group) << row;
    EXPECT_EQ(g.cItems, expected[row].count) << row;
    EXPECT_EQ(g.wKind, expected[row].kind) << row;
    EXPECT_EQ(g_ItemGroupBounds[row].dwGroup, g.dwGroup) << row;
    for (WORD i = 0; i < g.cItems; ++i) {
      const SettingItem& item = g.pItems[i];
      EXPECT_TRUE(items.insert(item.wId).second) << item.wId << " twice";
      EXPECT_GE(item.wId, g_ItemGroupBounds[row].wFirst);
      EXPECT_LE(item.wId, g_ItemGroupBounds[row].wLast);
      EXPECT_EQ(ITEM_FindItem(item.wId), &item) << item.wId;
      // Every item is a setting of the identifier table whose block is the
      // group's kind.
      const DmaIdEntry* entry = nullptr;
      WORD block = 0;
      EXPECT_EQ(SETID_FindSetting(g_DmaIdRanges, item.wId, &entry, &block), 0) << item.wId;
      EXPECT_EQ(block, g.wKind) << item.wId;
      if (item.pSpec != nullptr) {
        ++specs;
        // Items can share one fixed default record, hence a set of addresses: it counts the 7
        // different records, not the items that use them.
        if (item.pSpec->pFixed != nullptr) fixed.insert(item.pSpec->pFixed);
      }
    }
  }
  EXPECT_EQ(g_ItemGroups[12].dwGroup, ITEM_END_GROUP);
  EXPECT_EQ(items.size(), ITEM_COUNT);
  EXPECT_EQ(specs, 95);
  EXPECT_EQ(fixed.size(), 7u);
  for (const ItemFixedDefault* record : fixed) EXPECT_EQ(record->wFlags, ITEM_FIXED_DEFAULT);

  // Exactly the 109 exclusions of the identifier table are missing.
  std::set<WORD> excluded;
  // The runs hold 2, 1, 2, 8, 1, 11, 1, 1, 22, 30 and 30 ids, 109 together. Since each missing id
  // must be in this set, a count of 109 below proves that none of them has an item.
  const WORD runs[][2] = {{20, 21},   {304, 304},   {309, 310},   {312, 319},   {329, 329},  {362, 372},
                          {442, 442}, {1295, 1295}, {5633, 5654}, {6190, 6219}, {6265, 6294}};
  for (const auto& run : runs)
    for (WORD id = run[0]; id <= run[1]; ++id) excluded.insert(id);
  int missing = 0;
  // Two end marks are at work: a range without entries ends the outer walk, an entry with id 0 the
  // inner one.
  for (const DmaIdRange* range = g_DmaIdRanges; range->pEntries != nullptr; ++range) {
    for (const DmaIdEntry* entry = range->pEntries; entry->wId != 0; ++entry) {
      if (items.count(entry->wId) == 0) {
        ++missing;
        EXPECT_EQ(excluded.count(entry->wId), 1u) << entry->wId << " has no item";
      }
    }
  }
  EXPECT_EQ(missing, 109);
  EXPECT_EQ(ITEM_FindItem(20), nullptr);
  // Unlike 20, this id is not among the exclusions, so the identifier table does not hold it
  // either.
  EXPECT_EQ(ITEM_FindItem(26), nullptr);
}

TEST(ItemTable, GroupThreeFollowsThePrinterRecordOrder) {
  const SettingItem* rows = nullptr;
  WORD count = 0, kind = 0;
  ASSERT_EQ(ITEM_FindGroup(3, &rows, &count, &kind), 1);
  std::vector<WORD> order;
  // The order is not ascending: after 6159 comes 6220, and 6160 follows only after 6234. The runs
  // add up to 212 ids, the count of group 3 above, and the ASSERT on the size keeps the loop
  // inside both lists.
  const WORD runs[][2] = {{8201, 8207}, {6145, 6159}, {6220, 6234}, {6160, 6174}, {6235, 6249}, {6175, 6189},
                          {6250, 6264}, {6295, 6324}, {6401, 6420}, {5889, 5948}, {8208, 8212}};
  for (const auto& run : runs)
    for (WORD id = run[0]; id <= run[1]; ++id) order.push_back(id);
  ASSERT_EQ(order.size(), count);
  for (WORD i = 0; i < count; ++i) EXPECT_EQ(rows[i].wId, order[i]) << i;
}

TEST(ItemTable, FindGroupAnswersTheEndRowForAnUnknownGroup) {
  // None of these start values is a valid answer, so the checks show that a failed search
  // overwrites all three. 12 is the first number after the highest group, 11.
  const SettingItem* rows = reinterpret_cast<const SettingItem*>(1);
  WORD count = 9, kind = 9;
  EXPECT_EQ(ITEM_FindGroup(12, &rows, &count, &kind), 0);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(ITEM_FindGroup(40, &rows, &count, &kind), 0);
}

TEST(ItemValues, SizesAndConversionsByType) {
  struct Case {
    WORD type;
    BYTE bytes[4];
    INT size;
    DWORD asDword;
    SHORT asShort;
  };
  // FE FF widens by type: a SHORT keeps its sign and becomes 0xFFFFFFFE, a WORD becomes 0xFFFE,
  // and the bytes 12 34 behind them must not leak in. Read as a SHORT, the LONG 0x80010001 keeps
  // its low half, 1. 92 is the size of a LOGFONTW, and the unknown type 7 has size 0.
  const Case cases[] = {
      {DMA_TYPE_FLAG, {0xFE, 0xFF, 0xFF, 0xFF}, 4, 0xFFFFFFFE, -2},
      {DMA_TYPE_SHORT, {0xFE, 0xFF, 0x12, 0x34}, 2, 0xFFFFFFFE, -2},
      {DMA_TYPE_WORD, {0xFE, 0xFF, 0x12, 0x34}, 2, 0xFFFE, -2},
      {DMA_TYPE_LONG, {0x01, 0x00, 0x01, 0x80}, 4, 0x80010001, 1},
      {DMA_TYPE_DWORD, {0x34, 0x12, 0x00, 0x00}, 4, 0x1234, 0x1234},
      {DMA_TYPE_BYTE, {0xF0, 0xFF, 0xFF, 0xFF}, 1, 0xF0, 0xF0},
      {DMA_TYPE_INT, {0x05, 0x00, 0x00, 0x00}, 4, 5, 5},
      {DMA_TYPE_FONT, {0x05, 0x00, 0x00, 0x00}, 92, 0, 0},
      {7, {0x05, 0x00, 0x00, 0x00}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ITEM_ValueSize(c.bytes, c.type, -1), c.size);
    EXPECT_EQ(ITEM_ValueAsDword(c.bytes, c.type), c.asDword);
    EXPECT_EQ(ITEM_ValueAsInt(c.bytes, c.type), static_cast<INT>(c.asDword));
    EXPECT_EQ(ITEM_ValueAsShort(c.bytes, c.type), c.asShort);
    ULONG_PTR word = ~static_cast<ULONG_PTR>(0);
    const bool loads = c.size == 1 || c.size == 2 || c.size == 4;
    EXPECT_EQ(ITEM_LoadValueWord(c.type, &word, c.bytes), loads ? 1 : 0);
    if (loads) {
      // For the WORD case in a 64-bit build the result is FE FF 00 00 FF FF FF FF. The upper half
      // keeps what it held, so a caller who wants a clean word has to zero it first.
      BYTE expected[sizeof(ULONG_PTR)];
      std::memset(expected, 0xFF, sizeof(expected));
      std::memset(expected, 0, 4);
      std::memcpy(expected, c.bytes, c.size);
      EXPECT_EQ(std::memcmp(&word, expected, sizeof(word)), 0) << "only the low 32 bits are cleared";
    }
  }
  EXPECT_EQ(ITEM_ValueAsDword(nullptr, DMA_TYPE_DWORD), 0u);
  EXPECT_EQ(ITEM_ValueAsShort(nullptr, DMA_TYPE_SHORT), 0);

  const WCHAR* text = TEXT("abc");
  // With -1 the text is measured, terminator included: four characters of two bytes make 8. A size
  // that is given is returned as it stands.
  EXPECT_EQ(ITEM_ValueSize(text, DMA_TYPE_TEXT, -1), 8);
  EXPECT_EQ(ITEM_ValueSize(text, DMA_TYPE_TEXT, 66), 66);
  EXPECT_EQ(ITEM_ValueSize(nullptr, DMA_TYPE_TEXT, -1), 0);
  ULONG_PTR word = 0;
  EXPECT_EQ(ITEM_LoadValueWord(DMA_TYPE_TEXT, &word, text), 1);
  EXPECT_EQ(word, reinterpret_cast<ULONG_PTR>(text));
  EXPECT_EQ(ITEM_LoadValueWord(DMA_TYPE_DWORD, &word, nullptr), 0);
}

TEST(ItemValues, CompareOrdersByTheTypesSign) {
  // As a DWORD 0x80000000 is the larger value, as a LONG it is negative and so below 1. A result
  // of 2 marks a type that has no order.
  const DWORD high = 0x80000000, one = 1;
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_DWORD, &high, &one), 1);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_LONG, &high, &one), -1);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_DWORD, &one, &one), 0);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_FONT, &one, &one), 2);
}

TEST(ItemValues, SettingsBuffers) {
  EXPECT_EQ(ITEM_GetSettingsBufferSize(ITEM_BUFFER_DEVMODE), 1568u);
  EXPECT_EQ(ITEM_GetSettingsBufferSize(ITEM_BUFFER_SETTINGS), 5456u);
  // An unknown buffer kind gets the larger size.
  EXPECT_EQ(ITEM_GetSettingsBufferSize(7), 5456u);
  auto* buffer = static_cast<BYTE*>(ITEM_AllocSettingsBuffer(ITEM_BUFFER_SETTINGS));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(GlobalSize(buffer), 5456u);
  for (DWORD i = 0; i < 5456; ++i) ASSERT_EQ(buffer[i], 0) << i;
  std::vector<BYTE> source(5456, 0xA5);
  ITEM_CopySettingsBuffer(buffer, source.data(), ITEM_BUFFER_DEVMODE);
  EXPECT_EQ(buffer[1567], 0xA5);
  EXPECT_EQ(buffer[1568], 0) << "a device-mode copy stops at 1,568 bytes";
  ITEM_CopySettingsBuffer(buffer, source.data(), ITEM_BUFFER_SETTINGS);
  EXPECT_EQ(buffer[5455], 0xA5);
  ITEM_ClearSettingsBuffer(buffer, ITEM_BUFFER_DEVMODE);
  EXPECT_EQ(buffer[1567], 0);
  EXPECT_EQ(buffer[1568], 0xA5);
  // Null buffers are accepted and nothing happens.
  ITEM_CopySettingsBuffer(nullptr, source.data(), ITEM_BUFFER_SETTINGS);
  ITEM_ClearSettingsBuffer(nullptr, ITEM_BUFFER_SETTINGS);
  GlobalFree(buffer);
}

TEST(ItemValues, IdentifierRangesEndWithZero) {
  for (WORD range = 0; range < DMA_ID_RANGE_COUNT; ++range) {
    const DmaIdRange* block = nullptr;
    ASSERT_EQ(ITEM_GetIdRangeBlock(range, &block), 1);
    EXPECT_EQ(block, &g_DmaIdRanges[range]);
    WORD count = 0;
    // The helper answers 0 both at the end row and for a range that does not exist, so the walk
    // needs no count. The check after the loop tells the two apart.
    while (ITEM_GetIdRangeEntryId(range, count) != 0) {
      EXPECT_EQ(ITEM_GetIdRangeEntryId(range, count), block->pEntries[count].wId);
      ++count;
    }
    EXPECT_GT(count, 0);
    EXPECT_EQ(block->pEntries[count].wId, 0) << "the walk ends at the range's end row";
  }
  EXPECT_EQ(ITEM_GetIdRangeEntryId(11, 0), 1);
  EXPECT_EQ(ITEM_GetIdRangeEntryId(12, 0), 0);
  const DmaIdRange* block = nullptr;
  EXPECT_EQ(ITEM_GetIdRangeBlock(12, &block), 0);
}

}  // namespace

namespace {

TEST(StampFont, UnloadableStringsReadUndefined) {
  LOGFONTW font;
  std::memset(&font, 0x5A, sizeof(font));
  // Without a module each string reads "Undefined". The size and the angle are parsed from such
  // text and become 0, the face name takes it as it is, and the weight is passed in as a number.
  // The 0x5A fill shows that the other fields are written too.
  UTIL_BuildStampFont(nullptr, 5156, 5172, 5173, 400, 1790, 1812, &font);
  EXPECT_EQ(font.lfHeight, 0) << "\"Undefined\" is no number";
  EXPECT_EQ(font.lfEscapement, 0);
  EXPECT_EQ(font.lfWeight, 400);
  EXPECT_EQ(font.lfWidth, 0);
  EXPECT_EQ(font.lfItalic, 0);
  EXPECT_EQ(font.lfQuality, 2);
  EXPECT_EQ(std::basic_string<WCHAR>(font.lfFaceName), std::basic_string<WCHAR>(TEXT("Undefined")));
  EXPECT_FALSE(USTORE_GetDefaultStampFont(nullptr));
}

// Strings are kept sixteen to a block: 1792 and 1794 share one, 1776-1791
// and 1808-1823 are the blocks on either side.
TEST(StampFont, AStringHeldEmptyReadsEmptyAndOnlyAMissingOneReadsUndefined) {
  namespace pt = platform::testing;
  pt::FakeModule fake;
  fake.strings[1792] = u"";
  fake.strings[1794] = u"CONFIDENTIAL";
  pt::RegisterFakeModule(u"stampstrings.dll", fake);
  HMODULE module = LoadLibraryW(TEXT("stampstrings.dll"));
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* what;
    UINT id;
    int cch;
    const char16_t* expected;
  };
  // A block has sixteen slots, and an unused one is stored with length 0. 1795 shares the block of
  // 1792 to 1807 and thus reads empty, while 1791 and 1812 lie in blocks that do not exist. The
  // buffer size counts the terminator: 5 leaves room for "CONF".
  const Case cases[] = {
      {"held empty", 1792, 65, u""},
      {"held with text", 1794, 65, u"CONFIDENTIAL"},
      {"held with text, cut to the buffer", 1794, 5, u"CONF"},
      {"absent from a block that is there", 1795, 65, u""},
      {"in a block the file lacks", 1791, 65, u"Undefined"},
      {"in the next block the file lacks", 1812, 65, u"Undefined"},
      {"missing, cut to the buffer", 1812, 4, u"Und"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<WCHAR> text(static_cast<size_t>(c.cch), TEXT('?'));
    UTIL_LoadStampString(module, c.id, text.data(), c.cch);
    EXPECT_EQ(std::basic_string<WCHAR>(text.data()), std::basic_string<WCHAR>(reinterpret_cast<const WCHAR*>(c.expected)));
  }
  FreeLibrary(module);
  pt::UnregisterFakeModule(u"stampstrings.dll");
}

}  // namespace
