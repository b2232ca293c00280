// The fake port monitor: open ports are small records naming their printer.
#include <winsock2.h>

#include "fake_port_monitor.h"
#include "printer_name_key.h"

#include <platform/testing.h>

#include <cstring>
#include <map>
#include <mutex>

namespace testsupport {
namespace {

constexpr u_short kRawPrintPort = 9100;
constexpr DWORD kTcpEndWaitMs = 10000;

struct OpenPort {
  std::shared_ptr<ScriptedPrinter> printer;
  std::string tcpAddress;  // empty: the printer is reached directly
  SOCKET link = INVALID_SOCKET;
};

struct State {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<ScriptedPrinter>> printers;
  std::map<std::u16string, DWORD> refusals;
  std::map<std::u16string, std::string> tcpPorts;
  std::map<std::u16string, std::string> addresses;  // what the Xcv face answers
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
  std::string tcpAddress;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    auto tcp = s.tcpPorts.find(PrinterNameKey(pName));
    if (tcp != s.tcpPorts.end()) tcpAddress = tcp->second;
  }
  *pHandle = new OpenPort{FakePortMonitor::Printer(pName), tcpAddress};
  return TRUE;
}

// ---- The TCPMON.DLL face: one loopback connection per document ----

// Ends a document's connection: no more bytes from us, then the printer's
// side is read until it closes, so that every byte sent has reached the
// printer before its document ends. Late replies go back to its queue.
void CloseTcpLink(OpenPort* port) {
  if (port->link == INVALID_SOCKET) return;
  shutdown(port->link, SD_SEND);
  u_long blocking = 0;
  ioctlsocket(port->link, FIONBIO, &blocking);
  const DWORD timeout = kTcpEndWaitMs;
  setsockopt(port->link, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  char late[4096];
  for (int n; (n = recv(port->link, late, sizeof late, 0)) > 0;) port->printer->QueueReply(std::string(late, n));
  closesocket(port->link);
  port->link = INVALID_SOCKET;
  WSACleanup();
}

BOOL OpenTcpLink(OpenPort* port) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return FALSE;
  port->link = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(kRawPrintPort);
  peer.sin_addr.s_addr = inet_addr(port->tcpAddress.c_str());
  if (port->link == INVALID_SOCKET ||
      connect(port->link, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == SOCKET_ERROR) {
    const DWORD error = static_cast<DWORD>(WSAGetLastError());
    if (port->link != INVALID_SOCKET) closesocket(port->link);
    port->link = INVALID_SOCKET;
    WSACleanup();
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI StartDocBelow(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  auto* port = static_cast<OpenPort*>(hPort);
  if (!port->tcpAddress.empty()) {
    CloseTcpLink(port);
    if (!OpenTcpLink(port)) return FALSE;
  }
  return port->printer->StartDoc(pPrinterName, JobId, Level, pDocInfo);
}

BOOL WINAPI WriteBelow(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  auto* port = static_cast<OpenPort*>(hPort);
  if (port->link == INVALID_SOCKET) return port->printer->Write(pBuffer, cbBuf, pcbWritten);
  *pcbWritten = 0;
  const int sent = send(port->link, reinterpret_cast<const char*>(pBuffer), static_cast<int>(cbBuf), 0);
  if (sent == SOCKET_ERROR) {
    SetLastError(static_cast<DWORD>(WSAGetLastError()));
    return FALSE;
  }
  *pcbWritten = static_cast<DWORD>(sent);
  return TRUE;
}

// On a connection: what the printer has sent so far, without waiting.
BOOL WINAPI ReadBelow(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  auto* port = static_cast<OpenPort*>(hPort);
  if (port->link == INVALID_SOCKET) return port->printer->Read(pBuffer, cbBuffer, pcbRead);
  *pcbRead = 0;
  u_long nonBlocking = 1;
  ioctlsocket(port->link, FIONBIO, &nonBlocking);
  const int n = recv(port->link, reinterpret_cast<char*>(pBuffer), static_cast<int>(cbBuffer), 0);
  if (n > 0) *pcbRead = static_cast<DWORD>(n);
  if (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
    SetLastError(static_cast<DWORD>(WSAGetLastError()));
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI EndDocBelow(HANDLE hPort) {
  auto* port = static_cast<OpenPort*>(hPort);
  CloseTcpLink(port);
  return port->printer->EndDoc();
}

BOOL WINAPI ClosePortBelow(HANDLE hPort) {
  CloseTcpLink(static_cast<OpenPort*>(hPort));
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

// ---- The Xcv face: "IPAddress" of a port reached over TCP ----

struct XcvPort {
  std::u16string port;
};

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
    auto tcp = s.addresses.find(static_cast<XcvPort*>(hXcv)->port);
    if (tcp == s.addresses.end()) return ERROR_INVALID_PARAMETER;
    address = tcp->second;
  }
  const std::u16string wide(address.begin(), address.end());
  const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
  *pcbOutputNeeded = bytes;
  if (pOutputData == nullptr || cbOutputData < bytes) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(pOutputData, wide.c_str(), bytes);
  return ERROR_SUCCESS;
}

BOOL WINAPI XcvCloseBelow(HANDLE hXcv) {
  delete static_cast<XcvPort*>(hXcv);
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
  t.pfnXcvOpenPort = XcvOpenBelow;
  t.pfnXcvDataPort = XcvDataBelow;
  t.pfnXcvClosePort = XcvCloseBelow;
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

void FakePortMonitor::ReachOverTcp(const std::u16string& port, const std::string& address) {
  {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.tcpPorts[PrinterNameKey(port)] = address;
  }
  SetAddress(port, address);
  // Where the Standard TCP/IP port monitor of Windows XP keeps its ports.
  const std::u16string key =
      u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\" + port;
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) ==
      ERROR_SUCCESS) {
    const std::u16string wide(address.begin(), address.end());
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
  s.shutdowns = 0;
}

void FakePortMonitor::RegisterModule(const std::u16string& fileName) {
  platform::testing::FakeModule module;
  module.exports["InitializePrintMonitor2"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(InitializeBelow));
  platform::testing::RegisterFakeModule(fileName, std::move(module));
}

}  // namespace testsupport
