// What the custom size dialog's tests and the shared handlers' tests share:
// the item fixture model with the custom paper's width and length, window 55
// opened modally over the test's settings in the driver's template, and the
// user's typing into its size boxes.
#pragma once

#include <platform/testing_shell.h>

#include <functional>
#include <optional>

#include "dialogs/custom_size.h"
#include "item_kinds_env.h"
#include "page_engine/item_routing.h"
#include "stores/margin_store.h"

namespace custom_size_env {

using namespace item_kinds_env;

inline constexpr UINT kWarning = MB_OK | MB_ICONWARNING;

class CustomSizeEnv : public ItemKindsEnv {
 protected:
  SheetData* dialogData = nullptr;

  void SetUp() override {
    driverTemplates = true;
    ItemKindsEnv::SetUp();
    Set(1863, 2100);
    Set(1864, 2970);
  }

  void TearDown() override {
    FreeDialog();
    ItemKindsEnv::TearDown();
  }

  void FreeDialog() {
    if (dialogData != nullptr) PG_FreeSheetData(&dialogData);
    sheet = nullptr;
    if (state.pSlotTable != nullptr) PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
  }

  // Opens window 55 over the test's settings; `act` plays the user and the
  // dialog is cancelled when `act` left it open. The dialog's answer; its
  // settings stay readable (Current) until the next run.
  INT_PTR RunSizeDialog(const std::function<void(HWND dialog)>& act) { return RunDialogWindow(55, act); }

  // The same for any dialog window of the catalogue.
  INT_PTR RunDialogWindow(DWORD dwWindow, const std::function<void(HWND dialog)>& act) {
    FreeDialog();
    const WndInfoEntry* list[] = {PG_GetWindowEntry(dwWindow, PG_VARIANT_DEFAULT)};
    state.pSlotTable = PG_CreateSlotTable(list, 1);
    EXPECT_NE(state.pSlotTable, nullptr);
    SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
    dialogData = PG_CreateSheetData(nullptr, &state, &opened, nullptr);
    EXPECT_NE(dialogData, nullptr);
    sheet = dialogData;
    const WindowRecord* record = PG_GetWindowRecord(dwWindow, PG_VARIANT_DEFAULT);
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

  static WText Text(HWND dialog, INT id) { return pt::WindowText(GetDlgItem(dialog, id)); }

  // Types over the box's text and leaves it for the other size box.
  static void TypeAndLeave(HWND dialog, INT id, const char16_t* text) {
    HWND box = GetDlgItem(dialog, id);
    ASSERT_TRUE(pt::FocusControl(box));
    SendMessageW(box, EM_SETSEL, 0, -1);
    ASSERT_TRUE(pt::TypeText(box, W(text)));
    const INT other = id == CSIZE_WIDTH_EDIT ? CSIZE_LENGTH_EDIT : CSIZE_WIDTH_EDIT;
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, other)));
    pt::PumpMessages();
  }

  // Large margins of the custom size in the printer's margin set.
  void StoreCustomMargins(LONG nMargin) {
    const LONG margins[4] = {nMargin, nMargin, nMargin, nMargin};
    MarginSet* set = USTORE_LoadMarginSet(hPrinter);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(USTORE_SetMargins(hPrinter, CSIZE_CUSTOM_PAPER, margins, set, 1), USTORE_MARGIN_OK);
    ASSERT_EQ(USTORE_SaveMarginSet(hPrinter, set), USTORE_MARGIN_OK);
    USTORE_FreeMarginSet(set);
  }
};

}  // namespace custom_size_env
