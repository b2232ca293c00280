// Reading an old device mode by its layout table. Each value goes into the
// new buffer through the data-manager client in the setting's own type; the
// data manager takes the part of a shared word a setting names.
#include <windows.h>

#include "dm_client.h"
#include "le_bytes.h"
#include "settings_ids.h"
#include "upgrade/devmode_layouts.h"

namespace {

DWORD UpgOldEntryWidth(const UpgOldLayoutEntry& e) {
  switch (e.bKind) {
    case UPG_OLD_SHORT:
    case UPG_OLD_WORD:
      return 2;
    case UPG_OLD_BYTE:
      return 1;
    case UPG_OLD_FONT:
      return DMA_FONT_RECORD_SIZE;
    case UPG_OLD_TEXT:
      return e.cbText;
    default:
      return 4;
  }
}

// Calls fn for every entry the walk of a version reads; FALSE without a family.
template <typename Fn>
BOOL UpgWalkOldLayout(WORD wVersion, Fn fn) {
  const UpgOldLayoutFamily* family = UPG_FindOldLayoutFamily(wVersion);
  if (family == nullptr) return FALSE;
  for (WORD b = 0; b < family->cBlocks; ++b) {
    const UpgOldLayoutBlock& block = family->pBlocks[b];
    if (block.wVersion > wVersion) break;
    for (WORD i = 0; i < block.cEntries; ++i) fn(block.pEntries[i]);
  }
  return TRUE;
}

// Writes one old value into its setting. A setting the current table no
// longer holds is skipped.
void UpgPutOldValue(const BYTE* pOld, const UpgOldLayoutEntry& e, LPVOID pSettings, LPVOID pPrinterSettings) {
  const DmaIdEntry* row = nullptr;
  WORD block = 0;
  if (SETID_FindSetting(g_DmaIdRanges, e.wSetting, &row, &block) != 0 || row == nullptr) return;
  const BYTE* at = pOld + e.wOffset;
  if (e.bKind == UPG_OLD_TEXT) {
    // The field's code units up to its first NUL, cut to the new field.
    WCHAR text[300] = {};
    DWORD units = e.cbText / sizeof(WCHAR);
    const DWORD room = row->dwCapacity / sizeof(WCHAR);
    if (room == 0) return;
    if (units > room - 1) units = room - 1;
    for (DWORD u = 0; u < units && u + 1 < sizeof text / sizeof text[0]; ++u) {
      text[u] = static_cast<WCHAR>(LE_ReadWord(at + 2 * u));
      if (text[u] == 0) break;
    }
    LPCWSTR pointer = text;
    DMAC_SetValue(e.wSetting, pSettings, pPrinterSettings, DMA_TYPE_TEXT, 2 * lstrlenW(text) + 2, &pointer);
    return;
  }
  if (e.bKind == UPG_OLD_FONT) {
    BYTE font[DMA_FONT_RECORD_SIZE];
    for (DWORD k = 0; k < DMA_FONT_RECORD_SIZE; ++k) font[k] = at[k];
    const BYTE* pointer = font;
    DMAC_SetValue(e.wSetting, pSettings, pPrinterSettings, DMA_TYPE_FONT, DMA_FONT_RECORD_SIZE, &pointer);
    return;
  }
  DWORD value = static_cast<DWORD>(LE_ReadBytes(at, UpgOldEntryWidth(e)));
  if (e.bKind == UPG_OLD_SHORT) value = static_cast<DWORD>(static_cast<INT>(static_cast<SHORT>(value)));
  // An old flag word means set or clear; the flag's bit is the data manager's.
  if (e.bKind == UPG_OLD_FLAG_WORD && SETID_IsFlagRangeId(e.wSetting)) value = value != 0 ? 1 : 0;
  const WORD type = row->wType;
  if (type == DMA_TYPE_TEXT || type == DMA_TYPE_FONT) return;
  DMAC_SetValue(e.wSetting, pSettings, pPrinterSettings, type, static_cast<INT>(SETID_TypeWidth(type)), &value);
}

}  // namespace

const UpgOldLayoutFamily* UPG_FindOldLayoutFamily(WORD wVersion) {
  for (const UpgOldLayoutFamily& family : g_UpgOldLayoutFamilies)
    if (wVersion >= family.wFirst && wVersion <= family.wLast) return &family;
  return nullptr;
}

DWORD UPG_OldLayoutReadEnd(WORD wVersion) {
  DWORD end = 0;
  UpgWalkOldLayout(wVersion, [&](const UpgOldLayoutEntry& e) {
    const DWORD last = static_cast<DWORD>(e.wOffset) + UpgOldEntryWidth(e);
    if (last > end) end = last;
  });
  return end;
}

BOOL UPG_ReadOldLayout(const BYTE* pOld, DWORD cbOld, WORD wVersion, LPVOID pSettings, LPVOID pPrinterSettings) {
  if (pOld == nullptr || pSettings == nullptr) return FALSE;
  const DWORD end = UPG_OldLayoutReadEnd(wVersion);
  if (end == 0 || cbOld < end) return FALSE;
  return UpgWalkOldLayout(wVersion, [&](const UpgOldLayoutEntry& e) {
    UpgPutOldValue(pOld, e, pSettings, pPrinterSettings);
  });
}
