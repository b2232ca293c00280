// CommonPropertySheetUIW: the sheet a printer driver shows through its sheet
// callback. The callback is asked, in this order, to set up (INIT, where it
// adds its pages through the ComPropSheet function), for the sheet's title
// (GET_INFO_HEADER) and, once the sheet has closed, to clean up (DESTROY).
// A page that confirms the sheet calls CPSFUNC_SET_RESULT, which delivers
// SET_RESULT to the callback that owns the page inside that call. The layer
// registers this as "compstui.dll" so that drivers load it by name.
#include <compstui.h>
#include <platform/testing_comctl.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../comctl/sheet_pages.h"
#include "../kernel_objects.h"
#include "../storage/modules.h"

namespace platform::compstui {
namespace {

// A sheet holds at most this many pages.
constexpr std::size_t kMaxPages = 100;

struct Session;

// One sheet callback with what it added: the caller's own, or one that a
// callback added with CPSFUNC_ADD_PFNPROPSHEETUIW.
struct Group {
  Session* session = nullptr;
  Group* parent = nullptr;
  PFNPROPSHEETUI callback = nullptr;
  PROPSHEETUI_INFO info{};
  HANDLE handle = nullptr;  // hComPropSheet of this group
  bool initialized = false;
  std::vector<std::unique_ptr<Group>> children;
};

// The sheet's pages in the order they were added, each with its group.
struct PageEntry {
  HPROPSHEETPAGE page;
  Group* group;
};

struct Session {
  Group root;
  std::vector<PageEntry> pages;
  HPROPSHEETPAGE startPage = nullptr;
  bool shown = false;  // PropertySheetW owns the pages from here on
};

// What an hComPropSheet names in the handle table.
class GroupHandle : public KernelObject {
 public:
  explicit GroupHandle(Group* g) : group(g) {}
  const char* Kind() const override { return "compstui group"; }
  Group* group;
};

Group* LookupGroup(HANDLE handle) {
  std::shared_ptr<GroupHandle> h = LookupHandleAs<GroupHandle>(handle);
  return h ? h->group : nullptr;
}

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);

void StartGroup(Group& g, Session* session, Group* parent, PFNPROPSHEETUI callback, LPARAM lParamInit) {
  g.session = session;
  g.parent = parent;
  g.callback = callback;
  g.handle = InsertHandle(std::make_shared<GroupHandle>(&g));
  g.info.cbSize = sizeof(PROPSHEETUI_INFO);
  g.info.Version = PROPSHEETUI_INFO_VERSION;
  g.info.Flags = PSUIINFO_UNICODE;
  g.info.hComPropSheet = g.handle;
  g.info.pfnComPropSheet = &ComPropSheet;
  g.info.lParamInit = lParamInit;
}

LONG Call(Group& g, WORD reason, LPARAM lParam) {
  g.info.Reason = reason;
  return g.callback(&g.info, lParam);
}

bool Owns(const Group& g, const Group* other) {
  for (const Group* p = other; p != nullptr; p = p->parent) {
    if (p == &g) return true;
  }
  return false;
}

// Ends a group and everything below it: its callbacks hear DESTROY (deepest
// first, for those whose INIT succeeded), its pages not yet handed to a sheet
// are destroyed, its handles leave the table.
void EndGroup(Group& g, LPARAM destroyParam) {
  for (auto& child : g.children) EndGroup(*child, destroyParam);
  g.children.clear();
  Session& s = *g.session;
  if (g.initialized) {
    Call(g, PROPSHEETUI_REASON_DESTROY, destroyParam);
    g.initialized = false;
  }
  auto owned = [&](const PageEntry& e) { return e.group == &g; };
  if (!s.shown) {
    for (const PageEntry& e : s.pages) {
      if (owned(e)) DestroyPropertySheetPage(e.page);
    }
  }
  s.pages.erase(std::remove_if(s.pages.begin(), s.pages.end(), owned), s.pages.end());
  if (g.handle != nullptr) RemoveHandle(g.handle);
  g.handle = nullptr;
}

PageEntry* FindPage(Session& s, HANDLE page) {
  for (PageEntry& e : s.pages) {
    if (e.page == reinterpret_cast<HPROPSHEETPAGE>(page)) return &e;
  }
  return nullptr;
}

LONG_PTR AddPage(Group& g, HPROPSHEETPAGE page) {
  Session& s = *g.session;
  if (s.pages.size() >= kMaxPages) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  s.pages.push_back(PageEntry{page, &g});
  // The page's own handle also names it to the other functions.
  return reinterpret_cast<LONG_PTR>(page);
}

LONG_PTR AddCallback(Group& g, PFNPROPSHEETUI callback, LPARAM lParamInit) {
  if (callback == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  g.children.push_back(std::make_unique<Group>());
  Group& child = *g.children.back();
  StartGroup(child, g.session, &g, callback, lParamInit);
  if (Call(child, PROPSHEETUI_REASON_INIT, lParamInit) <= 0) {
    EndGroup(child, 0);
    g.children.pop_back();
    return 0;
  }
  child.initialized = true;
  return reinterpret_cast<LONG_PTR>(child.handle);
}

// Delivers SET_RESULT for `from` (a page or a group handle) to the group that
// owns it and, while each answers 1 or more, to the groups above.
LONG_PTR SetResult(Group* owner, HANDLE from, LRESULT result) {
  LONG_PTR called = 0;
  SETRESULT_INFO info{};
  info.cbSize = sizeof(SETRESULT_INFO);
  info.hSetResult = from;
  info.Result = result;
  for (Group* g = owner; g != nullptr; g = g->parent) {
    if (!g->initialized) break;
    ++called;
    if (Call(*g, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info)) < 1) break;
    // The group's own handle and result go up to its parent.
    info.hSetResult = g->handle;
    info.Result = static_cast<LRESULT>(g->info.Result);
  }
  return called;
}

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  Group* g = LookupGroup(hComPropSheet);
  if (g == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  Session& s = *g->session;
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
      const auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
      if (s.shown || !comctl::LookupPage(page) || FindPage(s, page) != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      return AddPage(*g, page);
    }
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      if (s.shown) return 0;
      HPROPSHEETPAGE page = CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1));
      if (page == nullptr) return 0;
      const LONG_PTR added = AddPage(*g, page);
      if (added == 0) DestroyPropertySheetPage(page);
      return added;
    }
    case CPSFUNC_ADD_PFNPROPSHEETUIW:
      if (s.shown) return 0;
      return AddCallback(*g, reinterpret_cast<PFNPROPSHEETUI>(lParam1), lParam2);
    case CPSFUNC_DELETE_HCOMPROPSHEET: {
      // Before the sheet shows, a page or a group below this one can go.
      if (s.shown) return 0;
      const auto target = reinterpret_cast<HANDLE>(lParam1);
      if (PageEntry* e = FindPage(s, target); e != nullptr && Owns(*g, e->group)) {
        DestroyPropertySheetPage(e->page);
        s.pages.erase(s.pages.begin() + (e - s.pages.data()));
        return 1;
      }
      Group* child = LookupGroup(target);
      if (child == nullptr || child == g || !Owns(*g, child) || child->parent == nullptr) return 0;
      Group* parent = child->parent;
      EndGroup(*child, 0);
      auto& siblings = parent->children;
      siblings.erase(
          std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == child; }));
      return 1;
    }
    case CPSFUNC_SET_HSTARTPAGE: {
      PageEntry* e = FindPage(s, reinterpret_cast<HANDLE>(lParam1));
      if (s.shown || e == nullptr) return 0;
      s.startPage = e->page;
      return 1;
    }
    case CPSFUNC_GET_PAGECOUNT: {
      LONG_PTR n = 0;
      for (const PageEntry& e : s.pages) n += Owns(*g, e.group) ? 1 : 0;
      return n;
    }
    case CPSFUNC_GET_HPSUIPAGES: {
      auto* out = reinterpret_cast<HANDLE*>(lParam1);
      if (out == nullptr || lParam2 <= 0) return 0;
      LONG_PTR n = 0;
      for (const PageEntry& e : s.pages) {
        if (n < lParam2 && Owns(*g, e.group)) out[n++] = reinterpret_cast<HANDLE>(e.page);
      }
      return n;
    }
    case CPSFUNC_SET_RESULT: {
      const auto from = reinterpret_cast<HANDLE>(lParam1);
      if (PageEntry* e = FindPage(s, from); e != nullptr) return SetResult(e->group, from, lParam2);
      if (Group* owner = LookupGroup(from); owner != nullptr && owner->session == &s) {
        return SetResult(owner, from, lParam2);
      }
      return -1;
    }
    default:
      // The option-item pages of compstui's own (treeview UI, data blocks,
      // string and icon tables) are not part of the layer.
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
  }
}

LONG ResultOf(INT_PTR sheet) {
  if (sheet < 0) return ERR_CPSUI_GETLASTERROR;
  if (sheet == 0) return CPSUI_CANCEL;
  if ((sheet & ID_PSREBOOTSYSTEM) == ID_PSREBOOTSYSTEM) return CPSUI_REBOOTSYSTEM;
  if ((sheet & ID_PSRESTARTWINDOWS) != 0) return CPSUI_RESTARTWINDOWS;
  return CPSUI_OK;
}

LONG RunSheet(HWND owner, PFNPROPSHEETUI callback, LPARAM lParam, LPDWORD pResult) {
  if (callback == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  Session s;
  StartGroup(s.root, &s, nullptr, callback, lParam);
  if (Call(s.root, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
    // A callback that fails its start has cleaned up after itself; it hears
    // nothing more, and no sheet is shown.
    EndGroup(s.root, 0);
    return ERR_CPSUI_GETLASTERROR;
  }
  s.root.initialized = true;

  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof(header);
  header.hWndParent = owner;
  LONG answer = ERR_CPSUI_GETLASTERROR;
  LPARAM closedByUser = 0;
  if (Call(s.root, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)) <= 0) {
    answer = ERR_CPSUI_GETLASTERROR;
  } else if (s.pages.empty()) {
    answer = ERR_CPSUI_NO_PROPSHEETPAGE;
  } else {
    std::vector<HPROPSHEETPAGE> pages;
    UINT start = 0;
    for (const PageEntry& e : s.pages) {
      if (e.page == s.startPage) start = static_cast<UINT>(pages.size());
      pages.push_back(e.page);
    }
    PROPSHEETHEADERW psh{};
    psh.dwSize = sizeof(psh);
    psh.dwFlags = PSH_DEFAULT;
    if ((header.Flags & PSUIHDRF_NOAPPLYNOW) != 0) psh.dwFlags |= PSH_NOAPPLYNOW;
    if ((header.Flags & PSUIHDRF_PROPTITLE) != 0) psh.dwFlags |= PSH_PROPTITLE;
    if ((header.Flags & PSUIHDRF_USEHICON) != 0) {
      psh.dwFlags |= PSH_USEHICON;
      psh.hIcon = header.hIcon;
    } else if (header.IconID != 0) {
      psh.dwFlags |= PSH_USEICONID;
      psh.pszIcon = MAKEINTRESOURCEW(header.IconID);
    }
    psh.hwndParent = header.hWndParent;
    psh.hInstance = header.hInst;
    psh.pszCaption = header.pTitle;
    psh.nPages = static_cast<UINT>(pages.size());
    psh.nStartPage = start;
    psh.phpage = pages.data();
    s.shown = true;  // the sheet destroys the pages when it ends
    const INT_PTR sheet = PropertySheetW(&psh);
    answer = ResultOf(sheet);
    closedByUser = sheet >= 0 ? 1 : 0;
  }
  const DWORD result = static_cast<DWORD>(s.root.info.Result);
  EndGroup(s.root, closedByUser);
  if (pResult != nullptr && answer >= 0) *pResult = result;
  return answer;
}

testing::FakeModule CompstuiModule() {
  testing::FakeModule m;
  // A table of exports holds untyped entries; the caller casts back.
  m.exports["CommonPropertySheetUIW"] =
      reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CommonPropertySheetUIW));
  return m;
}

const bool kCompstuiRegistered = [] {
  storage::RegisterSystemModule(TEXT("compstui.dll"), CompstuiModule());
  return true;
}();

}  // namespace
}  // namespace platform::compstui

extern "C" LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                              LPDWORD pResult) {
  return platform::compstui::RunSheet(hWndOwner, pfnPropSheetUI, lParam, pResult);
}

namespace platform::testing {

void SetCompstuiRegistered(bool registered) {
  if (registered) {
    platform::storage::RegisterSystemModule(TEXT("compstui.dll"), platform::compstui::CompstuiModule());
  } else {
    platform::storage::UnregisterSystemModule(TEXT("compstui.dll"));
  }
}

}  // namespace platform::testing
