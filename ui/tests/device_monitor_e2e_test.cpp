// End to end: the value reader asks the real language monitor (kestlmb.dll
// under the layer's spooler) of a printer on a USB port, whose scripted
// printer reports two trays and 128 MB in its device identifier.
#include <string>
#include <vector>

#include "device/device_values.h"
#include "spooler_fixture.h"

namespace {

namespace t = platform::testing;
using testsupport::FakePortMonitor;

const WCHAR* Wide(const char16_t* text) {
  return reinterpret_cast<const WCHAR*>(text);
}

class DeviceMonitorEndToEndTest : public lmtest::SpoolerMonitorTest {
 protected:
  HANDLE printer_ = nullptr;

  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    SpoolerMonitorTest::TearDown();
  }

  // Printer P1 on USB001 with the bidirectional attribute, its driver naming
  // the language monitor.
  void OpenBidiPrinter(const testsupport::StatusRecordFields& fields) {
    Configure(u"USB001");
    t::SpoolerDescription world = t::DescribeSpooler();
    world.printers[0].attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
    t::ConfigureSpooler(world);
    FakePortMonitor::Printer(u"USB001")->SetDeviceId(
        testsupport::DeviceIdText("ZQ", "Lumora M5530", "NPDL,NMPS-C", fields));
    WCHAR name[] = u"P1";
    ASSERT_TRUE(OpenPrinterW(name, &printer_, nullptr));
  }

  INT Number(const char16_t* name, WORD index, BOOL* read) {
    INT value = -1;
    *read = DEVOPT_GetDeviceValue(DEVOPT_TYPE_INTEGER, printer_, nullptr, Wide(name), index, &value);
    return value;
  }
};

TEST_F(DeviceMonitorEndToEndTest, TwoTraysAndTheMemoryComeFromTheMonitor) {
  testsupport::StatusRecordFields fields;
  fields.statusCode = 0x0F02;
  fields.memoryUnits = 4;  // 128 MB
  // Tray words: kind bits 14-15, level bits 12-13, media bits 7-11, paper bits 0-4.
  fields.firstTray = static_cast<WORD>((1u << 14) | (2u << 12) | (1u << 7) | 6u);
  fields.secondTray = static_cast<WORD>((2u << 14) | (1u << 12) | (3u << 7) | 2u);
  OpenBidiPrinter(fields);
  ASSERT_TRUE(DEVOPT_IsBidiLocalPrinter(printer_, nullptr));

  BOOL read = FALSE;
  EXPECT_EQ(Number(u"NumberOfInputTray", 0, &read), 2);
  EXPECT_TRUE(read);
  EXPECT_EQ(Number(u"MemorySizeInMByte", 0, &read), 128);
  EXPECT_TRUE(read);
  struct Tray {
    INT number;
    INT feed;
    INT across;
    INT direction;
    const char16_t* media;
  };
  const Tray trays[] = {{1, 2159, 2794, 3, u"stationery"}, {2, 2100, 2970, 3, u"labels"}};
  for (WORD index = 0; index < 2; ++index) {
    const Tray& tray = trays[index];
    EXPECT_EQ(Number(u"InputTrayIndex", index, &read), tray.number);
    EXPECT_TRUE(read);
    EXPECT_EQ(Number(u"InputTrayMediaDimFeedDirChosen", index, &read), tray.feed);
    EXPECT_TRUE(read);
    EXPECT_EQ(Number(u"InputTrayMediaDimXFeedDirChosen", index, &read), tray.across);
    EXPECT_TRUE(read);
    EXPECT_EQ(Number(u"InputTrayMediaDirection", index, &read), tray.direction);
    EXPECT_TRUE(read);
    WCHAR media[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
    ASSERT_TRUE(
        DEVOPT_GetDeviceValue(DEVOPT_TYPE_TEXT, printer_, nullptr, Wide(u"InputTrayMediaType"), index, media));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(media)), tray.media) << index;
  }
  Number(u"InputTrayIndex", 2, &read);
  EXPECT_FALSE(read);
  // The monitor's 32-byte system name is taken as it came: its bytes pass
  // through unchanged (the monitor keeps the model's name there as ANSI).
  WCHAR sysName[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
  EXPECT_TRUE(DEVOPT_GetDeviceValue(DEVOPT_TYPE_TEXT, printer_, nullptr, Wide(u"SysName"), 0, sysName));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sysName), 12), "Lumora M5530");
  EXPECT_EQ(t::ModuleUseCount(u"kestlmb.dll"), 1u);
}

}  // namespace
