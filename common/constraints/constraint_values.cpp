// Reading setting values for the constraint steps.
#include "constraints/constraint_values.h"

#include <cstring>

#include "dm_client.h"

// Turns setting values into plain numbers for the constraint steps, taking the proposed value when
// it belongs to the wanted setting and the stored one otherwise. The width of the value's type
// decides how many bytes count, and width 0 makes the number 0.
WORD CnfValueWidth(WORD wType) {
  // Texts and font records travel by pointer: they have no width of their own here.
  if (wType == DMA_TYPE_TEXT || wType == DMA_TYPE_FONT) return 0;
  return static_cast<WORD>(SETID_TypeWidth(wType));
}

DWORD CnfNumberOf(WORD wType, LPCVOID pValue) {
  const WORD width = CnfValueWidth(wType);
  if (pValue == nullptr || width == 0) return 0;
  // The buffer starts zeroed, so bytes beyond the width count as 0: a two-byte 0x0102 becomes
  // 0x00000102.
  BYTE bytes[4] = {};
  std::memcpy(bytes, pValue, width);
  return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
         static_cast<DWORD>(bytes[3]) << 24;
}

WORD CnfReadStored(const ConflictContext* pContext, WORD wSettingId, WORD* pwType, ULONG_PTR* pValue) {
  *pValue = 0;
  *pwType = 0;
  INT size = 0;
  return DMAC_GetValue(wSettingId, pContext->pSettings, pContext->pPrinterSettings, pwType, &size, pValue);
}

BOOL CnfSettingNumber(const ConflictContext* pContext, const ChangedSetting* pChanged, WORD wSettingId,
                      DWORD* pdwValue) {
  // A proposal counts only for its own setting.
  if (CnfIsProposed(pChanged) && pChanged->wSettingId == wSettingId) {
    *pdwValue = CnfNumberOf(pChanged->wValueType, pChanged->pValue);
    return TRUE;
  }
  WORD type = 0;
  ULONG_PTR value = 0;
  if (CnfReadStored(pContext, wSettingId, &type, &value) != DMA_OK) return FALSE;
  *pdwValue = CnfNumberOf(type, &value);
  return TRUE;
}
