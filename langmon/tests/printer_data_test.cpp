// Device-control requests through the printer-data entry.
#include "lm_fixture.h"
#include "requests/lm_requests.h"

namespace lmtest {
namespace {

// Sends one device-control request the way a spooler caller would, with a null value name, so that
// the code alone selects the request. The LPWSTR parameters carry raw bytes and both sizes are
// byte counts. An empty request goes as a null pointer with size 0. The caller must size out
// beforehand, because out.size() is the capacity offered, and read only the first *returned bytes
// of it.
BOOL Ask(PortRecord* record, DWORD code, std::vector<BYTE> in, std::vector<BYTE>& out, DWORD* returned) {
  return LM_GetPrinterDataFromPort(record, code, nullptr, reinterpret_cast<LPWSTR>(in.empty() ? nullptr : in.data()),
                                   static_cast<DWORD>(in.size()), reinterpret_cast<LPWSTR>(out.data()),
                                   static_cast<DWORD>(out.size()), returned);
}

TEST_F(MonitorTest, DeviceIdentifierOnAZqUsbPortGoesBelowBehindALengthField) {
  PortRecord* record = Open(u"ZQUSB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"ZQUSB001");
  printer->SetDeviceId("MFG:Kest;MDL:K1;");
  std::vector<BYTE> out(64);
  DWORD returned = 0;
  ASSERT_TRUE(Ask(record, LM_IOCTL_DEVICE_ID, {}, out, &returned));
  // 16 is the length of "MFG:Kest;MDL:K1;" alone (9 + 7 characters), so the length field has been
  // taken off and the text moved to the start of the buffer.
  EXPECT_EQ(returned, 16u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 16), "MFG:Kest;MDL:K1;");
  // The caller's code is replaced on this port: the printer sees the ZQUSB code once and
  // LM_IOCTL_DEVICE_ID not at all.
  ASSERT_EQ(printer->ControlCodes(), std::vector<DWORD>{LM_IOCTL_ZQUSB_DEVICE_ID});
  // Only the length field comes back: a failure.
  printer->SetDeviceId("");
  EXPECT_FALSE(Ask(record, LM_IOCTL_DEVICE_ID, {}, out, &returned));
  // The document opened for the request stays open.
  EXPECT_TRUE(printer->DocumentOpen());
}

TEST_F(MonitorTest, OtherPortsAndCodesGoBelowUnchanged) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  printer->SetDeviceId("MFG:Kest;");
  printer->SetControlAnswer(0x123, {1, 2, 3});
  std::vector<BYTE> out(16);
  DWORD returned = 0;
  ASSERT_TRUE(Ask(record, LM_IOCTL_DEVICE_ID, {}, out, &returned));
  // "MFG:Kest;" is 9 characters. On this port the identifier comes back as the port monitor gave
  // it, with no length field to remove.
  EXPECT_EQ(returned, 9u);
  ASSERT_TRUE(Ask(record, 0x123, {9}, out, &returned));
  EXPECT_EQ(returned, 3u);
  EXPECT_EQ(printer->ControlCodes(), (std::vector<DWORD>{LM_IOCTL_DEVICE_ID, 0x123}));
  EXPECT_EQ(printer->ControlInputs().back(), std::vector<BYTE>{9});
}

TEST_F(MonitorTest, ResetAndEndOfPageNeverReachThePortMonitor) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  std::vector<BYTE> out(4);
  DWORD returned = 0;
  // Both requests return FALSE although the monitor handles them itself, so a caller can't read
  // the result as "not taken". The effect shows in the record's state below.
  EXPECT_FALSE(Ask(record, LM_IOCTL_LAST_PAGE, {}, out, &returned));
  EXPECT_FALSE(Ask(record, LM_IOCTL_PORT_RESET, {1}, out, &returned));
  EXPECT_TRUE(printer->ControlCodes().empty());
  EXPECT_EQ(record->resetSeen, 1);
  EXPECT_NE(record->state & LM_STATE_CANCELLING, 0u);
  EXPECT_TRUE(printer->AllBytes().empty());  // not a PostScript job: nothing sent
}

TEST_F(MonitorTest, APortResetDuringAPostScriptJobSendsItsEndMarkAndTrailer) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  ASSERT_TRUE(StartDoc(record, SpoolJob()));
  DWORD written = 0;
  ASSERT_TRUE(Write(record, "%!PS-Adobe-3.0\n", &written));
  ASSERT_EQ(record->postScriptJob, 1u);
  // Remember how much the job has sent so far, so that the comparison below sees only the bytes
  // added by the reset.
  const std::size_t job = printer->AllBytes().size();
  std::vector<BYTE> out(4);
  DWORD returned = 0;
  EXPECT_FALSE(Ask(record, LM_IOCTL_PORT_RESET, {1}, out, &returned));
  const auto all = printer->AllBytes();
  const std::string uel = "\x1B%-12345X";
  // Order matters here: 0x04 ends the PostScript data, the first UEL leaves that language so the
  // EOJ line is read as PJL, and the last UEL closes the PJL part. The EOJ carries the job's own
  // jobControlId.
  EXPECT_EQ(std::string(all.begin() + static_cast<std::ptrdiff_t>(job), all.end()),
            "\x04" + uel + "@PJL EOJ NAME=\"" + record->jobControlId + "\"\r\n" + uel);
  EXPECT_EQ(CountCode(printer->ControlCodes(), LM_IOCTL_PORT_RESET), 0);
}

TEST_F(MonitorTest, NamedValuesAndMissingEntriesAreRefused) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  // Clear the thread's last error first, so that the code checked below can only come from this
  // call.
  SetLastError(0);
  SpoolerText name = u"IsWakeup";
  BYTE out[4];
  DWORD returned = 5;
  EXPECT_FALSE(LM_GetPrinterDataFromPort(record, 0, name.data(), nullptr, 0, reinterpret_cast<LPWSTR>(out), 4,
                                         &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(LM_GetPrinterDataFromPort(nullptr, 0x123, nullptr, nullptr, 0, nullptr, 0, &returned));
  // A port monitor may lack this entry. The null pointer must lead to FALSE and not to a call
  // through it.
  record->below.pfnGetPrinterDataFromPort = nullptr;
  EXPECT_FALSE(LM_GetPrinterDataFromPort(record, 0x123, nullptr, nullptr, 0, nullptr, 0, &returned));
}

}  // namespace
}  // namespace lmtest
