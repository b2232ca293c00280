// What the user-interface driver's entry tests share: the real kestui and
// kestgr libraries loaded from the driver folder as the spooler loads them,
// the real data manager and resource file, and a spooler world whose driver
// names the package's default database or one of its two variants.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winspool.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "default_model.h"
#include "ui_driver_abi.h"

namespace ui_entry_test {

namespace pt = platform::testing;
using driver_env::W;
using driver_env::WText;

inline constexpr const char16_t* kPrinterName = u"Lumora UI";
inline constexpr const char16_t* kDriverName = u"Lumora UI Driver";
inline constexpr const char16_t* kDefaultDatabase = u"L:\\ZQM5530P.DDD";
// The variants: a colour profile and an index card beside the default
// database's papers; the second also has the job-owner tool.
inline constexpr const char16_t* kPlainVariant = u"F:\\UIPLAIN.DDD";
inline constexpr const char16_t* kOwnerVariant = u"F:\\UIOWNER.DDD";
inline constexpr const char16_t* kMissingDatabase = u"F:\\NONE.DDD";

// The value name of the status monitor's key base (string 5323).
inline constexpr const char16_t* kKeyBaseValue = u"StatusMonitorKeyBase";
// The per-user store's base of the default database.
inline constexpr const char16_t* kUserBase = u"Software\\Corvane\\ZQ KBN Printer Driver\\User\\";

inline WText Hex(const std::vector<BYTE>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  WText text;
  for (BYTE b : bytes) {
    text += static_cast<WCHAR>(digits[b >> 4]);
    text += static_cast<WCHAR>(digits[b & 15]);
  }
  return text;
}

class UiEntryEnv : public driver_env::DefaultModel {
 protected:
  HMODULE kestui = nullptr;

  void SetUp() override {
    DefaultModel::SetUp();
    pt::ResetRegistry();
    Open();
  }

  void TearDown() override {
    if (kestui != nullptr) FreeLibrary(kestui);
    kestui = nullptr;
    pt::ResetSpooler();
    DefaultModel::TearDown();
  }

  // The world of the driver on LPT1:, with the printer when `withPrinter`.
  pt::SpoolerDescription Describe(const char16_t* database, bool withPrinter = true) {
    pt::SpoolerDescription world = pt::OnePrinterWorld(W(kPrinterName), W(kDriverName), W(database));
    world.driverDirectory = TEXT("C:\\Drivers\\x64\\3");
    world.drivers[0].driverPath = TEXT("kestgr.dll");
    world.drivers[0].configFile = TEXT("kestui.dll");
    if (!withPrinter) world.printers.clear();
    return world;
  }

  void World(const char16_t* database, bool withPrinter = true) { pt::ConfigureSpooler(Describe(database, withPrinter)); }

  // Adds the printer as an installer does: the spooler tells kestui. The
  // driver names `helpFile` as its help file when one is given.
  void AddPrinter(const char16_t* database, const WText& helpFile = WText()) {
    pt::SpoolerDescription world = Describe(database, false);
    world.drivers[0].helpFile = helpFile;
    pt::ConfigureSpooler(world);
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(W(kPrinterName));
    info.pPortName = const_cast<LPWSTR>(TEXT("LPT1:"));
    info.pDriverName = const_cast<LPWSTR>(W(kDriverName));
    info.pPrintProcessor = const_cast<LPWSTR>(TEXT("winprint"));
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
  }

  // kestui loaded by the test itself.
  void LoadUi() {
    if (kestui == nullptr) kestui = LoadLibraryW(TEXT("kestui.dll"));
    ASSERT_NE(kestui, nullptr);
  }

  template <class F>
  F Fn(const char* name) {
    if (kestui == nullptr) LoadUi();
    FARPROC proc = GetProcAddress(kestui, name);
    EXPECT_NE(proc, nullptr) << name;
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
  }

  HANDLE OpenPrinter(ACCESS_MASK access = PRINTER_ALL_ACCESS) {
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(W(kPrinterName)), &handle, &defaults));
    return handle;
  }

  std::optional<pt::SpoolerDataValue> Data(const char16_t* name, const char16_t* key = u"") {
    return pt::StoredPrinterData(W(kPrinterName), W(key), W(name));
  }

  // The names of every printer-data value of the printer.
  std::vector<WText> DataNames() {
    std::vector<WText> names;
    for (const pt::SpoolerPrinter& p : pt::DescribeSpooler().printers)
      if (p.name == W(kPrinterName))
        for (const pt::SpoolerDataValue& v : p.data) names.push_back(v.key.empty() ? v.name : v.key + u'\\' + v.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<BYTE> PrnId() {
    auto value = Data(u"PRNID");
    return value ? value->bytes : std::vector<BYTE>();
  }

  WText TextOf(const std::optional<pt::SpoolerDataValue>& value) {
    if (!value || value->bytes.size() < 2) return WText();
    WText text(reinterpret_cast<const WCHAR*>(value->bytes.data()), value->bytes.size() / 2);
    while (!text.empty() && text.back() == 0) text.pop_back();
    return text;
  }

  // The forms the spooler knows, by name.
  std::vector<FORM_INFO_1W> Forms(std::vector<BYTE>& storage) {
    HANDLE printer = OpenPrinter(PRINTER_ACCESS_USE);
    DWORD needed = 0, count = 0;
    EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
    storage.assign(needed, 0);
    EXPECT_TRUE(EnumFormsW(printer, 1, storage.data(), needed, &needed, &count));
    ClosePrinter(printer);
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(storage.data());
    return std::vector<FORM_INFO_1W>(forms, forms + count);
  }
};

}  // namespace ui_entry_test
