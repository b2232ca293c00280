// The monitor's SNMP version 1 client: one blocking request with one binding
// per call, sent over UDP to port 161 once per community in use, and the
// first matching GetResponse read by the type the caller expects.
#include <cstring>

#include "network/lm_network.h"

namespace {

constexpr char kBroadcastText[] = "255.255.255.255";
constexpr char kDeviceIdOid[] = "1.3.6.1.4.1.64001.8.64.4.2.1.7.2.28110202";
constexpr char kConsoleLocalizationOid[] = "1.3.6.1.2.1.43.5.1.1.10";  // prtConsoleLocalization
constexpr LONG kSnmpWaitSeconds = 1;
constexpr int kSnmpWaitRounds = 2;
constexpr DWORD kReceiveAttempts = 256;
constexpr DWORD kValueTextChars = 255;

// Up to twice one second for the socket to become readable or writable.
BOOL WaitForSocket(SOCKET s, BOOL forWrite) {
  for (int round = 0; round < kSnmpWaitRounds; ++round) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval wait{kSnmpWaitSeconds, 0};
    const int ready = select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr, &wait);
    if (ready > 0) return TRUE;
    if (ready == SOCKET_ERROR) return FALSE;
  }
  return FALSE;
}

void CopyText(char* out, DWORD capacity, const char* text) {
  const SIZE_T n = strnlen(text, capacity - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// The request of one community record: one binding whose value has the
// expected type (INTEGER 0, or one zero byte per character of the OID text).
void BuildRequest(SnmpQuery* query, const SnmpCommunity& community, BYTE pduKind, const DWORD* components,
                  DWORD count) {
  SnmpMessage& m = query->request;
  m.version = 0;
  CopyText(m.community, sizeof m.community, community.text);
  m.pduKind = pduKind;
  m.requestId = community.requestId;
  m.errorStatus = 0;
  m.errorIndex = 0;
  m.bindingCount = 1;
  SnmpBinding& b = m.bindings[0];
  b.oidLength = static_cast<WORD>(count * 4);
  std::memcpy(b.oid, components, count * sizeof(DWORD));
  std::memset(&b.value, 0, sizeof b.value);
  if (query->expectedType == LM_BER_INTEGER) {
    b.valueType = LM_BER_INTEGER;
    b.valueLength = sizeof(INT);
  } else if (query->expectedType == LM_BER_OCTETS) {
    b.valueType = LM_BER_OCTETS;
    b.valueLength = static_cast<WORD>(strnlen(query->oidText, sizeof query->oidText));
  } else {
    b.valueType = LM_BER_NULL;
    b.valueLength = 0;
  }
}

// Sends every community's request; a failed send sets status 10 and the
// request goes on.
// The printer's address as resolved: its family's whole socket address.
struct SnmpPeer {
  SOCKADDR_STORAGE address;
  int length;
};

void SendRequests(SnmpQuery* query, const SnmpPeer& to, const DWORD* components, DWORD count, BYTE pduKind) {
  for (const SnmpCommunity& community : query->communities) {
    if (community.requestId == 0) continue;
    BuildRequest(query, community, pduKind, components, count);
    query->requestLength = LM_SnmpEncode(&query->request, query->buffer, sizeof query->buffer);
    if (query->requestLength == 0) {
      query->status = LM_SNMP_SEND_FAILED;
      query->lastOperation = LM_SNMP_OP_SEND;
      continue;
    }
    const int sent = sendto(query->socket, reinterpret_cast<const char*>(query->buffer),
                            static_cast<int>(query->requestLength), 0,
                            reinterpret_cast<const sockaddr*>(&to.address), to.length);
    if (sent != SOCKET_ERROR) continue;
    // A socket not ready yet is waited for, but the datagram is not sent again.
    if (WSAGetLastError() == WSAEWOULDBLOCK) WaitForSocket(query->socket, TRUE);
    query->status = LM_SNMP_SEND_FAILED;
    query->lastOperation = LM_SNMP_OP_SEND;
  }
}

BOOL IdWasSent(const SnmpQuery* query, DWORD id) {
  for (const SnmpCommunity& community : query->communities) {
    if (community.requestId != 0 && community.requestId == id) return TRUE;
  }
  return FALSE;
}

// Whether the reply answers with a value of the type asked: no error status
// (a version 1 agent sends the request's own binding back with noSuchName),
// no exception in place of the value, and (but for a walk's step) an integer
// for an integer, text for text, an OID for an OID.
BOOL AnswersWithValue(const SnmpQuery* query) {
  const SnmpMessage& reply = query->reply;
  if (reply.errorStatus != 0 || reply.bindingCount == 0) return FALSE;
  const BYTE type = reply.bindings[0].valueType;
  if (type == LM_BER_NO_SUCH_OBJECT || type == LM_BER_NO_SUCH_INSTANCE || type == LM_BER_END_OF_MIB_VIEW)
    return FALSE;
  // A walk reads the next object's name whatever its value: that is how it
  // sees that it left its column.
  if (query->request.pduKind == LM_PDU_GETNEXT) return TRUE;
  switch (query->expectedType) {
    case LM_BER_INTEGER:
      return type == LM_BER_INTEGER || type == LM_BER_COUNTER || type == LM_BER_GAUGE || type == LM_BER_TIMETICKS;
    case LM_BER_OCTETS:
      return type == LM_BER_OCTETS;
    default:
      return type == query->expectedType;
  }
}

// Keeps the reply as the next result; FALSE when it carries nothing the
// caller could read (no binding, or a text that does not fit its field).
BOOL KeepResult(SnmpQuery* query) {
  const SnmpMessage& reply = query->reply;
  if (reply.bindingCount == 0) return FALSE;
  const SnmpBinding& b = reply.bindings[0];
  SnmpResult& r = query->results[query->resultCount];
  std::memset(&r, 0, sizeof r);
  if (query->source.ss_family == AF_INET6) {
    // No dotted form exists for an IPv6 sender: its own text stands there.
    const auto* from = reinterpret_cast<const sockaddr_in6*>(&query->source);
    if (inet_ntop(AF_INET6, &from->sin6_addr, r.sender, sizeof r.sender) == nullptr) r.sender[0] = '\0';
  } else {
    CopyText(r.sender, sizeof r.sender, inet_ntoa(reinterpret_cast<const sockaddr_in*>(&query->source)->sin_addr));
  }
  if (!LM_SnmpFormatOid(b.oid, b.oidLength / 4, r.oidText, sizeof r.oidText)) return FALSE;
  if (query->expectedType == LM_BER_OID) {
    if (!LM_SnmpFormatOid(b.value.components, b.valueLength / 4, r.valueText, sizeof r.valueText)) return FALSE;
  } else if (query->expectedType == LM_BER_INTEGER) {
    r.integer = b.value.integer;
  } else {
    const DWORD n = b.valueLength < kValueTextChars ? b.valueLength : kValueTextChars;
    std::memcpy(r.valueText, b.value.bytes, n);
    r.valueText[n] = '\0';
  }
  ++query->resultCount;
  return TRUE;
}

// Reads replies until one matches (a single printer) or the waits run out.
// Whether a datagram came from where the request went: the same family,
// address and port.
BOOL FromPeer(const SOCKADDR_STORAGE& from, const SnmpPeer& to) {
  if (from.ss_family != to.address.ss_family) return FALSE;
  if (from.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&from);
    const auto* b = reinterpret_cast<const sockaddr_in6*>(&to.address);
    return a->sin6_port == b->sin6_port && std::memcmp(&a->sin6_addr, &b->sin6_addr, sizeof a->sin6_addr) == 0;
  }
  const auto* a = reinterpret_cast<const sockaddr_in*>(&from);
  const auto* b = reinterpret_cast<const sockaddr_in*>(&to.address);
  return a->sin_port == b->sin_port && a->sin_addr.s_addr == b->sin_addr.s_addr;
}

void ReceiveReplies(SnmpQuery* query, const SnmpPeer& to, BOOL broadcast) {
  for (DWORD attempt = 0; attempt < kReceiveAttempts; ++attempt) {
    SOCKADDR_STORAGE from{};
    int fromLength = sizeof from;
    const int n = recvfrom(query->socket, reinterpret_cast<char*>(query->buffer), sizeof query->buffer, 0,
                           reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n == SOCKET_ERROR) {
      const int error = WSAGetLastError();
      if (error == WSAEWOULDBLOCK) {
        if (WaitForSocket(query->socket, FALSE)) continue;
        query->status = LM_SNMP_TIMEOUT;
        return;
      }
      if (error == WSAEMSGSIZE) continue;  // longer than any reply: dropped
      query->status = LM_SNMP_SOCKET_ERROR;
      query->lastOperation = LM_SNMP_OP_RECEIVE;
      return;
    }
    query->source = from;
    // A single printer's reply must come from where the request went.
    if (!broadcast && !FromPeer(from, to)) continue;
    if (!LM_SnmpDecode(query->buffer, static_cast<DWORD>(n), &query->reply) ||
        query->reply.pduKind != LM_PDU_RESPONSE || !IdWasSent(query, query->reply.requestId))
      continue;
    // The printer answered, but without the value: the request fails at
    // once rather than report a made-up one.
    if (!AnswersWithValue(query)) {
      query->status = LM_SNMP_NO_VALUE;
      if (!broadcast) return;
      continue;
    }
    if (!KeepResult(query)) continue;
    if (!broadcast || query->resultCount == LM_SNMP_MAX_RESULTS) return;
  }
}

// Senders in ascending order, compared up to the end of the shorter text; a
// text that begins the other keeps its place.
void SortResults(SnmpQuery* query) {
  for (DWORD i = 1; i < query->resultCount; ++i) {
    for (DWORD j = i; j > 0; --j) {
      SnmpResult& a = query->results[j - 1];
      SnmpResult& b = query->results[j];
      const SIZE_T n = strnlen(a.sender, sizeof a.sender) < strnlen(b.sender, sizeof b.sender)
                           ? strnlen(a.sender, sizeof a.sender)
                           : strnlen(b.sender, sizeof b.sender);
      if (std::strncmp(a.sender, b.sender, n) <= 0) break;
      SnmpResult moved = a;
      a = b;
      b = moved;
    }
  }
}

void CloseQuerySocket(SnmpQuery* query) {
  u_long blocking = 0;
  ioctlsocket(query->socket, FIONBIO, &blocking);
  if (query->status != LM_SNMP_OK) {
    // Abortive: nothing of a failed request lingers.
    linger abort{1, 0};
    setsockopt(query->socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
  }
  closesocket(query->socket);
  query->socket = INVALID_SOCKET;
}

}  // namespace

BOOL LM_SnmpRequest(SnmpQuery* query, LPCSTR address, LPCSTR oidText, BYTE pduKind, BYTE expectedType) {
  if (query == nullptr || address == nullptr || oidText == nullptr) return FALSE;
  std::memset(query, 0, sizeof *query);
  query->socket = INVALID_SOCKET;
  DWORD components[LM_SNMP_MAX_COMPONENTS];
  DWORD count = 0;
  // A text that does not fit the request fails before anything is sent.
  if (!LM_SnmpParseOid(oidText, components, &count)) return FALSE;
  LM_SnmpSelectCommunities(query->communities);
  CopyText(query->oidText, sizeof query->oidText, oidText);
  query->expectedType = expectedType;
  CopyText(query->address, sizeof query->address, address[0] != '\0' ? address : kBroadcastText);
  query->port = LM_SNMP_PORT;

  ADDRINFOA hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  const ADDRINFOA* first = nullptr;
  if (getaddrinfo(query->address, nullptr, &hints, &query->resolved) == 0) first = query->resolved;
  // The first address, whole: an IPv6 one is 28 bytes, more than an IPv4 one.
  const BOOL usable = first != nullptr && first->ai_addr != nullptr &&
                      ((first->ai_family == AF_INET && first->ai_addrlen >= sizeof(sockaddr_in)) ||
                       (first->ai_family == AF_INET6 && first->ai_addrlen >= sizeof(sockaddr_in6)));
  if (!usable) {
    if (query->resolved != nullptr) freeaddrinfo(query->resolved);
    query->resolved = nullptr;
    return FALSE;
  }
  SnmpPeer to{};
  BOOL broadcast = FALSE;
  if (first->ai_family == AF_INET6) {
    sockaddr_in6 v6;
    std::memcpy(&v6, first->ai_addr, sizeof v6);
    v6.sin6_port = htons(LM_SNMP_PORT);
    std::memcpy(&to.address, &v6, sizeof v6);
    to.length = sizeof v6;
  } else {
    sockaddr_in v4;
    std::memcpy(&v4, first->ai_addr, sizeof v4);
    v4.sin_port = htons(LM_SNMP_PORT);
    std::memcpy(&to.address, &v4, sizeof v4);
    to.length = sizeof v4;
    broadcast = v4.sin_addr.s_addr == INADDR_BROADCAST;
  }

  query->socket = socket(query->resolved->ai_family, query->resolved->ai_socktype, query->resolved->ai_protocol);
  if (query->socket == INVALID_SOCKET) {
    query->status = LM_SNMP_NO_SOCKET;
    query->lastOperation = static_cast<DWORD>(WSAGetLastError());
    freeaddrinfo(query->resolved);
    query->resolved = nullptr;
    return FALSE;
  }
  u_long nonBlocking = 1;
  ioctlsocket(query->socket, FIONBIO, &nonBlocking);

  SendRequests(query, to, components, count, pduKind);
  ReceiveReplies(query, to, broadcast);
  CloseQuerySocket(query);
  freeaddrinfo(query->resolved);
  query->resolved = nullptr;
  if (query->resultCount > 1) SortResults(query);
  return query->resultCount > 0 && query->status != LM_SNMP_TIMEOUT && (broadcast || query->status != LM_SNMP_NO_VALUE);
}

BOOL LM_SnmpGetDeviceId(LPCSTR address, char* text) {
  if (address == nullptr || text == nullptr) return FALSE;
  SnmpQuery query;
  if (!LM_SnmpRequest(&query, address, kDeviceIdOid, LM_PDU_GET, LM_BER_OCTETS)) return FALSE;
  CopyText(text, 256, query.results[0].valueText);
  return TRUE;
}

BOOL LM_SnmpGetNext(LPCSTR address, char* valueText, char* oidText) {
  if (address == nullptr || valueText == nullptr || oidText == nullptr) return FALSE;
  SnmpQuery query;
  if (!LM_SnmpRequest(&query, address, oidText, LM_PDU_GETNEXT, LM_BER_OCTETS)) return FALSE;
  // The next name must fit the caller's 256 bytes, or the walk would go on
  // from a name it never got.
  const SnmpResult& r = query.results[0];
  if (strnlen(r.oidText, sizeof r.oidText) > LM_SNMP_OID_CHARS) return FALSE;
  CopyText(valueText, 256, r.valueText);
  CopyText(oidText, 256, r.oidText);
  return TRUE;
}

BOOL LM_SnmpGetInteger(LPCSTR address, INT* value, LPCSTR oidText) {
  if (address == nullptr || value == nullptr || oidText == nullptr) return FALSE;
  SnmpQuery query;
  if (!LM_SnmpRequest(&query, address, oidText, LM_PDU_GET, LM_BER_INTEGER)) return FALSE;
  *value = query.results[0].integer;
  return TRUE;
}

BOOL LM_SnmpGetConsoleLocalization(LPCSTR address, INT* value) {
  return LM_SnmpGetInteger(address, value, kConsoleLocalizationOid);
}
