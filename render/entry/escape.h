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

// ---- codes ----------------------------------------------------------------------

constexpr ULONG ESC_QUERYESCSUPPORT = 8;
constexpr ULONG ESC_SETCOPYCOUNT = 17;
constexpr ULONG ESC_GETTECHNOLOGY = 20;

enum : ULONG {
  DRVESC_QUERY_PAGE_OVERLAY = 0x5001,
  DRVESC_GET_SETTINGS = 0x5002,
  DRVESC_WATERMARK_DRAWING = 0x5003,
  DRVESC_BITMAP_WATERMARK = 0x5004,
  DRVESC_SET_SETTINGS = 0x5005,
  DRVESC_GET_ANNOTATION = 0x5006,
  DRVESC_SET_ANNOTATION = 0x5007,
  DRVESC_ANNOTATION_DRAWING = 0x5008,
  DRVESC_QUERY_HEADER_MODE = 0x5009,
  DRVESC_GET_PAGE_INDEX = 0x500A,
  DRVESC_SET_PRINTER_SETTINGS = 0x500B,
  DRVESC_SET_PAGE_MARGINS = 0x5010,
  DRVESC_BEGIN_DOCUMENT = 0x5020,
  DRVESC_SETTINGS_TRANSFER = 0x5021,
  DRVESC_SET_DOCUMENT_NAME = 0x5023,
  DRVESC_SET_FAX_DATA = 0x5024,
  DRVESC_SET_JOB_HEADERS = 0x5025,
  DRVESC_GET_FEATURE_STATE = 0x5028,
  DRVESC_SET_FEATURE_STATE = 0x5029,
  DRVESC_QUERY_DOCUMENT_STATE = 0x502A,
  DRVESC_SET_FORM_TARGET = 0x502B,
  DRVESC_SET_JOB_DETAILS = 0x502C,
  DRVESC_SET_PAPER_BLOCK = 0x502D,
  DRVESC_GET_FEATURE_BLOCK = 0x502E,
  DRVESC_SET_JOB_OWNER_RECORDS = 0x502F,
  DRVESC_SET_PAPER_BLOCK_KEY = 0x5030,
  DRVESC_SET_FEATURE_BLOCK = 0x5031,
  DRVESC_SET_UNIT_SYSTEM = 0x5100,
};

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

// OverlayFlags, the answer of 0x5001: three u32 switches and two f32 rectangles.
struct EscOverlayFlags {
  DWORD sheetWatermark;
  DWORD pageWatermark;
  DWORD annotation;
  FLOAT drawingArea[4];  // left, top, right, bottom in device pixels
  FLOAT paperArea[4];
};
static_assert(sizeof(EscOverlayFlags) == 44);
static_assert(offsetof(EscOverlayFlags, drawingArea) == 12);
static_assert(offsetof(EscOverlayFlags, paperArea) == 28);

// AnnotationBlock of 0x5006 and 0x5007.
constexpr int ESC_ANNOTATION_USER_CHARS = 64;
constexpr int ESC_ANNOTATION_HOST_CHARS = 32;
constexpr int ESC_ANNOTATION_DOCUMENT_CHARS = 261;
constexpr int ESC_ANNOTATION_DATE_CHARS = 11;
constexpr int ESC_ANNOTATION_TIME_CHARS = 6;
struct EscAnnotationBlock {
  DWORD annotationOn;
  SHORT switches[6];  // user name, user and host, document name, page number, date, time; -1 off
  WCHAR userName[ESC_ANNOTATION_USER_CHARS];
  WCHAR userAndHost[ESC_ANNOTATION_HOST_CHARS];
  WCHAR documentName[ESC_ANNOTATION_DOCUMENT_CHARS];
  WORD pageNumber;
  WCHAR date[ESC_ANNOTATION_DATE_CHARS];
  WCHAR time[ESC_ANNOTATION_TIME_CHARS];
  WORD reserved;
};
static_assert(sizeof(EscAnnotationBlock) == 768);
static_assert(offsetof(EscAnnotationBlock, switches) == 4);
static_assert(offsetof(EscAnnotationBlock, userName) == 16);
static_assert(offsetof(EscAnnotationBlock, userAndHost) == 144);
static_assert(offsetof(EscAnnotationBlock, documentName) == 208);
static_assert(offsetof(EscAnnotationBlock, pageNumber) == 730);
static_assert(offsetof(EscAnnotationBlock, date) == 732);
static_assert(offsetof(EscAnnotationBlock, time) == 754);

// FeatureState of 0x5028 and 0x5029.
struct EscFeatureState {
  DWORD enabled;
  DWORD pageGroupMode;
  WORD pageGroupValue;
  WORD reserved;
};
static_assert(sizeof(EscFeatureState) == 12);
static_assert(offsetof(EscFeatureState, pageGroupValue) == 8);

// PageMarginRecord of 0x5010: a paper index, then margins m1..m4 in 0.1 mm.
struct EscPageMarginRecord {
  WORD paperIndex;
  SHORT margins[4];
};
static_assert(sizeof(EscPageMarginRecord) == 10);

// The 12-byte paper-margin trailer of the converted device mode.
struct EscPaperTrailer {
  WORD paperCode;
  WORD paperIndex;
  SHORT margins[4];
};
static_assert(sizeof(EscPaperTrailer) == PDEV_TRAILER_SIZE);
static_assert(offsetof(EscPaperTrailer, margins) == 4);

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
