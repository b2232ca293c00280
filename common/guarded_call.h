// Guarded calls: runs a call and reports a fault inside it (a C++ exception
// or a hardware fault such as an access violation) instead of letting it end
// the process. Used where the driver calls code it cannot trust to be sound.
#pragma once

#include <cstdint>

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

}  // namespace kest
