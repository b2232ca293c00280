// What the store tests share: a spooler world of one printer opened with
// administrator access whose driver names a compiled store fixture, that
// fixture opened as a model context, the real data manager, and fresh
// registry hives.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winspool.h>

#include <optional>
#include <string>
#include <vector>

#include "driver_env.h"
#include "model_db/model_db.h"

namespace store_env {

using driver_env::W;
using driver_env::WText;
namespace pt = platform::testing;

inline constexpr const char16_t* kPrinterName = u"ZQ Lumora M5530 PCL 6";

class StoreEnv : public driver_env::DriverEnv {
 protected:
  HANDLE printer = nullptr;
  ModelContext* context = nullptr;

  void SetUp() override {
    DriverEnv::SetUp();
    pt::MapDrive('F', KEST_STORE_FIXTURES);
    pt::ResetRegistry();
    LoadDataManager();
    UsePrinter(u"STFONTS");
  }

  void TearDown() override {
    Close();
    EXPECT_EQ(pt::OpenRegistryKeyCount(), 0u) << "a key was left open";
    DriverEnv::TearDown();
  }

  void Close() {
    if (context != nullptr) DDD_CloseModelContext(context);
    context = nullptr;
    if (printer != nullptr) ClosePrinter(printer);
    printer = nullptr;
  }

  // A world of one printer whose model database is a fixture of drive F:.
  void UsePrinter(const char16_t* fixture, const char16_t* name = kPrinterName) {
    Close();
    const WText path = WText(W(u"F:\\")) + W(fixture) + W(u".DDD");
    pt::SpoolerDescription world = pt::OnePrinterWorld(W(name), W(u"Store Driver"), path);
    world.drivers[0].driverPath = W(u"kestgr.dll");
    world.drivers[0].configFile = W(u"kestui.dll");
    pt::ConfigureSpooler(world);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(W(name)), &printer, &access));
    context = DDD_OpenModelContextFromPath(path.c_str());
    ASSERT_NE(context, nullptr);
  }

  // The bytes of a stored printer-data value, or nothing.
  std::optional<std::vector<BYTE>> Data(const char16_t* name) {
    auto v = pt::StoredPrinterData(W(kPrinterName), W(u""), W(name));
    if (!v) return std::nullopt;
    return v->bytes;
  }

  void SetData(const char16_t* name, DWORD type, const std::vector<BYTE>& bytes) {
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(W(name)), type, const_cast<BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  void SetSize(const char16_t* name, DWORD size) {
    SetData(name, REG_DWORD, {static_cast<BYTE>(size), static_cast<BYTE>(size >> 8),
                              static_cast<BYTE>(size >> 16), static_cast<BYTE>(size >> 24)});
  }
};

// Bytes 0, 1, 2, ... of a length.
inline std::vector<BYTE> Pattern(DWORD length, BYTE start = 0) {
  std::vector<BYTE> bytes(length);
  for (DWORD i = 0; i < length; ++i) bytes[i] = static_cast<BYTE>(start + i * 7);
  return bytes;
}

}  // namespace store_env
