// Context help of pages and dialogs: the window's topic for its Help button,
// the control's topic for F1 and "What's This?", from the driver's HTML Help
// (".chm") or WinHelp (".hlp") file.
#include <windows.h>

#include <prsht.h>

#include "activation_context.h"
#include "page_engine/slot_table.h"
#include "page_engine/window_lifecycle.h"
#include "module_paths.h"
#include "utilities.h"

namespace {

// HtmlHelpW's form; hhctrl.ocx exports it at ordinal 15.
typedef HWND(WINAPI* HtmlHelpFunction)(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
constexpr WORD kHtmlHelpOrdinal = 15;
constexpr UINT kHelpContext = 0x000F;  // HH_HELP_CONTEXT

// Bound on first use and kept for the process.
HMODULE g_htmlHelpModule = nullptr;
HtmlHelpFunction g_htmlHelp = nullptr;

// Module and function are stored only when both were found, so a failed attempt leaves nothing
// bound and the next help request tries again.
HtmlHelpFunction BindHtmlHelp() {
  if (g_htmlHelp != nullptr) return g_htmlHelp;
  HMODULE module = ACTX_LoadLibrary(UTIL_GetDriverInstance(), TEXT("hhctrl.ocx"), 0);
  if (module == nullptr) return nullptr;
  const FARPROC entry = GetProcAddress(module, MAKEINTRESOURCEA(kHtmlHelpOrdinal));
  if (entry == nullptr) {
    FreeLibrary(module);
    return nullptr;
  }
  g_htmlHelpModule = module;
  g_htmlHelp = reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void (*)()>(entry));
  return g_htmlHelp;
}

enum class HelpKind { kNone, kHtml, kWin };

// The last four characters decide, without regard to case: "GUIDE.CHM" has 9 characters, so the
// comparison starts at index 5 and gives kHtml.
HelpKind KindOf(LPCWSTR pszFile) {
  if (pszFile == nullptr || pszFile[0] == 0) return HelpKind::kNone;
  const INT length = lstrlenW(pszFile);
  // A shorter name would put the extension pointer before the start of the text.
  if (length < 4) return HelpKind::kNone;
  LPCWSTR extension = pszFile + length - 4;
  if (lstrcmpiW(extension, TEXT(".chm")) == 0) return HelpKind::kHtml;
  if (lstrcmpiW(extension, TEXT(".hlp")) == 0) return HelpKind::kWin;
  return HelpKind::kNone;
}

// The caller window is null, so the help window does not belong to the page. When the library
// cannot be bound, the request ends without a message.
void HtmlHelpFor(LPCWSTR pszFile, DWORD_PTR dwTopic) {
  HtmlHelpFunction help = BindHtmlHelp();
  if (help != nullptr) help(nullptr, pszFile, kHelpContext, dwTopic);
}

}  // namespace

// Both pointers are cleared together: a function pointer left behind would lead into an unloaded
// module, and BindHtmlHelp would go on returning it.
void PG_ResetHtmlHelpBinding() {
  if (g_htmlHelpModule != nullptr) FreeLibrary(g_htmlHelpModule);
  g_htmlHelpModule = nullptr;
  g_htmlHelp = nullptr;
}

// The answer is 1 on each path, so it does not tell whether help was shown.
INT_PTR PG_ShowContextHelp(HWND hWindow, UINT uMessage, WPARAM, LPARAM lParam, INT nWindow) {
  if (nWindow == PG_RECORD_NUMBER_UNSET) return 1;
  LPCWSTR file = PG_GetSheetHelpFile(hWindow);
  const HelpKind kind = KindOf(file);
  if (kind == HelpKind::kNone) return 1;
  const WndInfo* info = PG_GetSlotWndInfo(hWindow, nWindow);
  if (info == nullptr) return 1;
  if (uMessage == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // A topic of 0 stands for a window without help of its own.
    if (header == nullptr || header->code != static_cast<UINT>(PSN_HELP) || info->dwHelpTopic == 0) return 1;
    if (kind == HelpKind::kHtml)
      HtmlHelpFor(file, info->dwHelpTopic);
    else
      WinHelpW(hWindow, file, HELP_CONTEXT, info->dwHelpTopic);
  } else if (uMessage == WM_HELP) {
    const auto* request = reinterpret_cast<const HELPINFO*>(lParam);
    if (request == nullptr || info->pHelpPairs == nullptr) return 1;
    HWND control = static_cast<HWND>(request->hItemHandle);
    const INT id = control != nullptr ? GetDlgCtrlID(control) : 0;
    const HelpPair* pair = info->pHelpPairs;
    while (pair->nControlId != 0 && pair->nControlId != id) ++pair;
    // Control id 0 ends the table. With pairs for 10 and 20, id 20 stops at the second pair, while
    // id 30 runs to the end and shows nothing. A control whose own id is 0 cannot be told from the
    // end, so it is refused as well.
    if (pair->nControlId == 0 || id == 0) return 1;
    // HTML Help is given the one topic found. WinHelp is given the control and the whole table and
    // finds the pair itself, so there the search above only confirms that a pair exists.
    if (kind == HelpKind::kHtml)
      HtmlHelpFor(file, static_cast<DWORD_PTR>(pair->nHelpId));
    else
      WinHelpW(control, file, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(info->pHelpPairs));
  }
  return 1;
}

INT_PTR PG_OnHelp(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow, PgCallRecord*) {
  return PG_ShowContextHelp(hWindow, uMessage, wParam, lParam, nWindow);
}

INT_PTR PG_OnDestroy(HWND hWindow, UINT, WPARAM, LPARAM, INT, PgCallRecord*) {
  LPCWSTR file = PG_GetSheetHelpFile(hWindow);
  // HELP_QUIT tells WinHelp that this window needs it no longer. It is sent whether or not help
  // was opened; HTML Help gets no such call.
  if (KindOf(file) == HelpKind::kWin) WinHelpW(hWindow, file, HELP_QUIT, 0);
  return 0;
}
