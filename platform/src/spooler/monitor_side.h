// The spooler's monitor side: installed print monitors loaded on first need,
// the ports opened through them (a language monitor on top of the port's port
// monitor when the printer's driver names one), and a despooling thread per
// open port that hands each ended job to the port. Every entry here is called
// without the world's lock held; monitors are always called without any of
// the spooler's locks, so they may call the spooler back.
#pragma once

#include <windows.h>
#include <winsplp.h>

#include <string>

namespace platform::spooler {
struct World;
}  // namespace platform::spooler

namespace platform::spooler::monitors {

using Text = std::basic_string<WCHAR>;

// A job was ended or aborted by its writer: when its printer's port goes
// through an installed port monitor, it is queued for despooling.
void OnJobEnded(DWORD jobId);

// Whether a printer's plain printer-data names it does not store go to its
// language monitor (its driver names one that is installed, and its port's
// port monitor is installed). The caller holds the world's lock.
bool AsksLanguageMonitor(World& w, const Text& printer);

// Asks the printer's language monitor for a value name through
// pfnGetPrinterDataFromPort (control code 0), opening the port on first need.
// FALSE with the last error set when the port cannot be opened.
BOOL PrinterDataFromPort(const Text& printer, LPCWSTR valueName, LPBYTE out, DWORD outSize, LPDWORD returned);

// Opens the Xcv face of a port's port monitor (pfnXcvOpenPort), loading the
// monitor on first need; FALSE with the last error set when the port has no
// installed port monitor or the monitor refuses.
BOOL OpenXcvPort(const Text& port, ACCESS_MASK access, HANDLE* xcv, const MONITOR2** table);

// Stops every despooling thread, closes every port, shuts the monitors down
// and unloads them: the world is about to be replaced.
void ShutDownAll();

}  // namespace platform::spooler::monitors
