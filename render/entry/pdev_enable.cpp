// A device record's life: DrvEnablePDEV (acceptance of the converted device
// mode, the private heap, the model context, fonts, printer settings, paper
// set-up and the device capabilities), DrvCompletePDEV, DrvDisablePDEV and the
// surface calls.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "dm_client.h"
#include "entry/driver_entry.h"
#include "job/feature_overrides.h"
#include "job/job_sequence.h"
#include "fonts/device_fonts.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "module_paths.h"
#include "output/job_output.h"
#include "output/temp_print_file.h"
#include "paper/paper_list.h"
#include "paper/paper_setup.h"
#include "pclxl/xl_page_transform.h"
#include "settings_ids.h"
#include "stores/font_substitution.h"
#include "trace_log.h"
#include "units.h"
#include "upgrade/settings_upgrade.h"

namespace {

// Settings read at enable.
constexpr WORD kEnableScale = 11;
constexpr WORD kEnableCopies = 12;
constexpr WORD kEnablePrintQuality = 20;
// The model database's registry base of the temporary print files.
constexpr WORD kEnableRegistryBaseProperty = 30;
// The device kind of fax models.
constexpr WORD kEnableFaxDeviceKind = 2;

// dmDriverExtra of the plain device mode the record keeps.
constexpr WORD kEnablePlainDriverExtra = static_cast<WORD>(PDEV_PLAIN_DEVMODE_SIZE - PDEV_PUBLIC_DEVMODE_SIZE);

// Only the user-interface driver's converted device mode passes: its public
// part is 220 bytes, the whole block 5,480, and the marker follows the
// settings buffer. The block is read only once its size says it holds all that.
bool EnableIsConvertedDevMode(const DEVMODEW* pdm) {
  if (pdm == nullptr) return false;
  if (pdm->dmSize != PDEV_PUBLIC_DEVMODE_SIZE) return false;
  if (static_cast<DWORD>(pdm->dmDriverExtra) + PDEV_PUBLIC_DEVMODE_SIZE != PDEV_EVENT_BLOCK_SIZE) return false;
  const BYTE* block = reinterpret_cast<const BYTE*>(pdm);
  return LE_ReadWord(block + PDEV_MARKER_OFFSET) == PDEV_MARKER;
}

// dmScale as the resolution and sizes use it: 100 when it is not positive.
LONG EnableScaleOf(DeviceRecord* pdev) {
  const LONG scale = PDEV_GetSettingShort(pdev, kEnableScale);
  return scale > 0 ? scale : 100;
}

}  // namespace

void PDEV_UseModelRegistryBase(DeviceRecord* pdev) {
  LPWSTR base = DDD_GetPropertyText(pdev->mainDatabase, kEnableRegistryBaseProperty, 0);
  if (base == nullptr) return;
  OUT_SetRegistryBase(base);
  DDD_FreeMemory(base);
}

namespace {

// Releases a failed enable's record and its data-manager use.
DeviceRecord* EnableRefused(DeviceRecord* pdev) {
  PDEV_Free(pdev);
  DMAC_UnloadDataManager();
  return nullptr;
}

}  // namespace

DeviceRecord* PDEV_Enable(DEVMODEW* pdm, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                          ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, HANDLE hPrinter) {
  if (pdevcaps == nullptr || pdi == nullptr || hdev == nullptr || hPrinter == nullptr) return nullptr;

  HANDLE heap = HeapCreate(0, PDEV_HEAP_INITIAL, 0);
  if (heap == nullptr) return nullptr;
  auto* pdev = static_cast<DeviceRecord*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(DeviceRecord)));
  if (pdev == nullptr) {
    HeapDestroy(heap);
    return nullptr;
  }
  pdev->heap = heap;
  pdev->printer = hPrinter;
  pdev->hdev = hdev;

  const BOOL loaded = DMAC_LoadDataManager(UTIL_GetDriverInstance());
  if (!loaded || !EnableIsConvertedDevMode(pdm)) return EnableRefused(pdev);

  // The settings buffer becomes a plain device mode again; the trailer's
  // values go into the record.
  BYTE local[PDEV_SETTINGS_BUFFER_SIZE];
  const BYTE* block = reinterpret_cast<const BYTE*>(pdm);
  std::memcpy(local, block, sizeof local);
  LE_WriteWord(local + offsetof(DEVMODEW, dmDriverExtra), kEnablePlainDriverExtra);
  std::memcpy(pdev->paperTrailer, block + PDEV_TRAILER_OFFSET, PDEV_TRAILER_SIZE);
  pdev->paperListMode = LE_ReadDword(block + PDEV_LIST_MODE_OFFSET);
  pdev->modelColorMode = LE_ReadDword(block + PDEV_COLOR_MODE_OFFSET);

  DRV_EnterModelLock();
  pdev->modelContext = DDD_OpenModelContext(hPrinter);
  DRV_LeaveModelLock();
  if (pdev->modelContext == nullptr) return EnableRefused(pdev);
  pdev->mainDatabase = pdev->modelContext->main;
  pdev->companionDatabase = pdev->modelContext->companion;

  // A printer without device fonts still prints; the count stays 0.
  FONT_BuildDeviceFontList(pdev);

  if (!PDEV_Init(pdev, local)) return EnableRefused(pdev);
  if (!PDEV_FillGdiInfo(pdev, cjCaps, pdevcaps) || !PDEV_FillDevInfo(pdev, cjDevInfo, pdi)) {
    if (pdev->palette != nullptr) EngDeletePalette(pdev->palette);
    return EnableRefused(pdev);
  }

  // The driver supplies no patterns.
  if (phsurfPatterns != nullptr) {
    for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
  }
  PDEV_UseModelRegistryBase(pdev);
  TRACE_DumpItems(TRACE_CAT_ENABLE_PDEV, TEXT("<INPUT  DEVMODE>"), local, pdev->printerSettings);
  TRACE_DumpItems(TRACE_CAT_ENABLE_PDEV, TEXT("<OUTPUT DEVMODE>"), pdev->settings, pdev->printerSettings);
  return pdev;
}

INT PDEV_Init(DeviceRecord* pdev, const BYTE* settings) {
  if (pdev == nullptr || settings == nullptr) return 0;
  pdev->documentFlags = 0;
  pdev->signature = PDEV_SIGNATURE;
  pdev->signatureTail = PDEV_SIGNATURE;
  pdev->printerSettings = HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, PDEV_PRINTER_SETTINGS_SIZE);
  if (pdev->printerSettings == nullptr) return 0;
  if (!UPG_LoadPrinterSettings(pdev->printer, pdev->printerSettings, pdev->modelContext)) return 0;
  // The extension block stays zero-filled until the settings are pushed.
  std::memcpy(pdev->settings, settings, PDEV_PLAIN_DEVMODE_SIZE);
  if (!PAPER_Setup(pdev)) return 0;
  pdev->copyCount = PDEV_GetSettingShort(pdev, kEnableCopies);
  pdev->fontSubstitutionTable = PRND_GetFontSubstitutionTable(pdev->printer);
  if (pdev->fontSubstitutionTable == nullptr)
    pdev->fontSubstitutionTable = DDD_BuildFontSubstitutionTable(pdev->modelContext);
  if (pdev->fontSubstitutionTable == nullptr) return 0;
  pdev->logicalResolution = PDEV_GetSettingShort(pdev, kEnablePrintQuality) * EnableScaleOf(pdev) / 100;
  pdev->uiStartedDoc = 0;
  FEAT_ClearOverrides(pdev);
  pdev->faxDevice = DDD_GetDeviceKind(pdev->mainDatabase) == kEnableFaxDeviceKind ? 1 : 0;
  return 1;
}

void PDEV_FreeJobBlocks(DeviceRecord* pdev) {
  if (pdev == nullptr) return;
  RJOB_FreeJobResources(pdev);
  for (LPVOID* block : {&pdev->annotation, &pdev->jobHeaders, &pdev->ownerTable, &pdev->featureBlock,
                        &pdev->paperBlock, &pdev->faxData, &pdev->jobBlock}) {
    if (*block != nullptr) GlobalFree(*block);
    *block = nullptr;
  }
  pdev->featureBlockLength = 0;
  pdev->paperBlockLength = 0;
  if (pdev->pageTransform != nullptr) XL_FreePageTransform(pdev->pageTransform);
  pdev->pageTransform = nullptr;
  if (pdev->outputChannel != nullptr) RJOB_DestroyOutputChannel(pdev);
}

void PDEV_Free(DeviceRecord* pdev) {
  if (pdev == nullptr) return;
  PDEV_FreeJobBlocks(pdev);
  if (pdev->fontSubstitutionTable != nullptr) GlobalFree(pdev->fontSubstitutionTable);
  pdev->fontSubstitutionTable = nullptr;
  if (pdev->printerSettings != nullptr) HeapFree(pdev->heap, 0, pdev->printerSettings);
  pdev->printerSettings = nullptr;
  PAPER_FreeRecords(pdev);
  if (pdev->modelContext != nullptr) {
    PAPER_FreePaperList(pdev->modelContext);
    DDD_CloseModelContext(pdev->modelContext);
  }
  pdev->modelContext = nullptr;
  // The record lives on its heap: it goes with it.
  HeapDestroy(pdev->heap);
}

void PDEV_Complete(DeviceRecord* pdev, HDEV hdev) {
  if (!PDEV_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  pdev->hdev = hdev;
}

void PDEV_Disable(DeviceRecord* pdev) {
  if (!PDEV_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  if (pdev->palette != nullptr) EngDeletePalette(pdev->palette);
  pdev->palette = nullptr;
  PDEV_Free(pdev);
  DMAC_UnloadDataManager();
}

HSURF PDEV_EnableSurface(DeviceRecord* pdev) {
  if (!PDEV_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const LONG dpi = PDEV_GetSettingShort(pdev, kEnablePrintQuality);
  const PaperRecord& paper = pdev->documentPaper;
  const SIZEL size{UNIT_ToDevicePixels(paper.right - paper.left, dpi),
                   UNIT_ToDevicePixels(paper.bottom - paper.top, dpi)};
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_24BPP);
  if (surface == nullptr) return nullptr;
  if (!EngAssociateSurface(surface, pdev->hdev, DRV_SurfaceHooks())) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  pdev->surface = surface;
  return surface;
}

void PDEV_DisableSurface(DeviceRecord* pdev) {
  if (!PDEV_IsValid(pdev)) return;
  if (pdev->surface != nullptr) EngDeleteSurface(pdev->surface);
  pdev->surface = nullptr;
}
