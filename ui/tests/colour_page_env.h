// What the colour page's tests share: the item fixture's real data manager
// over the colour fixture model (COLOURPG: the default database with the
// colour settings added), the pages in the driver's own templates, and the
// items and pixels the tests look at.
#pragma once

#include <platform/testing_comctl.h>
#include <platform/testing_user.h>

#include "item_kinds_env.h"
#include "page_engine/item_bindings.h"
#include "pages/colour_page.h"
#include "pages/colour_profiles.h"

namespace colour_page_env {

using namespace item_kinds_env;

inline constexpr UINT kWarning = MB_OK | MB_ICONWARNING;

// The pages of the nested sheet, each opened alone as its own sheet.
inline const WndInfoEntry kAdjustmentsEntry = {11, &CLRP_AdjustmentsInfo, &CLRP_NestedPages[0]};
inline const WndInfoEntry kLevelsEntry = {26, &CLRP_LevelsInfo, &CLRP_NestedPages[1]};
inline const WndInfoEntry kProfilesEntry = {27, &CPROF_WindowInfo, &CLRP_NestedPages[2]};

// The item of a control in a descriptor; null when it has none.
inline const CtrlInfo* ItemOf(const WndInfo& info, INT nControlId) {
  for (WORD i = 0; i < info.cItems; ++i)
    if (info.pItems[i].nControlId == nControlId) return &info.pItems[i];
  return nullptr;
}

// The setting an item of the page shows now (0 for none).
inline WORD BoundSetting(HWND page, const WndInfo& info, INT nControlId) {
  const CtrlInfo* item = ItemOf(info, nControlId);
  return item != nullptr ? static_cast<WORD>(PG_GetItemCurrentValue(page, item) & 0xFFFF) : 0;
}

inline bool Visible(HWND page, INT id) {
  return IsWindowVisible(GetDlgItem(page, id)) != FALSE;
}

inline bool Enabled(HWND page, INT id) {
  return IsWindowEnabled(GetDlgItem(page, id)) != FALSE;
}

class ColourPageEnv : public ItemKindsEnv {
 protected:
  void SetUp() override {
    driverTemplates = true;
    databasePath = u"F:\\COLOURPG.DDD";
    ItemKindsEnv::SetUp();
  }

  // Writes a number into the open sheet's current settings, as the page
  // would.
  void SetCurrent(WORD wId, DWORD dwValue) {
    ASSERT_NE(sheet, nullptr);
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    LPVOID current = sheet->current.pSettings;
    LPVOID currentPrinter = sheet->current.pPrinterSettings;
    ASSERT_EQ(DMAC_GetValue(wId, current, currentPrinter, &type, &size, &value), DMA_OK);
    value = dwValue;
    ASSERT_EQ(DMAC_SetValue(wId, current, currentPrinter, type, size, &value), DMA_OK);
  }

  // Window 3 in its colour (variant 0) or monochrome (1) layout, with the
  // catalogue's record of that layout.
  static const WndInfoEntry* ColourPage(INT nVariant) {
    static const WndInfoEntry colour = {3, &CLRP_PageInfo, PG_GetWindowRecord(3, PG_VARIANT_DEFAULT)};
    static const WndInfoEntry mono = {3, &CLRP_PageInfoMono, PG_GetWindowRecord(3, PG_COLOR_PAGE_MONO)};
    return nVariant == PG_COLOR_PAGE_MONO ? &mono : &colour;
  }
};

}  // namespace colour_page_env
