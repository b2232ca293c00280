// The language monitor's functions, grouped by the file that holds them.
#pragma once

#include "lm_network.h"
#include "lm_record.h"

// The universal exit language sequence that opens and closes every PJL job.
constexpr char LM_UEL[] = "\x1B%-12345X";
constexpr DWORD LM_UEL_LENGTH = sizeof LM_UEL - 1;

// ---- lm_entry.cpp: library start-up and the monitor table -----------------
extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved);
extern "C" LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor);
// Process attach and detach, callable by unit tests that link the objects.
BOOL LM_ProcessAttach(HMODULE module);
void LM_ProcessDetach();

// ---- lm_helpers.cpp: heap strings, locks, buffers, masks, versions --------
LPVOID LM_Alloc(SIZE_T bytes);  // zero-filled block of the private heap, null on failure
void LM_Free(LPVOID block);     // null is allowed
void LM_LockEnter(PortRecord* record);
void LM_LockLeave(PortRecord* record);
// The port lock, unless one of the events (manual-reset; `second` may be
// null) is or becomes set first: FALSE then, without the lock. A thread that
// others may wait for while they hold the lock takes it this way.
BOOL LM_LockEnterUnless(PortRecord* record, HANDLE first, HANDLE second);
LPSTR LM_DupStringA(LPCSTR text);
LPWSTR LM_DupStringW(LPCWSTR text);
void LM_FreeA(LPSTR text);
void LM_FreeW(LPWSTR text);
BOOL LM_ConcatStringA(LPSTR* text, LPCSTR tail);
BOOL LM_AppendPending(LPBYTE* data, DWORD* length, const BYTE* bytes, DWORD count);
BOOL LM_DropPendingPrefix(LPBYTE* data, DWORD* length, DWORD n);
LPSTR LM_WideToAnsi(LPCWSTR text);
// Writes text in the system code page to `out`: at most capacity - 1 bytes
// and a zero, never half of a double-byte character. Answers the bytes written.
DWORD LM_WideToAnsiBounded(LPCWSTR text, char* out, DWORD capacity);
// The spooler's level-1 record of a job (heap block, freed with LM_Free), or
// null; a failed query is followed by a pause of failurePauseMs, never a retry.
LPBYTE LM_QueryJob(HANDLE printer, DWORD jobId, DWORD failurePauseMs);
LPWSTR LM_Utf8ToWide(LPCSTR text);
LPCSTR LM_FindChar(LPCSTR text, char ch);
INT LM_CompareBytes(const BYTE* a, const BYTE* b, DWORD n);
void LM_SetModelMask(DWORD* dstLow, DWORD* dstHigh, DWORD low, DWORD high);
BOOL LM_ModelMaskIntersects(DWORD aLow, DWORD aHigh, DWORD bLow, DWORD bHigh);
BOOL LM_ModelMaskDiffers(DWORD aLow, DWORD aHigh, DWORD bLow, DWORD bHigh);
BOOL LM_NodeSharesPortModel(const PrinterNode* node,
                            const PortRecord* record);  // the printer is of the port's model
BOOL LM_IsWindowsXpOrLater();
BOOL LM_IsVistaOrLater();
BOOL LM_WaitBusy(PortRecord* record);     // the port-busy mutex, 30,000 ms; TRUE when owned
void LM_ReleaseBusy(PortRecord* record);  // releases what LM_WaitBusy obtained
BOOL LM_IsUsbName(LPCWSTR portName);      // the USB kind's name rule
BOOL LM_HasPrefixNoCase(LPCWSTR text, LPCSTR prefix);  // ASCII letters without regard to case
// A value under the monitor's registry root, read through the spooler's
// callbacks (RegQueryValueExW's contract); an error code when there are none.
LONG LM_QueryMonitorValue(LPCWSTR name, DWORD* type, BYTE* data, DWORD* size);

// ---- lm_model_table.cpp: the models this build follows ---------------------
// The mask of this build's own model: the status values count as valid only
// for a printer whose model mask meets it.
extern const DWORD LM_OWN_MODEL_LOW;
extern const DWORD LM_OWN_MODEL_HIGH;
// The model table's mask for a device identifier's model name (length bytes,
// compared by length and bytes); FALSE and a zero mask when no row names it.
BOOL LM_FindModelByName(const char* name, DWORD length, DWORD* maskLow, DWORD* maskHigh);
// The mask of the row whose driver name equals a "Printer Driver" value of
// valueChars characters (terminated within them or not); FALSE when none does.
BOOL LM_FindModelByDriver(const WCHAR* value, DWORD valueChars, DWORD* maskLow, DWORD* maskHigh);

// ---- lm_ports.cpp: opening, closing and classifying ports ------------------
BOOL WINAPI LM_OpenPortEx(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName,
                          PHANDLE pHandle, LPMONITOR2 pMonitor2);
BOOL WINAPI LM_ClosePort(HANDLE hPort);
VOID WINAPI LM_Shutdown(HANDLE hMonitor);
PortRecord* LM_CreatePortRecord(LPCWSTR portName, LPCWSTR printerName);
void LM_DestroyPortRecord(PortRecord* record);
PortRecord* LM_FindPortRecord(PortRecord* list, LPCWSTR name);
BOOL LM_IsPortRecord(PortRecord* record);  // in the port list
DWORD LM_ClassifyPort(LPCWSTR portName);
BOOL LM_IsStandardTcpIpPort(LPCWSTR portName);
void LM_ReadPortMode(PortRecord* record);

// ---- lm_port_io.cpp: I/O through the port monitor below -------------------
BOOL LM_PortStartDoc(PortRecord* record, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo);
BOOL LM_PortWrite(PortRecord* record, LPBYTE bytes, DWORD length, LPDWORD written);
BOOL LM_PortRead(PortRecord* record, LPBYTE buffer, DWORD size, LPDWORD read);
// The same read, telling whether the USB rule made it a success: a USB read
// that failed with ERROR_GEN_FAILURE and no bytes counts, from Windows XP on,
// as a read of the size asked rounded down to 64 bytes. The reply readers end
// at such a read.
BOOL LM_PortReadRule(PortRecord* record, LPBYTE buffer, DWORD size, LPDWORD read, BOOL* byRule);
BOOL LM_PortEndDoc(PortRecord* record);
BOOL LM_OpenStatusDocumentBelow(PortRecord* record);  // the StatusDocument, with its pauses and time-outs
// The StatusDocument opened unless a document is open below; *opened says
// whether this call opened it, for LM_EndDocumentIfOpened to end it again.
BOOL LM_OpenDocumentIfClosed(PortRecord* record, BOOL* opened);
void LM_EndDocumentIfOpened(PortRecord* record, BOOL opened);
BOOL LM_SetPlainReadTimeouts(PortRecord* record);
BOOL LM_BidiWrite(PortRecord* record, const BYTE* bytes, DWORD length, LPDWORD written, BOOL keepOnFailure,
                  BOOL identifiedOnly);
BOOL LM_WriteRemember(PortRecord* record, LPBYTE bytes, DWORD length, LPDWORD written);
BOOL LM_WritePaced(PortRecord* record, LPBYTE bytes, DWORD length, LPDWORD written);
BOOL LM_ReadReplies(PortRecord* record, BOOL publish);
BOOL LM_ReadAllReplies(PortRecord* record, LPBYTE* buffer, DWORD* capacity, DWORD* used);
void LM_RememberLastBytes(PortRecord* record, const BYTE* bytes, DWORD length);

// ---- lm_job_id.cpp: job-control identifiers --------------------------------
WORD LM_IdChecksum(const BYTE* bytes, DWORD length);
void LM_MakeJobControlId(char out[25]);
void LM_MakeJobControlIdGuid(char out[33]);

// ---- lm_pjl_frame.cpp: own header and trailer, the driver's header lines ---
struct HeaderOptions {
  DWORD statusLines;
  DWORD jobLine;
  DWORD nameFlag;
  char identifier[LM_ID_CHARS + 1];
};
DWORD LM_BuildJobHeader(char* out, DWORD capacity, const HeaderOptions* options, const PortRecord* record);
DWORD LM_BuildJobTrailer(char* out, DWORD capacity, const HeaderOptions* options, const PortRecord* record);
void LM_SniffJobStream(PortRecord* record, LPBYTE buffer, DWORD length);

// ---- lm_job.cpp: the job entry points --------------------------------------
BOOL WINAPI LM_StartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL WINAPI LM_WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL WINAPI LM_EndDocPort(HANDLE hPort);
BOOL WINAPI LM_ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
DWORD LM_CountPendingJobs(PortRecord* record);
DWORD LM_JobStatus(PortRecord* record, DWORD jobId, BOOL* known);  // the spooler's status bits of a job

// ---- lm_printer_data.cpp: printer-data requests, device control ------------
BOOL WINAPI LM_GetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer,
                                      DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer,
                                      LPDWORD lpcbReturned);
BOOL LM_PortIoctl(PortRecord* record, DWORD code, LPBYTE in, DWORD inSize, LPBYTE out, DWORD outSize,
                  LPDWORD returned);

// ---- lm_value_names.cpp: printer-data requests by value name (code 0) -------
// The dispatcher's named half; FALSE for every name, the answer in `out` and
// *returned (see the file).
BOOL LM_AnswerValueName(PortRecord* record, LPCWSTR valueName, LPBYTE out, DWORD size, LPDWORD returned);

// ---- lm_printer_queries.cpp: service tag and panel language -----------------
// Asks the printer and answers the query's status (0 answered, 1 not
// possible, 1167 not responding, 1906 jobs queued or no answer), also kept
// in the port. `out` (at least 4 bytes) gets the answer, at most `size` bytes
// of it: the tag cut and zero-terminated, the language as a 32-bit word; zeros
// when the query failed.
DWORD LM_QueryServiceTag(PortRecord* record, LPBYTE out, DWORD size);
DWORD LM_QueryDisplayLanguage(PortRecord* record, LPBYTE out, DWORD size);

// ---- lm_reply_parser.cpp: the PJL reply parser ------------------------------
struct PjlReplyState;
BOOL LM_CreateReplyState(PortRecord* record);  // at port creation; FALSE without memory
void LM_FreeReplyState(PortRecord* record);    // the state, its scratch record and the record queue
// Back to no block under way; `full` also frees the scratch job record.
void LM_ResetReplyState(PjlReplyState* state, BOOL full);
// One reply block from *cursor (text: the whole reply text). 0: a block was
// consumed, *cursor after its form feed; 1: incomplete, the text from *cursor
// waits for the next read; 6: a block is being skipped and the text is used
// up. `flags` is the reply reader's flags word.
INT LM_ParseReplies(LPCSTR text, LPCSTR* cursor, PortRecord* record, INT* flags, BOOL publish);
// LM_PJL_COMPLETE (*out on the block's form feed) or LM_PJL_MORE.
DWORD LM_ParseReplyBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags);
// Reply bytes just read, behind the text carried over from the last read:
// every whole block parsed, an incomplete one carried over again.
void LM_FeedReplies(PortRecord* record, LPCSTR bytes, BOOL publish);

// ---- lm_printing_jobs.cpp: the printing-job records --------------------------
void LM_JobStart(PortRecord* record);
void LM_JobEnd(PortRecord* record);
void LM_JobName(PortRecord* record, DWORD jobNumber);  // hands the scratch record to PrintingJobInfo2
void LM_JobPages(PortRecord* record, DWORD pages);
// Push class 2 (PrintingJobInfo2, SendingJobInfo): 1 when a queued job had
// the value's job number; 0 when none had, -19 when its printer cannot be
// pushed to (the row stays dirty and nothing changes).
INT LM_PushJobRecord(PortRecord* record, StatusVariable* row, INT size);
// Reports and releases the jobs queued before `started`.
void LM_CatchUpJobs(JobEntry* started, StatusVariable* row, PortRecord* record);
// The queued job whose first or second text is `text`; none for texts
// shorter than 10 characters.
JobEntry* LM_FindJobByName(LPCSTR text, PortRecord* record);
void LM_EmptyPrintedJobs(PortRecord* record);  // the record queue freed

// ---- lm_job_table.cpp: the printer's job table over SNMP ---------------------
INT LM_ReadJobTable(PortRecord* record);  // the result of the last SNMP request

// ---- lm_replies.cpp: draining what the printer sent ------------------------
INT LM_DrainReplies(BOOL wait, PortRecord* record);

// ---- lm_status_table.cpp: the status variables of a port --------------------
StatusVariable* LM_CopyStatusTable();  // a port's copy of the program's table, null on failure
void LM_FreeStatusTable(StatusVariable* table);
// The first row of that name for the port's model; with allocate a fixed-size
// row without a value gets a zero-filled one (a list or size-0 row: none).
StatusVariable* LM_FindVariable(LPCSTR name, StatusVariable* table, const PortRecord* record, BOOL allocate);
StatusVariable* LM_FindVariableNoAlloc(LPCSTR name, StatusVariable* table, const PortRecord* record);
StatusVariable* LM_FindVariableForPrinter(LPCSTR name, StatusVariable* table, const PrinterNode* printer,
                                          const PortRecord* record);
INT LM_VariableSize(const StatusVariable* row);  // -1 for a counted list without value
// 1 when the value was written; the caller marks the row dirty then.
INT LM_StoreValue(StatusVariable* row, const void* source, BOOL force);
void LM_MarkAllDirty(StatusVariable* table);

// ---- lm_publish.cpp: pushing values to the status-monitor application -------
// Pushes `size` bytes as the row's value to the printers its class names;
// TRUE when every printer that should receive it did.
BOOL LM_PushVariable(PortRecord* record, const StatusVariable* row, const BYTE* data, INT size);
INT LM_PublishVariables(PortRecord* record);                        // variables pushed
INT LM_PushAllToPrinter(PortRecord* record, PrinterNode* printer);  // -1 without table or printer

// ---- lm_queue_view_status.cpp: the spooler's port status --------------------
BOOL LM_PublishPortStatus(PortRecord* record);
BOOL LM_SetPortStatus(PortRecord* record, PrinterNode* printer, const PrinterStatusValue* value);

// ---- lm_status_values.cpp: the spine's status values -------------------------
BOOL LM_ReadPrinterStatus(PortRecord* record, PrinterStatusValue* value);  // FALSE (zeros) without value
BOOL LM_HasValidStatus(PortRecord* record);
void LM_SetPrinterStatusIdle(PortRecord* record, BOOL publish);
void LM_ResetErrorValues(PortRecord* record, BOOL publish);
void LM_ResetPanelValues(PortRecord* record, BOOL publish);
void LM_ClearJobStatus(PortRecord* record);
void LM_SetSendingJobInfo(PortRecord* record, BOOL fill);
BOOL LM_SetJobActiveBit(PortRecord* record, BOOL set);
BOOL LM_UpdateJobStatusBits(PortRecord* record, DWORD bits, BOOL set);
void LM_SetPrinterExtStatus(PortRecord* record);
BOOL LM_CheckJobPaused(PortRecord* record);
BOOL LM_JobExists(PortRecord* record);
void LM_MarkNotResponding(PortRecord* record, BOOL documentFailure);
// Over the port's life: the table copy at creation, the first values once
// the record is in the list, the closing values, and the queue's end.
BOOL LM_CreateStatusValues(PortRecord* record);
void LM_InitStatusValues(PortRecord* record);
void LM_FreeStatusValues(PortRecord* record);
void LM_PublishPortClosed(PortRecord* record);
void LM_PublishQueueEmpty(PortRecord* record);  // PrinterQueue 0, published
void LM_PublishQueueEmptyAfter(PortRecord* record, DWORD pauseMs);  // stored, then published after the pause

// ---- lm_monitored_models.cpp: the status-monitor application's printers ----
BOOL LM_ReadMonitoredModels(MonitoredModel** list);  // FALSE when the models key does not open
void LM_FreeMonitoredModels(MonitoredModel* list);
BOOL LM_IsMonitoredPrinter(LPCWSTR printerName);

// ---- lm_status_library.cpp: the status-monitor library kestsm ---------------
BOOL LM_LoadStatusLibrary(PrinterNode* node);  // loads kestsm.DLL and binds its entry points
BOOL LM_OpenStatusManager(PrinterNode* node);  // TRUE when the node got a manager
void LM_ReleaseStatusLibrary(PrinterNode* node);
// Whether a "Port" value read from the application names this port.
BOOL LM_PortValueNamesPort(const BYTE* value, DWORD size, LPCWSTR portName);
// FALSE: the read failed. anyPort (may be null): the application has a port
// for the printer at all (the value's first word is not 0).
BOOL LM_ReadManagerPort(PrinterNode* node, LPCWSTR portName, BOOL* samePort, BOOL* anyPort = nullptr);
BOOL LM_ReadTerminateManager(PrinterNode* node, BOOL* terminating);
// Unlinks and frees a node; a node with a notification thread of its own is
// freed once that thread has ended (at most 30,000 ms, else it is left).
void LM_FreePrinterNode(PrinterNode* node, PortRecord* record);
void LM_FreePrinterNodes(PortRecord* record);

// ---- lm_snmp_ber.cpp: the SNMP client's BER encoder and exact-fit decoder ----
// Encodes a message into out; the length, or 0 when it cannot be encoded in size bytes.
DWORD LM_SnmpEncode(const SnmpMessage* message, BYTE* out, DWORD size);
// Decodes a GetResponse or Trap that fills exactly length bytes; FALSE otherwise.
BOOL LM_SnmpDecode(const BYTE* bytes, DWORD length, SnmpMessage* message);
// An OID text split at '.', ',', ' ' and tab; FALSE when it is over 255
// characters, names fewer than 2 or more than 60 components, or a component
// is not a decimal number of 32 bits.
BOOL LM_SnmpParseOid(LPCSTR text, DWORD* components, DWORD* count);
// Components in dotted decimal; FALSE when they do not fit capacity bytes.
BOOL LM_SnmpFormatOid(const DWORD* components, DWORD count, char* out, DWORD capacity);

// ---- lm_snmp_community.cpp: which communities a request carries -------------
// The stored communities when "SelectCN" can be read, else (or for a missing
// "DefaultCN") the default community; each record in use gets its own id.
void LM_SnmpSelectCommunities(SnmpCommunity communities[2]);
// The key that scrambles stored communities: the monitor's "CommunityKey"
// setting when it holds 32 bytes, else the built-in key.
void LM_SnmpCommunityKey(BYTE key[LM_SNMP_KEY_BYTES]);
extern const BYTE LM_SNMP_BUILTIN_KEY[LM_SNMP_KEY_BYTES];

// ---- lm_snmp_client.cpp: one SNMP version 1 request per call ----------------
// Each answers 1 on success, 0 on failure or a null argument.
BOOL LM_SnmpGetDeviceId(LPCSTR address, char* text);                // text: 256 bytes
BOOL LM_SnmpGetNext(LPCSTR address, char* valueText, char* oidText);  // both 256 bytes
BOOL LM_SnmpGetInteger(LPCSTR address, INT* value, LPCSTR oidText);
BOOL LM_SnmpGetConsoleLocalization(LPCSTR address, INT* value);
// One request of the given kind and expected value type; result 0 in
// query->results when it answers 1.
BOOL LM_SnmpRequest(SnmpQuery* query, LPCSTR address, LPCSTR oidText, BYTE pduKind, BYTE expectedType);

// ---- lm_raw_tcp.cpp: raw TCP to a printer's port 9100 ------------------------
// Keep-alive of a kept link: a universal exit, an empty "@PJL", a universal exit.
constexpr char LM_TCP_KEEPALIVE[] = "\x1B%-12345X@PJL\x1B%-12345X";
constexpr DWORD LM_TCP_KEEPALIVE_LENGTH = sizeof LM_TCP_KEEPALIVE - 1;
static_assert(LM_TCP_KEEPALIVE_LENGTH == 22);
BOOL LM_TcpTransact(LPCSTR address, const BYTE* request, DWORD length, BYTE* reply, DWORD size, DWORD* received);
BOOL LM_TcpOpen(RawTcpLink** link, LPCSTR address);
BOOL LM_TcpSend(RawTcpLink** link, const BYTE* bytes, DWORD length);
BOOL LM_TcpReceive(RawTcpLink** link, BYTE* buffer, DWORD size, DWORD* received);
BOOL LM_TcpClose(RawTcpLink** link);
// The keep-alive interval in receive passes, from "ConnectTime".
DWORD LM_TcpKeepAliveInterval();

// ---- lm_status_block.cpp: the printer's "STS:" status record -----------------
// The record's fields in host order, as decoded from the identifier.
struct DeviceStatusBlock {
  DWORD statusCode;
  WORD hardwareErrorHigh;
  WORD hardwareErrorLow;
  DWORD hardwareErrorDetail;
  BYTE activity;
  BYTE memoryUnits;  // units of 32 MB
  WORD coverState;
  WORD toner[4];
  WORD units[3];  // periodic-replacement units A, B, C
  WORD firstTray;
  WORD secondTray;
  WORD feeder;
  WORD optionBits;
  DWORD paperJam;
  BYTE bufferUnitKb;
  BYTE freeUnits;
  BYTE supplyStateIndex;  // 0-3 for status codes 0x806-0x809, else 255
};
// Decodes the value after "STS:" (read up to its first ';' or terminator);
// FALSE when 82 characters do not precede the ';' or a group is broken.
BOOL LM_DecodeStatusBlock(LPCSTR text, DeviceStatusBlock* block);
// Turns a decoded record into the port's status variables and device
// information; answers TRUE (FWStatus always exists).
BOOL LM_ApplyStatusBlock(const DeviceStatusBlock* block, PortRecord* record);
// PrinterOptConfig edits; TRUE when the value changed.
BOOL LM_AddOption(WORD number, WORD value, DWORD extra, PortRecord* record);
BOOL LM_RemoveOption(WORD number, WORD value, PortRecord* record);
// The device code of a status code, and its PrinterStatus words and icon.
DWORD LM_DeviceCodeOf(DWORD statusCode);
PrinterStatusValue LM_DeviceCodeStatus(DWORD deviceCode, DWORD* icon);

// ---- lm_device_info.cpp: the "LM_" device-information answers ---------------
// TRUE when the port's device information is older than 1,000 ms, was never
// filled, or the tick count wrapped since. The caller holds the port lock,
// under which the decoder fills the information.
BOOL LM_IsDeviceInfoStale(const PortRecord* record);
// A device-information row of the port by its wide name: with a buffer and a
// non-zero length, min(length, row size) bytes copied; with length 0 the row
// size written to *size. FALSE for an unknown name or a row without data.
BOOL LM_CopyDeviceInfo(const PortRecord* record, LPCWSTR name, LPBYTE buffer, DWORD length, LPDWORD size);

// ---- lm_device_id.cpp: the IEEE 1284 device identifier ----------------------
#define LM_DEVICE_ID_BYTES 2047  // what the port monitor is asked for
BOOL LM_AcceptDeviceId(LPCSTR text);  // ends with ';', at most 256 blanks after it
BOOL LM_MatchModel(PortRecord* record, LPCSTR text);
void LM_ParseDeviceId(LPCSTR text, PortRecord* record);
void LM_ParseDeviceIdMaker(LPCSTR text, PortRecord* record);
// Reads and applies the identifier of a bidirectional port (Standard TCP/IP
// ports by SNMP); TRUE at once for other ports and while a paced job is sent.
BOOL LM_RefreshDeviceInfo(PortRecord* record);
BOOL LM_RefreshDeviceInfoNet(PortRecord* record);
// The printer address of a Standard TCP/IP port as heap ANSI text (LM_FreeA),
// or null.
LPSTR LM_GetPortAddress(LPCWSTR portName);

// ---- lm_tool_requests.cpp: the status-monitor application's tool requests ----
// Result codes towards the application: 0 done, 1 the printer could not be
// written or read, 87 no USTATUS conversation, -19 not possible now, -37
// offline, -38 busy, -80 a printer of another model. A non-zero preset is
// taken as the result and nothing is sent.
INT LM_ToolBox(LPCWSTR printerName, PortRecord* record, BOOL wait, INT preset);
INT LM_ToolUstatusStart(LPCWSTR printerName, PortRecord* record, INT preset);
INT LM_ToolUstatusRead(LPCWSTR printerName, PortRecord* record, INT preset);
INT LM_ToolUstatusEnd(LPCWSTR printerName, PortRecord* record);
INT LM_RefreshStatus(LPCWSTR printerName, PortRecord* record);
// The OR of the request groups of the status variables named in `length`
// bytes (split at ';', ending early at a zero byte) for the printer's model.
DWORD LM_RequestGroups(const char* names, DWORD length, const PrinterNode* printer, PortRecord* record);
// The panel language by SNMP into the port (request state 0 or 1906).
BOOL LM_ReadPanelLanguageNet(PortRecord* record);
// Closes a USTATUS conversation's kept TCP link, when there is one.
void LM_CloseToolSession(PortRecord* record);
