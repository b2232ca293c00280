// The fake port monitor: open ports are small records naming their printer.
#include "fake_port_monitor.h"
#include "printer_name_key.h"

#include <platform/testing.h>

#include <cstring>
#include <map>
#include <mutex>

namespace testsupport {
namespace {

// Builds a MONITOR2 table whose port handles are heap-allocated records, each sharing a
// ScriptedPrinter and, for a port registered as TCP, also holding a port of the layer's own TCP
// monitor. Writes and reads go to that TCP port when there is one and otherwise straight to the
// printer, while starting and ending a document involve both. The test's settings sit in one
// mutex-guarded state keyed by PrinterNameKey. Refusals, the TCP route and the write limit are
// read when a port opens, so changing them later affects only later opens.
struct OpenPort {
  std::shared_ptr<ScriptedPrinter> printer;
  HANDLE tcp = nullptr;  // the layer's TCP port; null: the printer is reached directly
  DWORD writeLimitMs = 0;  // on the TCP port: what stands for the layer's own write time-out
};

const MONITOR2* LayerTcp(HANDLE* monitor);

// The mutex guards every other member. Being present in tcpPorts is what makes a port a TCP one,
// even with a limit of 0; addresses is separate, so a port can answer "IPAddress" and still be
// reached directly.
struct State {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<ScriptedPrinter>> printers;
  std::map<std::u16string, DWORD> refusals;
  std::map<std::u16string, DWORD> tcpPorts;  // each port's write limit (0: the layer's)
  std::map<std::u16string, std::string> addresses;  // what the Xcv face answers
  unsigned openPorts = 0;
  unsigned shutdowns = 0;
};

// The state is never destroyed, so a call arriving while statics are torn down at exit still finds
// a live mutex and maps.
State& TheState() {
  static State* s = new State;
  return *s;
}

// Only the address matters, as a distinct non-null monitor handle; the value is never read.
int g_monitorHandle;

// The pointer is borrowed from the record and is good only until ClosePortBelow deletes it.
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
    // RefuseOpen with 0 stores the 0 rather than erasing the entry, so a found entry counts as a
    // refusal only when non-zero.
    if (refused != s.refusals.end() && refused->second != 0) {
      SetLastError(refused->second);
      return FALSE;
    }
    // Counted before the TCP open is tried, so a failure there has to take it back.
    ++s.openPorts;
  }
  bool overTcp = false;
  DWORD writeLimitMs = 0;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    auto tcpPort = s.tcpPorts.find(PrinterNameKey(pName));
    overTcp = tcpPort != s.tcpPorts.end();
    if (overTcp) writeLimitMs = tcpPort->second;
  }
  HANDLE tcp = nullptr;
  HANDLE monitor = nullptr;
  // No guard is held from here on: the layer's open runs outside the state lock. A null table
  // leaves tcp null, and the port then works as a direct one.
  const MONITOR2* layer = overTcp ? LayerTcp(&monitor) : nullptr;
  if (layer != nullptr && !layer->pfnOpenPort(monitor, pName, &tcp)) {
    // Saved first, because taking the lock may change the thread's last error.
    const DWORD error = GetLastError();
    std::lock_guard<std::mutex> guard(s.lock);
    --s.openPorts;
    SetLastError(error);
    return FALSE;
  }
  // Printer() takes the state lock itself, and std::mutex is not recursive, so calling it under a
  // guard would deadlock.
  auto* port = new OpenPort{FakePortMonitor::Printer(pName), tcp, writeLimitMs};
  if (layer != nullptr && writeLimitMs != 0) {
    // The fifth field is WriteTotalTimeoutConstant: a limit of 500 gives a 500 ms write time-out
    // and leaves the other four at 0.
    COMMTIMEOUTS limit{0, 0, 0, 0, writeLimitMs};
    layer->pfnSetPortTimeOuts(tcp, &limit, 0);
  }
  *pHandle = port;
  return TRUE;
}

// ---- The TCPMON.DLL face: the layer's Standard TCP/IP port monitor ----

// The layer's own monitor, initialised once: a port reached over TCP is a
// port of it, opened beside the printer's record.
const MONITOR2* LayerTcp(HANDLE* monitor) {
  static HANDLE handle = nullptr;
  // The initialiser runs once, even with several threads arriving together, and fills handle as it
  // goes; handle must therefore be read only after this statement. A null result is kept too, with
  // no second try.
  static const MONITOR2* table = [] {
    MONITORINIT init{};
    init.cbSize = sizeof init;
    init.bLocal = TRUE;
    return platform::testing::LayerTcpPortMonitor()(&init, &handle);
  }();
  *monitor = handle;
  return table;
}

const MONITOR2* TcpOf(OpenPort* port) {
  HANDLE monitor = nullptr;
  return port->tcp == nullptr ? nullptr : LayerTcp(&monitor);
}

// Late replies (read by the layer's monitor while the document ended) go
// back to the printer's queue. FALSE, with the layer's error, when the
// layer's monitor could not end the document (the printer did not take it
// whole).
BOOL EndTcpDocument(OpenPort* port) {
  const MONITOR2* tcp = TcpOf(port);
  if (tcp == nullptr) return TRUE;
  // The document is ended before the replies are drained, and they are drained even if ending it
  // failed.
  const BOOL ended = tcp->pfnEndDocPort(port->tcp);
  // Kept now because the reads below can replace the last error.
  const DWORD error = ended ? ERROR_SUCCESS : GetLastError();
  BYTE late[4096];
  // Stops at the first read that fails or brings nothing. If reads fill the buffer, 5000 late
  // bytes are queued as 4096 and then 904.
  for (DWORD n = 0; tcp->pfnReadPort(port->tcp, late, sizeof late, &n) && n > 0;)
    port->printer->QueueReply(std::string(reinterpret_cast<const char*>(late), n));
  SetLastError(error);
  return ended;
}

BOOL WINAPI StartDocBelow(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  auto* port = static_cast<OpenPort*>(hPort);
  if (const MONITOR2* tcp = TcpOf(port)) {
    // When the TCP side fails to start, the printer is not told of the document at all.
    if (!tcp->pfnStartDocPort(port->tcp, pPrinterName, JobId, Level, pDocInfo)) return FALSE;
  }
  return port->printer->StartDoc(pPrinterName, JobId, Level, pDocInfo);
}

BOOL WINAPI WriteBelow(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  auto* port = static_cast<OpenPort*>(hPort);
  if (const MONITOR2* tcp = TcpOf(port)) return tcp->pfnWritePort(port->tcp, pBuffer, cbBuf, pcbWritten);
  const BOOL ok = port->printer->Write(pBuffer, cbBuf, pcbWritten);
  // Overwrites the caller's whole buffer, cbBuf bytes however many were written, so a caller that
  // relies on its contents after a write shows up in a test. This happens only on the direct
  // route.
  if (pBuffer != nullptr && port->printer->ScribblesOnWrites()) std::memset(pBuffer, 0xEE, cbBuf);
  return ok;
}

// On a connection: what the printer has sent so far, without waiting.
BOOL WINAPI ReadBelow(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  auto* port = static_cast<OpenPort*>(hPort);
  if (const MONITOR2* tcp = TcpOf(port)) return tcp->pfnReadPort(port->tcp, pBuffer, cbBuffer, pcbRead);
  return port->printer->Read(pBuffer, cbBuffer, pcbRead);
}

BOOL WINAPI EndDocBelow(HANDLE hPort) {
  auto* port = static_cast<OpenPort*>(hPort);
  const BOOL sent = EndTcpDocument(port);
  const DWORD error = GetLastError();
  // The printer's document ends even when the TCP side failed; that failure then outranks the
  // printer's own result, and its error is put back because EndDoc may have changed it.
  const BOOL ended = port->printer->EndDoc();
  if (!sent) {
    SetLastError(error);
    return FALSE;
  }
  return ended;
}

BOOL WINAPI ClosePortBelow(HANDLE hPort) {
  auto* port = static_cast<OpenPort*>(hPort);
  if (const MONITOR2* tcp = TcpOf(port)) tcp->pfnClosePort(port->tcp);
  delete port;
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  // Lowered last, so by the time OpenPorts() drops, the TCP port has been closed and the record
  // deleted.
  --s.openPorts;
  return TRUE;
}

BOOL WINAPI ControlBelow(HANDLE hPort, DWORD ControlID, LPWSTR, LPWSTR lpInBuffer, DWORD cbInBuffer,
                         LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  return PrinterOf(hPort)->Control(ControlID, reinterpret_cast<const BYTE*>(lpInBuffer), cbInBuffer,
                                   reinterpret_cast<BYTE*>(lpOutBuffer), cbOutBuffer, lpcbReturned);
}

BOOL WINAPI SetTimeoutsBelow(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved) {
  if (lpCTO == nullptr) return FALSE;
  // The printer gets the caller's values unchanged; only the copy for the TCP port is adjusted.
  PrinterOf(hPort)->SetTimeouts(*lpCTO);
  auto* port = static_cast<OpenPort*>(hPort);
  if (const MONITOR2* tcp = TcpOf(port)) {
    COMMTIMEOUTS below = *lpCTO;
    // A zero from the caller would undo the limit set at open. With a limit of 2000, a caller's 0
    // becomes 2000, while a caller's 5000 stays 5000.
    if (below.WriteTotalTimeoutConstant == 0) below.WriteTotalTimeoutConstant = port->writeLimitMs;
    return tcp->pfnSetPortTimeOuts(port->tcp, &below, reserved);
  }
  return TRUE;
}

// ---- The Xcv face: "IPAddress" of a port reached over TCP ----

struct XcvPort {
  std::u16string port;
};

// Opening does not check that the port has an address; an unknown name fails only when data is
// asked for. XcvCloseBelow frees the record.
BOOL WINAPI XcvOpenBelow(HANDLE, LPCWSTR pszObject, ACCESS_MASK, PHANDLE phXcv) {
  if (pszObject == nullptr || phXcv == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phXcv = new XcvPort{PrinterNameKey(pszObject)};
  return TRUE;
}

// Answers with a Win32 error code, as the port monitor's data entry does:
// "IPAddress" is the wide address with its terminator, by the size protocol.
DWORD WINAPI XcvDataBelow(HANDLE hXcv, LPCWSTR pszDataName, PBYTE, DWORD, PBYTE pOutputData, DWORD cbOutputData,
                          PDWORD pcbOutputNeeded) {
  if (hXcv == nullptr || pszDataName == nullptr || pcbOutputNeeded == nullptr) return ERROR_INVALID_PARAMETER;
  if (std::u16string(pszDataName) != u"IPAddress") return ERROR_INVALID_PARAMETER;
  std::string address;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Looked up on each call, so an address set after the Xcv handle was opened is still found.
    auto tcp = s.addresses.find(static_cast<XcvPort*>(hXcv)->port);
    if (tcp == s.addresses.end()) return ERROR_INVALID_PARAMETER;
    address = tcp->second;
  }
  const std::u16string wide(address.begin(), address.end());
  const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
  *pcbOutputNeeded = bytes;
  // The needed size is already stored here, so a caller can ask with a null buffer, allocate that
  // much and call again.
  if (pOutputData == nullptr || cbOutputData < bytes) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(pOutputData, wide.c_str(), bytes);
  return ERROR_SUCCESS;
}

BOOL WINAPI XcvCloseBelow(HANDLE hXcv) {
  delete static_cast<XcvPort*>(hXcv);
  return TRUE;
}

// Only counts the call; the shared table and handle stay usable afterwards.
VOID WINAPI ShutdownBelow(HANDLE) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.shutdowns;
}

MONITOR2 MakeTable() {
  // Zeroed first, so entries not set below stay null.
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
  t.pfnXcvOpenPort = XcvOpenBelow;
  t.pfnXcvDataPort = XcvDataBelow;
  t.pfnXcvClosePort = XcvCloseBelow;
  t.pfnShutdown = ShutdownBelow;
  return t;
}

MONITOR2 g_table = MakeTable();

// Each successful call gives the same table and handle that Table() and Handle() return;
// pMonitorInit is checked for null but its contents are not read.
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
  // The subscript adds an empty slot for a new name, which the next line fills. Callers share
  // ownership, so a printer held across Reset() lives on, but the same name then leads to a new
  // one.
  auto& printer = s.printers[PrinterNameKey(port)];
  if (!printer) printer = std::make_shared<ScriptedPrinter>();
  return printer;
}

void FakePortMonitor::ReachOverTcp(const std::u16string& port, const std::string& address, DWORD writeLimitMs) {
  {
    // This scope must close before SetAddress, which locks the same mutex.
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.tcpPorts[PrinterNameKey(port)] = writeLimitMs;
  }
  SetAddress(port, address);
  // Where the Standard TCP/IP port monitor of Windows XP keeps its ports.
  const std::u16string key =
      u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\" + port;
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) ==
      ERROR_SUCCESS) {
    const std::u16string wide(address.begin(), address.end());
    // The size is in bytes and includes the terminator, as REG_SZ data requires.
    RegSetValueExW(h, u"IPAddress", 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t)));
    RegSetValueExW(h, u"HostName", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), sizeof(char16_t));
    RegCloseKey(h);
  }
}

void FakePortMonitor::SetAddress(const std::u16string& port, const std::string& address) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.addresses[PrinterNameKey(port)] = address;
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
  s.tcpPorts.clear();
  s.addresses.clear();
  // openPorts is left alone: ports still open will each subtract one when closed, and from a
  // cleared unsigned count that would wrap round to a huge number.
  s.shutdowns = 0;
}

void FakePortMonitor::RegisterModule(const std::u16string& fileName) {
  platform::testing::FakeModule module;
  // The export name is the one the spooler looks up in a port monitor DLL, so InitializeBelow must
  // keep that entry point's signature; the casts would hide a mismatch from the compiler.
  module.exports["InitializePrintMonitor2"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(InitializeBelow));
  platform::testing::RegisterFakeModule(fileName, std::move(module));
}

}  // namespace testsupport
