// The sockets library of kestpmc: "wsock32", loaded by name on first need and
// bound to the 18 functions below. Every socket call of kestpmc goes through
// this table.
#pragma once

#include <windows.h>
#include <winsock.h>

namespace NPmcSocketAPI {

struct Table {
  int(WSAAPI* WSAStartup)(WORD version, LPWSADATA data);
  int(WSAAPI* WSACleanup)();
  int(WSAAPI* WSAGetLastError)();
  SOCKET(WSAAPI* socket)(int af, int type, int protocol);
  int(WSAAPI* bind)(SOCKET s, const sockaddr* name, int length);
  u_short(WSAAPI* htons)(u_short value);
  u_short(WSAAPI* ntohs)(u_short value);
  int(WSAAPI* getsockname)(SOCKET s, sockaddr* name, int* length);
  int(WSAAPI* gethostname)(char* name, int length);
  hostent*(WSAAPI* gethostbyname)(const char* name);
  int(WSAAPI* getsockopt)(SOCKET s, int level, int name, char* value, int* length);
  int(WSAAPI* setsockopt)(SOCKET s, int level, int name, const char* value, int length);
  u_long(WSAAPI* inet_addr)(const char* text);
  char*(WSAAPI* inet_ntoa)(in_addr address);
  int(WSAAPI* sendto)(SOCKET s, const char* data, int size, int flags, const sockaddr* to, int length);
  int(WSAAPI* recvfrom)(SOCKET s, char* buffer, int size, int flags, sockaddr* from, int* length);
  int(WSAAPI* select)(int count, fd_set* read, fd_set* write, fd_set* except, const timeval* timeout);
  int(WSAAPI* closesocket)(SOCKET s);
};

// The bound functions; valid once is_loaded answers true.
const Table& api();

// Loads the library once per process, under the loader lock. false when it
// cannot be loaded.
bool load();

// Looks up every name of the table in module; a name that is missing is
// logged and bound to a stand-in that fails the way that function reports
// failure. Answers 0.
int set_api(HMODULE module);

}  // namespace NPmcSocketAPI
