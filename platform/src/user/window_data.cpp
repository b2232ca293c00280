// Window data: styles, procedure, identifiers and the extra bytes.
#include <windows.h>

#include <cstring>
#include <string>

#include "dialog_state.h"
#include "window_registry.h"

using namespace platform::user;

// Reads and writes the per-window values that callers address by index, and keeps each window's
// named properties. Reading and writing resolve an index in the same order: the fixed fields, then
// the dialog state if the window has one, then the extra bytes, and otherwise ERROR_INVALID_INDEX.
// An index the dialog accepts therefore never reaches the extra bytes, and the two functions must
// keep this order alike. Properties sit in a list searched from the front by the key that
// PropertyKey makes.
extern "C" LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index) {
  WindowPtr w = LookupWindow(window);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      // The cast to LONG keeps the sign when widened: a style of 0x80000000 reads as -2147483648,
      // also where LONG_PTR has 64 bits.
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      // One index serves both relations; the owner is reported only when there is no parent.
      return reinterpret_cast<LONG_PTR>(w->parent != nullptr ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWLP_USERDATA:
      return w->userData;
    default:
      break;
  }
  if (w->dialog) {
    LONG_PTR value = 0;
    if (w->dialog->Read(index, &value)) return value;
  }
  if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v = 0;
    std::memcpy(&v, w->extra.data() + index, sizeof(v));
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  WindowPtr w = LookupWindow(window);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      const bool ex = index == GWL_EXSTYLE;
      DWORD& field = ex ? w->exStyle : w->style;
      old = static_cast<LONG>(field);
      // Has the layout of STYLESTRUCT, old style first, because the handlers of both messages
      // receive its address.
      struct {
        DWORD oldStyle;
        DWORD newStyle;
      } change{field, static_cast<DWORD>(value)};
      SendMessageW(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
      // Taken from the structure and not from value, since the WM_STYLECHANGING handler may have
      // altered the new style. It is stored before WM_STYLECHANGED goes out, so that handler
      // already reads the new style from the window.
      field = change.newStyle;
      SendMessageW(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
      return old;
    }
    case GWLP_WNDPROC:
      // The previous procedure is handed back so that a subclassing caller can pass messages on to
      // it.
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(w->owner);
      if (w->parent == nullptr) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    default:
      break;
  }
  // An old value of 0 is a valid answer from here on, so the error is cleared to let callers tell
  // it from the failure at the end.
  SetLastError(0);
  if (w->dialog && w->dialog->Write(index, value, &old)) return old;
  if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    // The old bytes must be saved before the next line overwrites them.
    std::memcpy(&old, w->extra.data() + index, sizeof(old));
    std::memcpy(w->extra.data() + index, &value, sizeof(value));
    return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Keeps only the low 32 bits, so pointer-sized values need the Ptr form on 64-bit platforms.
extern "C" LONG WINAPI GetWindowLongW(HWND window, int index) {
  return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

extern "C" LONG WINAPI SetWindowLongW(HWND window, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

// ---- window properties ---------------------------------------------------------
// Names compare as atoms do, without regard to case; an atom given in the low
// word of the pointer is kept as "#<atom>".

namespace {

// Makes the key under which a property is stored: "Icon" becomes "ICON" and the atom 49200 becomes
// "#49200", the same key as that text given as a string. Only a to z are folded; other letters
// must match exactly. A null name would pass as atom 0, so the callers refuse it first.
WString PropertyKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    WString key{u'#'};
    for (char c : std::to_string(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name))))
      key.push_back(static_cast<WCHAR>(c));
    return key;
  }
  WString key;
  for (LPCWSTR p = name; *p != 0; ++p)
    key.push_back(*p >= u'a' && *p <= u'z' ? static_cast<WCHAR>(*p - u'a' + u'A') : *p);
  return key;
}

}  // namespace

extern "C" BOOL WINAPI SetPropW(HWND window, LPCWSTR name, HANDLE data) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const WString key = PropertyKey(name);
  for (auto& property : w->properties) {
    // Replacing the value in place keeps one entry per key, which is why RemovePropW can stop at
    // its first match.
    if (property.first == key) {
      property.second = data;
      return TRUE;
    }
  }
  w->properties.emplace_back(key, data);
  return TRUE;
}

extern "C" HANDLE WINAPI GetPropW(HWND window, LPCWSTR name) {
  WindowPtr w = LookupWindow(window);
  if (!w || name == nullptr) return nullptr;
  const WString key = PropertyKey(name);
  for (const auto& property : w->properties)
    if (property.first == key) return property.second;
  // A missing property and one stored with a null handle give the same answer.
  return nullptr;
}

extern "C" HANDLE WINAPI RemovePropW(HWND window, LPCWSTR name) {
  WindowPtr w = LookupWindow(window);
  if (!w || name == nullptr) return nullptr;
  const WString key = PropertyKey(name);
  for (auto it = w->properties.begin(); it != w->properties.end(); ++it) {
    if (it->first == key) {
      // Saved before the erase, which destroys the entry; the handle itself is not closed but goes
      // back to the caller.
      HANDLE data = it->second;
      w->properties.erase(it);
      return data;
    }
  }
  return nullptr;
}
