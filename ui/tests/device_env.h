// What the device-value tests share: the real data manager and resource
// file, the device fixture model, the fake device-communication library at
// the path the model names, a property sheet's window whose SheetData holds
// the test's settings, and a spooler printer whose "LM_" values a table
// answers the way the language monitor does.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winspool.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/device_library.h"
#include "device/device_values.h"
#include "driver_env.h"
#include "fake_device_library.h"
#include "page_engine/sheet_state.h"

namespace device_env {

using driver_env::W;
using driver_env::WText;
namespace pt = platform::testing;
using testsupport::FakeDeviceLibrary;

// The library path the fixture model gives: the driver folder and string 6.
inline const std::string kLibraryPath = "C:\\Drivers\\x64\\3\\zqzadc.dll";

inline std::string Le32(std::int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

inline std::string Le16(std::uint16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// A wide text's bytes, with its terminator when `terminated`.
inline std::string WideBytes(const std::u16string& text, bool terminated = true) {
  std::string bytes;
  for (char16_t c : text) bytes += Le16(static_cast<std::uint16_t>(c));
  if (terminated) bytes += Le16(0);
  return bytes;
}

// An input-tray table: the count, then each tray's eight words.
inline std::string TrayTable(std::int32_t count, const std::vector<std::vector<std::int32_t>>& trays) {
  std::string bytes = Le32(count);
  for (const auto& tray : trays)
    for (std::int32_t word : tray) bytes += Le32(word);
  return bytes;
}

class DeviceEnv : public driver_env::DriverEnv {
 protected:
  std::unique_ptr<FakeDeviceLibrary> fake;
  ModelContext* plainModel = nullptr;  // no capability bits
  ModelContext* capsModel = nullptr;   // bits 49 and 59
  SheetState state{};
  SheetData sheet{};
  HWND window = nullptr;
  HANDLE hPrinter = nullptr;
  // The printer's "LM_" answers by value name; a name not here is not answered.
  std::map<std::u16string, std::string> monitorValues;
  std::vector<std::u16string> monitorAsked;

  void SetUp() override {
    DriverEnv::SetUp();
    DCL_ResetProcessState();
    pt::MapDrive('F', KEST_DEVICE_FIXTURES);
    pt::ResetRegistry();
    LoadDataManager();
    plainModel = DDD_OpenModelContextFromPath(W(u"F:\\DEVPLAIN.DDD"));
    capsModel = DDD_OpenModelContextFromPath(W(u"F:\\DEVCAPS.DDD"));
    ASSERT_NE(plainModel, nullptr);
    ASSERT_NE(capsModel, nullptr);
    fake = std::make_unique<FakeDeviceLibrary>();
    UseModel(plainModel);
    sheet.pState = &state;
    sheet.current = SettingsSet{settings.data(), printer.data(), 0, nullptr};
    window = CreateWindowExW(0, TEXT("#32770"), TEXT("Device"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  }

  void TearDown() override {
    if (window != nullptr) DestroyWindow(window);
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    pt::SetPrinterDataFromPortHook(nullptr);
    pt::ResetSpooler();
    EXPECT_EQ(pt::ModuleUseCount(u"zqzadc.dll"), 0u) << "the library stayed loaded";
    fake.reset();
    if (plainModel != nullptr) DDD_CloseModelContext(plainModel);
    if (capsModel != nullptr) DDD_CloseModelContext(capsModel);
    DCL_ResetProcessState();
    DriverEnv::TearDown();
  }

  // The sheet's model and its capability words.
  void UseModel(ModelContext* model) {
    state.pModelContext = model;
    ASSERT_TRUE(PG_LoadModelFeatures(&state, model->main));
  }

  // Printer `name` on `port` whose printer data the monitor table answers.
  void OpenMonitorPrinter(const char16_t* port = u"USB001", const char16_t* name = u"P") {
    pt::SpoolerDescription world = pt::OnePrinterWorld(W(name), W(u"P Driver"), W(u"F:\\DEVPLAIN.DDD"));
    world.printers[0].port = W(port);
    world.printers[0].attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
    pt::ConfigureSpooler(world);
    pt::SetPrinterDataFromPortHook([this](LPCWSTR, LPCWSTR, LPCWSTR name, LPBYTE out, DWORD size, LPDWORD returned) {
      const std::u16string asked(reinterpret_cast<const char16_t*>(name));
      monitorAsked.push_back(asked);
      const auto it = monitorValues.find(asked);
      if (it == monitorValues.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      const std::string& bytes = it->second;
      *returned = static_cast<DWORD>(bytes.size());
      if (out != nullptr) std::memcpy(out, bytes.data(), bytes.size() < size ? bytes.size() : size);
      // As the monitor does: FALSE all the same, the size tells.
      SetLastError(out == nullptr ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
      return FALSE;
    });
    std::u16string printerName(name);
    ASSERT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(printerName.data()), &hPrinter, nullptr));
  }

  // An open device of the fake, through the binding.
  DCL_DEVICE OpenFakeDevice() {
    EXPECT_TRUE(DCL_SetLibraryPath(kLibraryPath.c_str()));
    DCL_DEVICE device = DCL_OpenDevice("key", "family", 0);
    EXPECT_NE(device, nullptr);
    fake->TakeCalls();
    return device;
  }
};

}  // namespace device_env
