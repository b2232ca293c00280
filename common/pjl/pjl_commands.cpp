// Job-control command records: the repeat filter, the condition walk and the
// writing of one record.
#include "pjl/pjl_commands.h"

#include <cstring>

#include "dm_client.h"
#include "model_db/model_queries.h"
#include "pjl/pjl_internal.h"
#include "settings_ids.h"

namespace {

constexpr WCHAR kJobAttrCommand[] = TEXT("@PJL SET JOBATTR=");
constexpr WCHAR kDoubleQuote[] = TEXT("\"");

bool RecordSameText(LPCWSTR pszA, LPCWSTR pszB) {
  return lstrcmpW(pszA != nullptr ? pszA : TEXT(""), pszB != nullptr ? pszB : TEXT("")) == 0;
}

void FilterRemember(LPWSTR pszSlot, LPCWSTR pszText) {
  lstrcpynW(pszSlot, pszText != nullptr ? pszText : TEXT(""), PJL_FILTER_TEXT);
}

const DddCommandRecord* AsCommandRecord(const ModelRecord* pRecord) {
  if (pRecord == nullptr || pRecord->wType != DDD_REC_COMMAND) return nullptr;
  return reinterpret_cast<const DddCommandRecord*>(pRecord);
}

// ---- conditions ----------------------------------------------------------------

// The width a setting of a number type occupies; 0 for the others.
INT ConditionNumberWidth(WORD wType) {
  switch (wType) {
    case DMA_TYPE_FLAG:
    case DMA_TYPE_LONG:
    case DMA_TYPE_DWORD:
    case DMA_TYPE_INT:
      return 4;
    case DMA_TYPE_SHORT:
    case DMA_TYPE_WORD:
      return 2;
    case DMA_TYPE_BYTE:
      return 1;
    default:
      return 0;
  }
}

// A number of a type read from its little-endian bytes, widened with its sign.
LONGLONG ConditionReadNumber(WORD wType, const BYTE* pBytes) {
  switch (wType) {
    case DMA_TYPE_SHORT:
      return static_cast<SHORT>(pBytes[0] | (pBytes[1] << 8));
    case DMA_TYPE_WORD:
      return static_cast<WORD>(pBytes[0] | (pBytes[1] << 8));
    case DMA_TYPE_BYTE:
      return pBytes[0];
    default: {
      const DWORD v = static_cast<DWORD>(pBytes[0]) | (static_cast<DWORD>(pBytes[1]) << 8) |
                      (static_cast<DWORD>(pBytes[2]) << 16) | (static_cast<DWORD>(pBytes[3]) << 24);
      if (wType == DMA_TYPE_LONG || wType == DMA_TYPE_INT) return static_cast<INT>(v);
      return v;
    }
  }
}

// The setting's number from the data manager's value word.
LONGLONG ConditionSettingNumber(WORD wType, ULONG_PTR value) {
  switch (wType) {
    case DMA_TYPE_SHORT:
      return static_cast<SHORT>(value);
    case DMA_TYPE_WORD:
      return static_cast<WORD>(value);
    case DMA_TYPE_BYTE:
      return static_cast<BYTE>(value);
    case DMA_TYPE_LONG:
    case DMA_TYPE_INT:
      return static_cast<INT>(value);
    default:
      return static_cast<DWORD>(value);
  }
}

// A text element of a condition: at most cbElement bytes of wide text. The
// setting's text is wide, or for the single-byte text setting (cbField > 0) at
// most cbField bytes, which may start at any address.
bool SameBoundedText(ULONG_PTR settingValue, INT cbField, const BYTE* pElement, WORD cbElement) {
  const auto* bytes = reinterpret_cast<const BYTE*>(settingValue);
  LPCWSTR wide = reinterpret_cast<LPCWSTR>(settingValue);
  if (settingValue == 0) wide = TEXT("");
  const auto settingUnit = [&](INT i) -> WCHAR {
    if (cbField > 0) return bytes == nullptr || i >= cbField ? 0 : bytes[i];
    return wide[i];
  };
  const INT units = cbElement / 2;
  for (INT i = 0; i < units; ++i) {
    const WCHAR c = static_cast<WCHAR>(pElement[2 * i] | (pElement[2 * i + 1] << 8));
    if (c != settingUnit(i)) return false;
    if (c == 0) return true;
  }
  return settingUnit(units) == 0;
}

// One comparison of the setting against one record value: 1, 0 or a code.
// cbByteText is the field size when the setting holds single-byte text.
INT ConditionCompareOne(BYTE bOperator, WORD wType, INT nSize, INT cbByteText, ULONG_PTR settingValue,
                        const BYTE* pElement, WORD cbElement) {
  if (wType == DMA_TYPE_TEXT || wType == DMA_TYPE_FLAG) {
    bool equal = false;
    if (wType == DMA_TYPE_TEXT) {
      equal = SameBoundedText(settingValue, cbByteText, pElement, cbElement);
    } else {
      if (nSize != 4) return PJL_ERR_VALUE_SIZE;
      if (cbElement < 4) return PJL_ERR_VALUE_SIZE;
      equal = static_cast<DWORD>(settingValue) == static_cast<DWORD>(ConditionReadNumber(wType, pElement));
    }
    if (bOperator == 1) return equal ? 1 : 0;
    if (bOperator == 2) return equal ? 0 : 1;
    return PJL_ERR_ORDERED_COMPARE;
  }
  const INT width = ConditionNumberWidth(wType);
  if (width == 0) return PJL_ERR_VALUE_TYPE;
  if (nSize != width || cbElement < width) return PJL_ERR_VALUE_SIZE;
  const LONGLONG s = ConditionSettingNumber(wType, settingValue);
  const LONGLONG r = ConditionReadNumber(wType, pElement);
  switch (bOperator) {
    case 1: case 7: case 8: case 10: case 11: case 12:
      return s == r ? 1 : 0;
    case 2:
      return s != r ? 1 : 0;
    case 3:
      return s < r ? 1 : 0;
    case 4:
      return s <= r ? 1 : 0;
    case 5:
      return s > r ? 1 : 0;
    case 6:
      return s >= r ? 1 : 0;
    default:
      return PJL_ERR_OPERATOR;
  }
}

// The result of one element (1, 0, or a code); *pfKeep when the element
// leaves the previous result as it was.
INT ConditionEvaluateElement(DddCell* pCell, const PjlHeaderContext* pJob, bool* pfKeep) {
  *pfKeep = false;
  if (!pCell->fHasValue) return 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  const INT read = PjlReadSetting(pJob, pCell->wSecond, &type, &size, &value);
  if (read < 0) return read;
  if (DDD_ResolveValueList(pCell->head.pDatabase, pCell) != DDD_OK) {
    *pfKeep = true;
    return 0;
  }
  const BYTE bOperator = pCell->bByte;
  const INT count = pCell->fHasValue;
  if (count <= 0) {
    if (bOperator == 1) return 0;
    if (bOperator == 2) return 1;
    *pfKeep = true;
    return 0;
  }
  if (pCell->value.wType != type) return PJL_ERR_CONDITION_TYPE;
  const auto* data = static_cast<const BYTE*>(DDD_TypedValueData(&pCell->value));
  const WORD stride = pCell->value.wLength;
  if (data == nullptr || stride == 0) return PJL_ERR_VALUE_SIZE;
  const INT byteText = pCell->wSecond == PJLSET_STORED_TEXT ? kPjlStoredTextField : 0;
  INT answer = 0;
  for (INT i = 0; i < count; ++i) {
    answer = ConditionCompareOne(bOperator, type, size, byteText, value, data + static_cast<SIZE_T>(i) * stride,
                                 stride);
    if (answer < 0) return answer;
    // Operator 2 needs every value to differ; the others one value to match.
    if (bOperator == 2 ? answer == 0 : answer == 1) break;
  }
  return answer;
}

// The next element from wFrom on whose connector ends a group (3, 4 or 6);
// the count when there is none.
WORD ConditionGroupEnd(const DddList& list, WORD wFrom) {
  for (WORD j = wFrom; j < list.wCount; ++j) {
    const BYTE c = list.pCells[j].bTrail;
    if (c == 3 || c == 4 || c == 6) return j;
  }
  return list.wCount;
}

// Skips forward from element *pwAt with status s until a connector decides;
// *pwAt is left on the element where the skip stopped.
INT ConditionSkipForward(const DddList& list, WORD* pwAt, bool s, BYTE bStop) {
  for (WORD j = *pwAt; j < list.wCount; ++j) {
    *pwAt = j;
    const BYTE c = list.pCells[j].bTrail;
    if (c == 3 || c == 4) return s ? 1 : 0;
    if (c == 5) {
      if (s) *pwAt = ConditionGroupEnd(list, static_cast<WORD>(j + 1));
      return 0;
    }
    if (c == 6) return s ? 0 : 1;
    if (c == bStop) return 0;
  }
  *pwAt = list.wCount;
  return s ? 1 : 0;
}

}  // namespace

INT PJL_IsRecordFiltered(const ModelRecord* pRecord, const PjlHeaderContext* pJob, PjlRecordFilter* pFilter,
                         DWORD dwCapabilities) {
  (void)pJob;
  const DddCommandRecord* record = AsCommandRecord(pRecord);
  if (record == nullptr || pFilter == nullptr) return 0;
  LPCWSTR command = record->pszCommand != nullptr ? record->pszCommand : TEXT("");
  LPCWSTR valueText = record->pszValueText;
  const bool attributeSyntax = (dwCapabilities & 0x40000) != 0;
  const bool jobAttr = lstrcmpW(command, kJobAttrCommand) == 0;

  // The key of a generic job attribute: its text up to and with the first
  // "=", without a leading double quote.
  WCHAR key[PJL_FILTER_TEXT] = {};
  if (valueText != nullptr && record->wValue == 0 && jobAttr) {
    LPCWSTR equals = valueText;
    while (*equals != 0 && *equals != '=') ++equals;
    if (*equals == 0) {
      if (attributeSyntax) return 0;  // no key: written at once, nothing remembered
    } else {
      LPCWSTR start = valueText[0] == '"' ? valueText + 1 : valueText;
      const INT length = static_cast<INT>(equals - start) + 1;
      lstrcpynW(key, start, length + 1 < PJL_FILTER_TEXT ? length + 1 : PJL_FILTER_TEXT);
    }
  }

  bool same = false;
  if (!attributeSyntax || valueText == nullptr) {
    same = RecordSameText(command, pFilter->szCommand);
  } else if (record->wValue != 0) {
    same = RecordSameText(valueText, pFilter->szAttribute);
  } else if (jobAttr) {
    same = key[0] != 0 && std::char_traits<WCHAR>::length(pFilter->szAttribute) != 0 &&
           PjlWideText(pFilter->szAttribute).find(key) != PjlWideText::npos;
  } else {
    same = RecordSameText(command, pFilter->szCommand);
  }
  if (same && pFilter->fRemembered) return 1;

  WORD extra = 0;
  const bool wanted = DDD_GetRecordExtraValue(pRecord, &extra) == DDD_OK && (extra & 1) != 0;
  if ((pFilter->dwMode & PJL_FILTER_SAVED_JOB) == 0 || wanted) return 0;

  if (valueText == nullptr)
    FilterRemember(pFilter->szCommand, command);
  else if (record->wValue != 0)
    FilterRemember(pFilter->szAttribute, valueText);
  else
    FilterRemember(pFilter->szAttribute, jobAttr ? key : TEXT(""));
  pFilter->fRemembered = 1;
  return 1;
}

INT PJL_EvaluateConditions(ModelRecord* pRecord, const PjlHeaderContext* pJob) {
  if (AsCommandRecord(pRecord) == nullptr) return 0;
  const DddList& list = reinterpret_cast<DddCommandRecord*>(pRecord)->conditions;
  if (list.wCount == 0 || list.pCells == nullptr) return 1;

  bool r = false;  // an unresolvable first element keeps this: false
  WORD i = 0;
  while (i < list.wCount) {
    DddCell& cell = list.pCells[i];
    bool keep = false;
    const INT result = ConditionEvaluateElement(&cell, pJob, &keep);
    if (result < 0) return result;
    if (!keep) r = result != 0;
    const BYTE connector = cell.bTrail;
    if (connector == 5 || connector == 6) r = !r;
    switch (connector) {
      case 4:
      case 6:
        return r ? 1 : 0;
      case 1:
      case 2: {
        if (r == (connector == 2)) {
          const INT skipped = ConditionSkipForward(list, &i, r, static_cast<BYTE>(connector == 2 ? 1 : 0));
          if (skipped != 0) return skipped;
        }
        ++i;
        break;
      }
      case 3:
        if (r) return 1;
        ++i;
        break;
      case 5:
        if (!r) i = ConditionGroupEnd(list, static_cast<WORD>(i + 1));
        ++i;
        break;
      default:
        return PJL_ERR_CONNECTOR;
    }
  }
  return 0;
}

INT PJL_WriteCommandRecord(ModelDatabase* pMain, ModelDatabase* pCompanion, const ModelRecord* pRecord,
                           PjlHeaderContext* pJob, PjlBuildContext* pBuild, char* pOut, INT cbRoom) {
  const DddCommandRecord* record = AsCommandRecord(pRecord);
  if (record == nullptr || record->pszCommand == nullptr) return PJL_ERR_NO_COMMAND;
  LPCWSTR command = record->pszCommand;
  LPCWSTR valueText = record->pszValueText;
  if (record->wValue == 0) {
    if (valueText == nullptr) return PJL_ERR_NO_VALUE;
    return PJL_AppendWidePair(command, valueText, pOut, cbRoom);
  }
  // A job attribute keeps its key and quotes on every model: without them
  // the line would carry a bare value.
  if (!PjlHasBit(pBuild, 18) && lstrcmpW(command, kJobAttrCommand) != 0)
    return PJL_FormatItemValue(pMain, pCompanion, command, record->wValue, pJob, pBuild, pOut, cbRoom);

  // Quoted attribute syntax: a failing item makes the record write nothing.
  bool quoted = true;
  PjlWideText prefix(command);
  if (valueText != nullptr) {
    prefix += kDoubleQuote;
    prefix += valueText;
  } else {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    if (PjlReadSetting(pJob, record->wValue, &type, &size, &value) < 0) return 0;
    quoted = type == DMA_TYPE_TEXT && record->wValue != PJLSET_ZERO_PADDED;
    if (quoted) prefix += kDoubleQuote;
  }
  const INT written =
      PJL_FormatItemValue(pMain, pCompanion, prefix.c_str(), record->wValue, pJob, pBuild, pOut, cbRoom);
  // A job attribute whose value came out empty would be a bare "@KEY=":
  // the record writes nothing then.
  const bool jobAttr = lstrcmpW(command, kJobAttrCommand) == 0;
  const INT prefixBytes = WideCharToMultiByte(PJL_IsUtf8Mode() ? CP_UTF8 : CP_ACP, 0, prefix.c_str(), -1, nullptr, 0,
                                              nullptr, nullptr) -
                          1;
  if (written <= 0 || (jobAttr && written <= prefixBytes)) {
    if (cbRoom > 0) pOut[0] = 0;  // what the failed item left is not part of the text
    return 0;
  }
  if (!quoted) return written;
  const INT closing = PJL_AppendWide(kDoubleQuote, pOut + written, cbRoom - written);
  if (closing < 0) return closing;
  return written + closing;
}

INT PJL_FormatSettingValue(LPCWSTR pszPrefix, WORD wSetting, const PjlHeaderContext* pJob, char* pOut,
                           INT cbRoom) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  const INT read = PjlReadSetting(pJob, wSetting, &type, &size, &value);
  if (read < 0) return read;
  char number[24] = {};
  PjlWideText text;
  const INT width = ConditionNumberWidth(type);
  if (width != 0 && type != DMA_TYPE_FLAG && size != width) return PJL_ERR_VALUE_SIZE;
  switch (type) {
    case DMA_TYPE_FLAG:
      if (size != 4 && size != 2) return PJL_ERR_VALUE_SIZE;
      text = static_cast<DWORD>(value) == 1 ? TEXT("ON") : TEXT("OFF");
      break;
    case DMA_TYPE_SHORT:
    case DMA_TYPE_LONG:
    case DMA_TYPE_INT:
      wsprintfA(number, "%ld", static_cast<INT>(ConditionSettingNumber(type, value)));
      break;
    case DMA_TYPE_WORD:
    case DMA_TYPE_DWORD:
    case DMA_TYPE_BYTE:
      wsprintfA(number, "%lu", static_cast<DWORD>(ConditionSettingNumber(type, value)));
      break;
    case DMA_TYPE_TEXT: {
      LPCWSTR setting = reinterpret_cast<LPCWSTR>(value);
      if (setting != nullptr) {
        // Within the setting's field: the data manager hands out the address
        // of a field of size bytes.
        const INT units = size / 2;
        INT length = 0;
        while (length < units && setting[length] != 0) ++length;
        text.assign(setting, static_cast<size_t>(length));
      }
      const bool quoted = pszPrefix != nullptr && PjlWideText(pszPrefix).find('"') != PjlWideText::npos;
      PjlBlankControls(text, quoted);
      break;
    }
    case 7:
      return PJL_ERR_VALUE_TYPE;
    default:
      return PJL_ERR_TEXT_TYPE;
  }
  if (number[0] != 0) {
    for (INT i = 0; number[i] != 0; ++i) text.push_back(static_cast<WCHAR>(number[i]));
  }
  return PJL_AppendWidePair(pszPrefix, text.c_str(), pOut, cbRoom);
}
