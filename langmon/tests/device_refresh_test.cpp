// Reading the identifier through the port monitor: which texts are taken,
// the ZQUSB length field, the tries, the model test with its consequences,
// and each port answering its own device information.
#include <thread>

#include "device_id_fixture.h"
#include "device/lm_device.h"
#include "lm_helpers.h"
#include "lm_model_table.h"
#include "jobs/lm_jobs.h"
#include "ports/lm_ports.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

std::string OwnIdentifier(const Fields& fields, const std::string& model = kOwnModel) {
  return testsupport::DeviceIdText("ZQ", model, "NPDL", fields);
}

TEST_F(DeviceIdTest, OnlyATextEndingInSemicolonWithFewBlanksAfterIsTaken) {
  PortRecord* record = OpenUsb();
  Fields f;
  f.memoryUnits = 1;
  const std::string id = OwnIdentifier(f);
  struct Case {
    const char* what;
    std::string text;
    bool taken;
  } cases[] = {
      {"plain", id, true},
      {"256 blanks after the last ';'", id + std::string(256, ' '), true},
      {"257 blanks", id + std::string(257, ' '), false},
      {"text after the last ';'", id + "X", false},
      {"no ';' at all", "MFG:ZQ", false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) {
    record->state &= ~LM_STATE_NOT_RESPONDING;
    PrinterOn(u"USB001")->SetDeviceId(c.text);
    EXPECT_EQ(LM_RefreshDeviceInfo(record) != FALSE, c.taken) << c.what;
    EXPECT_EQ((record->state & LM_STATE_NOT_RESPONDING) == 0, c.taken) << c.what;
    EXPECT_EQ((record->state & LM_STATE_IDENTIFIED) != 0, c.taken) << c.what;
    EXPECT_FALSE(PrinterOn(u"USB001")->DocumentOpen()) << c.what;  // the status document ended again
  }
}

TEST_F(DeviceIdTest, AFullLengthIdentifierIsReadWithinItsBytes) {
  PortRecord* record = OpenUsb();
  // 2,047 bytes without a terminator: no ';', refused, read within bounds.
  PrinterOn(u"USB001")->SetDeviceId(std::string(2047, 'A'));
  EXPECT_FALSE(LM_RefreshDeviceInfo(record));
  // The same length ending in ';' is taken whole.
  Fields f;
  std::string id = OwnIdentifier(f);
  f.memoryUnits = 5;
  id = std::string(2046 - id.size(), 'X') + ";" + OwnIdentifier(f);
  ASSERT_EQ(id.size(), 2047u);
  record->state &= ~LM_STATE_NOT_RESPONDING;
  PrinterOn(u"USB001")->SetDeviceId(id);
  EXPECT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_EQ(PrinterOn(u"USB001")->ControlCodes().back(), LM_IOCTL_DEVICE_ID);
  EXPECT_EQ(record->memoryMb, 160u);
}

TEST_F(DeviceIdTest, ZqUsbPortsReadBehindTheirLengthField) {
  PortRecord* record = OpenUsb(u"ZQUSB001");
  Fields f;
  f.memoryUnits = 3;
  PrinterOn(u"ZQUSB001")->SetDeviceId(OwnIdentifier(f));
  ASSERT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_EQ(PrinterOn(u"ZQUSB001")->ControlCodes(), std::vector<DWORD>{LM_IOCTL_ZQUSB_DEVICE_ID});
  EXPECT_EQ(record->memoryMb, 96u);
  // The length field alone is no identifier.
  PrinterOn(u"ZQUSB001")->SetDeviceId("");
  EXPECT_FALSE(LM_RefreshDeviceInfo(record));
  EXPECT_NE(record->state & LM_STATE_NOT_RESPONDING, 0u);
}

TEST_F(DeviceIdTest, ThreeTriesASecondApartDuringAJobOrAfterAUsbReset) {
  PortRecord* record = OpenUsb();
  std::shared_ptr<testsupport::ScriptedPrinter> printer = PrinterOn(u"USB001");
  printer->SetDeviceId("");
  struct Case {
    const char* what;
    DWORD state;
    INT resetSeen;
    std::size_t tries;
  } cases[] = {
      {"idle", 0, 0, 1},
      {"a job running", LM_STATE_JOB_RUNNING | LM_STATE_DOC_OPEN, 0, 3},
      {"after a USB reset", 0, 1, 3},
  };
  for (const Case& c : cases) {
    const std::size_t before = printer->ControlCodes().size();
    record->state = (record->state & ~(LM_STATE_JOB_RUNNING | LM_STATE_DOC_OPEN)) | c.state;
    record->resetSeen = c.resetSeen;
    const DWORD start = GetTickCount();
    EXPECT_FALSE(LM_RefreshDeviceInfo(record)) << c.what;
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_EQ(printer->ControlCodes().size() - before, c.tries) << c.what;
    EXPECT_GE(elapsed, (c.tries - 1) * 1000) << c.what;
    EXPECT_EQ(record->resetSeen, 0) << c.what;
  }
  record->state &= ~(LM_STATE_JOB_RUNNING | LM_STATE_DOC_OPEN);
}

TEST_F(DeviceIdTest, NoIdentifierIsReadWhileAPacedJobIsSent) {
  PortRecord* record = OpenUsb();
  Fields f;
  f.memoryUnits = 1;
  PrinterOn(u"USB001")->SetDeviceId(OwnIdentifier(f));
  record->portMode = LM_MODE_FLOW_CONTROL;
  record->bufferChecked = 1;
  EXPECT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_EQ(record->memoryMb, 0u);
  EXPECT_EQ(record->state & (LM_STATE_IDENTIFIED | LM_STATE_NOT_RESPONDING), 0u);
  record->bufferChecked = 0;
  EXPECT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_EQ(record->memoryMb, 32u);
}

TEST_F(DeviceIdTest, TheOwnModelIsIdentifiedAndPushedOnceAnotherOnlyNamed) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* p1 = Attach(record, u"P1");
  PrinterNode* p2 = Attach(record, u"P2");
  ASSERT_TRUE(LM_NodeLinked(p1) && LM_NodeLinked(p2));
  Fields f;
  f.statusCode = 0x0C03;
  PrinterOn(u"USB001")->SetDeviceId(OwnIdentifier(f));
  std::size_t mark = Mark();
  ASSERT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_NE(record->state & LM_STATE_IDENTIFIED, 0u);
  EXPECT_EQ(record->modelMaskHigh, LM_OWN_MODEL_HIGH);
  // Both printers received the record's FWStatus.
  const auto fw = UpdatesSince(mark, "FWStatus");
  ASSERT_FALSE(fw.empty());
  EXPECT_EQ(fw.back().data, Bytes({0x0C03}));
  std::vector<std::u16string> receivers = Receivers(fw);
  EXPECT_NE(std::find(receivers.begin(), receivers.end(), u"P1"), receivers.end());
  EXPECT_NE(std::find(receivers.begin(), receivers.end(), u"P2"), receivers.end());
  EXPECT_EQ(Value(record, "PrinterStatus"), Bytes({0, 0, 0x11}));

  // The same model again: no new push of the whole table.
  mark = Mark();
  ASSERT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_TRUE(UpdatesSince(mark, "PrinterModel").empty());

  // Another model: {0, 512, word 3 AND 8}, maker and model only.
  Fields other;
  other.statusCode = 0x0000;
  other.memoryUnits = 4;
  PrinterOn(u"USB001")->SetDeviceId(testsupport::DeviceIdText("Other Maker", "Other 1", "NPDL", other));
  ASSERT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_EQ(record->state & LM_STATE_IDENTIFIED, 0u);
  EXPECT_EQ(record->modelMaskHigh, 0u);
  EXPECT_EQ(Value(record, "PrinterStatus"), Bytes({0, LM_PS_OTHER_MODEL, 0}));
  const std::vector<BYTE> model = Value(record, "PrinterModel");
  ASSERT_FALSE(model.empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(model.data())), "Other 1");
  EXPECT_EQ(record->memoryMb, 0u);  // the status record of another model is not read
  EXPECT_EQ(Value(record, "FWStatus"), Bytes({0x0C03}));

  // No text: not responding, the own-model flag cleared.
  record->state |= LM_STATE_IDENTIFIED;
  PrinterOn(u"USB001")->SetDeviceId("");
  EXPECT_FALSE(LM_RefreshDeviceInfo(record));
  EXPECT_NE(record->state & LM_STATE_NOT_RESPONDING, 0u);
  EXPECT_EQ(record->state & LM_STATE_IDENTIFIED, 0u);
}

// The job path owns PrinterStatus's job-active bit; refreshes of the device
// identifier on another thread (as the poller makes them, holding the
// port-busy mutex) while the job is written keep it.
TEST_F(DeviceIdTest, ARefreshWhileAJobPrintsKeepsTheJobActiveBit) {
  PortRecord* record = OpenUsb();
  PrinterOn(u"USB001")->SetDeviceId(OwnIdentifier(Fields{}));
  ASSERT_TRUE(StartDoc(record, 7));
  DWORD written = 0;
  ASSERT_TRUE(Write(record, std::string(LM_UEL) + "@PJL ENTER LANGUAGE=PCLXL\r\n", &written));
  const auto jobActive = [record] {
    PrinterStatusValue status{};
    LM_ReadPrinterStatus(record, &status);
    return (status.conditions & LM_PS_JOB_ACTIVE) != 0;
  };
  ASSERT_TRUE(jobActive());
  std::thread refresher([record] {
    for (int i = 0; i < 5; ++i) {
      const BOOL owned = LM_WaitBusy(record);
      LM_RefreshDeviceInfo(record);
      if (owned) LM_ReleaseBusy(record);
    }
  });
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(Write(record, std::string(512, 'x'), &written));
  }
  refresher.join();
  EXPECT_TRUE(jobActive());
  EXPECT_TRUE(LM_EndDocPort(record));
}

TEST_F(DeviceIdTest, EachPortAnswersItsOwnDeviceInformation) {
  platform::testing::SetClockSpeed(1);  // "within 1,000 ms" in real time
  PortRecord* a = OpenUsb(u"USB001");
  PortRecord* b = OpenUsb(u"USB002");
  Fields fa, fb;
  fa.memoryUnits = 1;
  fa.firstTray = static_cast<WORD>((1u << 14) | 2u);
  fb.memoryUnits = 4;
  fb.firstTray = static_cast<WORD>((1u << 14) | 2u);
  fb.secondTray = static_cast<WORD>((2u << 14) | 6u);
  PrinterOn(u"USB001")->SetDeviceId(OwnIdentifier(fa, std::string(kOwnModel)));
  PrinterOn(u"USB002")->SetDeviceId(OwnIdentifier(fb, std::string(kOwnModel)));
  ASSERT_TRUE(LM_RefreshDeviceInfo(b));
  ASSERT_TRUE(LM_RefreshDeviceInfo(a));
  EXPECT_FALSE(LM_IsDeviceInfoStale(a));
  // Port A was refreshed last; port B still answers its own printer.
  EXPECT_EQ(Info(b, u"LM_MemorySizeInMByte"), Bytes({128}));
  EXPECT_EQ(Info(a, u"LM_MemorySizeInMByte"), Bytes({32}));
  EXPECT_EQ(Info(b, u"LM_InputTray").size(), 68u);
  EXPECT_EQ(Info(a, u"LM_InputTray").size(), 36u);
  const std::vector<BYTE> sysName = Info(b, u"LM_SysName");
  ASSERT_EQ(sysName.size(), 32u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sysName.data())), kOwnModel);
  const std::vector<BYTE> bBefore = Info(b, u"LM_InputTray");
  Close(a);
  EXPECT_EQ(Info(b, u"LM_InputTray"), bBefore);
  EXPECT_EQ(Info(b, u"LM_MemorySizeInKByte"), Bytes({131072}));

  // Names: exact, known; "GetTime" is the tick count of the refresh.
  DWORD size = 0;
  EXPECT_FALSE(LM_CopyDeviceInfo(b, u"LM_Sysname", nullptr, 0, &size));
  EXPECT_FALSE(LM_CopyDeviceInfo(b, std::u16string(256, u'A').c_str(), nullptr, 0, &size));
  EXPECT_TRUE(LM_CopyDeviceInfo(b, u"GetTime", nullptr, 0, &size));
  EXPECT_EQ(size, 4u);
  BYTE two[2] = {};
  EXPECT_TRUE(LM_CopyDeviceInfo(b, u"LM_MemorySizeInMByte", two, 2, &size));  // a shorter buffer gets its part
  EXPECT_EQ(two[0], 128);

  // Staleness: 1,000 ms later, or the tick count wrapping.
  platform::testing::AdvanceClock(1001);
  EXPECT_TRUE(LM_IsDeviceInfoStale(b));
  platform::testing::SetTickCount(0xFFFFFF00u);
  ASSERT_TRUE(LM_RefreshDeviceInfo(b));
  EXPECT_FALSE(LM_IsDeviceInfoStale(b));
  platform::testing::SetTickCount(0x100000010ull);  // the low 32 bits wrapped to 0x10
  EXPECT_TRUE(LM_IsDeviceInfoStale(b));

  // A port never refreshed has no data and is stale.
  PortRecord* c = OpenUsb(u"USB003");
  EXPECT_TRUE(LM_IsDeviceInfoStale(c));
  BYTE buffer[164];
  EXPECT_FALSE(LM_CopyDeviceInfo(c, u"LM_InputTray", buffer, sizeof(buffer), &size));
}

}  // namespace
}  // namespace lmtest
