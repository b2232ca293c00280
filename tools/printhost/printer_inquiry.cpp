// The inquiry over the layer's Windows Sockets (so it never leaves loopback).
#include <winsock2.h>
#include <ws2tcpip.h>

#include "printer_inquiry.h"

#include <algorithm>
#include <cstring>

namespace printhost {
namespace {

// Asks a network printer for its identity and state in one short PJL exchange. AskPrinter starts
// Windows Sockets, has Connect open a stream within the wait, sends both queries at once and
// gathers raw bytes until two form feeds have come or the wait runs out. ReadAnswers then cuts
// those bytes into blocks and fills the answer through Value, touching no socket itself. Failures
// before the connection stands come back as an error code, which Words turns into text; a silent
// printer merely leaves the defaults.
constexpr char kUel[] = "\x1B%-12345X";

std::string Words(int error) {
  switch (error) {
    case WSAECONNREFUSED:
      return "connection refused: no printer listens there";
    case WSAETIMEDOUT:
      return "no answer (timed out)";
    case WSAECONNRESET:
      return "the printer reset the connection";
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
      return "the address cannot be reached";
    case WSAHOST_NOT_FOUND:
      return "host not found";
    default:
      return "Windows Sockets error";
  }
}

// A value of a "KEY=value" line of a block; empty when absent.
std::string Value(const std::string& block, const std::string& key) {
  // The newline before the key makes it match only at the start of a line; the 2 added below
  // covers that newline and the equals sign, so for CODE the value starts 6 characters after the
  // match.
  std::size_t at = block.find("\n" + key + "=");
  if (at == std::string::npos) return std::string();
  at += key.size() + 2;
  std::size_t end = block.find_first_of("\r\n", at);
  std::string value = block.substr(at, end == std::string::npos ? std::string::npos : end - at);
  // The size test leaves a lone quote as it is, since it would be both front and back.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// Splits milliseconds into seconds and microseconds: 2500 becomes 2 s and 500000 us.
timeval Wait(DWORD ms) {
  timeval tv{};
  tv.tv_sec = static_cast<LONG>(ms / 1000);
  tv.tv_usec = static_cast<LONG>((ms % 1000) * 1000);
  return tv;
}

// Connects within `waitMs`; the socket, or INVALID_SOCKET with the error.
SOCKET Connect(const NetworkPrinter& printer, DWORD waitMs, int* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(printer.port);
  // Only the first address found is tried, and the length test keeps the copy below within peer.
  if (getaddrinfo(printer.host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr ||
      found->ai_addrlen > sizeof(SOCKADDR_STORAGE)) {
    if (found != nullptr) freeaddrinfo(found);
    *error = WSAHOST_NOT_FOUND;
    return INVALID_SOCKET;
  }
  SOCKADDR_STORAGE peer{};
  const int peerLength = static_cast<int>(found->ai_addrlen);
  const int family = found->ai_family;
  std::memcpy(&peer, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  SOCKET s = socket(family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    *error = WSAGetLastError();
    return s;
  }
  // Non-blocking, so that connect returns at once and select can bound the wait.
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  *error = 0;
  if (connect(s, reinterpret_cast<const sockaddr*>(&peer), peerLength) == SOCKET_ERROR) {
    *error = WSAGetLastError();
    if (*error == WSAEWOULDBLOCK) {
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(s, &writable);
      // Winsock reports a failed connect in the except set, not the write set, so without this a
      // refusal would look like a timeout.
      FD_SET(s, &failed);
      const timeval tv = Wait(waitMs);
      const int ready = select(0, nullptr, &writable, &failed, &tv);
      int outcome = ready == 0 ? WSAETIMEDOUT : 0;
      if (ready > 0) {
        int size = sizeof outcome;
        // SO_ERROR tells success from failure: it is 0 once the connection stands.
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&outcome), &size);
      }
      *error = ready < 0 ? WSAGetLastError() : outcome;
    }
  }
  if (*error != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  // Blocking again, because the caller sends the request with a single call.
  u_long blocking = 0;
  ioctlsocket(s, FIONBIO, &blocking);
  return s;
}

}  // namespace

void ReadAnswers(const std::string& replies, PrinterAnswer* answer) {
  std::size_t at = 0;
  while (at < replies.size()) {
    const std::size_t end = replies.find('\f', at);
    // A block without its closing form feed may be cut short, so it is dropped.
    if (end == std::string::npos) break;
    const std::string block = replies.substr(at, end - at);
    at = end + 1;
    const std::size_t head = block.find("@PJL INFO ");
    if (head == std::string::npos) continue;
    if (block.compare(head, 12, "@PJL INFO ID") == 0) {
      // The identifier is the next line, in quotes.
      const std::size_t line = block.find('\n', head);
      if (line == std::string::npos) continue;
      std::string id = block.substr(line + 1);
      while (!id.empty() && (id.back() == '\r' || id.back() == '\n')) id.pop_back();
      if (id.size() >= 2 && id.front() == '"' && id.back() == '"') id = id.substr(1, id.size() - 2);
      answer->deviceId = id;
    } else if (block.compare(head, 16, "@PJL INFO STATUS") == 0) {
      answer->statusCode = std::atoi(Value(block, "CODE").c_str());
      answer->display = Value(block, "DISPLAY");
      // A missing ONLINE line gives an empty value and so counts as online.
      answer->online = Value(block, "ONLINE") != "FALSE";
    }
  }
}

PrinterAnswer AskPrinter(const NetworkPrinter& printer, DWORD waitMs) {
  PrinterAnswer answer;
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    answer.error = WSASYSNOTREADY;
    answer.errorWords = Words(answer.error);
    return answer;
  }
  SOCKET s = Connect(printer, waitMs, &answer.error);
  if (s == INVALID_SOCKET) {
    answer.errorWords = Words(answer.error);
    WSACleanup();
    return answer;
  }
  answer.connected = true;
  // Both queries go in one write, framed by the PJL exit sequence.
  const std::string request =
      std::string(kUel) + "@PJL\r\n@PJL INFO ID\r\n@PJL INFO STATUS\r\n" + kUel;
  std::string replies;
  if (send(s, request.data(), static_cast<int>(request.size()), 0) == static_cast<int>(request.size())) {
    // Both answers, or what came before the printer went quiet.
    const DWORD start = GetTickCount();
    while (std::count(replies.begin(), replies.end(), '\f') < 2) {
      // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
      // ms.
      const DWORD spent = GetTickCount() - start;
      if (spent >= waitMs) break;
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(s, &readable);
      const timeval tv = Wait(waitMs - spent);
      if (select(0, &readable, nullptr, nullptr, &tv) != 1) break;
      char buffer[2048];
      const int n = recv(s, buffer, sizeof buffer, 0);
      // Zero means the printer closed its side; what came earlier is still parsed.
      if (n <= 0) break;
      replies.append(buffer, static_cast<std::size_t>(n));
    }
  }
  shutdown(s, SD_SEND);
  closesocket(s);
  WSACleanup();
  ReadAnswers(replies, &answer);
  return answer;
}

}  // namespace printhost
