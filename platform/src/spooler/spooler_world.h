// The one spooler world of the process: printers, drivers, ports, forms, printer
// data and jobs behind one lock, and the printer handles that name them.
// Functions that call out (the printer-data hook, the print monitors) copy
// what they need and release the lock first.
#pragma once

#include <platform/testing_spooler.h>
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../kernel_objects.h"
#include "spool_file.h"

namespace platform::spooler {

using Text = std::basic_string<WCHAR>;
using testing::SpoolerDataValue;
using testing::SpoolerDriver;
using testing::SpoolerForm;
using testing::SpoolerPort;
using testing::SpoolerPrinter;

// The key that the plain printer-data calls read and write.
inline constexpr const WCHAR* kPlainDataKey = TEXT("PrinterDriverData");

struct Form {
  Text name;
  SIZEL size;
  RECTL imageable;
  DWORD flags;
};

struct Job {
  DWORD id = 0;
  Text printer;
  Text document;
  Text datatype;
  Text outputFile;
  Text statusText;
  // The job's bytes wait in its spool file; `pieceSizes` holds the length of
  // every WritePrinter piece, in order. Both go once the job is done or deleted.
  std::shared_ptr<SpoolFile> spool;
  std::vector<DWORD> pieceSizes;
  std::size_t size = 0;
  DWORD pages = 0;
  DWORD status = 0;
  DWORD priority = 1;
  bool ended = false;
  bool aborted = false;
  bool removed = false;  // deleted and closed: no longer listed
  bool despooling = false;  // a port's monitors are being handed the job
  DWORD lastPageEjected = 0;
  SYSTEMTIME submitted{};
};

struct World {
  std::mutex lock;
  std::vector<SpoolerPrinter> printers;
  std::vector<SpoolerDriver> drivers;
  std::vector<SpoolerPort> ports;
  std::vector<Form> forms;  // built-in forms first
  std::vector<std::shared_ptr<Job>> jobs;
  std::vector<Text> connections;  // AddPrinterConnectionW's names
  Text driverDirectory;
  Text environment;
  Text machineName;
  Text userName;
  DWORD nextJobId = 1;
  testing::PrinterDataFromPortHook hook;
  std::vector<testing::SetJobCall> setJobCalls;
  std::vector<testing::SetPortCall> setPortCalls;
  std::vector<testing::SpoolerMonitor> monitors;
  unsigned shortWriteCountdown = 0;  // 0: no short write planned
  DWORD shortWriteBytes = 0;
};

// The world; lives until the process ends.
World& TheWorld();

// A printer handle: the printer it names (by name, so a reconfigured world
// leaves it stale rather than dangling), the access granted and the job it runs.
class PrinterHandle : public KernelObject {
 public:
  const char* Kind() const override { return "printer"; }
  Text printer;
  ACCESS_MASK access = 0;
  DWORD jobId = 0;  // the document started on this handle, 0 for none
  bool pageOpen = false;
  // A ",XcvPort <port>" handle: the port monitor's Xcv handle and table.
  HANDLE xcv = nullptr;
  const MONITOR2* xcvTable = nullptr;
};

// The handle's object, or null with ERROR_INVALID_HANDLE set.
std::shared_ptr<PrinterHandle> HandleOf(HANDLE printer);

// The handle of a call that answers one record by the size-query protocol,
// once its needed-size output is given and its level known; else null with the
// last error set.
std::shared_ptr<PrinterHandle> QueryHandle(HANDLE printer, LPDWORD pcbNeeded, bool levelKnown);

// Printer, driver and port lookups by name (without regard to case); the
// caller holds the world's lock. Null when there is none.
SpoolerPrinter* FindPrinter(World& w, const Text& name);
SpoolerDriver* FindDriver(World& w, const Text& name);
Form* FindForm(World& w, const Text& name);

// The printer of a handle under the held lock, or null with
// ERROR_INVALID_HANDLE set.
SpoolerPrinter* PrinterOf(World& w, const PrinterHandle& handle);

// A driver file named without a folder lives in the driver directory.
Text DriverFilePath(const World& w, const Text& file);

// True when a call's server name is none, empty or this machine's; false
// with ERROR_INVALID_NAME set otherwise. The caller holds the world's lock.
bool ServerIsThisMachine(const World& w, LPCWSTR server);

// Text helpers.
Text TextOf(LPCWSTR s);  // empty for null
bool SameName(const Text& a, const Text& b);

// The standard forms, in their standard order.
std::vector<Form> BuiltinForms();

// Removes a deleted job once it has ended and is not being despooled; the
// caller holds the world's lock.
void SettleDeletedJob(Job& job);

// The job's spooled pieces as they stand, for reading without the lock; the
// caller holds the world's lock.
SpooledPieces PiecesOf(const Job& job);

// Lets the job's spool file go (once its last reader is done with it): the
// job was printed or deleted. The caller holds the world's lock.
void ReleaseSpoolFile(Job& job);

// Ends the document a handle still runs when the handle is closed, as the
// spooler does; unlike EndDocPrinter it is no call a test can make fail.
BOOL EndDocumentOnClose(HANDLE hPrinter);

// A printer's key under HKLM "System\CurrentControlSet\Control\Print\Printers"
// as Windows keeps it, with its "Printer Driver" value; forgetting takes out
// what was recorded (for one printer, or for all when the world is replaced).
void RecordPrinterKey(const Text& printer, const Text& driver);
void ForgetPrinterKey(const Text& printer);
void ForgetPrinterKeys();

// The current time as the spooler stamps jobs (UTC).
SYSTEMTIME SpoolerTimeNow();

}  // namespace platform::spooler
