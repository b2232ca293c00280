// Windows, the message queue, timers, focus and message boxes of the headless
// window manager.
#include <thread>

#include "user_test_util.h"

namespace {

using user_test::Find;
using user_test::Log;
using user_test::Notifications;
using user_test::Text;

// UserTest empties the log and the failure list before each test and compares the live window
// count afterwards, so a test has to destroy the windows it makes. Interface failures land in
// failures_, where a test that provokes one can look for it.
class Windows : public user_test::UserTest {};

// Five windows hang on one owner in two ways: popup and overlapped are owned, a and b are
// children. The queries have to keep the two relations apart, while destroying the owner has to
// end both.
TEST_F(Windows, TheTreeAnswersParentsOwnersAndSiblingsInCreationOrder) {
  HWND owner = TopWindow();
  HWND popup = CreateWindowExW(0, user_test::RecordingClass(), TEXT("Popup"), WS_POPUP, 0, 0, 50, 50, owner,
                               nullptr, nullptr, nullptr);
  // WS_OVERLAPPED is zero, so without WS_CHILD the parent argument makes an owner. GW_OWNER still
  // reports it, although GetParent answers null for this window.
  HWND overlapped = CreateWindowExW(0, user_test::RecordingClass(), TEXT("Owned"), WS_OVERLAPPED, 0, 0, 50,
                                    50, owner, nullptr, nullptr, nullptr);
  // For a child window the menu argument carries the control identifier. The 2 given to b below is
  // what GetDlgCtrlID and GetDlgItem work with.
  HWND a = CreateWindowExW(0, TEXT("button"), TEXT("A"), WS_CHILD, 0, 0, 10, 10, owner,
                           reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND b = CreateWindowExW(0, TEXT("Edit"), TEXT("B"), WS_CHILD, 0, 0, 10, 10, owner,
                           reinterpret_cast<HMENU>(2), nullptr, nullptr);
  ASSERT_TRUE(popup && overlapped && a && b);

  // A popup's parent is its owner; an owned overlapped window has none.
  EXPECT_EQ(GetParent(popup), owner);
  EXPECT_EQ(GetParent(overlapped), nullptr);
  EXPECT_EQ(GetWindow(overlapped, GW_OWNER), owner);
  EXPECT_EQ(GetParent(a), owner);
  EXPECT_EQ(GetWindow(owner, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  // The sibling chain ends at b because owned windows are not children of their owner, even though
  // they were created with the same handle.
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetAncestor(b, GA_ROOT), owner);
  EXPECT_EQ(GetDlgCtrlID(b), 2);
  EXPECT_EQ(GetDlgItem(owner, 2), b);
  // Class names are matched without regard to case: the window was made as "button", and the class
  // answers with the spelling it was registered under.
  EXPECT_EQ(platform::testing::WindowClass(a), TEXT("Button"));

  std::vector<HWND> seen;
  // The lambda captures nothing so that it converts to a plain callback pointer, and the vector
  // travels through the LPARAM instead. Returning TRUE keeps the enumeration going; FALSE would
  // stop it after the first child.
  EnumChildWindows(
      owner,
      [](HWND h, LPARAM p) {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{a, b}));

  // Owned windows go with their owner.
  EXPECT_TRUE(DestroyWindow(owner));
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_FALSE(IsWindow(overlapped));
  EXPECT_FALSE(IsWindow(b));
}

TEST_F(Windows, AWindowKnowsTheModuleThatMadeIt) {
  platform::testing::RegisterFakeModule(u"shell32.dll", platform::testing::FakeModule{});
  HMODULE shell = LoadLibraryW(TEXT("shell32.dll"));
  ASSERT_NE(shell, nullptr);
  // The module handle goes in as the instance argument. That links the window to a module, and
  // both the file name and GWLP_HINSTANCE are read back from it.
  HWND folder = CreateWindowExW(0, user_test::RecordingClass(), TEXT("Printers"), WS_OVERLAPPED, 0, 0, 100,
                                100, nullptr, nullptr, shell, nullptr);
  ASSERT_NE(folder, nullptr);
  WCHAR name[MAX_PATH];
  const UINT n = GetWindowModuleFileNameW(folder, name, MAX_PATH);
  WCHAR expected[MAX_PATH];
  // This call also fills expected, so it has to come before the text comparison. Equal lengths are
  // asserted first, because n then bounds the characters taken from name.
  ASSERT_EQ(n, GetModuleFileNameW(shell, expected, MAX_PATH));
  EXPECT_EQ(Text(name, n), Text(expected));
  EXPECT_EQ(GetWindowLongPtrW(folder, GWLP_HINSTANCE), reinterpret_cast<LONG_PTR>(shell));
  // Teardown runs in reverse: the window that refers to the module goes first, then the module
  // reference, then the fake registration. The fixture does not clear fake modules, so one left
  // here would stay for later tests.
  DestroyWindow(folder);
  FreeLibrary(shell);
  platform::testing::ClearFakeModules();
}

TEST_F(Windows, DestructionReachesTheParentBeforeItsChildren) {
  HWND top = TopWindow();
  HWND child = CreateWindowExW(0, user_test::RecordingClass(), nullptr, WS_CHILD, 0, 0, 10, 10, top, nullptr,
                               nullptr, nullptr);
  HWND grandchild = CreateWindowExW(0, user_test::RecordingClass(), nullptr, WS_CHILD, 0, 0, 5, 5, child,
                                    nullptr, nullptr, nullptr);
  // Creation messages are dropped here, leaving the log to the destruction alone.
  Log().clear();
  DestroyWindow(top);
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& m : Log()) {
    if (m.message == WM_DESTROY || m.message == WM_NCDESTROY) order.emplace_back(m.window, m.message);
  }
  // WM_DESTROY travels down from top to grandchild while all three still exist, and WM_NCDESTROY
  // comes back up. A parent can therefore still reach its children in WM_DESTROY, but by its own
  // WM_NCDESTROY they are gone.
  const std::vector<std::pair<HWND, UINT>> expected{{top, WM_DESTROY},        {child, WM_DESTROY},
                                                    {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY},
                                                    {child, WM_NCDESTROY},    {top, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
}

TEST_F(Windows, AnUnknownClassOrAChildWithoutParentMakesNoWindow) {
  const std::size_t before = platform::testing::LiveWindowCount();
  // The last error is reset so that the code read below must come from the failed creation and not
  // from an earlier call.
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, TEXT("NoSuchClass"), nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(
      CreateWindowExW(0, TEXT("Edit"), nullptr, WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
  // Both refused creations must leave the count where it was, which shows that no half-made window
  // stays behind.
  EXPECT_EQ(platform::testing::LiveWindowCount(), before);
  EXPECT_FALSE(DestroyWindow(reinterpret_cast<HWND>(0x1234)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, ClassesRegisterOncePerModuleAndKeepTheirExtraBytes) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  // Room for two pointer-sized slots, at offsets 0 and sizeof(LONG_PTR). The test uses the second
  // one, and the offset 2 * sizeof(LONG_PTR) is the first that lies outside.
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  wc.lpszClassName = TEXT("KestExtra");
  const ATOM atom = RegisterClassExW(&wc);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  HWND w = CreateWindowExW(0, MAKEINTATOM(atom), TEXT("x"), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(w, nullptr);
  // SetWindowLongPtrW returns the previous value, so the zero shows that extra bytes start out
  // cleared. The same holds for the user data slot, which is separate from them.
  EXPECT_EQ(SetWindowLongPtrW(w, sizeof(LONG_PTR), 77), 0);
  EXPECT_EQ(GetWindowLongPtrW(w, sizeof(LONG_PTR)), 77);
  EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 5), 0);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 5);
  // Zero is also a valid stored value, so the last error alone tells a bad index from an empty
  // slot. It has to be cleared before the call.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(w, 2 * sizeof(LONG_PTR)), 0);  // past the extra bytes
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_FALSE(UnregisterClassW(TEXT("KestExtra"), nullptr));  // a window still uses it
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(w);
  // With its last window destroyed the class can go, which also frees the name for another
  // registration in the same process.
  EXPECT_TRUE(UnregisterClassW(TEXT("KestExtra"), nullptr));
}

TEST_F(Windows, PointsMapBetweenClientAreasAndTheScreen) {
  HWND top = CreateWindowExW(0, user_test::RecordingClass(), nullptr, WS_POPUP | WS_BORDER, 100, 50, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, user_test::RecordingClass(), nullptr, WS_CHILD, 20, 30, 50, 40, top,
                               nullptr, nullptr, nullptr);
  // The border is one pixel, so the client area starts at (101, 51).
  POINT p{5, 6};
  // The child's client origin is (101 + 20, 51 + 30) = (121, 81), so (5, 6) becomes (126, 87) on
  // the screen. Taking off top's client origin (101, 51) below gives (25, 36).
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 101 + 20 + 5);
  EXPECT_EQ(p.y, 51 + 30 + 6);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 25);
  EXPECT_EQ(p.y, 36);
  POINT pts[2] = {{0, 0}, {10, 10}};
  // Mapping from child to top adds the child's position (20, 30) to each point: (0, 0) becomes
  // (20, 30) and (10, 10) becomes (30, 40).
  MapWindowPoints(child, top, pts, 2);
  EXPECT_EQ(pts[0].x, 20);
  EXPECT_EQ(pts[1].y, 40);
  RECT r{};
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 121);
  EXPECT_EQ(r.bottom, 51 + 30 + 40);
  GetClientRect(top, &r);
  // The client width is the window width of 300 less one border pixel on each side.
  EXPECT_EQ(r.right, 298);
  DestroyWindow(top);
}

TEST_F(Windows, TheQueueDeliversPostedThenPaintThenTimerMessages) {
  HWND w = TopWindow();
  // Messages left over from creation, such as the first paint, are drained so that the order
  // recorded below holds just the three requested here.
  platform::testing::PumpMessages();
  Log().clear();
  // The three are requested in the reverse of their expected delivery: paint, then timer, then
  // post. The result therefore shows the queue's priorities and not the order of the calls.
  InvalidateRect(w, nullptr, TRUE);
  SetTimer(w, 9, 10, nullptr);
  platform::testing::AdvanceClock(10);
  PostMessageW(w, 2528, 0, 0);
  // Nothing arrives until the pump runs.
  EXPECT_EQ(Find(w, 2528), -1);
  MSG msg{};
  std::vector<UINT> order;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(msg.message);
    // Dispatching matters for the loop to end: RecordingProc validates the window on WM_PAINT, and
    // without that the paint message would be generated again on each peek. The timer is killed
    // below so that it cannot come due again.
    DispatchMessageW(&msg);
    if (msg.message == WM_TIMER) KillTimer(w, 9);
  }
  EXPECT_EQ(order, (std::vector<UINT>{2528, WM_PAINT, WM_TIMER}));
  DestroyWindow(w);
}

TEST_F(Windows, ATimerFiresWhenItsFullPeriodHasPassed) {
  platform::testing::SetClockSpeed(1e-6);  // the clock moves only when told
  HWND w = TopWindow();
  platform::testing::PumpMessages();
  SetTimer(w, 1, 5000, nullptr);
  MSG msg{};
  platform::testing::AdvanceClock(4999);
  // The filter limits the peek to this window's timer messages, so anything else in the queue
  // cannot satisfy it. At 4999 of 5000 milliseconds there is nothing to take.
  EXPECT_FALSE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
  platform::testing::AdvanceClock(1);
  ASSERT_TRUE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  // The next one is a whole period later.
  platform::testing::AdvanceClock(4999);
  EXPECT_FALSE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_TRUE(KillTimer(w, 1));
  // The first call removed the timer, so the second finds none and reports failure.
  EXPECT_FALSE(KillTimer(w, 1));
  // The fixture does not restore the clock, so a changed speed would carry over into later tests.
  platform::testing::ResetClock();
  DestroyWindow(w);
}

TEST_F(Windows, GetMessageWaitsForATimerAndStopsAtQuit) {
  // A fast clock lets GetMessageW block until the 2000 millisecond timer is due without a real
  // wait of that length.
  platform::testing::SetClockSpeed(1000);
  HWND w = TopWindow();
  platform::testing::PumpMessages();
  SetTimer(w, 3, 2000, nullptr);
  MSG msg{};
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  KillTimer(w, 3);
  PostQuitMessage(4);
  // GetMessageW returns zero for WM_QUIT, which is what ends an ordinary message loop. The exit
  // code given to PostQuitMessage arrives in wParam.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 4u);
  platform::testing::ResetClock();
  DestroyWindow(w);
}

TEST_F(Windows, AMessageSentAcrossThreadsFailsTheTest) {
  HWND w = TopWindow();
  // Starting from 1 makes the zero below prove that the refused send returned and stored its
  // result.
  LRESULT result = 1;
  // Joining at once orders the other thread's writes to result and failures_ before the reads that
  // follow.
  std::thread([&] { result = SendMessageW(w, WM_USER, 0, 0); }).join();
  EXPECT_EQ(result, 0);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("another thread"), std::string::npos);
  // Posting is how threads talk to a window.
  std::thread([&] { EXPECT_TRUE(PostMessageW(w, WM_USER + 1, 0, 0)); }).join();
  // The posted message waits in the queue of the thread that made the window, so this thread has
  // to pump before the log can show it.
  platform::testing::PumpMessages();
  EXPECT_NE(Find(w, WM_USER + 1), -1);
  DestroyWindow(w);
}

TEST_F(Windows, LeavingAnEditTellsItsParentBeforeTheNextControlGetsTheFocus) {
  HWND top = TopWindow();
  HWND edit = CreateWindowExW(0, TEXT("Edit"), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top,
                              reinterpret_cast<HMENU>(10), nullptr, nullptr);
  HWND other = CreateWindowExW(0, user_test::RecordingClass(), nullptr, WS_CHILD | WS_VISIBLE, 0, 30, 50, 20,
                               top, reinterpret_cast<HMENU>(11), nullptr, nullptr);
  SetFocus(edit);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(GetActiveWindow(), top);
  // Cleared once the edit has the focus, so the first WM_COMMAND logged for top belongs to the
  // move away from it.
  Log().clear();
  EXPECT_EQ(SetFocus(other), edit);
  const int killed = Find(top, WM_COMMAND);
  ASSERT_NE(killed, -1);
  EXPECT_EQ(HIWORD(Log()[static_cast<std::size_t>(killed)].wParam), EN_KILLFOCUS);
  // Log positions stand for time: a larger index means the message arrived later.
  EXPECT_GT(Find(other, WM_SETFOCUS), killed);

  // A disabled window cannot take the focus.
  EnableWindow(edit, FALSE);
  EXPECT_EQ(SetFocus(edit), nullptr);
  EXPECT_EQ(GetFocus(), other);
  DestroyWindow(top);
}

TEST_F(Windows, AMessageBoxTakesTheFocusDisablesItsOwnerAndHandlesPostedMessages) {
  HWND top = TopWindow();
  HWND edit = CreateWindowExW(0, TEXT("Edit"), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top,
                              reinterpret_cast<HMENU>(10), nullptr, nullptr);
  SetFocus(edit);
  // Posting before the clear loses nothing, because the log records a message on delivery. This
  // one is still queued when the box opens, and the box's own loop has to deliver it.
  PostMessageW(top, WM_USER + 7, 0, 0);
  Log().clear();
  // MessageBoxW does not return until it is answered, so the answer has to be scripted beforehand.
  platform::testing::ExpectMessageBox({IDYES, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(MessageBoxW(top, TEXT("Keep?"), TEXT("Settings"), MB_YESNO | MB_ICONQUESTION), IDYES);

  const int killFocus = Find(top, WM_COMMAND);
  const int disabled = Find(top, WM_ENABLE);
  const int posted = Find(top, WM_USER + 7);
  // Disabling and enabling both arrive as WM_ENABLE, so the search for the second starts one past
  // the first.
  const int enabled = Find(top, WM_ENABLE, static_cast<std::size_t>(disabled) + 1);
  const int refocused = Find(edit, WM_SETFOCUS);
  ASSERT_NE(killFocus, -1);
  EXPECT_EQ(Notifications(10).front(), EN_KILLFOCUS);
  EXPECT_LT(killFocus, disabled);
  EXPECT_EQ(Log()[static_cast<std::size_t>(disabled)].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_LT(disabled, posted);  // handled while the box was open
  EXPECT_LT(posted, enabled);
  // The edit's first notification reports losing the focus to the box and its last reports getting
  // it back, so closing the box restores the focus without help from the caller.
  EXPECT_EQ(Notifications(10).back(), EN_SETFOCUS);
  (void)refocused;
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_TRUE(IsWindowEnabled(top));

  const auto shown = platform::testing::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].owner, top);
  EXPECT_EQ(shown[0].text, TEXT("Keep?"));
  EXPECT_EQ(shown[0].caption, TEXT("Settings"));
  EXPECT_EQ(shown[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  DestroyWindow(top);
}

TEST_F(Windows, AnAnswerTheBoxCannotGiveFailsTheTest) {
  struct Case {
    UINT style;
    int scripted;
    // Whether a box of this style has the scripted button. MB_YESNO, for example, has no Cancel,
    // so IDCANCEL must be reported as a failure there.
    bool offered;
  };
  const Case cases[] = {
      {MB_OK, IDOK, true},
      {MB_OK, IDCANCEL, false},
      {MB_OKCANCEL, IDCANCEL, true},
      {MB_YESNO, IDCANCEL, false},
      {MB_YESNOCANCEL, IDCANCEL, true},
      {MB_RETRYCANCEL, IDOK, false},
      {MB_ABORTRETRYIGNORE, IDIGNORE, true},
  };
  for (const Case& c : cases) {
    // Each case needs an empty list, or a failure expected in one would be counted against the
    // next.
    failures_.clear();
    platform::testing::ExpectMessageBox({c.scripted, std::nullopt, std::nullopt, std::nullopt});
    const int answer = MessageBoxW(nullptr, TEXT("?"), TEXT("Box"), c.style);
    EXPECT_EQ(failures_.empty(), c.offered) << "style " << c.style << " answer " << c.scripted;
    // The returned value is checked just for answers the box can give; for the others the reported
    // failure is what counts.
    if (c.offered) {
      EXPECT_EQ(answer, c.scripted);
    }
  }
}

TEST_F(Windows, HelpersRefuseWindowsAPersonCannotReach) {
  HWND top = TopWindow();
  HWND button = CreateWindowExW(0, TEXT("Button"), TEXT("Go"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0,
                                50, 20, top, reinterpret_cast<HMENU>(20), nullptr, nullptr);
  HWND edit = CreateWindowExW(0, TEXT("Edit"), nullptr, WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, top,
                              reinterpret_cast<HMENU>(21), nullptr, nullptr);
  // The two controls are out of reach for different reasons: the button is visible but disabled,
  // the edit enabled but hidden.
  EnableWindow(button, FALSE);
  ShowWindow(edit, SW_HIDE);
  Log().clear();
  EXPECT_FALSE(platform::testing::Click(button));
  EXPECT_FALSE(platform::testing::TypeText(edit, TEXT("x")));
  EXPECT_TRUE(Notifications(20).empty());
  EXPECT_EQ(platform::testing::WindowText(edit), TEXT(""));
  // Inside a disabled window nothing can be reached either.
  EnableWindow(button, TRUE);
  // The button itself is enabled by now, so the refusal below can come only from the state of its
  // parent.
  EnableWindow(top, FALSE);
  EXPECT_FALSE(platform::testing::Click(button));
  EnableWindow(top, TRUE);
  EXPECT_TRUE(platform::testing::Click(button));
  // The log has not been cleared since before the refused clicks, so a single BN_CLICKED also
  // proves that those sent nothing.
  EXPECT_EQ(Notifications(20), std::vector<WORD>{BN_CLICKED});
  DestroyWindow(top);
}

TEST_F(Windows, PropertiesAreFoundByNameWhateverItsCaseOrByAtomAndRemovedOnce) {
  HWND w = CreateWindowExW(0, user_test::RecordingClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  int a = 0;
  int b = 0;
  EXPECT_TRUE(SetPropW(w, TEXT("Kest_Item"), &a));
  // 0xC123 is 49443 in decimal, which is why the string "#49443" finds the same property below.
  // The values are plain addresses that the test compares and never reads through.
  EXPECT_TRUE(SetPropW(w, MAKEINTATOM(0xC123), &b));
  EXPECT_EQ(GetPropW(w, TEXT("KEST_ITEM")), &a);
  EXPECT_EQ(GetPropW(w, MAKEINTATOM(0xC123)), &b);
  EXPECT_EQ(GetPropW(w, TEXT("#49443")), &b) << "an atom is kept as its number";
  EXPECT_TRUE(SetPropW(w, TEXT("kest_item"), &b)) << "setting again replaces";
  EXPECT_EQ(GetPropW(w, TEXT("Kest_Item")), &b);
  EXPECT_EQ(RemovePropW(w, TEXT("KEST_ITEM")), &b);
  // The replacement under another spelling must not have added a second entry: after one removal
  // the name is gone in every case.
  EXPECT_EQ(RemovePropW(w, TEXT("KEST_ITEM")), nullptr);
  EXPECT_EQ(GetPropW(w, TEXT("Kest_Item")), nullptr);
  EXPECT_FALSE(SetPropW(nullptr, TEXT("x"), &a));
  EXPECT_EQ(GetPropW(w, nullptr), nullptr);
  DestroyWindow(w);
}

}  // namespace
