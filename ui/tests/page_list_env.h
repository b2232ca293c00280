// What the page-list and sheet tests share: the real data manager over
// zeroed blocks, a page-list fixture database opened for a spooler printer,
// a SheetState over its model with the capability words loaded, and the
// fixture resource file with the test templates in place of kestres.xrs.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_shell.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "driver_env.h"
#include "model_db/model_queries.h"
#include "one_printer.h"
#include "page_engine/page_lists.h"
#include "page_engine/sheet_state.h"

namespace page_list_env {

using driver_env::W;
using driver_env::WText;
namespace pt = platform::testing;

// The window numbers of a page list, in order.
inline std::vector<DWORD> Numbers(const WndInfoEntry* const* ppList, INT count) {
  std::vector<DWORD> numbers;
  for (INT i = 0; i < count; ++i) numbers.push_back(ppList[i] != nullptr ? ppList[i]->dwWindow : 0xFFFFFFFFu);
  return numbers;
}

class PageListEnv : public driver_env::DriverEnv {
 protected:
  HANDLE hPrinter = nullptr;
  ModelContext* model = nullptr;
  SheetState state{};

  void SetUp() override {
    resourceFile = u"pagetest.xrs";
    DriverEnv::SetUp();
    pt::MapDrive('F', KEST_PAGE_LIST_FIXTURES);
    pt::ResetRegistry();
    pt::ResetMessageBoxes();
    LoadDataManager();
  }

  void TearDown() override {
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "a scripted box was not shown";
    pt::ResetMessageBoxes();
    PG_FreePageTitles(&state);
    Close();
    DriverEnv::TearDown();
  }

  void Close() {
    if (model != nullptr) DDD_CloseModelContext(model);
    model = nullptr;
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    hPrinter = nullptr;
    state.pModelContext = nullptr;
  }

  // Opens fixture database `name` (PGKIND1 ...) and loads the state's
  // capability words from it.
  void UseDatabase(const std::u16string& name) {
    Close();
    const std::u16string path = u"F:\\" + name + u".DDD";
    hPrinter = kest_test::OpenOnePrinter(W(u"ZQ Page List Printer"), W(path.c_str()), {}, PRINTER_ALL_ACCESS);
    ASSERT_NE(hPrinter, nullptr);
    model = DDD_OpenModelContext(hPrinter);
    ASSERT_NE(model, nullptr) << "fixture " << std::string(name.begin(), name.end());
    state.hPrinter = hPrinter;
    state.pModelContext = model;
    ASSERT_TRUE(PG_LoadModelFeatures(&state, model->main));
  }

  WORD DeviceKind() { return DDD_GetDeviceKind(model->main); }

  // The sheet's page list as PG_AllocPageList and PG_FillPageList make it;
  // empty when either fails.
  std::vector<const WndInfoEntry*> PageList(INT nSheetType) {
    INT count = 0;
    const WndInfoEntry** list =
        PG_AllocPageList(settings.data(), printer.data(), nSheetType, &state, &count, nullptr, DeviceKind());
    if (list == nullptr) return {};
    std::vector<const WndInfoEntry*> out;
    if (PG_FillPageList(settings.data(), printer.data(), nSheetType, &state, list, nullptr, DeviceKind()))
      out.assign(list, list + count);
    GlobalFree(list);
    return out;
  }
};

}  // namespace page_list_env
