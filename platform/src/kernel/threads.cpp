// Threads: identity of the calling thread and process.
#include <unistd.h>
#include <windows.h>

#include <atomic>

extern "C" {

DWORD WINAPI GetCurrentThreadId(void) {
  // Windows thread identifiers are small multiples of 4, never 0.
  static std::atomic<DWORD> next{0x104};
  thread_local const DWORD id = next.fetch_add(4);
  return id;
}

DWORD WINAPI GetCurrentProcessId(void) {
  return static_cast<DWORD>(getpid());
}

HANDLE WINAPI GetCurrentProcess(void) {
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

HANDLE WINAPI GetCurrentThread(void) {
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

}  // extern "C"
