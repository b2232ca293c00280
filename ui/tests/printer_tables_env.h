// What the tests of the printer's table dialogs share: a modal dialog run
// over the test's sheet state that checks the heap afterwards, and for the
// custom paper tests the printer's forms and stored settings.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing_spooler.h>

#include <functional>
#include <optional>
#include <vector>

#include "custom_paper/custom_paper_dialog.h"
#include "item_kinds_env.h"
#include "upgrade/settings_upgrade.h"

namespace printer_tables_env {

using namespace item_kinds_env;

class TableDialogEnv : public ItemKindsEnv {
 protected:
  SheetData* dialogData = nullptr;
  bool warm = false;

  void TearDown() override {
    FreeDialog();
    ItemKindsEnv::TearDown();
  }

  void FreeDialog() {
    if (dialogData != nullptr) PG_FreeSheetData(&dialogData);
    if (state.pSlotTable != nullptr) PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
  }

  // Whether the dialog let go of its work record.
  virtual bool WorkCleared() = 0;

  // The printer settings the last dialog worked on (kept until the next one).
  LPVOID DialogPrinter() { return dialogData->current.pPrinterSettings; }

  // Window nWindow over the test's sheet state; `act` plays the user, then
  // the dialog is closed with Escape when still open. The heap holds as many
  // blocks afterwards as before the dialog opened (once the layer's caches
  // are warm: the first dialog of a process fills them).
  INT_PTR RunWindow(INT nWindow, const std::function<void(HWND dialog)>& act) {
    if (!warm) {
      Open(nWindow, [](HWND) {}, false);
      warm = true;
    }
    return Open(nWindow, act, true);
  }

  INT_PTR Open(INT nWindow, const std::function<void(HWND dialog)>& act, bool checkHeap) {
    FreeDialog();
    const WndInfoEntry* list[] = {PG_GetWindowEntry(nWindow, PG_VARIANT_DEFAULT)};
    state.pSlotTable = PG_CreateSlotTable(list, 1);
    EXPECT_NE(state.pSlotTable, nullptr);
    SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
    dialogData = PG_CreateSheetData(nullptr, &state, &opened, nullptr);
    EXPECT_NE(dialogData, nullptr);
    const WindowRecord* record = PG_GetWindowRecord(nWindow, PG_VARIANT_DEFAULT);
    EXPECT_NE(record, nullptr);
    if (record == nullptr) return 0;
    const std::size_t blocks = pt::LiveHeapBlockCount();
    pt::ExpectModal(pt::ModalScript{static_cast<UINT>(record->nTemplate), std::nullopt, [&](HWND dialog) {
                                      act(dialog);
                                      if (IsWindow(dialog) && IsWindowVisible(dialog))
                                        pt::PressKey(dialog, VK_ESCAPE);
                                    }});
    const INT_PTR result = DialogBoxParamW(UTIL_ResourceModule(), MAKEINTRESOURCEW(record->nTemplate), nullptr,
                                           record->pfnDlgProc, reinterpret_cast<LPARAM>(dialogData));
    EXPECT_EQ(pt::PendingModals(), 0u);
    EXPECT_TRUE(WorkCleared());
    if (checkHeap) {
      EXPECT_EQ(pt::LiveHeapBlockCount(), blocks) << "the dialog's work outlived it";
    }
    return result;
  }

  // Makes every printer refuse full access, or lifts that.
  void RefuseFullAccess(bool refused) {
    pt::SpoolerDescription world = pt::DescribeSpooler();
    for (auto& p : world.printers) p.refuseAdministerAccess = refused;
    pt::ConfigureSpooler(world);
  }
};

// The default database with a second size-range paper record.
class CustomPaperEnv : public TableDialogEnv {
 protected:
  void SetUp() override {
    driverTemplates = true;
    databasePath = u"F:\\CPAPER.DDD";
    ItemKindsEnv::SetUp();
  }

  bool WorkCleared() override { return CPAPER_GetEntries(&state) == nullptr; }

  // A slot setting of a printer settings buffer.
  ULONG_PTR Value(WORD id, LPVOID printerSettings) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(id, settings.data(), printerSettings, &type, &size, &value), DMA_OK) << id;
    return value;
  }
  // The printer's stored settings, loaded afresh.
  std::vector<BYTE> Stored() {
    std::vector<BYTE> stored(UPG_PRINTER_SETTINGS_SIZE);
    EXPECT_TRUE(UPG_LoadPrinterSettings(hPrinter, stored.data(), model));
    return stored;
  }
  // A form's size in 0.001 mm; a slot form is the printer's, its imageable
  // area the whole sheet.
  std::optional<SIZEL> FormSize(const char16_t* name) {
    WText form(W(name));
    BYTE buffer[512] = {};
    DWORD needed = 0;
    if (!GetFormW(hPrinter, form.data(), 1, buffer, sizeof(buffer), &needed)) return std::nullopt;
    const auto* info = reinterpret_cast<const FORM_INFO_1W*>(buffer);
    EXPECT_EQ(info->Flags, static_cast<DWORD>(FORM_PRINTER));
    EXPECT_EQ(info->ImageableArea.left, 0);
    EXPECT_EQ(info->ImageableArea.right, info->Size.cx);
    EXPECT_EQ(info->ImageableArea.bottom, info->Size.cy);
    return info->Size;
  }
  void AddForm(const char16_t* name, LONG width, LONG length) {
    WText form(W(name));
    FORM_INFO_1W info{FORM_PRINTER, form.data(), {width, length}, {0, 0, width, length}};
    ASSERT_TRUE(AddFormW(hPrinter, 1, reinterpret_cast<LPBYTE>(&info)));
  }
};

}  // namespace printer_tables_env
