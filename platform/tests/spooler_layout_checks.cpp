// Compile-time checks of the spooler, process and COM structures at their x64
// layouts. The same file is compiled against the real Windows headers in the
// mingw build, so each line holds for both.
#include <objbase.h>
#include <processthreadsapi.h>
#include <shellapi.h>
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <cstddef>

// Pins sizes and member offsets at compile time, so a wrong type, order or padding stops the build
// instead of corrupting data at run time. On x64 a pointer takes 8 bytes and starts on a multiple
// of 8, so a single DWORD before a pointer is followed by 4 bytes of padding. Here the flags sit
// at 0, the three strings at 8, 16 and 24, and the size is 32.
static_assert(sizeof(PRINTER_INFO_1W) == 32 && offsetof(PRINTER_INFO_1W, pDescription) == 8 &&
              offsetof(PRINTER_INFO_1W, pComment) == 24);
// Thirteen pointers fill bytes 0 to 103 and eight DWORDs fill 104 to 135, so there is no padding
// at all.
static_assert(sizeof(PRINTER_INFO_2W) == 136);
static_assert(offsetof(PRINTER_INFO_2W, pPortName) == 24 && offsetof(PRINTER_INFO_2W, pDriverName) == 32);
static_assert(offsetof(PRINTER_INFO_2W, pDevMode) == 56 && offsetof(PRINTER_INFO_2W, pDatatype) == 80);
static_assert(offsetof(PRINTER_INFO_2W, pSecurityDescriptor) == 96 &&
              offsetof(PRINTER_INFO_2W, Attributes) == 104);
static_assert(offsetof(PRINTER_INFO_2W, Status) == 124 && offsetof(PRINTER_INFO_2W, cJobs) == 128 &&
              offsetof(PRINTER_INFO_2W, AveragePPM) == 132);
// Two pointers and one DWORD make 20 bytes, rounded up to 24. The tail padding counts because
// enumeration calls return these records as an array.
static_assert(sizeof(PRINTER_INFO_4W) == 24 && offsetof(PRINTER_INFO_4W, Attributes) == 16);
static_assert(sizeof(PRINTER_INFO_5W) == 32 && offsetof(PRINTER_INFO_5W, Attributes) == 16 &&
              offsetof(PRINTER_INFO_5W, TransmissionRetryTimeout) == 24);
static_assert(sizeof(PRINTER_DEFAULTSW) == 24 && offsetof(PRINTER_DEFAULTSW, DesiredAccess) == 16);
static_assert(sizeof(DRIVER_INFO_2W) == 48 && offsetof(DRIVER_INFO_2W, pName) == 8 &&
              offsetof(DRIVER_INFO_2W, pConfigFile) == 40);
// The first 48 bytes match DRIVER_INFO_2W; level 3 adds four more pointers.
static_assert(sizeof(DRIVER_INFO_3W) == 80 && offsetof(DRIVER_INFO_3W, pHelpFile) == 48 &&
              offsetof(DRIVER_INFO_3W, pDependentFiles) == 56 &&
              offsetof(DRIVER_INFO_3W, pDefaultDataType) == 72);
// Size holds two LONGs and ImageableArea four, which ends the record at 40. A LONG of 8 bytes, the
// width of long on 64-bit Linux, would push the area to 32.
static_assert(sizeof(FORM_INFO_1W) == 40 && offsetof(FORM_INFO_1W, pName) == 8 &&
              offsetof(FORM_INFO_1W, Size) == 16 && offsetof(FORM_INFO_1W, ImageableArea) == 24);
static_assert(sizeof(DOC_INFO_1W) == 24 && offsetof(DOC_INFO_1W, pDatatype) == 16);
// SYSTEMTIME consists of WORDs, so it follows PagesPrinted at 76 without a gap. It ends at 92 and
// the record is padded to 96.
static_assert(sizeof(JOB_INFO_1W) == 96 && offsetof(JOB_INFO_1W, pStatus) == 48 &&
              offsetof(JOB_INFO_1W, Status) == 56 && offsetof(JOB_INFO_1W, PagesPrinted) == 72 &&
              offsetof(JOB_INFO_1W, Submitted) == 76);
static_assert(sizeof(JOB_INFO_2W) == 160 && offsetof(JOB_INFO_2W, pDevMode) == 80 &&
              offsetof(JOB_INFO_2W, Status) == 104 && offsetof(JOB_INFO_2W, Size) == 128 &&
              offsetof(JOB_INFO_2W, Submitted) == 132 && offsetof(JOB_INFO_2W, PagesPrinted) == 152);
static_assert(sizeof(PORT_INFO_1W) == 8);
static_assert(sizeof(PORT_INFO_2W) == 32 && offsetof(PORT_INFO_2W, fPortType) == 24);
static_assert(sizeof(PORT_INFO_3W) == 24 && offsetof(PORT_INFO_3W, pszStatus) == 8 &&
              offsetof(PORT_INFO_3W, dwSeverity) == 16);
static_assert(PORT_STATUS_WARMING_UP == 11 && PORT_STATUS_TYPE_INFO == 3);

// Eight DWORDs run from 32 to 63. The two WORDs at 64 and 66 leave 4 bytes of padding before the
// next pointer at 72.
static_assert(sizeof(STARTUPINFOW) == 104 && offsetof(STARTUPINFOW, wShowWindow) == 64 &&
              offsetof(STARTUPINFOW, hStdInput) == 80);
static_assert(sizeof(PROCESS_INFORMATION) == 24 && offsetof(PROCESS_INFORMATION, dwProcessId) == 16);
static_assert(sizeof(SECURITY_ATTRIBUTES) == 24);

// The full mask is the standard rights 0xF0000 joined with administer (4) and use (8).
static_assert(PRINTER_ALL_ACCESS == 0x000F000C && PRINTER_ACCESS_USE == 8 && PRINTER_ACCESS_ADMINISTER == 4);
static_assert(PRINTER_ATTRIBUTE_SHARED == 0x8 && PRINTER_ATTRIBUTE_NETWORK == 0x10 &&
              PRINTER_ATTRIBUTE_ENABLE_BIDI == 0x800);
static_assert(FORM_USER == 0 && FORM_BUILTIN == 1 && FORM_PRINTER == 2);
static_assert(JOB_CONTROL_DELETE == 5 && JOB_CONTROL_LAST_PAGE_EJECTED == 7 && JOB_STATUS_DELETING == 4);
static_assert(IDOK == 1 && IDCANCEL == 2 && IDYES == 6 && IDNO == 7 && MB_ICONWARNING == 0x30 &&
              SW_SHOW == 5);
// The literal does not fit a signed 32-bit value, so it needs the cast to compare equal to an
// HRESULT.
static_assert(REGDB_E_CLASSNOTREG == static_cast<HRESULT>(0x80040154) && CLSCTX_INPROC_SERVER == 1);
static_assert(ERROR_INVALID_PRINTER_NAME == 1801 && ERROR_INVALID_FORM_NAME == 1902 &&
              ERROR_MORE_DATA == 234);
static_assert(sizeof(DOC_INFO_2W) == 32 && offsetof(DOC_INFO_2W, dwMode) == 24 && offsetof(DOC_INFO_2W, JobId) == 28);
// As long as level 2, but the last 4 bytes are padding here, where level 2 holds JobId.
static_assert(sizeof(DOC_INFO_3W) == 32 && offsetof(DOC_INFO_3W, dwFlags) == 24);
static_assert(sizeof(COMMTIMEOUTS) == 20 && offsetof(COMMTIMEOUTS, ReadTotalTimeoutConstant) == 8 &&
              offsetof(COMMTIMEOUTS, WriteTotalTimeoutConstant) == 16);
// One size member and ten function pointers from offset 8. A missing or swapped entry would send a
// call to the wrong function.
static_assert(sizeof(MONITORREG) == 88 && offsetof(MONITORREG, fpOpenKey) == 16 &&
              offsetof(MONITORREG, fpCloseKey) == 24 && offsetof(MONITORREG, fpQueryValue) == 80);
static_assert(sizeof(MONITORINIT) == 48 && offsetof(MONITORINIT, hSpooler) == 8 &&
              offsetof(MONITORINIT, hckRegistryRoot) == 16 && offsetof(MONITORINIT, pMonitorReg) == 24 &&
              offsetof(MONITORINIT, bLocal) == 32 && offsetof(MONITORINIT, pszServerName) == 40);
// The package's monitor table is the first 160 bytes of MONITOR2 (newer SDKs
// add two members after these).
static_assert(offsetof(MONITOR2, pfnOpenPortEx) == 24 && offsetof(MONITOR2, pfnStartDocPort) == 32 &&
              offsetof(MONITOR2, pfnClosePort) == 64 && offsetof(MONITOR2, pfnGetPrinterDataFromPort) == 104 &&
              offsetof(MONITOR2, pfnSetPortTimeOuts) == 112 && offsetof(MONITOR2, pfnShutdown) == 144 &&
              offsetof(MONITOR2, pfnSendRecvBidiDataFromPort) == 152);
