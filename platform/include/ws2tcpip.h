// Address lookup of Windows Sockets 2: getaddrinfo and freeaddrinfo with the
// Windows addrinfo (48 bytes: a size_t length, and the canonical name before
// the address), the IPv6 socket address and the text conversions of addresses.
#pragma once

#include <winsock2.h>

#define AI_PASSIVE 0x00000001
#define AI_CANONNAME 0x00000002
#define AI_NUMERICHOST 0x00000004

#define EAI_AGAIN WSATRY_AGAIN
#define EAI_BADFLAGS WSAEINVAL
#define EAI_FAIL WSANO_RECOVERY
#define EAI_FAMILY WSAEAFNOSUPPORT
#define EAI_MEMORY 8
#define EAI_NONAME WSAHOST_NOT_FOUND
#define EAI_SERVICE WSATYPE_NOT_FOUND
#define EAI_SOCKTYPE WSAESOCKTNOSUPPORT

typedef struct addrinfo {
  int ai_flags;
  int ai_family;
  int ai_socktype;
  int ai_protocol;
  size_t ai_addrlen;
  char* ai_canonname;
  struct sockaddr* ai_addr;
  struct addrinfo* ai_next;
} ADDRINFOA, *PADDRINFOA;

// ---- IPv6 addresses ----------------------------------------------------------

// Sixteen bytes in network order.
typedef struct in6_addr {
  union {
    UCHAR Byte[16];
    USHORT Word[8];
  } u;
} IN6_ADDR, *PIN6_ADDR, *LPIN6_ADDR;
#define s6_addr u.Byte

// 28 bytes; everything but the family in network order.
typedef struct sockaddr_in6 {
  ADDRESS_FAMILY sin6_family;
  USHORT sin6_port;
  ULONG sin6_flowinfo;
  IN6_ADDR sin6_addr;
  ULONG sin6_scope_id;
} SOCKADDR_IN6, *PSOCKADDR_IN6, *LPSOCKADDR_IN6;

// An IPv6 socket takes IPv6 peers only unless this option is cleared (it is
// set when the socket is made, as on Windows).
#define IPV6_V6ONLY 27

// The longest texts inet_ntop writes, with the terminator.
#define INET_ADDRSTRLEN 22
#define INET6_ADDRSTRLEN 65

extern "C" {

// 1 when the text is an address of the family (written to pAddrBuf in
// network order), 0 when it is not, SOCKET_ERROR with WSAEAFNOSUPPORT for a
// family other than AF_INET and AF_INET6.
INT WSAAPI inet_pton(INT Family, PCSTR pszAddrString, PVOID pAddrBuf) PLATFORM_WINSOCK_SYMBOL(inet_pton);
INT WSAAPI InetPtonW(INT Family, PCWSTR pszAddrString, PVOID pAddrBuf) PLATFORM_WINSOCK_SYMBOL(InetPtonW);
// The address as text in pStringBuf, or null with WSAEAFNOSUPPORT or
// ERROR_INVALID_PARAMETER (the buffer is too small).
PCSTR WSAAPI inet_ntop(INT Family, const VOID* pAddr, PSTR pStringBuf, size_t StringBufSize)
    PLATFORM_WINSOCK_SYMBOL(inet_ntop);

// 0, or an EAI_ code (also left as the thread's last socket error).
int WSAAPI getaddrinfo(const char* pNodeName, const char* pServiceName, const ADDRINFOA* pHints,
                       PADDRINFOA* ppResult) PLATFORM_WINSOCK_SYMBOL(getaddrinfo);
void WSAAPI freeaddrinfo(PADDRINFOA pAddrInfo) PLATFORM_WINSOCK_SYMBOL(freeaddrinfo);

}  // extern "C"
