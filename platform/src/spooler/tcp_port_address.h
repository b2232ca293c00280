// Where a Standard TCP/IP port sends its jobs: the port's key under HKLM
// "SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports"
// ("IPAddress", else "HostName"; "PortNumber", 9100 when absent), or, for a
// port "IP_a.b.c.d" without a key, the address in its name and port 9100.
#pragma once

#include <windows.h>

#include <string>

namespace platform::spooler::tcpmon {

// The raw print port a Standard TCP/IP port uses unless its key names another.
inline constexpr WORD kRawPrintPort = 9100;

// The key that holds the monitor's ports, under HKEY_LOCAL_MACHINE.
inline constexpr const WCHAR* kPortsKey =
    TEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports");

struct PortTarget {
  std::string host;  // a dotted address or a host name, ANSI
  WORD port = kRawPrintPort;
};

// Reads the port's target; false with ERROR_UNKNOWN_PORT when the port has
// neither a key with an address or name nor a name "IP_" and an address,
// and ERROR_INVALID_DATA when its key holds a port number outside 1-65535.
bool ReadPortTarget(const std::basic_string<WCHAR>& portName, PortTarget* target);

// While `closing` holds, a write waiting for its printer gives up at once
// (ERROR_PRINT_CANCELLED, the connection closed): the spooler is closing
// its ports and waits for the threads that write to them.
void SetPortsClosing(bool closing);

}  // namespace platform::spooler::tcpmon
