// The second build's model table (kestlma, "Lumora M5530 B") over the same
// monitor: which printers get a node, and which device counts as its own
// model.
#include "lm_fixture.h"
#include "device/lm_device.h"
#include "lm_model_table.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// Replaces the base fixture's spooler world with three printers on one port that differ only in
// their driver, so a test's outcome for a printer can depend on the driver name alone.
class ModelBTest : public MonitorTest {
 protected:
  // The base set-up comes first because it configures its own world, whose only driver is "Kest
  // Driver"; configuring this one earlier would let that call overwrite it.
  void SetUp() override {
    MonitorTest::SetUp();
    t::SpoolerDescription d;
    for (const char16_t* driver : {u"ZQ Lumora M5530 B PCL 6", u"ZQ Lumora M5530 B PS", u"ZQ Lumora M5530 PCL 6"}) {
      t::SpoolerDriver row;
      row.name = driver;
      d.drivers.push_back(row);
    }
    d.ports.push_back({u"USB001", u"USB Monitor", u"Virtual printer port for USB", PORT_TYPE_WRITE | PORT_TYPE_READ});
    const struct {
      const char16_t* name;
      const char16_t* driver;
    } printers[] = {{u"B6", u"ZQ Lumora M5530 B PCL 6"}, {u"BS", u"ZQ Lumora M5530 B PS"},
                    {u"A6", u"ZQ Lumora M5530 PCL 6"}};
    for (const auto& p : printers) {
      t::SpoolerPrinter printer;
      printer.name = p.name;
      printer.port = u"USB001";
      printer.driver = p.driver;
      d.printers.push_back(printer);
    }
    t::ConfigureSpooler(d);
  }

  // Like OwnModelIdentifier, but with the model chosen by the caller, because that helper names
  // the first build's model.
  static std::string IdleIdentifier(const std::string& model) {
    testsupport::StatusRecordFields idle;
    idle.statusCode = 0x0F02;
    return testsupport::DeviceIdText("ZQ", model, "NPDL,NMPS-C", idle);
  }
};

TEST_F(ModelBTest, OnlyTheBDriversGetANodeWithTheBMask) {
  // Set before Open, which gives a printer without an identifier the "Lumora M5530" one.
  PrinterOn(u"USB001")->SetDeviceId(IdleIdentifier("Lumora M5530 B"));
  PortRecord* record = Open(u"USB001", u"B6");
  ASSERT_NE(record, nullptr);
  // The own-model mask spans two words: here the low one is empty and bit 5 of the high one (0x20)
  // is set.
  EXPECT_EQ(LM_OWN_MODEL_LOW, 0u);
  EXPECT_EQ(LM_OWN_MODEL_HIGH, 0x20u);
  for (const char16_t* printer : {u"B6", u"BS"}) {
    PrinterNode* node = LM_LinkPrinterNode(printer, record, FALSE);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->modelMaskLow, 0u);
    EXPECT_EQ(node->modelMaskHigh, 0x20u);
  }
  EXPECT_EQ(LM_LinkPrinterNode(u"A6", record, FALSE), nullptr);  // the first model's driver
}

TEST_F(ModelBTest, ADeviceOfTheFirstModelCountsAsAnotherModel) {
  auto printer = PrinterOn(u"USB001");
  printer->SetDeviceId(IdleIdentifier("Lumora M5530 B"));
  PortRecord* record = Open(u"USB001", u"B6");
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_EQ(record->modelMaskLow, 0u);
  EXPECT_EQ(record->modelMaskHigh, 0x20u);
  EXPECT_NE(record->state & LM_STATE_IDENTIFIED, 0u);
  EXPECT_TRUE(LM_HasValidStatus(record));

  // The port stays open while the device behind it changes, so the second refresh has to clear the
  // mask and the identified flag left by the first.
  printer->SetDeviceId(IdleIdentifier("Lumora M5530"));
  LM_RefreshDeviceInfo(record);
  EXPECT_EQ(record->modelMaskLow, 0u);
  EXPECT_EQ(record->modelMaskHigh, 0u);
  EXPECT_EQ(record->state & LM_STATE_IDENTIFIED, 0u);
  PrinterStatusValue status{};
  // Reading the status still succeeds for a foreign device; the state value tells it apart, and
  // LM_HasValidStatus then turns false.
  ASSERT_TRUE(LM_ReadPrinterStatus(record, &status));
  EXPECT_EQ(status.bits, 0u);
  EXPECT_EQ(status.state, static_cast<DWORD>(LM_PS_OTHER_MODEL));
  EXPECT_FALSE(LM_HasValidStatus(record));
}

}  // namespace
}  // namespace lmtest
