// Message dispatch: the 27 rows of the message table, window callbacks in
// place of a slot's handler, the ControlContext a handler runs in and its
// accessors, and the context freed with its buffer after each message.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_kernel.h>

#include <commctrl.h>
#include <prsht.h>

#include <vector>

#include "page_engine/item_routing.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/window_lifecycle.h"
#include "page_engine/slot_table.h"

namespace message_dispatch_test {

namespace pt = platform::testing;

// What the recording handler saw of its context.
struct Seen {
  int calls = 0;
  ControlContext context{};
  PgCallRecord call{};
  INT window = 0;
};
// Shared by the whole program, so it outlives each test's fixture object; SetUp clears it. The
// lookup tests use RecordingHandler only as an address to compare and never run it.
Seen g_seen;

// Stands in for a slot's handler and leaves a record in g_seen. Its answer, 0x55, differs from
// OtherHandler's 0x66 and from the dispatcher's own 0, so the returned value alone tells which one
// ran.
INT_PTR RecordingHandler(HWND, UINT, WPARAM, LPARAM, INT nWindow, PgCallRecord* pCall) {
  ++g_seen.calls;
  // Copied by value because the context is gone once the dispatch returns. Pointers to
  // dispatcher-made blocks inside the copies, such as call.pContext, must not be followed
  // afterwards.
  g_seen.context = *pCall->pContext;
  g_seen.call = *pCall;
  g_seen.window = nWindow;
  // A buffer of changed ids, left for the dispatcher to free.
  auto* ids = static_cast<WORD*>(GlobalAlloc(GPTR, 3 * sizeof(WORD)));
  // GPTR zero-fills the block, so the three words read 8, 0, 0.
  ids[0] = 8;
  // The context's result becomes 1 while the function returns 0x55. The dispatch tests expect
  // 0x55, which shows that the handler's return value, not the context's result, is what the
  // dispatcher passes back.
  PG_SetContextOutput(pCall->pContext, 1, ids, nullptr);
  return 0x55;
}

INT_PTR OtherHandler(HWND, UINT, WPARAM, LPARAM, INT, PgCallRecord*) {
  return 0x66;
}

// Each row gives a message, the slot it must map to and the handler expected for each window type.
// A nullptr handler still means a successful lookup: the message has a slot, but that type has no
// handler of its own, as with WM_DESTROY in a dialog.
TEST(MessageLookupTest, TheTwentySevenRowsAndTheirHandlersAsATable) {
  struct Row {
    UINT message;
    // Tells the WM_NOTIFY rows apart, which share one message and differ only in the code of their
    // NMHDR. Other rows leave it 0.
    UINT code;
    INT slot;
    PG_MessageHandler page;
    PG_MessageHandler nested;
    PG_MessageHandler dialog;
  };
  const PG_MessageHandler control = &PG_OnControlMessage;
  const PG_MessageHandler help = &PG_OnHelp;
  const PG_MessageHandler broadcast = &PG_OnBroadcastMessage;
  const Row rows[] = {
      {WM_COMMAND, 0, 0, &PG_OnPageCommand, control, control},
      {WM_INITDIALOG, 0, 1, &PG_OnPageInitDialog, &PG_OnNestedPageInitDialog, &PG_OnDialogInit},
      {WM_NOTIFY, PSN_SETACTIVE, 2, &PG_OnSetActive, &PG_OnSetActive, &PG_OnSetActive},
      {WM_NOTIFY, PSN_KILLACTIVE, 3, &PG_OnKillActive, &PG_OnKillActive, &PG_OnKillActive},
      {WM_NOTIFY, PSN_RESET, 4, &PG_OnReset, &PG_OnReset, &PG_OnReset},
      {WM_NOTIFY, PSN_APPLY, 5, &PG_OnApply, &PG_OnApply, &PG_OnApply},
      {WM_NOTIFY, PSN_HELP, 6, help, help, help},
      {WM_NOTIFY, TCN_SELCHANGE, 7, nullptr, nullptr, nullptr},
      {WM_VSCROLL, 0, 8, control, control, control},
      {WM_HSCROLL, 0, 9, control, control, control},
      {WM_HELP, 0, 10, help, help, help},
      {WM_CONTEXTMENU, 0, 11, help, help, help},
      {WM_MEASUREITEM, 0, 12, &PG_OnMeasureItem, &PG_OnMeasureItem, &PG_OnMeasureItem},
      {WM_DRAWITEM, 0, 13, control, control, control},
      {WM_ERASEBKGND, 0, 14, nullptr, nullptr, nullptr},
      {WM_VKEYTOITEM, 0, 15, control, control, control},
      {WM_QUERYNEWPALETTE, 0, 16, broadcast, broadcast, broadcast},
      {WM_PALETTECHANGED, 0, 17, broadcast, broadcast, broadcast},
      {WM_PAINT, 0, 18, broadcast, broadcast, broadcast},
      {WM_MOUSEMOVE, 0, 19, nullptr, nullptr, nullptr},
      {WM_DESTROY, 0, 20, &PG_OnDestroy, nullptr, nullptr},
      {2529, 0, 21, &PG_OnQueryWindowNumber, &PG_OnQueryWindowNumber, &PG_OnQueryWindowNumber},
      {2530, 0, 22, control, control, control},
      {2531, 0, 23, control, control, control},
      {2528, 0, 24, &PG_OnShowChangeMessages, &PG_OnShowChangeMessages, &PG_OnShowChangeMessages},
      {2532, 0, 25, &PG_OnSelectNextChoice, &PG_OnSelectNextChoice, &PG_OnSelectNextChoice},
      {2533, 0, 26, control, control, control},
  };
  // Ties the table to the slot count, so a slot added without a row here stops the test.
  ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), static_cast<std::size_t>(PG_HANDLER_SLOTS));
  for (SHORT type : {PG_TYPE_PAGE, PG_TYPE_NESTED_PAGE, PG_TYPE_DIALOG}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << "type " << type << " message " << r.message << " slot " << r.slot);
      NMHDR header{nullptr, 0, r.code};
      // Both outputs start with wrong values, so a lookup that leaves either one unwritten fails,
      // even in the rows that expect nullptr.
      PG_MessageHandler handler = &OtherHandler;
      INT slot = 99;
      ASSERT_TRUE(PG_LookupMessageHandler(r.message, 0, reinterpret_cast<LPARAM>(&header), type, &handler, &slot));
      EXPECT_EQ(slot, r.slot);
      EXPECT_EQ(handler, type == PG_TYPE_PAGE ? r.page : type == PG_TYPE_NESTED_PAGE ? r.nested : r.dialog);
    }
  }
}

// Here the lookup itself fails, unlike a listed slot with no handler. It must also overwrite both
// outputs with -1 and nullptr, so a caller that ignores the result does not go on with an old
// handler.
TEST(MessageLookupTest, UnlistedMessagesCodesAndTypesAreNotHandled) {
  struct Case {
    const char* what;
    UINT message;
    UINT code;
    SHORT type;
    // Passes 0 as lParam, so the notification code cannot be read and the lookup has to refuse
    // before it tries.
    bool nullHeader;
  };
  const Case cases[] = {
      {"an unlisted notification", WM_NOTIFY, PSN_WIZNEXT, PG_TYPE_PAGE, false},
      {"a notification without its header", WM_NOTIFY, 0, PG_TYPE_PAGE, true},
      {"an unlisted message", WM_TIMER, 0, PG_TYPE_DIALOG, false},
      {"the unused private message", 2525, 0, PG_TYPE_DIALOG, false},
      {"an unknown window type", WM_COMMAND, 0, 2, false},
      {"type 0", WM_INITDIALOG, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NMHDR header{nullptr, 0, c.code};
    PG_MessageHandler handler = &OtherHandler;
    INT slot = 99;
    EXPECT_FALSE(PG_LookupMessageHandler(c.message, 0, c.nullHeader ? 0 : reinterpret_cast<LPARAM>(&header),
                                         c.type, &handler, &slot));
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(handler, nullptr);
  }
}

// The function takes two slot numbers and replaces the handler only when they are equal. TRUE
// means the arguments were valid, not that a replacement took place: with slots 2 and 1 it
// succeeds and RecordingHandler stays.
TEST(MessageLookupTest, AWindowCallbackReplacesOnlyItsOwnSlot) {
  PG_MessageHandler handler = nullptr;
  EXPECT_TRUE(PG_SelectWindowCallback(&RecordingHandler, 1, &handler, 1));
  EXPECT_EQ(handler, &RecordingHandler);
  EXPECT_TRUE(PG_SelectWindowCallback(&OtherHandler, 2, &handler, 1));
  EXPECT_EQ(handler, &RecordingHandler);
  EXPECT_TRUE(PG_SelectWindowCallback(&OtherHandler, 26, &handler, 26));
  EXPECT_EQ(handler, &OtherHandler);
  // Valid slots run from 0 to 26, so 27 is the first one past the end. Each bad number is tried in
  // both places and then in either one; two equal bad numbers must not count as a match.
  for (INT bad : {27, 100, -1}) {
    SCOPED_TRACE(bad);
    handler = nullptr;
    EXPECT_FALSE(PG_SelectWindowCallback(&OtherHandler, bad, &handler, bad));
    EXPECT_FALSE(PG_SelectWindowCallback(&OtherHandler, 1, &handler, bad));
    EXPECT_FALSE(PG_SelectWindowCallback(&OtherHandler, bad, &handler, 1));
    EXPECT_EQ(handler, nullptr);
  }
  EXPECT_FALSE(PG_SelectWindowCallback(&OtherHandler, 1, nullptr, 1));
}

// Gives each test a child window in a frame and a SheetData that is filled in but not yet
// attached. Tests call Attach when they want the dispatcher to find it, so both states of a window
// can be checked.
class DispatchTest : public ::testing::Test {
 protected:
  SheetState state{};
  SheetData data{};
  BYTE settings[16] = {};
  BYTE printer[16] = {};
  BYTE attached[4] = {};
  HWND frame = nullptr;
  HWND window = nullptr;
  std::size_t heapBefore = 0;

  void SetUp() override {
    g_seen = Seen{};
    // Taken before the windows exist and compared after they are destroyed, so a block left behind
    // by a test body fails that test in TearDown.
    heapBefore = pt::LiveHeapBlockCount();
    // The system dialog class is used because its windows have the extra bytes that DWLP_USER
    // addresses, which Attach writes to.
    frame = CreateWindowExW(0, TEXT("#32770"), TEXT("Frame"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                            nullptr);
    window = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_CHILD, 0, 0, 100, 100, frame, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(window, nullptr);
    state.dwPermission = 1;
    // Only a recognisable non-null address; the tests compare it and never use it as a model.
    state.pModelContext = reinterpret_cast<ModelContext*>(&state);
    data.pState = &state;
    data.current = SettingsSet{settings, printer, sizeof(attached), attached};
    // A made-up handle that differs from frame, so a test can tell whether an owner came from the
    // SheetData or from the window's parent.
    data.hOwner = reinterpret_cast<HWND>(0x777);
  }
  void TearDown() override {
    // Destroying the frame destroys its child too, so window needs no call of its own.
    DestroyWindow(frame);
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
  }
  void Attach() { SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&data)); }
};

TEST_F(DispatchTest, AContextWithoutSheetDataHasNoPermissionModelOrSettings) {
  ControlContext context{};
  // A leftover value that initialising must wipe out.
  context.nAction = 9;
  ASSERT_TRUE(PG_InitControlContext(&context, window, frame, 5, WM_INITDIALOG, PG_TYPE_PAGE));
  // Starts at 7 to prove that the getter writes the 0; without sheet data it still succeeds.
  DWORD permission = 7;
  ASSERT_TRUE(PG_GetContextPermission(&context, &permission));
  EXPECT_EQ(permission, 0u);
  EXPECT_EQ(PG_GetContextModel(&context), nullptr);
  EXPECT_EQ(PG_GetContextPrinterSettings(&context), nullptr);
  EXPECT_EQ(PG_GetContextAction(&context), 0);  // zero-filled first
  EXPECT_EQ(PG_GetContextWindow(&context), window);
  EXPECT_EQ(PG_GetContextOwner(&context), frame);
  INT n = 0;
  ASSERT_TRUE(PG_GetContextWindowIndex(&context, &n));
  EXPECT_EQ(n, 5);
  SHORT type = 0;
  ASSERT_TRUE(PG_GetContextWindowType(&context, &type));
  EXPECT_EQ(type, PG_TYPE_PAGE);
  DWORD done = 5;
  // With no sheet there is nowhere to keep the flag, so both calls fail and done keeps its 5.
  EXPECT_FALSE(PG_GetApplyDone(&context, &done));
  EXPECT_FALSE(PG_SetApplyDone(&context, 1));
  EXPECT_EQ(done, 5u);

  Attach();
  // The same context is initialised again. The sheet's values are picked up at this point, so
  // attaching the data alone would not have changed a context already filled.
  ASSERT_TRUE(PG_InitControlContext(&context, window, frame, 5, WM_COMMAND, PG_TYPE_PAGE));
  ASSERT_TRUE(PG_GetContextPermission(&context, &permission));
  EXPECT_EQ(permission, 1u);
  EXPECT_EQ(PG_GetContextModel(&context), state.pModelContext);
  LPVOID s = nullptr;
  LPVOID p = nullptr;
  ASSERT_TRUE(PG_GetContextSettings(&context, &s, &p));
  EXPECT_EQ(s, settings);
  EXPECT_EQ(p, printer);
  // Both output pointers are required; one null is enough to fail.
  EXPECT_FALSE(PG_GetContextSettings(&context, &s, nullptr));
  SettingsSet set{};
  ASSERT_TRUE(PG_GetContextSettingsSet(&context, &set));
  EXPECT_EQ(set.pSettings, settings);
  EXPECT_EQ(set.pAttached, attached);
  EXPECT_EQ(set.cbAttached, sizeof(attached));

  // The apply-done flag is the sheet's, reached through the context's window.
  ASSERT_TRUE(PG_SetApplyDone(&context, 1));
  EXPECT_EQ(state.dwApplyDone, 1u);
  done = 0;
  ASSERT_TRUE(PG_GetApplyDone(&context, &done));
  EXPECT_EQ(done, 1u);
  EXPECT_FALSE(PG_GetApplyDone(&context, nullptr));
}

// Getters that return a pointer answer nullptr and the others FALSE, leaving their outputs at the
// 3 they started with.
TEST_F(DispatchTest, AccessorsOfANullContext) {
  INT n = 3;
  DWORD dw = 3;
  SHORT s = 3;
  LPVOID a = nullptr;
  LPVOID b = nullptr;
  EXPECT_FALSE(PG_InitControlContext(nullptr, window, frame, 1, 0, 1));
  EXPECT_EQ(PG_GetContextWindow(nullptr), nullptr);
  EXPECT_EQ(PG_GetContextOwner(nullptr), nullptr);
  EXPECT_FALSE(PG_SetContextMessage(nullptr, 1));
  EXPECT_FALSE(PG_SetContextDialogResult(nullptr, 1));
  EXPECT_FALSE(PG_GetContextDialogResult(nullptr, &n));
  EXPECT_FALSE(PG_GetContextWindowIndex(nullptr, &n));
  EXPECT_FALSE(PG_GetContextResult(nullptr, &n));
  EXPECT_FALSE(PG_SetContextResult(nullptr, 1));
  EXPECT_EQ(PG_GetContextBuffer(nullptr), nullptr);
  EXPECT_FALSE(PG_SetContextBuffer(nullptr, nullptr));
  EXPECT_FALSE(PG_SetContextOutput(nullptr, 1, nullptr, nullptr));
  EXPECT_FALSE(PG_ContextBufferHasId(nullptr, 8));
  EXPECT_EQ(PG_GetNextHandler(nullptr), nullptr);
  EXPECT_EQ(PG_GetContextItem(nullptr), nullptr);
  // The failure value is -1 because 0 is what a freshly initialised context reports.
  EXPECT_EQ(PG_GetContextAction(nullptr), -1);
  EXPECT_FALSE(PG_SetContextAction(nullptr, 1));
  EXPECT_EQ(PG_GetContextModel(nullptr), nullptr);
  EXPECT_EQ(PG_GetContextPrinterSettings(nullptr), nullptr);
  EXPECT_FALSE(PG_GetContextSettings(nullptr, &a, &b));
  EXPECT_FALSE(PG_GetContextSettingsSet(nullptr, nullptr));
  EXPECT_FALSE(PG_GetContextPermission(nullptr, &dw));
  EXPECT_FALSE(PG_GetContextWindowType(nullptr, &s));
  EXPECT_FALSE(PG_GetApplyDone(nullptr, &dw));
  EXPECT_FALSE(PG_SetApplyDone(nullptr, 1));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(dw, 3u);
  EXPECT_EQ(s, 3);
}

TEST_F(DispatchTest, SetOutputFreesTheOldBufferAndSetBufferDoesNot) {
  ControlContext context{};
  ASSERT_TRUE(PG_InitControlContext(&context, window, frame, 2, WM_COMMAND, PG_TYPE_PAGE));
  auto* first = static_cast<WORD*>(GlobalAlloc(GPTR, 4 * sizeof(WORD)));
  first[0] = 8;
  // 262 does not fit in a byte, so the search has to compare whole words.
  first[1] = 262;
  ASSERT_TRUE(PG_SetContextBuffer(&context, first));
  EXPECT_TRUE(PG_ContextBufferHasId(&context, 262));
  EXPECT_FALSE(PG_ContextBufferHasId(&context, 7));
  // The block's last two words are 0, yet 0 is not reported as an id it holds.
  EXPECT_FALSE(PG_ContextBufferHasId(&context, 0));
  auto* second = static_cast<WORD*>(GlobalAlloc(GPTR, 2 * sizeof(WORD)));
  const std::size_t withBoth = pt::LiveHeapBlockCount();
  // Setting the buffer leaves the old one to its owner.
  ASSERT_TRUE(PG_SetContextBuffer(&context, second));
  EXPECT_EQ(pt::LiveHeapBlockCount(), withBoth);
  // Puts first back as the current buffer, so that the next call has an old block to free.
  ASSERT_TRUE(PG_SetContextBuffer(&context, first));
  // The output replaces it, freeing it; the same block again is kept.
  const CtrlInfo item{};
  // Frees first, which must not be used from here on, and hands second to the context.
  ASSERT_TRUE(PG_SetContextOutput(&context, 1, second, &item));
  EXPECT_EQ(pt::LiveHeapBlockCount(), withBoth - 1);
  // Freeing without comparing the pointers would release the block the context is about to keep,
  // and the count would drop to withBoth - 2.
  ASSERT_TRUE(PG_SetContextOutput(&context, 1, second, &item));
  EXPECT_EQ(pt::LiveHeapBlockCount(), withBoth - 1);
  EXPECT_EQ(PG_GetContextBuffer(&context), second);
  EXPECT_EQ(PG_GetContextItem(&context), &item);
  INT result = 0;
  ASSERT_TRUE(PG_GetContextResult(&context, &result));
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(PG_SetContextAction(&context, PG_ACTION_SAVE_FILE));
  EXPECT_EQ(PG_GetContextAction(&context), PG_ACTION_SAVE_FILE);
  ASSERT_TRUE(PG_SetContextDialogResult(&context, IDOK));
  ASSERT_TRUE(PG_GetContextDialogResult(&context, &result));
  EXPECT_EQ(result, IDOK);
  // This context lives on the stack and was not made by the dispatcher, so nobody else frees its
  // last buffer; TearDown would count it as left over.
  GlobalFree(second);
}

TEST_F(DispatchTest, AHandlerRunsInAFreshContextFreedWithItsBuffer) {
  // No handler: nothing runs, nothing is made.
  EXPECT_EQ(PG_DispatchMessage(window, WM_COMMAND, 0, 0, 5, PG_TYPE_PAGE, nullptr), 0);
  EXPECT_EQ(g_seen.calls, 0);

  // Before the SheetData is attached: no items, the frame as owner.
  EXPECT_EQ(PG_DispatchMessage(window, WM_INITDIALOG, 0, 0, 5, PG_TYPE_PAGE, &RecordingHandler), 0x55);
  EXPECT_EQ(g_seen.calls, 1);
  EXPECT_EQ(g_seen.context.hOwner, frame);
  EXPECT_EQ(g_seen.context.dwPermission, 0u);
  EXPECT_EQ(g_seen.call.pItems, nullptr);
  EXPECT_EQ(g_seen.call.cItems, 0);

  // Attached, with a slot table: the slot's items and the sheet's values.
  static constexpr CtrlInfo items[] = {{1003, 0, nullptr, PG_KIND_COMBO, nullptr, nullptr, PG_NONE, PG_NONE, nullptr}};
  static constexpr WndInfo info = {items, 1, 9999, nullptr, nullptr, 0};
  // The 5 is the window number that the dispatches below pass, which is how the slot's items are
  // found.
  static constexpr WndInfoEntry entry = {5, &info, nullptr};
  const WndInfoEntry* const list[] = {&entry};
  state.pSlotTable = PG_CreateSlotTable(list, 1);
  ASSERT_NE(state.pSlotTable, nullptr);
  Attach();
  // Counted after the slot table is made. An equal count after the dispatch then shows that both
  // the context and the handler's id buffer were freed.
  const std::size_t heapBetween = pt::LiveHeapBlockCount();
  EXPECT_EQ(PG_DispatchMessage(window, WM_COMMAND, 1003, 0, 5, PG_TYPE_DIALOG, &RecordingHandler), 0x55);
  EXPECT_EQ(pt::LiveHeapBlockCount(), heapBetween);
  EXPECT_EQ(g_seen.call.pItems, items);
  EXPECT_EQ(g_seen.call.cItems, 1);
  EXPECT_EQ(g_seen.call.nWindowType, PG_TYPE_DIALOG);
  EXPECT_EQ(g_seen.window, 5);
  EXPECT_EQ(g_seen.context.uMessage, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(g_seen.context.hOwner, data.hOwner);  // a dialog's owner is its SheetData's
  EXPECT_EQ(g_seen.context.dwPermission, 1u);
  EXPECT_EQ(g_seen.context.pSettings, settings);
  EXPECT_EQ(g_seen.context.nWindowType, PG_TYPE_DIALOG);

  // Without memory for the context no handler runs.
  pt::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(PG_DispatchMessage(window, WM_COMMAND, 1003, 0, 5, PG_TYPE_PAGE, &RecordingHandler), 0);
  // Ends the forced failure so that it cannot reach later allocations.
  pt::ClearFailures();
  // The two calls are the WM_INITDIALOG before attaching and the WM_COMMAND after it; the failed
  // dispatch added none.
  EXPECT_EQ(g_seen.calls, 2);
  // Must come before TearDown, whose block count includes the table.
  PG_FreeSlotTable(state.pSlotTable);
  state.pSlotTable = nullptr;
}

// The stub joins the steps tested above: look up the message's slot and handler, let the window's
// callbacks replace it, then dispatch. No SheetData is attached here.
TEST_F(DispatchTest, TheStubBodyAppliesTheWindowsCallbacksToTheirSlots) {
  const WindowCallback callbacks[] = {{1, &OtherHandler}, {20, &RecordingHandler}};
  EXPECT_EQ(PG_RunDispatchStub(window, WM_INITDIALOG, 0, 0, 8, PG_TYPE_DIALOG, callbacks, 2), 0x66);
  // A dialog has no handler of its own for slot 20, so a callback can fill an empty slot as well
  // as replace a handler.
  EXPECT_EQ(PG_RunDispatchStub(window, WM_DESTROY, 0, 0, 8, PG_TYPE_DIALOG, callbacks, 2), 0x55);
  EXPECT_EQ(g_seen.calls, 1);
  // Other slots run their type's handler (a command no item claims answers
  // 1), slots without one and messages outside the table answer 0.
  EXPECT_EQ(PG_RunDispatchStub(window, WM_COMMAND, 4242, 0, 8, PG_TYPE_DIALOG, callbacks, 2), 1);
  EXPECT_EQ(PG_RunDispatchStub(window, WM_ERASEBKGND, 0, 0, 8, PG_TYPE_DIALOG, callbacks, 2), 0);
  EXPECT_EQ(PG_RunDispatchStub(window, WM_TIMER, 0, 0, 8, PG_TYPE_DIALOG, callbacks, 2), 0);
  // Slot 1 has a callback, but type 7 is unknown and the lookup fails, so the callback does not
  // run either.
  EXPECT_EQ(PG_RunDispatchStub(window, WM_INITDIALOG, 0, 0, 8, 7, callbacks, 2), 0);
  EXPECT_EQ(g_seen.calls, 1);
}

}  // namespace message_dispatch_test
