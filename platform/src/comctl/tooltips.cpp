// The tooltip window ("tooltips_class32"): a list of tools, each a window or
// a rectangle of one, named by (window, id), with the text it shows. The
// layer keeps the tools and their texts; nothing hovers over them, so no tip
// ever pops up by itself.
#include <commctrl.h>
#include <platform/testing_comctl.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../user/window_internal.h"

namespace platform::comctl {
namespace {

using WString = std::basic_string<WCHAR>;

// What TTM_GETTOOLINFOW and TTM_GETTEXTW copy at most into a caller's text
// buffer when the caller does not say its size.
constexpr std::size_t kTextCopyLimit = 80;

// One entry in a tooltip's list. TTM_ADDTOOLW fills it from the caller's TTTOOLINFOW; window and
// id together are the key that Find matches, and no later message changes them.
struct Tool {
  UINT flags = 0;
  HWND window = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE instance = nullptr;
  WString text;
  // When true, text is empty: TakeText clears it and keeps only the fact that the caller passed
  // LPSTR_TEXTCALLBACKW.
  bool textCallback = false;
  LPARAM param = 0;
};

struct Tooltip : user::WindowExtension {
  std::vector<Tool> tools;
  int maxWidth = -1;
  bool active = true;
  int delays[4] = {500, 500, 5000, 500};  // automatic, reshow, autopop, initial
};

// Null when the window carries no Tooltip extension, so callers test the result before using it.
Tooltip* TooltipOf(HWND w) {
  return user::WindowExtensionAs<Tooltip>(w);
}

// The caller's record must hold at least the first version's fields.
bool Usable(const TTTOOLINFOW* ti) {
  return ti != nullptr && ti->cbSize >= TTTOOLINFOW_V1_SIZE;
}

// Replaces the tool's text whole: the old string is cleared first, so a null pointer leaves it
// empty. The instance matters only when the pointer is really a string resource id.
void TakeText(Tool& tool, HINSTANCE instance, LPCWSTR text) {
  tool.textCallback = text == LPSTR_TEXTCALLBACKW;
  tool.text.clear();
  // Both cases must leave before the lines below: null would also pass IS_INTRESOURCE, and the
  // callback marker is no address to read a string from.
  if (text == nullptr || tool.textCallback) return;
  if (IS_INTRESOURCE(text)) {
    WCHAR buffer[512] = {};
    const int n = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 512);
    // A failed load returns 0 and gives an empty text; a long resource is cut to 511 characters
    // plus the terminator.
    tool.text.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    return;
  }
  tool.text = text;
}

// Compares window and id only. Adding does not look for an existing pair, so with duplicates the
// earliest one is found. The pointer goes into the vector and holds only until tools are added or
// erased.
Tool* Find(Tooltip& t, const TTTOOLINFOW* ti) {
  for (Tool& tool : t.tools) {
    if (tool.window == ti->hwnd && tool.id == ti->uId) return &tool;
  }
  return nullptr;
}

// The size counts characters including the terminator: with 80, a text of 100 characters is cut to
// 79 and a zero follows. Size 0 returns early, since size - 1 would wrap around.
void CopyText(const Tool& tool, LPWSTR buffer, std::size_t size) {
  if (buffer == nullptr || buffer == LPSTR_TEXTCALLBACKW || size == 0) return;
  const std::size_t n = std::min(tool.text.size(), size - 1);
  tool.text.copy(buffer, n);
  buffer[n] = 0;
}

// Fills a caller's record from a tool, as far as the record's version goes.
void Describe(const Tool& tool, TTTOOLINFOW* ti) {
  ti->uFlags = tool.flags;
  ti->hwnd = tool.window;
  ti->uId = tool.id;
  ti->rect = tool.rect;
  ti->hinst = tool.instance;
  if (tool.textCallback) {
    ti->lpszText = LPSTR_TEXTCALLBACKW;
  } else {
    // Writes through the pointer the caller put in the record, so that buffer needs room for
    // kTextCopyLimit characters.
    CopyText(tool, ti->lpszText, kTextCopyLimit);
  }
  if (ti->cbSize >= TTTOOLINFOW_V2_SIZE) ti->lParam = tool.param;
}

LRESULT CALLBACK TooltipProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The state is attached at WM_NCCREATE; messages that arrive earlier find no Tooltip and go to
    // DefWindowProcW.
    user::SetWindowExtension(w, std::make_unique<Tooltip>());
    return DefWindowProcW(w, message, wParam, lParam);
  }
  Tooltip* t = TooltipOf(w);
  if (t == nullptr) return DefWindowProcW(w, message, wParam, lParam);
  // Only a cast at this point: for messages such as TTM_SETMAXTIPWIDTH lParam is a plain number,
  // so ti may be read only after Usable has accepted it.
  auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
  switch (message) {
    case TTM_ADDTOOLW: {
      if (!Usable(ti)) return FALSE;
      Tool tool;
      tool.flags = ti->uFlags;
      tool.window = ti->hwnd;
      tool.id = ti->uId;
      tool.rect = ti->rect;
      tool.instance = ti->hinst;
      TakeText(tool, ti->hinst, ti->lpszText);
      // A first-version record ends before lParam, so the tool's param then stays 0.
      if (ti->cbSize >= TTTOOLINFOW_V2_SIZE) tool.param = ti->lParam;
      t->tools.push_back(std::move(tool));
      return TRUE;
    }
    case TTM_DELTOOLW: {
      if (!Usable(ti)) return 0;
      Tool* tool = Find(*t, ti);
      // The pointer difference gives the index to erase. Later tools move down by one, which
      // shifts their TTM_ENUMTOOLSW indexes.
      if (tool != nullptr) t->tools.erase(t->tools.begin() + (tool - t->tools.data()));
      return 0;
    }
    case TTM_NEWTOOLRECTW: {
      if (!Usable(ti)) return 0;
      if (Tool* tool = Find(*t, ti); tool != nullptr) tool->rect = ti->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTW: {
      if (!Usable(ti)) return 0;
      if (Tool* tool = Find(*t, ti); tool != nullptr) TakeText(*tool, ti->hinst, ti->lpszText);
      return 0;
    }
    case TTM_SETTOOLINFOW: {
      if (!Usable(ti)) return 0;
      if (Tool* tool = Find(*t, ti); tool != nullptr) {
        tool->flags = ti->uFlags;
        tool->rect = ti->rect;
        tool->instance = ti->hinst;
        TakeText(*tool, ti->hinst, ti->lpszText);
        // With a first-version record the param set earlier is kept.
        if (ti->cbSize >= TTTOOLINFOW_V2_SIZE) tool->param = ti->lParam;
      }
      return 0;
    }
    case TTM_GETTOOLINFOW: {
      if (!Usable(ti)) return FALSE;
      const Tool* tool = Find(*t, ti);
      if (tool == nullptr) return FALSE;
      Describe(*tool, ti);
      return TRUE;
    }
    case TTM_GETTEXTW: {
      if (!Usable(ti)) return 0;
      if (const Tool* tool = Find(*t, ti); tool != nullptr) {
        CopyText(*tool, ti->lpszText, wParam != 0 ? wParam : kTextCopyLimit);
      }
      return 0;
    }
    case TTM_ENUMTOOLSW:
      // wParam is a zero-based index; with three tools, 0 to 2 succeed and 3 returns FALSE, which
      // ends a caller's loop.
      if (!Usable(ti) || wParam >= t->tools.size()) return FALSE;
      Describe(t->tools[wParam], ti);
      return TRUE;
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(t->tools.size());
    case TTM_SETMAXTIPWIDTH: {
      const int old = t->maxWidth;
      t->maxWidth = static_cast<int>(lParam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return t->maxWidth;
    case TTM_ACTIVATE:
      t->active = wParam != 0;
      // Deactivating hides the window at once; activating only sets the flag and shows nothing.
      if (!t->active) ShowWindow(w, SW_HIDE);
      return 0;
    case TTM_SETDELAYTIME: {
      // The time is the signed low word, so 0xFFFF reads as -1, which the automatic case turns
      // into the 500 default.
      const int value = static_cast<SHORT>(LOWORD(lParam));
      if (wParam == TTDT_AUTOMATIC) {
        // One time sets all of them in Windows' proportions.
        const int base = value < 0 ? 500 : value;
        // For example, 400 gives automatic 400, reshow 80, autopop 4000 and initial 400.
        t->delays[TTDT_AUTOMATIC] = base;
        t->delays[TTDT_RESHOW] = base / 5;
        t->delays[TTDT_AUTOPOP] = base * 10;
        t->delays[TTDT_INITIAL] = base;
      } else if (wParam <= TTDT_INITIAL) {
        t->delays[wParam] = value;
      }
      return 0;
    }
    case TTM_RELAYEVENT:
    case TTM_UPDATE:
      return 0;
    case TTM_POP:
      ShowWindow(w, SW_HIDE);
      return 0;
  }
  return DefWindowProcW(w, message, wParam, lParam);
}

const user::SystemClassRegistrar kTooltipClass{
    user::SystemClassInfo{TOOLTIPS_CLASSW, &TooltipProc, CS_DBLCLKS | CS_SAVEBITS, 0, 0}};

}  // namespace
}  // namespace platform::comctl

namespace platform::testing {

// Returns copies, so the records outlive later changes to the tooltip. A window without tooltip
// state gives an empty list, and a callback tool shows an empty text with its flag set.
std::vector<ToolRecord> ListTools(HWND tooltip) {
  std::vector<ToolRecord> out;
  platform::comctl::Tooltip* t = platform::comctl::TooltipOf(tooltip);
  if (t == nullptr) return out;
  for (const auto& tool : t->tools) {
    out.push_back(ToolRecord{tool.window, tool.id, tool.flags, tool.rect, tool.text, tool.textCallback});
  }
  return out;
}

// -1 means either that the window has no tooltip state or that no width has been set.
int TooltipMaxWidth(HWND tooltip) {
  platform::comctl::Tooltip* t = platform::comctl::TooltipOf(tooltip);
  return t == nullptr ? -1 : t->maxWidth;
}

}  // namespace platform::testing
