// "tcpmon.dll", the Standard TCP/IP port monitor as the spooler loads it: a
// port sends each document over its own TCP connection to the printer's raw
// print port. StartDocPort connects (in bounded time), WritePort sends the
// job's bytes as they come, ReadPort hands back what the printer has sent
// (waiting at most the port's read time-out), EndDocPort ends the sending
// side, reads what the printer still says until it closes (bounded) and
// closes the connection. Its Xcv face answers "IPAddress". Ports are read
// from the monitor's key in the registry (tcp_port_address.h).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <winspool.h>
#include <winsplp.h>

#include <platform/testing.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../storage/modules.h"
#include "tcp_port_address.h"

namespace platform::spooler::tcpmon {
namespace {

using Text = std::basic_string<WCHAR>;

// A connect the printer never answers gives up after this long.
constexpr DWORD kConnectTimeoutMs = 10000;
// A write the printer never takes gives up after this long (a printer's
// default transmission retry) unless the port's time-outs name another limit.
constexpr DWORD kWriteTimeoutMs = 45000;
// At the end of a document, how long the printer may take to close its side.
constexpr DWORD kEndWaitMs = 10000;
// The most late reply bytes a port keeps for ReadPort.
constexpr std::size_t kMaxKeptReplies = 64 * 1024;
// A write the printer does not take waits in slices this long, so that it
// gives up as soon as the spooler closes its ports.
constexpr DWORD kWriteSliceMs = 100;

// Set while the spooler closes its ports: writes waiting for the printer
// give up with ERROR_PRINT_CANCELLED.
std::atomic<bool> g_portsClosing{false};

struct TcpPort {
  Text name;
  PortTarget target;
  Text printer;  // the document's printer and job, for its status text
  DWORD jobId = 0;
  std::mutex lock;  // every call on the port runs under it
  SOCKET link = INVALID_SOCKET;
  std::string replies;  // read at the end of the last document, not yet handed out
  COMMTIMEOUTS timeouts{};
};

struct XcvPort {
  Text object;
  ACCESS_MASK access = 0;
};

int g_monitorToken;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// What a Windows Sockets error means for a printer's connection.
std::string ErrorWords(int error) {
  switch (error) {
    case WSAECONNREFUSED:
      return "connection refused";
    case WSAETIMEDOUT:
      return "timed out";
    case WSAECONNRESET:
      return "connection reset by the printer";
    case WSAECONNABORTED:
      return "connection aborted";
    case WSAESHUTDOWN:
    case WSAENOTCONN:
      return "connection closed";
    case WSAENETUNREACH:
      return "network unreachable";
    case WSAEHOSTUNREACH:
      return "host unreachable";
    case WSAHOST_NOT_FOUND:
      return "host not found";
    default:
      return "error";
  }
}

// Shows what went wrong on the document's job, as its status text, and keeps
// `error` as the thread's last error.
BOOL FailDocument(const TcpPort& port, const char* what, int error) {
  std::string text = std::string(what) + " " + port.target.host + " port " + std::to_string(port.target.port) +
                     ": " + ErrorWords(error) + " (" + std::to_string(error) + ")";
  Text wide(text.begin(), text.end());
  HANDLE printer = nullptr;
  Text name = port.printer;
  if (port.jobId != 0 && !name.empty() && OpenPrinterW(name.data(), &printer, nullptr)) {
    DWORD needed = 0;
    GetJobW(printer, port.jobId, 1, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed != 0 && GetJobW(printer, port.jobId, 1, info.data(), needed, &needed)) {
      auto* job = reinterpret_cast<JOB_INFO_1W*>(info.data());
      job->pStatus = wide.data();
      SetJobW(printer, port.jobId, 1, info.data(), 0);
    }
    ClosePrinter(printer);
  }
  return Fail(static_cast<DWORD>(error));
}

timeval TimeOf(DWORD ms) {
  timeval tv{};
  tv.tv_sec = static_cast<LONG>(ms / 1000);
  tv.tv_usec = static_cast<LONG>((ms % 1000) * 1000);
  return tv;
}

// Whether the socket becomes readable within `ms`; 1, 0 or SOCKET_ERROR.
int WaitReadable(SOCKET s, DWORD ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  const timeval tv = TimeOf(ms);
  return select(0, &readable, nullptr, nullptr, &tv);
}

void CloseLink(TcpPort& port) {
  if (port.link == INVALID_SOCKET) return;
  closesocket(port.link);
  port.link = INVALID_SOCKET;
}

// Connects to the port's printer, giving up after kConnectTimeoutMs; the
// Windows Sockets error, or 0.
int Connect(TcpPort& port) {
  // An IPv6 address connects over IPv6: the family comes from the lookup.
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port.target.port);
  if (const int e = getaddrinfo(port.target.host.c_str(), service.c_str(), &hints, &found)) return e;
  if (found == nullptr || found->ai_addr == nullptr || found->ai_addrlen > sizeof(SOCKADDR_STORAGE)) {
    if (found != nullptr) freeaddrinfo(found);
    return WSAHOST_NOT_FOUND;
  }
  SOCKADDR_STORAGE peer{};
  const int peerLength = static_cast<int>(found->ai_addrlen);
  const int family = found->ai_family;
  std::memcpy(&peer, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  const SOCKET s = socket(family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return WSAGetLastError();
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  int error = 0;
  if (connect(s, reinterpret_cast<const sockaddr*>(&peer), peerLength) == SOCKET_ERROR) {
    error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) {
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(s, &writable);
      FD_SET(s, &failed);
      const timeval tv = TimeOf(kConnectTimeoutMs);
      const int ready = select(0, nullptr, &writable, &failed, &tv);
      if (ready == 0) {
        error = WSAETIMEDOUT;
      } else if (ready == SOCKET_ERROR) {
        error = WSAGetLastError();
      } else {
        int outcome = 0;
        int size = sizeof outcome;
        error = getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&outcome), &size) == 0
                    ? outcome
                    : WSAGetLastError();
      }
    }
  }
  if (error != 0) {
    closesocket(s);
    return error;
  }
  u_long blocking = 0;
  ioctlsocket(s, FIONBIO, &blocking);
  port.link = s;
  return 0;
}

// Ends the document's connection: nothing more is sent, and what the printer
// still says until it closes its side (within kEndWaitMs) is kept for ReadPort.
// 0, or the error of a printer that reset the connection: it hung up before
// it had taken everything.
int EndLink(TcpPort& port) {
  if (port.link == INVALID_SOCKET) return 0;
  shutdown(port.link, SD_SEND);
  const DWORD start = GetTickCount();
  char late[4096];
  int error = 0;
  for (;;) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= kEndWaitMs || WaitReadable(port.link, kEndWaitMs - spent) != 1) break;
    const int n = recv(port.link, late, sizeof late, 0);
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAECONNRESET) error = WSAECONNRESET;
    if (n <= 0) break;
    if (port.replies.size() + static_cast<std::size_t>(n) <= kMaxKeptReplies) port.replies.append(late, n);
  }
  CloseLink(port);
  return error;
}

// ---- MONITOR2 ----

BOOL WINAPI TcpOpenPort(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle) {
  if (hMonitor != &g_monitorToken || pName == nullptr || pHandle == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  auto port = std::make_unique<TcpPort>();
  port->name = pName;
  if (!ReadPortTarget(port->name, &port->target)) return FALSE;
  WSADATA data;
  if (const int e = WSAStartup(MAKEWORD(2, 2), &data)) return Fail(static_cast<DWORD>(e));
  *pHandle = port.release();
  return TRUE;
}

BOOL WINAPI TcpStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr || (Level != 1 && Level != 2) || pDocInfo == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> guard(port->lock);
  // A document left open ends first; replies of the last one are stale now.
  EndLink(*port);
  port->replies.clear();
  port->printer = pPrinterName != nullptr ? Text(pPrinterName) : Text();
  port->jobId = JobId;
  if (const int e = Connect(*port)) return FailDocument(*port, "cannot connect to", e);
  return TRUE;
}

BOOL WINAPI TcpWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr || pcbWritten == nullptr || (pBuffer == nullptr && cbBuf > 0))
    return Fail(ERROR_INVALID_PARAMETER);
  *pcbWritten = 0;
  std::lock_guard<std::mutex> guard(port->lock);
  if (port->link == INVALID_SOCKET) return Fail(static_cast<DWORD>(WSAENOTCONN));
  if (cbBuf == 0) return TRUE;
  const DWORD limit =
      port->timeouts.WriteTotalTimeoutConstant != 0 ? port->timeouts.WriteTotalTimeoutConstant : kWriteTimeoutMs;
  const int chunk = static_cast<int>(std::min<DWORD>(cbBuf, 0x7FFFFFFF));
  const DWORD start = GetTickCount();
  int sent = SOCKET_ERROR;
  for (;;) {
    if (g_portsClosing.load()) {
      CloseLink(*port);
      return Fail(ERROR_PRINT_CANCELLED);
    }
    const DWORD spent = GetTickCount() - start;
    const DWORD slice = std::min(kWriteSliceMs, limit > spent ? limit - spent : 1);
    setsockopt(port->link, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&slice), sizeof slice);
    sent = send(port->link, reinterpret_cast<const char*>(pBuffer), chunk, 0);
    if (sent != SOCKET_ERROR || WSAGetLastError() != WSAETIMEDOUT || GetTickCount() - start >= limit) break;
  }
  if (sent == SOCKET_ERROR) {
    const int error = WSAGetLastError();
    // The connection is of no more use: the document fails.
    CloseLink(*port);
    return FailDocument(*port, "the job could not be sent to", error);
  }
  *pcbWritten = static_cast<DWORD>(sent);
  return TRUE;
}

BOOL WINAPI TcpReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr || pcbRead == nullptr || (pBuffer == nullptr && cbBuffer > 0))
    return Fail(ERROR_INVALID_PARAMETER);
  *pcbRead = 0;
  std::lock_guard<std::mutex> guard(port->lock);
  if (cbBuffer == 0) return TRUE;
  if (!port->replies.empty()) {
    const std::size_t n = std::min<std::size_t>(cbBuffer, port->replies.size());
    std::memcpy(pBuffer, port->replies.data(), n);
    port->replies.erase(0, n);
    *pcbRead = static_cast<DWORD>(n);
    return TRUE;
  }
  if (port->link == INVALID_SOCKET) return TRUE;
  const int ready = WaitReadable(port->link, port->timeouts.ReadTotalTimeoutConstant);
  if (ready == SOCKET_ERROR) return Fail(static_cast<DWORD>(WSAGetLastError()));
  if (ready == 0) return TRUE;
  const int chunk = static_cast<int>(std::min<DWORD>(cbBuffer, 0x7FFFFFFF));
  const int n = recv(port->link, reinterpret_cast<char*>(pBuffer), chunk, 0);
  if (n == SOCKET_ERROR) return Fail(static_cast<DWORD>(WSAGetLastError()));
  *pcbRead = static_cast<DWORD>(n);
  return TRUE;
}

BOOL WINAPI TcpEndDocPort(HANDLE hPort) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> guard(port->lock);
  if (const int e = EndLink(*port)) return FailDocument(*port, "the job did not reach", e);
  return TRUE;
}

BOOL WINAPI TcpClosePort(HANDLE hPort) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  {
    std::lock_guard<std::mutex> guard(port->lock);
    CloseLink(*port);
  }
  delete port;
  WSACleanup();
  return TRUE;
}

BOOL WINAPI TcpSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr || lpCTO == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> guard(port->lock);
  port->timeouts = *lpCTO;
  return TRUE;
}

// ---- Xcv ----

BOOL WINAPI TcpXcvOpenPort(HANDLE hMonitor, LPCWSTR pszObject, ACCESS_MASK GrantedAccess, PHANDLE phXcv) {
  if (hMonitor != &g_monitorToken || pszObject == nullptr || phXcv == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *phXcv = new XcvPort{Text(pszObject), GrantedAccess};
  return TRUE;
}

// "IPAddress": the port's address (or host name) as wide text with its
// terminator, by the size protocol. Answers a Win32 error code.
DWORD WINAPI TcpXcvDataPort(HANDLE hXcv, LPCWSTR pszDataName, PBYTE, DWORD, PBYTE pOutputData, DWORD cbOutputData,
                            PDWORD pcbOutputNeeded) {
  auto* xcv = static_cast<XcvPort*>(hXcv);
  if (xcv == nullptr || pszDataName == nullptr || pcbOutputNeeded == nullptr) return ERROR_INVALID_PARAMETER;
  if (Text(pszDataName) != TEXT("IPAddress")) return ERROR_INVALID_PARAMETER;
  PortTarget target;
  if (!ReadPortTarget(xcv->object, &target)) return GetLastError();
  Text wide(target.host.size() + 1, 0);
  const int n = MultiByteToWideChar(CP_ACP, 0, target.host.data(), static_cast<int>(target.host.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR));
  *pcbOutputNeeded = bytes;
  if (pOutputData == nullptr || cbOutputData < bytes) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(pOutputData, wide.c_str(), bytes);
  return ERROR_SUCCESS;
}

BOOL WINAPI TcpXcvClosePort(HANDLE hXcv) {
  if (hXcv == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  delete static_cast<XcvPort*>(hXcv);
  return TRUE;
}

VOID WINAPI TcpShutdown(HANDLE) {}

MONITOR2 MakeTable() {
  MONITOR2 t{};
  t.cbSize = sizeof(MONITOR2);
  t.pfnOpenPort = TcpOpenPort;
  t.pfnStartDocPort = TcpStartDocPort;
  t.pfnWritePort = TcpWritePort;
  t.pfnReadPort = TcpReadPort;
  t.pfnEndDocPort = TcpEndDocPort;
  t.pfnClosePort = TcpClosePort;
  t.pfnSetPortTimeOuts = TcpSetPortTimeOuts;
  t.pfnXcvOpenPort = TcpXcvOpenPort;
  t.pfnXcvDataPort = TcpXcvDataPort;
  t.pfnXcvClosePort = TcpXcvClosePort;
  t.pfnShutdown = TcpShutdown;
  return t;
}

MONITOR2 g_table = MakeTable();

LPMONITOR2 WINAPI InitializeTcpMonitor(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  if (pMonitorInit == nullptr || phMonitor == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  *phMonitor = &g_monitorToken;
  return &g_table;
}

const bool kTcpMonitorRegistered = [] {
  testing::FakeModule tcpmon;
  tcpmon.exports["InitializePrintMonitor2"] =
      reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&InitializeTcpMonitor));
  storage::RegisterSystemModule(TEXT("tcpmon.dll"), std::move(tcpmon));
  return true;
}();

}  // namespace

void SetPortsClosing(bool closing) {
  g_portsClosing.store(closing);
}

}  // namespace platform::spooler::tcpmon

namespace platform::testing {

InitializePrintMonitor2Fn LayerTcpPortMonitor() {
  return spooler::tcpmon::InitializeTcpMonitor;
}

}  // namespace platform::testing
