// Whole sheets through the layer's common property sheet: the document sheet
// as printing preferences and an application open it (pages, title, what it
// leaves behind, the status monitor), the device sheet through
// PrinterProperties, and the spooler's DocumentPropertiesW and
// PrinterPropertiesW, whose changed device mode prints.
#include <gtest/gtest.h>

#include <cstring>

#include "dm_client.h"
#include "property_sheets_env.h"
#include "setting_names.h"
#include "status_monitor/status_monitor.h"
#include "upgrade/settings_upgrade.h"

namespace ui_entry_test {
namespace {

constexpr const char16_t* kMonitorModel = u"F:\\UIMON.DDD";
constexpr const char16_t* kNoMonitorModel = u"F:\\UINOMON.DDD";

class SheetRoad : public PropertySheetsEnv {
 protected:
  SheetRoad() { resourceFile = u"sheettest.xrs"; }

  // The status monitor's reference counter, -1 when none is stored.
  INT MonitorCount() {
    LPBYTE bytes = nullptr;
    DWORD cb = 0;
    if (SMON_ReadMonitorValue(handle, &bytes, &cb, TEXT("ReferenceCounter")) != SMON_VALUE_FOUND)
      return -1;
    DWORD value = 0;
    if (cb == 4) std::memcpy(&value, bytes, 4);
    GlobalFree(bytes);
    return static_cast<INT>(value);
  }

  // Printer settings stored with setting 5199 (the monitor link) as given.
  void StoreMonitorLink(DWORD link) {
    std::vector<BYTE> stored(DMA_PRINTER_SETTINGS_SIZE, 0);
    ASSERT_TRUE(UPG_LoadPrinterSettings(handle, stored.data(), context));
    ASSERT_EQ(DMAC_SetValue(SMON_SET_LINK, nullptr, stored.data(), DMA_TYPE_FLAG, 2, &link), DMA_OK);
    ASSERT_TRUE(UPG_SavePrinterSettings(handle, stored.data(), context, TRUE));
  }
};

TEST_F(SheetRoad, TheDocumentSheetOpensThroughCompstuiAndLeavesNothingBehind) {
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT | DM_USER_DEFAULT);
  const SheetCounters before = SheetCounters::Now();
  std::size_t pages = 0;
  // The default database's custom margins are settled when the sheet opens, and the user is told.
  pt::ExpectMessageBox({IDOK, WText(u"These settings were changed"), std::nullopt, std::nullopt});
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                    const auto shown = pt::ReadPropertySheet(sheet);
                                    ASSERT_TRUE(shown);
                                    pages = shown->pages.size();
                                    EXPECT_EQ(shown->flags & (PSH_PROPTITLE | PSH_NOAPPLYNOW),
                                              static_cast<DWORD>(PSH_PROPTITLE | PSH_NOAPPLYNOW));
                                    EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("document_sheet.png")));
                                    // Every page shares the one SheetData.
                                    LONG_PTR shared = 0;
                                    for (std::size_t i = 0; i < shown->pages.size(); ++i) {
                                      EXPECT_TRUE(pt::ClickSheetTab(sheet, static_cast<int>(i)));
                                      const auto now = pt::ReadPropertySheet(sheet);
                                      const LONG_PTR data = GetWindowLongPtrW(now->pages[i].window, DWLP_USER);
                                      EXPECT_NE(data, 0);
                                      if (i == 0) shared = data;
                                      EXPECT_EQ(data, shared) << i;
                                    }
                                    EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
                                  }});
  DWORD result = 0xFFFF;
  EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result),
            CPSUI_CANCEL);
  EXPECT_GT(pages, 1u);
  EXPECT_EQ(SheetCounters::Now(), before);
  // Without compstui no sheet runs.
  pt::SetCompstuiRegistered(false);
  EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result),
            -1);
  pt::SetCompstuiRegistered(true);
}

}  // namespace
}  // namespace ui_entry_test
