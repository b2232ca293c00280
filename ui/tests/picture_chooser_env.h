// What the picture-chooser tests share: the real data manager over the
// default database (or its copy whose first capability word has 0x80000000,
// the "wide" model), a SheetState over it, and a property sheet of one page
// of template 60300 (picturetest.xrs: every picture control of the choosers
// and the four setting icons) opened as any window number, played by the test.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_user.h>
#include <winspool.h>

#include <functional>
#include <string>

#include "dm_client.h"
#include "driver_env.h"
#include "item_table.h"
#include "model_db/model_queries.h"
#include "one_page_sheet.h"
#include "one_printer.h"
#include "page_engine/item_bindings.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/slot_table.h"
#include "utilities.h"

namespace picture_chooser_env {

using driver_env::W;
using driver_env::WText;
namespace pt = platform::testing;

constexpr INT kTemplate = 60300;

// The dispatch stub of a fixture page opened as window N.
template <INT N>
INT_PTR CALLBACK PageStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, N, PG_TYPE_PAGE, nullptr, 0);
}

inline std::string PicturePath(const char* name) {
  return std::string(KEST_UI_PICTURES) + "/" + name;
}

// The bitmap or icon number a pixel codes: picturetest.xrs holds the resource
// file's pictures marked (picturegen --mark), each top-left pixel
// RGB(number >> 8, number & 0xFF, 0xA5); -1 for any other colour.
inline INT PictureNumberOf(COLORREF pixel) {
  if (pixel == CLR_INVALID || GetBValue(pixel) != 0xA5) return -1;
  return (GetRValue(pixel) << 8) | GetGValue(pixel);
}

class PictureChooserEnv : public driver_env::DriverEnv {
 protected:
  HANDLE hPrinter = nullptr;
  ModelContext* model = nullptr;
  SheetState state{};
  SheetData* sheet = nullptr;
  // The model whose first capability word has 0x80000000; set before SetUp.
  bool wideModel = false;

  void SetUp() override {
    resourceFile = u"picturetest.xrs";
    DriverEnv::SetUp();
    pt::MapDrive('F', KEST_CHOOSER_FIXTURES);
    pt::ResetRegistry();
    pt::ResetMessageBoxes();
    LoadDataManager();
    hPrinter = kest_test::OpenOnePrinter(W(u"ZQ Picture Printer"),
                                         wideModel ? W(u"F:\\CHOOWIDE.DDD") : W(u"F:\\CHOOSERS.DDD"), {},
                                         PRINTER_ALL_ACCESS);
    ASSERT_NE(hPrinter, nullptr);
    model = DDD_OpenModelContext(hPrinter);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(ITEM_BuildDefaults(model, settings.data(), printer.data(), W(u"ZQ Picture Printer")), 0);
    ASSERT_NE(UTIL_ResourceModule(), nullptr);
    state.hPrinter = hPrinter;
    state.pModelContext = model;
    state.dwPermission = 1;
    state.nSheetKind = PG_SHEET_DEVICE;
    ASSERT_TRUE(PG_LoadModelFeatures(&state, model->main));
  }

  void TearDown() override {
    pt::ResetMessageBoxes();
    PG_FreePageTitles(&state);
    if (model != nullptr) DDD_CloseModelContext(model);
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    DriverEnv::TearDown();
  }

  // Writes a number into a setting of the open sheet's current settings, in
  // the setting's own type.
  void SetCurrent(WORD wId, DWORD dwValue) {
    ASSERT_NE(sheet, nullptr);
    WORD type = 0;
    INT size = 0;
    ULONG_PTR old = 0;
    ASSERT_EQ(DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &old), 0)
        << wId;
    ULONG_PTR value = dwValue;
    ASSERT_EQ(DMAC_SetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, type, size, &value), 0)
        << wId;
  }

  // The item of a control in the open page.
  static const CtrlInfo* ItemOf(HWND page, INT nWindow, INT nControlId) {
    return PG_FindItemByControlId(page, nWindow, nControlId);
  }

  // The page's bindings read again from the current settings, as a refresh
  // reads them.
  static void ReloadBindings(HWND page, INT nWindow) {
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, page, GetParent(page), nWindow, PG_MSG_REFRESH, PG_TYPE_PAGE));
    const CtrlInfo* items = nullptr;
    INT count = 0;
    ASSERT_TRUE(PG_GetSlotItemTable(page, nWindow, &items, &count));
    EXPECT_TRUE(PG_LoadBindingValues(&context, items, count));
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
  }

  // Opens a sheet of the one page `entry` over the test's settings; `act`
  // gets the page window; the sheet is then cancelled.
  void RunPage(const WndInfoEntry* entry, const std::function<void(HWND page)>& act) {
    one_page_sheet::Run(&state, &sheet, settings.data(), printer.data(), entry, W(u"ZQ Picture Printer Properties"),
                        [&](HWND, HWND page) { act(page); });
  }
};

}  // namespace picture_chooser_env
