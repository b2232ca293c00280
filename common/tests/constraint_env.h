// What the constraint tests share: the real data manager, a printer whose
// driver names the compiled constraint fixture, that fixture opened as a
// model context, fresh registry hives, and helpers that set settings and run
// a check.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winspool.h>

#include <vector>

#include "constraints/constraint_engine.h"
#include "driver_env.h"
#include "one_printer.h"

namespace constraint_env {

using driver_env::W;
using driver_env::WText;
namespace pt = platform::testing;

// A result freed when the test ends.
struct HeldResult {
  ConflictResult* p = CNF_CreateConflictResult();
  HeldResult() = default;
  HeldResult(const HeldResult&) = delete;
  HeldResult& operator=(const HeldResult&) = delete;
  ~HeldResult() { CNF_FreeConflictResult(p); }
  ConflictResult* operator->() const { return p; }
};

inline std::vector<WORD> Entries(const WORD* pwList, WORD wCount) {
  return std::vector<WORD>(pwList, pwList + wCount);
}

// The zero-terminated list a check hands out, freed here.
inline std::vector<WORD> TakeList(WORD* pwList) {
  std::vector<WORD> out;
  if (pwList == nullptr) return out;
  for (const WORD* p = pwList;; ++p) {
    out.push_back(*p);
    if (*p == 0) break;
  }
  GlobalFree(pwList);
  return out;
}

inline constexpr const char16_t* kPrinterName = u"ZQ Constraint Printer";

class ConstraintEnv : public driver_env::DriverEnv {
 protected:
  HANDLE hPrinter = nullptr;
  ModelContext* model = nullptr;
  ConflictContext context{};

  void SetUp() override {
    DriverEnv::SetUp();
    pt::MapDrive('F', KEST_CONSTRAINT_FIXTURES);
    pt::ResetRegistry();
    LoadDataManager();
    UseDatabase(u"F:\\CNFTEST.DDD");
  }

  void TearDown() override {
    Close();
    DriverEnv::TearDown();
  }

  void Close() {
    if (model != nullptr) DDD_CloseModelContext(model);
    model = nullptr;
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    hPrinter = nullptr;
  }

  // A printer, opened with full access, whose driver names the database; the
  // database opened as a model context with the tables of its configuration
  // file when the driver folder holds one.
  void UseDatabase(const char16_t* path) {
    Close();
    hPrinter = kest_test::OpenOnePrinter(W(kPrinterName), W(path), {}, PRINTER_ALL_ACCESS);
    ASSERT_NE(hPrinter, nullptr);
    model = DDD_OpenModelContext(hPrinter);
    ASSERT_NE(model, nullptr);
    context = ConflictContext{model, settings.data(), printer.data()};
  }

  // Writes a text setting.
  void SetText(WORD wId, const char16_t* text) {
    LPCWSTR value = W(text);
    ASSERT_EQ(DMAC_SetValue(wId, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK)
        << wId;
  }

  // A check of the stored value, or of a proposed number in the setting's
  // own type.
  WORD Check(WORD wMode, WORD wId, ConflictResult* pResult, WORD** ppwOut = nullptr,
             const WORD* pwFilter = nullptr) {
    return CNF_CheckSetting(wMode, hPrinter, model, settings.data(), printer.data(), pwFilter, wId, 0, nullptr,
                            pResult, ppwOut, 0);
  }
  WORD CheckProposed(WORD wMode, WORD wId, WORD wType, DWORD dwValue, ConflictResult* pResult,
                     WORD** ppwOut = nullptr, WORD wFlag = 0) {
    return CNF_CheckSetting(wMode, hPrinter, model, settings.data(), printer.data(), nullptr, wId, wType,
                            &dwValue, pResult, ppwOut, wFlag);
  }
};

}  // namespace constraint_env
