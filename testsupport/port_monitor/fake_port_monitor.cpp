// The fake port monitor: open ports are small records naming their printer.
#include "fake_port_monitor.h"
#include "printer_name_key.h"

#include <platform/testing.h>

#include <map>
#include <mutex>

namespace testsupport {
namespace {

struct OpenPort {
  std::shared_ptr<ScriptedPrinter> printer;
};

struct State {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<ScriptedPrinter>> printers;
  std::map<std::u16string, DWORD> refusals;
  unsigned openPorts = 0;
  unsigned shutdowns = 0;
};

State& TheState() {
  static State* s = new State;
  return *s;
}

int g_monitorHandle;

ScriptedPrinter* PrinterOf(HANDLE port) {
  return port == nullptr ? nullptr : static_cast<OpenPort*>(port)->printer.get();
}

BOOL WINAPI OpenPortBelow(HANDLE, LPWSTR pName, PHANDLE pHandle) {
  if (pName == nullptr || pHandle == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& s = TheState();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    auto refused = s.refusals.find(PrinterNameKey(pName));
    if (refused != s.refusals.end() && refused->second != 0) {
      SetLastError(refused->second);
      return FALSE;
    }
    ++s.openPorts;
  }
  *pHandle = new OpenPort{FakePortMonitor::Printer(pName)};
  return TRUE;
}

BOOL WINAPI StartDocBelow(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  return PrinterOf(hPort)->StartDoc(pPrinterName, JobId, Level, pDocInfo);
}

BOOL WINAPI WriteBelow(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  return PrinterOf(hPort)->Write(pBuffer, cbBuf, pcbWritten);
}

BOOL WINAPI ReadBelow(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  return PrinterOf(hPort)->Read(pBuffer, cbBuffer, pcbRead);
}

BOOL WINAPI EndDocBelow(HANDLE hPort) {
  return PrinterOf(hPort)->EndDoc();
}

BOOL WINAPI ClosePortBelow(HANDLE hPort) {
  delete static_cast<OpenPort*>(hPort);
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  --s.openPorts;
  return TRUE;
}

BOOL WINAPI ControlBelow(HANDLE hPort, DWORD ControlID, LPWSTR, LPWSTR lpInBuffer, DWORD cbInBuffer,
                         LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  return PrinterOf(hPort)->Control(ControlID, reinterpret_cast<const BYTE*>(lpInBuffer), cbInBuffer,
                                   reinterpret_cast<BYTE*>(lpOutBuffer), cbOutBuffer, lpcbReturned);
}

BOOL WINAPI SetTimeoutsBelow(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD) {
  if (lpCTO == nullptr) return FALSE;
  PrinterOf(hPort)->SetTimeouts(*lpCTO);
  return TRUE;
}

VOID WINAPI ShutdownBelow(HANDLE) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.shutdowns;
}

MONITOR2 MakeTable() {
  MONITOR2 t{};
  t.cbSize = sizeof(MONITOR2);
  t.pfnOpenPort = OpenPortBelow;
  t.pfnStartDocPort = StartDocBelow;
  t.pfnWritePort = WriteBelow;
  t.pfnReadPort = ReadBelow;
  t.pfnEndDocPort = EndDocBelow;
  t.pfnClosePort = ClosePortBelow;
  t.pfnGetPrinterDataFromPort = ControlBelow;
  t.pfnSetPortTimeOuts = SetTimeoutsBelow;
  t.pfnShutdown = ShutdownBelow;
  return t;
}

MONITOR2 g_table = MakeTable();

LPMONITOR2 WINAPI InitializeBelow(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  if (pMonitorInit == nullptr || phMonitor == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  *phMonitor = &g_monitorHandle;
  return &g_table;
}

}  // namespace

MONITOR2* FakePortMonitor::Table() {
  return &g_table;
}

HANDLE FakePortMonitor::Handle() {
  return &g_monitorHandle;
}

std::shared_ptr<ScriptedPrinter> FakePortMonitor::Printer(const std::u16string& port) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  auto& printer = s.printers[PrinterNameKey(port)];
  if (!printer) printer = std::make_shared<ScriptedPrinter>();
  return printer;
}

void FakePortMonitor::RefuseOpen(const std::u16string& port, DWORD error) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.refusals[PrinterNameKey(port)] = error;
}

unsigned FakePortMonitor::OpenPorts() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.openPorts;
}

unsigned FakePortMonitor::Shutdowns() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.shutdowns;
}

void FakePortMonitor::Reset() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.printers.clear();
  s.refusals.clear();
  s.shutdowns = 0;
}

void FakePortMonitor::RegisterModule(const std::u16string& fileName) {
  platform::testing::FakeModule module;
  module.exports["InitializePrintMonitor2"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(InitializeBelow));
  platform::testing::RegisterFakeModule(fileName, std::move(module));
}

}  // namespace testsupport
