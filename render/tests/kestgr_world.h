// What the rendering driver's entry tests share: the real kestgr library
// loaded from the driver folder as the engine loads it, the real data manager,
// the package's default database behind a printer of the simulated spooler,
// and converted device modes built from the model's defaults.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_engine.h>

#include <string>
#include <vector>

#include "default_model.h"
#include "device_record.h"
#include "one_printer.h"
#include "settings/event_settings_block.h"

namespace kestgr_test {

namespace pt = platform::testing;
using driver_env::W;
using driver_env::WText;

inline constexpr const char16_t* kPrinterName = u"Lumora Render";

// Settings of the usual test page: A4 portrait at 600 dpi, in colour, with
// the first device font (12 point) as the default font. The default
// database gives setting 384 no default, and without a device font of that
// identifier the enable fails.
constexpr WORD kSetOrientation = 7;
constexpr WORD kSetPaperSize = 8;
constexpr WORD kSetScale = 11;
constexpr WORD kSetCopies = 12;
constexpr WORD kSetColor = 15;
constexpr WORD kSetFormName = 19;
constexpr WORD kSetPrintQuality = 20;
constexpr WORD kPaperA4 = 9;
constexpr WORD kSetDefaultFont = 384;
constexpr WORD kSetDefaultFontSize = 385;

// The use counts and live objects an enable must leave as it found them.
struct Counters {
  unsigned dataManager;
  unsigned resourceFile;
  std::size_t heapBlocks;
  std::size_t handles;
  std::size_t engineObjects;
  bool operator==(const Counters&) const = default;
};

inline void PrintTo(const Counters& c, std::ostream* os) {
  *os << "{dm " << c.dataManager << ", res " << c.resourceFile << ", heap " << c.heapBlocks << ", handles "
      << c.handles << ", engine " << c.engineObjects << "}";
}

inline Counters Take() {
  return Counters{pt::ModuleUseCount(u"kestdm.dll"), pt::ModuleUseCount(u"kestres.xrs"), pt::LiveHeapBlockCount(),
                  pt::LiveHandleCount(), pt::LiveEngineObjectCount()};
}

class KestgrWorld : public driver_env::DefaultModel {
 protected:
  HMODULE kestgr = nullptr;
  bool driverEnabled = false;

  void SetUp() override {
    DefaultModel::SetUp();
    Open();
    World();
  }

  void TearDown() override {
    if (kestgr != nullptr) {
      if (driverEnabled) Fn<PFN_DrvDisableDriver>("DrvDisableDriver")();
      FreeLibrary(kestgr);
    }
    pt::ResetSpooler();
    DefaultModel::TearDown();
  }

  // The printer with the slot form beside the built-in forms. Its
  // user-interface driver is a library without document events, so a printer
  // DC hands the renderer the application's device mode as it is.
  void World(LPCWSTR dataFile = TEXT("L:\\ZQM5530P.DDD")) {
    namespace ps = platform::testing;
    ps::SpoolerDescription world =
        ps::OnePrinterWorld(W(kPrinterName), WText(W(kPrinterName)) + TEXT(" Driver"), dataFile);
    world.driverDirectory = TEXT("C:\\Drivers\\x64\\3");
    world.drivers[0].driverPath = TEXT("kestgr.dll");
    pt::RegisterFakeModule(u"kestnoevents.dll", pt::FakeModule{});
    world.drivers[0].configFile = TEXT("kestnoevents.dll");
    ps::SpoolerForm slot;
    slot.name = TEXT("Custom Paper1");
    slot.width = 100000;
    slot.length = 150000;
    world.forms = {slot};
    ps::ConfigureSpooler(world);
  }

  // The usual page with the given overrides after it.
  kest_test::EventSettingsSpec Page(std::vector<std::pair<WORD, DWORD>> overrides = {}) {
    kest_test::EventSettingsSpec spec;
    spec.overrides = {{kSetOrientation, 1}, {kSetPaperSize, kPaperA4}, {kSetPrintQuality, 600}, {kSetColor, 2},
                      {kSetScale, 100},      {kSetDefaultFont, 1},   {kSetDefaultFontSize, 120}};
    spec.overrides.insert(spec.overrides.end(), overrides.begin(), overrides.end());
    spec.texts = {{kSetFormName, TEXT("A4")}};
    spec.printerName = W(kPrinterName);
    return spec;
  }

  std::vector<BYTE> Block(const kest_test::EventSettingsSpec& spec) {
    std::vector<BYTE> block = kest_test::BuildEventSettingsBlock(context, spec);
    EXPECT_EQ(block.size(), kest_test::kEventBlockSize);
    return block;
  }

  // kestgr loaded and enabled by the test itself.
  void LoadDriver() {
    kestgr = LoadLibraryW(W(u"kestgr.dll"));
    ASSERT_NE(kestgr, nullptr);
    DRVENABLEDATA ded{};
    ASSERT_TRUE(Fn<PFN_DrvEnableDriver>("DrvEnableDriver")(DDI_DRIVER_VERSION_NT5_01, sizeof ded, &ded));
    driverEnabled = true;
  }

  template <class F>
  F Fn(const char* name) {
    FARPROC proc = GetProcAddress(kestgr, name);
    EXPECT_NE(proc, nullptr) << name;
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
  }

  // The record enabled directly, with the engine's records of the given
  // sizes; the device handle is only stored.
  struct Enabled {
    DHPDEV pdev = nullptr;
    HANDLE printer = nullptr;
    GDIINFO gdi{};
    DEVINFO dev{};
  };
  Enabled EnableDirect(std::vector<BYTE>& devmode) {
    Enabled e;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(W(kPrinterName)), &e.printer, nullptr));
    static int fakeDevice;
    e.pdev = Fn<PFN_DrvEnablePDEV>("DrvEnablePDEV")(
        devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, 0, nullptr,
        sizeof e.gdi, reinterpret_cast<ULONG*>(&e.gdi), sizeof e.dev, &e.dev,
        reinterpret_cast<HDEV>(&fakeDevice), const_cast<LPWSTR>(W(kPrinterName)), e.printer);
    return e;
  }
  void DisableDirect(Enabled& e) {
    if (e.pdev != nullptr) Fn<PFN_DrvDisablePDEV>("DrvDisablePDEV")(e.pdev);
    if (e.printer != nullptr) ClosePrinter(e.printer);
    e.pdev = nullptr;
    e.printer = nullptr;
  }

  // Writes a number into a record's settings in the setting's own type.
  void SetRecordSetting(DHPDEV pdev, WORD id, DWORD value) {
    auto* record = reinterpret_cast<DeviceRecord*>(pdev);
    ASSERT_TRUE(kest_test::SetSettingNumber(record->settings, record->printerSettings, id, value)) << id;
  }

  // A setting of a record's settings buffer, read with the test's data manager.
  DWORD RecordSetting(DHPDEV pdev, WORD id) {
    auto* record = reinterpret_cast<DeviceRecord*>(pdev);
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(id, record->settings, record->printerSettings, &type, &size, &value), DMA_OK) << id;
    return static_cast<DWORD>(value);
  }
};

}  // namespace kestgr_test
