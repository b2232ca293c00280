// The raw TCP client of the status-monitor tool requests: the request bytes
// go to the printer's raw print port 9100 and whatever it answers is read
// back, either in one exchange on a blocking link or on a non-blocking link
// the port keeps open, with a PJL keep-alive between receive passes.
#include <cstring>

#include "lm_helpers.h"
#include "network/lm_network.h"

namespace {

constexpr WCHAR kConnectTimeKey[] = TEXT("SOFTWARE\\Harwick\\Status Monitor\\Printers\\Harwick Color Laser 4860c");
constexpr int kNonBlockingPasses = 5;
constexpr int kReceiveRounds = 3;
constexpr DWORD kTcpPauseMs = 1000;

void SetBlocking(SOCKET s, BOOL blocking) {
  u_long nonBlocking = blocking ? 0 : 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
}

// A new link, or null when there is no memory.
RawTcpLink* CreateLink(BOOL blocking) {
  const DWORD interval = LM_TcpKeepAliveInterval();
  return new RawTcpLink(blocking, interval);
}

// Waits for a connect under way on a non-blocking socket, at most the
// blocking link's receive time-out: a switched-off printer or a port that
// never accepts ends the wait with WSAETIMEDOUT instead of holding the port's
// despooling. 1 connected, 0 not (the socket's own error recorded).
BOOL AwaitConnect(RawTcpLink* link) {
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(link->socket, &writable);
  FD_SET(link->socket, &failed);
  timeval limit{};
  limit.tv_sec = LM_TCP_RECEIVE_TIMEOUT_MS / 1000;
  limit.tv_usec = (LM_TCP_RECEIVE_TIMEOUT_MS % 1000) * 1000;
  const int ready = select(0, nullptr, &writable, &failed, &limit);
  if (ready == SOCKET_ERROR) {
    link->lastError = static_cast<DWORD>(WSAGetLastError());
    return FALSE;
  }
  if (ready == 0) {
    link->lastError = WSAETIMEDOUT;
    return FALSE;
  }
  if (FD_ISSET(link->socket, &writable) && !FD_ISSET(link->socket, &failed)) {
    link->lastError = 0;
    return TRUE;
  }
  INT error = 0;
  INT length = sizeof error;
  if (getsockopt(link->socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 && error != 0)
    link->lastError = static_cast<DWORD>(error);
  return FALSE;
}

// Resolves the address and connects to its port 9100; 1 connected, 0 not.
// The connect itself always runs non-blocking so that it can be bounded; a
// blocking link is switched back afterwards.
BOOL Connect(RawTcpLink* link, LPCSTR address) {
  ADDRINFOA hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  ADDRINFOA* found = nullptr;
  if (getaddrinfo(address, nullptr, &hints, &found) != 0 || found == nullptr) {
    link->lastError = static_cast<DWORD>(WSAGetLastError());
    return FALSE;
  }
  if (link->resolved != nullptr) freeaddrinfo(link->resolved);
  link->resolved = found;
  if (found->ai_addr == nullptr || found->ai_addrlen < sizeof(sockaddr_in)) return FALSE;
  sockaddr_in peer{};
  std::memcpy(&peer, found->ai_addr, sizeof peer);
  peer.sin_port = htons(LM_RAW_TCP_PORT);
  if (link->blocking) SetBlocking(link->socket, FALSE);
  const int rc = connect(link->socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
  link->lastError = rc == 0 ? 0 : static_cast<DWORD>(WSAGetLastError());
  BOOL connected = rc == 0;
  if (rc != 0 && link->lastError == WSAEWOULDBLOCK) connected = AwaitConnect(link);
  if (link->blocking) SetBlocking(link->socket, TRUE);
  return connected;
}

// One read of what fits after *count; the bytes read, 0 for a closed peer,
// SOCKET_ERROR with the error recorded.
int ReadOnce(RawTcpLink* link, BYTE* buffer, DWORD size, DWORD* count) {
  const int n = recv(link->socket, reinterpret_cast<char*>(buffer + *count), static_cast<int>(size - *count), 0);
  if (n > 0) *count += static_cast<DWORD>(n);
  if (n == SOCKET_ERROR) link->lastError = static_cast<DWORD>(WSAGetLastError());
  return n;
}

// Receives once: on a blocking link until the peer closes (1) or a read fails
// (0); on a non-blocking link over five passes a second apart. A full buffer
// ends the receiving: no read ever goes past it.
BOOL ReceiveOnce(RawTcpLink* link, BYTE* buffer, DWORD size, DWORD* count) {
  BOOL answer = FALSE;
  if (link->blocking) {
    for (;;) {
      if (*count >= size) {
        answer = TRUE;
        break;
      }
      const int n = ReadOnce(link, buffer, size, count);
      if (n == 0) {
        answer = TRUE;
        break;
      }
      if (n == SOCKET_ERROR) {
        answer = FALSE;
        break;
      }
    }
  } else {
    for (int pass = 0; pass < kNonBlockingPasses && *count < size; ++pass) {
      const int n = ReadOnce(link, buffer, size, count);
      BOOL last = FALSE;
      if (n > 0) {
        answer = TRUE;
      } else {
        if (n == 0) link->lastError = 0;
        if (link->lastError != WSAEWOULDBLOCK) {
          if (n == SOCKET_ERROR) answer = FALSE;
          last = TRUE;
        }
      }
      if (link->passCounter != 0 && link->passCounter % link->keepAliveInterval == 0) {
        send(link->socket, LM_TCP_KEEPALIVE, static_cast<int>(LM_TCP_KEEPALIVE_LENGTH), 0);
      }
      Sleep(kTcpPauseMs);
      ++link->passCounter;
      if (last) break;
    }
  }
  if (link->lastError == WSAEWOULDBLOCK) link->lastError = 0;
  return answer;
}

}  // namespace

void* RawTcpLink::operator new(size_t bytes) noexcept {
  return LM_Alloc(bytes);
}

void RawTcpLink::operator delete(void* block) noexcept {
  LM_Free(block);
}

RawTcpLink::RawTcpLink(BOOL blockingLink, DWORD interval)
    : blocking(blockingLink ? 1 : 0), keepAliveInterval(interval) {
  socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) {
    lastError = static_cast<DWORD>(WSAGetLastError());
    return;
  }
  if (blocking) {
    const DWORD timeout = LM_TCP_RECEIVE_TIMEOUT_MS;
    if (setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout) == 0)
      SetBlocking(socket, TRUE);
  } else {
    SetBlocking(socket, FALSE);
  }
}

RawTcpLink::~RawTcpLink() {
  if (resolved != nullptr) freeaddrinfo(resolved);
  if (socket != INVALID_SOCKET) {
    SetBlocking(socket, TRUE);
    closesocket(socket);
  }
}

DWORD LM_TcpKeepAliveInterval() {
  HKEY key = nullptr;
  DWORD value = 0;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kConnectTimeKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD size = sizeof value;
    if (RegQueryValueExW(key, TEXT("ConnectTime"), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        size != sizeof value)
      value = 0;
    RegCloseKey(key);
  }
  if (value == 0) return LM_TCP_DEFAULT_KEEPALIVE;
  return value > LM_TCP_MAX_KEEPALIVE ? LM_TCP_MAX_KEEPALIVE : value;
}

BOOL LM_TcpTransact(LPCSTR address, const BYTE* request, DWORD length, BYTE* reply, DWORD size, DWORD* received) {
  if (address == nullptr || request == nullptr || reply == nullptr || received == nullptr) return FALSE;
  *received = 0;
  RawTcpLink* link = CreateLink(TRUE);
  if (link == nullptr) return FALSE;
  BOOL answer = FALSE;
  if (link->socket != INVALID_SOCKET && Connect(link, address) &&
      send(link->socket, reinterpret_cast<const char*>(request), static_cast<int>(length), 0) != SOCKET_ERROR) {
    for (int round = 0; round < kReceiveRounds; ++round) {
      Sleep(kTcpPauseMs);
      answer = ReceiveOnce(link, reply, size, received);
      if (*received > 0 || !answer) break;
    }
  }
  delete link;
  return answer;
}

BOOL LM_TcpOpen(RawTcpLink** link, LPCSTR address) {
  if (link == nullptr) return FALSE;
  *link = CreateLink(FALSE);
  if (*link == nullptr || (*link)->socket == INVALID_SOCKET || address == nullptr) return FALSE;
  return Connect(*link, address);
}

BOOL LM_TcpSend(RawTcpLink** link, const BYTE* bytes, DWORD length) {
  if (link == nullptr || *link == nullptr || bytes == nullptr) return FALSE;
  RawTcpLink* l = *link;
  const int sent = send(l->socket, reinterpret_cast<const char*>(bytes), static_cast<int>(length), 0);
  if (sent == SOCKET_ERROR) {
    l->lastError = static_cast<DWORD>(WSAGetLastError());
    return FALSE;
  }
  l->lastError = 0;
  return static_cast<DWORD>(sent) == length;
}

BOOL LM_TcpReceive(RawTcpLink** link, BYTE* buffer, DWORD size, DWORD* received) {
  if (link == nullptr || *link == nullptr || buffer == nullptr || received == nullptr) return FALSE;
  *received = 0;
  BOOL answer = FALSE;
  for (int round = 0; round < kReceiveRounds; ++round) {
    answer = ReceiveOnce(*link, buffer, size, received);
    if (*received > 0 || !answer) break;
    Sleep(kTcpPauseMs);
  }
  return answer;
}

BOOL LM_TcpClose(RawTcpLink** link) {
  if (link != nullptr && *link != nullptr) {
    delete *link;
    *link = nullptr;
  }
  return TRUE;
}

void LM_CloseToolSession(PortRecord* record) {
  auto* link = static_cast<RawTcpLink*>(record->rawTcpClient);
  LM_TcpClose(&link);
  record->rawTcpClient = nullptr;
}
