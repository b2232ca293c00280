// The public fields that follow private settings (and back), the derived
// setting 273, and resetting one setting to its default.
#include "choice_list.h"
#include "devmode/devmode.h"
#include "devmode/devmode_internal.h"
#include "devmode_color.h"
#include "dm_client.h"
#include "item_table.h"
#include "item_values.h"
#include "model_db/model_queries.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

// Keeps settings that express the same choice in step inside one settings block. The sync
// functions read the leading setting, translate its value and write the follower through
// DEVM_ReadNumber and DEVM_WriteNumber, which hide each item's width; some then adjust dmFields
// through DEVM_ChangeFields. They return 0 when a read or write fails, and writes made before the
// failure remain. Since one function's result can be another's source, callers have to run them in
// the order of that dependency.
constexpr WORD kSyncPrinterColorOnly = 5202;   // printer setting: the printer prints in colour only
constexpr WORD kSyncSourceLink = 457;      // 0 or 2: the paper source is not linked both ways
constexpr WORD kSyncPaperSource = 265;     // the driver's paper source
constexpr WORD kSyncScaleLink = 1324;      // 1: dmScale counts
constexpr WORD kSyncFinishGroups = 1314;   // 1: setting 273 by finisher kind
constexpr WORD kSyncFinishSummary = 273;
constexpr WORD kSyncIcmChoice = 293;
constexpr INT kSyncIcmSystemValue = 3;
constexpr DWORD kSyncUnlinkedSource = 258;        // the driver's source value without a bin

// Settings 274-285 by finisher: three groups of four in the order the
// finishing summary reads them.
constexpr WORD kSyncAnyOfGroup1[] = {275, 279, 283};
// The number in the names of these three arrays is the bit the group contributes to setting 273.
constexpr WORD kSyncAnyOfGroup2[] = {276, 280, 284};
constexpr WORD kSyncAnyOfGroup4[] = {277, 281, 285};
constexpr WORD kSyncAnyOfFinisher[] = {274, 278, 282};

// -1 read failure, 1 some setting is non-zero, 0 none.
INT AnyFinisherSettingSet(const WORD (&ids)[3], LPVOID pSettings, LPVOID pPrinterSettings) {
  INT any = 0;
  for (WORD id : ids) {
    INT value = 0;
    if (!DEVM_ReadNumber(id, pSettings, pPrinterSettings, &value)) return -1;
    // The loop does not stop at the first hit, so a later setting that cannot be read is still
    // reported as -1.
    if (value != 0) any = 1;
  }
  return any;
}

}  // namespace

BOOL DEVM_ReadNumber(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, INT* pnValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return FALSE;
  // For text and font items the value word is no number, so they are refused. On every failure
  // *pnValue keeps what the caller put there.
  if (type == DMA_TYPE_TEXT || type == DMA_TYPE_FONT) return FALSE;
  *pnValue = ITEM_ValueAsInt(&value, type);
  return TRUE;
}

BOOL DEVM_WriteNumber(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, INT nValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  // The current value is read only to learn the item's type, so an item that cannot be read cannot
  // be written this way either.
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &current) != DMA_OK) return FALSE;
  if (type == DMA_TYPE_TEXT || type == DMA_TYPE_FONT) return FALSE;
  // The value's low bytes in little-endian order serve every width.
  const DWORD bits = static_cast<DWORD>(nValue);
  // For 600 (0x258) the bytes are 58 02 00 00, and a WORD item takes the first two. A value too
  // wide for the item loses its high bytes without an error.
  return DMAC_SetValue(wId, pSettings, pPrinterSettings, type, ITEM_ValueSize(&bits, type, -1), &bits) == DMA_OK;
}

BOOL DEVM_ChangeFields(LPVOID pSettings, DWORD dwBits, BOOL fAdd) {
  INT fields = 0;
  if (!DEVM_ReadNumber(SETID_FIELDS, pSettings, nullptr, &fields)) return FALSE;
  // The other bits survive: fields 0x11 with DM_SCALE (0x10) removed become 0x1.
  const DWORD updated = fAdd ? (static_cast<DWORD>(fields) | dwBits) : (static_cast<DWORD>(fields) & ~dwBits);
  return DEVM_WriteNumber(SETID_FIELDS, pSettings, nullptr, static_cast<INT>(updated));
}

BOOL DEVM_CopySetting(WORD wId, LPVOID pSource, LPVOID pTarget, LPVOID pPrinterSettings) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // For a text or record the value points at data that belongs to the source, so the source must
  // stay allocated until the write below has returned.
  if (DMAC_GetValue(wId, pSource, pPrinterSettings, &type, &size, &value) != DMA_OK) return FALSE;
  // A number travels in the value word, a text or record as its address there.
  return DMAC_SetValue(wId, pTarget, pPrinterSettings, type, size, &value) == DMA_OK;
}

INT DEVM_SyncColor(LPVOID pSettings, LPVOID pPrinterSettings) {
  INT colorOnly = 0, colorMode = 0;
  if (!DEVM_ReadNumber(kSyncPrinterColorOnly, pSettings, pPrinterSettings, &colorOnly)) return 0;
  if (!DEVM_ReadNumber(SETID_COLOR_MODE, pSettings, pPrinterSettings, &colorMode)) return 0;
  // The correction is written before the values are fetched again below, so dmColor is derived
  // from the corrected mode.
  if (colorOnly == 1 && colorMode != 1) {
    colorMode = 1;
    if (!DEVM_WriteNumber(SETID_COLOR_MODE, pSettings, pPrinterSettings, colorMode)) return 0;
  }
  WORD type345 = 0, type270 = 0;
  INT size = 0;
  ULONG_PTR value345 = 0, value270 = 0;
  // The raw values are fetched together with their types because DEVM_ColorFromItems takes both.
  // The two reads share size, which is not used afterwards.
  if (DMAC_GetValue(SETID_MONOCHROME_CHOICE, pSettings, pPrinterSettings, &type345, &size, &value345) != DMA_OK ||
      DMAC_GetValue(SETID_COLOR_MODE, pSettings, pPrinterSettings, &type270, &size, &value270) != DMA_OK)
    return 0;
  SHORT color = 0;
  DEVM_ColorFromItems(type345, value345, type270, value270, &color);
  if (!DEVM_WriteNumber(SETID_COLOR, pSettings, pPrinterSettings, color)) return 0;
  return DEVM_ChangeFields(pSettings, DM_COLOR, TRUE) ? 1 : 0;
}

// wSource names the side that leads, and the other side is rewritten. A source that is neither of
// the two settings returns 0.
INT DEVM_SyncTrueTypeOption(LPVOID pSettings, LPVOID pPrinterSettings, WORD wSource) {
  INT option = 0, substitution = 0;
  if (wSource == SETID_TT_OPTION) {
    if (!DEVM_ReadNumber(SETID_TT_OPTION, pSettings, pPrinterSettings, &option) ||
        !DEVM_ReadNumber(SETID_FONT_SUBSTITUTION, pSettings, pPrinterSettings, &substitution))
      return 0;
    // A bitmap option always gives 1. Otherwise a substitution that was on becomes 2 and one that
    // was 0 stays 0, so DMTT_SUBDEV with substitution 1 ends as 2.
    const INT updated = option == DMTT_BITMAP ? 1 : (substitution != 0 ? 2 : 0);
    return DEVM_WriteNumber(SETID_FONT_SUBSTITUTION, pSettings, pPrinterSettings, updated) ? 1 : 0;
  }
  if (wSource == SETID_FONT_SUBSTITUTION) {
    if (!DEVM_ReadNumber(SETID_FONT_SUBSTITUTION, pSettings, pPrinterSettings, &substitution)) return 0;
    // Only 1 means bitmap; both 0 and 2 give DMTT_SUBDEV, which the other direction maps back to
    // the same 0 or 2.
    const INT updated = substitution == 1 ? DMTT_BITMAP : DMTT_SUBDEV;
    return DEVM_WriteNumber(SETID_TT_OPTION, pSettings, pPrinterSettings, updated) ? 1 : 0;
  }
  return 0;
}

INT DEVM_SyncIcmMethod(LPVOID pSettings, LPVOID pPrinterSettings) {
  INT icm = 0;
  if (!DEVM_ReadNumber(kSyncIcmChoice, pSettings, pPrinterSettings, &icm)) return 0;
  const INT method = icm == kSyncIcmSystemValue ? DMICMMETHOD_SYSTEM : DMICMMETHOD_NONE;
  if (!DEVM_WriteNumber(SETID_ICM_METHOD, pSettings, pPrinterSettings, method)) return 0;
  return DEVM_ChangeFields(pSettings, DM_ICMMETHOD, TRUE) ? 1 : 0;
}

// Serves both directions of the paper source link: the merge copies the public source to setting
// 265, and DEVM_SyncDefaultSource copies 265 back. A switched-off link or an excluded value
// returns 1 with nothing written, so callers cannot tell a skip from a copy.
INT DEVM_CopyItemUnless(LPVOID pSettings, LPVOID pPrinterSettings, DWORD dwExcluded, WORD wSource,
                        WORD wTarget) {
  INT link = 0, source = 0;
  if (!DEVM_ReadNumber(kSyncSourceLink, pSettings, pPrinterSettings, &link)) return 0;
  if (link == 0 || link == 2) return 1;
  if (!DEVM_ReadNumber(wSource, pSettings, pPrinterSettings, &source)) return 0;
  if (static_cast<DWORD>(source) == dwExcluded) return 1;
  return DEVM_WriteNumber(wTarget, pSettings, pPrinterSettings, source) ? 1 : 0;
}

INT DEVM_SyncDefaultSource(LPVOID pSettings, LPVOID pPrinterSettings) {
  return DEVM_CopyItemUnless(pSettings, pPrinterSettings, kSyncUnlinkedSource, kSyncPaperSource,
                             SETID_DEFAULT_SOURCE);
}

INT DEVM_ComputeItem273(LPVOID pSettings, LPVOID pPrinterSettings) {
  INT byGroups = 0;
  if (!DEVM_ReadNumber(kSyncFinishGroups, pSettings, pPrinterSettings, &byGroups)) return 0;
  INT summary = 0;
  if (byGroups == 1) {
    const INT a = AnyFinisherSettingSet(kSyncAnyOfGroup1, pSettings, pPrinterSettings);
    const INT b = AnyFinisherSettingSet(kSyncAnyOfGroup2, pSettings, pPrinterSettings);
    const INT c = AnyFinisherSettingSet(kSyncAnyOfGroup4, pSettings, pPrinterSettings);
    // The failure test must precede the summary, because -1 would count as true and set the
    // group's bit.
    if (a < 0 || b < 0 || c < 0) return 0;
    // With 276 and 285 non-zero and the others 0, b and c are 1 and the summary is 2 | 4 = 6.
    // Without grouping, one non-zero setting among 274, 278 and 282 gives 7.
    summary = (a ? 1 : 0) | (b ? 2 : 0) | (c ? 4 : 0);
  } else {
    const INT any = AnyFinisherSettingSet(kSyncAnyOfFinisher, pSettings, pPrinterSettings);
    if (any < 0) return 0;
    summary = any ? 7 : 0;
  }
  const DWORD value = static_cast<DWORD>(summary);
  return DMAC_SetValue(kSyncFinishSummary, pSettings, pPrinterSettings, DMA_TYPE_DWORD, sizeof(value),
                       &value) == DMA_OK
             ? 1
             : 0;
}

INT DEVM_ResetItem(ModelContext* pContext, LPVOID pSettings, WORD wId, LPVOID pPrinterSettings) {
  const SettingItem* item = ITEM_FindItem(wId);
  if (item == nullptr) return 0;
  WORD status = 0;
  if (ITEM_WriteDefault(pContext, item, pSettings, pPrinterSettings, nullptr, &status) == 1) return 1;
  // DDD_MAPPED_NOT_FOUND is accepted as success; any other status of a failed write is reported as
  // 0.
  return status == DDD_MAPPED_NOT_FOUND ? 1 : 0;
}

INT CTL_SyncScaleFieldBit(LPVOID pSettings) {
  INT scaleLink = 0;
  if (!DEVM_ReadNumber(kSyncScaleLink, pSettings, nullptr, &scaleLink)) return 0;
  // The bit follows the link both ways: 1 sets DM_SCALE, and every other value clears it, even if
  // a merge has just added it.
  return DEVM_ChangeFields(pSettings, DM_SCALE, scaleLink == 1) ? 1 : 0;
}
