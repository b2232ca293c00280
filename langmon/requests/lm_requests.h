// What the spooler and the status-monitor application ask of a port: the
// printer-data requests, the value names, the printer queries and the tool
// requests.
#pragma once

#include "lm_record.h"

// ---- lm_printer_data.cpp: printer-data requests, device control
BOOL WINAPI LM_GetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer,
                                      DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer,
                                      LPDWORD lpcbReturned);

// ---- lm_value_names.cpp: printer-data requests by value name (code 0)
// The dispatcher's named half; FALSE for every name, the answer in `out` and
// *returned (see the file).
BOOL LM_AnswerValueName(PortRecord* record, LPCWSTR valueName, LPBYTE out, DWORD size, LPDWORD returned);

// ---- lm_printer_queries.cpp: service tag and panel language
// Asks the printer and answers the query's status (0 answered, 1 not
// possible, 1167 not responding, 1906 jobs queued or no answer), also kept
// in the port. `out` (at least 4 bytes) gets the answer, at most `size` bytes
// of it: the tag cut and zero-terminated, the language as a 32-bit word; zeros
// when the query failed.
DWORD LM_QueryServiceTag(PortRecord* record, LPBYTE out, DWORD size);
DWORD LM_QueryDisplayLanguage(PortRecord* record, LPBYTE out, DWORD size);

// ---- lm_tool_requests.cpp: the status-monitor application's tool requests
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
