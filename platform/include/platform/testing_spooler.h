// Test controls of the simulated print spooler: the world of printers, drivers,
// ports and forms a process sees, the jobs written to it, and the hook that
// answers printer data a printer does not store (the language monitor's part).
// Only tests and tools include this header.
#pragma once

#include <winspool.h>
#include <winsplp.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

using SpoolerText = std::basic_string<WCHAR>;

// A form beside the built-in ones; sizes and imageable area in micrometres. An
// empty imageable area means the whole sheet.
struct SpoolerForm {
  SpoolerText name;
  LONG width = 0;
  LONG length = 0;
  RECTL imageable{0, 0, 0, 0};
  DWORD flags = FORM_USER;  // FORM_USER or FORM_PRINTER
};

// A printer driver. File names without a backslash live in the driver directory.
struct SpoolerDriver {
  SpoolerText name;
  SpoolerText driverPath;  // the rendering driver
  SpoolerText dataFile;    // the model database
  SpoolerText configFile;  // the user-interface driver
  SpoolerText helpFile;
  std::vector<SpoolerText> dependentFiles;
  SpoolerText monitorName;
  SpoolerText defaultDataType = TEXT("RAW");
  DWORD version = 3;
};

struct SpoolerPort {
  SpoolerText name;
  SpoolerText monitorName = TEXT("Local Port");
  SpoolerText description = TEXT("Local Port");
  DWORD type = PORT_TYPE_WRITE;
};

// An installed print monitor: the name drivers (language monitors) and ports
// (port monitors) use for it, and its DLL, loaded through LoadLibraryW.
struct SpoolerMonitor {
  SpoolerText name;
  SpoolerText dll;
};

// One printer-data value; an empty key is the key of the plain calls.
struct SpoolerDataValue {
  SpoolerText key;
  SpoolerText name;
  DWORD type = REG_BINARY;
  std::vector<BYTE> bytes;
};

struct SpoolerPrinter {
  SpoolerText name;
  SpoolerText port;
  SpoolerText driver;
  DWORD attributes = PRINTER_ATTRIBUTE_LOCAL;  // shared, network, bidirectional, ...
  SpoolerText shareName;
  SpoolerText comment;
  SpoolerText location;
  std::vector<BYTE> defaultDevMode;     // stored default device mode, whole (dmSize + dmDriverExtra)
  bool refuseAdministerAccess = false;  // opening with PRINTER_ACCESS_ADMINISTER is denied
  std::vector<SpoolerDataValue> data;
  DWORD status = 0;
};

// The compact description of a spooler world. The built-in forms always come
// first, in their standard order, so that a built-in form's 1-based position is
// its paper code; `forms` follow them.
struct SpoolerDescription {
  std::vector<SpoolerPrinter> printers;
  std::vector<SpoolerDriver> drivers;
  std::vector<SpoolerPort> ports;
  std::vector<SpoolerForm> forms;
  // Without monitors (or when a port's monitor is not among them) a job stays
  // in the spooler; with them, ended jobs go to their port as on Windows.
  std::vector<SpoolerMonitor> monitors;
  SpoolerText driverDirectory = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3");
  SpoolerText environment = TEXT("Windows x64");
  SpoolerText machineName = TEXT("\\\\KESTHOST");
  SpoolerText userName = TEXT("kestuser");
};

// A world of one printer on LPT1: whose driver, named `driver`, has this data
// file: what most tests of the settings core start from. Callers add forms,
// printer data, a stored device mode or driver files before configuring it.
SpoolerDescription OnePrinterWorld(const SpoolerText& printer, const SpoolerText& driver,
                                   const SpoolerText& dataFile);

// Replaces the whole world (printers, drivers, ports, user forms, printer data,
// jobs). Handles opened before keep failing with ERROR_INVALID_HANDLE once their
// printer is gone.
void ConfigureSpooler(const SpoolerDescription& world);

// The world as it stands now (printer data and forms included), so that a
// caller can save it and configure it again later.
SpoolerDescription DescribeSpooler();

// An empty world with the built-in forms only.
void ResetSpooler();

// Number of built-in forms (the highest standard paper code).
std::size_t BuiltinFormCount();

// A stored printer-data value, or nothing.
std::optional<SpoolerDataValue> StoredPrinterData(const SpoolerText& printer, const SpoolerText& key,
                                                  const SpoolerText& name);

// Answers GetPrinterDataW for a name the printer does not store, the way a
// language monitor's printer-data-from-port entry does: it writes at most
// `outSize` bytes to `out`, the value's size to `*returned`, and answers TRUE,
// or FALSE with the thread's last error set. The spooler calls it without
// holding its own lock, so the hook may call the spooler. A printer whose
// driver names an installed language monitor is answered by that monitor
// instead.
using PrinterDataFromPortHook = std::function<BOOL(LPCWSTR printer, LPCWSTR port, LPCWSTR valueName,
                                                   LPBYTE out, DWORD outSize, LPDWORD returned)>;
void SetPrinterDataFromPortHook(PrinterDataFromPortHook hook);

// A job as the spooler keeps it.
struct SpoolerJob {
  DWORD id = 0;
  SpoolerText printer;
  SpoolerText document;
  SpoolerText datatype;
  SpoolerText outputFile;
  std::vector<std::vector<BYTE>> pieces;  // every WritePrinter call, in order
  DWORD pages = 0;
  DWORD status = 0;  // JOB_STATUS_* bits
  bool ended = false;
  bool aborted = false;
  DWORD lastPageEjected = 0;  // JOB_CONTROL_LAST_PAGE_EJECTED commands received

  // All pieces joined.
  std::vector<BYTE> Bytes() const;
};

// Every job of the world (of one printer when a name is given), oldest first.
std::vector<SpoolerJob> SpoolerJobs(const SpoolerText& printer = SpoolerText());

// A SetJobW call as the spooler received it (also for jobs it does not know).
struct SetJobCall {
  SpoolerText printer;
  DWORD jobId = 0;
  DWORD level = 0;
  DWORD command = 0;
};
// Every SetJobW call since the world was last configured, in order.
std::vector<SetJobCall> SetJobCalls();

// A SetPortW call the spooler accepted: the port, the level-3 status and
// severity, and the status text (none when the caller passed null).
struct SetPortCall {
  SpoolerText port;
  DWORD status = 0;
  DWORD severity = 0;
  std::optional<SpoolerText> text;
};
// Every accepted SetPortW call since the world was last configured, in order.
std::vector<SetPortCall> SetPortCalls();

// The n-th WritePrinter call from now (1 = the next) accepts only `accepted`
// bytes and reports that count; n = 0 removes the plan.
void ShortenNthWrite(unsigned n, DWORD accepted);

// Sets and clears status bits of a job while it runs, as the printer side
// would (JOB_STATUS_PAUSED, JOB_STATUS_DELETING, JOB_STATUS_PRINTED, ...). A job
// marked deleting refuses further writes. False for an unknown job.
bool SetSpoolerJobStatus(DWORD jobId, DWORD setBits, DWORD clearBits = 0);

// ---- The monitor side ----------------------------------------------------
// Waits (up to timeoutMs of real time) until every open port has despooled
// the jobs queued to it (held ports count as done); false on time-out.
bool AwaitDespooled(DWORD timeoutMs = 30000);
// Holds a port's despooling (jobs queue up) or lets it go on; a port may be
// held before it opens.
void HoldPort(const SpoolerText& port, bool hold);
// The id of the thread that despools an open port, 0 when the port is not open.
DWORD DespoolingThreadId(const SpoolerText& port);

// ---- The Standard TCP/IP port monitor ----

// The InitializePrintMonitor2 of the layer's "tcpmon.dll", for a test port
// monitor that hands some of its ports to it while a fake answers to that
// file name.
using InitializePrintMonitor2Fn = LPMONITOR2(WINAPI*)(PMONITORINIT, PHANDLE);
InitializePrintMonitor2Fn LayerTcpPortMonitor();

// Resets the connection of the document under way on the layer's TCP/IP
// port `port` at once, for a tool that must stop its job now (e.g. on
// Ctrl-C): the document fails as if the printer had refused it, so the
// monitors above end it at once. Waits up to timeoutMs for a write in
// progress to see it. Answers the port's words on how much the printer had
// taken ("the job was aborted; ..."), or "" when no document was under way.
std::string AbortTcpPortDocument(const SpoolerText& port, DWORD timeoutMs);

// What the layer's TCP/IP port `port` knows of its last job's document (the
// one under way, or the last one that ended; the language monitor's status
// documents do not count): read at any time, also while the port waits for
// the printer, for a tool that follows a job's progress.
struct TcpPortDocument {
  bool found = false;      // the port is open
  DWORD jobId = 0;         // the document's job; 0: no job's document yet
  bool delivered = false;  // the document ended in order: the printer's system acknowledged every byte
  // The document failed because the printer broke the connection after its
  // system had acknowledged every byte of the whole job, its window showing
  // none of them unread: the job reached the printer, which may not print it.
  bool brokenAfterJob = false;
  std::uint64_t sent = 0;          // bytes handed to the connection
  std::uint64_t acknowledged = 0;  // of those, acknowledged by the printer's system
  std::uint64_t jobBytes = 0;      // the job's size as the spooler has it; 0: not known
  std::string words;  // the status text of the document's failure; "" when none
  std::string note;   // what the user should know of a delivered document; "" when nothing
};
TcpPortDocument TcpPortDocumentState(const SpoolerText& port);

// Whether the layer's TCP/IP ports hold back the end of a job's connection a
// moment after the printer's system acknowledged its last byte (on unless
// switched off). Off, a port ends its side as soon as the job is handed to
// it, as it did before it held the end back: for a benchmark that measures
// what the hold costs a healthy print.
void SetTcpPortEndHold(bool on);

}  // namespace platform::testing
