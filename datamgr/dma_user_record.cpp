// DMA_GetUserSettingInfo and DMA_SetUserSettingInfo: the printer's user
// record out of and into the printer settings.
#include <cstring>
#include <vector>

#include "dma_internal.h"
#include "le_bytes.h"

namespace {

// Setting whose value 1 marks stored settings converted from an older layout.
constexpr WORD kConversionSetting = 5163;
constexpr DWORD kModelNameChars = 32;

// Rewraps a user record field so that DMX_LoadField and DMX_StoreField serve both kinds of record.
DmaRecordField AsRecordField(const UserRecordField& field) {
  return DmaRecordField{field.wSetting, field.wOffset, field.cbSize};
}

}  // namespace

EXTERN_C INT WINAPI DMA_GetUserSettingInfo(DmaContext* pContext, BYTE* pRecord, DWORD* pcbLength) {
  if (pContext == nullptr || pcbLength == nullptr) return DMA_RESULT_FAILED;
  const DmaUserRecordLayout& layout = DMX_UserRecordLayout();
  // A size query passes no record and a length of 0, and gets the size together with
  // DMA_RESULT_BUFFER.
  if (pRecord == nullptr) {
    if (*pcbLength != 0) return DMA_RESULT_FAILED;
    *pcbLength = layout.cbRecord;
    return DMA_RESULT_BUFFER;
  }
  if (*pcbLength < layout.cbRecord) return DMA_RESULT_BUFFER;
  // The zero fill also terminates the model name, since the copies below write no terminator.
  std::memset(pRecord, 0, layout.cbRecord);
  LE_WriteWord(pRecord, USTORE_USER_RECORD_VERSION);

  // The model name: at most 32 characters with the terminator.
  BYTE* name = pRecord + layout.dwModelNameOffset;
  // The count stops at the end of the array even when the name there has no terminator.
  DWORD nameBytes = 0;
  while (nameBytes < sizeof(pContext->szModelName) && pContext->szModelName[nameBytes] != 0) ++nameBytes;
  if (DM_ANSI_BUILD) {
    const DWORD n = nameBytes < kModelNameChars - 1 ? nameBytes : kModelNameChars - 1;
    std::memcpy(name, pContext->szModelName, n);
  } else {
    const INT chars = DMX_AnsiToWide(pContext->szModelName, static_cast<INT>(nameBytes), nullptr, 0);
    if (chars < 0) return DMA_RESULT_FAILED;
    std::vector<WCHAR> wide(static_cast<size_t>(chars) + 1, 0);
    DMX_AnsiToWide(pContext->szModelName, static_cast<INT>(nameBytes), wide.data(), chars);
    // At most 31 characters are copied, so a name of 40 is cut and the last place stays zero.
    const INT n = chars < static_cast<INT>(kModelNameChars) - 1 ? chars : static_cast<INT>(kModelNameChars) - 1;
    for (INT i = 0; i < n; ++i) LE_WriteWord(name + 2 * i, wide[static_cast<size_t>(i)]);
  }

  for (DWORD i = 0; i < layout.dwFieldCount; ++i) {
    // A failure here leaves the caller's record partly filled.
    if (!DMX_LoadField(pContext, AsRecordField(layout.pFields[i]), pRecord)) return DMA_RESULT_FAILED;
  }
  return DMA_RESULT_OK;
}

EXTERN_C INT WINAPI DMA_SetUserSettingInfo(DmaContext* pContext, const BYTE* pRecord) {
  if (pContext == nullptr || pRecord == nullptr) return DMA_RESULT_FAILED;
  DWORD conversion = 0;
  // A setting that cannot be read counts as not converted and does not fail the call.
  const bool converted = DMX_ReadNumber(pContext, kConversionSetting, &conversion) && conversion == 1;
  const DmaUserRecordLayout& layout = DMX_UserRecordLayout();
  // The conversion writes to a local copy, so the caller's record stays unchanged and no setting
  // is written unless the conversion succeeds.
  std::vector<BYTE> record(layout.cbRecord, 0);
  if (!DMX_ConvertUserRecord(pRecord, record.data(), converted)) return DMA_RESULT_FAILED;
  for (DWORD i = 0; i < layout.dwFieldCount; ++i) {
    // Settings stored before a failing field keep their new values.
    if (!DMX_StoreField(pContext, AsRecordField(layout.pFields[i]), record.data())) return DMA_RESULT_FAILED;
  }
  return DMA_RESULT_OK;
}
