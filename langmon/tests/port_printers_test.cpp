// The port's printers kept in step with the spooler: which printers belong
// to the port and this monitor, the nodes they get, and the nodes of printers
// that are gone.
#include "poller_fixture.h"
#include "lm_helpers.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

constexpr char16_t kPpMonitor[] = u"Tallyview Language Monitor for ZQ Lumora M5530";

class PortPrintersTest : public PollerTest {
 protected:
  // On USB001: A (bidirectional) and B (not), both of this monitor's driver;
  // C of a driver with another monitor; D on a share path; E on LPT1:.
  static void ConfigurePrinters() {
    t::SpoolerDescription d;
    t::SpoolerDriver own;
    own.name = u"ZQ Lumora M5530 PCL 6";
    own.monitorName = kPpMonitor;
    t::SpoolerDriver other;
    other.name = u"ZQ Lumora M5530 PS";
    other.monitorName = u"Another Monitor";
    d.drivers = {own, other};
    d.ports.push_back(
        {u"USB001", u"USB Monitor", u"Virtual printer port for USB", PORT_TYPE_WRITE | PORT_TYPE_READ});
    d.ports.push_back({u"LPT1:", u"Local Port", u"Local Port", PORT_TYPE_WRITE});
    struct Row {
      const char16_t* name;
      const char16_t* port;
      const char16_t* driver;
      DWORD attributes;
    } rows[] = {
        {u"A", u"USB001", own.name.c_str(), PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI},
        {u"B", u"USB001", own.name.c_str(), PRINTER_ATTRIBUTE_LOCAL},
        {u"C", u"USB001", other.name.c_str(), PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI},
        {u"D", u"\\\\srv\\prn", own.name.c_str(), PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI},
        {u"E", u"LPT1:", own.name.c_str(), PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI},
    };
    for (const Row& r : rows) {
      t::SpoolerPrinter printer;
      printer.name = r.name;
      printer.port = r.port;
      printer.driver = r.driver;
      printer.attributes = r.attributes;
      d.printers.push_back(printer);
    }
    d.userName = u"kestuser";
    t::ConfigureSpooler(d);
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) Known(name);
  }

  static std::vector<std::u16string> Listed(PortRecord* record) {
    PortPrinterEntry* list = nullptr;
    std::vector<std::u16string> names;
    if (!LM_FindPortPrinters(record, &list)) return {u"(failed)"};
    for (PortPrinterEntry* e = list; e != nullptr; e = e->next)
      names.push_back(reinterpret_cast<const PRINTER_INFO_2W*>(e->info)->pPrinterName);
    LM_FreePortPrinters(list);
    return names;
  }

  static std::vector<std::u16string> Nodes(PortRecord* record) {
    std::vector<std::u16string> names;
    LM_LockEnter(record);
    for (PrinterNode* n = record->nodes; n != nullptr; n = n->next) names.push_back(n->printerName);
    LM_LockLeave(record);
    return names;
  }
};

TEST_F(PortPrintersTest, BothPrintersOfThePortGetNodesAndTheOneWithoutBidiIsSkippedByPublishing) {
  ConfigurePrinters();
  PortRecord* record = Open(u"USB001", u"A");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(Listed(record), (std::vector<std::u16string>{u"A", u"B"}));
  EXPECT_TRUE(LM_RefreshPortPrinters(record));
  EXPECT_EQ(Nodes(record), (std::vector<std::u16string>{u"A", u"B"}));
  LM_LockEnter(record);
  EXPECT_EQ(LM_FindPrinterNode(u"A", record)->flags & LM_NODE_NO_BIDI, 0u);
  EXPECT_EQ(LM_FindPrinterNode(u"B", record)->flags & LM_NODE_NO_BIDI, static_cast<DWORD>(LM_NODE_NO_BIDI));
  EXPECT_TRUE(LM_NodeLinked(LM_FindPrinterNode(u"B", record)));
  LM_LockLeave(record);
  const std::size_t mark = Mark();
  LM_LockEnter(record);
  Change(record, "PrinterStatus", Bytes({0, 0x800, 0x8}));
  LM_PublishVariables(record);
  LM_LockLeave(record);
  EXPECT_EQ(Receivers(UpdatesSince(mark, "PrinterStatus")), (std::vector<std::u16string>{u"A"}));
  // A second refresh changes nothing.
  EXPECT_TRUE(LM_RefreshPortPrinters(record));
  EXPECT_EQ(Nodes(record), (std::vector<std::u16string>{u"A", u"B"}));
}

TEST_F(PortPrintersTest, APrinterDeletedInTheSpoolerLosesItsNodeAndItsPortStatus) {
  ConfigurePrinters();
  PortRecord* record = Open(u"USB001", u"A");
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(LM_RefreshPortPrinters(record));
  // B's cover is shown open in the spooler's port status; then B is deleted.
  LM_LockEnter(record);
  LM_SetModelMask(&record->modelMaskLow, &record->modelMaskHigh, 0, OwnModelHigh());
  PrinterNode* b = LM_FindPrinterNode(u"B", record);
  ASSERT_NE(b, nullptr);
  PrinterStatusValue coverOpen{0, 0, 0x8000};
  LM_SetPortStatus(record, b, &coverOpen);
  LM_LockLeave(record);
  const std::size_t ports = t::SetPortCalls().size();
  ASSERT_GT(ports, 0u);
  EXPECT_NE(t::SetPortCalls().back().status, 0u);
  DeleteFromSpooler(u"B");
  EXPECT_TRUE(LM_RefreshPortPrinters(record));
  EXPECT_EQ(Nodes(record), (std::vector<std::u16string>{u"A"}));
  ASSERT_EQ(t::SetPortCalls().size(), ports + 1);
  EXPECT_EQ(t::SetPortCalls().back().status, 0u);
  // The port's printer gone too: the name moves to the first printer left.
  DeleteFromSpooler(u"A");
  EXPECT_TRUE(LM_RefreshPortPrinters(record));
  EXPECT_TRUE(Nodes(record).empty());
}

TEST_F(PortPrintersTest, WithoutThePortsPrinterTheDefaultMonitorNameDecidesAndThePortTakesTheFirstPrinter) {
  ConfigurePrinters();
  PortRecord* record = Open(u"USB001", u"Gone");
  ASSERT_NE(record, nullptr);
  // C names another monitor; D's port is a share path; E is on LPT1:.
  EXPECT_EQ(Listed(record), (std::vector<std::u16string>{u"A", u"B"}));
  EXPECT_TRUE(LM_RefreshPortPrinters(record));
  LM_LockEnter(record);
  EXPECT_EQ(std::u16string(record->printerName), u"A");
  LM_LockLeave(record);
  // A driver naming another monitor than the default one lists nothing then.
  t::SpoolerDescription d = t::DescribeSpooler();
  for (t::SpoolerDriver& driver : d.drivers) driver.monitorName = u"Some Monitor";
  t::ConfigureSpooler(d);
  LM_LockEnter(record);
  LM_FreeW(record->printerName);
  record->printerName = LM_DupStringW(u"Gone");
  LM_LockLeave(record);
  EXPECT_TRUE(Listed(record).empty());
}

}  // namespace
}  // namespace lmtest
