// MessageBoxW over a script: each box a test expects gives its answer; a box
// no script expects fails the test that showed it, naming the box. While a
// box is open it behaves as a modal window: it takes the focus, disables its
// owner and handles the messages posted to the thread, and gives the focus
// back when it closes.
#include <platform/testing_shell.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "../kernel/text.h"
#include "../user/window_internal.h"

namespace platform::shell {
namespace {

using testing::ExpectedMessageBox;
using testing::MessageBoxRecord;

struct Boxes {
  std::mutex lock;
  struct Entry {
    ExpectedMessageBox box;
    std::function<void()> whileShown;
  };
  std::deque<Entry> script;
  std::vector<MessageBoxRecord> shown;
  testing::UnexpectedMessageBoxHandler unexpected;
};

Boxes& TheBoxes() {
  static Boxes* boxes = new Boxes;
  return *boxes;
}

bool Matches(const ExpectedMessageBox& e, const MessageBoxRecord& box) {
  if (e.textContains && box.text.find(*e.textContains) == std::basic_string<WCHAR>::npos) return false;
  if (e.caption && *e.caption != box.caption) return false;
  if (e.style && *e.style != box.style) return false;
  return true;
}

// ASCII as it is, every other code unit as \uXXXX, for a diagnostic line.
std::string Printable(const std::basic_string<WCHAR>& text) {
  std::string out;
  for (WCHAR c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  return out;
}

// Whether the buttons of the style can give `answer`.
bool StyleOffers(UINT style, int answer) {
  switch (style & 0xF) {
    case MB_OK:
      return answer == IDOK;
    case MB_OKCANCEL:
      return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE:
      return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL:
      return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO:
      return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL:
      return answer == IDRETRY || answer == IDCANCEL;
    case MB_CANCELTRYCONTINUE:
      return answer == IDCANCEL || answer == IDTRYAGAIN || answer == IDCONTINUE;
    default:
      return false;
  }
}

// What a box answers when it is dismissed without a choice: Cancel where it
// has one, else the answer that declines (OK of a lone OK, No, Abort).
int CancelAnswer(UINT style) {
  switch (style & 0xF) {
    case MB_OK:
      return IDOK;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNO:
      return IDNO;
    default:
      return IDCANCEL;
  }
}

// The box's time on screen: focus taken, owner disabled, posted messages
// handled; all given back when it goes.
class OpenBox {
 public:
  explicit OpenBox(HWND owner) : frame_(platform::user::EnterModal(owner)) {
    platform::user::PumpReadyMessages();
  }
  ~OpenBox() { platform::user::LeaveModal(frame_); }
  OpenBox(const OpenBox&) = delete;
  OpenBox& operator=(const OpenBox&) = delete;

 private:
  platform::user::ModalFrame frame_;
};

}  // namespace
}  // namespace platform::shell

using namespace platform::shell;

extern "C" int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  MessageBoxRecord box;
  box.owner = hWnd;
  if (lpText != nullptr) box.text = lpText;
  if (lpCaption != nullptr) box.caption = lpCaption;
  box.style = uType;
  OpenBox open(hWnd);
  platform::testing::UnexpectedMessageBoxHandler unexpected;
  {
    Boxes& b = TheBoxes();
    std::unique_lock<std::mutex> guard(b.lock);
    if (!b.script.empty() && Matches(b.script.front().box, box)) {
      box.answer = b.script.front().box.answer;
      const std::function<void()> whileShown = std::move(b.script.front().whileShown);
      b.script.pop_front();
      b.shown.push_back(box);
      guard.unlock();
      if (whileShown) whileShown();
      if (!StyleOffers(uType, box.answer)) {
        platform::user::ReportUiFailure("a script answers " + std::to_string(box.answer) +
                                        " to a message box whose buttons cannot give it (style 0x" +
                                        [&] {
                                          char hex[16];
                                          std::snprintf(hex, sizeof(hex), "%X", uType);
                                          return std::string(hex);
                                        }() +
                                        ", text \"" + Printable(box.text) + "\")");
        return CancelAnswer(uType);
      }
      return box.answer;
    }
    unexpected = b.unexpected;
  }
  if (!unexpected) {
    std::fprintf(stderr, "unexpected MessageBoxW: caption \"%s\" text \"%s\" style 0x%X\n",
                 Printable(box.caption).c_str(), Printable(box.text).c_str(), uType);
    std::fflush(stderr);
    std::abort();
  }
  unexpected(box);
  return CancelAnswer(uType);
}

namespace platform::testing {

void ExpectMessageBox(const ExpectedMessageBox& box) {
  Boxes& b = TheBoxes();
  std::lock_guard<std::mutex> guard(b.lock);
  b.script.push_back({box, nullptr});
}

void ExpectMessageBox(const ExpectedMessageBox& box, std::function<void()> whileShown) {
  Boxes& b = TheBoxes();
  std::lock_guard<std::mutex> guard(b.lock);
  b.script.push_back({box, std::move(whileShown)});
}

std::vector<MessageBoxRecord> ShownMessageBoxes() {
  Boxes& b = TheBoxes();
  std::lock_guard<std::mutex> guard(b.lock);
  return b.shown;
}

std::size_t PendingMessageBoxes() {
  Boxes& b = TheBoxes();
  std::lock_guard<std::mutex> guard(b.lock);
  return b.script.size();
}

void ResetMessageBoxes() {
  Boxes& b = TheBoxes();
  std::lock_guard<std::mutex> guard(b.lock);
  b.script.clear();
  b.shown.clear();
}

void SetUnexpectedMessageBoxHandler(UnexpectedMessageBoxHandler handler) {
  Boxes& b = TheBoxes();
  std::lock_guard<std::mutex> guard(b.lock);
  b.unexpected = std::move(handler);
}

}  // namespace platform::testing

extern "C" int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  // The box shows the texts in the ANSI code page, as the wide box would.
  const std::basic_string<WCHAR> text =
      lpText != nullptr ? platform::AnsiToWide(lpText) : std::basic_string<WCHAR>();
  const std::basic_string<WCHAR> caption =
      lpCaption != nullptr ? platform::AnsiToWide(lpCaption) : std::basic_string<WCHAR>();
  return MessageBoxW(hWnd, lpText != nullptr ? text.c_str() : nullptr,
                     lpCaption != nullptr ? caption.c_str() : nullptr, uType);
}
