// DrvEscape's body: the standard escapes the renderer answers, the private
// protocol of the user-interface driver (settings both ways, page overlays,
// annotation, margins, the settings transfer, the job's kept blocks) and the
// feature escapes an application may send. Any application can send any code
// with any sizes through ExtEscape, so every handler checks the sizes it is
// given before it reads or writes a byte.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <cstddef>

#include "device_record.h"
#include "escape_protocol.h"

// ---- codes ----------------------------------------------------------------------

constexpr ULONG ESC_QUERYESCSUPPORT = 8;
constexpr ULONG ESC_SETCOPYCOUNT = 17;
constexpr ULONG ESC_GETTECHNOLOGY = 20;


// The feature family.
enum : ULONG {
  FEAT_ESC_CONTROL = 4209,
  FEAT_ESC_JPEG = 4210,
  FEAT_ESC_PAGE_GROUP = 4211,
  FEAT_ESC_LAYOUT = 4212,
  FEAT_ESC_DATA_BLOCK = 4216,
};

// An escape's answer as the engine passes it on (ULONG of a signed answer).
constexpr ULONG ESC_ANSWER(INT answer) {
  return static_cast<ULONG>(answer);
}

// ---- records --------------------------------------------------------------------

// The annotation copy the record keeps (0x5007): each field whose first
// character was not zero, terminated inside its field.
struct EscAnnotationCopy {
  WCHAR userName[ESC_ANNOTATION_USER_CHARS];
  WCHAR userAndHost[ESC_ANNOTATION_HOST_CHARS];
  WCHAR documentName[ESC_ANNOTATION_DOCUMENT_CHARS];
  WCHAR date[ESC_ANNOTATION_DATE_CHARS];
  WCHAR time[ESC_ANNOTATION_TIME_CHARS];
};

// The ignore flag of the settings transfer: bit 0 of the job settings'
// first transfer byte.
constexpr BYTE ESC_TRANSFER_IGNORE = 0x1;
INT ESC_IsTransferIgnored(const DeviceRecord* pdev);

// The body of DrvEscape. `pdev` may be anything the engine hands over:
// QUERYESCSUPPORT answers for an invalid record too, every other code gives
// ERROR_INVALID_PARAMETER and 0 then.
ULONG PDEV_Escape(DeviceRecord* pdev, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

// ---- the handlers, one per code (or per family); each answers the escape's
// signed answer. Sizes are in bytes; a null buffer comes with its size. ----

INT ESC_QueryEscapeSupport(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT ESC_SetCopyCount(DeviceRecord* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);
INT ESC_GetTechnology(DeviceRecord* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);

// Settings, printer settings, document state and the transfer bracket.
INT ESC_GetSettings(DeviceRecord* pdev, ULONG cjOut, void* pvOut);
INT ESC_SetSettings(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT ESC_SetPrinterSettings(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT ESC_QueryHeaderMode(DeviceRecord* pdev, ULONG cjOut, void* pvOut);
INT ESC_GetPageIndex(DeviceRecord* pdev, ULONG cjOut, void* pvOut);
INT ESC_BeginDocument(DeviceRecord* pdev);
INT ESC_SettingsTransfer(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT ESC_SetDocumentName(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT ESC_QueryDocumentState(DeviceRecord* pdev, ULONG cjOut, void* pvOut);
INT ESC_SetFormTarget(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT ESC_SetJobDetails(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT ESC_SetUnitSystem(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);

// Page overlays, annotation and margins.
INT ESC_QueryPageOverlay(DeviceRecord* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);
INT ESC_OverlayDrawing(DeviceRecord* pdev, ULONG iEsc, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);
INT ESC_BitmapWatermark(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT ESC_GetAnnotation(DeviceRecord* pdev, ULONG cjOut, void* pvOut);
INT ESC_SetAnnotation(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT ESC_SetPageMargins(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);

// Kept job blocks and the feature state.
INT ESC_SetJobHeaders(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
// The fax recipient list (0x5024): 1 kept (or ignored), 0 for no block, -1 refused.
INT ESC_SetFaxData(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT ESC_KeepBlock(DeviceRecord* pdev, ULONG iEsc, ULONG cjIn, const void* pvIn);
INT ESC_SetPaperBlockKey(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT ESC_GetFeatureBlock(DeviceRecord* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);
INT ESC_GetFeatureState(DeviceRecord* pdev, ULONG cjOut, void* pvOut);
INT ESC_SetFeatureState(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);

// Replaces the record's feature block with a copy of `length` bytes of
// `data` (length 0: an empty block). 1, or -1 without memory (no block then).
INT ESC_ReplaceFeatureBlock(DeviceRecord* pdev, DWORD length, const void* data);
