// Modal windows under test: each one takes the next act of the test's script,
// which plays the user and ends it. A modal window nobody scripted, or an act
// that leaves its window open, fails the test and answers cancel, so nothing
// hangs and nothing passes silently.
#include <platform/testing_user.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "../kernel/text.h"
#include "dialog_state.h"
#include "window_internal.h"
#include "window_table.h"

namespace platform::user {
namespace {

using testing::ModalRecord;
using testing::ModalScript;

// One lock guards all four fields. Acts, cancel functions and the failure handler run with it
// released, since they may call back into functions that take it.
struct Scripts {
  std::mutex lock;
  std::deque<ModalScript> pending;
  std::vector<ModalRecord> shown;
  testing::UiFailureHandler failure;
};

Scripts& TheScripts() {
  static Scripts* s = new Scripts;
  return *s;
}

// A condition the script leaves unset matches any window, so a script with neither answers
// whichever modal comes next.
bool Matches(const ModalScript& s, const ModalIdentity& id) {
  if (s.templateId && *s.templateId != id.templateId) return false;
  if (s.titleContains && id.title.find(*s.titleContains) == WString::npos) return false;
  return true;
}

std::string Describe(const ModalIdentity& id) {
  std::string text = id.kind;
  if (id.templateId != 0) text += " " + std::to_string(id.templateId);
  if (!id.title.empty()) text += " \"" + WideToAnsi(id.title.c_str()) + "\"";
  return text;
}

}  // namespace

void ReportUiFailure(const std::string& what) {
  testing::UiFailureHandler handler;
  {
    Scripts& s = TheScripts();
    std::lock_guard<std::mutex> guard(s.lock);
    // The handler is copied under the lock and called after it is released. A handler that calls
    // ExpectModal or SetUiFailureHandler would otherwise block on the same mutex.
    handler = s.failure;
  }
  if (handler) {
    handler(what);
    return;
  }
  std::fprintf(stderr, "user interface failure: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void RunModalScript(HWND window, const ModalIdentity& identity, const std::function<bool()>& ended,
                    const std::function<void()>& cancel) {
  // What the window posted to itself while opening is handled before the
  // user can act, as on a real desktop.
  PumpReadyMessages();
  // A window that closed itself while opening uses up no script and is not recorded as shown.
  if (ended()) return;
  std::optional<ModalScript> script;
  {
    Scripts& s = TheScripts();
    std::lock_guard<std::mutex> guard(s.lock);
    // Only the front script is tried, so modals must appear in the order they were expected. One
    // that does not match stays in front for the next modal.
    if (!s.pending.empty() && Matches(s.pending.front(), identity)) {
      script = std::move(s.pending.front());
      s.pending.pop_front();
    }
    // Recorded whether or not a script was found, so ShownModals also lists the unanswered ones.
    s.shown.push_back(ModalRecord{identity.kind, identity.templateId, identity.title});
  }
  if (!script) {
    ReportUiFailure("no script answers the modal " + Describe(identity) + "; it answers cancel");
    // The failure handler is the test's code and may have ended the window itself, so this is
    // asked again before cancelling.
    if (!ended()) cancel();
    return;
  }
  if (script->act) script->act(window);
  // An act may close the window through posted messages, such as a posted button click. They are
  // handled before the window counts as left open.
  PumpReadyMessages();
  if (!ended()) {
    ReportUiFailure("the script's act left the modal " + Describe(identity) + " open; it answers cancel");
    if (!ended()) cancel();
  }
}

}  // namespace platform::user

namespace platform::testing {

using platform::user::TheScripts;

void SetUiFailureHandler(UiFailureHandler handler) {
  auto& s = TheScripts();
  std::lock_guard<std::mutex> guard(s.lock);
  s.failure = std::move(handler);
}

void ExpectModal(ModalScript script) {
  auto& s = TheScripts();
  std::lock_guard<std::mutex> guard(s.lock);
  s.pending.push_back(std::move(script));
}

std::size_t PendingModals() {
  auto& s = TheScripts();
  std::lock_guard<std::mutex> guard(s.lock);
  // Scripts not yet used. A test can compare this with zero to learn whether every expected modal
  // appeared.
  return s.pending.size();
}

void ResetModals() {
  auto& s = TheScripts();
  std::lock_guard<std::mutex> guard(s.lock);
  // Clears the scripts and the records but keeps the failure handler.
  s.pending.clear();
  s.shown.clear();
}

std::vector<ModalRecord> ShownModals() {
  auto& s = TheScripts();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.shown;
}

std::size_t PumpMessages() {
  return platform::user::PumpReadyMessages();
}

std::size_t LiveWindowCount() {
  return platform::user::LiveWindowCount();
}

UserText WindowText(HWND window) {
  return platform::user::StoredWindowText(window);
}

UserText WindowClass(HWND window) {
  return platform::user::WindowClassName(window);
}

std::vector<UserText> ItemTexts(HWND comboOrList) {
  const UserText name = platform::user::WindowClassName(comboOrList);
  // Compares class names without regard to the case of letters: setting bit 0x20 turns 'C' (0x43)
  // into 'c' (0x63). Both names must end together, so a longer name that starts with "combobox"
  // does not match.
  const auto named = [&name](const char* wanted) {
    std::size_t i = 0;
    for (; wanted[i] != 0 && i < name.size(); ++i)
      if ((name[i] | 0x20) != (wanted[i] | 0x20)) return false;
    return wanted[i] == 0 && i == name.size();
  };
  const bool combo = named("combobox");
  // Any other class gives an empty list, since these messages mean nothing to it.
  if (!combo && !named("listbox")) return {};
  const UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT;
  const UINT length = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  const UINT text = combo ? CB_GETLBTEXT : LB_GETTEXT;
  std::vector<UserText> items;
  const LRESULT entries = SendMessageW(comboOrList, count, 0, 0);
  for (LRESULT i = 0; i < entries; ++i) {
    const LRESULT size = SendMessageW(comboOrList, length, static_cast<WPARAM>(i), 0);
    // The length excludes the closing zero, which the control writes in the place the string keeps
    // for its own. An error answer is negative and gives an empty text.
    UserText item(size > 0 ? static_cast<std::size_t>(size) : 0, u'\0');
    if (size > 0) {
      const LRESULT got =
          SendMessageW(comboOrList, text, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
      // Cut to the count really copied, in case it is less than the length announced.
      item.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    // Empty texts are added too, so positions in the result equal the item indexes in the control.
    items.push_back(std::move(item));
  }
  return items;
}

UINT DialogTemplateId(HWND dialog) {
  const platform::user::DialogState* d = platform::user::DialogOf(dialog);
  return d != nullptr ? d->templateId : 0;
}

}  // namespace platform::testing
