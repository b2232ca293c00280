// IPX addresses for Windows Sockets: a 4-byte network number, a 6-byte node
// number and a socket number in network byte order, 14 bytes in all.
#pragma once

#include <winsock2.h>

#define NSPROTO_IPX 1000
#define NSPROTO_SPX 1256
#define NSPROTO_SPXII 1257

typedef struct sockaddr_ipx {
  short sa_family;
  char sa_netnum[4];
  char sa_nodenum[6];
  unsigned short sa_socket;
} SOCKADDR_IPX, *PSOCKADDR_IPX, *LPSOCKADDR_IPX;
