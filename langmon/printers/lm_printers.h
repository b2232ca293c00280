// The printers on a port: their nodes, the status-monitor library each is
// linked through, its notification thread, the application's monitored
// printers and the port's printer list kept in step with the spooler.
#pragma once

#include "lm_record.h"

// ---- lm_printer_nodes.cpp: printers on the port
PrinterNode* LM_FindPrinterNode(LPCWSTR printerName, PortRecord* record);
// A new node for a printer of a model in the table, linked to the
// status-monitor application when the printer is one of its monitored
// printers and the application has it on this port; with pushAtLink a linked
// node gets the initial push. Null: no node (another model, a share port,
// the application terminating or naming another port).
PrinterNode* LM_LinkPrinterNode(LPCWSTR printerName, PortRecord* record, BOOL pushAtLink);
// Links the nodes that have no manager yet, until the terminate flag is set.
void LM_RelinkPrinterNodes(PortRecord* record);
BOOL LM_ReadDriverModelMask(LPCWSTR printerName, PrinterNode* node);  // TRUE: the driver is in the model table

// ---- lm_notification.cpp: the notification thread of a linked node
BOOL LM_StartNotificationThread(PortRecord* record, PrinterNode* node);
DWORD WINAPI LM_NotificationThread(LPVOID start);
// Waits, holding no lock, for every notification thread of a closing port
// (its close event set); FALSE when one is still running after 30,000 ms.
BOOL LM_AwaitNotificationThreads(PortRecord* record);
// Keeps the handle of a thread that freed its own node until it has ended.
void LM_RetireThread(PortRecord* record, HANDLE thread);

// ---- lm_port_printers.cpp: the port's printers in step with the spooler
// One entry of the port's printer list: the printer's level-2 information.
struct PortPrinterEntry {
  LPBYTE info;  // PRINTER_INFO_2W with its strings
  DWORD size;
  DWORD mark;
  PortPrinterEntry* next;
};
BOOL LM_FindPortPrinters(PortRecord* record, PortPrinterEntry** list);  // FALSE: none could be listed
void LM_FreePortPrinters(PortPrinterEntry* list);
// Nodes for the port's printers of this monitor, nodes of printers gone
// removed; TRUE.
BOOL LM_RefreshPortPrinters(PortRecord* record);

// ---- lm_status_library.cpp: the status-monitor library kestsm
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

// ---- lm_monitored_models.cpp: the status-monitor application's printers
BOOL LM_ReadMonitoredModels(MonitoredModel** list);  // FALSE when the models key does not open
void LM_FreeMonitoredModels(MonitoredModel* list);
BOOL LM_IsMonitoredPrinter(LPCWSTR printerName);
