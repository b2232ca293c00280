// Shared parts of the standard controls.
#include "control_base.h"

#include <algorithm>

#include "../../kernel/text.h"

namespace platform::user::controls {

// Answers the font messages for a control and supplies the entry height and case-blind text
// matching that lists need. The font handle in the shared state is borrowed: WM_SETFONT stores it
// without copying or deleting it, so its sender must keep it alive. A false return leaves `result`
// untouched and the message to the caller.
bool HandleCommonMessage(HWND window, ControlState& state, UINT msg, WPARAM wParam, LPARAM lParam,
                         LRESULT* result) {
  switch (msg) {
    case WM_SETFONT:
      state.font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
      *result = 0;
      return true;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(state.font);
      return true;
    default:
      return false;
  }
}

UINT ListItemHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return 16;
  HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRICW tm{};
  const bool ok = GetTextMetricsW(dc, &tm) != FALSE;
  // A font still selected into a DC can't be deleted by its owner, so the old one goes back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  return ok && tm.tmHeight > 0 ? static_cast<UINT>(tm.tmHeight) : 16;
}

int CompareNoCase(const WString& a, const WString& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const WCHAR x = ToUpperUnit(a[i]);
    const WCHAR y = ToUpperUnit(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal common parts the shorter string sorts first: "ab" against "ABC" gives -1.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(const WString& text, const WString& prefix) {
  if (prefix.size() > text.size()) return false;
  return CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace platform::user::controls
