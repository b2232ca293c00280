// The pieces of conflict messages: templates filled from the resource file,
// numbers, the display name and value of a setting, one setting line, and
// paper sizes and size ranges in millimetres or inches.
#include <cstdarg>
#include <cstring>

#include "constraints/conflict_messages.h"
#include "constraints/constraint_values.h"
#include "custom_paper.h"
#include "model_db/model_queries.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "utilities.h"

namespace {

// wsprintfW writes at most 1,024 characters.
constexpr int kCnfPrintChars = 1025;
// Characters of a format template or a size side.
constexpr int kCnfFormatChars = 256;
constexpr int kCnfNumberChars = 32;

// Settings with display rules of their own.
constexpr WORD kCnfSeparationFirst = 1296;
constexpr WORD kCnfSeparationLast = 1301;
constexpr WORD kCnfMatchingSetting = 286;
constexpr WORD kCnfOutputPaperFirst = 327;
constexpr WORD kCnfOutputPaperSecond = 328;
constexpr WORD kCnfUserTextSetting = 5129;
constexpr WORD kCnfPaperSetting = 262;
constexpr WORD kCnfPaperFromDevmode = 267;
constexpr WORD kCnfSourceSetting = 265;
constexpr WORD kCnfSourceFromDevmode = 258;
constexpr WORD kCnfColourSource = 15;
constexpr WORD kCnfTraySetting = 389;
constexpr WORD kCnfOutputTraySetting = 266;
constexpr WORD kCnfRangeType = 5;
constexpr WORD kCnfRange2Type = 6;
// Numbers with one decimal (tenths).
constexpr WORD kCnfTenthsFirst = 268;
constexpr WORD kCnfTenthsSecond = 269;

BOOL TextIsSeparation(WORD wId) {
  return wId >= kCnfSeparationFirst && wId <= kCnfSeparationLast;
}

// Settings whose values are shown as numbers.
BOOL TextIsNumberSetting(WORD wId) {
  return wId == SETID_COPIES || wId == 263 || wId == kCnfTenthsFirst || wId == kCnfTenthsSecond ||
         (wId >= 274 && wId <= 285) || wId == 323;
}

// Copies at most cchText - 1 characters and terminates.
void TextCopyCut(LPWSTR pszText, int cchText, LPCWSTR pszSource) {
  int i = 0;
  for (; pszSource != nullptr && i < cchText - 1 && pszSource[i] != 0; ++i) pszText[i] = pszSource[i];
  pszText[i] = 0;
}

// Appends as much of a text as fits a buffer of cchText characters.
void TextAppendCut(LPWSTR pszText, int cchText, LPCWSTR pszMore) {
  const int at = lstrlenW(pszText);
  if (at < cchText - 1) TextCopyCut(pszText + at, cchText - at, pszMore);
}

// Ends a text at its first line break.
void TextCutAtLineBreak(LPWSTR pszText) {
  for (int i = 0; pszText[i] != 0; ++i) {
    if (pszText[i] == TEXT('\r') || pszText[i] == TEXT('\n')) {
      pszText[i] = 0;
      return;
    }
  }
}

BOOL TextLoadCut(HMODULE hResource, UINT uId, LPWSTR pszText, int cchText) {
  if (hResource == nullptr) return FALSE;
  WCHAR loaded[kCnfFormatChars] = {};
  if (LoadStringW(hResource, uId, loaded, kCnfFormatChars) <= 0) return FALSE;
  TextCopyCut(pszText, cchText, loaded);
  return TRUE;
}

// Fills a format template of wide strings and cuts the result into pszText.
BOOL TextFillFormat(HMODULE hResource, UINT uId, LPWSTR pszText, int cchText, LPCWSTR a, LPCWSTR b,
                    LPCWSTR c = nullptr, LPCWSTR d = nullptr) {
  WCHAR format[kCnfFormatChars] = {};
  if (hResource == nullptr || LoadStringW(hResource, uId, format, kCnfFormatChars) <= 0) return FALSE;
  // The format is the driver's own resource: wide-string placeholders only.
  WCHAR filled[kCnfPrintChars] = {};
  wsprintfW(filled, format, a, b, c, d);
  TextCopyCut(pszText, cchText, filled);
  return TRUE;
}

// The database's name of a setting, or of one of its values (a number widened
// to 32 bits, or a text itself).
BOOL TextDatabaseName(const ConflictContext* pContext, WORD wId, LPCVOID pProbe, LPWSTR pszText) {
  ModelContext* model = pContext->pModelContext;
  LPWSTR name = nullptr;
  if (DDD_GetItemValueName(model->main, model->companion, wId, pProbe, &name) != DDD_OK || name == nullptr) {
    DDD_FreeMemory(name);
    return FALSE;
  }
  TextCopyCut(pszText, CNF_ITEM_CHARS, name);
  DDD_FreeMemory(name);
  return TRUE;
}

// One side of a size in tenths of a millimetre: whole millimetres, or inches
// with two decimals, or one when the unit mode rounds.
void TextSizeSide(WORD wTenthsMm, const ChoiceUnitMode* pUnits, LPWSTR pszText) {
  INT value = wTenthsMm;
  if (pUnits == nullptr || !pUnits->fInch) {
    CNF_FormatNumber(TRUE, pszText, 10, DMA_TYPE_LONG, &value);
    return;
  }
  INT hundredths = UTIL_MmToInch(value);
  if (pUnits->fOneDigit) {
    INT tenths = hundredths / 10;
    CNF_FormatNumber(FALSE, pszText, 10, DMA_TYPE_LONG, &tenths);
    return;
  }
  CNF_FormatNumber(FALSE, pszText, 100, DMA_TYPE_LONG, &hundredths);
}

UINT TextSizeTemplate(const ChoiceUnitMode* pUnits) {
  return pUnits != nullptr && pUnits->fInch ? CNF_IDS_SIZE_INCH : CNF_IDS_SIZE_MM;
}

// The display name of a setting.
BOOL TextItemName(HMODULE hResource, const ConflictContext* pContext, WORD wId, LPWSTR pszText) {
  if (TextIsSeparation(wId)) return TextLoadCut(hResource, CNF_IDS_SEPARATION_NAME, pszText, CNF_ITEM_CHARS);
  if (wId == kCnfMatchingSetting) return TextLoadCut(hResource, CNF_IDS_MATCHING_NAME, pszText, CNF_ITEM_CHARS);
  if (wId == SETID_WATERMARK_LIST_NAME)
    return TextLoadCut(hResource, CNF_IDS_WATERMARK_NAME, pszText, CNF_ITEM_CHARS);
  if (!TextDatabaseName(pContext, wId, nullptr, pszText)) return FALSE;
  if (wId == kCnfOutputPaperFirst || wId == kCnfOutputPaperSecond) {
    WCHAR suffix[CNF_ITEM_CHARS] = {};
    if (!TextLoadCut(hResource, CNF_IDS_OUTPUT_SUFFIX, suffix, CNF_ITEM_CHARS)) return FALSE;
    TextAppendCut(pszText, CNF_ITEM_CHARS, suffix);
  }
  return TRUE;
}

// A paper code of setting 262 (or of setting 8 without a paper list).
BOOL TextPaperValue(HMODULE hResource, const ConflictContext* pContext, WORD wId, DWORD dwCode,
                    LPWSTR pszText, const ChoiceUnitMode* pUnits) {
  const WORD code = static_cast<WORD>(dwCode);
  if (code == kCnfPaperFromDevmode || !PAPER_IsCustomPaperCode(code))
    return TextDatabaseName(pContext, wId, &dwCode, pszText);
  WORD type = 0;
  ULONG_PTR name = 0;
  const WORD nameId = static_cast<WORD>(SETID_SLOT_NAME_FIRST + PAPER_CustomSlotOfCode(code));
  if (CnfReadStored(pContext, nameId, &type, &name) != DMA_OK || type != DMA_TYPE_TEXT) return FALSE;
  WCHAR size[CNF_ITEM_CHARS] = {};
  if (!CNF_FormatCustomSize(hResource, pContext, code, size, pUnits)) return FALSE;
  TextCopyCut(pszText, CNF_ITEM_CHARS, reinterpret_cast<LPCWSTR>(name));
  TextAppendCut(pszText, CNF_ITEM_CHARS, TEXT(" "));
  TextAppendCut(pszText, CNF_ITEM_CHARS, size);
  return TRUE;
}

// A source or tray: its database name, with the size range of its range
// record when asked for.
BOOL TextRangedValue(BOOL fRange, HMODULE hResource, const ConflictContext* pContext, WORD wId, DWORD dwValue,
                     WORD wRangeType, LPWSTR pszText, const ChoiceUnitMode* pUnits) {
  if (!TextDatabaseName(pContext, wId, &dwValue, pszText)) return FALSE;
  if (!fRange) return TRUE;
  WCHAR range[CNF_ITEM_CHARS] = {};
  if (!CNF_FormatRange(hResource, pContext->pModelContext, wRangeType, static_cast<WORD>(dwValue), range,
                       pUnits))
    return FALSE;
  if (range[0] != 0) {
    TextAppendCut(pszText, CNF_ITEM_CHARS, TEXT(" "));
    TextAppendCut(pszText, CNF_ITEM_CHARS, range);
  }
  return TRUE;
}

// The display text of a value of a setting.
BOOL TextItemValue(BOOL fRange, HMODULE hResource, const ConflictContext* pContext, WORD wId, LPCVOID pValue,
                   LPWSTR pszText, const ChoiceUnitMode* pUnits) {
  if (TextIsSeparation(wId)) {
    const BYTE first = *static_cast<const BYTE*>(pValue);
    return TextLoadCut(hResource, first == 1 ? CNF_IDS_SEPARATION_ON : CNF_IDS_SEPARATION_OFF, pszText,
                       CNF_ITEM_CHARS);
  }
  if (wId == SETID_WATERMARK_LIST_NAME) {
    TextCopyCut(pszText, CNF_ITEM_CHARS, *static_cast<const LPCWSTR*>(pValue));
    return TRUE;
  }
  // The stored type says how wide the value is.
  WORD type = 0;
  ULONG_PTR stored = 0;
  if (CnfReadStored(pContext, wId, &type, &stored) != DMA_OK) return FALSE;
  if (type == DMA_TYPE_TEXT) {
    const LPCWSTR text = *static_cast<const LPCWSTR*>(pValue);
    if (wId == kCnfUserTextSetting && (text == nullptr || text[0] == 0))
      return TextLoadCut(hResource, CNF_IDS_EMPTY_TEXT, pszText, CNF_ITEM_CHARS);
    if (wId == kCnfUserTextSetting) {
      TextCopyCut(pszText, CNF_ITEM_CHARS, text);
      return TRUE;
    }
    return text != nullptr && TextDatabaseName(pContext, wId, text, pszText);
  }
  if (type == DMA_TYPE_FONT) return FALSE;
  if (TextIsNumberSetting(wId)) {
    const BOOL tenths = wId == kCnfTenthsFirst || wId == kCnfTenthsSecond;
    return CNF_FormatNumber(!tenths, pszText, tenths ? 10 : 1, type, pValue);
  }
  const DWORD value = CnfNumberOf(type, pValue);
  if (wId == SETID_PAPER_SIZE && PAPER_HasPaperList(pContext->pModelContext)) {
    const WORD code = static_cast<WORD>(value);
    LPCWSTR name = nullptr;
    if (PAPER_FindPaperEntry(pContext->pModelContext, PAPER_KEY_CODE, &code, PAPER_FIELD_NAME, &name) !=
        PAPER_OK)
      return FALSE;
    TextCopyCut(pszText, CNF_ITEM_CHARS, name);
    return TRUE;
  }
  if (wId == SETID_PAPER_SIZE || wId == kCnfPaperSetting)
    return TextPaperValue(hResource, pContext, wId, value, pszText, pUnits);
  if ((wId == SETID_DEFAULT_SOURCE && value != kCnfColourSource) ||
      (wId == kCnfSourceSetting && value != kCnfSourceFromDevmode) || wId == kCnfTraySetting)
    return TextRangedValue(fRange, hResource, pContext, wId, value, kCnfRangeType, pszText, pUnits);
  if (wId == kCnfOutputTraySetting)
    return TextRangedValue(fRange, hResource, pContext, wId, value, kCnfRange2Type, pszText, pUnits);
  return TextDatabaseName(pContext, wId, &value, pszText);
}

// The number of characters the filled template needs at most: the template
// and each placeholder's argument (a number at most 11 characters).
INT TextFilledBound(LPCWSTR pszTemplate, va_list args) {
  const INT templateChars = lstrlenW(pszTemplate);
  auto* literals =
      static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(templateChars) + 1) * sizeof(WCHAR)));
  if (literals == nullptr) return -1;
  UtilTemplatePart parts[UTIL_TEMPLATE_PARTS] = {};
  INT placeholders = 0;
  const INT count = UTIL_ParseTemplate(pszTemplate, parts, literals, &placeholders);
  GlobalFree(literals);
  INT bound = templateChars;
  va_list list;
  va_copy(list, args);
  for (INT index = 0; index < placeholders && index < UTIL_TEMPLATE_PARTS; ++index) {
    BYTE kind = UTIL_PART_NUMBER;
    INT uses = 0;
    for (INT p = 0; p < count; ++p) {
      if (parts[p].bKind == UTIL_PART_LITERAL || parts[p].wArgument != index) continue;
      if (uses++ == 0) kind = parts[p].bKind;
    }
    INT chars = 11;
    if (kind == UTIL_PART_TEXT) {
      const LPCWSTR text = va_arg(list, LPCWSTR);
      chars = text != nullptr ? lstrlenW(text) : 0;
    } else {
      (void)va_arg(list, INT);
    }
    bound += chars * (uses > 0 ? uses : 1);
  }
  va_end(list);
  return bound;
}

}  // namespace

BOOL CNF_FormatResourceMessage(HMODULE hResource, LPWSTR* ppszText, INT cchCapacity, UINT uTemplateId, ...) {
  if (ppszText == nullptr) return FALSE;
  *ppszText = nullptr;
  if (hResource == nullptr) return FALSE;
  const INT capacity = cchCapacity > 0 ? cchCapacity : CNF_MESSAGE_CHARS;
  auto* format = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity) * sizeof(WCHAR)));
  if (format == nullptr) return FALSE;
  BOOL made = FALSE;
  if (LoadStringW(hResource, uTemplateId, format, capacity) > 0) {
    va_list args;
    va_start(args, uTemplateId);
    // Filled without a bound into a block of the needed size, so that a text
    // that reaches the capacity is seen as such and not cut.
    const INT bound = TextFilledBound(format, args);
    auto* filled =
        bound >= 0 ? static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(bound) + 1) * sizeof(WCHAR)))
                   : nullptr;
    if (filled != nullptr) {
      const INT length = UTIL_FormatMessageArgs(filled, 0, format, args);
      if (length < capacity) {
        *ppszText = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity) * sizeof(WCHAR)));
        if (*ppszText != nullptr) {
          std::memcpy(*ppszText, filled, (static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR));
          made = TRUE;
        }
      }
      GlobalFree(filled);
    }
    va_end(args);
  }
  GlobalFree(format);
  return made;
}

BOOL CNF_FormatNumber(BOOL fWhole, LPWSTR pszText, INT nDivisor, WORD wType, LPCVOID pValue) {
  if (pszText == nullptr) return FALSE;
  pszText[0] = 0;
  if (pValue == nullptr) return FALSE;
  BOOL isSigned = FALSE;
  switch (wType) {
    case DMA_TYPE_SHORT:
    case DMA_TYPE_LONG:
    case DMA_TYPE_INT:
      isSigned = TRUE;
      break;
    case DMA_TYPE_WORD:
    case DMA_TYPE_DWORD:
    case DMA_TYPE_BYTE:
      break;
    case DMA_TYPE_TEXT:
      TextCopyCut(pszText, CNF_ITEM_CHARS, *static_cast<const LPCWSTR*>(pValue));
      return TRUE;
    default:
      return FALSE;
  }
  const DWORD raw = CnfNumberOf(wType, pValue);
  // Signed types: the 16-bit one sign-extended; the magnitude as unsigned, so
  // that the smallest number has one too.
  const INT number = wType == DMA_TYPE_SHORT ? static_cast<SHORT>(raw) : static_cast<INT>(raw);
  const BOOL negative = isSigned && number < 0;
  const DWORD magnitude =
      negative ? 0u - static_cast<DWORD>(number) : (isSigned ? static_cast<DWORD>(number) : raw);
  const LPCWSTR sign = negative ? TEXT("-") : TEXT("");
  if (nDivisor <= 1) {
    wsprintfW(pszText, TEXT("%s%u"), sign, static_cast<UINT>(magnitude));
    return TRUE;
  }
  const DWORD divisor = static_cast<DWORD>(nDivisor);
  const DWORD quotient = magnitude / divisor;
  if (fWhole) {
    // Truncated toward zero: a quotient of 0 has no sign.
    wsprintfW(pszText, TEXT("%s%u"), quotient != 0 ? sign : TEXT(""), static_cast<UINT>(quotient));
    return TRUE;
  }
  // As many fraction digits as the divisor has zeros after its first digit.
  int digits = 0;
  for (DWORD d = divisor; d >= 10; d /= 10) ++digits;
  WCHAR fraction[kCnfNumberChars] = {};
  wsprintfW(fraction, TEXT("%u"), static_cast<UINT>(magnitude % divisor));
  WCHAR zeros[kCnfNumberChars] = {};
  for (int z = lstrlenW(fraction); z < digits && z < kCnfNumberChars - 1; ++z)
    TextAppendCut(zeros, kCnfNumberChars, TEXT("0"));
  wsprintfW(pszText, TEXT("%s%u.%s%s"), sign, static_cast<UINT>(quotient), zeros, fraction);
  return TRUE;
}

BOOL CNF_FormatItemText(BOOL fRange, HMODULE hResource, const ConflictContext* pContext, LPWSTR pszText,
                        WORD wSettingId, LPCVOID pValue, const ChoiceUnitMode* pUnits) {
  if (pszText == nullptr) return FALSE;
  pszText[0] = 0;
  if (pContext == nullptr || pContext->pModelContext == nullptr) return FALSE;
  const BOOL made = pValue == nullptr
                        ? TextItemName(hResource, pContext, wSettingId, pszText)
                        : TextItemValue(fRange, hResource, pContext, wSettingId, pValue, pszText, pUnits);
  if (!made) {
    pszText[0] = 0;
    return FALSE;
  }
  TextCutAtLineBreak(pszText);
  return TRUE;
}

BOOL CNF_FormatSettingLine(BOOL fRange, HMODULE hResource, const ConflictContext* pContext, LPWSTR pszText,
                           WORD wSettingId, LPCVOID pValue, const ChoiceUnitMode* pUnits) {
  if (pszText == nullptr) return FALSE;
  pszText[0] = 0;
  WCHAR name[CNF_ITEM_CHARS] = {};
  if (!CNF_FormatItemText(fRange, hResource, pContext, name, wSettingId, nullptr, pUnits)) return FALSE;
  // Settings named with a leading "!" are never shown to the user.
  if (name[0] == TEXT('!')) return TRUE;
  WCHAR value[CNF_ITEM_CHARS] = {};
  if (pValue == nullptr ||
      !CNF_FormatItemText(fRange, hResource, pContext, value, wSettingId, pValue, pUnits))
    return FALSE;
  return TextFillFormat(hResource, CNF_IDS_SETTING_LINE, pszText, CNF_LINE_CHARS, name, value);
}

BOOL CNF_FormatCustomSize(HMODULE hResource, const ConflictContext* pContext, WORD wPaperCode, LPWSTR pszText,
                          const ChoiceUnitMode* pUnits) {
  if (pszText == nullptr) return FALSE;
  pszText[0] = 0;
  WORD width = 0, length = 0;
  if (pContext == nullptr || !CNF_GetPaperSize(pContext, wPaperCode, &width, &length)) return FALSE;
  WCHAR widthText[kCnfNumberChars] = {}, lengthText[kCnfNumberChars] = {};
  TextSizeSide(width, pUnits, widthText);
  TextSizeSide(length, pUnits, lengthText);
  return TextFillFormat(hResource, TextSizeTemplate(pUnits), pszText, CNF_ITEM_CHARS, widthText, lengthText);
}

BOOL CNF_FormatRange(HMODULE hResource, ModelContext* pModelContext, WORD wType, WORD wId, LPWSTR pszText,
                     const ChoiceUnitMode* pUnits) {
  if (pszText == nullptr) return FALSE;
  pszText[0] = 0;
  WORD minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
  if (CNF_GetRangeLimits(pModelContext, wType, wId, &minWidth, &minLength, &maxWidth, &maxLength) != 0)
    return TRUE;
  WCHAR sides[4][kCnfNumberChars] = {};
  TextSizeSide(minWidth, pUnits, sides[0]);
  TextSizeSide(maxWidth, pUnits, sides[1]);
  TextSizeSide(minLength, pUnits, sides[2]);
  TextSizeSide(maxLength, pUnits, sides[3]);
  // One template with the sides in the unit mode's unit.
  return TextFillFormat(hResource, CNF_IDS_RANGE_MM, pszText, CNF_ITEM_CHARS, sides[0], sides[1], sides[2],
                        sides[3]);
}
