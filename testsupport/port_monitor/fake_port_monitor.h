// A port monitor for the language monitor's tests: a MONITOR2 table whose
// ports each lead to a ScriptedPrinter, directly or (its "TCPMON.DLL" face)
// over loopback TCP. Unit tests hand Table() and Handle()
// to the monitor themselves; end-to-end tests register it as a fake module
// that the layer's spooler loads like any port monitor.
#pragma once

#include <windows.h>
#include <winsplp.h>

#include <memory>
#include <string>

#include "scripted_printer.h"

namespace testsupport {

class FakePortMonitor {
 public:
  // The table and the monitor handle InitializePrintMonitor2 would give.
  static MONITOR2* Table();
  static HANDLE Handle();
  // The printer behind a port (made on first use; names compare without case).
  static std::shared_ptr<ScriptedPrinter> Printer(const std::u16string& port);
  // The port's documents go through the layer's Standard TCP/IP port monitor
  // ("tcpmon.dll"): one connection per document to `address` port 9100
  // (which the test remaps to a RawPortListener of the same printer), job
  // bytes written on it and replies read from it; replies the printer sends
  // while its document ends go back to its queue. Device-control codes still
  // reach the printer. The port's Xcv face answers "IPAddress" with the
  // address, and its key under HKLM "...\Standard TCP/IP Port\Ports" holds
  // "IPAddress" and an empty "HostName", as Windows XP keeps them.
  // `writeLimitMs` (0: the layer's own) is the connection's write time-out on
  // the layer's clock, for tests that run that clock fast. A document the
  // layer's monitor could not end (the printer cut it short) fails EndDocPort
  // with the layer's error.
  static void ReachOverTcp(const std::u16string& port, const std::string& address, DWORD writeLimitMs = 0);
  // The port's Xcv face answers "IPAddress" with `address`; documents still
  // reach the printer directly.
  static void SetAddress(const std::u16string& port, const std::string& address);
  // Opening this port fails with `error` (0 lets it open again).
  static void RefuseOpen(const std::u16string& port, DWORD error);
  // Ports open now, and pfnShutdown calls so far.
  static unsigned OpenPorts();
  static unsigned Shutdowns();
  // Forgets every printer, refusal and count.
  static void Reset();
  // Registers the monitor with the layer's loader under a DLL name, so that a
  // spooler world can install it ("fakeport.dll").
  static void RegisterModule(const std::u16string& fileName);
};

}  // namespace testsupport
