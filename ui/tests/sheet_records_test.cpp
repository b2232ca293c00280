// Settings sets and the SheetData: copies with the attached block, revert
// and commit, the lists freed whatever they hold, and every allocation of a
// new SheetData failing cleanly.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <vector>

#include "page_engine/keyed_list.h"
#include "page_engine/sheet_state.h"
#include "settings_ids.h"

namespace sheet_records_test {

namespace pt = platform::testing;

// A settings set over caller-owned blocks filled with one byte value, with
// an attached block of cbAttached bytes when asked.
struct OwnedSet {
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE);
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE);
  std::vector<BYTE> attached;
  // Points into the three vectors above, so it is valid while this object lives and they are not
  // resized. A copied OwnedSet would still point at the blocks of the original.
  SettingsSet set{};

  // Each block gets its own byte so that mixed-up blocks show: a fill of 0x20 with 8 attached
  // bytes gives settings of 0x20, printer settings of 0x21 and eight attached bytes of 0x22.
  explicit OwnedSet(BYTE fill, DWORD cbAttached = 0) {
    std::memset(settings.data(), fill, settings.size());
    std::memset(printer.data(), fill + 1, printer.size());
    attached.assign(cbAttached, static_cast<BYTE>(fill + 2));
    // The pointer is set to null for a zero length because data() of an empty vector need not be
    // null.
    set = SettingsSet{settings.data(), printer.data(), cbAttached, cbAttached != 0 ? attached.data() : nullptr};
  }
};

// Compares the two fixed-size blocks and leaves the attached one out, so tests check that
// separately. Both sets must hold non-null blocks, since memcmp reads them unchecked.
bool SameBlocks(const SettingsSet& a, const SettingsSet& b) {
  return std::memcmp(a.pSettings, b.pSettings, DMA_SETTINGS_BUFFER_SIZE) == 0 &&
         std::memcmp(a.pPrinterSettings, b.pPrinterSettings, DMA_PRINTER_SETTINGS_SIZE) == 0;
}

class SheetRecordsTest : public ::testing::Test {
 protected:
  SheetState state{};
  // The block count taken before the test body; a test passes only if it has released its sheet
  // data and sets by TearDown.
  std::size_t heapBefore = 0;
  void SetUp() override { heapBefore = pt::LiveHeapBlockCount(); }
  void TearDown() override {
    // An ASSERT may leave a test with a failure still armed, which would otherwise reach into the
    // next test.
    pt::ClearFailures();
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
  }
};

TEST_F(SheetRecordsTest, RevertRestoresInitialBeforeACommitAndAppliedAfterUnlessFlagged) {
  OwnedSet opened(0x11);
  HWND owner = reinterpret_cast<HWND>(0x1234);
  SheetData* data = PG_CreateSheetData(owner, &state, &opened.set, nullptr);
  ASSERT_NE(data, nullptr);
  // The record keeps the address of the state, so the state has to outlive it; here the fixture
  // owns it.
  EXPECT_EQ(data->pState, &state);
  EXPECT_EQ(data->hOwner, owner);
  // No applied set was given, and this invalid one is what makes the first revert below fall back
  // to the initial settings.
  EXPECT_FALSE(PG_IsSettingsSetValid(&data->applied));
  EXPECT_TRUE(SameBlocks(data->current, opened.set));
  EXPECT_NE(data->current.pSettings, opened.set.pSettings);  // a copy, not the caller's block

  // Changed, then reverted before any commit: the initial settings.
  static_cast<BYTE*>(data->current.pSettings)[100] = 0x99;
  static_cast<BYTE*>(data->current.pPrinterSettings)[5000] = 0x99;
  PG_RevertSheetSettings(data, 0);
  EXPECT_TRUE(SameBlocks(data->current, opened.set));

  // Committed with a change, changed again: revert gives the applied set,
  // with the flag the initial one.
  static_cast<BYTE*>(data->current.pSettings)[100] = 0x42;
  ASSERT_TRUE(PG_CommitSheetSettings(data));
  EXPECT_TRUE(PG_IsSettingsSetValid(&data->applied));
  // Byte 100 is now 0x43 in current, 0x42 in applied and 0x11 in initial, so the value after a
  // revert tells which set it came from.
  static_cast<BYTE*>(data->current.pSettings)[100] = 0x43;
  PG_RevertSheetSettings(data, 0);
  EXPECT_EQ(static_cast<BYTE*>(data->current.pSettings)[100], 0x42);
  EXPECT_TRUE(SameBlocks(data->current, data->applied));
  PG_RevertSheetSettings(data, 1);
  EXPECT_TRUE(SameBlocks(data->current, opened.set));

  // Nothing happens over an invalid current set.
  PG_FreeSettingsSet(&data->current);
  // The initial and applied sets are still valid here, yet revert does not rebuild the freed
  // current set from them.
  PG_RevertSheetSettings(data, 0);
  EXPECT_FALSE(PG_IsSettingsSetValid(&data->current));
  EXPECT_TRUE(PG_FreeSheetData(&data));
  EXPECT_EQ(data, nullptr);
  // The first call set the pointer to null, and freeing a null record still reports success.
  EXPECT_TRUE(PG_FreeSheetData(&data));
}

TEST_F(SheetRecordsTest, AnAppliedSetGivenAtCreationIsCopied) {
  OwnedSet current(0x20, 8);
  // The attached lengths differ, 8 against 3, so the checks below can tell which source each set
  // was copied from.
  OwnedSet applied(0x30, 3);
  SheetData* data = PG_CreateSheetData(nullptr, &state, &current.set, &applied.set);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(SameBlocks(data->applied, applied.set));
  EXPECT_EQ(data->applied.cbAttached, 3u);
  EXPECT_EQ(data->current.cbAttached, 8u);
  // The initial set is a second copy of the current one given at creation, attached block
  // included.
  ASSERT_NE(data->initial.pAttached, nullptr);
  EXPECT_EQ(std::memcmp(data->initial.pAttached, current.attached.data(), 8), 0);
  // Five empty lists.
  for (KeyedList* list : data->apControlLists) EXPECT_EQ(PG_GetListCount(list), 0);
  ASSERT_NE(data->pBindingLists, nullptr);
  EXPECT_EQ(PG_GetListCount(data->pBindingLists->pBindings), 0);
  EXPECT_EQ(PG_GetListCount(data->pBindingLists->pStates), 0);
  PG_FreeSheetData(&data);
}

TEST_F(SheetRecordsTest, CopyReplacesTheAttachedBlockWithItsLength) {
  OwnedSet source(0x50, 12);
  SettingsSet target{};
  ASSERT_TRUE(PG_AllocSettingsSet(&target));
  // A block of another length is in place before the copy. If the copy dropped it without freeing
  // it, the count in TearDown would be one too high.
  target.pAttached = GlobalAlloc(GPTR, 40);
  target.cbAttached = 40;
  ASSERT_TRUE(PG_CopySettingsSet(&target, &source.set));
  EXPECT_TRUE(SameBlocks(target, source.set));
  EXPECT_EQ(target.cbAttached, 12u);
  ASSERT_NE(target.pAttached, nullptr);
  // The target needs a block of its own, because the source's belongs to a vector and must not be
  // freed with the set.
  EXPECT_NE(target.pAttached, source.set.pAttached);
  EXPECT_EQ(std::memcmp(target.pAttached, source.attached.data(), 12), 0);

  // A source without a block leaves none.
  OwnedSet bare(0x60);
  ASSERT_TRUE(PG_CopySettingsSet(&target, &bare.set));
  EXPECT_EQ(target.pAttached, nullptr);
  EXPECT_EQ(target.cbAttached, 0u);

  // Invalid sets on either side copy nothing.
  SettingsSet invalid{source.set.pSettings, nullptr, 0, nullptr};
  EXPECT_FALSE(PG_CopySettingsSet(&target, &invalid));
  EXPECT_FALSE(PG_CopySettingsSet(&invalid, &source.set));
  // The refused copy left the target as it was, still holding the 0x60 fill of the previous one.
  EXPECT_TRUE(SameBlocks(target, bare.set));
  PG_FreeSettingsSet(&target);
  EXPECT_EQ(target.pSettings, nullptr);
  EXPECT_EQ(target.pPrinterSettings, nullptr);
}

TEST_F(SheetRecordsTest, AMissingStateOrAnInvalidSetGivesNoSheetData) {
  OwnedSet current(0x10);
  // Lacks the printer settings block, which is enough to make the set invalid. It borrows the
  // other block, so it is never freed.
  SettingsSet half{current.set.pSettings, nullptr, 0, nullptr};
  EXPECT_EQ(PG_CreateSheetData(nullptr, nullptr, &current.set, nullptr), nullptr);
  EXPECT_EQ(PG_CreateSheetData(nullptr, &state, &half, nullptr), nullptr);
  EXPECT_EQ(PG_CreateSheetData(nullptr, &state, nullptr, nullptr), nullptr);
  // An invalid applied set is no applied set.
  SheetData* data = PG_CreateSheetData(nullptr, &state, &current.set, &half);
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(PG_IsSettingsSetValid(&data->applied));
  PG_FreeSheetData(&data);
}

TEST_F(SheetRecordsTest, EachFailedAllocationOfANewSheetDataFreesEverything) {
  OwnedSet current(0x10, 4);
  OwnedSet applied(0x20, 4);
  unsigned failed = 0;
  unsigned n = 1;
  SheetData* data = nullptr;
  // Run n fails the nth GlobalAlloc. Runs 1 to 16 each hit one allocation, and run 17 asks for one
  // that never comes, so creation succeeds and the loop ends. The bound of 64 stops it if creation
  // never succeeds.
  for (; n < 64 && data == nullptr; ++n) {
    SCOPED_TRACE(n);
    pt::FailNthCall("GlobalAlloc", n);
    data = PG_CreateSheetData(nullptr, &state, &current.set, &applied.set);
    // Disarms the failure that the successful run did not use up.
    pt::ClearFailures();
    if (data != nullptr) break;
    ++failed;
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
  }
  // The record, three sets of three blocks, five lists and the pair record.
  EXPECT_EQ(failed, 16u);
  PG_FreeSheetData(&data);
}

TEST_F(SheetRecordsTest, FreeingDestroysListsWhateverTheyHold) {
  OwnedSet current(0x10);
  SheetData* data = PG_CreateSheetData(nullptr, &state, &current.set, nullptr);
  ASSERT_NE(data, nullptr);
  // Records a window left behind after a failed binding.
  for (KeyedList* list : data->apControlLists) ASSERT_TRUE(PG_PushListNode(list, 1, 2, GlobalAlloc(GPTR, 24)));
  // The payloads are handed over to the lists; TearDown's count shows whether freeing the record
  // released them along with the nodes.
  ASSERT_TRUE(PG_PushListNode(data->pBindingLists->pBindings, 1092, 7, GlobalAlloc(GPTR, 32)));
  ASSERT_TRUE(PG_PushListNode(data->pBindingLists->pStates, 270, PG_ANY_SUBKEY, GlobalAlloc(GPTR, 64)));
  PG_FreeSheetData(&data);
  EXPECT_EQ(data, nullptr);
}

TEST_F(SheetRecordsTest, WindowSettingsComeFromTheCurrentAndInitialSets) {
  OwnedSet current(0x10);
  SheetData* data = PG_CreateSheetData(nullptr, &state, &current.set, nullptr);
  ASSERT_NE(data, nullptr);
  // The dialog class gives the window its DWLP_USER slot, where the record's address is stored
  // below.
  HWND window = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // The slot is still zero, so there is no record to take settings from.
  EXPECT_FALSE(PG_GetWindowSettings(window, &settings, &printer));
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  EXPECT_EQ(PG_GetSheetState(window), &state);
  ASSERT_TRUE(PG_GetWindowSettings(window, &settings, &printer));
  // The window functions give out the record's own blocks, not copies, so the pointers last no
  // longer than the record.
  EXPECT_EQ(settings, data->current.pSettings);
  EXPECT_EQ(printer, data->current.pPrinterSettings);
  ASSERT_TRUE(PG_GetWindowBaseSettings(window, &settings, &printer));
  EXPECT_EQ(settings, data->initial.pSettings);
  EXPECT_EQ(printer, data->initial.pPrinterSettings);
  EXPECT_FALSE(PG_GetWindowSettings(window, nullptr, &printer));
  // The window goes first, as its slot still holds the address of the record.
  DestroyWindow(window);
  PG_FreeSheetData(&data);
}

}  // namespace sheet_records_test
