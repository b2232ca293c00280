// Compile-time checks of the Windows Sockets layouts and values; also compiled
// against the real headers in the mingw build. winsock2.h comes first, as the
// real headers want. SIO_TCP_INFO came with Windows 10 version 1703, for
// which the real headers declare it.
#ifndef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000003
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <wsipx.h>
#include <mstcpip.h>
#include <windows.h>

#include <cstddef>

// Pins the sockets headers to the binary layout and constants of 64-bit Windows, so that a wrong
// size, offset or value stops the build. Nothing here runs. The first group covers structures,
// where offsets catch a field of the wrong width or order that the total size could hide; the
// second covers constants that callers pass or compare.
static_assert(sizeof(SOCKET) == 8);
// On 64-bit Linux an unsigned long has 8 bytes, so u_long can't simply be that type there.
static_assert(sizeof(u_long) == 4 && sizeof(u_short) == 2);
static_assert(sizeof(sockaddr) == 16 && sizeof(sockaddr_in) == 16);
static_assert(offsetof(sockaddr_in, sin_port) == 2 && offsetof(sockaddr_in, sin_addr) == 4);
static_assert(sizeof(in_addr) == 4);
// The 28 bytes are family 2, port 2, flow 4, address 16 and scope 4.
static_assert(sizeof(in6_addr) == 16 && sizeof(sockaddr_in6) == 28);
static_assert(offsetof(sockaddr_in6, sin6_port) == 2 && offsetof(sockaddr_in6, sin6_flowinfo) == 4);
static_assert(offsetof(sockaddr_in6, sin6_addr) == 8 && offsetof(sockaddr_in6, sin6_scope_id) == 24);
static_assert(sizeof(SOCKADDR_STORAGE) == 128 && alignof(SOCKADDR_STORAGE) == 8);
static_assert(IPPROTO_IPV6 == 41 && IPV6_V6ONLY == 27 && INET6_ADDRSTRLEN == 65 && INET_ADDRSTRLEN == 22);
// 2 + 4 + 6 + 2 bytes with no padding, which lets whole addresses be compared with memcmp.
static_assert(sizeof(SOCKADDR_IPX) == 14);
static_assert(offsetof(SOCKADDR_IPX, sa_netnum) == 2 && offsetof(SOCKADDR_IPX, sa_nodenum) == 6);
static_assert(offsetof(SOCKADDR_IPX, sa_socket) == 12);
// Two pointers take 16 bytes, two shorts 4, padding 4 and the address list pointer 8.
static_assert(sizeof(hostent) == 32);
static_assert(offsetof(hostent, h_addrtype) == 16 && offsetof(hostent, h_length) == 18);
static_assert(offsetof(hostent, h_addr_list) == 24);
// The strings follow the vendor pointer: 16 + 257 + 129 is 402, rounded up to 408 for the
// pointer's alignment.
static_assert(sizeof(WSADATA) == 408);
static_assert(offsetof(WSADATA, iMaxSockets) == 4 && offsetof(WSADATA, iMaxUdpDg) == 6);
static_assert(offsetof(WSADATA, lpVendorInfo) == 8 && offsetof(WSADATA, szDescription) == 16);
static_assert(offsetof(WSADATA, szSystemStatus) == 16 + WSADESCRIPTION_LEN + 1);
// A count padded to 8 bytes and then 64 handles of 8 bytes: 8 + 512 is 520. It is a list of
// sockets, not a bit mask.
static_assert(FD_SETSIZE == 64 && sizeof(fd_set) == 520 && offsetof(fd_set, fd_array) == 8);
static_assert(sizeof(timeval) == 8 && offsetof(timeval, tv_usec) == 4);
static_assert(sizeof(linger) == 4 && offsetof(linger, l_linger) == 2);
static_assert(sizeof(addrinfo) == 48);
// ai_addrlen is 8 bytes wide, and ai_canonname comes before ai_addr; glibc differs in both.
static_assert(offsetof(addrinfo, ai_addrlen) == 16 && sizeof(addrinfo::ai_addrlen) == 8);
static_assert(offsetof(addrinfo, ai_canonname) == 24 && offsetof(addrinfo, ai_addr) == 32);
static_assert(offsetof(addrinfo, ai_next) == 40);
static_assert(SIO_TCP_INFO == 0xD8000027UL && TCPSTATE_ESTABLISHED == 4 && TCPSTATE_TIME_WAIT == 10);
// The last field checked starts at 84, and 8-byte alignment rounds the record up to 88.
static_assert(sizeof(TCP_INFO_v0) == 88 && offsetof(TCP_INFO_v0, ConnectionTimeMs) == 8);
static_assert(offsetof(TCP_INFO_v0, TimestampsEnabled) == 16 && offsetof(TCP_INFO_v0, RttUs) == 20);
static_assert(offsetof(TCP_INFO_v0, BytesInFlight) == 28 && offsetof(TCP_INFO_v0, SndWnd) == 36);
static_assert(offsetof(TCP_INFO_v0, RcvBuf) == 44 && offsetof(TCP_INFO_v0, BytesOut) == 48);
static_assert(offsetof(TCP_INFO_v0, BytesReordered) == 64 && offsetof(TCP_INFO_v0, SynRetrans) == 84);

static_assert(AF_INET == 2 && AF_IPX == 6 && AF_INET6 == 23 && NSPROTO_IPX == 1000);
static_assert(SOCK_STREAM == 1 && SOCK_DGRAM == 2 && IPPROTO_TCP == 6 && IPPROTO_UDP == 17);
static_assert(SOL_SOCKET == 0xFFFF && SO_BROADCAST == 0x20 && SO_REUSEADDR == 4 && SO_KEEPALIVE == 8);
// SO_DONTLINGER is the complement of SO_LINGER as an int: ~0x80 is -129.
static_assert(SO_LINGER == 0x80 && SO_DONTLINGER == static_cast<int>(~SO_LINGER));
static_assert(SO_SNDBUF == 0x1001 && SO_RCVBUF == 0x1002 && SO_SNDTIMEO == 0x1005 && SO_RCVTIMEO == 0x1006);
static_assert(SO_ERROR == 0x1007 && SO_TYPE == 0x1008 && TCP_NODELAY == 1);
// The casts compare the bits alone, whatever the sign or width of the macros' type.
static_assert(static_cast<DWORD>(FIONBIO) == 0x8004667E && static_cast<DWORD>(FIONREAD) == 0x4004667F);
static_assert(MSG_PEEK == 2 && SD_BOTH == 2 && INADDR_NONE == 0xFFFFFFFF);
static_assert(AI_PASSIVE == 1 && AI_CANONNAME == 2 && AI_NUMERICHOST == 4);
// These equal the matching WSA codes, for instance EAI_NONAME and WSAHOST_NOT_FOUND at 11001; code
// that compares getaddrinfo's result with WSAGetLastError relies on it.
static_assert(EAI_NONAME == 11001 && EAI_SERVICE == 10109 && EAI_FAMILY == 10047 && EAI_SOCKTYPE == 10044);
static_assert(WSAEWOULDBLOCK == 10035 && WSAEALREADY == 10037 && WSAENOTSOCK == 10038 &&
              WSAEMSGSIZE == 10040);
static_assert(WSAEAFNOSUPPORT == 10047 && WSAEADDRINUSE == 10048 && WSAENETUNREACH == 10051);
static_assert(WSAEISCONN == 10056 && WSAETIMEDOUT == 10060 && WSAECONNREFUSED == 10061);
static_assert(WSAEACCES == 10013 && WSAEINVAL == 10022 && WSANOTINITIALISED == 10093);
static_assert(WSAHOST_NOT_FOUND == 11001);
