// Recorders of what the driver starts: CreateProcessW, ShellExecuteW, WinHelpW
// and the HTML Help entry. Nothing is ever started; each call is recorded and
// answers the result a test chose.
#include "launches.h"

#include <platform/testing_shell.h>
#include <processthreadsapi.h>
#include <shellapi.h>
#include <windows.h>

#include <mutex>

#include "../kernel_objects.h"
#include "../storage/modules.h"

namespace platform::shell {
namespace {

// Everything recorded and every chosen answer, shared by all threads under `lock`. The defaults
// let launches succeed: `processError` is used only once `processOk` is false, and 42 is above 32,
// the limit up to which ShellExecute results mean failure.
struct Launches {
  std::mutex lock;
  std::vector<testing::ProcessLaunch> processes;
  std::vector<testing::ShellExecution> executions;
  std::vector<testing::HelpRequest> help;
  BOOL processOk = TRUE;
  DWORD processError = ERROR_FILE_NOT_FOUND;
  INT_PTR shellResult = 42;
  DWORD nextProcessId = 0x100;
};

// Never destroyed, so calls made during static destruction still find it.
Launches& TheLaunches() {
  static Launches* launches = new Launches;
  return *launches;
}

// Null becomes empty text, since a string cannot be built from a null pointer. A record therefore
// does not tell a null argument from an empty one.
std::basic_string<WCHAR> LaunchText(LPCWSTR s) {
  return s == nullptr ? std::basic_string<WCHAR>() : s;
}

// The handles a started program hands back; the caller closes them.
class RecordedProcess : public KernelObject {
 public:
  // The object has no state of its own; it exists so that the returned handle is a real entry in
  // the handle table, which CloseHandle can remove.
  const char* Kind() const override { return "process"; }
};
class RecordedThread : public KernelObject {
 public:
  const char* Kind() const override { return "thread"; }
};

// Takes the lock itself, so callers must not hold it. Both help functions come through here, and
// `kind` tells their records apart in the one list.
void RecordHelp(testing::HelpRequest::Kind kind, HWND owner, LPCWSTR file, UINT command, ULONG_PTR data) {
  Launches& l = TheLaunches();
  std::lock_guard<std::mutex> guard(l.lock);
  l.help.push_back(testing::HelpRequest{kind, owner, LaunchText(file), command, data});
}

}  // namespace

HWND WINAPI HtmlHelpEntry(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  RecordHelp(testing::HelpRequest::kHtmlHelp, hwndCaller, pszFile, uCommand, dwData);
  // The help window stands for itself; callers only test it against null.
  return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x4848));
}

namespace {

// "hhctrl.ocx" exports the HTML Help entry by name and at ordinal 15, where
// the package finds it.
const bool kHelpLibraryRegistered = [] {
  testing::FakeModule hhctrl;
  // A table of exports holds untyped entries; the caller casts back.
  const auto entry = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&HtmlHelpEntry));
  hhctrl.exports["HtmlHelpW"] = entry;
  hhctrl.ordinals[15] = entry;
  storage::RegisterSystemModule(TEXT("hhctrl.ocx"), std::move(hhctrl));
  return true;
}();

}  // namespace

}  // namespace platform::shell

using namespace platform::shell;

extern "C" {

BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID,
                           LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) {
  // Rejected calls return before the lock is taken and leave no record. Either the application
  // name or the command line may be null, but not both.
  if ((lpApplicationName == nullptr && lpCommandLine == nullptr) || lpStartupInfo == nullptr ||
      lpProcessInformation == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Launches& l = TheLaunches();
  DWORD processId = 0;
  {
    std::lock_guard<std::mutex> guard(l.lock);
    // Recorded before the chosen result is looked at, so launches made to fail appear in the list
    // too.
    l.processes.push_back(platform::testing::ProcessLaunch{LaunchText(lpApplicationName), LaunchText(lpCommandLine),
                                                           LaunchText(lpCurrentDirectory), dwCreationFlags,
                                                           bInheritHandles});
    // A failure leaves the caller's process information untouched and uses up no process id.
    if (!l.processOk) {
      SetLastError(l.processError);
      return FALSE;
    }
    processId = l.nextProcessId;
    // The step of 8 leaves room for the thread id at +4: the first launch gets 0x100 and 0x104,
    // the next 0x108 and 0x10C.
    l.nextProcessId += 8;
  }
  // Done after the launch lock is released, so it is never held together with the handle table's.
  // Each success adds two handles, and both count as live until the caller closes them.
  lpProcessInformation->hProcess = platform::InsertHandle(std::make_shared<RecordedProcess>());
  lpProcessInformation->hThread = platform::InsertHandle(std::make_shared<RecordedThread>());
  lpProcessInformation->dwProcessId = processId;
  lpProcessInformation->dwThreadId = processId + 4;
  return TRUE;
}

HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                               LPCWSTR lpDirectory, INT nShowCmd) {
  Launches& l = TheLaunches();
  std::lock_guard<std::mutex> guard(l.lock);
  l.executions.push_back(platform::testing::ShellExecution{
      hwnd, LaunchText(lpOperation), LaunchText(lpFile), LaunchText(lpParameters), LaunchText(lpDirectory), nShowCmd});
  // The HINSTANCE is only a number in pointer form, as in the real API. The last error is not set,
  // whatever the result.
  return reinterpret_cast<HINSTANCE>(l.shellResult);
}

BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  RecordHelp(platform::testing::HelpRequest::kWinHelp, hWndMain, lpszHelp, uCommand, dwData);
  return TRUE;
}

}  // extern "C"

namespace platform::testing {

// Holds for all later launches until set again or reset; `error` has no effect while `ok` is true.
void SetProcessLaunchResult(BOOL ok, DWORD error) {
  Launches& l = TheLaunches();
  std::lock_guard<std::mutex> guard(l.lock);
  l.processOk = ok;
  l.processError = error;
}

void SetShellExecuteResult(INT_PTR result) {
  Launches& l = TheLaunches();
  std::lock_guard<std::mutex> guard(l.lock);
  l.shellResult = result;
}

// Returns a copy made under the lock, so later launches do not change what the caller holds.
std::vector<ProcessLaunch> LaunchedProcesses() {
  Launches& l = TheLaunches();
  std::lock_guard<std::mutex> guard(l.lock);
  return l.processes;
}

std::vector<ShellExecution> ShellExecutions() {
  Launches& l = TheLaunches();
  std::lock_guard<std::mutex> guard(l.lock);
  return l.executions;
}

std::vector<HelpRequest> HelpRequests() {
  Launches& l = TheLaunches();
  std::lock_guard<std::mutex> guard(l.lock);
  return l.help;
}

// Restores the same defaults as the initialisers in Launches, so the two must be changed together.
// Process ids are not restarted, so ids from before a reset are not handed out again right after
// it, and handles already returned stay open.
void ResetLaunches() {
  Launches& l = TheLaunches();
  std::lock_guard<std::mutex> guard(l.lock);
  l.processes.clear();
  l.executions.clear();
  l.help.clear();
  l.processOk = TRUE;
  l.processError = ERROR_FILE_NOT_FOUND;
  l.shellResult = 42;
}

}  // namespace platform::testing
