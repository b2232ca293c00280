// Address lookup of Windows Sockets 2: getaddrinfo and freeaddrinfo with the
// Windows addrinfo (48 bytes: a size_t length, and the canonical name before
// the address).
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

extern "C" {

// 0, or an EAI_ code (also left as the thread's last socket error).
int WSAAPI getaddrinfo(const char* pNodeName, const char* pServiceName, const ADDRINFOA* pHints,
                       PADDRINFOA* ppResult) PLATFORM_WINSOCK_SYMBOL(getaddrinfo);
void WSAAPI freeaddrinfo(PADDRINFOA pAddrInfo) PLATFORM_WINSOCK_SYMBOL(freeaddrinfo);

}  // extern "C"
