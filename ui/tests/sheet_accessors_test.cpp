// The SheetState's accessors: missing state or output, the port name read
// once, the locale's measurement system, capability tests, the tooltip
// text's ANSI limit, the layer cache, and the driver's help file.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_kernel.h>
#include <platform/testing_pixels.h>
#include <platform/testing_spooler.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "driver_env.h"
#include "page_engine/page_lists.h"
#include "page_engine/sheet_state.h"
#include "utilities.h"

namespace sheet_accessors_test {

namespace pt = platform::testing;
using driver_env::W;
using driver_env::WText;

// Provides a bare window that leads to a sheet state, as a real page does: window, then SheetData,
// then SheetState. Every test is also a leak check, because the teardown frees what the state owns
// and compares the heap with its level at the start.
class SheetAccessorsTest : public driver_env::DriverEnv {
 protected:
  SheetState state{};
  SheetData data{};
  HANDLE hPrinter = nullptr;
  HWND page = nullptr;
  std::size_t heapBefore = 0;

  void SetUp() override {
    DriverEnv::SetUp();
    // Taken after the base setup, so the environment's own blocks are part of the baseline and
    // only the test's allocations count.
    heapBefore = pt::LiveHeapBlockCount();
    data.pState = &state;
    // #32770 is the system's dialog class, whose windows have the DWLP_USER slot used below.
    page = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(page, nullptr);
    // Accessors that are given a window find the state through this pointer. It refers to members
    // of the fixture, so the window must be gone before they are.
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&data));
  }

  void TearDown() override {
    // The window goes first, then what the state owns. These calls also follow tests that
    // allocated nothing, so they have to cope with empty fields.
    DestroyWindow(page);
    PG_FreePortName(&state);
    PG_FreePageTitles(&state);
    PG_FreeCachedBlock(&state);
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    pt::ClearLocaleValues();
    // Locale values and code page are shared by the tests, so both are put back to the usual
    // setting.
    pt::SetAnsiCodePage(1252);
    // After all releases and before the base teardown, which would free blocks counted in the
    // baseline.
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
    DriverEnv::TearDown();
  }

  // One printer on "LPT1:" whose driver has this help file (none when empty).
  void OpenPrinterWithHelp(const WText& helpFile) {
    pt::SpoolerDescription world =
        pt::OnePrinterWorld(W(u"ZQ Help Printer"), W(u"ZQ Help Printer Driver"), W(u"ZQM5530P.DDD"));
    world.drivers[0].helpFile = helpFile;
    pt::ConfigureSpooler(world);
    // A test may call this repeatedly; the handle from the previous round is closed so that it
    // does not count as a leak.
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    // If opening fails below, the teardown must not close the old handle a second time.
    hPrinter = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(W(u"ZQ Help Printer")), &hPrinter, nullptr));
    // The state only borrows the handle. The fixture closes its own copy, so a test may clear this
    // field without leaking the printer.
    state.hPrinter = hPrinter;
  }
};

TEST_F(SheetAccessorsTest, MissingStateOrOutputAnswersZeroNullOrMinusOneAndChangesNothing) {
  // 77 is an arbitrary mark: an accessor that fails but still writes its output would change it.
  DWORD dw = 77;
  INT n = 77;
  SHORT s = 77;
  SheetState before;
  // A plain assignment need not copy padding bytes, while the comparison at the end covers them,
  // so the whole object is copied bytewise.
  std::memcpy(&before, &state, sizeof(SheetState));
  EXPECT_EQ(PG_GetSheetModel(nullptr), nullptr);
  EXPECT_EQ(PG_GetSheetHelpFile(nullptr), nullptr);
  EXPECT_FALSE(PG_LoadSheetHelpFile(nullptr, nullptr));
  // Answers a number instead of a BOOL, and -1 stands for failure; 0 and 1 are both successes.
  EXPECT_EQ(PG_LoadPortName(nullptr), -1);
  EXPECT_FALSE(PG_GetModelFeatures(nullptr, &dw));
  EXPECT_FALSE(PG_GetModelFeatures(&state, nullptr));
  EXPECT_FALSE(PG_ResetUnitSystem(nullptr));
  EXPECT_FALSE(PG_SetUnitSystem(nullptr, 1));
  EXPECT_FALSE(PG_GetChangeMark(nullptr, &dw));
  EXPECT_FALSE(PG_GetChangeMark(&state, nullptr));
  EXPECT_FALSE(PG_SetChangeMark(nullptr, 1));
  EXPECT_FALSE(PG_ClearPendingFlag(nullptr));
  EXPECT_FALSE(PG_GetPendingFlag(nullptr, &dw));
  EXPECT_FALSE(PG_GetPendingFlag(&state, nullptr));
  EXPECT_FALSE(PG_SetPendingFlag(nullptr));
  EXPECT_FALSE(PG_GetActiveWindowIndex(nullptr, &n));
  EXPECT_FALSE(PG_GetActiveWindowIndex(&state, nullptr));
  EXPECT_FALSE(PG_GetPageScratchValue(nullptr, &s));
  EXPECT_FALSE(PG_GetPageScratchValue(&state, nullptr));
  EXPECT_FALSE(PG_SetPageScratchValue(nullptr, 1));
  EXPECT_FALSE(PG_GetDialogItemId(nullptr, &s));
  EXPECT_FALSE(PG_SetDialogItemId(nullptr, 1));
  EXPECT_FALSE(PG_AllocPageTitles(nullptr, 64));
  EXPECT_FALSE(PG_ProbeUserInfoObject(nullptr, nullptr));
  EXPECT_FALSE(PG_ProbeUserInfoObject(&state, nullptr));
  EXPECT_FALSE(PG_GetUserInfoObjectState(&state, nullptr));
  EXPECT_EQ(CTL_GetSheetTooltip(nullptr, 1), nullptr);
  EXPECT_FALSE(CTL_SetSheetTooltip(nullptr, 1, page));
  EXPECT_EQ(CTL_GetTooltipText(nullptr), nullptr);
  EXPECT_FALSE(CTL_SetTooltipText(nullptr, TEXT("x")));
  EXPECT_FALSE(CTL_SetTooltipText(&state, nullptr));
  EXPECT_EQ(CTL_GetOptionIconTips(nullptr), nullptr);
  EXPECT_FALSE(CTL_SetOptionIconTips(nullptr, nullptr));
  EXPECT_EQ(CTL_GetIconPanel(nullptr), nullptr);
  EXPECT_FALSE(CTL_SetIconPanel(nullptr, nullptr));
  EXPECT_FALSE(FAV_SetState(&state, nullptr));
  // The pointer is not a real favourites state. The call has to refuse the missing sheet without
  // looking through it.
  EXPECT_FALSE(FAV_SetState(nullptr, reinterpret_cast<FavoritesState*>(&dw)));
  EXPECT_EQ(FAV_GetState(nullptr), nullptr);
  EXPECT_EQ(FAV_GetWindowState(nullptr), nullptr);
  EXPECT_FALSE(ILL_AddCachedLayer(nullptr, nullptr, nullptr, 0, 0));
  EXPECT_EQ(ILL_FindCachedLayer(nullptr), nullptr);
  EXPECT_FALSE(ILL_RemoveCachedLayer(nullptr, 1));
  EXPECT_FALSE(PG_LoadMeasureSystem(nullptr));
  EXPECT_EQ(PG_GetMeasureSystem(nullptr), 0);
  EXPECT_FALSE(PG_HasModelFeature(nullptr, 0x1));
  // The outputs kept their values, and the state is as it was.
  EXPECT_EQ(dw, 77u);
  EXPECT_EQ(n, 77);
  EXPECT_EQ(s, 77);
  // Bytewise as it was before (an initialised state's padding need not be zero).
  EXPECT_EQ(std::memcmp(&state, &before, sizeof(SheetState)), 0);
}

TEST_F(SheetAccessorsTest, FieldsSetAreTheFieldsRead) {
  DWORD dw = 0;
  INT n = 0;
  SHORT s = 0;
  ASSERT_TRUE(PG_SetChangeMark(&state, 0x1234));
  ASSERT_TRUE(PG_GetChangeMark(&state, &dw));
  EXPECT_EQ(dw, 0x1234u);
  ASSERT_TRUE(PG_SetPendingFlag(&state));
  ASSERT_TRUE(PG_GetPendingFlag(&state, &dw));
  EXPECT_EQ(dw, 1u);
  ASSERT_TRUE(PG_ClearPendingFlag(&state));
  ASSERT_TRUE(PG_GetPendingFlag(&state, &dw));
  EXPECT_EQ(dw, 0u);
  ASSERT_TRUE(PG_SetActiveWindowIndex(&state, 52));
  ASSERT_TRUE(PG_GetActiveWindowIndex(&state, &n));
  EXPECT_EQ(n, 52);
  ASSERT_TRUE(PG_SetPageScratchValue(&state, -7));
  ASSERT_TRUE(PG_GetPageScratchValue(&state, &s));
  EXPECT_EQ(s, -7);
  // 0x901B does not fit a positive SHORT and reads back as -28645. The cast to WORD below restores
  // the unsigned id for the comparison.
  ASSERT_TRUE(PG_SetDialogItemId(&state, 0x901B));
  ASSERT_TRUE(PG_GetDialogItemId(&state, &s));
  EXPECT_EQ(static_cast<WORD>(s), 0x901Bu);
  // Reset copies the measurement system into the unit system, so a 1 has to arrive there; the
  // following set then overrides it with 0.
  state.nMeasureSystem = 1;
  ASSERT_TRUE(PG_ResetUnitSystem(&state));
  EXPECT_EQ(state.nUnitSystem, 1);
  ASSERT_TRUE(PG_SetUnitSystem(&state, 0));
  EXPECT_EQ(state.nUnitSystem, 0);
  // Not a window at all; the tooltip slots only store the handle and give it back.
  HWND other = reinterpret_cast<HWND>(0x42);
  ASSERT_TRUE(CTL_SetSheetTooltip(&state, 1, page));
  // Stored under 4 and read back under 3: the two numbers lead to the same tooltip, while number 1
  // has its own.
  ASSERT_TRUE(CTL_SetSheetTooltip(&state, 4, other));
  EXPECT_EQ(CTL_GetSheetTooltip(&state, 1), page);
  EXPECT_EQ(CTL_GetSheetTooltip(&state, 3), other);
  // Any address will do, since only its identity is compared, once through the window.
  auto* favourites = reinterpret_cast<FavoritesState*>(&n);
  ASSERT_TRUE(FAV_SetState(&state, favourites));
  EXPECT_EQ(FAV_GetWindowState(page), favourites);
  EXPECT_EQ(PG_GetSheetModel(page), nullptr);
  // Compared as pointers: the accessor returns the state's own buffer, so the text changes with
  // the state and must not be freed.
  EXPECT_EQ(PG_GetSheetHelpFile(page), state.szHelpFile);

  // The size is in bytes, here three slots. Two get a title and the third stays empty, so freeing
  // has to handle a partly filled table.
  ASSERT_TRUE(PG_AllocPageTitles(&state, 3 * sizeof(LPWSTR)));
  state.ppszPageTitles[0] = static_cast<LPWSTR>(GlobalAlloc(GPTR, 20));
  state.ppszPageTitles[1] = static_cast<LPWSTR>(GlobalAlloc(GPTR, 20));
  // Releases the titles as well as the table; a title left behind would show up in the teardown's
  // heap comparison.
  PG_FreePageTitles(&state);
  EXPECT_EQ(state.ppszPageTitles, nullptr);
  state.pCachedBlock = GlobalAlloc(GPTR, 100);
  PG_FreeCachedBlock(&state);
  EXPECT_EQ(state.pCachedBlock, nullptr);
}

TEST_F(SheetAccessorsTest, ThePortNameIsReadOnce) {
  OpenPrinterWithHelp(WText());
  // 0 means the name was read now, 1 that it was already there and -1 that there is no printer to
  // ask.
  EXPECT_EQ(PG_LoadPortName(&state), 0);
  ASSERT_NE(state.pszPortName, nullptr);
  EXPECT_EQ(WText(state.pszPortName), WText(W(u"LPT1:")));
  // The printer moves; the sheet keeps the first text.
  LPWSTR first = state.pszPortName;
  // The current world is fetched and modified, so the printer that is already open stays known
  // under its name.
  pt::SpoolerDescription world = pt::DescribeSpooler();
  world.ports.push_back(pt::SpoolerPort{W(u"COM1:")});
  world.printers[0].port = W(u"COM1:");
  pt::ConfigureSpooler(world);
  EXPECT_EQ(PG_LoadPortName(&state), 1);
  // The same pointer, not just the same text: the second call neither reads nor allocates.
  EXPECT_EQ(state.pszPortName, first);
  EXPECT_EQ(WText(state.pszPortName), WText(W(u"LPT1:")));
  PG_FreePortName(&state);
  EXPECT_EQ(state.pszPortName, nullptr);
  // Without a printer nothing is read.
  state.hPrinter = nullptr;
  // Possible only because the name was freed above; the missing printer handle is now the reason
  // for the failure.
  EXPECT_EQ(PG_LoadPortName(&state), -1);
  EXPECT_EQ(state.pszPortName, nullptr);
}

TEST_F(SheetAccessorsTest, TheMeasureSystemFollowsTheLocaleOnlyWithCapability800000) {
  struct Case {
    DWORD word0;
    const char16_t* measure;
    SHORT expected;
  };
  // In LOCALE_IMEASURE \"1\" is the U.S. system and \"0\" the metric one. The answer is 1 only
  // when the capability bit and the locale agree; further bits in the word, as in 0x00800001, make
  // no difference.
  const Case cases[] = {
      {0x00800000, u"1", 1}, {0x00800000, u"0", 0}, {0x00000000, u"1", 0},
      {0x00800001, u"1", 1}, {0x00800000, u"", 0},  // the locale cannot say: metric
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word0 << " measure " << (c.measure[0] ? "set" : "none"));
    pt::SetLocaleValue(0x0409, LOCALE_IMEASURE, c.measure);
    state.adwCapabilities[0] = c.word0;
    // 5 is neither of the two answers, so a result of 0 must have been written by the load and
    // cannot be a leftover.
    state.nMeasureSystem = 5;
    ASSERT_TRUE(PG_LoadMeasureSystem(&state));
    EXPECT_EQ(PG_GetMeasureSystem(&state), c.expected);
  }
}

TEST_F(SheetAccessorsTest, CapabilityTestsTakeMasksOrBitNumbers) {
  state.adwCapabilities[0] = 0x02000010;
  // Numbers from 32 upwards belong to this word: 41 - 32 = 9 gives 0x200 and 57 - 32 = 25 gives
  // 0x02000000.
  state.adwCapabilities[1] = 0x02000200;  // bits 41 and 57
  struct Case {
    DWORD test;
    BOOL expected;
  };
  // A plain value is a mask for the first word, UTIL_CAPABILITY_BIT carries a number across both.
  // Bit 9 must be FALSE although bit 41 is set at the same place in the second word, so a mix-up
  // of the words is noticed.
  const Case cases[] = {
      {0x00000010, TRUE},  {0x02000000, TRUE},  {0x00000020, FALSE}, {0x02000010, TRUE},
      {UTIL_CAPABILITY_BIT(41), TRUE},  {UTIL_CAPABILITY_BIT(57), TRUE}, {UTIL_CAPABILITY_BIT(42), FALSE},
      {UTIL_CAPABILITY_BIT(4), TRUE},   {UTIL_CAPABILITY_BIT(25), TRUE}, {UTIL_CAPABILITY_BIT(9), FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(PG_HasModelFeature(&state, c.test) != FALSE, c.expected != FALSE) << c.test;
  // The call fills both capability words, so the output needs room for two DWORDs.
  DWORD words[2] = {};
  ASSERT_TRUE(PG_GetModelFeatures(&state, words));
  EXPECT_EQ(words[1], 0x02000200u);
}

// The limit is on the text's length in the ANSI code page, without the terminator, and not on its
// characters.
TEST_F(SheetAccessorsTest, TheTooltipTextTakes127AnsiBytesAndRefuses128) {
  struct Case {
    UINT codePage;
    WText text;
    bool taken;
  };
  const WText a127(127, u'a');
  const WText a128(128, u'a');
  // U+3042 is two bytes in code page 932: 63 of them and one letter are 127
  // bytes in 64 characters.
  const WText kana63 = WText(63, static_cast<WCHAR>(0x3042)) + u'a';
  // 64 * 2 = 128 bytes, so this is refused at only 64 characters, the same number of characters as
  // the accepted text above.
  const WText kana64 = WText(64, static_cast<WCHAR>(0x3042));
  const Case cases[] = {
      {1252, a127, true},  {1252, a128, false}, {1252, WText(), true},
      {932, a127, true},   {932, a128, false},  {932, kana63, true},  {932, kana64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.codePage << " length " << c.text.size());
    ASSERT_TRUE(pt::SetAnsiCodePage(c.codePage));
    // Each case starts from a known text. A refused text has to leave it whole rather than store a
    // cut version, while an empty text is accepted and replaces it.
    ASSERT_TRUE(CTL_SetTooltipText(&state, W(u"before")));
    EXPECT_EQ(CTL_SetTooltipText(&state, c.text.c_str()) != FALSE, c.taken);
    EXPECT_EQ(WText(CTL_GetTooltipText(&state)), c.taken ? c.text : WText(W(u"before")));
  }
}

TEST_F(SheetAccessorsTest, TheLayerCacheDeletesEachNodesDcAndBitmap) {
  const std::size_t gdiBefore = pt::LiveGdiObjectCount();
  const std::size_t dcBefore = pt::LiveDcCount();
  HWND controls[3] = {};
  for (int i = 0; i < 3; ++i) {
    // For a child window the menu argument carries the control id, here 2000 to 2002, by which the
    // cache finds its nodes.
    controls[i] = CreateWindowExW(0, TEXT("STATIC"), TEXT(""), WS_CHILD, 0, 0, 20, 20, page,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(2000 + i)), nullptr, nullptr);
    ASSERT_NE(controls[i], nullptr);
    HDC screen = GetDC(controls[i]);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 20);
    // The screen DC is needed only to create the compatible objects and is returned at once, so
    // the DC count covers the memory DCs alone.
    ReleaseDC(controls[i], screen);
    // Memory DC and bitmap now belong to the cache; the test never deletes them itself.
    ASSERT_TRUE(ILL_AddCachedLayer(controls[i], memory, bitmap, 1, 0));
  }
  // Appended at the end, found by the control's id.
  ASSERT_NE(state.pLayerCache, nullptr);
  // The head is still the first control added, so new nodes go to the end.
  EXPECT_EQ(state.pLayerCache->nControlId, 2000);
  EXPECT_EQ(ILL_FindCachedLayer(controls[2])->nControlId, 2002);
  EXPECT_EQ(ILL_FindCachedLayer(controls[1])->dwPendingErase, 1u);
  EXPECT_GT(pt::LiveGdiObjectCount(), gdiBefore);

  // Removes the middle node, so the chain has to be joined again between 2000 and 2002.
  ASSERT_TRUE(ILL_RemoveCachedLayer(&state, 2001));
  EXPECT_EQ(ILL_FindCachedLayer(controls[1]), nullptr);
  EXPECT_FALSE(ILL_RemoveCachedLayer(&state, 2001));
  // Each layer accounts for one GDI object and, in the next check, one DC: three were added and
  // one removed, which leaves two of each.
  EXPECT_EQ(pt::LiveGdiObjectCount(), gdiBefore + 2);
  EXPECT_EQ(pt::LiveDcCount(), dcBefore + 2);
  ILL_FreeLayerChain(state.pLayerCache);
  // The chain was passed by value, so the head still points at freed nodes until it is cleared
  // here.
  state.pLayerCache = nullptr;
  EXPECT_EQ(pt::LiveGdiObjectCount(), gdiBefore);
  EXPECT_EQ(pt::LiveDcCount(), dcBefore);
}

TEST_F(SheetAccessorsTest, TheDriverHelpFileIsStoredWhenItFits) {
  struct Case {
    std::u16string file;
    const char16_t* endsWith;  // null: no help file
  };
  // 8 + 260 + 4 = 272 characters.
  const std::u16string longPath = u"C:\\Help\\" + std::u16string(260, u'h') + u".chm";
  const Case cases[] = {
      {u"kestui.chm", u"\\kestui.chm"},
      {u"kestui.hlp", u"\\kestui.hlp"},
      {u"", nullptr},
      {longPath, nullptr},  // too long to store: no help rather than a cut path
  };
  for (const Case& c : cases) {
    // Shows at most the first 12 characters, which keeps the long path out of the trace; the names
    // are plain ASCII, so narrowing them loses nothing.
    SCOPED_TRACE(std::string(c.file.begin(), c.file.begin() + std::min<std::size_t>(c.file.size(), 12)));
    OpenPrinterWithHelp(WText(W(c.file.c_str())));
    // The state is reused for all cases. Without this a path stored earlier would still be there
    // when the next load stores nothing.
    std::fill(std::begin(state.szHelpFile), std::end(state.szHelpFile), WCHAR(0));
    // Asked from the driver directly as the reference value. The result is an allocated text that
    // is released at the end of the round.
    LPWSTR driverHelp = PG_GetDriverHelpFile(hPrinter);
    const BOOL stored = PG_LoadSheetHelpFile(nullptr, &state);
    if (c.endsWith == nullptr) {
      EXPECT_FALSE(stored);
      EXPECT_EQ(state.szHelpFile[0], 0);
      // The two failures differ: with an empty name the driver has no help file, with the long
      // path it does report one and only storing it fails.
      EXPECT_EQ(driverHelp != nullptr, !c.file.empty());
    } else {
      ASSERT_NE(driverHelp, nullptr);
      const WText help(driverHelp);
      const WText end(W(c.endsWith));
      EXPECT_TRUE(stored);
      // Fatal, because the subtraction below would wrap around for a text shorter than the
      // expected ending.
      ASSERT_GE(help.size(), end.size());
      EXPECT_EQ(help.substr(help.size() - end.size()), end);
      EXPECT_EQ(WText(PG_GetSheetHelpFile(page)), help);
    }
    UTIL_FreeIfSet(driverHelp);
  }
  EXPECT_EQ(PG_GetDriverHelpFile(nullptr), nullptr);
}

}  // namespace sheet_accessors_test
