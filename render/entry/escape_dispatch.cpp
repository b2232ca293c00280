// DrvEscape's dispatch and the three standard escapes the renderer answers.
#include "entry/escape.h"

#include <cstring>

#include "entry/feature_escapes.h"
#include "le_bytes.h"
#include "model_db/model_db.h"

namespace {

// PDEV_FillDevInfo reads the same setting number when it decides on GCAPS_DONTJOURNAL. Here a
// nonzero value makes ESC_SetCopyCount refuse.
constexpr WORD kEscSetPrebuiltHeaders = 1333;
constexpr WORD kEscSetCopies = 12;
constexpr WORD kEscPropertyMaxCopies = 4;
// Only the answer to a support query; the limit ESC_SetCopyCount applies comes from the model
// database.
constexpr INT kEscCopyCountAnswer = 999;
constexpr char kEscTechnology[] = "PCL6";  // with its zero byte: five bytes

// 1 for the private codes the user-interface driver sends.
bool EscIsPrivateCode(ULONG code) {
  // The ranges take in every code between their ends, so a code added inside one is reported as
  // supported even before PDEV_Escape has a case for it. A code outside them must be added here as
  // well as there.
  if (code >= DRVESC_QUERY_PAGE_OVERLAY && code <= DRVESC_SET_PRINTER_SETTINGS) return true;
  switch (code) {
    case DRVESC_SET_PAGE_MARGINS:
    case DRVESC_BEGIN_DOCUMENT:
    case DRVESC_SETTINGS_TRANSFER:
    case DRVESC_SET_UNIT_SYSTEM:
      return true;
    default:
      break;
  }
  return (code >= DRVESC_SET_DOCUMENT_NAME && code <= DRVESC_SET_JOB_HEADERS) ||
         (code >= DRVESC_GET_FEATURE_STATE && code <= DRVESC_SET_FEATURE_BLOCK);
}

bool EscPrebuiltHeaders(DeviceRecord* pdev) {
  return PDEV_GetSettingInt(pdev, kEscSetPrebuiltHeaders) != 0;
}

}  // namespace

// Setters such as ESC_SetAnnotation ask this first and answer success without changing anything.
// Only bit 0 counts: flags of 3 give 1, flags of 2 give 0.
INT ESC_IsTransferIgnored(const DeviceRecord* pdev) {
  return (pdev->jobSettings.transferFlags[0] & ESC_TRANSFER_IGNORE) != 0 ? 1 : 0;
}

// Reached before PDEV_Escape checks the record or clears the size of a null buffer, so it has to
// do both checks itself.
INT ESC_QueryEscapeSupport(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (pvIn == nullptr || cjIn < sizeof(WORD)) return -1;
  // An invalid record answers as one with every switch off.
  DeviceRecord* valid = PDEV_IsValid(pdev) ? pdev : nullptr;
  // Two bytes are enough: a caller passing a 32-bit code has its low word read, and the upper half
  // is ignored.
  const ULONG code = LE_ReadWord(static_cast<const BYTE*>(pvIn));
  switch (code) {
    case ESC_SETCOPYCOUNT:
      // An invalid record gets 999 too, since the setting can only be read from a valid one.
      return valid != nullptr && EscPrebuiltHeaders(valid) ? 0 : kEscCopyCountAnswer;
    case ESC_GETTECHNOLOGY:
      // A supported answer need not be 1: this one is 4209, the code of the feature control
      // escape.
      return FEAT_ESC_CONTROL;
    case FEAT_ESC_CONTROL:
      return 1;
    case FEAT_ESC_JPEG:
    case FEAT_ESC_PAGE_GROUP:
    case FEAT_ESC_LAYOUT:
    case FEAT_ESC_DATA_BLOCK:
      // May be handed null here, when the record is invalid.
      return FEAT_IsEnabled(valid);
    default:
      return EscIsPrivateCode(code) ? 1 : 0;
  }
}

// Sets the copy count in the record and in setting 12 together, so the two agree, and reports the
// count granted, not the one requested. Refused with -1 while setting 1333 is on.
INT ESC_SetCopyCount(DeviceRecord* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  if (EscPrebuiltHeaders(pdev)) return -1;
  if (pvIn == nullptr || cjIn < sizeof(DWORD)) return -1;
  const DWORD requested = LE_ReadDword(static_cast<const BYTE*>(pvIn));
  const DWORD maximum = DDD_GetPropertyValue(pdev->mainDatabase, kEscPropertyMaxCopies, sizeof(WORD), 0) & 0xFFFF;
  LONG count = pdev->copyCount;
  // A maximum of 0 leaves the present count and ignores the request, still answering 1. The
  // comparison is unsigned, so with a maximum of 99 a request of 150 or of -1 (0xFFFFFFFF) gives
  // 99. The maximum has at most 16 bits, so the result fits a LONG.
  if (maximum != 0) count = static_cast<LONG>(requested < maximum ? requested : maximum);
  // A request of 0 becomes one copy, as does a stored count below 1.
  if (count < 1) count = 1;
  pdev->copyCount = count;
  // The output is optional; a missing or short buffer does not stop the count from being set.
  if (pvOut != nullptr && cjOut >= sizeof(DWORD)) LE_WriteDword(static_cast<BYTE*>(pvOut), static_cast<DWORD>(count));
  PDEV_SetSettingNumber(pdev, kEscSetCopies, count);
  return 1;
}

// The input must be present but is never read. A null one gives 0 without setting an error, unlike
// an output shorter than five bytes.
INT ESC_GetTechnology(DeviceRecord*, ULONG, const void* pvIn, ULONG cjOut, void* pvOut) {
  if (pvIn == nullptr) return 0;
  if (pvOut == nullptr || cjOut < sizeof kEscTechnology) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::memcpy(pvOut, kEscTechnology, sizeof kEscTechnology);
  return 1;
}

ULONG PDEV_Escape(DeviceRecord* pdev, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  // Must come before the validity check, because a support query is answered for an invalid record
  // too.
  if (iEsc == ESC_QUERYESCSUPPORT) return ESC_ANSWER(ESC_QueryEscapeSupport(pdev, cjIn, pvIn));
  if (!PDEV_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A size without its buffer is no buffer at all.
  if (pvIn == nullptr) cjIn = 0;
  // Handlers that take a size can then rely on it alone to rule out a null buffer.
  if (pvOut == nullptr) cjOut = 0;
  INT answer = 0;
  switch (iEsc) {
    case ESC_SETCOPYCOUNT: answer = ESC_SetCopyCount(pdev, cjIn, pvIn, cjOut, pvOut); break;
    case ESC_GETTECHNOLOGY: answer = ESC_GetTechnology(pdev, cjIn, pvIn, cjOut, pvOut); break;
    case DRVESC_QUERY_PAGE_OVERLAY: answer = ESC_QueryPageOverlay(pdev, cjIn, pvIn, cjOut, pvOut); break;
    case DRVESC_GET_SETTINGS: answer = ESC_GetSettings(pdev, cjOut, pvOut); break;
    // One handler serves both drawing codes, so it is given iEsc to tell them apart; ESC_KeepBlock
    // below works the same way.
    case DRVESC_WATERMARK_DRAWING:
    case DRVESC_ANNOTATION_DRAWING: answer = ESC_OverlayDrawing(pdev, iEsc, cjIn, pvIn, cjOut, pvOut); break;
    case DRVESC_BITMAP_WATERMARK: answer = ESC_BitmapWatermark(pdev, cjIn, pvIn); break;
    case DRVESC_SET_SETTINGS: answer = ESC_SetSettings(pdev, cjIn, pvIn); break;
    case DRVESC_GET_ANNOTATION: answer = ESC_GetAnnotation(pdev, cjOut, pvOut); break;
    case DRVESC_SET_ANNOTATION: answer = ESC_SetAnnotation(pdev, cjIn, pvIn); break;
    case DRVESC_QUERY_HEADER_MODE: answer = ESC_QueryHeaderMode(pdev, cjOut, pvOut); break;
    case DRVESC_GET_PAGE_INDEX: answer = ESC_GetPageIndex(pdev, cjOut, pvOut); break;
    case DRVESC_SET_PRINTER_SETTINGS: answer = ESC_SetPrinterSettings(pdev, cjIn, pvIn); break;
    case DRVESC_SET_PAGE_MARGINS: answer = ESC_SetPageMargins(pdev, cjIn, pvIn); break;
    case DRVESC_BEGIN_DOCUMENT: answer = ESC_BeginDocument(pdev); break;
    case DRVESC_SETTINGS_TRANSFER: answer = ESC_SettingsTransfer(pdev, cjIn, pvIn); break;
    case DRVESC_SET_DOCUMENT_NAME: answer = ESC_SetDocumentName(pdev, cjIn, pvIn); break;
    case DRVESC_SET_JOB_HEADERS: answer = ESC_SetJobHeaders(pdev, cjIn, pvIn); break;
    case DRVESC_SET_FAX_DATA: answer = ESC_SetFaxData(pdev, cjIn, pvIn); break;
    case DRVESC_GET_FEATURE_STATE: answer = ESC_GetFeatureState(pdev, cjOut, pvOut); break;
    case DRVESC_SET_FEATURE_STATE: answer = ESC_SetFeatureState(pdev, cjIn, pvIn); break;
    case DRVESC_QUERY_DOCUMENT_STATE: answer = ESC_QueryDocumentState(pdev, cjOut, pvOut); break;
    case DRVESC_SET_FORM_TARGET: answer = ESC_SetFormTarget(pdev, cjIn, pvIn); break;
    case DRVESC_SET_JOB_DETAILS: answer = ESC_SetJobDetails(pdev, cjIn, pvIn); break;
    case DRVESC_SET_PAPER_BLOCK:
    case DRVESC_SET_JOB_OWNER_RECORDS:
    case DRVESC_SET_FEATURE_BLOCK: answer = ESC_KeepBlock(pdev, iEsc, cjIn, pvIn); break;
    case DRVESC_GET_FEATURE_BLOCK: answer = ESC_GetFeatureBlock(pdev, cjIn, pvIn, cjOut, pvOut); break;
    case DRVESC_SET_PAPER_BLOCK_KEY: answer = ESC_SetPaperBlockKey(pdev, cjIn, pvIn); break;
    case DRVESC_SET_UNIT_SYSTEM: answer = ESC_SetUnitSystem(pdev, cjIn, pvIn); break;
    case FEAT_ESC_CONTROL: answer = FEAT_Control(pdev, cjIn, pvIn, cjOut, pvOut); break;
    case FEAT_ESC_JPEG: answer = FEAT_PassJpeg(pdev, cjIn, pvIn); break;
    case FEAT_ESC_PAGE_GROUP: answer = FEAT_PageGroup(pdev, cjIn, pvIn); break;
    case FEAT_ESC_LAYOUT: answer = FEAT_Layout(pdev, cjIn, pvIn, cjOut, pvOut); break;
    case FEAT_ESC_DATA_BLOCK: answer = FEAT_DataBlock(pdev, cjIn, pvIn); break;
    // An unknown code answers 0 without setting an error.
    default: answer = 0; break;
  }
  // A handler's -1 leaves as 0xFFFFFFFF, which the caller sees as -1 again once it is read as
  // signed.
  return ESC_ANSWER(answer);
}
