// Loading and binding the sockets library.
#include "net/pmc_socket_api.h"

#include "base/pmc_library.h"
#include "base/pmc_startup.h"
#include "log/pmc_log.h"

namespace NPmcSocketAPI {
namespace {

// What a missing function reports: the lookup's own error, so the caller's
// log line names it.
void MissingFunction() {
  SetLastError(ERROR_PROC_NOT_FOUND);
}

// WSAStartup reports its error as the return value and not through WSAGetLastError, so this one
// returns a code of its own instead of SOCKET_ERROR.
int PASCAL MissingStartup(WORD, LPWSADATA) {
  MissingFunction();
  return WSASYSNOTREADY;
}
int PASCAL MissingFailure() {
  MissingFunction();
  return SOCKET_ERROR;
}
int PASCAL MissingGetLastError() {
  return static_cast<int>(GetLastError());
}
SOCKET PASCAL MissingSocket(int, int, int) {
  MissingFunction();
  return INVALID_SOCKET;
}
int PASCAL MissingBind(SOCKET, const sockaddr*, int) {
  return MissingFailure();
}
// A working replacement, not a failing one: these functions have no way to report an error. Port
// 161 is 0x00A1 and becomes 0xA100; swapping again restores it, so one function serves both htons
// and ntohs.
u_short PASCAL SwapBytes(u_short value) {
  return static_cast<u_short>((value >> 8) | (value << 8));
}
int PASCAL MissingName(SOCKET, sockaddr*, int*) {
  return MissingFailure();
}
int PASCAL MissingHostName(char*, int) {
  return MissingFailure();
}
hostent* PASCAL MissingHostByName(const char*) {
  MissingFunction();
  return nullptr;
}
int PASCAL MissingGetOption(SOCKET, int, int, char*, int*) {
  return MissingFailure();
}
int PASCAL MissingSetOption(SOCKET, int, int, const char*, int) {
  return MissingFailure();
}
// INADDR_NONE is how inet_addr reports a text it cannot read.
u_long PASCAL MissingInetAddr(const char*) {
  MissingFunction();
  return INADDR_NONE;
}
char* PASCAL MissingInetNtoa(in_addr) {
  MissingFunction();
  return nullptr;
}
int PASCAL MissingSendTo(SOCKET, const char*, int, int, const sockaddr*, int) {
  return MissingFailure();
}
int PASCAL MissingReceiveFrom(SOCKET, char*, int, int, sockaddr*, int*) {
  return MissingFailure();
}
int PASCAL MissingSelect(int, fd_set*, fd_set*, fd_set*, const timeval*) {
  return MissingFailure();
}
int PASCAL MissingClose(SOCKET) {
  return MissingFailure();
}

// The entries are matched by position, so their order must follow the members of Table. The two
// SwapBytes entries are htons and ntohs.
const Table kStandIns = {MissingStartup,  MissingFailure,    MissingGetLastError, MissingSocket,
                         MissingBind,     SwapBytes,         SwapBytes,           MissingName,
                         MissingHostName, MissingHostByName, MissingGetOption,    MissingSetOption,
                         MissingInetAddr, MissingInetNtoa,   MissingSendTo,       MissingReceiveFrom,
                         MissingSelect,   MissingClose};

Table g_table = kStandIns;
// Read and written only in load, under the loader lock.
bool g_loaded = false;

// Stores the address of name in entry, or logs the miss and keeps the stand-in.
template <class Function>
void Bind(HMODULE module, const char* name, Function*& entry) {
  // The function type comes from the table entry alone. Nothing checks that name belongs to that
  // entry, so the pairs in set_api must be kept right by hand.
  FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) {
    pmc_log_write("socket", NPmcLogging::kLogError,
                  "[NPmcSocketAPI::set_api] fail GetProcAddress \"%s\": GetLastError()=%d", name,
                  static_cast<int>(GetLastError()));
    return;
  }
  entry = reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(address));
}

}  // namespace

const Table& api() {
  return g_table;
}

int set_api(HMODULE module) {
  pmc_log_write("socket", NPmcLogging::kLogTrace, "[%s] enter.", "NPmcSocketAPI::set_api");
  Table t = kStandIns;
  Bind(module, "WSAStartup", t.WSAStartup);
  Bind(module, "WSACleanup", t.WSACleanup);
  Bind(module, "WSAGetLastError", t.WSAGetLastError);
  Bind(module, "socket", t.socket);
  Bind(module, "bind", t.bind);
  Bind(module, "htons", t.htons);
  Bind(module, "ntohs", t.ntohs);
  Bind(module, "getsockname", t.getsockname);
  Bind(module, "gethostname", t.gethostname);
  Bind(module, "gethostbyname", t.gethostbyname);
  Bind(module, "getsockopt", t.getsockopt);
  Bind(module, "setsockopt", t.setsockopt);
  Bind(module, "inet_addr", t.inet_addr);
  Bind(module, "inet_ntoa", t.inet_ntoa);
  Bind(module, "sendto", t.sendto);
  Bind(module, "recvfrom", t.recvfrom);
  Bind(module, "select", t.select);
  Bind(module, "closesocket", t.closesocket);
  g_table = t;
  pmc_log_write("socket", NPmcLogging::kLogTrace, "[%s] exit.", "NPmcSocketAPI::set_api");
  return 0;
}

bool load() {
  CPmcLockGuard guard(pmc_startup::SocketsLoaderLock());
  if (!g_loaded) {
    // The library stays loaded for the life of the process.
    const HMODULE module = pmc_load_library("wsock32", NPmcLibrarySearchStrategy::kStandard);
    if (module != nullptr) {
      set_api(module);
      // Set after set_api, so a true answer means the table has been filled.
      g_loaded = true;
    }
  }
  return g_loaded;
}

}  // namespace NPmcSocketAPI
