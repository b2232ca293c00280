// The typed helpers, the comparison of settings buffers, effective values and
// custom paper, over the real data manager.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <string>
#include <vector>

#include "custom_paper.h"
#include "dm_client.h"
#include "item_values.h"
#include "le_bytes.h"
#include "module_paths.h"
#include "settings_ids.h"

namespace pt = platform::testing;

namespace {

// Checks the typed data manager helpers by writing raw bytes at known offsets of zeroed buffers
// and reading them through the helpers, or the other way round. The fixture provides two settings
// buffers, one printer settings buffer and a fake driver module whose string names kestdm.dll. The
// module has to be registered and its paths set before that data manager can be loaded through it,
// and teardown releases the data manager before the driver. The last two suites test paper codes
// and value comparison as pure functions, without the fixture.
class DmHelpers : public ::testing::Test {
 protected:
  std::vector<BYTE> a = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> b = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  HMODULE driver = nullptr;

  void SetUp() override {
    pt::ClearFakeModules();
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\x64\\3\\"));
    pt::SetLibraryDirectory(KEST_DM_LIBRARY_DIR);
    pt::FakeModule module;
    module.strings[DMAC_IDS_DATA_MANAGER] = u"kestdm.dll";
    pt::RegisterFakeModule(u"kestdrvtest.dll", module);
    driver = LoadLibraryW(TEXT("kestdrvtest.dll"));
    ASSERT_NE(driver, nullptr);
    UTIL_InitModulePaths(driver, nullptr);
    ASSERT_TRUE(DMAC_LoadDataManager(driver));
  }

  void TearDown() override {
    DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver);
    pt::ClearFakeModules();
  }

  // The size is in bytes and counts the terminator, so "Draft" passes 2 * (5 + 1) = 12. The value
  // argument is the address of the text pointer, not the text. A failed assertion leaves just this
  // helper, and the test carries on.
  void SetText(std::vector<BYTE>& buffer, WORD id, const WCHAR* text) {
    const INT size = 2 * (lstrlenW(text) + 1);
    ASSERT_EQ(DMAC_SetValue(id, buffer.data(), printer.data(), DMA_TYPE_TEXT, size, &text), DMA_OK) << id;
  }
};

TEST_F(DmHelpers, GetIntReadsAsTheExpectedType) {
  LE_WriteWord(a.data() + 76, 0xFFFF);        // 7, dmOrientation, -1
  LE_WriteDword(a.data() + 588, 0xFFFFFFF0);  // 306, lfHeight (type 10)
  a[308] = 5;                                 // 267, a byte delivered as type 3
  LE_WriteDword(printer.data() + 4564, 77);   // 5200
  // A row asks for a setting under the type a caller expects. Where that type does not fit the way
  // the setting is delivered, the answer is 0, which looks the same as a stored 0.
  struct Case {
    WORD id;
    WORD expectedType;
    ULONG_PTR value;
  };
  const Case cases[] = {
      {7, DMA_TYPE_SHORT, 0xFFFF},  // not sign-extended
      {306, DMA_TYPE_INT, 0},       // type 10 never reads as an integer
      {304, DMA_TYPE_FONT, 0},
      {267, DMA_TYPE_WORD, 5},
      {267, DMA_TYPE_BYTE, 0},  // delivered as two bytes, not one
      {7, DMA_TYPE_LONG, 0},
      {5200, DMA_TYPE_FLAG, 77},
      {0x9030, DMA_TYPE_WORD, 4},
      {289, DMA_TYPE_WORD, 0},
      {7, 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DMAC_GetInt(a.data(), printer.data(), c.id, c.expectedType), c.value) << c.id;
  }
  // A text answers with an address inside the caller's own buffer, here a + 382, so it stays valid
  // just as long as that buffer does.
  EXPECT_EQ(DMAC_GetInt(a.data(), printer.data(), 297, DMA_TYPE_TEXT),
            reinterpret_cast<ULONG_PTR>(a.data() + 382));
  EXPECT_EQ(DMAC_GetInt(nullptr, printer.data(), 5200, DMA_TYPE_FLAG), 0u);
}

TEST_F(DmHelpers, SetValueVarArgDerivesTheSizeFromTheType) {
  EXPECT_EQ(DMAC_SetValueVarArg(a.data(), printer.data(), 7, DMA_TYPE_SHORT, 2), DMA_OK);
  EXPECT_EQ(LE_ReadWord(a.data() + 76), 2);
  EXPECT_EQ(DMAC_SetValueVarArg(a.data(), printer.data(), 267, DMA_TYPE_BYTE, 3), DMA_OK);
  EXPECT_EQ(a[308], 3);
  EXPECT_EQ(DMAC_SetValueVarArg(a.data(), printer.data(), 1825, DMA_TYPE_LONG, -5), DMA_OK);
  EXPECT_EQ(LE_ReadDword(a.data() + 1568 + 2052), 0xFFFFFFFBu);
  EXPECT_EQ(DMAC_SetValueVarArg(a.data(), printer.data(), 1281, DMA_TYPE_FLAG, 1), DMA_OK);
  EXPECT_EQ(LE_ReadDword(a.data() + 288), 1u);
  // The implied sizes refuse a plain 32-bit flag word, type 10 and longer texts.
  EXPECT_EQ(DMAC_SetValueVarArg(a.data(), printer.data(), 5168, DMA_TYPE_FLAG, 1), DMA_ERR_SIZE);
  EXPECT_EQ(DMAC_SetValueVarArg(a.data(), printer.data(), 306, DMA_TYPE_INT, 1), DMA_ERR_SIZE);
  // With its terminator "ab" needs 6 bytes and is refused as too long, while "a" needs 4 and is
  // written. The text pointer itself is passed here, not its address.
  EXPECT_EQ(DMAC_SetValueVarArg(a.data(), printer.data(), 297, DMA_TYPE_TEXT, TEXT("ab")), DMA_ERR_TOO_LONG);
  EXPECT_EQ(DMAC_SetValueVarArg(a.data(), printer.data(), 297, DMA_TYPE_TEXT, TEXT("a")), DMA_OK);
  EXPECT_EQ(LE_ReadWord(a.data() + 382), u'a');
}

TEST_F(DmHelpers, SetValuesAnswersZeroWhateverTheWriteSaid) {
  EXPECT_EQ(DMAC_SetValues(a.data(), printer.data(), 7, DMA_TYPE_SHORT, 2, 1), 0);
  EXPECT_EQ(LE_ReadWord(a.data() + 76), 1);
  // Four bytes do not fit this 16-bit setting, so the write is refused. The answer is still 0, and
  // reading the word back shows the old 1.
  EXPECT_EQ(DMAC_SetValues(a.data(), printer.data(), 7, DMA_TYPE_SHORT, 4, 2), 0);
  EXPECT_EQ(LE_ReadWord(a.data() + 76), 1);
  EXPECT_EQ(DMAC_SetValues(a.data(), printer.data(), 1795, DMA_TYPE_TEXT, 258, TEXT("C:\\in")), 0);
  EXPECT_EQ(LE_ReadWord(a.data() + 1568 + 4), u'C');
  EXPECT_EQ(DMAC_SetValues(nullptr, printer.data(), 5200, DMA_TYPE_FLAG, 4, 1), -1);
}

// The buffers start equal, and a change is undone or matched on the other side before the next
// one, so an answer can be laid to the latest step. The path at 374 alone stays different
// throughout.
TEST_F(DmHelpers, SameSettingsComparesWhatTheDocumentUses) {
  EXPECT_TRUE(DMAC_SameSettings(a.data(), b.data(), printer.data()));

  // The exchange-file path is bookkeeping, not a setting of the document.
  SetText(b, 374, TEXT("C:\\temp\\x.dat"));
  EXPECT_TRUE(DMAC_SameSettings(a.data(), b.data(), printer.data()));

  // Watermark settings count only while a watermark is named.
  SetText(b, 299, TEXT("Confidential"));
  EXPECT_TRUE(DMAC_SameSettings(a.data(), b.data(), printer.data()));
  SetText(a, 297, TEXT("Draft"));
  EXPECT_FALSE(DMAC_SameSettings(a.data(), b.data(), printer.data()));
  SetText(b, 297, TEXT("Draft"));
  // Both sides now name the same watermark, so the 299 text that went unnoticed in b starts to
  // count.
  EXPECT_FALSE(DMAC_SameSettings(a.data(), b.data(), printer.data()));
  SetText(a, 299, TEXT("Confidential"));
  EXPECT_TRUE(DMAC_SameSettings(a.data(), b.data(), printer.data()));

  // A public field the driver owns counts; one it does not own is skipped.
  LE_WriteWord(b.data() + 76, 2);  // 7
  EXPECT_FALSE(DMAC_SameSettings(a.data(), b.data(), printer.data()));
  LE_WriteWord(b.data() + 76, 0);
  LE_WriteWord(b.data() + 86, 9);  // 12, dmCopies, counts
  EXPECT_FALSE(DMAC_SameSettings(a.data(), b.data(), printer.data()));
  LE_WriteWord(b.data() + 86, 0);
  LE_WriteWord(b.data() + 80, 9);  // 9, dmPaperLength, skipped
  EXPECT_TRUE(DMAC_SameSettings(a.data(), b.data(), printer.data()));

  // A difference inside the extension block counts too; the printer settings
  // are not compared.
  b[1568 + 3800] = 1;  // 1861
  EXPECT_FALSE(DMAC_SameSettings(a.data(), b.data(), printer.data()));
  b[1568 + 3800] = 0;
  printer[3024] = 4;
  EXPECT_TRUE(DMAC_SameSettings(a.data(), b.data(), printer.data()));
}

TEST_F(DmHelpers, SameSettingsStaysInsideUnterminatedTexts) {
  // Two equal buffers whose last text field has no terminator, and nothing
  // behind it: the comparison must stop at the field's end.
  std::fill(a.begin() + 1568 + 3824, a.end(), 'x');
  std::fill(b.begin() + 1568 + 3824, b.end(), 'x');
  EXPECT_TRUE(DMAC_SameSettings(a.data(), b.data(), printer.data()));
  // Byte 57 is the high half of the 29th character (57 = 2 * 28 + 1), so a comparison that stopped
  // early or looked at low bytes alone would miss it.
  b[1568 + 3824 + 57] = 'y';
  EXPECT_FALSE(DMAC_SameSettings(a.data(), b.data(), printer.data()));
}

// An effective value is the stored one, filtered by other settings that decide whether it is in
// use; out of use it reads as 0 though its bytes stay in the buffer. Apart from 8205, the cases
// come in pairs with the same stored value and different controlling bytes.
TEST_F(DmHelpers, EffectiveValues) {
  struct Case {
    const char* what;
    WORD id;
    std::vector<std::pair<DWORD, BYTE>> bytes;  // settings-buffer bytes to set
    ULONG_PTR expected;
  };
  // Offsets 90 and 91 form one little-endian word: 0xB0, 0x04 is 0x04B0 = 1200, and 0x58, 0x02 is
  // 0x0258 = 600. 1307 comes from a single bit: byte 291 holds 0x04, yet the value in use is 1.
  const Case cases[] = {
      {"346 at quality 1200", 346, {{797, 7}, {90, 0xB0}, {91, 0x04}}, 0},
      {"346 at quality 600", 346, {{797, 7}, {90, 0x58}, {91, 0x02}}, 7},
      {"392 in monochrome", 392, {{356, 0x42}, {316, 1}}, 0},
      {"392 in colour", 392, {{356, 0x42}, {316, 2}}, 0x42},
      {"454 in colour", 454, {{1506, 9}, {316, 2}}, 0},
      {"454 in monochrome", 454, {{1506, 9}, {316, 1}}, 9},
      {"274 without its layout", 274, {{328, 0x34}, {329, 0x12}, {377, 1}}, 0},
      {"274 with its layout", 274, {{328, 0x34}, {329, 0x12}, {377, 4}}, 0x1234},
      {"1307 outside its mode", 1307, {{291, 0x04}, {318, 7}}, 0},
      {"1307 in its mode", 1307, {{291, 0x04}, {318, 8}}, 1},
      {"8205 on a form job", 8205, {{748 + 2, 1}}, 0x1010802},
  };
  for (const Case& c : cases) {
    std::fill(a.begin(), a.end(), 0);
    for (const auto& [offset, byte] : c.bytes) a[offset] = byte;
    EXPECT_EQ(DMAC_GetEffectiveInt(a.data(), printer.data(), c.id), c.expected) << c.what;
  }
  // 1832 is a text: not in use, its address becomes null.
  std::fill(a.begin(), a.end(), 0);
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // The call succeeds with 0 even when the text is out of use, so a caller has to check the value
  // for null as well.
  ASSERT_EQ(DMAC_GetEffectiveValue(1832, a.data(), printer.data(), &type, &size, &value), 0);
  EXPECT_EQ(value, 0u);
  a[377] = 2;
  ASSERT_EQ(DMAC_GetEffectiveValue(1832, a.data(), printer.data(), &type, &size, &value), 0);
  EXPECT_EQ(value, reinterpret_cast<ULONG_PTR>(a.data() + 1568 + 2636));
  // Unreadable settings and controls.
  EXPECT_EQ(DMAC_GetEffectiveInt(a.data(), printer.data(), 289), 0xFFFFFFFFu);
  EXPECT_EQ(DMAC_GetEffectiveValue(392, a.data(), printer.data(), &type, &size, nullptr), 3);
  // 392 depends on a setting in the missing buffer, so its state is unknown; 7 needs no other
  // setting and is in use even without both buffers.
  EXPECT_EQ(DMAC_IsItemEnabled(392, nullptr, printer.data()), DMAC_ITEM_UNKNOWN);
  EXPECT_EQ(DMAC_IsItemEnabled(7, nullptr, nullptr), DMAC_ITEM_IN_USE);
}

// Direction 0 copies settings 1863 and 1864 into the public width and length, direction 1 copies
// the public pair back, and 2 is refused.
TEST_F(DmHelpers, CustomPaperExtentCopiesBothWays) {
  LE_WriteWord(a.data() + 1568 + 3816, 2100);  // 1863
  LE_WriteWord(a.data() + 1568 + 3818, 2970);  // 1864
  ASSERT_TRUE(DEVM_CopyPaperExtent(0, a.data(), printer.data()));
  EXPECT_EQ(LE_ReadWord(a.data() + 82), 2100);  // dmPaperWidth
  EXPECT_EQ(LE_ReadWord(a.data() + 80), 2970);  // dmPaperLength

  LE_WriteWord(a.data() + 82, 1000);
  LE_WriteWord(a.data() + 80, 1500);
  ASSERT_TRUE(DEVM_CopyPaperExtent(1, a.data(), printer.data()));
  ULONG_PTR width = 0;
  ULONG_PTR length = 0;
  ASSERT_TRUE(DMAC_GetCustomPaperExtent(a.data(), printer.data(), &width, &length));
  EXPECT_EQ(width, 1000u);
  EXPECT_EQ(length, 1500u);
  EXPECT_FALSE(DEVM_CopyPaperExtent(2, a.data(), printer.data()));
  EXPECT_FALSE(DEVM_CopyPaperExtent(0, nullptr, printer.data()));
  EXPECT_FALSE(DMAC_GetCustomPaperExtent(a.data(), printer.data(), &width, nullptr));

  LE_WriteDword(printer.data() + 4564, 3);
  EXPECT_EQ(DMAC_GetUserSizeOption(a.data(), printer.data()), 3u);
  EXPECT_EQ(DMAC_GetUserSizeOption(a.data(), nullptr), 0u);
}

TEST(CustomPaperCodes, SlotsAndCodes) {
  for (WORD slot = 0; slot < PAPER_CUSTOM_SLOTS; ++slot) {
    const WORD code = PAPER_CustomCodeOfSlot(slot);
    EXPECT_TRUE(PAPER_IsCustomPaperCode(code)) << slot;
    EXPECT_EQ(PAPER_CustomSlotOfCode(code), slot);
  }
  // Slot 5 is 287, yet 286 is refused below, so the codes have a gap and cannot be computed as a
  // base plus the slot.
  EXPECT_EQ(PAPER_CustomCodeOfSlot(5), 287);
  EXPECT_EQ(PAPER_CustomSlotOfCode(287), 5);
  EXPECT_EQ(PAPER_CustomCodeOfSlot(20), PAPER_NO_SLOT);
  for (WORD code : {255, 256, 261, 267, 286, 302}) {
    EXPECT_FALSE(PAPER_IsCustomPaperCode(code)) << code;
    EXPECT_EQ(PAPER_CustomSlotOfCode(code), PAPER_NO_SLOT) << code;
  }
  EXPECT_TRUE(PAPER_IsUserPaperCode(256));
  EXPECT_FALSE(PAPER_IsUserPaperCode(257));
  EXPECT_TRUE(PAPER_IsCustomSizeItem(5889));
  EXPECT_TRUE(PAPER_IsCustomSizeItem(5928));
  EXPECT_FALSE(PAPER_IsCustomSizeItem(5929));
}

// The result is -1, 0 or 1 for the order and 2 when the values cannot be compared, so a caller
// that tests for "greater than 0" would take a failure for an order.
TEST(CompareValues, OrdersByTheType) {
  // Unsigned, 0x80000000 is above 1; signed, it is -2147483648 and below it. DMA_TYPE_FLAG
  // compares as signed, although GetInt hands flags out as unsigned numbers.
  const DWORD high = 0x80000000;
  const DWORD one = 1;
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_DWORD, &high, &one), 1);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_LONG, &high, &one), -1);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_FLAG, &high, &one), -1);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_INT, &one, &one), 0);
  const WORD minus = 0xFFFF;
  const WORD two = 2;
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_SHORT, &minus, &two), -1);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_WORD, &minus, &two), 1);
  const BYTE big = 200;
  const BYTE small = 3;
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_BYTE, &big, &small), 1);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_FONT, &one, &one), 2);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_WORD, nullptr, &two), 2);

  // Texts are passed as the address of their pointer, as in SetText. A text that is the beginning
  // of another sorts below it.
  const WCHAR* abc = TEXT("abc");
  const WCHAR* abd = TEXT("abd");
  const WCHAR* ab = TEXT("ab");
  const WCHAR* high16 = TEXT("\xFF01");
  const WCHAR* none = nullptr;
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_TEXT, &abc, &abd), -1);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_TEXT, &abc, &ab), 1);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_TEXT, &abc, &abc), 0);
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_TEXT, &high16, &abc), 1) << "units compare unsigned";
  // The address passed is valid, but the pointer stored there is null, which makes the pair not
  // comparable.
  EXPECT_EQ(ITEM_CompareValues(DMA_TYPE_TEXT, &abc, &none), 2);
}

}  // namespace
