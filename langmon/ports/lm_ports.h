// The monitor's entry: library start-up, the monitor table, the port
// records and the job entry points the spooler calls.
#pragma once

#include "lm_record.h"

// ---- lm_entry.cpp: library start-up and the monitor table
extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved);
extern "C" LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor);
// Process attach and detach, callable by unit tests that link the objects.
BOOL LM_ProcessAttach(HMODULE module);
void LM_ProcessDetach();

// ---- lm_ports.cpp: opening, closing and classifying ports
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

// ---- lm_job.cpp: the job entry points
BOOL WINAPI LM_StartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL WINAPI LM_WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL WINAPI LM_EndDocPort(HANDLE hPort);
BOOL WINAPI LM_ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
DWORD LM_CountPendingJobs(PortRecord* record);
