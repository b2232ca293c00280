// What the common-control tests share: a parent window that logs what its
// controls tell it, in-memory dialog templates for property pages, and a
// fixture that captures user-interface failures and checks that every test
// leaves no window or handle behind.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_user.h>

#include <string>
#include <vector>

namespace comctl_test {

using Text = std::basic_string<WCHAR>;

// One message a logging window received.
struct Logged {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT code;     // WM_NOTIFY: the notification code
  int position;  // scroll messages: the high word, signed
};

inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

// What a logging parent answers to the next WM_NOTIFY of this code.
inline std::vector<std::pair<UINT, LRESULT>>& NotifyAnswers() {
  static std::vector<std::pair<UINT, LRESULT>> answers;
  return answers;
}

inline LRESULT CALLBACK LoggingProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY || message == WM_HSCROLL || message == WM_VSCROLL) {
    Logged l{w, message, wParam, lParam, 0, static_cast<SHORT>(HIWORD(wParam))};
    if (message == WM_NOTIFY) l.code = reinterpret_cast<NMHDR*>(lParam)->code;
    Log().push_back(l);
    if (message == WM_NOTIFY) {
      auto& answers = NotifyAnswers();
      for (auto it = answers.begin(); it != answers.end(); ++it) {
        if (it->first == l.code) {
          const LRESULT r = it->second;
          answers.erase(it);
          return r;
        }
      }
      return 0;
    }
    return 0;
  }
  return DefWindowProcW(w, message, wParam, lParam);
}

// A visible top-level window of the logging class.
inline HWND MakeParent() {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &LoggingProc;
    wc.lpszClassName = TEXT("ComctlTestParent");
    return RegisterClassW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  HWND w = CreateWindowExW(0, TEXT("ComctlTestParent"), TEXT("parent"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                           0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(w, nullptr);
  return w;
}

inline HWND MakeChild(HWND parent, const WCHAR* cls, DWORD style, int id, int x = 10, int y = 10,
                      int cx = 100, int cy = 20) {
  return CreateWindowExW(0, cls, TEXT(""), WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// The scroll codes (low words) the window's parent heard, with positions.
inline std::vector<std::pair<int, int>> Scrolls(UINT message) {
  std::vector<std::pair<int, int>> out;
  for (const Logged& l : Log()) {
    if (l.message == message) out.emplace_back(LOWORD(l.wParam), l.position);
  }
  return out;
}

inline std::vector<UINT> NotifyCodes() {
  std::vector<UINT> out;
  for (const Logged& l : Log()) {
    if (l.message == WM_NOTIFY) out.push_back(l.code);
  }
  return out;
}

// A DIALOG template in memory, 4-byte aligned, with a caption and the
// controls added to it.
class PageTemplate {
 public:
  explicit PageTemplate(const Text& caption, short cx = 120, short cy = 80) {
    Put32(DS_CONTROL | WS_CHILD | WS_CAPTION);
    Put32(0);
    Put16(0);  // the number of items, counted as they come
    Put16(0);
    Put16(0);
    Put16(static_cast<WORD>(cx));
    Put16(static_cast<WORD>(cy));
    Put16(0);  // no menu
    Put16(0);  // the dialog class
    PutText(caption);
  }
  // A control of a class named by its text, as a resource script writes it.
  PageTemplate& Add(const Text& cls, DWORD style, WORD id, short x, short y, short cx, short cy) {
    if (words_.size() % 2 != 0) Put16(0);
    Put32(WS_CHILD | WS_VISIBLE | style);
    Put32(0);
    for (short v : {x, y, cx, cy}) Put16(static_cast<WORD>(v));
    Put16(id);
    PutText(cls);
    Put16(0);  // no title
    Put16(0);  // no creation data
    ++words_[4];
    return *this;
  }
  LPCDLGTEMPLATEW Get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(words_.data()); }

 private:
  void Put16(WORD w) { words_.push_back(w); }
  void Put32(DWORD d) {
    Put16(static_cast<WORD>(d & 0xFFFF));
    Put16(static_cast<WORD>(d >> 16));
  }
  void PutText(const Text& text) {
    for (WCHAR c : text) Put16(c);
    Put16(0);
  }
  std::vector<WORD> words_;
};

// Captures user-interface failures and checks what a test leaves behind.
class ComctlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetModals();
    platform::testing::ResetCommonDialogs();
    platform::testing::SetUiFailureHandler([this](const std::string& what) { failures_.push_back(what); });
    Log().clear();
    NotifyAnswers().clear();
    windows_ = platform::testing::LiveWindowCount();
    handles_ = platform::testing::LiveHandleCount();
  }
  void TearDown() override {
    for (HWND w : owned_) DestroyWindow(w);
    platform::testing::SetUiFailureHandler(nullptr);
    EXPECT_EQ(platform::testing::PendingModals(), 0u);
    EXPECT_EQ(platform::testing::LiveWindowCount(), windows_);
    EXPECT_EQ(platform::testing::LiveHandleCount(), handles_);
  }
  HWND Own(HWND w) {
    owned_.push_back(w);
    return w;
  }

  std::vector<std::string> failures_;
  std::vector<HWND> owned_;
  std::size_t windows_ = 0;
  std::size_t handles_ = 0;
};

}  // namespace comctl_test
