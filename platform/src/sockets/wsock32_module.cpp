// "wsock32.dll", the Windows Sockets 1.1 library as LoadLibrary finds it: the
// layer's own calls exported by their Windows names.
#include <winsock2.h>

#include <platform/testing.h>

#include "../storage/modules.h"

namespace platform::sockets {
namespace {

// Publishes the layer's socket functions as a module that can be looked up by library name. During
// static initialization a lambda fills a table from Windows names to function addresses and hands
// it to the module storage. Each address goes through one cast that erases its signature, so a
// caller must cast an entry back to its exact type, calling convention included, before calling
// it.
template <class Function>
FARPROC Entry(Function* function) {
  // A table of exports holds untyped entries; the caller casts back.
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

const bool kSocketsLibraryRegistered = [] {
  testing::FakeModule wsock32;
  auto& e = wsock32.exports;
  e["WSAStartup"] = Entry(&WSAStartup);
  e["WSACleanup"] = Entry(&WSACleanup);
  e["WSAGetLastError"] = Entry(&WSAGetLastError);
  e["WSASetLastError"] = Entry(&WSASetLastError);
  e["socket"] = Entry(&socket);
  e["closesocket"] = Entry(&closesocket);
  e["bind"] = Entry(&bind);
  e["listen"] = Entry(&listen);
  e["accept"] = Entry(&accept);
  e["connect"] = Entry(&connect);
  e["shutdown"] = Entry(&shutdown);
  e["send"] = Entry(&send);
  e["recv"] = Entry(&recv);
  e["sendto"] = Entry(&sendto);
  e["recvfrom"] = Entry(&recvfrom);
  e["select"] = Entry(&select);
  // The FD_ISSET macro expands to a call of this function, so programs import it without naming
  // it.
  e["__WSAFDIsSet"] = Entry(&__WSAFDIsSet);
  e["ioctlsocket"] = Entry(&ioctlsocket);
  e["getsockname"] = Entry(&getsockname);
  e["getpeername"] = Entry(&getpeername);
  e["getsockopt"] = Entry(&getsockopt);
  e["setsockopt"] = Entry(&setsockopt);
  e["htons"] = Entry(&htons);
  e["ntohs"] = Entry(&ntohs);
  e["htonl"] = Entry(&htonl);
  e["ntohl"] = Entry(&ntohl);
  e["inet_addr"] = Entry(&inet_addr);
  e["inet_ntoa"] = Entry(&inet_ntoa);
  e["gethostname"] = Entry(&gethostname);
  e["gethostbyname"] = Entry(&gethostbyname);
  // The table is moved out here, and e refers into it, so further exports must be added above this
  // line.
  storage::RegisterSystemModule(TEXT("wsock32.dll"), std::move(wsock32));
  return true;
}();

}  // namespace
}  // namespace platform::sockets
