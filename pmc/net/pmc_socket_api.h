// The sockets library of kestpmc: "wsock32", loaded by name on first need and
// bound to the 18 functions below. Every socket call of kestpmc goes through
// this table.
#pragma once

#include <windows.h>
#include <winsock.h>

namespace NPmcSocketAPI {

struct Table {
  int(PASCAL* WSAStartup)(WORD version, LPWSADATA data);
  int(PASCAL* WSACleanup)();
  int(PASCAL* WSAGetLastError)();
  SOCKET(PASCAL* socket)(int af, int type, int protocol);
  int(PASCAL* bind)(SOCKET s, const sockaddr* name, int length);
  u_short(PASCAL* htons)(u_short value);
  u_short(PASCAL* ntohs)(u_short value);
  int(PASCAL* getsockname)(SOCKET s, sockaddr* name, int* length);
  int(PASCAL* gethostname)(char* name, int length);
  hostent*(PASCAL* gethostbyname)(const char* name);
  int(PASCAL* getsockopt)(SOCKET s, int level, int name, char* value, int* length);
  int(PASCAL* setsockopt)(SOCKET s, int level, int name, const char* value, int length);
  u_long(PASCAL* inet_addr)(const char* text);
  char*(PASCAL* inet_ntoa)(in_addr address);
  int(PASCAL* sendto)(SOCKET s, const char* data, int size, int flags, const sockaddr* to, int length);
  int(PASCAL* recvfrom)(SOCKET s, char* buffer, int size, int flags, sockaddr* from, int* length);
  int(PASCAL* select)(int count, fd_set* read, fd_set* write, fd_set* except, const timeval* timeout);
  int(PASCAL* closesocket)(SOCKET s);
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
