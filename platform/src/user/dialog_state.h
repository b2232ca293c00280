// What the dialog manager keeps per dialog window: the DWLP_ slots, the font
// and its base units, the remembered focus and the modal result.
#pragma once

#include <windows.h>

#include <functional>

namespace platform::user {

struct DialogState {
  LRESULT msgResult = 0;
  DLGPROC proc = nullptr;
  LONG_PTR user = 0;

  HFONT font = nullptr;
  bool ownsFont = false;  // made from the template; deleted with the dialog
  SIZE baseUnits{0, 0};
  HWND savedFocus = nullptr;
  WORD defaultId = IDOK;

  UINT templateId = 0;  // resource id, 0 for an in-memory or named template
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;

  // Sees the messages of the dialog's tree before the dialog keys do (a
  // property sheet's Ctrl+Tab); true when it took the message.
  std::function<bool(const MSG&)> keyFilter;

  // The DWLP_ slots by byte offset; false for any other offset.
  bool Read(int index, LONG_PTR* value) const {
    switch (index) {
      case DWLP_MSGRESULT:
        *value = msgResult;
        return true;
      case DWLP_DLGPROC:
        *value = reinterpret_cast<LONG_PTR>(proc);
        return true;
      case DWLP_USER:
        *value = user;
        return true;
      default:
        return false;
    }
  }
  bool Write(int index, LONG_PTR value, LONG_PTR* old) {
    if (!Read(index, old)) return false;
    switch (index) {
      case DWLP_MSGRESULT:
        msgResult = value;
        break;
      case DWLP_DLGPROC:
        proc = reinterpret_cast<DLGPROC>(value);
        break;
      default:
        user = value;
        break;
    }
    return true;
  }
};

}  // namespace platform::user
