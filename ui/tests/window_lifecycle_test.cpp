// Whole sheets of fixture pages through the layer's compstui: the generic
// handlers bind, activate, keep a page that refuses to be left, store once on
// OK, restore on Cancel, tell compstui the result, and leave nothing behind.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_comctl.h>
#include <platform/testing_kernel.h>
#include <platform/testing_pixels.h>
#include <platform/testing_storage.h>
#include <platform/testing_user.h>

#include <compstui.h>
#include <prsht.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "item_bindings_env.h"
#include "page_engine/button_actions.h"
#include "page_engine/item_routing.h"
#include "page_engine/keyed_list.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/page_lists.h"
#include "page_engine/window_lifecycle.h"
#include "stores/chunked_data.h"
#include "stores/margin_store.h"
#include "stores/user_record.h"
#include "stores/user_store.h"

namespace window_lifecycle_test {

namespace pt = platform::testing;
using page_conflict_env::W;
using page_conflict_env::WText;

// Opens property sheets over a test's settings, plays the user in them and compares settings,
// bindings, reported results and live objects afterwards. SheetLifecycleTest::Run makes the sheet
// data and slot table, registers the script and calls CommonPropertySheetUIW, which comes back
// through SheetCallback to add the pages and deliver results. OrientationHandler logs what reaches
// the orientation item in g_heard and refuses messages when the global counters ask for it. The
// records of a run stay alive until FreeSheet, so tests can inspect them after the sheet has
// closed. Some later tests call the engine's helpers directly, without a sheet.
constexpr INT kOrientationCombo = 2202;
constexpr INT kSourceCombo = 2204;
constexpr INT kTestPageCheck = 2205;
constexpr INT kKeptText = 2206;
// In the all-users test below, a device sheet takes the stored record's text when this setting is
// 0 and keeps its own text when it is 1.
constexpr WORD kStoredInPrinterData = 439;

// What the orientation item's own handler heard, and what it refuses.
struct Heard {
  INT window;
  UINT message;
  UINT code;
  // The sheet's nUnitSystem at the moment the message arrived, or -1 when the window had no sheet
  // state yet.
  SHORT units;
};
std::vector<Heard> g_heard;
// The two refusal counters count down: each refusal uses one up, so a value of 1 refuses once and
// lets the next such message pass.
int g_refuseKill = 0;
int g_refuseApply = 0;
INT g_refuseApplyIn = 0;  // the window that refuses; 0 any

// Hears every message; refuses PSN_KILLACTIVE or PSN_APPLY while asked to; a
// command writes the orientation in its high word and asks for a refresh.
INT_PTR OrientationHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID) {
  // lParam points to an NMHDR only for WM_NOTIFY; reading it for another message would follow a
  // number or a handle. Other messages are logged with code 0.
  const UINT code = uMessage == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
  SheetState* state = PG_GetSheetState(pContext->hWindow);
  // Logged before the refusals below, so a refused message appears in g_heard as well.
  g_heard.push_back(Heard{pContext->nWindow, uMessage, code, state != nullptr ? state->nUnitSystem : SHORT{-1}});
  if (code == static_cast<UINT>(PSN_KILLACTIVE) && g_refuseKill > 0) {
    --g_refuseKill;
    return 1;
  }
  // A message to a window other than g_refuseApplyIn does not use up the counter. With 3 set
  // there, window 2 accepts its PSN_APPLY and window 3 still refuses.
  if (code == static_cast<UINT>(PSN_APPLY) && g_refuseApply > 0 &&
      (g_refuseApplyIn == 0 || g_refuseApplyIn == pContext->nWindow)) {
    --g_refuseApply;
    return 1;
  }
  // MAKEWPARAM(kOrientationCombo, 1) therefore sets orientation 1. A command with 0 in the high
  // word changes nothing and asks for no refresh.
  if (uMessage == WM_COMMAND && HIWORD(wParam) != 0) {
    const DWORD value = HIWORD(wParam);
    DMAC_SetValue(SETID_ORIENTATION, pContext->pSettings, pContext->pPrinterSettings, DMA_TYPE_SHORT, 2, &value);
    // GPTR zeroes the block, so a 0 follows the single id. The block is handed over through
    // PG_SetContextOutput and must not be freed here.
    auto* ids = static_cast<WORD*>(GlobalAlloc(GPTR, 2 * sizeof(WORD)));
    ids[0] = SETID_ORIENTATION;
    PG_SetContextOutput(pContext, 1, ids, pItem);
  }
  return 0;
}

constexpr WORD kBoth = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kOrientation[] = {{SETID_ORIENTATION, kBoth}};
constexpr ItemSetting kSource[] = {{13, kBoth}};
// The flag byte of the test page check box, which is why that box stays enabled when the sheet has
// no permission. The label test uses it too.
constexpr BYTE kUsable = PG_ITEM_NO_PERMISSION_NEEDED;
// The first two items carry a setting and get a binding; the check box carries none. The page
// therefore counts two bindings, and a sheet with both pages visited counts three.
constexpr CtrlInfo kPaperItems[] = {
    {kOrientationCombo, 1, kOrientation, PG_KIND_COMBO, &OrientationHandler, nullptr, 2201, PG_NONE, nullptr},
    {kSourceCombo, 1, kSource, PG_KIND_COMBO, nullptr, nullptr, 2203, PG_NONE, nullptr},
    {kTestPageCheck, 0, nullptr, PG_KIND_CHECK, nullptr, nullptr, PG_NONE, PG_NONE, &kUsable},
};
// PG_NONE ends the list, so further control ids go before it.
constexpr INT kKept[] = {kKeptText, PG_NONE};
// The 3 is the number of entries in kPaperItems and has to change together with that array.
constexpr WndInfo kPaperInfo = {kPaperItems, 3, 6500, nullptr, kKept, 0};
// The second page's details dialog: its toner box turns the page to
// landscape in the dialog's copy of the settings.
constexpr INT kDetailsButton = 2207;
constexpr INT kDetailsToner = 3001;
// DetailsStub, kDetailsRecord and kDetailsDialog must all carry this number, because the dispatch
// stub is told the window by number alone.
constexpr INT kDetailsWindow = 4;
// Writes through pContext->pSettings, the dialog's copy. The page sees landscape once the dialog
// closes with OK; after Cancel its orientation is still 1.
INT_PTR DetailsHandler(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM, const CtrlInfo*, LPCVOID) {
  if (uMessage == WM_COMMAND) {
    const DWORD landscape = 2;
    DMAC_SetValue(SETID_ORIENTATION, pContext->pSettings, pContext->pPrinterSettings, DMA_TYPE_SHORT, 2, &landscape);
  }
  return 0;
}
constexpr CtrlInfo kDetailsItems[] = {
    {kDetailsToner, 0, nullptr, PG_KIND_NONE, &DetailsHandler, nullptr, PG_NONE, PG_NONE, nullptr},
};
constexpr WndInfo kDetailsInfo = {kDetailsItems, 1, 6502, nullptr, nullptr, 0};
INT_PTR CALLBACK DetailsStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kDetailsWindow, PG_TYPE_DIALOG, nullptr, 0);
}
// The details button reaches its dialog through a chain of pointers: its item holds
// kDetailsAction, that holds kDetailsSpec, and that holds this record with the stub. 60121 is also
// the id that the sub-dialog test's modal script waits for.
constexpr WindowRecord kDetailsRecord = {60121, &DetailsStub, kDetailsWindow, PG_NONE, 0, nullptr, 0};
constexpr SubDialogSpec kDetailsSpec = {&kDetailsRecord, 0, 0, PG_NONE, 0};
constexpr ButtonActionData kDetailsAction = {PG_ACTION_DIALOG, &kDetailsSpec};
// Has no window record, unlike the two page entries. The list holds three entries, but the sheet
// shows two pages.
constexpr WndInfoEntry kDetailsDialog = {kDetailsWindow, &kDetailsInfo, nullptr};

// The orientation item has the same id and handler on both pages, so g_heard can tell them apart
// only by the window number.
constexpr CtrlInfo kSecondItems[] = {
    {kOrientationCombo, 1, kOrientation, PG_KIND_COMBO, &OrientationHandler, nullptr, 2201, PG_NONE, nullptr},
    {kDetailsButton, 0, nullptr, PG_KIND_BUTTON, nullptr, &kDetailsAction, PG_NONE, PG_NONE, nullptr},
};
constexpr WndInfo kSecondInfo = {kSecondItems, 2, 6501, nullptr, nullptr, 0};

// A dialog procedure has no parameter for the window number, so each page gets its own instance
// with the number built in. It has to agree with the number in the page's WindowRecord and
// WndInfoEntry.
template <INT N>
INT_PTR CALLBACK PageStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, N, PG_TYPE_PAGE, nullptr, 0);
}
constexpr WindowRecord kPaperRecord = {60102, &PageStub<2>, 2, 60001, 0, nullptr, 0};
constexpr WindowRecord kSecondRecord = {60102, &PageStub<3>, 3, 60003, 0, nullptr, 0};
constexpr WndInfoEntry kPaperPage = {2, &kPaperInfo, &kPaperRecord};
constexpr WndInfoEntry kSecondPage = {3, &kSecondInfo, &kSecondRecord};

// What a window may leave behind: windows, GDI objects, heap blocks and
// activation contexts entered or made.
struct LiveCounts {
  // The member initialisers take the snapshot, so the place where a LiveCounts is declared decides
  // what counts as already there.
  std::size_t heap = pt::LiveHeapBlockCount();
  std::size_t windows = pt::LiveWindowCount();
  std::size_t gdi = pt::LiveGdiObjectCount();
  pt::ActivationContextCounts contexts = pt::ActivationContextStats();

  void ExpectBack() const {
    EXPECT_EQ(pt::LiveHeapBlockCount(), heap);
    EXPECT_EQ(pt::LiveWindowCount(), windows);
    EXPECT_EQ(pt::LiveGdiObjectCount(), gdi);
    const pt::ActivationContextCounts now = pt::ActivationContextStats();
    // Contexts are compared by growth since the snapshot: as many released as created, as many
    // left as entered. The counts above are of live objects and must simply be equal again.
    EXPECT_EQ(now.created - contexts.created, now.released - contexts.released);
    EXPECT_EQ(now.activations - contexts.activations, now.deactivations - contexts.deactivations);
  }
};

class SheetLifecycleTest;
// SheetCallback is static and Run passes it 0 as lParam, so it finds the running test here. SetUp
// sets the pointer and TearDown clears it.
SheetLifecycleTest* g_test = nullptr;

class SheetLifecycleTest : public page_conflict_env::PageConflictEnv {
 protected:
  // Made by Run and freed by FreeSheet. It stays readable between the two, also after the sheet
  // has closed.
  SheetData* data = nullptr;
  std::vector<LRESULT> results;  // SET_RESULT as compstui delivered it
  // Backs state.phPages while a sheet is open, so nothing may be added once that pointer has been
  // taken.
  std::vector<HPROPSHEETPAGE> handles;
  std::vector<const WndInfoEntry*> list{&kPaperPage, &kSecondPage, &kDetailsDialog};

  void SetUp() override {
    resourceFile = u"pagetest.xrs";
    PageConflictEnv::SetUp();
    g_heard.clear();
    g_refuseKill = 0;
    g_refuseApply = 0;
    g_refuseApplyIn = 0;
    // Has to be set before WarmUp, whose sheet already calls SheetCallback.
    g_test = this;
    state.hPrinter = hPrinter;
    state.dwPermission = 1;
    state.nSheetKind = PG_SHEET_DEVICE;
    ASSERT_NE(UTIL_ResourceModule(), nullptr);
    // Comes last because it opens a real sheet and needs the printer, permission and sheet kind
    // set above.
    WarmUp();
  }

  void TearDown() override {
    g_test = nullptr;
    PageConflictEnv::TearDown();
  }

  // The model keeps the records and texts it read once; a first sheet reads
  // them before the tests count what is left.
  void WarmUp() {
    const std::vector<BYTE> settingsBefore = settings;
    const std::vector<BYTE> printerBefore = printer;
    // The second tab is visited too, because a page that is never shown is not created and would
    // read its resources later, inside a test's count.
    Run([](HWND s) { pt::ClickSheetTab(s, 1), pt::ClickSheetButton(s, pt::SheetButton::kCancel); });
    // Settings, results and log go back to what they were, so a test does not see traces of this
    // first sheet.
    settings = settingsBefore;
    printer = printerBefore;
    results.clear();
    g_heard.clear();
  }

  static LONG CALLBACK SheetCallback(PPROPSHEETUI_INFO pInfo, LPARAM lParam) {
    SheetLifecycleTest* t = g_test;
    switch (pInfo->Reason) {
      case PROPSHEETUI_REASON_INIT: {
        // The function and handle of compstui are stored before the pages are built, so the state
        // is complete when the first page window starts up.
        t->state.pfnSheetCallback = reinterpret_cast<LPVOID>(pInfo->pfnComPropSheet);
        t->state.hSheetCallback = pInfo->hComPropSheet;
        INT count = 0;
        PROPSHEETPAGEW* pages =
            PG_BuildPropSheetPages(t->list.data(), &t->state, static_cast<INT>(t->list.size()), &count);
        if (pages == nullptr) return -1;
        for (INT i = 0; i < count; ++i) {
          pages[i].hInstance = UTIL_ResourceModule();
          // Gives the page its sheet data at initialisation. The dialog test hands over the same
          // kind of pointer through DialogBoxParamW.
          pages[i].lParam = reinterpret_cast<LPARAM>(t->data);
          t->handles.push_back(reinterpret_cast<HPROPSHEETPAGE>(
              pInfo->pfnComPropSheet(pInfo->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                     reinterpret_cast<LPARAM>(&pages[i]), 0)));
        }
        // The array came from PG_BuildPropSheetPages and belongs to the caller. It is freed after
        // the last page has been added, since the loop still reads it.
        GlobalFree(pages);
        // Taken after the loop, because push_back may move the vector's storage and leave an
        // earlier pointer dangling.
        t->state.phPages = t->handles.data();
        return 1;
      }
      case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
        header->pTitle = const_cast<LPWSTR>(W(u"ZQ Page Printer Document"));
        header->hInst = UTIL_ResourceModule();
        return 1;
      }
      case PROPSHEETUI_REASON_SET_RESULT: {
        const auto* info = reinterpret_cast<const SETRESULT_INFO*>(lParam);
        t->results.push_back(info->Result);
        // A result for the sheet is expected to be reported under the first page's handle,
        // whichever page was showing.
        EXPECT_EQ(info->hSetResult, t->handles.front());
        // Passes the value on to the result that CommonPropertySheetUIW writes. A later SET_RESULT
        // replaces an earlier one, so an OK can still become a Cancel.
        pInfo->Result = static_cast<ULONG_PTR>(info->Result);
        return 1;
      }
      default:
        return 1;
    }
  }

  // A sheet of the list's pages over the test's settings; `act` plays the
  // user. Answers CommonPropertySheetUIW's answer; the sheet's records stay
  // for the test to look at until the next run (FreeSheet).
  LONG Run(std::function<void(HWND)> act, DWORD* pResult = nullptr) {
    // The records of the previous run are released here, so pointers a test took from them end at
    // the next Run.
    FreeSheet();
    SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
    data = PG_CreateSheetData(nullptr, &state, &opened, nullptr);
    EXPECT_NE(data, nullptr);
    state.pSlotTable = PG_CreateSlotTable(list.data(), static_cast<INT>(list.size()));
    EXPECT_NE(state.pSlotTable, nullptr);
    // Tests that run several sheets share one state. Without the reset, a sheet would start out
    // confirmed by the one before it.
    state.dwConfirmed = 0;
    state.dwPending = 0;
    handles.clear();
    // Must be registered before the sheet opens: CommonPropertySheetUIW returns only after the
    // sheet has closed, and `act` runs in between.
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, act});
    // A value that no test expects, so a result that was never written does not pass for OK or
    // Cancel.
    DWORD result = 0xFFFF;
    const LONG answer = CommonPropertySheetUIW(nullptr, &SheetCallback, 0, &result);
    // Nothing may be left waiting; a pending script means that the sheet or a dialog inside it
    // never opened.
    EXPECT_EQ(pt::PendingModals(), 0u);
    if (pResult != nullptr) *pResult = result;
    // The layer's compstui destroyed the pages; the page titles are ours.
    PG_FreePageTitles(&state);
    // The page handles died with the sheet, so the state must not keep pointing at them.
    state.phPages = nullptr;
    return answer;
  }

  // Works with or without a sheet, since each part is checked first. That lets a test call it both
  // before its baseline and after its run. The tooltip handles are only cleared here, not
  // destroyed.
  void FreeSheet() {
    if (state.pSlotTable != nullptr) PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
    if (data != nullptr) PG_FreeSheetData(&data);
    if (state.hPageTooltip != nullptr || state.hDialogTooltip != nullptr) {
      state.hPageTooltip = nullptr;
      state.hDialogTooltip = nullptr;
    }
  }

  INT Orientation(const SettingsSet& set) {
    return static_cast<INT>(DMAC_GetInt(set.pSettings, set.pPrinterSettings, SETID_ORIENTATION, DMA_TYPE_SHORT));
  }

  // -1 tells a missing sheet from a sheet without bindings, which gives 0.
  INT BindingCount() { return data != nullptr ? PG_GetListCount(data->pBindingLists->pBindings) : -1; }
  // The slots are indexed by window number and not by position in the list: 2 is the paper page
  // and 3 the second page. The slot table must still exist.
  DWORD Rebuild(INT window) { return state.pSlotTable->apSlots[window]->dwRebuild; }

  // Keeps the order of arrival and leaves out commands and initialisation, so a test can compare
  // the exact sequence of notifications.
  std::vector<UINT> CodesOf(INT window) {
    std::vector<UINT> codes;
    for (const Heard& h : g_heard)
      if (h.window == window && h.message == WM_NOTIFY) codes.push_back(h.code);
    return codes;
  }
};

TEST_F(SheetLifecycleTest, OkOnTwoVisitedPagesStoresOnceAndReleasesBothPages) {
  // The warm-up sheet's records are still alive here. Freed after the snapshot, they would lower
  // the counts and hide blocks left behind by this run.
  FreeSheet();
  const LiveCounts before;
  INT bindingsWhileOpen = -1;
  DWORD result = 0;
  const LONG answer = Run(
      [&](HWND s) {
        const auto shown = pt::ReadPropertySheet(s);
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->pages.size(), 2u);
        EXPECT_TRUE(pt::WriteWindowPng(s, std::string(KEST_UI_PICTURES) + "/page_engine_lifecycle_sheet.png"));
        EXPECT_TRUE(pt::ClickSheetTab(s, 1));
        // Read before OK, because the apply releases the bindings and the count is 0 afterwards.
        bindingsWhileOpen = BindingCount();
        EXPECT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kOk));
      },
      &result);
  EXPECT_EQ(answer, CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  EXPECT_EQ(bindingsWhileOpen, 3);  // the first page's two items and the second page's one
  // One SET_RESULT for the sheet, from the first page's apply; both pages
  // released their bindings and will bind again.
  EXPECT_EQ(results, (std::vector<LRESULT>{CPSUI_OK}));
  EXPECT_EQ(state.dwConfirmed, 1u);
  EXPECT_EQ(BindingCount(), 0);
  EXPECT_EQ(PG_GetListCount(data->pBindingLists->pStates), 0);
  EXPECT_EQ(Rebuild(2), 1u);
  EXPECT_EQ(Rebuild(3), 1u);
  EXPECT_EQ(CodesOf(2), (std::vector<UINT>{static_cast<UINT>(PSN_SETACTIVE), static_cast<UINT>(PSN_KILLACTIVE),
                                           static_cast<UINT>(PSN_APPLY)}));
  // The same three codes for different reasons: the first page loses activation through the tab
  // click, the second through OK. Both then get PSN_APPLY.
  EXPECT_EQ(CodesOf(3), CodesOf(2));
  FreeSheet();
  before.ExpectBack();
}

TEST_F(SheetLifecycleTest, ApplyCommitsAndCancelRestoresTheAppliedSettings) {
  // Opens with 2, applies 1 and changes back to 2 before Cancel. The final 1 can only come from
  // the applied set, since the opening and the current settings both held 2.
  Set(SETID_ORIENTATION, 2);
  SettingsSet applied{};
  INT appliedOrientation = 0;
  INT beforeCancel = 0;
  DWORD result = 0;
  Run(
      [&](HWND s) {
        const auto shown = pt::ReadPropertySheet(s);
        ASSERT_TRUE(shown);
        HWND page = shown->pages[0].window;
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOrientationCombo, 1), 0);
        ASSERT_TRUE(pt::ReadPropertySheet(s)->applyEnabled);
        ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kApply));
        applied = data->applied;
        // Read while the sheet is open, because the copied set still points into the sheet's own
        // memory. -1 marks a set that was never filled.
        appliedOrientation = PG_IsSettingsSetValid(&applied) ? Orientation(applied) : -1;
        // The user goes on: the page is bound again when it is shown again.
        ASSERT_TRUE(pt::ClickSheetTab(s, 1));
        ASSERT_TRUE(pt::ClickSheetTab(s, 0));
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOrientationCombo, 2), 0);
        beforeCancel = Orientation(data->current);
        ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kCancel));
      },
      &result);
  EXPECT_EQ(appliedOrientation, 1);
  EXPECT_EQ(beforeCancel, 2);
  // Cancel took the sheet back to what was applied, and the sheet still
  // reports its confirmed result.
  EXPECT_EQ(Orientation(data->current), 1);
  EXPECT_EQ(results, (std::vector<LRESULT>{CPSUI_OK, CPSUI_OK}));
  EXPECT_EQ(state.dwConfirmed, 1u);
  EXPECT_EQ(BindingCount(), 0);
}

// The settings go from 2 to 1 and back to 2. Without an Apply there is no confirmed result, so
// Cancel sends no SET_RESULT at all.
TEST_F(SheetLifecycleTest, CancelWithoutApplyRestoresTheOpeningSettingsAndReportsNothing) {
  Set(SETID_ORIENTATION, 2);
  Run([&](HWND s) {
    SendMessageW(pt::ReadPropertySheet(s)->pages[0].window, WM_COMMAND, MAKEWPARAM(kOrientationCombo, 1), 0);
    ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kCancel));
  });
  EXPECT_EQ(Orientation(data->current), 2);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(state.dwConfirmed, 0u);
  EXPECT_EQ(BindingCount(), 0);
}

TEST_F(SheetLifecycleTest, ARefusedDeactivationKeepsThePageReloadsItAndKeepsTheUnitSystem) {
  // Kept different from nUnitSystem, which the script sets to 1. A re-activation that chose the
  // unit from this field again would show 0.
  state.nMeasureSystem = 0;
  INT shownAfter = -1;
  ULONG_PTR bound = 0;
  SHORT unitsAfter = -1;
  Run([&](HWND s) {
    HWND page = pt::ReadPropertySheet(s)->pages[0].window;
    state.nUnitSystem = 1;  // the user switched to inches
    // The settings changed behind the binding: a reload shows it.
    const DWORD portrait = 1;
    DMAC_SetValue(SETID_ORIENTATION, data->current.pSettings, data->current.pPrinterSettings, DMA_TYPE_SHORT, 2,
                  &portrait);
    g_refuseKill = 1;
    // Cleared just before the tab click, so the first two entries are the refusal and the
    // activation that follows it. Closing the sheet may add more.
    g_heard.clear();
    pt::ClickSheetTab(s, 1);
    shownAfter = pt::ReadPropertySheet(s)->currentPage;
    unitsAfter = state.nUnitSystem;
    // Reads the binding's own value and not the settings, which already hold 1; a 1 here shows
    // that the page was reloaded.
    const BindingEntry* entry = PG_GetItemBinding(page, &kPaperItems[0]);
    bound = entry != nullptr ? entry->value : 0;
    ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kCancel));
  });
  EXPECT_EQ(shownAfter, 0);
  EXPECT_EQ(unitsAfter, 1);
  EXPECT_EQ(bound, 1u);
  // The refused page heard the refusal and then its activation again.
  ASSERT_GE(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].code, static_cast<UINT>(PSN_KILLACTIVE));
  EXPECT_EQ(g_heard[1].code, static_cast<UINT>(PSN_SETACTIVE));
  EXPECT_EQ(g_heard[1].units, 1);
}

TEST_F(SheetLifecycleTest, ARefusedApplyToThePageItselfLeavesItBoundStoresNothingAndTheNextOkStores) {
  // Sent to the page as the frame would, without the layer's own
  // re-activation that follows PSNRET_INVALID.
  INT bindingsAfterRefusal = -1;
  // The starting values are the opposite of what is expected, so a script that ends early fails
  // the checks below and does not pass by accident.
  LRESULT answer = -1;
  std::vector<LRESULT> resultsAfterRefusal{-1};
  DWORD confirmedAfterRefusal = 1;
  bool appliedAfterRefusal = true;
  Run([&](HWND s) {
    HWND page = pt::ReadPropertySheet(s)->pages[0].window;
    // One refusal only: the direct PSN_APPLY uses it up, and the OK at the end goes through.
    g_refuseApply = 1;
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = s;
    notify.hdr.code = static_cast<UINT>(PSN_APPLY);
    // In PSN_APPLY a zero lParam means the Apply button, a nonzero one OK or Close.
    notify.lParam = 0;
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    // A dialog procedure returns only whether it handled the message; the answer to a notification
    // is left in DWLP_MSGRESULT and read from there.
    answer = GetWindowLongPtrW(page, DWLP_MSGRESULT);
    bindingsAfterRefusal = BindingCount();
    resultsAfterRefusal = results;
    confirmedAfterRefusal = state.dwConfirmed;
    appliedAfterRefusal = PG_IsSettingsSetValid(&data->applied) != FALSE;
    // The page still changes settings, and OK does the sheet-wide work.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOrientationCombo, 1), 0);
    ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kOk));
  });
  EXPECT_EQ(answer, PSNRET_INVALID);
  EXPECT_EQ(bindingsAfterRefusal, 2);  // the page's two items, bound again
  // Refused before anything was stored: nothing confirmed, nothing committed.
  EXPECT_TRUE(resultsAfterRefusal.empty());
  EXPECT_EQ(confirmedAfterRefusal, 0u);
  EXPECT_FALSE(appliedAfterRefusal);
  EXPECT_EQ(results, (std::vector<LRESULT>{CPSUI_OK}));
  EXPECT_EQ(Orientation(data->current), 1);
  EXPECT_EQ(BindingCount(), 0);
}

TEST_F(SheetLifecycleTest, AnApplyALaterPageRefusesIsTakenBackAndTheSheetStaysOpenAndChanged) {
  struct Case {
    const char* name;
    bool appliedBefore;  // an Apply went through before the refused one
    std::vector<LRESULT> afterRefusal;
    std::vector<LRESULT> afterCancel;
    DWORD result;
    INT orientation;  // after Cancel
  };
  // In the first case the first page reports OK, the refusal takes it back with CANCEL, and the
  // Cancel button reports CANCEL again. In the second case an accepted Apply came before, so the
  // results stay OK and the orientation ends at 1 instead of the opening 2.
  const Case cases[] = {
      {"first apply refused", false, {CPSUI_OK, CPSUI_CANCEL}, {CPSUI_OK, CPSUI_CANCEL, CPSUI_CANCEL},
       static_cast<DWORD>(CPSUI_CANCEL), 2},
      // The earlier Apply's result stands; Cancel goes back to what it applied.
      {"after an apply", true, {CPSUI_OK}, {CPSUI_OK, CPSUI_OK}, static_cast<DWORD>(CPSUI_OK), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SETID_ORIENTATION, 2);
    // Disarmed at first, so the Apply of the second case is accepted. The script arms it for the
    // later one, and g_refuseApplyIn limits it to the second page.
    g_refuseApply = 0;
    g_refuseApplyIn = 3;
    std::optional<pt::PropertySheetState> shown;
    std::vector<LRESULT> afterRefusal;
    DWORD confirmed = 2;
    INT appliedOrientation = -1;
    DWORD result = 0;
    Run(
        [&](HWND s) {
          HWND page = pt::ReadPropertySheet(s)->pages[0].window;
          // The second page has to be visited once: a page that was never created gets no
          // PSN_APPLY and could not refuse.
          ASSERT_TRUE(pt::ClickSheetTab(s, 1));
          ASSERT_TRUE(pt::ClickSheetTab(s, 0));
          if (c.appliedBefore) {
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOrientationCombo, 1), 0);
            ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kApply));
          }
          // Drops the OK of the earlier Apply, so both cases count results from the refused Apply
          // onwards.
          results.clear();
          // 3 is neither the opening 2 nor the applied 1, so a refused change that survived would
          // show in the final orientation.
          SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOrientationCombo, 3), 0);
          // The first page stores for the sheet, the second refuses.
          g_refuseApply = 1;
          ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kApply));
          shown = pt::ReadPropertySheet(s);
          afterRefusal = results;
          confirmed = state.dwConfirmed;
          // 0 stands for no valid applied set, which is the expected state when the very first
          // Apply is refused.
          appliedOrientation = PG_IsSettingsSetValid(&data->applied) ? Orientation(data->applied) : 0;
          EXPECT_TRUE(pt::WriteWindowPng(
              s, std::string(KEST_UI_PICTURES) + "/page_engine_lifecycle_refused_apply.png"));
          ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kCancel));
        },
        &result);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->ended);
    EXPECT_EQ(shown->currentPage, 1) << "the refusing page is shown";
    EXPECT_TRUE(shown->applyEnabled) << "the sheet still holds its change";
    EXPECT_EQ(afterRefusal, c.afterRefusal);
    EXPECT_EQ(confirmed, c.appliedBefore ? 1u : 0u);
    // The applied set is what the last accepted Apply left, or none.
    EXPECT_EQ(appliedOrientation, c.appliedBefore ? 1 : 0);
    EXPECT_EQ(results, c.afterCancel);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Orientation(data->current), c.orientation);
    EXPECT_EQ(BindingCount(), 0);
  }
}

TEST_F(SheetLifecycleTest, LeavingASubDialogKeepsThePagesChangeMarkAndSetsItForAChangeMadeThere) {
  struct Case {
    const char* name;
    DWORD markBefore;
    bool change;   // the dialog changes a setting
    INT button;    // that closes it
    DWORD markAfter;
    bool sheetChanged;
  };
  // OK marks the sheet as changed even when the dialog changed nothing, as the third case shows.
  // After Cancel the mark is what it was before, also when the dialog had changed its copy.
  const Case cases[] = {
      {"nothing before, nothing changed", 0, false, PG_COMMON_CANCEL, 0, false},
      {"marked before, nothing changed", 1, false, PG_COMMON_CANCEL, 1, false},
      {"marked before, confirmed unchanged", 1, false, PG_COMMON_OK, 1, true},
      {"changed in the dialog", 0, true, PG_COMMON_OK, 1, true},
      {"a change the dialog cancelled", 0, true, PG_COMMON_CANCEL, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SETID_ORIENTATION, 1);
    DWORD mark = 2;
    INT orientation = 0;
    std::optional<pt::PropertySheetState> shown;
    HWND page = nullptr;
    Run([&](HWND s) {
      ASSERT_TRUE(pt::ClickSheetTab(s, 1));
      page = pt::ReadPropertySheet(s)->pages[1].window;
      // Written straight into the state without telling the sheet. In the second case the mark is
      // therefore 1 while the sheet shows no change.
      state.dwChangeMark = c.markBefore;
      // Registered while the sheet's own script is running. The button click below opens the
      // dialog and returns after this inner script has closed it.
      pt::ExpectModal(pt::ModalScript{60121, std::nullopt, [&](HWND details) {
                                        if (c.change) {
                                          ASSERT_TRUE(pt::ClickDlgItem(details, kDetailsToner));
                                        }
                                        ASSERT_TRUE(pt::ClickDlgItem(details, c.button));
                                      }});
      ASSERT_TRUE(pt::ClickDlgItem(page, kDetailsButton));
      EXPECT_EQ(pt::PendingModals(), 0u);
      PG_GetChangeMark(&state, &mark);
      orientation = Orientation(data->current);
      shown = pt::ReadPropertySheet(s);
      if (c.change && c.button == PG_COMMON_OK) {
        EXPECT_TRUE(
            pt::WriteWindowPng(s, std::string(KEST_UI_PICTURES) + "/page_engine_lifecycle_after_details.png"));
      }
      ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kCancel));
    });
    EXPECT_EQ(mark, c.markAfter);
    EXPECT_EQ(orientation, c.change && c.button == PG_COMMON_OK ? 2 : 1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pages[1].changed, c.sheetChanged);
    EXPECT_EQ(shown->applyEnabled, c.sheetChanged);
  }
}

TEST_F(SheetLifecycleTest, WithoutPermissionOnlyTheButtonsUsableWithoutItStayEnabled) {
  state.dwPermission = 0;
  struct Control {
    INT id;
    bool enabled;
    bool visible;
  };
  std::vector<Control> seen;
  Run([&](HWND s) {
    HWND page = pt::ReadPropertySheet(s)->pages[0].window;
    EXPECT_TRUE(pt::WriteWindowPng(s, std::string(KEST_UI_PICTURES) + "/page_engine_lifecycle_sheet_readonly.png"));
    // The results are compared by position, so this order has to match the expected list below.
    // 2201 is the label of the orientation combo and is disabled along with it.
    for (INT id : std::initializer_list<INT>{kOrientationCombo, 2201, kSourceCombo, kTestPageCheck, kKeptText, PG_COMMON_DEFAULTS,
                                             INT{PG_COMMON_HELP}}) {
      HWND control = GetDlgItem(page, id);
      ASSERT_NE(control, nullptr) << id;
      seen.push_back(Control{id, IsWindowEnabled(control) != FALSE, IsWindowVisible(control) != FALSE});
    }
    ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kCancel));
  });
  const std::vector<Control> expected = {
      {kOrientationCombo, false, true}, {2201, false, true},           {kSourceCombo, false, true},
      {kTestPageCheck, true, true},     {kKeptText, false, true},      {PG_COMMON_DEFAULTS, false, true},
      {PG_COMMON_HELP, true, true},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].id);
    EXPECT_EQ(seen[i].enabled, expected[i].enabled);
    EXPECT_EQ(seen[i].visible, expected[i].visible);
  }
}

TEST_F(SheetLifecycleTest, OpeningWarningsShowOnceAfterTheFirstWindowIsUp) {
  // A document sheet whose user papers' margins no longer fit: the margin
  // warning of the opening collection. 200 mm on each side of the user size,
  // per user and in the printer's set, fit no paper.
  const LONG wide[4] = {2000, 2000, 2000, 2000};
  ASSERT_EQ(USTORE_WriteUserMargins(hPrinter, model, PAPER_USER_DEFINED, wide, nullptr, 1), USTORE_MARGIN_OK);
  MarginSet* set = USTORE_LoadMarginSet(hPrinter);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(USTORE_SetMargins(hPrinter, PAPER_USER_DEFINED, wide, set, 1), USTORE_MARGIN_OK);
  // USTORE_SetMargins changes the loaded set in memory; the printer gets the margins with this
  // save, and the set is freed afterwards.
  EXPECT_EQ(USTORE_SaveMarginSet(hPrinter, set), USTORE_MARGIN_OK);
  USTORE_FreeMarginSet(set);
  // Changed after SetUp, so the warm-up sheet ran as a device sheet and this is the first document
  // sheet of the test.
  state.nSheetKind = PG_SHEET_DOCUMENT;
  Expect(IDOK, MB_ICONWARNING | MB_OK, u"These settings were changed:");
  std::size_t shownWhenUp = 99;
  Run([&](HWND s) {
    // The first step of the script, so the count shows that the warning came up without the user
    // doing anything.
    shownWhenUp = pt::ShownMessageBoxes().size();
    ASSERT_TRUE(pt::ClickSheetTab(s, 1));  // the second window collects nothing
    ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kCancel));
  });
  EXPECT_EQ(shownWhenUp, 1u);
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(state.pChangeMessages, nullptr);  // freed once shown
  DWORD pending = 0;
  ASSERT_TRUE(PG_GetPendingFlag(&state, &pending));
  EXPECT_EQ(pending, 1u);
}

// A text setting of the sheet's current printer settings.
WText TextOf(const SettingsSet& set, WORD wId) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // For a text setting the value is a pointer into the settings. The text is copied into the
  // returned string, so it stays readable after the sheet is freed. A failed read or a null
  // pointer gives an empty string.
  if (DMAC_GetValue(wId, set.pSettings, set.pPrinterSettings, &type, &size, &value) != DMA_OK || value == 0)
    return WText();
  return WText(reinterpret_cast<LPCWSTR>(value));
}

TEST_F(SheetLifecycleTest, TheAllUsersRecordIsAppliedWhereTheSheetKeepsNoOwnCopy) {
  constexpr WORD kShared = 5129;  // a setting of the record's shared part
  struct Case {
    const char* what;
    SHORT kind;
    DWORD storedInPrinterData;  // setting 439
    bool recordStored;
    const char16_t* expected;
  };
  const Case cases[] = {
      {"device sheet, settings kept in printer data", PG_SHEET_DEVICE, 0, true, u"Shared desk"},
      {"device sheet, settings kept per user", PG_SHEET_DEVICE, 1, true, u"Own desk"},
      {"device sheet without a stored record", PG_SHEET_DEVICE, 0, false, u"Own desk"},
      {"document sheet of the printers folder (owner class 0)", PG_SHEET_USER_DEFAULT, 0, true, u"Shared desk"},
      {"document sheet of an application", PG_SHEET_DOCUMENT, 0, true, u"Own desk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the record that an earlier case stored; otherwise the case without a record would
    // still find one.
    PRND_DeleteIndexedData(hPrinter, PRND_USER_SETTINGS);
    if (c.recordStored) {
      // The record is built from the printer data while it holds this text, and the data is then
      // overwritten with the other one. The text seen in the open sheet thus tells which source
      // won.
      SetText(kShared, u"Shared desk");
      UserSettingRecord record{};
      ASSERT_TRUE(USTORE_BuildUserRecord(hPrinter, model, printer.data(), &record));
      ASSERT_TRUE(USTORE_SaveUserSettingInfo(hPrinter, model, &record, USTORE_SAVE_ALL_USERS));
    }
    SetText(kShared, u"Own desk");
    Set(kStoredInPrinterData, c.storedInPrinterData);
    state.nSheetKind = c.kind;
    pt::ResetMessageBoxes();
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});  // the document sheets' margin notice
    WText whileOpen;
    Run([&](HWND s) {
      whileOpen = TextOf(data->current, kShared);
      pt::ClickSheetButton(s, pt::SheetButton::kCancel);
    });
    pt::SetUnexpectedMessageBoxHandler(nullptr);
    EXPECT_EQ(whileOpen, WText(W(c.expected)));
  }
}

TEST_F(SheetLifecycleTest, OkClearsQueriedPaperDataAndTheFavouritesPosition) {
  Set(PG_QUERIED_PAPER_DATA, 1);
  HKEY favourites = nullptr;
  ASSERT_TRUE(USTORE_OpenUserKey(hPrinter, model, W(u"Favorite"), &favourites));
  const DWORD position = 3;
  ASSERT_EQ(RegSetValueExW(favourites, W(u"SelPosition"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&position),
                           sizeof(position)),
            ERROR_SUCCESS);
  struct Case {
    const char* what;
    bool initialBlock;
  };
  // The blocks differ in size and first byte, 4 bytes of 0x11 against 8 bytes with 0x99, so the
  // checks can tell the initial block from the queried one. Without an initial block, OK must
  // leave none.
  for (const Case& c : {Case{"with an initial block", true}, Case{"without one", false}}) {
    SCOPED_TRACE(c.what);
    // Set again for each case, because the OK of the case before has cleared it.
    Set(PG_QUERIED_PAPER_DATA, 1);
    Run([&](HWND s) {
      if (c.initialBlock) {
        // What the sheet opened with, and a block a query left in its place.
        data->initial.pAttached = GlobalAlloc(GPTR, 4);
        data->initial.cbAttached = 4;
        static_cast<BYTE*>(data->initial.pAttached)[0] = 0x11;
      }
      data->current.pAttached = GlobalAlloc(GPTR, 8);
      data->current.cbAttached = 8;
      static_cast<BYTE*>(data->current.pAttached)[0] = 0x99;
      ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kOk));
    });
    EXPECT_EQ(DMAC_GetInt(data->current.pSettings, data->current.pPrinterSettings, PG_QUERIED_PAPER_DATA,
                          DMA_TYPE_FLAG),
              0u);
    if (c.initialBlock) {
      ASSERT_EQ(data->current.cbAttached, 4u);
      // The block must be a copy. If both sets shared one pointer, freeing or replacing one would
      // break the other.
      ASSERT_NE(data->current.pAttached, data->initial.pAttached);
      EXPECT_EQ(static_cast<BYTE*>(data->current.pAttached)[0], 0x11);
    } else {
      EXPECT_EQ(data->current.pAttached, nullptr);
      EXPECT_EQ(data->current.cbAttached, 0u);
    }
  }
  DWORD size = sizeof(DWORD);
  DWORD kept = 0;
  EXPECT_EQ(RegQueryValueExW(favourites, W(u"SelPosition"), nullptr, nullptr, reinterpret_cast<BYTE*>(&kept), &size),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(favourites);
}

TEST_F(SheetLifecycleTest, FinalDerivationsOfTheDeviceModeFields) {
  struct Case {
    const char* what;
    DWORD paper;
    DWORD scaleBits;  // setting 1331
    DWORD fieldsBefore;
    DWORD width;
    DWORD length;
    bool extentBits;
  };
  const Case cases[] = {
      {"the user size copies its stored extent", 256, 0, 0, 1000, 2000, true},
      {"another paper with 1331 set gets both bits", 9, 1, 0, 0, 0, true},
      {"another paper without 1331 loses them", 9, 0, DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set(SETID_PAPER_SIZE, c.paper);
    Set(1863, 1000);
    Set(1864, 2000);
    // The public extent starts at 0, so the 1000 and 2000 expected for the user size can only have
    // been copied from settings 1863 and 1864.
    Set(SETID_PAPER_WIDTH, 0);
    Set(SETID_PAPER_LENGTH, 0);
    Set(1331, c.scaleBits);
    // Both extent bits are cleared and then the case's own added. The first two cases start
    // without them and must gain them, the third starts with both and must lose them.
    const DWORD fields = static_cast<DWORD>(DMAC_GetInt(settings.data(), printer.data(), SETID_FIELDS, DMA_TYPE_DWORD));
    Set(SETID_FIELDS, (fields & ~static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH)) | c.fieldsBefore);
    PG_FinishSheetSettings(page, &state, settings.data(), printer.data());
    const DWORD after = static_cast<DWORD>(DMAC_GetInt(settings.data(), printer.data(), SETID_FIELDS, DMA_TYPE_DWORD));
    EXPECT_EQ((after & DM_PAPERWIDTH) != 0, c.extentBits);
    EXPECT_EQ((after & DM_PAPERLENGTH) != 0, c.extentBits);
    if (c.paper == 256) {  // other papers take their public extent from the paper itself
      EXPECT_EQ(DMAC_GetInt(settings.data(), printer.data(), SETID_PAPER_WIDTH, DMA_TYPE_SHORT), c.width);
      EXPECT_EQ(DMAC_GetInt(settings.data(), printer.data(), SETID_PAPER_LENGTH, DMA_TYPE_SHORT), c.length);
    }
  }
  EXPECT_FALSE(PG_FinishSheetSettings(page, nullptr, settings.data(), printer.data()));
}

TEST_F(SheetLifecycleTest, ARefreshTellsTheSheetReloadsAndRecaptionsOnlyTheChangedSettingsLabels) {
  Set(SETID_ORIENTATION, 2);
  std::vector<HWND> notices;
  WORD sourceBeforeStep = 0;
  WText orientationLabel;
  WText sourceLabel;
  ULONG_PTR bound = 0;
  WORD sourceAfterStep = 0;
  std::vector<HWND> noticesAfterStep;
  Run([&](HWND s) {
    HWND page = pt::ReadPropertySheet(s)->pages[0].window;
    // Both labels get a text that the engine would not produce, so a label that was captioned
    // again differs from one left alone.
    SetDlgItemTextW(page, 2201, W(u"old"));
    SetDlgItemTextW(page, 2203, W(u"old"));
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOrientationCombo, 1), 0);
    notices = pt::ReadPropertySheet(s)->changeNotices;
    WCHAR text[64] = {};
    GetDlgItemTextW(page, 2201, text, 64);
    orientationLabel = text;
    GetDlgItemTextW(page, 2203, text, 64);
    sourceLabel = text;
    const BindingEntry* entry = PG_GetItemBinding(page, &kPaperItems[0]);
    bound = entry != nullptr ? entry->value : 0;
    // 2532: the source steps to its next acceptable choice and the window is
    // refreshed for what that changed.
    sourceBeforeStep =
        static_cast<WORD>(DMAC_GetInt(data->current.pSettings, data->current.pPrinterSettings, 13, DMA_TYPE_SHORT));
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
    SendMessageW(page, PG_MSG_SELECT_NEXT, kSourceCombo, 0);
    pt::SetUnexpectedMessageBoxHandler(nullptr);
    sourceAfterStep =
        static_cast<WORD>(DMAC_GetInt(data->current.pSettings, data->current.pPrinterSettings, 13, DMA_TYPE_SHORT));
    noticesAfterStep = pt::ReadPropertySheet(s)->changeNotices;
    ASSERT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kCancel));
  });
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(orientationLabel, WText(W(u"Orientation:")));
  EXPECT_EQ(sourceLabel, WText(W(u"old")));  // not among the changed settings
  EXPECT_EQ(bound, 1u);
  // Which source comes next depends on what the printer accepts, so only a change is required, not
  // a certain value.
  EXPECT_NE(sourceAfterStep, sourceBeforeStep);
  // The notices add up over the life of the sheet: one from the orientation command and one from
  // this step.
  EXPECT_EQ(noticesAfterStep.size(), 2u);
}

INT_PTR CALLBACK DialogStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, 10, PG_TYPE_DIALOG, nullptr, 0);
}
// Reuses the paper page's items under window number 10, which is why the dialog also counts two
// bindings. DialogStub passes the same number.
constexpr WndInfoEntry kDialogEntry = {10, &kPaperInfo, nullptr};

TEST_F(SheetLifecycleTest, ADialogActivatesRightAfterItsInitialisationAndIsNamedByItsFeature) {
  FreeSheet();
  // Replaces the fixture's pages. This test makes its slot table and sheet data itself, since no
  // property sheet and so no Run is involved.
  list = {&kPaperPage, &kDialogEntry};
  state.pSlotTable = PG_CreateSlotTable(list.data(), static_cast<INT>(list.size()));
  ASSERT_NE(state.pSlotTable, nullptr);
  SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
  SheetData* dialogData = PG_CreateSheetData(page, &state, &opened, nullptr);
  ASSERT_NE(dialogData, nullptr);
  // Taken after the slot table and the sheet data exist, so both belong to the baseline.
  // ExpectBack must therefore run before PG_FreeSheetData.
  const LiveCounts before;
  // 13 is the setting of the source item, and the title becomes that feature's name, \"Paper
  // source\". The engine puts the field back to 0 once it has been used.
  state.nDialogItemId = 13;
  WText title;
  INT bindings = -1;
  HWND tooltip = nullptr;
  pt::ExpectModal(pt::ModalScript{60103, std::nullopt, [&](HWND dialog) {
                                    WCHAR text[64] = {};
                                    GetWindowTextW(dialog, text, 64);
                                    title = text;
                                    bindings = PG_GetListCount(dialogData->pBindingLists->pBindings);
                                    tooltip = CTL_GetSheetTooltip(&state, PG_TYPE_DIALOG);
                                    EXPECT_TRUE(pt::WriteWindowPng(
                                        dialog, std::string(KEST_UI_PICTURES) + "/page_engine_lifecycle_dialog.png"));
                                    // What the OK action will run: the apply releases the bindings.
                                    PSHNOTIFY notify{};
                                    notify.hdr.code = static_cast<UINT>(PSN_APPLY);
                                    SendMessageW(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
                                    EndDialog(dialog, IDOK);
                                  }});
  EXPECT_EQ(DialogBoxParamW(UTIL_ResourceModule(), MAKEINTRESOURCEW(60103), nullptr, &DialogStub,
                            reinterpret_cast<LPARAM>(dialogData)),
            IDOK);
  EXPECT_EQ(title, WText(W(u"Paper source")));
  EXPECT_EQ(state.nDialogItemId, 0);
  EXPECT_EQ(bindings, 2);
  EXPECT_NE(tooltip, nullptr);
  EXPECT_EQ(CTL_GetSheetTooltip(&state, PG_TYPE_DIALOG), nullptr);  // forgotten at the apply
  // The orientation item heard its initialisation and then its activation.
  std::vector<std::pair<UINT, UINT>> heard;
  for (const Heard& h : g_heard) heard.emplace_back(h.message, h.code);
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], (std::pair<UINT, UINT>{WM_INITDIALOG, 0}));
  EXPECT_EQ(heard[1], (std::pair<UINT, UINT>{WM_NOTIFY, static_cast<UINT>(PSN_SETACTIVE)}));
  EXPECT_EQ(PG_GetListCount(dialogData->pBindingLists->pBindings), 0);
  before.ExpectBack();
  PG_FreeSheetData(&dialogData);
}

TEST_F(SheetLifecycleTest, ALabelFollowsStatePermissionAndItsItemsFlags) {
  HWND label = CreateWindowExW(0, W(u"STATIC"), W(u"Label"), WS_CHILD | WS_VISIBLE, 0, 0, 50, 10, page,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(2201)), nullptr, nullptr);
  HWND control = CreateWindowExW(0, W(u"BUTTON"), W(u"Item"), WS_CHILD | WS_VISIBLE, 0, 20, 50, 10, page,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(2202)), nullptr, nullptr);
  ASSERT_NE(label, nullptr);
  ASSERT_NE(control, nullptr);
  static constexpr BYTE kNone = 0;
  static constexpr BYTE kFollows = PG_ITEM_LABEL_FOLLOWS;
  static constexpr BYTE kFollowsButUsable = PG_ITEM_LABEL_FOLLOWS | PG_ITEM_NO_PERMISSION_NEEDED;
  enum Look { kShown, kShownDisabled, kHidden, kUntouched };
  struct Case {
    const char* what;
    DWORD permission;
    const BYTE* flags;
    WORD state;
    bool controlEnabled;
    Look look;
  };
  // With permission the state decides: 0 and 14 show the label, 1 and 15 disable it, 6 hides it.
  // Without permission the label is disabled, unless 0x4 makes it follow its control; 6 still
  // hides it. With 0x1 and no permission the label is left alone, even in state 6.
  const Case cases[] = {
      {"permission, state 0", 1, nullptr, 0, true, kShown},
      {"permission, state 1", 1, nullptr, 1, true, kShownDisabled},
      {"permission, state 15", 1, nullptr, 15, true, kShownDisabled},
      {"permission, state 6", 1, nullptr, 6, true, kHidden},
      {"permission, state 14", 1, &kFollows, 14, false, kShown},
      {"no permission, no flags", 0, nullptr, 0, true, kShownDisabled},
      {"no permission, flags 0", 0, &kNone, 0, true, kShownDisabled},
      {"no permission, no flags, state 6", 0, nullptr, 6, true, kHidden},
      {"no permission, 0x4, control enabled", 0, &kFollows, 0, true, kShown},
      {"no permission, 0x4, control disabled", 0, &kFollows, 0, false, kShownDisabled},
      {"no permission, 0x4, state 6", 0, &kFollows, 6, true, kHidden},
      {"no permission, 0x4 with 0x1", 0, &kFollowsButUsable, 6, false, kUntouched},
      {"no permission, 0x1", 0, &kUsable, 1, false, kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Something no rule gives, so that a label left alone shows.
    ShowWindow(label, SW_HIDE);
    EnableWindow(label, TRUE);
    EnableWindow(control, c.controlEnabled);
    const CtrlInfo item{2202, 0, nullptr, PG_KIND_COMBO, nullptr, nullptr, 2201, PG_NONE, c.flags};
    ASSERT_TRUE(PG_ShowItemLabel(label, &item, c.permission, c.state));
    const bool visible = (GetWindowLongW(label, GWL_STYLE) & WS_VISIBLE) != 0;  // its page is not shown
    const bool enabled = IsWindowEnabled(label) != FALSE;
    switch (c.look) {
      case kShown:
        EXPECT_TRUE(visible && enabled);
        break;
      case kShownDisabled:
        EXPECT_TRUE(visible && !enabled);
        break;
      case kHidden:
        EXPECT_FALSE(visible);
        // With permission a hidden label must be disabled as well; without permission its enabled
        // state is not checked.
        EXPECT_FALSE(c.permission != 0 && enabled);
        break;
      case kUntouched:
        EXPECT_TRUE(!visible && enabled);
        break;
    }
  }
  DestroyWindow(label);
  DestroyWindow(control);
}

TEST_F(SheetLifecycleTest, CaptionsComposeTheNameWithItsSuffixAndMnemonic) {
  struct Case {
    const char* what;
    const char16_t* name;
    INT prefix;
    INT suffix;
    const char16_t* extra;
    const char16_t* caption;
  };
  // 60016 is " 30 ,\t39," in the fixture resource file: no marker in it, so
  // it follows the name; 60002 "%1s: %2d" neither.
  const Case cases[] = {
      {"a list title with the label suffix", u"Orientation", PG_NONE, 466, nullptr, u"Orientation:"},
      {"a check box: no suffix", u"Print borders", PG_NONE, PG_NONE, nullptr, u"Print borders"},
      {"a push button's feature", u"Watermarks", PG_NONE, 477, nullptr, u"Watermarks..."},
      {"extra text before the suffix", u"Margins", PG_NONE, 466, u" (mm)", u"Margins (mm):"},
      {"a prefix without marker is appended", u"Copies", 60002, 466, nullptr, u"Copies%1s: %2d:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WCHAR out[257] = {};
    ASSERT_TRUE(CTL_ComposeLabelText(UTIL_ResourceModule(), out, 257, W(c.name), c.prefix, c.suffix,
                                     c.extra != nullptr ? W(c.extra) : nullptr));
    EXPECT_EQ(WText(out), WText(W(c.caption)));
  }
  WCHAR out[8] = {};
  // A missing module or output buffer makes the call fail, whatever the other arguments are.
  EXPECT_FALSE(CTL_ComposeLabelText(nullptr, out, 8, W(u"Name"), PG_NONE, 466, nullptr));
  EXPECT_FALSE(CTL_ComposeLabelText(UTIL_ResourceModule(), nullptr, 8, W(u"Name"), PG_NONE, 466, nullptr));
  // A caption that does not fit is cut at the buffer, never overrun.
  ASSERT_TRUE(CTL_ComposeLabelText(UTIL_ResourceModule(), out, 8, W(u"Orientation"), PG_NONE, 466, nullptr));
  EXPECT_EQ(WText(out), WText(W(u"Orienta")));
}

}  // namespace window_lifecycle_test
