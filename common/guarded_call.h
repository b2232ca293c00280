// Guarded calls: runs a call and reports a fault inside it (a C++ exception
// or a hardware fault such as an access violation) instead of letting it end
// the process. Used where the driver calls code it cannot trust to be sound.
#pragma once

#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <type_traits>

#include "sanitizer_build.h"

// How the guard jumps back from a fault. On x86-64 Linux it is the compiler's
// own jump buffer (frame pointer, stack pointer, resume address: three
// stores; the registers a caller keeps are saved by the prologue the compiler
// gives a function with a jump point), not the C library's sigsetjmp, which
// saves every register, mangles them and makes two more calls. The libc form
// stays for ThreadSanitizer, which follows only the jumps it knows, and for
// other targets.
#if !defined(_WIN32) && defined(__x86_64__) && !defined(KEST_UNDER_TSAN)
#define KEST_GUARD_BUILTIN_JUMP 1
#endif

namespace kest {

// What went wrong inside a guarded call; the values are the Windows
// exception codes of the same faults.
enum class GuardedFault : std::uint32_t {
  None = 0,
  AccessViolation = 0xC0000005u,     // SIGSEGV
  InPageError = 0xC0000006u,         // SIGBUS
  IllegalInstruction = 0xC000001Du,  // SIGILL
  ArithmeticError = 0xC0000094u,     // SIGFPE (integer division by zero and the like)
  CppException = 0xE06D7363u,        // a C++ exception left the call
};

// Runs fn(context). Answers GuardedFault::None when it returned normally,
// otherwise the fault that ended it. Thread-safe; guarded calls may nest.
// State the call changed before the fault stays as it was at the fault.
GuardedFault GuardedCall(void (*fn)(void* context), void* context);

// At the unload of the library whose copy of this code ran guarded calls:
// takes its fault handler out again, so that no handler is left pointing
// into unloaded code.
void ReleaseGuardedCalls();

// Convenience for a callable object.
template <class F>
GuardedFault Guarded(F&& f) {
  return GuardedCall([](void* c) { (*static_cast<F*>(c))(); },
                     const_cast<void*>(static_cast<const void*>(&f)));
}

// What the guard keeps per call and per thread; only KEST_GUARDED below and
// guarded_call.cpp touch it.
namespace guard_internal {

// One frame per active guarded call of a thread, innermost first.
struct GuardFrame {
#if defined(KEST_GUARD_BUILTIN_JUMP)
  void* jump[5];  // the compiler's jump buffer
#elif !defined(_WIN32)
  sigjmp_buf jump;
#else
  jmp_buf jump;
#endif
  GuardFrame* outer;
  volatile GuardedFault fault;
};

// The innermost guarded call of this thread; the fault handler jumps back to it.
extern thread_local constinit GuardFrame* t_innermostGuard;

// Set once the fault handlers are in place: a guarded call then costs no
// call into the installation.
extern std::atomic<bool> g_guardHandlersReady;

// Puts the fault handlers in place (once; later calls do nothing).
void InstallGuardHandlers();

inline void EnsureGuardHandlers() {
  if (!g_guardHandlersReady.load(std::memory_order_acquire)) InstallGuardHandlers();
}

// Readies a frame before its jump point is set, and links it in as the
// innermost guarded call of this thread once it is.
inline void OpenGuardFrame(GuardFrame& frame) {
  frame.outer = t_innermostGuard;
  frame.fault = GuardedFault::None;
}
inline void ArmGuardFrame(GuardFrame& frame) {
  t_innermostGuard = &frame;
}
// Unlinks it again and answers the fault that ended the call, if any.
inline GuardedFault CloseGuardFrame(GuardFrame& frame) {
  t_innermostGuard = frame.outer;
  return frame.fault;
}

}  // namespace guard_internal

// The jump point of a guarded call. A macro because the jump point must be
// set in the frame that the fault jumps back to.
#if defined(KEST_GUARD_BUILTIN_JUMP)
#define KEST_GUARD_JUMP_POINT(frame) __builtin_setjmp((frame).jump)
#elif !defined(_WIN32)
#define KEST_GUARD_JUMP_POINT(frame) sigsetjmp((frame).jump, 0)
#else
#define KEST_GUARD_JUMP_POINT(frame) setjmp((frame).jump)
#endif

// Runs one statement guarded, as GuardedCall runs its call, inside the
// function that uses it, and sets the GuardedFault variable `fault` to how
// it ended. For paths run thousands of times per job: the statement's calls
// are made straight from the caller's own frame, with no context record and
// no call through a pointer. The compiler never inlines a function that uses
// it (its frame is the one a fault jumps back to). After a fault, locals the
// statement changed hold unknown values: read them only when `fault` is
// GuardedFault::None.
#define KEST_GUARDED(fault, statement)                                       \
  do {                                                                       \
    ::kest::guard_internal::EnsureGuardHandlers();                           \
    ::kest::guard_internal::GuardFrame kestGuardFrame_;                      \
    ::kest::guard_internal::OpenGuardFrame(kestGuardFrame_);                 \
    if (KEST_GUARD_JUMP_POINT(kestGuardFrame_) == 0) {                       \
      ::kest::guard_internal::ArmGuardFrame(kestGuardFrame_);                \
      try {                                                                  \
        statement;                                                           \
      } catch (...) {                                                        \
        kestGuardFrame_.fault = ::kest::GuardedFault::CppException;          \
      }                                                                      \
    }                                                                        \
    (fault) = ::kest::guard_internal::CloseGuardFrame(kestGuardFrame_);      \
  } while (0)

}  // namespace kest
