// The flat-thunk service of Windows 95-family systems. No 16-bit side exists
// here: ThunkConnect32 records what a 32-bit library hands it and answers what
// a test decided, so that a library's start-up can be exercised both ways.
// The SDK declares no thunk service; libraries bind it by name from KERNEL32.
#include <platform/testing.h>
#include <windows.h>

#include <mutex>

namespace platform {
namespace {

struct ThunkService {
  std::mutex lock;
  std::function<BOOL(const testing::ThunkConnectCall&)> answer;
  std::vector<testing::ThunkConnectCall> calls;
};

ThunkService& Service() {
  static auto* service = new ThunkService;
  return *service;
}

std::string TextOrEmpty(LPCSTR text) {
  return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

namespace testing {

void SetThunkConnectAnswer(std::function<BOOL(const ThunkConnectCall&)> answer) {
  ThunkService& s = Service();
  std::lock_guard<std::mutex> guard(s.lock);
  s.answer = std::move(answer);
}

std::vector<ThunkConnectCall> TakeThunkConnectCalls() {
  ThunkService& s = Service();
  std::lock_guard<std::mutex> guard(s.lock);
  std::vector<ThunkConnectCall> calls;
  calls.swap(s.calls);
  return calls;
}

}  // namespace testing
}  // namespace platform

extern "C" BOOL WINAPI ThunkConnect32(LPVOID pThunkData, LPSTR pszThunkData16, LPSTR pszModule16,
                                      LPSTR pszModule32, HMODULE hModule32, DWORD dwReason) {
  platform::testing::ThunkConnectCall call;
  call.thunkData = pThunkData;
  call.thunkData16 = platform::TextOrEmpty(pszThunkData16);
  call.module16 = platform::TextOrEmpty(pszModule16);
  call.module32 = platform::TextOrEmpty(pszModule32);
  call.module = hModule32;
  call.reason = dwReason;
  std::function<BOOL(const platform::testing::ThunkConnectCall&)> answer;
  {
    platform::ThunkService& s = platform::Service();
    std::lock_guard<std::mutex> guard(s.lock);
    s.calls.push_back(call);
    answer = s.answer;
  }
  // The answer runs outside the lock: it may look at what was recorded.
  return answer ? answer(call) : TRUE;
}
