// The EDIT class: text with a selection, a length limit that refuses typing
// past it, one level of undo (a run of typing counts as one edit), read-only
// and number-only modes, and the EN_ notifications (EN_UPDATE before
// EN_CHANGE for every change of the text, EN_SETFOCUS and EN_KILLFOCUS).
#include <windows.h>

#include <algorithm>

#include "../../kernel/text.h"
#include "../window_internal.h"
#include "control_base.h"
#include "control_paint.h"

namespace platform::user::controls {
namespace {

// Until EM_LIMITTEXT, an edit takes 30,000 characters; EM_LIMITTEXT(0) the most.
constexpr std::size_t kDefaultLimit = 30000;
// Fits in an int, so a text length within this limit survives the cast in Paint.
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;

// The text itself is not here but in the window's stored text, so the offsets can go stale and
// must pass ClampSelection before use. They count UTF-16 units, with `selEnd` exclusive; equal
// offsets stand for the caret.
struct EditState : ControlState {
  std::size_t selStart = 0;
  std::size_t selEnd = 0;
  std::size_t limit = kDefaultLimit;
  bool modified = false;
  WCHAR passwordChar = 0;
  // One level of undo: the text and selection before the last edit.
  bool canUndo = false;
  // After an undo this holds the text that the undo replaced.
  WString undoText;
  std::size_t undoStart = 0;
  std::size_t undoEnd = 0;
  // Typing continues the same undo step while the caret stays where the
  // last typed character left it.
  bool typing = false;
  std::size_t typingCaret = 0;
};

// Returns a copy, so callers can edit it freely; a change takes effect only through
// SetStoredWindowText.
WString TextOf(HWND window) {
  return StoredWindowText(window);
}

// The parent may destroy the window while handling EN_UPDATE, hence the check before EN_CHANGE.
// For the same reason callers finish updating the edit state first and don't touch it afterwards.
void Changed(HWND window) {
  NotifyParent(window, EN_UPDATE);
  if (IsWindow(window)) NotifyParent(window, EN_CHANGE);
}

// Brings the offsets back inside the current text: a selection of 4 to 9 in a text of 6 units
// becomes 4 to 6. The subtractions of `selStart` from `selEnd` rely on the order it leaves.
void ClampSelection(HWND window, EditState& s) {
  const std::size_t n = TextOf(window).size();
  s.selStart = std::min(s.selStart, n);
  s.selEnd = std::min(s.selEnd, n);
  if (s.selStart > s.selEnd) std::swap(s.selStart, s.selEnd);
}

// Overwrites the single undo level, so it must run before the text is replaced.
void Remember(HWND window, EditState& s) {
  s.canUndo = true;
  s.undoText = TextOf(window);
  s.undoStart = s.selStart;
  s.undoEnd = s.selEnd;
}

// Replaces the selection with `insert`; false when nothing changed.
bool ReplaceSelection(HWND window, EditState& s, const WString& insert, bool undoable, bool typed) {
  ClampSelection(window, s);
  WString text = TextOf(window);
  if (insert.empty() && s.selStart == s.selEnd) return false;
  // A typed character skips the snapshot only while `typing` is still set, nothing is selected and
  // the caret has not moved. After an "a" typed at 0, `typingCaret` is 1; a "b" arriving there
  // keeps the snapshot from before the "a". Typing over a selection starts a new step.
  if (undoable && !(typed && s.typing && s.typingCaret == s.selStart && s.selStart == s.selEnd))
    Remember(window, s);
  text.replace(s.selStart, s.selEnd - s.selStart, insert);
  // Stores the text directly: sending WM_SETTEXT would reset the selection, the undo level and the
  // modified flag.
  SetStoredWindowText(window, text);
  // The caret lands behind the inserted text. Replacing 2 to 5 of "abcdefg" with "X" gives "abXfg"
  // and a caret at 3.
  s.selStart = s.selEnd = s.selStart + insert.size();
  s.typing = typed;
  s.typingCaret = s.selEnd;
  s.modified = true;
  InvalidateRect(window, nullptr, TRUE);
  Changed(window);
  return true;
}

WCHAR CaseFor(DWORD style, WCHAR c) {
  if ((style & ES_UPPERCASE) != 0) return ToUpperUnit(c);
  if ((style & ES_LOWERCASE) != 0) return ToLowerUnit(c);
  return c;
}

// Passes a character through the style's filters in turn; what survives goes to ReplaceSelection
// as a typed edit. The read-only test comes first, so it also stops backspace and Ctrl+Z.
void TypeChar(HWND window, EditState& s, WCHAR c) {
  const DWORD style = StyleOf(window);
  if ((style & ES_READONLY) != 0) return;
  ClampSelection(window, s);
  const WString text = TextOf(window);
  if (c == 8) {  // backspace
    if (s.selStart == s.selEnd) {
      if (s.selStart == 0) return;
      // Backspace without a selection selects the unit before the caret and deletes that. The
      // snapshot is taken after this widening, so an undo brings the character back selected.
      --s.selStart;
    }
    s.typing = false;
    ReplaceSelection(window, s, WString(), true, false);
    return;
  }
  if (c == 26) {  // Ctrl+Z
    // Sent as a message rather than handled here, so a procedure that subclasses the edit sees the
    // undo too.
    SendMessageW(window, EM_UNDO, 0, 0);
    return;
  }
  if (c == u'\r' || c == u'\n') {
    if ((style & ES_MULTILINE) == 0) return;
    // Either return character becomes one form here, and is inserted below as the pair "\r\n" that
    // ends a line.
    c = u'\r';
  } else if (c < 0x20 && c != u'\t') {
    return;
  } else if (c == u'\t' && (style & ES_MULTILINE) == 0) {
    return;
  }
  // Backspace and Ctrl+Z were handled above and still work in a number-only edit; tabs and returns
  // are refused here even when it is multi-line.
  if ((style & ES_NUMBER) != 0 && (c < u'0' || c > u'9')) return;
  WString insert(1, CaseFor(style, c));
  if (c == u'\r') insert = WString{u'\r', u'\n'};
  // The selected units are about to go, so they don't count. With a limit of 10, a full text and 3
  // units selected, one character gives 10 - 3 + 1 = 8 and fits. A line break needs room for two.
  if (text.size() - (s.selEnd - s.selStart) + insert.size() > s.limit) {
    // Past the limit nothing is typed; the parent hears of it.
    NotifyParent(window, EN_MAXTEXT);
    return;
  }
  ReplaceSelection(window, s, insert, true, true);
}

std::size_t LineStart(const WString& text, std::size_t line) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < line; ++i) {
    std::size_t nl = text.find(u'\n', pos);
    if (nl == WString::npos) return WString::npos;
    pos = nl + 1;
  }
  return pos;
}

// Leaves out the line break, with or without its "\r": the first line of "ab\r\ncd" has length 2.
// The test against `start` keeps an empty line from looking at the character before it.
std::size_t LineLength(const WString& text, std::size_t start) {
  std::size_t end = text.find(u'\n', start);
  if (end == WString::npos) end = text.size();
  if (end > start && text[end - 1] == u'\r') --end;
  return end - start;
}

void Paint(HWND window, EditState& s) {
  const DWORD style = StyleOf(window);
  const bool enabled = IsWindowEnabled(window) != FALSE;
  // A read-only or disabled edit takes the colours of a static.
  const UINT colors = enabled && (style & ES_READONLY) == 0 ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
  ControlPaint paint(window, s.font, colors);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const RECT& r = paint.client();
  FillRect(dc, &r, paint.background());
  WString text = TextOf(window);
  // Masks the copy only. The selection is measured on the masked text below, so its width matches
  // what is drawn.
  if (s.passwordChar != 0) text.assign(text.size(), s.passwordChar);
  RECT area{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  // Without DT_NOPREFIX an "&" in the text would turn into an underline.
  UINT format = DT_NOPREFIX | DT_EXPANDTABS;
  if ((style & ES_MULTILINE) == 0) format |= DT_SINGLELINE;
  if ((style & ES_MULTILINE) != 0 && (style & ES_AUTOHSCROLL) == 0) format |= DT_WORDBREAK;
  // The alignment styles are values of the two lowest bits, so they are compared after masking and
  // not tested as separate flags.
  if ((style & 3) == ES_CENTER) format |= DT_CENTER;
  if ((style & 3) == ES_RIGHT) format |= DT_RIGHT;
  DrawLabel(dc, text.c_str(), static_cast<int>(text.size()), area, format, enabled);
  ClampSelection(window, s);
  if (s.focused && s.selEnd > s.selStart && (format & DT_SINGLELINE) != 0) {
    // The selection shows inverted over the text.
    SIZE before{}, upto{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(s.selStart), &before);
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(s.selEnd), &upto);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const RECT selected{area.left + before.cx, area.top, area.left + upto.cx, area.top + tm.tmHeight};
    InvertRect(dc, &selected);
  }
}

LRESULT CALLBACK EditProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is made with the first message that arrives, so every case below can count on it.
  EditState& s = StateOf<EditState>(window);
  LRESULT common = 0;
  if (HandleCommonMessage(window, s, msg, wParam, lParam, &common)) return common;
  switch (msg) {
    case WM_NCCREATE: {
      const LRESULT r = DefWindowProcW(window, msg, wParam, lParam);
      if ((StyleOf(window) & ES_PASSWORD) != 0) s.passwordChar = u'*';
      // Passing on the default answer matters, since FALSE from WM_NCCREATE stops the window's
      // creation.
      return r;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // A multi-line edit asks for all keys, including Tab. When the dialog passes the message in
      // question, the block below can withdraw that for Enter and Escape.
      if ((StyleOf(window) & ES_MULTILINE) != 0) code |= DLGC_WANTALLKEYS;
      if (lParam != 0) {
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        // Enter and Escape stay with the dialog unless the edit keeps returns.
        if (m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE) &&
            (StyleOf(window) & ES_WANTRETURN) == 0) {
          code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
        }
      }
      return code;
    }
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProcW(window, msg, wParam, lParam);
      s.selStart = s.selEnd = 0;
      // Clearing the flag is enough to discard the undo level, as EM_UNDO checks it before reading
      // the saved text.
      s.canUndo = false;
      s.typing = false;
      s.modified = false;
      InvalidateRect(window, nullptr, TRUE);
      Changed(window);
      return r;
    }
    case WM_CHAR:
      TypeChar(window, s, static_cast<WCHAR>(wParam));
      return 0;
    case WM_KEYDOWN: {
      ClampSelection(window, s);
      const std::size_t n = TextOf(window).size();
      s.typing = false;
      switch (wParam) {
        case VK_DELETE:
          if ((StyleOf(window) & ES_READONLY) != 0) return 0;
          if (s.selStart == s.selEnd) {
            // At the end of the text there is nothing to delete. Elsewhere Delete selects the unit
            // after the caret and removes it like any selection.
            if (s.selEnd >= n) return 0;
            ++s.selEnd;
          }
          ReplaceSelection(window, s, WString(), true, false);
          return 0;
        case VK_LEFT:
          s.selStart = s.selEnd = s.selStart > 0 ? s.selStart - 1 : 0;
          return 0;
        case VK_RIGHT:
          s.selStart = s.selEnd = std::min(s.selEnd + 1, n);
          return 0;
        case VK_HOME:
          s.selStart = s.selEnd = 0;
          return 0;
        case VK_END:
          s.selStart = s.selEnd = n;
          return 0;
        default:
          return DefWindowProcW(window, msg, wParam, lParam);
      }
    }
    case WM_LBUTTONDOWN:
      SetFocus(window);
      return 0;
    case WM_SETFOCUS:
      s.focused = true;
      // Paint shows the selection only with the focus, so gaining or losing it needs a repaint. No
      // erase is asked for, because Paint fills the whole client area.
      InvalidateRect(window, nullptr, FALSE);
      NotifyParent(window, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      s.typing = false;
      InvalidateRect(window, nullptr, FALSE);
      NotifyParent(window, EN_KILLFOCUS);
      return 0;
    case EM_GETSEL: {
      ClampSelection(window, s);
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s.selStart);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(s.selEnd);
      // The pointers get the full offsets, but the result has 16 bits for each. Capping keeps a
      // large offset from wrapping: 70000 would otherwise read as 4464.
      return MAKELONG(std::min<std::size_t>(s.selStart, 0xFFFF), std::min<std::size_t>(s.selEnd, 0xFFFF));
    }
    case EM_SETSEL: {
      const std::size_t n = TextOf(window).size();
      const auto start = static_cast<INT_PTR>(wParam);
      const auto end = static_cast<INT_PTR>(lParam);
      s.typing = false;
      if (start == -1) {
        s.selStart = s.selEnd;  // no selection; the caret stays
        return 0;
      }
      s.selStart = start < 0 ? n : std::min<std::size_t>(static_cast<std::size_t>(start), n);
      // A negative end means the end of the text, so 0 and -1 select everything. Reversed offsets
      // are swapped below: 5 and 2 select 2 to 5.
      s.selEnd = end < 0 ? n : std::min<std::size_t>(static_cast<std::size_t>(end), n);
      if (s.selStart > s.selEnd) std::swap(s.selStart, s.selEnd);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL: {
      if (lParam == 0) return 0;
      WString insert(reinterpret_cast<LPCWSTR>(lParam));
      ClampSelection(window, s);
      // What does not fit under the limit is dropped.
      const std::size_t keep = TextOf(window).size() - (s.selEnd - s.selStart);
      if (keep + insert.size() > s.limit) {
        // With a limit of 10 and 8 units kept, an insert of 5 is cut to 2. The text may already be
        // longer than the limit, for instance after the limit was lowered; the test then gives 0
        // instead of a wrapped subtraction.
        insert.resize(s.limit > keep ? s.limit - keep : 0);
        NotifyParent(window, EN_MAXTEXT);
      }
      s.typing = false;
      ReplaceSelection(window, s, insert, wParam != 0, false);
      return 0;
    }
    case EM_LIMITTEXT:
      // Only later insertions are measured against the new limit; text already present is not cut.
      s.limit = wParam == 0 ? kLargestLimit : static_cast<std::size_t>(wParam);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s.limit);
    case EM_CANUNDO:
      return s.canUndo ? TRUE : FALSE;
    case EM_UNDO: {
      if (!s.canUndo) return FALSE;
      // Undo swaps, so a second undo redoes.
      WString current = TextOf(window);
      const std::size_t start = s.selStart;
      const std::size_t end = s.selEnd;
      SetStoredWindowText(window, s.undoText);
      s.selStart = s.undoStart;
      s.selEnd = s.undoEnd;
      // The saved text and the current one change places and `canUndo` stays set. Undoing "abc" to
      // "ab" leaves "abc" here for the next EM_UNDO.
      s.undoText = std::move(current);
      s.undoStart = start;
      s.undoEnd = end;
      s.typing = false;
      s.modified = true;
      InvalidateRect(window, nullptr, TRUE);
      Changed(window);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      s.canUndo = false;
      s.typing = false;
      s.undoText.clear();
      return 0;
    case EM_GETMODIFY:
      return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      s.modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      const DWORD style = StyleOf(window);
      // Read-only mode is kept in the window style alone, where TypeChar, the Delete key and Paint
      // look it up each time. The repaint is needed because the colours change with it.
      SetWindowLongW(window, GWL_STYLE,
                     static_cast<LONG>(wParam != 0 ? style | ES_READONLY : style & ~ES_READONLY));
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      s.passwordChar = static_cast<WCHAR>(wParam);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return s.passwordChar;
    case EM_GETLINECOUNT: {
      if ((StyleOf(window) & ES_MULTILINE) == 0) return 1;
      const WString text = TextOf(window);
      // Counts line breaks plus one, so "a\r\nb\r\n" has 3 lines, the last one empty.
      return 1 + static_cast<LRESULT>(std::count(text.begin(), text.end(), u'\n'));
    }
    case EM_LINEINDEX: {
      const WString text = TextOf(window);
      if (static_cast<INT_PTR>(wParam) == -1) {
        ClampSelection(window, s);
        // -1 asks for the line of the selection's start. The search begins one unit before it, so
        // a "\n" right at the caret still belongs to the caret's line. In "ab\r\ncd" with the
        // caret at 5 it finds 3 and answers 4.
        std::size_t start = text.rfind(u'\n', s.selStart == 0 ? WString::npos : s.selStart - 1);
        return start == WString::npos || s.selStart == 0 ? 0 : static_cast<LRESULT>(start + 1);
      }
      const std::size_t start = LineStart(text, wParam);
      return start == WString::npos ? -1 : static_cast<LRESULT>(start);
    }
    case EM_LINELENGTH: {
      const WString text = TextOf(window);
      // `wParam` is a character offset, not a line number; any offset within the line gives the
      // length of the whole line. Offset 5 in "ab\r\ncd" leads to the line starting at 4, with
      // length 2.
      const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(wParam), text.size());
      const std::size_t start = text.rfind(u'\n', at == 0 ? 0 : at - 1);
      const std::size_t lineStart = start == WString::npos || at == 0 ? 0 : start + 1;
      return static_cast<LRESULT>(LineLength(text, lineStart));
    }
    case EM_LINEFROMCHAR: {
      const WString text = TextOf(window);
      ClampSelection(window, s);
      const std::size_t at =
          static_cast<INT_PTR>(wParam) == -1 ? s.selStart : std::min<std::size_t>(wParam, text.size());
      return static_cast<LRESULT>(
          std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), u'\n'));
    }
    case EM_GETLINE: {
      auto* buffer = reinterpret_cast<WCHAR*>(lParam);
      if (buffer == nullptr) return 0;
      // The caller puts the buffer's capacity in its first WORD, which must be read before the
      // copy overwrites it.
      const WORD max = static_cast<WORD>(buffer[0]);
      const WString text = TextOf(window);
      const std::size_t start = LineStart(text, wParam);
      if (start == WString::npos) return 0;
      const std::size_t n = std::min<std::size_t>(LineLength(text, start), max);
      // No terminating null is written; the caller has to use the returned count.
      std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(start), n, buffer);
      return static_cast<LRESULT>(n);
    }
    case EM_SCROLLCARET:
    case EM_SETMARGINS:
    case EM_SETRECT:
      return 0;
    case EM_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r != nullptr) GetClientRect(window, r);
      return 0;
    }
    case EM_GETFIRSTVISIBLELINE:
      // Paint draws from the start of the text, so nothing is ever scrolled out at the top.
      return 0;
    case WM_PAINT:
      Paint(window, s);
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase as done, since Paint fills the background itself; a separate erase would
      // flicker.
      return 1;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

// The constructor runs during static initialisation. Everything in this file has internal linkage,
// so no other code can refer to it; in a static library the linker must be told to keep the object
// file, or the class goes missing.
const SystemClassRegistrar editClass{{TEXT("Edit"), EditProc, CS_DBLCLKS | CS_PARENTDC, 0, 0x0081}};

}  // namespace
}  // namespace platform::user::controls
