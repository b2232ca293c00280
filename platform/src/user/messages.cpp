// Messages: sending (always on the window's own thread), posting, the queue
// and its order (posted messages, then WM_PAINT, then WM_TIMER), timers on the
// layer's clock, and the default window procedure.
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>

#include "../kernel/clock.h"
#include "dialog_state.h"
#include "painting_internal.h"
#include "thread_state.h"
#include "window_table.h"

namespace platform::user {
namespace {

// The lock guards only the table. The shared pointers let a thread that looked up another thread's
// queue go on using it after the owner ends and takes its entry out.
struct Queues {
  std::mutex lock;
  std::map<DWORD, std::shared_ptr<MessageQueue>> byThread;
};

// The table is made on first use and not deleted, so a holder destroyed late, at the end of a
// thread or of the process, still finds it.
Queues& TheQueues() {
  static Queues* q = new Queues;
  return *q;
}

// A thread's queue leaves the table when the thread ends.
struct ThreadUiHolder {
  ThreadUi ui;
  ~ThreadUiHolder() {
    // The holder makes its queue on demand, so one without a queue has no entry to take out.
    if (!ui.queue) return;
    std::lock_guard<std::mutex> guard(TheQueues().lock);
    TheQueues().byThread.erase(ui.queue->thread);
  }
};

bool InFilter(const MSG& m, HWND filter, UINT low, UINT high) {
  // Low and high both zero mean no range. Otherwise both ends count.
  if (low != 0 || high != 0) {
    if (m.message < low || m.message > high) return false;
  }
  // A filter of -1 picks only messages without a window, while a null filter takes those and
  // window messages alike.
  if (filter == reinterpret_cast<HWND>(-1)) return m.hwnd == nullptr;
  if (filter == nullptr) return true;
  return m.hwnd == filter || IsChild(filter, m.hwnd);
}

// The microsecond clock cut to 32 bits of milliseconds, so the value wraps after about 49.7 days.
DWORD NowTicks() {
  return static_cast<DWORD>(ClockMicros() / 1000);
}

// The first window of this thread, in tree order, that needs painting.
HWND WindowToPaint(DWORD thread, HWND filter) {
  // The walk goes through the windows of every thread and tests the thread at each one, parents
  // before their children. It is a std::function because a lambda cannot name itself to recurse.
  std::function<HWND(HWND)> walk = [&](HWND h) -> HWND {
    WindowPtr w = PeekWindow(h);
    // A hidden window ends the walk of its whole branch, so its children get no WM_PAINT even when
    // they need painting.
    if (!w || (w->style & WS_VISIBLE) == 0) return nullptr;
    if (w->needsPaint && w->thread == thread && (filter == nullptr || h == filter || IsChild(filter, h)))
      return h;
    for (HWND kid : ChildWindows(h)) {
      if (HWND found = walk(kid)) return found;
    }
    return nullptr;
  };
  for (HWND top : ChildWindows(nullptr)) {
    if (HWND found = walk(top)) return found;
  }
  return nullptr;
}

// Looks in turn for a posted message, the quit flag, a window to paint and a due timer, and
// returns the first that passes the filter. The queue's lock is held for the posted, quit and
// timer steps but not while the window tree is walked.
bool TakeMessage(MSG* out, HWND filter, UINT low, UINT high, UINT flags) {
  ThreadUi& ui = CurrentThreadUi();
  MessageQueue& q = *ui.queue;
  const bool remove = (flags & PM_REMOVE) != 0;
  {
    std::lock_guard<std::mutex> guard(q.lock);
    // The oldest posted message that passes the filter wins. Those it skips keep their place and
    // order.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (!InFilter(*it, filter, low, high)) continue;
      *out = *it;
      if (remove) q.posted.erase(it);
      return true;
    }
    // Quit is a flag tested after the posted list, so WM_QUIT comes out only when no posted
    // message passes the filter. It ignores the window filter but obeys the range.
    if (q.quit && ((low == 0 && high == 0) || (WM_QUIT >= low && WM_QUIT <= high))) {
      *out = MSG{};
      out->message = WM_QUIT;
      out->wParam = static_cast<WPARAM>(q.quitCode);
      out->time = NowTicks();
      if (remove) q.quit = false;
      return true;
    }
  }
  if ((low == 0 && high == 0) || (WM_PAINT >= low && WM_PAINT <= high)) {
    if (filter != reinterpret_cast<HWND>(-1)) {
      // PM_REMOVE changes nothing here: WM_PAINT comes back on each read until BeginPaint or a
      // validation clears the window's needsPaint.
      if (HWND h = WindowToPaint(q.thread, filter)) {
        *out = MSG{};
        out->hwnd = h;
        out->message = WM_PAINT;
        out->time = NowTicks();
        return true;
      }
    }
  }
  if ((low == 0 && high == 0) || (WM_TIMER >= low && WM_TIMER <= high)) {
    std::lock_guard<std::mutex> guard(q.lock);
    const std::int64_t now = ClockMicros();
    Timer* best = nullptr;
    for (Timer& t : q.timers) {
      if (t.due > now) continue;
      MSG probe{};
      probe.hwnd = t.window;
      probe.message = WM_TIMER;
      if (!InFilter(probe, filter, low, high)) continue;
      // Among due timers the one due longest goes first, so a short timer cannot starve the
      // others.
      if (best == nullptr || t.due < best->due) best = &t;
    }
    if (best != nullptr) {
      *out = MSG{};
      out->hwnd = best->window;
      out->message = WM_TIMER;
      out->wParam = best->id;
      out->lParam = reinterpret_cast<LPARAM>(best->proc);
      out->time = NowTicks();
      // The next period counts from the moment of reading, so missed periods are not made up. A 10
      // ms timer due at 10,000 and read at 35,000 microseconds gives one message and is next due
      // at 45,000.
      if (remove) best->due = now + std::int64_t{best->interval} * 1000;
      return true;
    }
  }
  return false;
}

// Microseconds of clock time until the next timer is due; -1 without timers.
std::int64_t UntilNextTimer() {
  MessageQueue& q = *CurrentThreadUi().queue;
  std::lock_guard<std::mutex> guard(q.lock);
  std::int64_t best = -1;
  const std::int64_t now = ClockMicros();
  for (const Timer& t : q.timers) {
    // An overdue timer counts as zero, which keeps it apart from the -1 that means no timers.
    const std::int64_t left = std::max<std::int64_t>(0, t.due - now);
    if (best < 0 || left < best) best = left;
  }
  return best;
}

// Sleeps for one short slice at most and may return with nothing to read, so callers loop and look
// at the queue again.
void WaitForMessages() {
  MessageQueue& q = *CurrentThreadUi().queue;
  // This must come before the lock below, because UntilNextTimer takes the same mutex and a
  // std::mutex cannot be locked twice by one thread.
  const std::int64_t timer = UntilNextTimer();
  // Clock changes by a test do not signal this queue, so waits are sliced.
  auto slice = std::chrono::milliseconds(5);
  // The cast drops fractions, so a timer 0.4 ms away would give a wait of zero and a busy loop.
  // The added millisecond makes it 1 ms.
  if (timer >= 0)
    slice = std::min(slice, std::chrono::duration_cast<std::chrono::milliseconds>(RealDurationFor(timer)) +
                                std::chrono::milliseconds(1));
  std::unique_lock<std::mutex> guard(q.lock);
  // Tested under the lock that PostToThread holds while it adds a message, so one posted since the
  // last read is seen here and its wake-up is not missed.
  if (!q.posted.empty() || q.quit) return;
  q.wake.wait_for(guard, slice);
}

// Both sent and dispatched messages reach a window procedure through here. A window without one
// gets the default handling.
LRESULT CallProc(const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = w->proc;
  if (proc == nullptr) return DefWindowProcW(w->handle, msg, wParam, lParam);
  return proc(w->handle, msg, wParam, lParam);
}

UINT_PTR nextThreadTimerId = 0x7FF0;

}  // namespace

// A thread's queue is made and entered in the table the first time that thread asks for its state.
// Until then other threads cannot post to it.
ThreadUi& CurrentThreadUi() {
  thread_local ThreadUiHolder holder;
  if (!holder.ui.queue) {
    holder.ui.queue = std::make_shared<MessageQueue>();
    holder.ui.queue->thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(TheQueues().lock);
    TheQueues().byThread[holder.ui.queue->thread] = holder.ui.queue;
  }
  return holder.ui;
}

std::shared_ptr<MessageQueue> QueueOfThread(DWORD thread) {
  // A thread asking for its own queue gets one made if needed. This has to return before the
  // table's lock is taken, since CurrentThreadUi locks it too.
  if (thread == GetCurrentThreadId()) return CurrentThreadUi().queue;
  std::lock_guard<std::mutex> guard(TheQueues().lock);
  auto it = TheQueues().byThread.find(thread);
  return it == TheQueues().byThread.end() ? nullptr : it->second;
}

// Drops the timers and posted messages of a window. The window must still be in the window table,
// because its record tells whose queue to clean. Without it nothing is dropped.
void ForgetWindowMessages(HWND window) {
  WindowPtr w = PeekWindow(window);
  if (!w) return;
  auto q = QueueOfThread(w->thread);
  if (!q) return;
  std::lock_guard<std::mutex> guard(q->lock);
  q->timers.erase(
      std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.window == window; }),
      q->timers.end());
  q->posted.erase(
      std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == window; }),
      q->posted.end());
}

bool CheckWindowThread(HWND window, const char* what) {
  WindowPtr w = PeekWindow(window);
  // An unknown window passes, as there is no owner to compare with. The callers here look the
  // window up themselves first.
  if (!w || w->thread == GetCurrentThreadId()) return true;
  // Without a failure handler this call ends the process. With one that returns, the caller gets
  // false and gives up its work.
  ReportUiFailure(std::string(what) + ": windows belong to the thread that made them");
  return false;
}

LRESULT NotifyParent(HWND control, WORD code) {
  WindowPtr w = PeekWindow(control);
  if (!w || w->parent == nullptr) return 0;
  // The parent gets the control's id in the low word and the code in the high word, and has
  // handled them when this returns.
  return SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code),
                      reinterpret_cast<LPARAM>(control));
}

LRESULT SendNotify(HWND from, NMHDR* header, UINT code) {
  WindowPtr w = PeekWindow(from);
  if (!w || header == nullptr) return 0;
  // A window without a parent, such as an owned popup, notifies its owner instead.
  HWND parent = w->parent != nullptr ? w->parent : w->owner;
  if (parent == nullptr) return 0;
  // The caller sets only the fields that follow the header in its own structure. These three are
  // filled in here.
  header->hwndFrom = from;
  header->idFrom = static_cast<UINT_PTR>(w->id);
  header->code = code;
  return SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(header));
}

// Handles what can be read now without waiting and returns the number of messages taken, including
// those a key filter or dialog used up. WM_QUIT is not counted.
std::size_t PumpReadyMessages() {
  std::size_t handled = 0;
  MSG msg{};
  // A bound keeps a window that invalidates itself on every paint from
  // spinning forever.
  for (std::size_t guard = 0; guard < 100000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (msg.message == WM_QUIT) {
      // Reading WM_QUIT cleared the flag. It is set again so that the message loop outside this
      // one also sees it and ends.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ++handled;
    // Dialog state is looked up on the root window, so a key meant for a control reaches the
    // filter of the dialog around it.
    HWND top = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (DialogState* d = top != nullptr ? DialogOf(top) : nullptr; d != nullptr) {
      if (d->keyFilter) {
        // The filter is copied first because its call may replace the stored one or close the
        // dialog. For the same reason d is not used after it.
        const std::function<bool(const MSG&)> filter = d->keyFilter;
        if (filter(msg)) continue;
      }
      if (IsDialogMessageW(top, &msg)) continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return handled;
}

}  // namespace platform::user

using namespace platform::user;

extern "C" LRESULT WINAPI SendMessageW(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = LookupWindow(window);
  if (!w) return 0;
  // A sent message is a direct call on the caller's stack, so a window of another thread is
  // refused rather than run on the wrong thread.
  if (!CheckWindowThread(window, "SendMessageW to a window of another thread")) return 0;
  return CallProc(w, msg, wParam, lParam);
}

namespace {
// Puts a message at the end of a thread's posted messages and wakes it.
BOOL PostToThread(DWORD thread, HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto q = QueueOfThread(thread);
  // The thread has no queue yet or has ended.
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  MSG m{};
  m.hwnd = window;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = static_cast<DWORD>(platform::ClockMicros() / 1000);
  {
    std::lock_guard<std::mutex> guard(q->lock);
    q->posted.push_back(m);
  }
  // Wakes the thread if it sleeps in WaitForMessages. The lock is already released, so it can go
  // on at once.
  q->wake.notify_all();
  return TRUE;
}
}  // namespace

extern "C" BOOL WINAPI PostMessageW(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without a window the message goes to the caller's own queue, and DispatchMessageW later drops
  // it unless it is a WM_TIMER with a callback.
  if (window == nullptr) return PostToThread(GetCurrentThreadId(), nullptr, msg, wParam, lParam);
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  // Unlike sending, posting to a window of another thread is allowed: the message is handled when
  // that thread reads it.
  return PostToThread(w->thread, window, msg, wParam, lParam);
}

extern "C" BOOL WINAPI PostThreadMessageW(DWORD thread, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostToThread(thread, nullptr, msg, wParam, lParam);
}

extern "C" VOID WINAPI PostQuitMessage(int code) {
  MessageQueue& q = *CurrentThreadUi().queue;
  std::lock_guard<std::mutex> guard(q.lock);
  // Only the flag is set, so messages already posted are still read first. A second call before
  // the read replaces the exit code.
  q.quit = true;
  q.quitCode = code;
}

extern "C" BOOL WINAPI PeekMessageW(LPMSG msg, HWND filter, UINT low, UINT high, UINT flags) {
  MSG m{};
  if (!TakeMessage(&m, filter, low, high, flags)) return FALSE;
  // Kept for GetMessageTime and GetMessagePos, also when the message was only looked at and stays
  // in the queue.
  CurrentThreadUi().lastMessage = m;
  if (msg != nullptr) *msg = m;
  return TRUE;
}

extern "C" BOOL WINAPI GetMessageW(LPMSG msg, HWND filter, UINT low, UINT high) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // The BOOL has three values here, so a loop that tests only for nonzero would take this error
    // for a message.
    return -1;
  }
  while (!PeekMessageW(msg, filter, low, high, PM_REMOVE)) WaitForMessages();
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

extern "C" BOOL WINAPI WaitMessage(void) {
  // Looks without removing, so the message that ends the wait is still there for the caller to
  // read.
  MSG m{};
  while (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) WaitForMessages();
  return TRUE;
}

extern "C" LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  // TakeMessage puts a timer's callback in lParam. Such a timer calls it directly and passes by
  // the window procedure, even when it belongs to a window.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam,
                                             static_cast<DWORD>(platform::ClockMicros() / 1000));
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  WindowPtr w = LookupWindow(msg->hwnd);
  if (!w) return 0;
  if (!CheckWindowThread(msg->hwnd, "DispatchMessageW to a window of another thread")) return 0;
  const LRESULT result = CallProc(w, msg->message, msg->wParam, msg->lParam);
  // A window procedure that leaves WM_PAINT without BeginPaint would be
  // painted again and again; the update region is dropped as Windows does.
  if (msg->message == WM_PAINT && IsWindow(msg->hwnd)) ValidateRect(msg->hwnd, nullptr);
  return result;
}

extern "C" BOOL WINAPI TranslateMessage(const MSG* msg) {
  // Only the key-down messages make characters, and the original message is left for the caller to
  // dispatch as well.
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const WPARAM vk = msg->wParam;
  WCHAR ch = 0;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  // Letter keys carry the capital's code: key 65 gives 'A' with Shift and 65 - 65 + 97 = 97, 'a',
  // without.
  if (vk >= 'A' && vk <= 'Z') {
    ch = static_cast<WCHAR>(shift ? vk : vk - 'A' + 'a');
  } else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE) {
    ch = static_cast<WCHAR>(vk);
  } else if (vk == VK_RETURN) {
    ch = u'\r';
  } else if (vk == VK_BACK) {
    ch = 8;
  } else if (vk == VK_TAB) {
    ch = u'\t';
  } else if (vk == VK_ESCAPE) {
    ch = 27;
  }
  if (ch == 0) return FALSE;
  // The character goes to the end of the posted messages, so it is read after those already
  // waiting there.
  PostMessageW(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
  return TRUE;
}

extern "C" LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return 0;
  return proc(window, msg, wParam, lParam);
}

extern "C" BOOL WINAPI InSendMessage(void) {
  // SendMessageW refuses windows of other threads, so no procedure here ever runs on behalf of
  // another thread's send.
  return FALSE;
}

extern "C" DWORD WINAPI GetMessagePos(void) {
  const MSG& m = CurrentThreadUi().lastMessage;
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

extern "C" LONG WINAPI GetMessageTime(void) {
  return static_cast<LONG>(CurrentThreadUi().lastMessage.time);
}

// ---- Timers ---------------------------------------------------------------------

extern "C" UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  DWORD thread = GetCurrentThreadId();
  if (window != nullptr) {
    WindowPtr w = LookupWindow(window);
    if (!w) return 0;
    if (!CheckWindowThread(window, "SetTimer on a window of another thread")) return 0;
  }
  // Windows keeps a timer's period between 10 ms and 0x7FFFFFFF ms.
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  // The queue is the calling thread's own, which exists or is made now, so the pointer is not
  // null.
  MessageQueue& q = *QueueOfThread(thread);
  std::lock_guard<std::mutex> guard(q.lock);
  // A timer without a window ignores the id passed in and gets a new number, the first being
  // 0x7FF1. The caller must keep the returned id for KillTimer.
  if (window == nullptr) id = ++nextThreadTimerId;
  for (Timer& t : q.timers) {
    // Setting a timer that the window already has restarts it with the new period and callback
    // instead of adding a second.
    if (t.window == window && t.id == id) {
      t.interval = elapse;
      t.proc = proc;
      // The period is widened before it is multiplied, since the longest one in microseconds does
      // not fit in 32 bits.
      t.due = platform::ClockMicros() + std::int64_t{elapse} * 1000;
      return window == nullptr ? id : (id == 0 ? 1 : id);
    }
  }
  Timer t;
  t.window = window;
  t.id = id;
  t.interval = elapse;
  t.proc = proc;
  t.due = platform::ClockMicros() + std::int64_t{elapse} * 1000;
  q.timers.push_back(t);
  // Zero means failure, so a window's timer with id 0 is answered as 1. It is stored under 0, and
  // KillTimer finds it by that number.
  return window == nullptr ? id : (id == 0 ? 1 : id);
}

extern "C" BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  MessageQueue& q = *CurrentThreadUi().queue;
  std::lock_guard<std::mutex> guard(q.lock);
  // Only the calling thread's timers are searched, and both window and id must match.
  auto it = std::find_if(q.timers.begin(), q.timers.end(),
                         [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == q.timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  q.timers.erase(it);
  // A WM_TIMER already taken from the queue is not recalled, as on Windows;
  // none waits in the posted list since timers are made when read.
  return TRUE;
}

// ---- The default window procedure -------------------------------------------------

extern "C" LRESULT WINAPI DefWindowProcW(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = PeekWindow(window);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A name of 0xFFFF and an ordinal names a resource (a static's icon),
      // not a text.
      if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName) &&
          cs->lpszName[0] != 0xFFFF) {
        w->text = cs->lpszName;
      }
      // FALSE would stop the creation of the window.
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lParam != 0 ? WString(reinterpret_cast<LPCWSTR>(lParam)) : WString();
      // WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask is compared. A window
      // with only a border shows no title to repaint.
      if ((w->style & WS_CAPTION) == WS_CAPTION)
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return TRUE;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      const auto max = static_cast<std::size_t>(wParam);
      if (buffer == nullptr || max == 0) return 0;
      // The size in wParam counts the closing zero: a text of 10 characters and a buffer of 5 give
      // 4 characters, the zero, and a result of 4.
      const std::size_t n = std::min(w->text.size(), max - 1);
      std::copy_n(w->text.begin(), n, buffer);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint takes the update region and sends the erase message, so this empty pair is
      // enough to keep the window from being painted again.
      if (BeginPaint(window, &ps) != nullptr) EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // The answer of 1 tells BeginPaint that the background is done, and it then sets fErase to
      // FALSE.
      return EraseWithClassBrush(window, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(DefaultControlBrush(msg, reinterpret_cast<HDC>(wParam)));
    case WM_ACTIVATE:
      // The low word holds the state, the high word whether the window is minimized. Focus already
      // on the window or inside it is left alone, so a control keeps it.
      if (LOWORD(wParam) != WA_INACTIVE &&
          (GetFocus() == nullptr || (GetFocus() != window && !IsChild(window, GetFocus())))) {
        SetFocus(window);
      }
      return 0;
    case WM_SETREDRAW:
      w->redraw = wParam != 0;
      return 0;
    case WM_GETDLGCODE:
      return 0;
    case WM_SHOWWINDOW:
      return 0;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_NOTIFYFORMAT:
      return 2;  // NFR_UNICODE
    case WM_HELP:
    case WM_CONTEXTMENU:
      // Help requests travel up to the parent that can answer them.
      if (w->parent != nullptr) return SendMessageW(w->parent, msg, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        HELPINFO info{};
        info.cbSize = sizeof(info);
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = static_cast<int>(w->id);
        info.hItemHandle = window;
        // F1 first asks the window itself for help. If it leaves WM_HELP to this procedure, the
        // case above carries it to the parents. The structure lives on the stack, which suffices
        // since sending returns only after it is handled.
        SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      }
      return 0;
    default:
      return 0;
  }
}
