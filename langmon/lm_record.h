// The language monitor's per-port record and the process-wide state every
// part of the monitor shares.
#pragma once

// Windows Sockets 2 before windows.h, which would bring the older header.
#include <winsock2.h>
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <atomic>
#include <cstdint>

// ---- Port state flags ---------------------------------------------------
#define LM_STATE_JOB_RUNNING 0x1u
#define LM_STATE_POLLER_KEEP 0x2u
#define LM_STATE_POLLER_STARTED 0x4u
#define LM_STATE_HEADER_DONE 0x10u
#define LM_STATE_HEADER_PENDING 0x20u
#define LM_STATE_DOC_OPEN 0x40u
#define LM_STATE_IDENTIFIED 0x80u
#define LM_STATE_CANCELLING 0x200u
#define LM_STATE_NO_DOCUMENT 0x1000u
#define LM_STATE_NOT_RESPONDING 0x2000u
#define LM_STATE_QUEUE_PUBLISHED 0x40000u
#define LM_STATE_DISCARDING 0x100000u
#define LM_STATE_DELETED_PRINTING 0x800000u
#define LM_STATE_TERMINATE 0x4000000u
#define LM_STATE_JOB_UNKNOWN 0x10000000u
#define LM_STATE_CLOSING 0x40000000u

// ---- Port kinds -----------------------------------------------------------
#define LM_KIND_OPEN 0x1u
#define LM_KIND_USB 0x2u
#define LM_KIND_BIDI 0x4u
#define LM_KIND_SERIAL 0x10u
#define LM_KIND_OTHER 0x20u
#define LM_KIND_SHARE 0x40u
#define LM_KIND_TCPIP 0x100u

// ---- Port mode ("MyPortMode") ---------------------------------------------
#define LM_MODE_FLOW_CONTROL 0x2u

// ---- Job languages --------------------------------------------------------
#define LM_LANG_UNKNOWN 0
#define LM_LANG_POSTSCRIPT 1
#define LM_LANG_PCLXL 2
#define LM_LANG_OTHER (-1)

#define LM_PORT_SIGNATURE 20304u  // the bytes 'P' 'O'
#define LM_ID_CHARS 80            // identifiers and job names, without the terminator
#define LM_LAST_BYTES 80
#define LM_BUSY_WAIT_MS 30000
#define LM_READ_LIMIT 65536u  // bytes one reply reader takes in one call

// Device-control codes the monitor knows.
#define LM_IOCTL_LAST_PAGE 7u
#define LM_IOCTL_PORT_RESET 0x160008u
#define LM_IOCTL_DEVICE_ID 0x16000Cu
#define LM_IOCTL_ZQUSB_DEVICE_ID 0x220414u

// ---- Status variables -----------------------------------------------------
// Flags of a StatusVariable row.
#define LM_VAR_INITIAL_PUSH 0x1u   // takes part in the push to a newly linked printer
#define LM_VAR_KEEP 0x2u           // the value stays after it was pushed
#define LM_VAR_ALWAYS_STORE 0x10u  // every store writes, even an equal value
#define LM_VAR_JOB_ENDED 0x200u    // job records: the job has ended
#define LM_VAR_LIST (-1)           // size of a counted list: a 32-bit count, then the elements

// Push classes: who receives a published value.
#define LM_PUSH_NOBODY 0u
#define LM_PUSH_ALL 1u          // every printer of the port
#define LM_PUSH_JOB_RECORD 2u   // the printer of the matching queued job
#define LM_PUSH_QUEUED 5u       // each printer with a queued job, once
#define LM_PUSH_CURRENT 6u      // the printer of the job under way
#define LM_PUSH_ALL_NEUTRAL 8u  // every printer; printers of another model a neutral value
#define LM_PUSH_SAME_MODEL 9u   // printers whose model matches the port's

// One named status variable of a port's table. The program holds one
// constant table; every port works on its own copy.
struct StatusVariable {
  LPCSTR name;    // null ends the table
  DWORD maskLow;  // the models the row applies to; all ones: every model
  DWORD maskHigh;
  LPBYTE data;        // the value on the private heap, or none
  INT size;           // byte size, or LM_VAR_LIST
  DWORD elementSize;  // counted lists
  DWORD pushClass;
  DWORD dirty;  // 1 while the value waits to be published
  DWORD requestGroup;
  DWORD flags;
};

// The three words of "PrinterStatus".
struct PrinterStatusValue {
  DWORD bits;        // from the device-code table
  DWORD state;       // LM_PS_* and device-code bits
  DWORD conditions;  // LM_PS_JOB_ACTIVE and device-code bits
};
static_assert(sizeof(PrinterStatusValue) == 12);

#define LM_PS_NOT_RESPONDING 0x100u
#define LM_PS_OTHER_MODEL 0x200u
#define LM_PS_PORT_OPEN 0x400u
#define LM_PS_BIDI_IDLE 0x800u
#define LM_PS_PORT_CLOSED 0x1000u
#define LM_PS_NO_DEVICE_ID 0x10000u
#define LM_PS_JOB_ACTIVE 0x8u  // third word

// JobStatus bits.
#define LM_JS_SENT 0x1u
#define LM_JS_PAUSED 0x2u
#define LM_JS_CANCELLING 0x4u
#define LM_JS_JOB_END_CLEAR 0x107u

// ---- The status-monitor library (kestsm) ------------------------------------
typedef DWORD(WINAPI* LM_OpenManagerExW)(LPCWSTR printer, LPCWSTR client, DWORD flags, HANDLE* manager);
typedef DWORD(WINAPI* LM_CloseManager)(HANDLE manager);
typedef DWORD(WINAPI* LM_GetPrinterStatusA)(HANDLE manager, LPCSTR name, LPVOID buffer, DWORD size,
                                            LPDWORD outSize);
typedef DWORD(WINAPI* LM_GetPrinterStatusW)(HANDLE manager, LPCWSTR name, LPVOID buffer, DWORD size,
                                            LPDWORD outSize);
typedef DWORD(WINAPI* LM_UpdatePrinterStatusA)(HANDLE manager, LPCSTR name, LPCVOID data, DWORD size);
typedef DWORD(WINAPI* LM_SetNotificationEventExA)(HANDLE manager, DWORD count, LPCSTR names, HANDLE* events,
                                                  HANDLE* registration);
typedef DWORD(WINAPI* LM_KillNotificationEvent)(HANDLE manager, HANDLE registration);

// The library's entry points, bound by name; a missing one stays null and
// its operation is left out.
struct StatusLibraryEntries {
  LM_OpenManagerExW openManagerExW;
  LM_CloseManager closeManager;
  LM_GetPrinterStatusA getPrinterStatusA;
  LM_GetPrinterStatusW getPrinterStatusW;
  LM_UpdatePrinterStatusA updatePrinterStatusA;
  LM_SetNotificationEventExA setNotificationEventExA;
  LM_KillNotificationEvent killNotificationEvent;
};

// ---- Printers on a port and the port's job queue ---------------------------
#define LM_NODE_NO_BIDI 0x2u   // the printer's bidirectional support is off
#define LM_NODE_SEEN 0x10000u  // seen by the last synchronisation

// A spooler printer on a port, zero-filled from the private heap.
struct PrinterNode {
  LPWSTR printerName;
  HMODULE library;  // kestsm, when loaded for this node
  HANDLE manager;   // 0 while the node is not linked
  HANDLE printer;   // the node's spooler printer handle
  StatusLibraryEntries entry;
  DWORD threadId;  // the notification thread
  HANDLE thread;   // its handle, kept so the node is never freed under it
  HANDLE stopEvent;
  HANDLE printerReady;   // set once the printer handle is open
  DWORD flags;           // LM_NODE_*
  DWORD lastPortStatus;  // the port-status bits last set for this printer
  DWORD modelMaskLow;
  DWORD modelMaskHigh;
  DWORD queuedPushDone;  // publishing a class-5 value reached this printer
  PrinterNode* next;
};

// One name of the status-monitor application's list of monitored models.
struct MonitoredModel {
  LPWSTR name;
  MonitoredModel* next;
};

// One job of the port's queue, zero-filled from the private heap.
struct JobEntry {
  DWORD jobId;
  char firstId[LM_ID_CHARS + 1];   // the job's identifier as it starts
  char secondId[LM_ID_CHARS + 1];  // set at the job's end
  PrinterNode* node;               // the current printer when the job started
  JobEntry* next;
  DWORD started;  // the printer's report of the job's start was pushed
};

// Job-record flags: carried by the reply parser's scratch record, by each
// record queued behind the printing job and by the PrintingJobInfo2 row.
#define LM_JOB_KEPT LM_VAR_KEEP
#define LM_JOB_STARTED 0x100u
#define LM_JOB_ENDED LM_VAR_JOB_ENDED
#define LM_JOB_RECORD_BYTES 320u  // PrintingJobInfo2
#define LM_JOB_NUMBER_AT 288u     // 32-bit spooler job id
#define LM_JOB_PAGES_AT 292u      // 32-bit pages printed

// A job record waiting behind the one the printer is printing; each owns its
// own copy of the value.
struct PrintedJobNode {
  LPBYTE value;  // LM_JOB_RECORD_BYTES, or none
  DWORD dirty;
  DWORD flags;  // LM_JOB_*
  PrintedJobNode* next;
};

// What the PJL reply parser keeps between reads of one port.
struct PjlHeaderRow;
struct PjlReplyState {
  DWORD pending;               // a copy of an incomplete block is kept
  LPSTR pendingCopy;           // the text from the start of that block
  const PjlHeaderRow* header;  // the block under way, or none
  DWORD lastResult;            // LM_PJL_COMPLETE or LM_PJL_MORE
  DWORD skipping;              // the rest of a block is skipped to its form feed
  DWORD modeBits;              // LM_PJL_MODE_*
  DWORD reserved;
  LPBYTE scratch;  // the job record being built, or none
  DWORD scratchSize;
  DWORD scratchFlags;  // LM_JOB_*
  DWORD repeat;        // the same incomplete text was seen twice
};
#define LM_PJL_COMPLETE 5u
#define LM_PJL_MORE 6u
#define LM_PJL_MODE_INQUIRE 0x1u  // values follow a line end instead of "="

// One open port. Allocated zero-filled from the private heap in one block
// together with the port name, which follows the record; never copied.
//
// Locking: the spooler's job path, the status poller, the notification
// threads and printer-data requests all work on one record. The port-busy
// mutex orders their talk with the printer, and a request goes on without it
// once its wait has timed out. The words they all test and change between
// other steps (the state flags, the port mode, the port-busy mark and the
// receive-buffer marks) are atomic, so each test or change of a bit is whole.
// A step that must find several of them unchanged, and every other field
// more than one thread reads or writes, holds the port lock.
struct PortRecord {
  DWORD signature;
  DWORD size;
  PortRecord* next;
  LPWSTR portName;
  std::atomic<DWORD> state;  // LM_STATE_*
  LPWSTR printerName;
  DWORD jobId;
  DWORD docLevel;
  LPBYTE docInfo;  // heap copy of DOC_INFO_1W or DOC_INFO_2W with its strings
  HANDLE portHandle;
  DWORD kind;
  PrinterNode* nodes;
  PrinterNode* currentNode;
  // Changed under the port lock; read without it where only "is a job
  // queued" is asked (LM_JobQueueEmpty).
  std::atomic<JobEntry*> queueHead;
  JobEntry* queueTail;
  StatusVariable* statusValues;  // the port's copy of the table
  PjlReplyState* replyState;
  DWORD pendingLength;
  LPBYTE pendingData;
  LPSTR replyCarry;
  HANDLE busyMutex;
  HANDLE pollerWake;
  HANDLE closeEvent;
  DWORD lastJobEnd;
  DWORD headerWriteTime;
  // A network printer whose SNMP gave no identifier is asked again only
  // after this pause (0: ask at once), from the tick count of the failure.
  DWORD netIdPauseMs;
  DWORD netIdFailedAt;
  // Written under the port lock by the identifier's model test, read
  // without it by every status-variable lookup.
  std::atomic<DWORD> modelMaskLow;
  std::atomic<DWORD> modelMaskHigh;
  PrintedJobNode* printedJobs;  // records of jobs waiting behind the printing one
  INT replyFlags;
  MONITOR2 below;  // the port monitor's table
  std::atomic<DWORD> portMode;  // LM_MODE_*
  std::atomic<INT> bufferChecked;  // the printer's receive buffer was asked about
  CRITICAL_SECTION* lock;
  INT lockDepth;
  HANDLE pollerEnded;
  DWORD suspendRequest;
  DWORD pollingRequested;
  DWORD nodeSeen;
  char jobControlId[LM_ID_CHARS + 1];
  BYTE lastBytes[LM_LAST_BYTES + 1];
  INT jobLanguage;
  char jobName[LM_ID_CHARS + 1];
  DWORD languageSeen;
  DWORD jobEndPending;
  INT resetSeen;
  DWORD dataWritten;
  INT lastWriteError;
  INT writeFailed;
  DWORD lastPageCount;
  DWORD partialWrite;
  BYTE partialFirstByte;
  DWORD partialLeft;
  DWORD beganWithUel;
  DWORD postScriptEndMark;
  DWORD postScriptJob;
  std::atomic<INT> querySkipped;  // an identifier request was answered without the printer
  INT jobEndSeen;
  DWORD jobEndCounter;
  std::atomic<INT> portBusy;  // a job or a tool conversation holds the port
  DWORD freeBuffer;
  BYTE blockSizeKb;
  BYTE freeBlocks;
  INT jobEndPhase;
  DWORD driverIdPresent;
  void* rawTcpClient;
  HANDLE pollerThread;      // kept until the poller has ended
  HANDLE* retiredThreads;   // notification threads that freed their own node
  DWORD retiredCount;
  // Device information from the last decoded status record of this port.
  char modelText[32];  // "MDL:" cut to 31 characters
  DWORD memoryKb;
  DWORD memoryMb;
  WORD hardDisk;  // never set
  WORD ramDisk;
  WORD duplexUnit;  // never set
  BYTE inputTrays[164];  // InputTrayTable: a signed count and five 32-byte slots
  BYTE supplyStateIndex;
  DWORD deviceInfoTime;    // tick count of the last decoded record
  INT deviceInfoFilled;    // a record was decoded for this port
  // What the printer's replies report beside the status variables.
  DWORD pageCounter;       // the last page number of the printing job
  INT cancelSeen;          // a PostScript job's cancel was reported
  std::atomic<DWORD> statusRequest;  // a request for service tag or panel language runs
  char serviceTag[8];      // the printer's service tag, zero-terminated
  WORD displayLang;        // the printer's panel language (0: not known)
  // Status of the last display-language query (also of its network read: 0
  // read, 1906 failed) and of the last service-tag query: 0 answered, 1 not
  // possible, 1167 not responding, 1906 jobs queued or no answer.
  DWORD displayLangStatus;
  DWORD serviceTagStatus;
  // The status poller's own fields between its cycles.
  DWORD stopStatus;      // 1: "@PJL USTATUSOFF" is sent when the poller stops
  DWORD listCounter;     // cycles since the port's printers were last refreshed, 0-2
  DWORD cycleDocOpened;  // this cycle opened the StatusDocument
  // The poller thread whose cycle on a Standard TCP/IP port holds the
  // port-busy mutex and lends it out while it pauses (LM_PauseLendingBusy);
  // 0 outside such a cycle, or once the mutex could not be had back.
  std::atomic<DWORD> busyLender;
  // Calls from the status values and the printers up to the job records and
  // the poller, which build on them; set when the record is made, and a null
  // one does nothing. pushJobRecord: a printing-job row's push (the answer
  // of LM_PushJobRecord); wakePoller: the "Wake Up" request.
  INT (*pushJobRecord)(PortRecord* record, StatusVariable* row, INT size);
  INT (*wakePoller)(PortRecord* record);
  WCHAR name[1];  // the port name with its terminator; the block goes on
};

// The record comes zero-filled from the heap and is never constructed: its
// atomic words must be plain words that start at zero.
static_assert(std::atomic<DWORD>::is_always_lock_free && sizeof(std::atomic<DWORD>) == sizeof(DWORD));
static_assert(std::atomic<INT>::is_always_lock_free && sizeof(std::atomic<INT>) == sizeof(INT));

// The spooler's registry access, kept from InitializePrintMonitor2.
struct MonitorHandle {
  PMONITORINIT init;
};

// Process-wide state, made at process attach.
struct LmGlobals {
  HANDLE heap;
  CRITICAL_SECTION lock;
  INT lockDepth;
  PortRecord* ports;
  MonitorHandle* monitor;
  DWORD osMajor;
  DWORD osMinor;
  DWORD finishedJobMask;
  HMODULE module;
};

extern LmGlobals g_lm;
