// The colour tests' world: the real data manager over a settings buffer with
// setting 293 at 2 (so that the colour settings are in use), a device record
// with a page open, and a spooler printer whose model database names the fake
// image-enhancement library.
#pragma once

#include <gtest/gtest.h>
#include <winspool.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "color/color_convert.h"
#include "color/color_object.h"
#include "device_record.h"
#include "driver_env.h"

namespace color_world {

namespace pt = platform::testing;
using driver_env::W;
using driver_env::WText;

using SettingValues = std::initializer_list<std::pair<WORD, DWORD>>;

class ColorWorld : public driver_env::DriverEnv {
 protected:
  std::unique_ptr<DeviceRecord> pdev;
  HANDLE hPrinter = nullptr;
  HMODULE resources = nullptr;
  ColorObject* object = nullptr;
  std::size_t blocksAtStart = 0;

  void SetUp() override {
    DriverEnv::SetUp();
    LoadDataManager();
    pt::MapDrive('F', KEST_COLOR_FIXTURES);
    Set(293, 2);
    pdev = std::make_unique<DeviceRecord>();
    pdev->signature = PDEV_SIGNATURE;
    pdev->signatureTail = PDEV_SIGNATURE;
    pdev->jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE;
    blocksAtStart = pt::LiveHeapBlockCount();
  }

  void TearDown() override {
    CLR_DestroyColorObject(&object);
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    if (resources != nullptr) FreeLibrary(resources);
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    pt::ResetMessageBoxes();
    DriverEnv::TearDown();
  }

  void SetMany(SettingValues values) {
    for (const auto& [id, value] : values) Set(id, value);
  }

  // A text setting: the pointer to the text, its size with the terminator.
  void SetText(WORD id, const char16_t* text) {
    LPCWSTR value = W(text);
    const INT size = static_cast<INT>((std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR));
    ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), DMA_TYPE_TEXT, size, &value), DMA_OK) << id;
  }

  // The printer of a compiled fixture database F:\<folder>\ZQM5530P.DDD, its
  // driver in the driver folder.
  void UsePrinter(const char16_t* folder) {
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    hPrinter = nullptr;
    const WText dataFile = WText(W(u"F:\\")) + W(folder) + W(u"\\ZQM5530P.DDD");
    pt::SpoolerDescription world = pt::OnePrinterWorld(W(u"Colour"), W(u"Colour Driver"), dataFile);
    world.driverDirectory = W(u"C:\\Drivers\\x64\\3");
    world.drivers[0].driverPath = W(u"C:\\Drivers\\x64\\3\\kestgr.dll");
    world.drivers[0].configFile = W(u"kestui.dll");
    pt::ConfigureSpooler(world);
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(W(u"Colour")), &hPrinter, nullptr));
  }

  // The package's resource file, loaded as a data file.
  HMODULE Resources() {
    if (resources == nullptr) {
      resources = LoadLibraryExW(driver_env::DriverFile(u"kestres.xrs").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
      EXPECT_NE(resources, nullptr);
    }
    return resources;
  }

  INT Create(HMODULE module = nullptr) {
    CLR_DestroyColorObject(&object);
    return CLR_CreateColorObject(&object, settings.data(), module, hPrinter);
  }

  // The record's settings are the test's.
  void BindSettings() { std::memcpy(pdev->settings, settings.data(), PDEV_SETTINGS_BUFFER_SIZE); }
};

}  // namespace color_world
