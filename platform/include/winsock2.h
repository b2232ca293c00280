// Windows Sockets 2 for the layer: the types, constants, error codes and calls
// the package uses, with the Windows layouts (64-bit SOCKET, a counted fd_set
// of 64 sockets, a timeval of two 32-bit fields).
//
// glibc's own headers (reached through <cstdlib> and <unistd.h>) already
// declare fd_set, struct timeval, select, gethostname and u_long with POSIX
// shapes. Those headers are read first, then the Windows names are moved onto
// the layer's own types and functions by macros, so product code that writes
// fd_set, timeval, select, gethostname or u_long gets the Windows ones. The
// other calls keep their Windows names in source but link to the layer's
// symbols (platform_winsock_*), never to the C library's functions.
#pragma once

#include <sys/select.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

#include <windows.h>

#include <cstddef>

#define WSAAPI
#define PLATFORM_WINSOCK_SYMBOL(name) __asm__("platform_winsock_" #name)

// glibc's u_long is 64 bits wide; the Windows one 32.
#define u_long platform_winsock_u_long
typedef unsigned char u_char;
typedef unsigned short u_short;
typedef unsigned int u_int;
typedef ULONG u_long;
typedef UINT_PTR SOCKET;
typedef USHORT ADDRESS_FAMILY;

#define INVALID_SOCKET (~static_cast<SOCKET>(0))
#define SOCKET_ERROR (-1)

// ---- fd_set and timeval, the Windows shapes ------------------------------

#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ZERO
#undef FD_ISSET
#define fd_set platform_winsock_fd_set
#define timeval platform_winsock_timeval
#define select platform_winsock_select
#define gethostname platform_winsock_gethostname

#define FD_SETSIZE 64

typedef struct fd_set {
  u_int fd_count;
  SOCKET fd_array[FD_SETSIZE];
} fd_set, FD_SET, *PFD_SET, *LPFD_SET;

struct timeval {
  LONG tv_sec;
  LONG tv_usec;
};
typedef struct timeval TIMEVAL, *PTIMEVAL, *LPTIMEVAL;

extern "C" int WSAAPI __WSAFDIsSet(SOCKET fd, fd_set* set) PLATFORM_WINSOCK_SYMBOL(__WSAFDIsSet);

#define FD_ZERO(set) (((fd_set*)(set))->fd_count = 0)
#define FD_ISSET(fd, set) __WSAFDIsSet((SOCKET)(fd), (fd_set*)(set))
// Adds a socket once, while there is room.
#define FD_SET(fd, set)                                                                                   \
  do {                                                                                                    \
    fd_set* platform_set_ = (fd_set*)(set);                                                               \
    u_int platform_i_ = 0;                                                                                \
    while (platform_i_ < platform_set_->fd_count && platform_set_->fd_array[platform_i_] != (SOCKET)(fd)) \
      ++platform_i_;                                                                                      \
    if (platform_i_ == platform_set_->fd_count && platform_i_ < FD_SETSIZE) {                             \
      platform_set_->fd_array[platform_i_] = (SOCKET)(fd);                                                \
      ++platform_set_->fd_count;                                                                          \
    }                                                                                                     \
  } while (0)
// Removes a socket, keeping the order of the others.
#define FD_CLR(fd, set)                                                                    \
  do {                                                                                     \
    fd_set* platform_set_ = (fd_set*)(set);                                                \
    for (u_int platform_i_ = 0; platform_i_ < platform_set_->fd_count; ++platform_i_) {    \
      if (platform_set_->fd_array[platform_i_] == (SOCKET)(fd)) {                          \
        for (; platform_i_ + 1 < platform_set_->fd_count; ++platform_i_)                   \
          platform_set_->fd_array[platform_i_] = platform_set_->fd_array[platform_i_ + 1]; \
        --platform_set_->fd_count;                                                         \
        break;                                                                             \
      }                                                                                    \
    }                                                                                      \
  } while (0)

// ---- Addresses --------------------------------------------------------------

#define AF_UNSPEC 0
#define AF_INET 2
#define AF_IPX 6
#define AF_INET6 23
#define PF_UNSPEC AF_UNSPEC
#define PF_INET AF_INET
#define PF_IPX AF_IPX

#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3

#define IPPROTO_IP 0
#define IPPROTO_IPV6 41
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define INADDR_ANY static_cast<u_long>(0x00000000)
#define INADDR_LOOPBACK 0x7f000001
#define INADDR_BROADCAST static_cast<u_long>(0xffffffff)
#define INADDR_NONE 0xffffffff

typedef struct in_addr {
  union {
    struct {
      u_char s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    struct {
      u_short s_w1, s_w2;
    } S_un_w;
    u_long S_addr;
  } S_un;
} IN_ADDR, *PIN_ADDR, *LPIN_ADDR;
#define s_addr S_un.S_addr

typedef struct sockaddr {
  ADDRESS_FAMILY sa_family;
  char sa_data[14];
} SOCKADDR, *PSOCKADDR, *LPSOCKADDR;

typedef struct sockaddr_in {
  short sin_family;
  u_short sin_port;
  struct in_addr sin_addr;
  char sin_zero[8];
} SOCKADDR_IN, *PSOCKADDR_IN, *LPSOCKADDR_IN;

// Room for the socket address of any family (128 bytes, 8-aligned).
typedef struct sockaddr_storage {
  ADDRESS_FAMILY ss_family;
  char __ss_pad1[6];
  LONGLONG __ss_align;
  char __ss_pad2[112];
} SOCKADDR_STORAGE, *PSOCKADDR_STORAGE, *LPSOCKADDR_STORAGE;

typedef struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
} HOSTENT, *PHOSTENT, *LPHOSTENT;
#define h_addr h_addr_list[0]

typedef struct linger {
  u_short l_onoff;
  u_short l_linger;
} LINGER, *PLINGER, *LPLINGER;

// ---- Start-up ---------------------------------------------------------------

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

// The 64-bit order: the two counts come before the vendor pointer.
typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

// ---- Options and controls ---------------------------------------------------

#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_DONTLINGER static_cast<int>(~SO_LINGER)
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001
#define SOMAXCONN 0x7fffffff

#define FIONREAD static_cast<LONG>(0x4004667FU)
#define FIONBIO static_cast<LONG>(0x8004667EU)

#define MSG_OOB 0x1
#define MSG_PEEK 0x2

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

// ---- Error codes ------------------------------------------------------------

#define WSABASEERR 10000
#define WSAEINTR 10004L
#define WSAEBADF 10009L
#define WSAEACCES 10013L
#define WSAEFAULT 10014L
#define WSAEINVAL 10022L
#define WSAEMFILE 10024L
#define WSAEWOULDBLOCK 10035L
#define WSAEINPROGRESS 10036L
#define WSAEALREADY 10037L
#define WSAENOTSOCK 10038L
#define WSAEDESTADDRREQ 10039L
#define WSAEMSGSIZE 10040L
#define WSAEPROTOTYPE 10041L
#define WSAENOPROTOOPT 10042L
#define WSAEPROTONOSUPPORT 10043L
#define WSAESOCKTNOSUPPORT 10044L
#define WSAEOPNOTSUPP 10045L
#define WSAEPFNOSUPPORT 10046L
#define WSAEAFNOSUPPORT 10047L
#define WSAEADDRINUSE 10048L
#define WSAEADDRNOTAVAIL 10049L
#define WSAENETDOWN 10050L
#define WSAENETUNREACH 10051L
#define WSAENETRESET 10052L
#define WSAECONNABORTED 10053L
#define WSAECONNRESET 10054L
#define WSAENOBUFS 10055L
#define WSAEISCONN 10056L
#define WSAENOTCONN 10057L
#define WSAESHUTDOWN 10058L
#define WSAETIMEDOUT 10060L
#define WSAECONNREFUSED 10061L
#define WSAEHOSTUNREACH 10065L
#define WSASYSNOTREADY 10091L
#define WSAVERNOTSUPPORTED 10092L
#define WSANOTINITIALISED 10093L
#define WSATYPE_NOT_FOUND 10109L
#define WSAHOST_NOT_FOUND 11001L
#define WSATRY_AGAIN 11002L
#define WSANO_RECOVERY 11003L
#define WSANO_DATA 11004L

// ---- Overlapped calls' types ------------------------------------------------

typedef OVERLAPPED WSAOVERLAPPED;
typedef LPOVERLAPPED LPWSAOVERLAPPED;
typedef void(CALLBACK* LPWSAOVERLAPPED_COMPLETION_ROUTINE)(DWORD dwError, DWORD cbTransferred,
                                                          LPWSAOVERLAPPED lpOverlapped, DWORD dwFlags);

// ---- Calls ------------------------------------------------------------------

extern "C" {

int WSAAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) PLATFORM_WINSOCK_SYMBOL(WSAStartup);
int WSAAPI WSACleanup(void) PLATFORM_WINSOCK_SYMBOL(WSACleanup);
int WSAAPI WSAGetLastError(void) PLATFORM_WINSOCK_SYMBOL(WSAGetLastError);
void WSAAPI WSASetLastError(int iError) PLATFORM_WINSOCK_SYMBOL(WSASetLastError);

SOCKET WSAAPI socket(int af, int type, int protocol) PLATFORM_WINSOCK_SYMBOL(socket);
int WSAAPI closesocket(SOCKET s) PLATFORM_WINSOCK_SYMBOL(closesocket);
int WSAAPI bind(SOCKET s, const struct sockaddr* name, int namelen) PLATFORM_WINSOCK_SYMBOL(bind);
int WSAAPI listen(SOCKET s, int backlog) PLATFORM_WINSOCK_SYMBOL(listen);
SOCKET WSAAPI accept(SOCKET s, struct sockaddr* addr, int* addrlen) PLATFORM_WINSOCK_SYMBOL(accept);
int WSAAPI connect(SOCKET s, const struct sockaddr* name, int namelen) PLATFORM_WINSOCK_SYMBOL(connect);
int WSAAPI shutdown(SOCKET s, int how) PLATFORM_WINSOCK_SYMBOL(shutdown);
int WSAAPI send(SOCKET s, const char* buf, int len, int flags) PLATFORM_WINSOCK_SYMBOL(send);
int WSAAPI recv(SOCKET s, char* buf, int len, int flags) PLATFORM_WINSOCK_SYMBOL(recv);
int WSAAPI sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen)
    PLATFORM_WINSOCK_SYMBOL(sendto);
int WSAAPI recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen)
    PLATFORM_WINSOCK_SYMBOL(recvfrom);
// The first argument is ignored, as on Windows.
int WSAAPI select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
                  const struct timeval* timeout);
int WSAAPI ioctlsocket(SOCKET s, LONG cmd, u_long* argp) PLATFORM_WINSOCK_SYMBOL(ioctlsocket);
// Control codes of the layer: SIO_TCP_INFO (<mstcpip.h>). Overlapped calls
// are not supported: lpOverlapped and lpCompletionRoutine must be null.
int WSAAPI WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer, LPVOID lpvOutBuffer,
                    DWORD cbOutBuffer, LPDWORD lpcbBytesReturned, LPWSAOVERLAPPED lpOverlapped,
                    LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) PLATFORM_WINSOCK_SYMBOL(WSAIoctl);
int WSAAPI getsockname(SOCKET s, struct sockaddr* name, int* namelen) PLATFORM_WINSOCK_SYMBOL(getsockname);
int WSAAPI getpeername(SOCKET s, struct sockaddr* name, int* namelen) PLATFORM_WINSOCK_SYMBOL(getpeername);
int WSAAPI getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen)
    PLATFORM_WINSOCK_SYMBOL(getsockopt);
int WSAAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
    PLATFORM_WINSOCK_SYMBOL(setsockopt);

u_short WSAAPI htons(u_short hostshort) PLATFORM_WINSOCK_SYMBOL(htons);
u_short WSAAPI ntohs(u_short netshort) PLATFORM_WINSOCK_SYMBOL(ntohs);
u_long WSAAPI htonl(u_long hostlong) PLATFORM_WINSOCK_SYMBOL(htonl);
u_long WSAAPI ntohl(u_long netlong) PLATFORM_WINSOCK_SYMBOL(ntohl);
u_long WSAAPI inet_addr(const char* cp) PLATFORM_WINSOCK_SYMBOL(inet_addr);
// The text lives in storage of the calling thread until its next call.
char* WSAAPI inet_ntoa(struct in_addr in) PLATFORM_WINSOCK_SYMBOL(inet_ntoa);

int WSAAPI gethostname(char* name, int namelen);
// The entry lives in storage of the calling thread until its next lookup.
struct hostent* WSAAPI gethostbyname(const char* name) PLATFORM_WINSOCK_SYMBOL(gethostbyname);

}  // extern "C"
