// Comparing two settings buffers, and settings whose use depends on others.
#include <cstring>

#include "dm_client.h"
#include "item_values.h"
#include "le_bytes.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

// Settings the comparison leaves out: the public fields the driver does not
// own, versions, whole flag words, paths and other bookkeeping.
bool IsSkippedInComparison(WORD id) {
  // Identifiers listed here are not even read by DMAC_SameSettings, so neither a difference in
  // them nor a failing read can make two buffers unequal.
  if ((id >= 1 && id <= 6) || id == 9 || id == 10 || id == 13 || id == 14 || id == 17) return true;
  if ((id >= 19 && id <= 22) || id == 24 || id == 25) return true;
  if (id == 257 || id == 258 || id == 260 || id == 261 || id == 266 || id == 349) return true;
  if ((id >= 365 && id <= 372) || id == 374 || id == 439 || id == 442 || id == 463) return true;
  return id == 1295 || id == 1793 || (id >= 1824 && id <= 1828);
}

// For texts and font records word is an address inside the caller's settings buffer, so a Value is
// usable only while that buffer stays in place.
struct Value {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR word = 0;
};

bool Read(WORD id, LPVOID pSettings, LPVOID pPrinterSettings, Value* pOut) {
  *pOut = Value{};
  return DMAC_GetValue(id, pSettings, pPrinterSettings, &pOut->type, &pOut->size, &pOut->word) == DMA_OK;
}

bool TextIsEmpty(const Value& v) {
  // The order of the tests matters: the first character's two bytes are read only once the address
  // is non-null and the size covers them.
  return v.word == 0 || v.size < 2 || LE_ReadWord(reinterpret_cast<const BYTE*>(v.word)) == 0;
}

// Texts are compared only as far as the data manager measured them inside their
// fields: a field without a terminator must not lead the comparison out of the
// caller's buffer.
bool SameValue(const Value& a, const Value& b) {
  if (b.type == DMA_TYPE_TEXT) {
    // A missing address counts as different, even when both are missing, so memcmp does not see a
    // null pointer.
    if (a.size != b.size || a.word == 0 || b.word == 0) return false;
    return std::memcmp(reinterpret_cast<const void*>(a.word), reinterpret_cast<const void*>(b.word),
                       static_cast<size_t>(b.size)) == 0;
  }
  // For the other types the word itself holds the value, so its address is passed on; 0 means
  // equal.
  return ITEM_CompareValues(b.type, &a.word, &b.word) == 0;
}

// Reads a controlling setting as an integer; false when it cannot be read.
bool ReadControl(WORD id, LPVOID pSettings, LPVOID pPrinterSettings, ULONG_PTR* pValue) {
  Value v;
  // On failure *pValue is left alone, so callers test the answer before using it.
  if (!Read(id, pSettings, pPrinterSettings, &v)) return false;
  *pValue = v.word;
  return true;
}

void ClearLow(ULONG_PTR* pValue, unsigned bytes) {
  // Shifting by the full width of the word is undefined, so a 4-byte clear in a 32-bit build takes
  // the all-ones mask instead. With bytes 2 the mask is 0xFFFF and 0x12345678 becomes 0x12340000.
  const ULONG_PTR mask = bytes >= sizeof(ULONG_PTR) ? ~static_cast<ULONG_PTR>(0)
                                                    : ((static_cast<ULONG_PTR>(1) << (8 * bytes)) - 1);
  *pValue &= ~mask;
}

void SetLow32(ULONG_PTR* pValue, DWORD value) {
  ClearLow(pValue, 4);
  *pValue |= value;
}

}  // namespace

BOOL DMAC_SameSettings(LPVOID pSettingsA, LPVOID pSettingsB, LPVOID pPrinterSettings) {
  Value nameA;
  Value nameB;
  if (!Read(SETID_WATERMARK_NAME, pSettingsA, pPrinterSettings, &nameA) ||
      !Read(SETID_WATERMARK_NAME, pSettingsB, pPrinterSettings, &nameB)) {
    return FALSE;
  }
  // With both names empty the watermark settings are skipped, so leftovers in them do not make the
  // buffers differ; one name present is enough to compare them.
  const bool watermarkCounts = !TextIsEmpty(nameA) || !TextIsEmpty(nameB);

  for (const DmaIdRange* range = g_DmaIdRanges; range->pEntries != nullptr; ++range) {
    // Both reads would get the same pPrinterSettings, so this block cannot tell the two buffers
    // apart.
    if (range->wBlock == DMA_BLOCK_PRINTER) continue;
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) {
      const WORD id = row->wId;
      // A font record's word is an address, and SameValue follows addresses only for texts.
      if (IsSkippedInComparison(id) || row->wType == DMA_TYPE_FONT) continue;
      if (!watermarkCounts && DMAC_IsWatermarkItem(id)) continue;
      Value a;
      Value b;
      // An unreadable setting counts as a difference, so TRUE means that each compared setting was
      // read from both buffers.
      if (!Read(id, pSettingsA, pPrinterSettings, &a) || !Read(id, pSettingsB, pPrinterSettings, &b)) {
        return FALSE;
      }
      if (!SameValue(a, b)) return FALSE;
    }
  }
  return TRUE;
}

WORD DMAC_IsItemEnabled(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings) {
  const WORD id = wFuncID;
  ULONG_PTR colourMode = 0;
  ULONG_PTR layout = 0;
  // Captures by reference, so layout must be filled by ReadControl before the call; its starting 0
  // would answer "not in use".
  const auto layoutUsesIt = [&] { return (layout & 0xFFFF) == 2 || (layout & 0xFFFF) == 4; };

  if ((id >= 273 && id <= 277) || (id >= 282 && id <= 288) || id == 1303 || id == 1304 || id == 1832 ||
      id == 1833) {
    if (!ReadControl(SETID_LAYOUT_CONTROL, pSettings, pPrinterSettings, &layout)) return DMAC_ITEM_UNKNOWN;
    return layoutUsesIt() ? DMAC_ITEM_IN_USE : DMAC_ITEM_NOT_IN_USE;
  }
  if ((id >= 278 && id <= 281) || id == 291) {
    // Both controls must be readable before either is judged: an unreadable layout control gives
    // DMAC_ITEM_UNKNOWN even when the colour mode is 1.
    if (!ReadControl(SETID_COLOR_MODE, pSettings, pPrinterSettings, &colourMode) ||
        !ReadControl(SETID_LAYOUT_CONTROL, pSettings, pPrinterSettings, &layout)) {
      return DMAC_ITEM_UNKNOWN;
    }
    return ((colourMode & 0xFFFF) != 1 && layoutUsesIt()) ? DMAC_ITEM_IN_USE : DMAC_ITEM_NOT_IN_USE;
  }
  if ((id >= 392 && id <= 400) || id == 1317) {
    if (!ReadControl(SETID_COLOR_MODE, pSettings, pPrinterSettings, &colourMode)) return DMAC_ITEM_UNKNOWN;
    return (colourMode & 0xFFFF) != 1 ? DMAC_ITEM_IN_USE : DMAC_ITEM_NOT_IN_USE;
  }
  if (id == 454 || id == 1308 || id == 1311 || id == 1318) {
    if (!ReadControl(SETID_COLOR_MODE, pSettings, pPrinterSettings, &colourMode)) return DMAC_ITEM_UNKNOWN;
    return (colourMode & 0xFFFF) == 1 ? DMAC_ITEM_IN_USE : DMAC_ITEM_NOT_IN_USE;
  }
  if (id == 1307) {
    ULONG_PTR mode = 0;
    if (!ReadControl(SETID_COLOR_SUBMODE, pSettings, pPrinterSettings, &mode)) return DMAC_ITEM_UNKNOWN;
    return (mode & 0xFF) == 8 ? DMAC_ITEM_IN_USE : DMAC_ITEM_NOT_IN_USE;
  }
  // Identifiers outside the groups above depend on no control here and count as in use without a
  // read.
  return DMAC_ITEM_IN_USE;
}

WORD DMAC_GetEffectiveValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pwType,
                            INT* pnSize, ULONG_PTR* pValue) {
  constexpr WORD kUnreadable = 3;
  if (pwType == nullptr || pnSize == nullptr || pValue == nullptr) return kUnreadable;
  // The stored value is delivered first; the steps below change only the value word, so type and
  // size stay those of the stored setting.
  if (DMAC_GetValue(wFuncID, pSettings, pPrinterSettings, pwType, pnSize, pValue) != DMA_OK)
    return kUnreadable;

  const WORD id = wFuncID;
  if (id == SETID_HIGH_QUALITY_ONLY) {
    ULONG_PTR quality = 0;
    // An unreadable quality leaves the stored value standing and still answers 0, unlike the
    // DMAC_ITEM_UNKNOWN path below. A quality of 300 turns the value into 0, while 600 keeps it.
    if (ReadControl(SETID_PRINT_QUALITY, pSettings, pPrinterSettings, &quality) && static_cast<SHORT>(quality) != 600) {
      SetLow32(pValue, 0);
    }
    return 0;
  }
  if (id == SETID_FORM_JOB_FINISHING) {
    ULONG_PTR formJob = 0;
    if (ReadControl(SETID_FORM_JOB, pSettings, pPrinterSettings, &formJob) && (formJob & 0xFFFF) == 1) {
      SetLow32(pValue, 0x1010802);
    }
    return 0;
  }
  switch (DMAC_IsItemEnabled(id, pSettings, pPrinterSettings)) {
    case DMAC_ITEM_IN_USE:
      return 0;
    case DMAC_ITEM_UNKNOWN:
      return kUnreadable;
    default:
      break;
  }
  // Only settings not in use get here. Each branch clears as many low bytes as its settings need,
  // and an identifier that DMAC_IsItemEnabled can reject must appear in one of them, or its stored
  // value would be returned as if it took effect.
  if (id == 273 || (id >= 392 && id <= 400) || id == 1303 || id == 1304 || id == 1307 || id == 1308 ||
      id == 1311 || id == 1317 || id == 1318) {
    ClearLow(pValue, 4);
  } else if ((id >= 274 && id <= 288) || id == 291) {
    ClearLow(pValue, 2);
  } else if (id == 454) {
    ClearLow(pValue, 1);
  } else if (id == 1832 || id == 1833) {
    *pValue = 0;
  }
  return 0;
}

ULONG_PTR DMAC_GetEffectiveInt(LPVOID pSettings, LPVOID pPrinterSettings, WORD wFuncID) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // The failure answer has only the low 32 bits set, also in a 64-bit build, and cannot be told
  // from a setting that really holds 0xFFFFFFFF.
  if (DMAC_GetEffectiveValue(wFuncID, pSettings, pPrinterSettings, &type, &size, &value) != 0)
    return 0xFFFFFFFF;
  return value;
}
