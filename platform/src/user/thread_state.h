// Per-thread state of the window manager: the message queue (posted
// messages, timers, the quit flag) that other threads may post to, and the
// focus, active window and capture that only the owning thread touches.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::user {

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;     // milliseconds
  std::int64_t due = 0;  // clock microseconds
  TIMERPROC proc = nullptr;
};

struct MessageQueue {
  DWORD thread = 0;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
};

struct ThreadUi {
  std::shared_ptr<MessageQueue> queue;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  MSG lastMessage{};
};

// The calling thread's state, made on first use.
ThreadUi& CurrentThreadUi();
// Another thread's queue, or null when that thread never used one.
std::shared_ptr<MessageQueue> QueueOfThread(DWORD thread);

// Housekeeping when a window goes: focus, activation and capture leave it.
void WindowGoingAway(HWND window);
// Drops the window's timers and posted messages.
void ForgetWindowMessages(HWND window);
// Focus and activation leave a window that was hidden or disabled.
void WindowHidden(HWND window);
void WindowDisabled(HWND window);

// Pixels per logical inch of the screen.
int CurrentDpi();

}  // namespace platform::user
