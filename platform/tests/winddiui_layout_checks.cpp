// Compile-time checks of the records and numbers between the system and a
// printer's user-interface driver, and of the document information of
// StartDocW. The mingw build compiles this file against the real headers.
#include <windows.h>

#include <winddiui.h>

#include <cstddef>

// Breaks the build when a printer-interface record or constant differs from the layout of 64-bit
// Windows. The records are checked before the event codes, results and flags that travel with
// them. Checks outside the mingw guard have to hold for both sets of headers, so a new one goes
// inside it when mingw lacks the name.
static_assert(sizeof(DOCEVENT_CREATEDCPRE) == 32 && offsetof(DOCEVENT_CREATEDCPRE, pdm) == 16 &&
              offsetof(DOCEVENT_CREATEDCPRE, bIC) == 24);
static_assert(sizeof(DOCEVENT_ESCAPE) == 16 && offsetof(DOCEVENT_ESCAPE, cjInput) == 4 &&
              offsetof(DOCEVENT_ESCAPE, pvInData) == 8);
// The 4-byte size field is padded to 8 before the first string. fwType ends at 36, and alignment
// rounds the record to 40.
static_assert(sizeof(DOCINFOW) == 40 && offsetof(DOCINFOW, lpszDocName) == 8 && offsetof(DOCINFOW, lpszOutput) == 16 &&
              offsetof(DOCINFOW, lpszDatatype) == 24 && offsetof(DOCINFOW, fwType) == 32);

// STARTDOCPOST is 13, away from STARTDOCPRE at 5, so the codes don't follow the order in which a
// job raises them.
static_assert(DOCUMENTEVENT_CREATEDCPRE == 1 && DOCUMENTEVENT_CREATEDCPOST == 2 && DOCUMENTEVENT_RESETDCPRE == 3 &&
              DOCUMENTEVENT_RESETDCPOST == 4 && DOCUMENTEVENT_STARTDOCPRE == 5 && DOCUMENTEVENT_STARTPAGE == 6 &&
              DOCUMENTEVENT_ENDPAGE == 7 && DOCUMENTEVENT_ENDDOCPRE == 8 && DOCUMENTEVENT_ABORTDOC == 9 &&
              DOCUMENTEVENT_DELETEDC == 10 && DOCUMENTEVENT_ESCAPE == 11 && DOCUMENTEVENT_ENDDOCPOST == 12 &&
              DOCUMENTEVENT_STARTDOCPOST == 13);
// Failure is -1 and so counts as true; a caller has to compare with the names instead of testing
// for non-zero.
static_assert(DOCUMENTEVENT_SUCCESS == 1 && DOCUMENTEVENT_UNSUPPORTED == 0 && DOCUMENTEVENT_FAILURE == -1);
// PRINTER_EVENT_FLAG_NO_UI shares the value 1 with ADD_CONNECTION but is a flag passed beside the
// event code.
static_assert(PRINTER_EVENT_ADD_CONNECTION == 1 &&
              PRINTER_EVENT_DELETE_CONNECTION == 2 && PRINTER_EVENT_INITIALIZE == 3 && PRINTER_EVENT_DELETE == 4 &&
              PRINTER_EVENT_CACHE_REFRESH == 5 && PRINTER_EVENT_CACHE_DELETE == 6 &&
              PRINTER_EVENT_ATTRIBUTES_CHANGED == 7 && PRINTER_EVENT_FLAG_NO_UI == 1);
static_assert(DC_PAPERS == 2 && DC_BINS == 6 && DC_PAPERNAMES == 16 && PHYSICALWIDTH == 110 &&
              PHYSICALOFFSETX == 112 && SP_ERROR == -1 && SP_APPABORT == -2);

// mingw-w64's winddiui.h carries only the document-event records and the
// printer events; the property-sheet headers and the rest hold for ours.
#ifndef __MINGW32__
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48 && offsetof(DOCUMENTPROPERTYHEADER, hPrinter) == 8 &&
              offsetof(DOCUMENTPROPERTYHEADER, pszPrinterName) == 16 && offsetof(DOCUMENTPROPERTYHEADER, pdmIn) == 24 &&
              offsetof(DOCUMENTPROPERTYHEADER, pdmOut) == 32 && offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40 &&
              offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44);
// Two 16-bit fields open the record, and padding up to 8 precedes the handle, which puts the name
// at 16.
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24 && offsetof(DEVICEPROPERTYHEADER, Flags) == 2 &&
              offsetof(DEVICEPROPERTYHEADER, pszPrinterName) == 16);
static_assert(sizeof(DRIVER_UPGRADE_INFO_1) == 16 && offsetof(DRIVER_UPGRADE_INFO_1, pOldDriverDirectory) == 8);
static_assert(PRINTER_EVENT_CONFIGURATION_CHANGE == 0);
static_assert(DM_ADVANCED == 0x10 && DM_NOPERMISSION == 0x20 && DM_USER_DEFAULT == 0x40 && DPS_NOPERMISSION == 1);
// Separate bits, so one call can ask for several conversions at once.
static_assert(CDM_CONVERT == 1 && CDM_CONVERT351 == 2 && CDM_DRIVER_DEFAULT == 4);
#endif
