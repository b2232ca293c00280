// What the page-conflict tests share: the real data manager over zeroed
// blocks, the page fixture database opened for a spooler printer, a page
// window whose DWLP_USER value is a SheetData over a SheetState, and the
// scripted message boxes of the layer.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_shell.h>
#include <winspool.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "constraints/conflict_resolution.h"
#include "driver_env.h"
#include "model_db/model_queries.h"
#include "one_printer.h"
#include "page_engine/sheet_state.h"
#include "setting_names.h"
#include "stores/stamp_store.h"

namespace page_conflict_env {

using driver_env::W;
using driver_env::WText;
namespace pt = platform::testing;

inline constexpr UINT kWarningBox = MB_ICONWARNING | MB_OK;
inline constexpr UINT kQuestionBox = MB_ICONINFORMATION | MB_OKCANCEL;

// A text handed out by the code under test, freed here; empty for none.
inline WText TakeText(LPWSTR pszText) {
  if (pszText == nullptr) return WText();
  WText text(pszText);
  GlobalFree(pszText);
  return text;
}

// A zero-terminated identifier list, freed here, without its terminator.
inline std::vector<WORD> TakeIds(WORD* pwIds) {
  std::vector<WORD> ids;
  if (pwIds == nullptr) return ids;
  for (const WORD* p = pwIds; *p != 0; ++p) ids.push_back(*p);
  GlobalFree(pwIds);
  return ids;
}

class PageConflictEnv : public driver_env::DriverEnv {
 protected:
  HANDLE hPrinter = nullptr;
  ModelContext* model = nullptr;
  ConflictContext context{};
  ConflictResult* result = nullptr;
  SheetState state{};
  SheetData sheet{};
  HWND page = nullptr;

  void SetUp() override {
    DriverEnv::SetUp();
    pt::MapDrive('F', KEST_PAGE_FIXTURES);
    pt::ResetRegistry();
    pt::ResetMessageBoxes();
    LoadDataManager();
    BeforeDatabase();
    UseDatabase(u"F:\\PGCONF.DDD");
    result = CNF_CreateConflictResult();
    ASSERT_NE(result, nullptr);
    sheet.pState = &state;
    page = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
    // A layout the fixture names: A4 on A4 output, tiled, at the scale's lower limit.
    Set(SETID_ORIENTATION, 2);
    Set(SETID_PAPER_SIZE, 9);
    Set(262, 267);
    Set(296, 257);
    Set(321, 0);
    Set(1281, 1);
    Set(263, 25);
  }

  // Runs before the model opens: files the model reads go in here.
  virtual void BeforeDatabase() {}

  void TearDown() override {
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "a scripted box was not shown";
    pt::ResetMessageBoxes();
    if (page != nullptr) DestroyWindow(page);
    CNF_FreeConflictResult(result);
    Close();
    DriverEnv::TearDown();
  }

  void Close() {
    if (model != nullptr) DDD_CloseModelContext(model);
    model = nullptr;
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    hPrinter = nullptr;
  }

  void UseDatabase(const char16_t* path) {
    Close();
    hPrinter = kest_test::OpenOnePrinter(W(u"ZQ Page Printer"), W(path), {}, PRINTER_ALL_ACCESS);
    ASSERT_NE(hPrinter, nullptr);
    model = DDD_OpenModelContext(hPrinter);
    ASSERT_NE(model, nullptr);
    context = ConflictContext{model, settings.data(), printer.data()};
    state.pModelContext = model;
    ASSERT_TRUE(PG_LoadModelFeatures(&state, model->main));
  }

#ifdef KEST_DECORATION_FIXTURES
  // The decoration tests' model (the default database with trays' contents
  // and the options' places), or one of its variants, over the test's
  // settings as the sheet's current set.
  void UseDecorations(const char16_t* file = u"DECOR.DDD") {
    pt::MapDrive('D', KEST_DECORATION_FIXTURES);
    UseDatabase((std::u16string(u"D:\\") + file).c_str());
    state.hPrinter = hPrinter;
    sheet.current = SettingsSet{settings.data(), printer.data(), 0, nullptr};
  }
#endif

  void SetText(WORD wId, const char16_t* text) {
    LPCWSTR value = W(text);
    ASSERT_EQ(DMAC_SetValue(wId, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK)
        << wId;
  }

  WText GetText(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, settings.data(), printer.data(), &type, &size, &value), DMA_OK) << wId;
    const auto* text = reinterpret_cast<LPCWSTR>(value);
    return text != nullptr ? WText(text) : WText();
  }

  // Scripts the next box: its answer, and the style and caption it must have.
  void Expect(int nAnswer, UINT uStyle, const char16_t* textContains = nullptr) {
    pt::ExpectedMessageBox box;
    box.answer = nAnswer;
    box.style = uStyle;
    box.caption = WText(W(u"Printer Settings"));
    if (textContains != nullptr) box.textContains = WText(W(textContains));
    pt::ExpectMessageBox(box);
  }

  // Watermarks in the printer's store up to total.
  void StoreStamps(DWORD total) {
    DWORD count = 0;
    ASSERT_EQ(USTORE_CountStamps(hPrinter, &count, model), USTORE_STAMP_OK);
    for (DWORD n = count; n < total; ++n) {
      StampRecord record{};
      const std::u16string name = u"Own " + std::u16string(1, static_cast<char16_t>(u'A' + n));
      lstrcpynW(record.szName, W(name.c_str()), 33);
      lstrcpynW(record.szText, W(u"Text"), 65);
      record.wSetting308 = 1000;
      ASSERT_EQ(USTORE_WriteStamp(hPrinter, &record, model), USTORE_STAMP_OK);
    }
  }

  // The fired forward records and the code of the result.
  void Result(WORD wCode, std::initializer_list<WORD> records = {}) {
    CNF_ResetConflictResult(result);
    for (WORD n : records)
      ASSERT_EQ(CNF_AppendUniqueId(n, CNF_FORWARD_INLINE, &result->pwForward, &result->wForwardCount), 0);
    result->wConflictCode = wCode;
  }
};

}  // namespace page_conflict_env
