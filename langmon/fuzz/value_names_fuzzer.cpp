// The printer-data dispatcher's named half under libFuzzer, on a live USB
// port of the fake port monitor: its printer answers the monitor's model and
// the service-tag and panel-language queries, and printer P1 has a node with
// a manager of the fake kestsm, so the tool requests read and push. Each
// input opens the port, asks one value name through LM_GetPrinterDataFromPort
// into an output buffer of exactly the chosen size, and closes the port again.
//
// Input: byte 0 picks a known name (or none), byte 1 the form (bits 0-1:
// whole, cut short, with a suffix, with the suffix repeated; bits 2-4: a job
// running, the port in use, the port not responding), byte 2 the output size
// (0-16, 164 or 4,096 bytes), byte 3 the cut length or the repeat count; the
// rest is the suffix as 16-bit characters. Names are kept to 4,096
// characters. The answer must say no more than a coded or device value holds,
// and no poller or other thread may outlive the port.
#include <platform/testing.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fake_port_monitor.h"
#include "fake_status_monitor.h"
#include "fuzz_usb_world.h"
#include "lm_helpers.h"
#include "ports/lm_ports.h"
#include "requests/lm_requests.h"
#include "status_record.h"

namespace {

constexpr char16_t kVnfPort[] = u"USB077";
constexpr char16_t kVnfPrinter[] = u"P1";
constexpr char16_t kVnfDriver[] = u"ZQ Lumora M5530 PCL 6";
constexpr std::size_t kVnfMaxChars = 4096;
constexpr DWORD kVnfLargeSize = 4096;
constexpr DWORD kVnfTraySize = 164;

const char16_t* const kVnfNames[] = {
    u"IsWakeup",
    u"Refresh:",
    u"Wake Up",
    u"Stop Polling",
    u"Suspend",
    u"LM_InputTray",
    u"LM_SysName",
    u"LM_MemorySizeInKByte",
    u"LM_MemorySizeInMByte",
    u"LM_RamDisk",
    u"LM_DuplexModule",
    u"LM_HardDisk",
    u"LM_ServiceTagStatus",
    u"LM_DisplayLangStatus",
    u"LM_DisplayLang",
    u"LM_ServiceTag",
    u"ToolBoxUstatusStart:",
    u"ToolBoxUstatusRead:",
    u"ToolBoxUstatusEnd:",
    u"ToolBox2:",
    u"ToolBox:",
};
constexpr std::size_t kVnfNameCount = sizeof kVnfNames / sizeof kVnfNames[0];

void VnfCheck(bool holds) {
  if (!holds) __builtin_trap();
}

std::size_t VnfThreads = 0;

bool VnfAttach() {
  namespace t = platform::testing;
  // Every pause (query rounds, the poller's cycles, waits for it) passes at once.
  t::SetClockSpeed(1e6);
  t::SetWindowsVersion(t::WindowsVersion::XP);
  LmFuzzUsbWorld(kVnfPort, kVnfPrinter, kVnfDriver);
  if (!LM_ProcessAttach(nullptr)) return false;
  VnfThreads = t::LiveThreadCount();
  return true;
}

// The scripted printer and the application's store, fresh for each input.
void VnfScript() {
  testsupport::FakePortMonitor::Reset();
  auto printer = testsupport::FakePortMonitor::Printer(kVnfPort);
  testsupport::StatusRecordFields idle;
  idle.statusCode = 0x0F02;
  idle.memoryUnits = 4;
  idle.secondTray = static_cast<WORD>((2u << 14) | (1u << 12) | (3u << 7) | 2u);
  printer->SetDeviceId(testsupport::DeviceIdText("ZQ", "Lumora M5530", "NPDL,NMPS-C", idle));
  printer->AnswerPjl("@PJL INFO SERVICETAG", "@PJL INFO SERVICETAG\r\nTAG0001\r\n\f");
  printer->AnswerPjl("@PJL DINQUIRE LANG", "@PJL DINQUIRE LANG\r\nGERMAN\r\n\f");
  testsupport::FakeStatusMonitor::Install();
  testsupport::FakeStatusMonitor::AddPrinter(kVnfPrinter);
  const std::string request = "@PJL INFO STATUS\r\n";
  const std::vector<BYTE> bytes(request.begin(), request.end());
  testsupport::FakeStatusMonitor::SetVariable(kVnfPrinter, "TBValue", bytes);
  testsupport::FakeStatusMonitor::SetVariable(kVnfPrinter, "TBValue2", bytes);
  testsupport::FakeStatusMonitor::SetVariable(kVnfPrinter, "ToolBoxUstatusRead", bytes);
  const std::string names = "ServiceTag;DisplayLang";
  testsupport::FakeStatusMonitor::SetVariable(kVnfPrinter, "RefreshStatus",
                                              std::vector<BYTE>(names.begin(), names.end()));
}

DWORD VnfOutputSize(std::uint8_t selector) {
  const DWORD pick = selector % 19u;
  if (pick <= 16) return pick;
  return pick == 17 ? kVnfTraySize : kVnfLargeSize;
}

std::u16string VnfName(const std::uint8_t* data, std::size_t size) {
  const std::size_t index = data[0] % (kVnfNameCount + 1);
  std::u16string base = index < kVnfNameCount ? kVnfNames[index] : u"";
  std::u16string suffix;
  for (std::size_t i = 4; i + 1 < size && suffix.size() < kVnfMaxChars; i += 2) {
    suffix.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  std::u16string name;
  switch (data[1] & 3u) {
    case 0:
      name = base;
      break;
    case 1:
      name = base.substr(0, base.empty() ? 0 : data[3] % base.size());
      break;
    case 2:
      name = base + suffix;
      break;
    default:
      name = base;
      for (unsigned n = 0; n <= data[3] && name.size() < kVnfMaxChars; ++n) name += suffix.empty() ? u"P1" : suffix;
      break;
  }
  if (name.size() > kVnfMaxChars) name.resize(kVnfMaxChars);
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool attached = VnfAttach();
  if (!attached || size < 4) return 0;
  std::u16string name = VnfName(data, size);
  const DWORD outSize = VnfOutputSize(data[2]);

  VnfScript();
  HANDLE handle = nullptr;
  std::u16string port = kVnfPort, printer = kVnfPrinter;
  if (!LM_OpenPortEx(nullptr, testsupport::FakePortMonitor::Handle(), port.data(), printer.data(), &handle,
                     testsupport::FakePortMonitor::Table())) {
    testsupport::FakeStatusMonitor::Uninstall();
    return 0;
  }
  auto* record = static_cast<PortRecord*>(handle);
  LmFuzzAttachNode(record, kVnfPrinter);
  LM_LockEnter(record);
  if (data[1] & 0x04u) record->state |= LM_STATE_JOB_RUNNING;
  if (data[1] & 0x08u) record->portBusy = 1;
  if (data[1] & 0x10u) record->state |= LM_STATE_NOT_RESPONDING;
  LM_LockLeave(record);

  std::vector<BYTE> out(outSize, 0xA5);
  DWORD returned = 0xFFFFFFFFu;
  LM_GetPrinterDataFromPort(handle, 0, name.data(), nullptr, 0,
                            outSize == 0 ? nullptr : reinterpret_cast<LPWSTR>(out.data()), outSize, &returned);
  // A coded answer, a device value (at most the tray table), or nothing.
  VnfCheck(returned <= kVnfTraySize);

  LM_LockEnter(record);
  record->state &= ~LM_STATE_JOB_RUNNING;
  LM_LockLeave(record);
  VnfCheck(LM_ClosePort(handle) != FALSE);
  testsupport::FakeStatusMonitor::Uninstall();
  VnfCheck(platform::testing::LiveThreadCount() == VnfThreads);
  return 0;
}
