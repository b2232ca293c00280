// The rendering driver's engine-facing bodies: the driver's life (enable,
// disable, the user-mode query), the device record's life (enable, complete,
// reset, disable), its surface, and the device capabilities handed to the
// engine. The traced exports of kestgr call these; tests may call them too.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "device_record.h"
#include "escape_protocol.h"

// ---- the function table -----------------------------------------------------------

// One row of the table DrvEnableDriver hands out, in the table's order; a row
// whose export is not built yet has no function and is left out of the table.
struct DriverFunctionRow {
  ULONG index;  // INDEX_Drv*
  PFN function;
};

// Rows of the full table.
constexpr ULONG DRV_TABLE_ROWS = 25;

// The surface hooks the given rows supply: each drawing hook only when its
// function is in the table.
FLONG DRV_HooksOfRows(const DriverFunctionRow* rows, ULONG count);

// Hooks of every drawing call the renderer draws itself (0x24EB).
constexpr FLONG DRV_ALL_HOOKS = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                                HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_STRETCHBLTROP;

// ---- the driver ---------------------------------------------------------------------

// The engine version and DRVENABLEDATA size the driver needs.
constexpr ULONG DRV_LOWEST_ENGINE_VERSION = 0x20000;
constexpr ULONG DRV_ENABLE_DATA_SIZE = 16;
constexpr ULONG DRV_DRIVER_VERSION = 0x20000;

// At process attach: records the module (UTIL_InitModulePaths). At detach:
// what DrvDisableDriver releases (it may not have been called), the resource
// file forced out, and the settings reads' fault handler taken out.
void DRV_ProcessAttach(HINSTANCE hInstance);
void DRV_ProcessDetach();

// Fills the engine's table from the rows (the library's DRV_TABLE_ROWS rows
// in the table's order; those without a function are left out), keeps the
// hooks they supply for the surfaces, and makes the process-wide locks and
// the shared glyph set. FALSE with ERROR_BAD_DRIVER_LEVEL for an engine below
// 0x20000 or a DRVENABLEDATA under 16 bytes.
BOOL DRV_EnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded, const DriverFunctionRow* rows,
                      ULONG count);
// The hooks of the table handed out last (0 before the driver is enabled).
FLONG DRV_SurfaceHooks();
void DRV_DisableDriver();
BOOL DRV_QueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);

// The model-context lock: held only while a device's model context is opened.
void DRV_EnterModelLock();
void DRV_LeaveModelLock();

// ---- the device record ----------------------------------------------------------------


// The record's private heap's initial size.
constexpr DWORD PDEV_HEAP_INITIAL = 8192;

DeviceRecord* PDEV_Enable(DEVMODEW* pdm, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                          ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, HANDLE hPrinter);
// Fills the record from the local settings buffer (the device-mode part is
// taken): signatures, printer settings, paper set-up, copies, the font
// substitution table, the resolution and the fax flag. 1 or 0.
INT PDEV_Init(DeviceRecord* pdev, const BYTE* settings);
// Frees what the record holds (job blocks, font substitution table, printer
// settings, model context, paper records) and destroys its heap with it.
void PDEV_Free(DeviceRecord* pdev);
// The model database's registry base (property 30) becomes the temporary
// files' base; nothing changes when the database has none.
void PDEV_UseModelRegistryBase(DeviceRecord* pdev);
// Releases the job-owned blocks the record still holds and clears each pointer.
void PDEV_FreeJobBlocks(DeviceRecord* pdev);

void PDEV_Complete(DeviceRecord* pdev, HDEV hdev);
BOOL PDEV_Reset(DeviceRecord* oldPdev, DeviceRecord* newPdev);
void PDEV_Disable(DeviceRecord* pdev);
HSURF PDEV_EnableSurface(DeviceRecord* pdev);
void PDEV_DisableSurface(DeviceRecord* pdev);

// ---- device capabilities ----------------------------------------------------------------

// Bytes of the engine's records copied out at most (their 64-bit layouts).
constexpr ULONG PDEV_GDIINFO_SIZE = 320;
constexpr ULONG PDEV_DEVINFO_SIZE = 312;

// The printable area and paper in 0.1 mm that GDIINFO describes.
struct PrintableArea {
  WORD printableWidth;   // d
  WORD printableLength;  // c
  WORD offsetX;          // x0
  WORD offsetY;          // y0
  WORD paperWidth;       // e
  WORD paperLength;      // f
};

// The area of the document paper (form and model record, or the paper
// itself), then edge-to-edge printing and the user's margins. 1, or 0 when
// the paper's form is not found.
INT PDEV_GetPrintableArea(DeviceRecord* pdev, PrintableArea* area);
// Fills the engine's GDIINFO (min(cjCaps, 320) bytes are written). 1 or 0.
INT PDEV_FillGdiInfo(DeviceRecord* pdev, ULONG cjCaps, ULONG* pdevcaps);
// Fills the engine's DEVINFO (min(cjDevInfo, 312) bytes), making the default
// palette (an earlier one of the record is deleted first). 1 or 0.
INT PDEV_FillDevInfo(DeviceRecord* pdev, ULONG cjDevInfo, DEVINFO* pdi);
// The halftone pattern size of a resolution (HT_PATSIZE_*).
ULONG PDEV_HalftonePatternSize(LONG dpi);
