// Helpers shared by the window-manager tests: a log of the messages that
// windows and dialogs of the tests receive, a recording window class and
// dialog procedure, the fixture resource module and a fixture that catches
// user-interface failures and checks that no window outlives a test.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <string>
#include <vector>

namespace user_test {

using Text = std::basic_string<WCHAR>;

// Control identifiers of the fixture dialog (user_fixture.rc).
constexpr int kName = 101;
constexpr int kCopies = 103;
constexpr int kColor = 104;
constexpr int kMono = 105;
constexpr int kDuplex = 106;
constexpr int kList = 107;
constexpr int kCombo = 108;
constexpr int kLabel = 109;
constexpr int kGroup = 110;
constexpr int kScroll = 111;
constexpr int kCopiesLabel = 112;
constexpr int kListLabel = 113;
constexpr int kPlainLabel = 114;

struct Logged {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages the recording windows and dialogs received, oldest first.
inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

// Only messages a test looks at: the window manager's own chatter (sizes,
// activation, non-client work) stays out of the log.
inline bool Interesting(UINT msg) {
  switch (msg) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_PAINT:
    case WM_TIMER:
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_SETFONT:
    case WM_INITDIALOG:
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_DELETEITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
      return true;
    default:
      return msg >= WM_USER;
  }
}

// Copies of the MEASUREITEMSTRUCTs the recording windows were asked to fill.
inline std::vector<MEASUREITEMSTRUCT>& Measured() {
  static std::vector<MEASUREITEMSTRUCT> measured;
  return measured;
}

inline void Record(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Interesting(msg)) return;
  Log().push_back({window, msg, wParam, lParam});
  if (msg == WM_MEASUREITEM) Measured().push_back(*reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam));
}

// WM_COMMAND notification codes a window received from control `id`.
inline std::vector<WORD> Notifications(int id) {
  std::vector<WORD> codes;
  for (const Logged& m : Log()) {
    if (m.message == WM_COMMAND && LOWORD(m.wParam) == id && m.lParam != 0) codes.push_back(HIWORD(m.wParam));
  }
  return codes;
}

// Position of the first logged (window, message) from `from` on; -1 when none.
inline int Find(HWND window, UINT message, std::size_t from = 0) {
  for (std::size_t i = from; i < Log().size(); ++i) {
    if (Log()[i].message == message && (window == nullptr || Log()[i].window == window))
      return static_cast<int>(i);
  }
  return -1;
}

inline LRESULT CALLBACK RecordingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  Record(window, msg, wParam, lParam);
  if (msg == WM_PAINT) {
    ValidateRect(window, nullptr);
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

// A plain window class whose windows log what they get.
inline const WCHAR* RecordingClass() {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = TEXT("KestRecording");
    return RegisterClassW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return TEXT("KestRecording");
}

// A dialog procedure that logs, answers WM_INITDIALOG with TRUE and ends the
// dialog with the id of OK or Cancel.
inline INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  Record(dialog, msg, wParam, lParam);
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) &&
      HIWORD(wParam) == BN_CLICKED) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The fixture resource module with the test dialogs, loaded as data.
inline HMODULE FixtureModule() {
  static HMODULE module =
      LoadLibraryExW(TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kestuserfix.xrs"), nullptr,
                     LOAD_LIBRARY_AS_DATAFILE | DONT_RESOLVE_DLL_REFERENCES);
  return module;
}

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    Measured().clear();
    failures_.clear();
    platform::testing::ResetModals();
    platform::testing::ResetMessageBoxes();
    platform::testing::SetUiFailureHandler([this](const std::string& what) { failures_.push_back(what); });
    windowsAtStart_ = platform::testing::LiveWindowCount();
  }
  void TearDown() override {
    platform::testing::PumpMessages();
    EXPECT_EQ(platform::testing::LiveWindowCount(), windowsAtStart_) << "a window outlived the test";
    EXPECT_EQ(platform::testing::PendingModals(), 0u);
    platform::testing::SetUiFailureHandler(nullptr);
    platform::testing::ResetModals();
    platform::testing::ResetMessageBoxes();
    platform::testing::ClearFailures();
  }

  // A visible top-level window of the recording class.
  HWND TopWindow(const WCHAR* title = TEXT("Owner"), DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    return CreateWindowExW(0, RecordingClass(), title, style, 100, 50, 400, 300, nullptr, nullptr, nullptr,
                           nullptr);
  }

  std::vector<std::string> failures_;
  std::size_t windowsAtStart_ = 0;
};

}  // namespace user_test
