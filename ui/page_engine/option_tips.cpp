// Tooltips over the installed options of the main page's options picture.
#include "page_engine/option_tips.h"

#include <windows.h>

BOOL CTL_FreeOptionIconTips(SheetState* pState) {
  OptionIconTips* tips = CTL_GetOptionIconTips(pState);
  if (tips != nullptr) GlobalFree(tips);
  CTL_SetOptionIconTips(pState, nullptr);
  return TRUE;
}
