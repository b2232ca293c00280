// The tooltip windows of a sheet, made in the driver's manifest context so
// that they are the common controls the driver was built for.
#include <windows.h>

#include <commctrl.h>

#include "page_engine/window_helpers.h"
#include "page_engine/window_lifecycle.h"
#include "utilities.h"

HWND CTL_CreateTooltipWindow(HWND hOwner, INT nMaxWidth) {
  HWND tooltip = nullptr;
  {
    ManifestContextScope scope;
    tooltip = CreateWindowExW(0, TEXT("tooltips_class32"), nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, hOwner, nullptr, UTIL_ResourceModule(), nullptr);
  }
  if (tooltip != nullptr && nMaxWidth != 0) SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, nMaxWidth);
  return tooltip;
}

INT CTL_MeasureListEntry(HWND hWindow, INT) {
  constexpr INT kEntryHeight = 15;
  HDC dc = GetDC(hWindow);
  if (dc == nullptr) return kEntryHeight;
  const INT height = PG_ScaleToDpi(dc, kEntryHeight, LOGPIXELSY);
  ReleaseDC(hWindow, dc);
  return height;
}
