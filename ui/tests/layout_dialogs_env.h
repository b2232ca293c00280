// What the layout dialogs' tests share: the real data manager over the
// defaults of a layout fixture model (LAYK4 by default: device kind 4; LAYK1
// device kind 1; LAYNO34 without a paper array), a SheetState over it, the
// host page (template 60400 of layouttest.xrs) opened as a property sheet of
// one page, the driver's dialogs opened over the test's settings, and the
// number a painted picture codes in its top-left pixel.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_comctl.h>
#include <platform/testing_user.h>
#include <winspool.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dm_client.h"
#include "driver_env.h"
#include "item_table.h"
#include "model_db/model_queries.h"
#include "one_page_sheet.h"
#include "one_printer.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/slot_table.h"
#include "paper/paper_list.h"
#include "utilities.h"

namespace layout_dialogs_env {

using driver_env::W;
using driver_env::WText;
namespace pt = platform::testing;

constexpr INT kHostTemplate = 60400;
// Buttons of the host page.
enum : INT { kOpen10 = 3001, kOpen16 = 3002, kOpen20 = 3003, kOpen21 = 3004, kOpen29 = 3005 };

inline std::string PicturePath(const char* name) {
  return std::string(KEST_UI_PICTURES) + "/" + name;
}

// The bitmap or icon number a pixel codes: layouttest.xrs holds the resource
// file's pictures marked (picturegen --mark), each top-left pixel
// RGB(number >> 8, number & 0xFF, 0xA5); -1 for any other colour.
inline INT PictureNumberOf(COLORREF pixel) {
  if (pixel == CLR_INVALID || GetBValue(pixel) != 0xA5) return -1;
  return (GetRValue(pixel) << 8) | GetGValue(pixel);
}

// The dispatch stub of the host page opened as window N.
template <INT N>
INT_PTR CALLBACK HostStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, N, PG_TYPE_PAGE, nullptr, 0);
}

class LayoutDialogsEnv : public driver_env::DriverEnv {
 protected:
  HANDLE hPrinter = nullptr;
  ModelContext* model = nullptr;
  SheetState state{};
  SheetData* sheet = nullptr;
  SheetData* dialogData = nullptr;
  // The fixture model; set before SetUp.
  const char16_t* databasePath = u"F:\\LAYK4.DDD";

  void SetUp() override {
    resourceFile = u"layouttest.xrs";
    DriverEnv::SetUp();
    pt::MapDrive('F', KEST_LAYOUT_FIXTURES);
    pt::ResetRegistry();
    pt::ResetMessageBoxes();
    LoadDataManager();
    hPrinter = kest_test::OpenOnePrinter(W(u"ZQ Layout Printer"), W(databasePath), {}, PRINTER_ALL_ACCESS);
    ASSERT_NE(hPrinter, nullptr);
    model = DDD_OpenModelContext(hPrinter);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(ITEM_BuildDefaults(model, settings.data(), printer.data(), W(u"ZQ Layout Printer")), 0);
    ASSERT_NE(PAPER_BuildPaperList(hPrinter, model, printer.data()), 0);
    ASSERT_NE(UTIL_ResourceModule(), nullptr);
    state.hPrinter = hPrinter;
    state.pModelContext = model;
    state.dwPermission = 1;
    state.nSheetKind = PG_SHEET_DEVICE;
    ASSERT_TRUE(PG_LoadModelFeatures(&state, model->main));
  }

  void TearDown() override {
    FreeDialog();
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "a scripted box was not shown";
    pt::ResetMessageBoxes();
    PG_FreePageTitles(&state);
    if (model != nullptr) DDD_CloseModelContext(model);
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    DriverEnv::TearDown();
  }

  void FreeDialog() {
    if (dialogData != nullptr) PG_FreeSheetData(&dialogData);
    if (sheet == dialogData) sheet = nullptr;
    if (state.pSlotTable != nullptr && sheet == nullptr) {
      PG_FreeSlotTable(state.pSlotTable);
      state.pSlotTable = nullptr;
    }
  }

  // Writes a number into a setting of the open sheet's current settings, in
  // the setting's own type.
  void SetCurrent(WORD wId, DWORD dwValue) {
    ASSERT_NE(sheet, nullptr);
    WORD type = 0;
    INT size = 0;
    ULONG_PTR old = 0;
    ASSERT_EQ(
        DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &old), 0)
        << wId;
    ULONG_PTR value = dwValue;
    ASSERT_EQ(
        DMAC_SetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, type, size, &value), 0)
        << wId;
  }

  // A setting of the open sheet's current settings.
  INT Current(WORD wId) {
    EXPECT_NE(sheet, nullptr);
    if (sheet == nullptr) return 0;
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(
        DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &value),
        DMA_OK)
        << wId;
    return static_cast<INT>(value);
  }

  // Window nWindow's refresh as the engine runs it after a change of the
  // settings `ids`: bindings read again, every item told with the ids in its
  // context's buffer; then the window painted.
  static void Refresh(HWND window, INT nWindow, SHORT nType, std::initializer_list<WORD> ids) {
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, window, GetParent(window), nWindow, PG_MSG_REFRESH, nType));
    auto* buffer = static_cast<WORD*>(GlobalAlloc(GPTR, sizeof(WORD) * (ids.size() + 1)));
    ASSERT_NE(buffer, nullptr);
    INT i = 0;
    for (WORD id : ids) buffer[i++] = id;
    context.pwBuffer = buffer;
    EXPECT_TRUE(PG_RefreshWindowItems(&context, buffer));
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }

  // The number the control's top-left pixel codes; -1 for no picture.
  static INT PaintedNumber(HWND window, INT nControlId, INT x = 0, INT y = 0) {
    HWND control = GetDlgItem(window, nControlId);
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
    return PictureNumberOf(pt::WindowPixel(control, x, y));
  }

  // Opens a sheet of the one page `entry` over the test's settings, with a
  // slot for each window the page's record can open, as the sheet entry
  // points give it; `act` gets the page window; the sheet is then cancelled.
  void RunPage(const WndInfoEntry* entry, const std::function<void(HWND page)>& act) {
    SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
    sheet = PG_CreateSheetData(nullptr, &state, &opened, nullptr);
    ASSERT_NE(sheet, nullptr);
    std::vector<const WndInfoEntry*> slots = {entry};
    if (entry->pRecord != nullptr)
      for (WORD i = 0; i < entry->pRecord->cSubWindows; ++i) slots.push_back(entry->pRecord->ppSubWindows[i]);
    state.pSlotTable = PG_CreateSlotTable(slots.data(), static_cast<INT>(slots.size()));
    INT pageCount = 0;
    PROPSHEETPAGEW* pages = PG_BuildPropSheetPages(slots.data(), &state, 1, &pageCount);
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pageCount, 1);
    pages[0].hInstance = UTIL_ResourceModule();
    pages[0].lParam = reinterpret_cast<LPARAM>(sheet);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hInstance = UTIL_ResourceModule();
    header.pszCaption = W(u"ZQ Layout Printer Properties");
    header.nPages = 1;
    header.ppsp = pages;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND s) {
                                      const auto shown = pt::ReadPropertySheet(s);
                                      ASSERT_TRUE(shown);
                                      ASSERT_EQ(shown->pages.size(), 1u);
                                      act(shown->pages[0].window);
                                      if (pt::ReadPropertySheet(s))
                                        pt::ClickSheetButton(s, pt::SheetButton::kCancel);
                                    }});
    PropertySheetW(&header);
    EXPECT_EQ(pt::PendingModals(), 0u);
    pt::ResetModals();
    GlobalFree(pages);
    PG_FreePageTitles(&state);
    PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
    PG_FreeSheetData(&sheet);
  }

  // Opens dialog nWindow of the catalogue over the test's settings; `act`
  // plays the user and the dialog is cancelled when `act` left it open. The
  // dialog's answer; its settings stay readable (Current) until the next run.
  INT_PTR RunDialog(INT nWindow, const std::function<void(HWND dialog)>& act) {
    FreeDialog();
    const WndInfoEntry* list[] = {PG_GetWindowEntry(nWindow, PG_VARIANT_DEFAULT)};
    state.pSlotTable = PG_CreateSlotTable(list, 1);
    EXPECT_NE(state.pSlotTable, nullptr);
    SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
    dialogData = PG_CreateSheetData(nullptr, &state, &opened, nullptr);
    EXPECT_NE(dialogData, nullptr);
    sheet = dialogData;
    const WindowRecord* record = PG_GetWindowRecord(nWindow, PG_VARIANT_DEFAULT);
    EXPECT_NE(record, nullptr);
    if (record == nullptr) return -1;
    pt::ExpectModal(pt::ModalScript{static_cast<UINT>(record->nTemplate), std::nullopt, [&](HWND dialog) {
                                      act(dialog);
                                      if (IsWindow(dialog) && IsWindowVisible(dialog))
                                        pt::ClickDlgItem(dialog, PG_COMMON_CANCEL);
                                    }});
    const INT_PTR result = DialogBoxParamW(UTIL_ResourceModule(), MAKEINTRESOURCEW(record->nTemplate),
                                           nullptr, record->pfnDlgProc, reinterpret_cast<LPARAM>(dialogData));
    EXPECT_EQ(pt::PendingModals(), 0u);
    return result;
  }
};

}  // namespace layout_dialogs_env
