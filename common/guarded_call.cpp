// Guarded calls. C++ exceptions are caught with try/catch. Hardware faults:
// on Linux a signal handler, installed at the first guarded call and kept
// until the module that installed it is unloaded, jumps
// back to the innermost guarded call of the faulting thread and hands every
// other fault to the handler that was there before; on Windows a
// vectored exception handler redirects the faulting thread to a landing
// function that jumps back the same way.
//
// Every settings read of both drivers runs guarded, so the common path is the
// price of the jump point (see guarded_call.h) and of linking the frame.
#include "guarded_call.h"

#ifndef _WIN32
#include <signal.h>

#include <mutex>

#else
#include <windows.h>
#endif

#if defined(KEST_GUARD_BUILTIN_JUMP) && defined(KEST_UNDER_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace kest {
namespace {

using guard_internal::GuardFrame;
using guard_internal::g_guardHandlersReady;
using guard_internal::t_innermostGuard;

#ifndef _WIN32

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The handlers that were there before ours. No heap block: a library that
// is unloaded leaves nothing behind once it has put them back.
std::mutex g_installLock;
struct sigaction g_previous[kSignalCount];

GuardedFault FaultOf(int sig) {
  switch (sig) {
    case SIGSEGV:
      return GuardedFault::AccessViolation;
    case SIGBUS:
      return GuardedFault::InPageError;
    case SIGFPE:
      return GuardedFault::ArithmeticError;
    default:
      return GuardedFault::IllegalInstruction;
  }
}

void OnFault(int sig, siginfo_t* info, void* uc) {
  GuardFrame* frame = t_innermostGuard;
  if (frame != nullptr) {
    frame->fault = FaultOf(sig);
#if defined(KEST_GUARD_BUILTIN_JUMP)
#if defined(KEST_UNDER_ASAN)
    // The frames jumped over keep their poisoned red zones unless told; the
    // C library's jump does this through its interceptor.
    __asan_handle_no_return();
#endif
    __builtin_longjmp(frame->jump, 1);
#else
    siglongjmp(frame->jump, 1);
#endif
  }
  // Not inside a guarded call on this thread: hand over to whoever handled
  // the signal before us, or die of it as the process would have.
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] != sig) continue;
    const struct sigaction& prev = g_previous[i];
    if ((prev.sa_flags & SA_SIGINFO) != 0 && prev.sa_sigaction != nullptr) {
      prev.sa_sigaction(sig, info, uc);
      return;
    }
    if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler != nullptr) {
      prev.sa_handler(sig);
      return;
    }
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// Installed once: every settings read runs guarded, so a call must cost no
// system call. SA_NODEFER leaves the signal mask alone, which lets the jump
// back skip saving and restoring it.
void Install() {
  std::lock_guard<std::mutex> lock(g_installLock);
  if (g_guardHandlersReady.load(std::memory_order_relaxed)) return;
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
  g_guardHandlersReady.store(true, std::memory_order_release);
}

// Puts back the handlers that were there before ours, where ours is still
// the one installed.
void Uninstall() {
  std::lock_guard<std::mutex> lock(g_installLock);
  if (!g_guardHandlersReady.load(std::memory_order_relaxed)) return;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    if (sigaction(kSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
        current.sa_sigaction == OnFault)
      sigaction(kSignals[i], &g_previous[i], nullptr);
  }
  g_guardHandlersReady.store(false, std::memory_order_release);
}

#else  // _WIN32

// The faulting thread resumes here, outside the exception dispatch, and jumps
// back to its innermost guarded call.
[[noreturn]] void Landing() {
  longjmp(t_innermostGuard->jump, 1);
}

LONG CALLBACK OnException(PEXCEPTION_POINTERS info) {
  GuardFrame* frame = t_innermostGuard;
  if (frame == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  switch (info->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION:
      frame->fault = GuardedFault::AccessViolation;
      break;
    case EXCEPTION_IN_PAGE_ERROR:
      frame->fault = GuardedFault::InPageError;
      break;
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      frame->fault = GuardedFault::IllegalInstruction;
      break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      frame->fault = GuardedFault::ArithmeticError;
      break;
    default:
      return EXCEPTION_CONTINUE_SEARCH;  // C++ exceptions and the rest go their usual way
  }
#if defined(_M_X64) || defined(__x86_64__)
  // A fresh, aligned stack position below the faulting frame, as a call would leave it.
  info->ContextRecord->Rsp = ((info->ContextRecord->Rsp - 256) & ~static_cast<DWORD64>(15)) - 8;
  info->ContextRecord->Rip = reinterpret_cast<DWORD64>(&Landing);
#else
  info->ContextRecord->Esp = ((info->ContextRecord->Esp - 256) & ~static_cast<DWORD>(15)) - 4;
  info->ContextRecord->Eip = reinterpret_cast<DWORD>(&Landing);
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

PVOID g_vectoredHandler = nullptr;

// Added at the first guarded call; a release leaves later calls unguarded.
void Install() {
  static const bool installed = (g_vectoredHandler = AddVectoredExceptionHandler(1, OnException)) != nullptr;
  (void)installed;
  g_guardHandlersReady.store(true, std::memory_order_release);
}

// Removes the handler; guarded calls after this run unguarded.
void Uninstall() {
  if (g_vectoredHandler != nullptr) RemoveVectoredExceptionHandler(g_vectoredHandler);
  g_vectoredHandler = nullptr;
}

#endif

}  // namespace

namespace guard_internal {

thread_local constinit GuardFrame* t_innermostGuard = nullptr;
std::atomic<bool> g_guardHandlersReady{false};

void InstallGuardHandlers() {
  Install();
}

}  // namespace guard_internal

GuardedFault GuardedCall(void (*fn)(void* context), void* context) {
  if (fn == nullptr) return GuardedFault::AccessViolation;
  GuardedFault fault;
  KEST_GUARDED(fault, fn(context));
  return fault;
}

void ReleaseGuardedCalls() {
  Uninstall();
}

}  // namespace kest
