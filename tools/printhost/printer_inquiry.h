// Asking a network printer who it is and how it is, as a printer's status
// tool does before it sends a job: one short connection to its raw port with
// "@PJL INFO ID" and "@PJL INFO STATUS", the answers read back within a
// bounded time.
#pragma once

#include <windows.h>

#include <string>

#include "network_printer.h"

namespace printhost {

struct PrinterAnswer {
  bool connected = false;
  int error = 0;             // the Windows Sockets error when not connected
  std::string errorWords;    // that error in words
  std::string deviceId;      // the identifier's text, empty when none came
  int statusCode = 0;        // 0 when no status came
  std::string display;       // the panel's words ("READY", "PAPER JAM")
  bool online = true;
};

// Asks the printer; waits at most `waitMs` for the connection and again for
// the answers.
PrinterAnswer AskPrinter(const NetworkPrinter& printer, DWORD waitMs);

// Reads the answers of "@PJL INFO ID" and "@PJL INFO STATUS" out of what a
// printer sent back (blocks ending in form feeds); absent answers stay empty.
void ReadAnswers(const std::string& replies, PrinterAnswer* answer);

}  // namespace printhost
