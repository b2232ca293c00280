// How messages reach a window's items: routing of control messages to their
// item and the common items, the run of every item's chain, the messages a
// window answers itself, label mnemonics, and context help by help file kind.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_kernel.h>
#include <platform/testing_shell.h>
#include <platform/testing_storage.h>
#include <platform/testing_user.h>

#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

#include "page_engine/item_routing.h"
#include "page_engine/kind_table.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/slot_table.h"
#include "page_engine/window_lifecycle.h"

namespace item_routing_test {

namespace pt = platform::testing;
using WText = pt::ShellText;

// The cast relies on WCHAR and char16_t both being 16 bits wide, as on Windows; the expected
// strings can then be written as u"" literals and compared with the WText values the platform
// fakes hand back.
inline WText T(const char16_t* text) { return WText(reinterpret_cast<LPCWSTR>(text)); }

// What each item's own handler heard, in order.
struct Heard {
  INT control;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Read while the handler runs, because the context's next handler is cleared once the run is
  // over and could not be looked up from the test afterwards.
  PG_ItemHandler next;
  std::vector<WORD> ids;  // of a refresh, copied while it lasts
};
// Global because handlers are plain function pointers and get no pointer to the fixture. SetUp
// empties it, and a test that makes several runs clears it between them, or the entries would add
// up.
std::vector<Heard> g_heard;
// What each control's handler answers, by control id (0 when not listed).
std::vector<std::pair<INT, INT_PTR>> g_answers;

// Logs the call first and then picks the answer, so a call is recorded whatever it returns. With
// g_answers empty, as SetUp leaves it, each item answers 0.
INT_PTR OwnHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem,
                   LPCVOID) {
  Heard heard{pItem->nControlId, uMessage, wParam, lParam, PG_GetNextHandler(pContext), {}};
  // The lParam of a refresh is either 0 or points to setting ids ended by a 0 word. They are
  // copied here because the sender frees the buffer after the run; keeping the pointer would leave
  // the test reading freed memory.
  if (uMessage == PG_MSG_REFRESH && lParam != 0)
    for (const WORD* id = reinterpret_cast<const WORD*>(lParam); *id != 0; ++id) heard.ids.push_back(*id);
  g_heard.push_back(heard);
  // The first pair with this control's id wins, so a second pair for the same id would have no
  // effect.
  for (const auto& [control, answer] : g_answers)
    if (control == pItem->nControlId) return answer;
  return 0;
}

constexpr INT kList = 3001;
constexpr INT kScroll = 3002;
constexpr INT kCheck = 3003;
constexpr INT kUnclaimed = 3999;
// Tests that pass a count of 4 include the last entry, which has neither control nor handler, and
// still expect only the first three to be heard. The order matters too: the chain is expected to
// run from first to last.
constexpr CtrlInfo kItems[] = {
    {kList, 0, nullptr, PG_KIND_LIST, &OwnHandler, nullptr, PG_NONE, PG_NONE, nullptr},
    {kScroll, 0, nullptr, PG_KIND_SCROLL, &OwnHandler, nullptr, PG_NONE, PG_NONE, nullptr},
    {kCheck, 0, nullptr, PG_KIND_CHECK, &OwnHandler, nullptr, PG_NONE, PG_NONE, nullptr},
    {PG_NONE, 0, nullptr, PG_KIND_NONE, nullptr, nullptr, PG_NONE, PG_NONE, nullptr},  // runs nothing
};
// Ends with a zero pair. kScroll has no pair on purpose: it is an item's control without a help
// topic, which the F1 cases below need.
constexpr HelpPair kHelpPairs[] = {{kList, 7001}, {kCheck, 7003}, {0, 0}};
// 6500 is the topic the Help button is expected to open for the whole window, while F1 on a
// control takes its topic from kHelpPairs.
constexpr WndInfo kInfo = {kItems, 4, 6500, kHelpPairs, nullptr, 0};
constexpr INT kWindow = 9;
constexpr WndInfoEntry kEntry = {kWindow, &kInfo, nullptr};

// Builds a frame, a child page and its controls, and links the page to a slot table made from
// kEntry. Send then runs the dispatcher directly on that page, and the result is read from its
// return value, g_heard and the requests recorded by the platform fakes. The page never gets a
// dialog procedure of its own.
class ItemRoutingTest : public ::testing::Test {
 protected:
  SheetState state{};
  SheetData data{};
  HWND frame = nullptr;
  HWND window = nullptr;
  HWND scroll = nullptr;
  HWND loose = nullptr;  // a control no item names

  void SetUp() override {
    g_heard.clear();
    g_answers.clear();
    pt::ResetLaunches();
    // Frame and page both use the system dialog class "#32770", since DWLP_USER, set at the end of
    // SetUp, is a slot that only dialog windows reserve.
    frame = CreateWindowExW(0, TEXT("#32770"), TEXT("Frame"), WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                            nullptr);
    window = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_CHILD, 0, 0, 300, 200, frame, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(window, nullptr);
    // The list is a BUTTON as well: the tests route by control id and by the item's kind, not by
    // the window class of the control.
    for (INT id : {kList, kCheck}) Control(TEXT("BUTTON"), id);
    scroll = Control(TEXT("SCROLLBAR"), kScroll);
    loose = Control(TEXT("SCROLLBAR"), 3050);
    const WndInfoEntry* const list[] = {&kEntry};
    state.pSlotTable = PG_CreateSlotTable(list, 1);
    ASSERT_NE(state.pSlotTable, nullptr);
    state.dwPermission = 1;
    data.pState = &state;
    data.hOwner = frame;
    // Send passes only the window handle, so this pointer is the link from the page to the sheet
    // data, and from there to the slot table and help file. Both objects are fixture members and
    // outlive the windows, which TearDown destroys.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&data));
  }

  void TearDown() override {
    // Destroying the frame also destroys the page and its controls, so no window is left pointing
    // at the fixture's data when the slot table is freed.
    DestroyWindow(frame);
    PG_FreeSlotTable(state.pSlotTable);
    // The HTML Help binding outlives a single test; without the reset, the next one would start
    // with a library already bound and its use count would be off.
    PG_ResetHtmlHelpBinding();
    pt::ResetLaunches();
  }

  HWND Control(LPCWSTR cls, INT id) {
    // For a child window the menu argument carries the control id. It is widened through INT_PTR
    // first so that the cast to a pointer type is clean on 64-bit builds.
    return CreateWindowExW(0, cls, TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }

  INT_PTR Send(SHORT type, UINT message, WPARAM wParam, LPARAM lParam) {
    return PG_RunDispatchStub(window, message, wParam, lParam, kWindow, type, nullptr, 0);
  }

  // Keeps the order of the calls and any repeats, so comparing it with a list checks which items
  // ran, how often and in which sequence.
  std::vector<INT> HeardControls() {
    std::vector<INT> controls;
    for (const Heard& h : g_heard) controls.push_back(h.control);
    return controls;
  }
};

TEST_F(ItemRoutingTest, RoutingAsATable) {
  struct Case {
    const char* what;
    SHORT type;
    UINT message;
    WPARAM wParam;
    UINT code;  // WM_NOTIFY
    HWND control;
    INT_PTR answer;
    std::vector<INT> ran;
  };
  // An answer of 1 marks a message that is meant for one item but finds none. Where an item runs,
  // the 0 is OwnHandler's own, since g_answers is empty here. IDCANCEL on a page gives 0 although
  // nothing runs, because the frame is to deal with it.
  const Case cases[] = {
      {"an unknown notification", PG_TYPE_PAGE, WM_NOTIFY, 0, static_cast<UINT>(PSN_WIZNEXT), nullptr, 0, {}},
      {"a tab change, a slot without handler", PG_TYPE_PAGE, WM_NOTIFY, 0, static_cast<UINT>(TCN_SELCHANGE),
       nullptr, 0, {}},
      {"a command of the item's control", PG_TYPE_DIALOG, WM_COMMAND, MAKEWPARAM(kCheck, BN_CLICKED), 0, nullptr, 0,
       {kCheck}},
      {"a command no item claims", PG_TYPE_DIALOG, WM_COMMAND, kUnclaimed, 0, nullptr, 1, {}},
      {"the same on a nested page", PG_TYPE_NESTED_PAGE, WM_COMMAND, kUnclaimed, 0, nullptr, 1, {}},
      {"IDCANCEL on a page: the frame's", PG_TYPE_PAGE, WM_COMMAND, IDCANCEL, 0, nullptr, 0, {}},
      {"a common button (help, no help file)", PG_TYPE_DIALOG, WM_COMMAND, PG_COMMON_HELP, 0, nullptr, 0,
       {}},
      {"a scroll message of the item's bar", PG_TYPE_PAGE, WM_HSCROLL, SB_LINEUP, 0, scroll, 0, {kScroll}},
      {"a scroll message of no item", PG_TYPE_PAGE, WM_VSCROLL, SB_LINEUP, 0, loose, 1, {}},
      {"a key of no item's list", PG_TYPE_PAGE, WM_VKEYTOITEM, 0, 0, nullptr, 1, {}},
      {"an owner-drawn entry by id", PG_TYPE_PAGE, WM_DRAWITEM, kList, 0, nullptr, 0, {kList}},
      {"2530 to an id no item has", PG_TYPE_DIALOG, PG_MSG_ITEM_2530, kUnclaimed, 0, nullptr, 1, {}},
      {"2533 to the list", PG_TYPE_DIALOG, PG_MSG_CUSTOM_SIZE, kList, 0, nullptr, 0, {kList}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_heard.clear();
    NMHDR header{window, 0, c.code};
    // Scroll messages name their control by the handle in lParam, notifications by the header. The
    // other cases send 0 here, so their item must be found from wParam alone, for example kCheck
    // from the low word of MAKEWPARAM(kCheck, BN_CLICKED).
    const LPARAM lParam =
        c.message == WM_NOTIFY ? reinterpret_cast<LPARAM>(&header) : reinterpret_cast<LPARAM>(c.control);
    EXPECT_EQ(Send(c.type, c.message, c.wParam, lParam), c.answer);
    EXPECT_EQ(HeardControls(), c.ran);
  }
}

TEST_F(ItemRoutingTest, CommonItemsAnswerWhereTheWindowsOwnItemsDoNot) {
  struct Case {
    INT id;
    INT action;
    bool withoutPermission;
  };
  for (const Case& c : {Case{PG_COMMON_OK, PG_ACTION_OK, true}, Case{PG_COMMON_CANCEL, PG_ACTION_CANCEL, true},
                        Case{IDCANCEL, PG_ACTION_CANCEL, true}, Case{PG_COMMON_DEFAULTS, PG_ACTION_DEFAULTS, false},
                        Case{PG_COMMON_HELP, PG_ACTION_HELP, true}}) {
    SCOPED_TRACE(c.id);
    const CtrlInfo* item = nullptr;
    // kItems has none of these ids, so a hit can only come from the common items.
    ASSERT_TRUE(PG_FindItemForMessage(window, WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), 0, kItems, 4, &item));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->nKind, PG_KIND_BUTTON);
    EXPECT_EQ(item->cSettings, 0);
    EXPECT_EQ(item->nLabelControlId, PG_NONE);
    ASSERT_NE(item->pKindData, nullptr);
    EXPECT_EQ(static_cast<const ButtonActionData*>(item->pKindData)->nAction, c.action);
    // pbFlags may be null, which counts as the bit not being set; the null test has to come before
    // the read. PG_COMMON_DEFAULTS is the one case here expected to need permission.
    EXPECT_EQ(item->pbFlags != nullptr && (*item->pbFlags & PG_ITEM_NO_PERMISSION_NEEDED) != 0,
              c.withoutPermission);
  }
  // A window's own item with a common id wins; scroll messages never reach
  // the common items.
  const CtrlInfo own[] = {{PG_COMMON_OK, 0, nullptr, PG_KIND_CHECK, &OwnHandler, nullptr, PG_NONE, PG_NONE, nullptr}};
  const CtrlInfo* item = nullptr;
  ASSERT_TRUE(PG_FindItemForMessage(window, WM_COMMAND, PG_COMMON_OK, 0, own, 1, &item));
  EXPECT_EQ(item, &own[0]);
  EXPECT_FALSE(PG_FindItemForMessage(window, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(loose), own, 1, &item));
  // item still pointed at own[0] from the lookup before, so this shows that a miss sets the result
  // to null instead of leaving the old one.
  EXPECT_EQ(item, nullptr);
  // wParam holds the id of an existing item, yet a timer message is not one that is routed to
  // items, so the id must not be taken for a control.
  EXPECT_FALSE(PG_FindItemForMessage(window, WM_TIMER, PG_COMMON_OK, 0, own, 1, &item));
}

TEST_F(ItemRoutingTest, ValidationStopsAtTheFirstDifferentAnswerOtherMessagesRunEveryItem) {
  g_answers = {{kList, 0}, {kScroll, 7}, {kCheck, 9}};
  // One context serves the validation and the WM_PAINT run below: the message given to
  // PG_CallItemHandlers decides how the chain runs, not the one the context was set up with.
  ControlContext context{};
  ASSERT_TRUE(PG_InitControlContext(&context, window, frame, kWindow, PG_MSG_VALIDATE, PG_TYPE_DIALOG));
  // The default is 0. kList answers 0, which is no difference, so the run goes on; kScroll answers
  // 7, which ends it. kCheck's 9 is never asked for.
  EXPECT_EQ(PG_CallItemHandlers(&context, PG_MSG_VALIDATE, 0, 0, kItems, 4, 0), 7);
  EXPECT_EQ(HeardControls(), (std::vector<INT>{kList, kScroll}));
  g_heard.clear();
  // Any other message runs all; the last different answer counts.
  EXPECT_EQ(PG_CallItemHandlers(&context, WM_PAINT, 0, 0, kItems, 4, 0), 9);
  EXPECT_EQ(HeardControls(), (std::vector<INT>{kList, kScroll, kCheck}));
  g_heard.clear();
  // A default the items all give back is the answer.
  g_answers = {{kList, 1}, {kScroll, 1}, {kCheck, 1}};
  // The same values count as different or not depending on the default: with 1 as default, three
  // answers of 1 stop nothing, so even a validation reaches all three items.
  EXPECT_EQ(PG_CallItemHandlers(&context, PG_MSG_VALIDATE, 0, 0, kItems, 4, 1), 1);
  EXPECT_EQ(g_heard.size(), 3u);
  // The broadcast slot is the same run.
  g_heard.clear();
  g_answers.clear();
  EXPECT_EQ(Send(PG_TYPE_PAGE, WM_QUERYNEWPALETTE, 0, 0), 0);
  EXPECT_EQ(HeardControls(), (std::vector<INT>{kList, kScroll, kCheck}));
  for (const Heard& h : g_heard) EXPECT_EQ(h.message, static_cast<UINT>(WM_QUERYNEWPALETTE));
}

TEST_F(ItemRoutingTest, AnOwnHandlerSeesItsKindsBehaviourAsNextHandlerClearedAfterwards) {
  ControlContext context{};
  ASSERT_TRUE(PG_InitControlContext(&context, window, frame, kWindow, WM_PAINT, PG_TYPE_PAGE));
  context.pfnNext = &OwnHandler;  // left over from elsewhere
  // A stale next handler is in the context at this point. If the run did not set it anew for each
  // item, the handlers would see OwnHandler as their own successor.
  PG_CallItemHandlers(&context, WM_PAINT, 0, 0, kItems, 3, 0);
  ASSERT_EQ(g_heard.size(), 3u);
  for (const Heard& h : g_heard) {
    SCOPED_TRACE(h.control);
    const CtrlInfo* item = PG_FindItemByControlId(window, kWindow, h.control);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(h.next, CTL_GetKindHandler(item->nKind));
  }
  EXPECT_EQ(PG_GetNextHandler(&context), nullptr);
  // Kinds 0 and 3 never have a behaviour of their own, nor kinds outside the table.
  for (SHORT kind : {-1, 0, 3, 16}) EXPECT_EQ(CTL_GetKindHandler(kind), nullptr) << kind;
  EXPECT_NE(CTL_GetKindHandler(PG_KIND_EDIT), nullptr);
}

// An item whose command asks for a refresh of the settings it changed.
INT_PTR ChangingHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem,
                        LPCVOID) {
  // Everything but the command goes to OwnHandler, so the refresh caused by the command is logged
  // with its ids like any other item's.
  if (uMessage != WM_COMMAND) return OwnHandler(pContext, uMessage, wParam, lParam, pItem, nullptr);
  g_heard.push_back(Heard{pItem->nControlId, uMessage, wParam, lParam, nullptr, {}});
  {
    // Room for two ids and the closing 0. GPTR zeroes the block, so the third word already ends
    // the list and is not written here.
    auto* ids = static_cast<WORD*>(GlobalAlloc(GPTR, 3 * sizeof(WORD)));
    ids[0] = 7;
    ids[1] = 13;
    // The buffer passes to the context with this call. The handler must not free it, as the
    // refresh that follows still reads it.
    PG_SetContextOutput(pContext, 1, ids, pItem);
  }
  return 0;
}

TEST_F(ItemRoutingTest, ACommandThatChangedSettingsRefreshesEveryItemAndTellsTheSheet) {
  // Static because the constexpr info and entry below store these addresses, and a constant may
  // only hold the address of an object with static storage.
  static constexpr CtrlInfo items[] = {
      {kList, 0, nullptr, PG_KIND_LIST, &ChangingHandler, nullptr, PG_NONE, PG_NONE, nullptr},
      {kCheck, 0, nullptr, PG_KIND_CHECK, &OwnHandler, nullptr, PG_NONE, PG_NONE, nullptr},
  };
  static constexpr WndInfo info = {items, 2, 0, nullptr, nullptr, 0};
  static constexpr WndInfoEntry entry = {kWindow, &info, nullptr};
  const WndInfoEntry* const list[] = {&entry};
  // The fixture's table is released before its pointer is replaced; TearDown then frees the new
  // one.
  PG_FreeSlotTable(state.pSlotTable);
  state.pSlotTable = PG_CreateSlotTable(list, 1);
  ASSERT_NE(state.pSlotTable, nullptr);
  // The frame stands in for the property sheet: it records PSM_CHANGED.
  static std::vector<WPARAM>* s_changed = nullptr;
  std::vector<WPARAM> changed;
  s_changed = &changed;
  // A window procedure must be a plain function, so the lambda captures nothing and reaches the
  // local vector through the static pointer. The unary plus turns it into a function pointer that
  // can be cast.
  SetWindowLongPtrW(frame, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                      if (m == PSM_CHANGED) s_changed->push_back(w);
                      return DefWindowProcW(h, m, w, l);
                    }));
  // Counted after the new slot table is made, so only blocks left behind by the command itself
  // would show as a difference.
  const std::size_t heapBefore = pt::LiveHeapBlockCount();
  EXPECT_EQ(Send(PG_TYPE_PAGE, WM_COMMAND, kList, 0), 0);
  EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);  // the buffer of ids was freed
  // One command heard by kList, then one refresh each for kList and kCheck: the item that made the
  // change is refreshed too.
  ASSERT_EQ(g_heard.size(), 3u);
  EXPECT_EQ(g_heard[0].message, static_cast<UINT>(WM_COMMAND));
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(g_heard[i].message, static_cast<UINT>(PG_MSG_REFRESH));
    EXPECT_EQ(g_heard[i].ids, (std::vector<WORD>{7, 13}));
  }
  EXPECT_EQ(changed, (std::vector<WPARAM>{reinterpret_cast<WPARAM>(window)}));
  // A dialog is refreshed without telling a sheet.
  g_heard.clear();
  changed.clear();
  EXPECT_EQ(Send(PG_TYPE_DIALOG, WM_COMMAND, kList, 0), 0);
  EXPECT_EQ(g_heard.size(), 3u);
  EXPECT_TRUE(changed.empty());
  // The frame lives on until TearDown, but the vector behind s_changed ends with this test. Left
  // in place, the lambda could write to it after it is gone.
  SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefDlgProcW));
}

TEST_F(ItemRoutingTest, TheWindowAnswersItsNumberAndTheHeightOfListEntries) {
  // Starts with a value that is no window number, because the return value is 0 either way: the
  // number itself comes back through the pointer in lParam.
  DWORD number = 0xFFFFFFFFu;
  EXPECT_EQ(Send(PG_TYPE_NESTED_PAGE, PG_MSG_QUERY_WINDOW, 0, reinterpret_cast<LPARAM>(&number)), 0);
  EXPECT_EQ(number, static_cast<DWORD>(kWindow));
  struct Case {
    int dpi;
    UINT height;
  };
  // The heights are 15 at 96 dpi, scaled and rounded to the nearest pixel: 15 * 144 / 96 = 22.5
  // gives 23, and 15 * 120 / 96 = 18.75 gives 19.
  for (const Case& c : {Case{96, 15}, Case{144, 23}, Case{120, 19}}) {
    SCOPED_TRACE(c.dpi);
    pt::SetDisplay(c.dpi, 32);
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_LISTBOX;
    measure.CtlID = kList;
    // A height that none of the cases expects, so a structure left untouched fails the comparison.
    measure.itemHeight = 99;
    EXPECT_EQ(Send(PG_TYPE_DIALOG, WM_MEASUREITEM, kList, reinterpret_cast<LPARAM>(&measure)), 0);
    EXPECT_EQ(measure.itemHeight, c.height);
    EXPECT_EQ(CTL_MeasureListEntry(window, kList), static_cast<INT>(c.height));
  }
  // The display setting belongs to the platform fake, not to the fixture, so it is put back by
  // hand for the tests that follow.
  pt::SetDisplay(96, 32);
  EXPECT_TRUE(g_heard.empty());  // measuring is the window's, not an item's
}

TEST_F(ItemRoutingTest, ThePlaceholderLabelIsEmptiedAndRefreshesSkipLabelsOfOtherSettings) {
  constexpr INT kLabel = 3101;
  HWND label = CreateWindowExW(0, TEXT("STATIC"), TEXT("Before"), WS_CHILD | WS_VISIBLE, 0, 0, 50, 10, window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabel)), nullptr, nullptr);
  ASSERT_NE(label, nullptr);
  static constexpr ItemSetting kPlaceholder[] = {{0x9032, PG_CHECK_ON_ACTIVATE}};
  const CtrlInfo items[] = {{kList, 1, kPlaceholder, PG_KIND_LIST, nullptr, nullptr, kLabel, PG_NONE, nullptr}};
  ControlContext context{};
  ASSERT_TRUE(PG_InitControlContext(&context, window, frame, kWindow, PG_MSG_REFRESH, PG_TYPE_PAGE));
  auto text = [&] {
    WCHAR buffer[32] = {};
    GetWindowTextW(label, buffer, 32);
    return WText(buffer);
  };
  // A refresh for other settings leaves a one-setting item's label alone.
  auto* ids = static_cast<WORD*>(GlobalAlloc(GPTR, 2 * sizeof(WORD)));
  // The block is zeroed and two words long, so the list is the single id 7 followed by its end.
  // The item's only setting is 0x9032, which is not in it.
  ids[0] = 7;
  PG_SetContextBuffer(&context, ids);
  ASSERT_TRUE(PG_UpdateItemLabels(&context, items, 1, 1));
  EXPECT_EQ(text(), T(u"Before"));
  // Changed in place without a second PG_SetContextBuffer: the context refers to this buffer, so
  // the next update sees the new id and now includes the item.
  ids[0] = 0x9032;
  ASSERT_TRUE(PG_UpdateItemLabels(&context, items, 1, 1));
  EXPECT_EQ(text(), T(u""));
  // The text is put back first; otherwise the label would still be empty from the call before and
  // the next check would prove nothing.
  SetWindowTextW(label, TEXT("Before"));
  ASSERT_TRUE(PG_UpdateItemLabels(&context, items, 1, 0));
  EXPECT_EQ(text(), T(u""));
  // Here the test owns the buffer. It is taken out of the context before being freed so that the
  // context never holds a dangling pointer.
  PG_SetContextBuffer(&context, nullptr);
  GlobalFree(ids);
}

TEST(LabelMnemonics, TheLetterAfterTheMarkerIsMarkedInTheName) {
  struct Case {
    const char* what;
    const char16_t* name;
    const char16_t* templ;
    const char16_t* marker;
    BOOL placed;
    const char16_t* out;
  };
  // The letter comes from the template, the character right after the marker, and is looked up in
  // the name without regard to case. "(&S)" gives S, whose first match in "Paper size" is the s at
  // index 6, hence "Paper &size". Without a letter or a match, the name is copied unchanged and
  // the result is FALSE.
  const Case cases[] = {
      {"the letter present", u"Paper size", u"(&S)", u"&", TRUE, u"Paper &size"},
      {"the first of any case", u"Staple position", u"(&s)", u"&", TRUE, u"&Staple position"},
      {"the letter absent", u"Orientation", u"(&Z)", u"&", FALSE, u"Orientation"},
      {"an empty marker", u"Paper size", u"(&S)", u"", FALSE, u"Paper size"},
      {"no marker in the template", u"Paper size", u"S", u"&", FALSE, u"Paper size"},
      {"the marker last in the template", u"Paper size", u"(&", u"&", FALSE, u"Paper size"},
      {"an empty template", u"Copies", u"", u"&", FALSE, u"Copies"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WCHAR out[64] = {};
    EXPECT_EQ(CTL_InsertMnemonic(out, 64, reinterpret_cast<LPCWSTR>(c.name), reinterpret_cast<LPCWSTR>(c.templ),
                                 reinterpret_cast<LPCWSTR>(c.marker)),
              c.placed);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), std::u16string(c.out));
  }
  // A name that would not fit with its "&" is cut, never given a mnemonic.
  WCHAR small[6] = {};
  // Six characters hold five letters and the terminator, while "Paper size" with its mnemonic
  // would need twelve. The P does occur in the name, so it is the lack of room that makes this
  // fail.
  EXPECT_FALSE(CTL_InsertMnemonic(small, 6, TEXT("Paper size"), TEXT("(&P)"), TEXT("&")));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(small)), u"Paper");
  EXPECT_FALSE(CTL_InsertMnemonic(nullptr, 6, TEXT("Paper"), TEXT("&P"), TEXT("&")));
}

TEST_F(ItemRoutingTest, HelpByFileKindMessageAndControlAsATable) {
  struct Case {
    const char* what;
    const char16_t* file;
    UINT message;
    HWND control;  // WM_HELP
    std::vector<pt::HelpRequest> shown;
  };
  HWND list = GetDlgItem(window, kList);
  HWND check = GetDlgItem(window, kCheck);
  const WText chm = T(u"C:\\Drivers\\zqprint.chm");
  const WText hlp = T(u"C:\\Drivers\\zqprint.hlp");
  auto html = [&](ULONG_PTR topic) {
    return pt::HelpRequest{pt::HelpRequest::kHtmlHelp, nullptr, chm, 0x000F, topic};
  };
  auto win = [&](HWND owner, UINT command, ULONG_PTR data) {
    return pt::HelpRequest{pt::HelpRequest::kWinHelp, owner, hlp, command, data};
  };
  // A ".chm" file needs one topic number, so the control's pair is looked up first: kCheck gives
  // 7003. For ".hlp" the whole pair array goes to WinHelp, which finds the topic itself from the
  // control passed as owner.
  const Case cases[] = {
      {".chm, the Help button", u"C:\\Drivers\\zqprint.chm", WM_NOTIFY, nullptr, {html(6500)}},
      {".hlp, the Help button", u"C:\\Drivers\\zqprint.hlp", WM_NOTIFY, nullptr, {win(window, HELP_CONTEXT, 6500)}},
      {".chm, F1 on a control in the pairs", u"C:\\Drivers\\zqprint.chm", WM_HELP, check, {html(7003)}},
      {".hlp, F1 on a control in the pairs", u"C:\\Drivers\\zqprint.hlp", WM_HELP, list,
       {win(list, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpPairs))}},
      {".chm, F1 on a control not in them", u"C:\\Drivers\\zqprint.chm", WM_HELP, scroll, {}},
      {".hlp, F1 on a control not in them", u"C:\\Drivers\\zqprint.hlp", WM_HELP, scroll, {}},
      {".chm, the context menu", u"C:\\Drivers\\zqprint.chm", WM_CONTEXTMENU, nullptr, {}},
      {"another extension", u"C:\\Drivers\\zqprint.txt", WM_NOTIFY, nullptr, {}},
      {"an upper-case extension", u"C:\\Drivers\\ZQPRINT.CHM", WM_NOTIFY, nullptr,
       {pt::HelpRequest{pt::HelpRequest::kHtmlHelp, nullptr, T(u"C:\\Drivers\\ZQPRINT.CHM"), 0x000F, 6500}}},
      {"no help file", u"", WM_NOTIFY, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetLaunches();
    lstrcpynW(state.szHelpFile, reinterpret_cast<LPCWSTR>(c.file), PG_HELP_PATH_CHARS);
    NMHDR header{window, 0, static_cast<UINT>(PSN_HELP)};
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.iContextType = HELPINFO_WINDOW;
    info.hItemHandle = c.control;
    info.iCtrlId = c.control != nullptr ? GetDlgCtrlID(c.control) : 0;
    const LPARAM lParam = c.message == WM_NOTIFY  ? reinterpret_cast<LPARAM>(&header)
                          : c.message == WM_HELP ? reinterpret_cast<LPARAM>(&info)
                                                 : 0;
    // The answer is 1 in every case, even when no help is shown, so only the recorded requests
    // tell the cases apart.
    EXPECT_EQ(Send(PG_TYPE_PAGE, c.message, reinterpret_cast<WPARAM>(window), lParam), 1);
    const std::vector<pt::HelpRequest> shown = pt::HelpRequests();
    // Must stop the test on a mismatch, since the loop below uses one index for both vectors.
    ASSERT_EQ(shown.size(), c.shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].kind, c.shown[i].kind);
      EXPECT_EQ(shown[i].owner, c.shown[i].owner);
      EXPECT_EQ(shown[i].file, c.shown[i].file);
      EXPECT_EQ(shown[i].command, c.shown[i].command);
      EXPECT_EQ(shown[i].data, c.shown[i].data);
    }
  }
}

TEST_F(ItemRoutingTest, NoHelpForTheUnnumberedWindowOrWithoutHtmlHelpAndWinHelpClosedAtTheEnd) {
  lstrcpynW(state.szHelpFile, TEXT("C:\\Drivers\\zqprint.chm"), PG_HELP_PATH_CHARS);
  NMHDR header{window, 0, static_cast<UINT>(PSN_HELP)};
  // Window -4 (the records whose number is set later) gets no help.
  EXPECT_EQ(PG_ShowContextHelp(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header), PG_RECORD_NUMBER_UNSET), 1);
  EXPECT_TRUE(pt::HelpRequests().empty());
  // An hhctrl.ocx without its ordinal 15: no HTML Help, nothing shown, no
  // library kept.
  pt::FakeModule broken;
  broken.exports["HtmlHelpW"] = nullptr;
  pt::RegisterFakeModule(u"hhctrl.ocx", broken);
  // Forgets any earlier binding, so that the next help request has to look the library up again
  // and meets the broken one.
  PG_ResetHtmlHelpBinding();
  EXPECT_EQ(Send(PG_TYPE_PAGE, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 1);
  EXPECT_TRUE(pt::HelpRequests().empty());
  EXPECT_EQ(pt::ModuleUseCount(u"hhctrl.ocx"), 0u);
  // The binding is not reset after this. The next request must still succeed, which shows that a
  // failed attempt is not remembered.
  pt::UnregisterFakeModule(u"hhctrl.ocx");
  // The real one is bound once and kept.
  EXPECT_EQ(Send(PG_TYPE_PAGE, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 1);
  EXPECT_EQ(Send(PG_TYPE_PAGE, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 1);
  EXPECT_EQ(pt::HelpRequests().size(), 2u);
  // Two requests but a use count of 1: the second one used the library already loaded instead of
  // loading it again.
  EXPECT_EQ(pt::ModuleUseCount(u"hhctrl.ocx"), 1u);
  // WM_DESTROY of a page closes WinHelp for a ".hlp" file, nothing for ".chm".
  pt::ResetLaunches();
  EXPECT_EQ(Send(PG_TYPE_PAGE, WM_DESTROY, 0, 0), 0);
  EXPECT_TRUE(pt::HelpRequests().empty());
  // Only the path changes between the two WM_DESTROY messages, so the HELP_QUIT that follows is
  // due to the file's extension alone.
  lstrcpynW(state.szHelpFile, TEXT("C:\\Drivers\\zqprint.hlp"), PG_HELP_PATH_CHARS);
  EXPECT_EQ(Send(PG_TYPE_PAGE, WM_DESTROY, 0, 0), 0);
  const std::vector<pt::HelpRequest> shown = pt::HelpRequests();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].command, static_cast<UINT>(HELP_QUIT));
  EXPECT_EQ(shown[0].owner, window);
}

}  // namespace item_routing_test
