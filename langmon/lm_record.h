// The language monitor's per-port record and the process-wide state every
// part of the monitor shares.
#pragma once

#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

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

struct PrinterNode;
struct JobEntry;

// One open port. Allocated zero-filled from the private heap in one block
// together with the port name, which follows the record.
struct PortRecord {
  DWORD signature;
  DWORD size;
  PortRecord* next;
  LPWSTR portName;
  DWORD state;
  LPWSTR printerName;
  DWORD jobId;
  DWORD docLevel;
  LPBYTE docInfo;  // heap copy of DOC_INFO_1W or DOC_INFO_2W with its strings
  HANDLE portHandle;
  DWORD kind;
  PrinterNode* nodes;
  PrinterNode* currentNode;
  JobEntry* queueHead;
  JobEntry* queueTail;
  void* statusValues;
  void* replyState;
  DWORD pendingLength;
  LPBYTE pendingData;
  LPSTR replyCarry;
  HANDLE busyMutex;
  HANDLE pollerWake;
  HANDLE closeEvent;
  DWORD lastJobEnd;
  DWORD headerWriteTime;
  DWORD modelMaskLow;
  DWORD modelMaskHigh;
  void* printedJobs;
  INT replyFlags;
  MONITOR2 below;  // the port monitor's table
  DWORD portMode;
  INT bufferChecked;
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
  INT querySkipped;
  INT jobEndSeen;
  DWORD jobEndCounter;
  INT portBusy;
  DWORD freeBuffer;
  BYTE blockSizeKb;
  BYTE freeBlocks;
  INT jobEndPhase;
  DWORD driverIdPresent;
  void* rawTcpClient;
  WCHAR name[1];  // the port name with its terminator; the block goes on
};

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
