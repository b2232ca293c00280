// The printer below the port: I/O through the port monitor, device control,
// the draining of replies, the IEEE 1284 device identifier and its "STS:"
// status record.
#pragma once

#include "lm_record.h"

// ---- lm_port_io.cpp: I/O through the port monitor below
BOOL LM_PortStartDoc(PortRecord* record, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo);
BOOL LM_PortWrite(PortRecord* record, LPBYTE bytes, DWORD length, LPDWORD written);
// Whether a failed write's error says the connection below is gone for good
// (reset, aborted, closed, or the job cancelled on it): writing again on it
// cannot succeed, so no write is attempted again.
BOOL LM_ConnectionGone(DWORD error);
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

// ---- lm_device_control.cpp: device control through the port monitor below
// The end-of-page mark and the port reset: the codes that cancel a job.
BOOL LM_IsCancelCode(DWORD code);
BOOL LM_PortIoctl(PortRecord* record, DWORD code, LPBYTE in, DWORD inSize, LPBYTE out, DWORD outSize,
                  LPDWORD returned);

// ---- lm_reply_drain.cpp: draining what the printer sent
INT LM_DrainReplies(BOOL wait, PortRecord* record);

// ---- lm_device_id.cpp: the IEEE 1284 device identifier
#define LM_DEVICE_ID_BYTES 2047  // what the port monitor is asked for
BOOL LM_AcceptDeviceId(LPCSTR text);  // ends with ';', at most 256 blanks after it
BOOL LM_MatchModel(PortRecord* record, LPCSTR text);
void LM_ParseDeviceId(LPCSTR text, PortRecord* record);
void LM_ParseDeviceIdMaker(LPCSTR text, PortRecord* record);
// Reads and applies the identifier of a bidirectional port (Standard TCP/IP
// ports by SNMP); TRUE at once for other ports and while a paced job is sent.
BOOL LM_RefreshDeviceInfo(PortRecord* record);
BOOL LM_RefreshDeviceInfoNet(PortRecord* record);
// A printer that did not answer: "not responding" published and, unless a
// job may only be slow, the job queue ended.
void LM_MarkNotResponding(PortRecord* record, BOOL documentFailure);

// ---- lm_status_block.cpp: the printer's "STS:" status record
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
// The device code of a status code, and its PrinterStatus words and icon.
DWORD LM_DeviceCodeOf(DWORD statusCode);
PrinterStatusValue LM_DeviceCodeStatus(DWORD deviceCode, DWORD* icon);
