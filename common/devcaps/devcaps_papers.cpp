// The papers an application may choose: from the merged paper list when the
// model has one, else from the model's paper-size choices matched to the
// spooler's forms. The list is built for each query and freed before it
// answers.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "custom_paper.h"
#include "devcaps/devcaps_internal.h"
#include "dm_client.h"
#include "model_db/model_queries.h"
#include "paper/form_match.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

// The resource format that names a custom paper: its name, width and length
// in millimetres.
constexpr UINT kDcapCustomNameFormat = 5174;
constexpr int kDcapFormatChars = 256;
// wsprintfW writes at most 1,024 characters.
constexpr int kDcapPrintChars = 1025;
// A custom paper's entry name keeps at most this many characters.
constexpr int kDcapCustomNameMax = DCAP_PAPER_NAME_CHARS - 1;

// Extents pack the width in the low and the length in the high 16 bits.
INT DcapPackExtent(INT nWidth, INT nLength) {
  return static_cast<INT>(MAKELONG(static_cast<WORD>(nWidth), static_cast<WORD>(nLength)));
}

// The working device mode's user size, when dmPaperSize is the user size and
// both sides lie within the custom-size range of the paper setting.
BOOL DcapDevmodeUserSize(const DcapQuery& query, INT* pnWidth, INT* pnLength) {
  if (DCAP_GetItemWord(query.pDevmode, SETID_PAPER_SIZE) != PAPER_USER_DEFINED) return FALSE;
  INT width = 0, length = 0;
  DWORD minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
  if (!DcapReadNumber(query, SETID_PAPER_WIDTH, &width) ||
      !DcapReadNumber(query, SETID_PAPER_LENGTH, &length) ||
      !PAPER_GetCustomSizeRange(query.pContext, PAPER_CUSTOM_RANGE_RECORD, &minWidth, &minLength, &maxWidth,
                                &maxLength))
    return FALSE;
  if (width < static_cast<INT>(minWidth) || width > static_cast<INT>(maxWidth) ||
      length < static_cast<INT>(minLength) || length > static_cast<INT>(maxLength))
    return FALSE;
  *pnWidth = width;
  *pnLength = length;
  return TRUE;
}

// The 1-based number of the first form with that name; 0 when none has it.
WORD DcapFormNumberOfName(const FORM_INFO_1W* pForms, DWORD cForms, LPCWSTR pszName) {
  for (DWORD i = 0; pszName != nullptr && i < cForms && i < 0xFFFF; ++i)
    if (pForms[i].pName != nullptr && lstrcmpW(pForms[i].pName, pszName) == 0)
      return static_cast<WORD>(i + 1);
  return 0;
}

// The entry of a custom paper slot: the slot's name, and the code and size of
// the form carrying that name (all 0 when no form does).
BOOL DcapFillCustomEntry(LPVOID pDevmode, LPVOID pPrinterSettings, WORD wCode, const FORM_INFO_1W* pForms,
                         DWORD cForms, DcapPaperEntry* pEntry) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  const WORD nameId = static_cast<WORD>(SETID_SLOT_NAME_FIRST + PAPER_CustomSlotOfCode(wCode));
  if (DMAC_GetValue(nameId, pDevmode, pPrinterSettings, &type, &size, &value) != DMA_OK ||
      type != DMA_TYPE_TEXT)
    return FALSE;
  const auto* name = reinterpret_cast<LPCWSTR>(value);
  const WORD form = DcapFormNumberOfName(pForms, cForms, name);
  if (form != 0) {
    pEntry->nPaperCode = static_cast<SHORT>(form);
    pEntry->nWidth = pForms[form - 1].Size.cx / 100;
    pEntry->nLength = pForms[form - 1].Size.cy / 100;
  }
  WCHAR format[kDcapFormatChars] = {};
  HMODULE resources = UTIL_ResourceModule();
  if (resources == nullptr || LoadStringW(resources, kDcapCustomNameFormat, format, kDcapFormatChars) <= 0) {
    DcapCopyName(pEntry->szName, DCAP_PAPER_NAME_CHARS, kDcapCustomNameMax, name);
    return TRUE;
  }
  // The format comes from the driver's own resource file: a text and two numbers.
  WCHAR text[kDcapPrintChars] = {};
  wsprintfW(text, format, name, pEntry->nWidth / 10, pEntry->nLength / 10);
  DcapCopyName(pEntry->szName, DCAP_PAPER_NAME_CHARS, kDcapCustomNameMax, text);
  return TRUE;
}

// The entry of any other paper: the size of its paper record (the default
// paper's for the user size), its choice name and its form code.
BOOL DcapFillModelEntry(ModelContext* pContext, WORD wCode, LPCWSTR pszName, const FORM_INFO_1W* pForms,
                        DWORD cForms, DcapPaperEntry* pEntry) {
  const DWORD code = wCode;
  WORD width = 0, length = 0, status = 0;
  if (!DDD_GetValuePaperSize(pContext, SETID_PAPER_SIZE, &code, &width, &length, nullptr, nullptr, &status))
    return FALSE;
  if (wCode == PAPER_USER_DEFINED) {
    WORD defaultWidth = 0, defaultLength = 0;
    if (DDD_GetDefaultPaperSize(pContext, SETID_PAPER_SIZE, &defaultWidth, &defaultLength, &status)) {
      width = defaultWidth;
      length = defaultLength;
    }
  }
  pEntry->nWidth = width;
  pEntry->nLength = length;
  DcapCopyName(pEntry->szName, DCAP_PAPER_NAME_CHARS, DCAP_PAPER_NAME_CHARS, pszName);
  WORD form = 0;
  if (wCode == PAPER_USER_DEFINED) {
    form = PAPER_USER_DEFINED;
  } else if (wCode >= 1 && wCode <= cForms && (pForms[wCode - 1].Flags & FORM_BUILTIN) != 0) {
    form = wCode;
  } else {
    form = DcapFormNumberOfName(pForms, cForms, pszName);
  }
  pEntry->nPaperCode = static_cast<SHORT>(form);
  return TRUE;
}

// The papers of the merged list, field by the query's index.
INT DcapPapersFromList(const DcapQuery& query, BOOL fUserSize) {
  WORD count = 0;
  if (PAPER_GetPaperCount(query.pContext, &count, fUserSize ? PAPER_COUNT_ALL : PAPER_COUNT_ALL_BUT_CUSTOM) !=
      PAPER_OK)
    return DCAP_FAILED;
  if (query.pOutput == nullptr) return count;
  const WORD field = query.wIndex == DC_PAPERS      ? PAPER_FIELD_CODE
                     : query.wIndex == DC_PAPERSIZE ? PAPER_FIELD_SIZE
                                                    : PAPER_FIELD_NAME;
  const DWORD cbElement = field == PAPER_FIELD_CODE   ? sizeof(WORD)
                          : field == PAPER_FIELD_SIZE ? 2 * sizeof(LONG)
                                                      : PAPER_ARRAY_NAME_BYTES;
  LPVOID array = nullptr;
  LPVOID marker = nullptr;
  DWORD cbArray = 0;
  if (PAPER_GetPaperArray(query.pContext, field, &array, &cbArray, fUserSize, &marker) != PAPER_OK)
    return DCAP_FAILED;
  DWORD elements = cbArray / cbElement;
  if (elements > count) elements = count;
  if (elements != 0) std::memcpy(query.pOutput, array, static_cast<SIZE_T>(elements) * cbElement);
  const DWORD at = marker != nullptr
                       ? static_cast<DWORD>((static_cast<BYTE*>(marker) - static_cast<BYTE*>(array)) / cbElement)
                       : elements;
  if (at < elements) {
    INT width = 0, length = 0;
    if (field == PAPER_FIELD_CODE) {
      static_cast<WORD*>(query.pOutput)[at] = PAPER_USER_DEFINED;
    } else if (field == PAPER_FIELD_SIZE && DcapDevmodeUserSize(query, &width, &length)) {
      static_cast<POINT*>(query.pOutput)[at] = POINT{width, length};
    }
  }
  if (array != nullptr) GlobalFree(array);
  return static_cast<INT>(elements);
}

// The enumerated papers in a new block (GlobalFree): their number, or
// DCAP_FAILED (no block).
INT DcapEnumeratedPapers(const DcapQuery& query, BOOL fUserSize, DcapPaperEntry** ppEntries) {
  *ppEntries = nullptr;
  const INT count = DCAP_EnumPapers(query.hPrinter, query.pDevmode, query.pPrinterSettings, query.pContext,
                                    nullptr, fUserSize);
  if (count <= 0) return count;
  auto* entries =
      static_cast<DcapPaperEntry*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(count) * sizeof(DcapPaperEntry)));
  if (entries == nullptr) return DCAP_FAILED;
  const INT written = DCAP_EnumPapers(query.hPrinter, query.pDevmode, query.pPrinterSettings, query.pContext,
                                      entries, fUserSize);
  // The choices were counted above; a second walk never writes more.
  if (written < 0 || written > count) {
    GlobalFree(entries);
    return DCAP_FAILED;
  }
  *ppEntries = entries;
  return written;
}

// The papers of the enumeration, field by the query's index.
INT DcapPapersFromChoices(const DcapQuery& query, BOOL fUserSize) {
  if (query.pOutput == nullptr)
    return DCAP_EnumPapers(query.hPrinter, query.pDevmode, query.pPrinterSettings, query.pContext, nullptr,
                           fUserSize);
  DcapPaperEntry* entries = nullptr;
  const INT written = DcapEnumeratedPapers(query, fUserSize, &entries);
  INT width = 0, length = 0;
  const BOOL userSize = query.wIndex == DC_PAPERSIZE && DcapDevmodeUserSize(query, &width, &length);
  for (INT i = 0; i < written; ++i) {
    const DcapPaperEntry& entry = entries[i];
    switch (query.wIndex) {
      case DC_PAPERS:
        static_cast<WORD*>(query.pOutput)[i] = static_cast<WORD>(entry.nPaperCode);
        break;
      case DC_PAPERSIZE:
        static_cast<POINT*>(query.pOutput)[i] = userSize && entry.nPaperCode == PAPER_USER_DEFINED
                                                    ? POINT{width, length}
                                                    : POINT{entry.nWidth, entry.nLength};
        break;
      default:
        std::memcpy(static_cast<WCHAR*>(query.pOutput) + static_cast<SIZE_T>(i) * DCAP_PAPER_NAME_CHARS,
                    entry.szName, sizeof(entry.szName));
        break;
    }
  }
  if (entries != nullptr) GlobalFree(entries);
  return written;
}

// The smallest or largest width and length over nCount papers, whose size
// sizeOf(i) gives.
template <typename SizeOf>
INT DcapExtentOf(INT nCount, BOOL fLargest, SizeOf sizeOf) {
  if (nCount <= 0) return DCAP_FAILED;
  POINT extent = sizeOf(0);
  for (INT i = 1; i < nCount; ++i) {
    const POINT size = sizeOf(i);
    if (fLargest ? size.x > extent.x : size.x < extent.x) extent.x = size.x;
    if (fLargest ? size.y > extent.y : size.y < extent.y) extent.y = size.y;
  }
  return DcapPackExtent(extent.x, extent.y);
}

// Runs a paper answer with the model's paper list built for it and freed
// again before it returns.
template <typename Answer>
INT DcapWithPaperList(const DcapQuery& query, Answer answer) {
  INT userSize = 0;
  if (!DcapReadNumber(query, SETID_USER_SIZE_OPTION, &userSize)) return DCAP_FAILED;
  PAPER_FreePaperList(query.pContext);
  if (PAPER_BuildPaperList(query.hPrinter, query.pContext, query.pPrinterSettings) != PAPER_OK)
    return DCAP_FAILED;
  const INT result = answer(userSize != 0);
  PAPER_FreePaperList(query.pContext);
  return result;
}

}  // namespace

INT DcapAnswerPapers(const DcapQuery& query) {
  return DcapWithPaperList(query, [&query](BOOL fUserSize) {
    return PAPER_HasPaperList(query.pContext) ? DcapPapersFromList(query, fUserSize)
                                              : DcapPapersFromChoices(query, fUserSize);
  });
}

INT DcapAnswerExtent(const DcapQuery& query) {
  const BOOL largest = query.wIndex == DC_MAXEXTENT;
  return DcapWithPaperList(query, [&query, largest](BOOL) {
    if (PAPER_HasPaperList(query.pContext)) {
      LPVOID array = nullptr;
      DWORD cbArray = 0;
      if (PAPER_GetPaperArray(query.pContext, PAPER_FIELD_SIZE, &array, &cbArray, FALSE, nullptr) != PAPER_OK)
        return DCAP_FAILED;
      const auto* sizes = static_cast<const POINT*>(array);
      const INT answer = DcapExtentOf(static_cast<INT>(cbArray / sizeof(POINT)), largest,
                                      [sizes](INT i) { return sizes[i]; });
      if (array != nullptr) GlobalFree(array);
      return answer;
    }
    DcapPaperEntry* entries = nullptr;
    const INT count = DcapEnumeratedPapers(query, FALSE, &entries);
    const INT answer = DcapExtentOf(count, largest, [entries](INT i) {
      return POINT{entries[i].nWidth, entries[i].nLength};
    });
    if (entries != nullptr) GlobalFree(entries);
    return answer;
  });
}

INT DCAP_EnumPapers(HANDLE hPrinter, LPVOID pDevmode, LPVOID pPrinterSettings, ModelContext* pContext,
                    DcapPaperEntry* pEntries, BOOL fIncludeUserSize) {
  const INT count = pContext != nullptr ? DcapChoiceCount(pContext, SETID_PAPER_SIZE) : DCAP_FAILED;
  if (count < 0) return DCAP_FAILED;
  FORM_INFO_1W* forms = nullptr;
  DWORD cbForms = 0, cForms = 0;
  if (pEntries != nullptr && PAPER_EnumForms(hPrinter, &forms, &cbForms, &cForms) != PAPER_FORMS_OK)
    return DCAP_FAILED;
  INT written = 0;
  const BOOL read = DcapForEachChoice(
      pContext, SETID_PAPER_SIZE, static_cast<WORD>(count), [&](WORD, const OptionInfo* pOption) {
        const WORD code = static_cast<WORD>(DcapChoiceValue(pOption));
        if (code == PAPER_USER_DEFINED && !fIncludeUserSize) return TRUE;
        if (pEntries != nullptr) {
          DcapPaperEntry* entry = &pEntries[written];
          std::memset(entry, 0, sizeof(*entry));
          const BOOL filled =
              PAPER_IsCustomPaperCode(code)
                  ? DcapFillCustomEntry(pDevmode, pPrinterSettings, code, forms, cForms, entry)
                  : DcapFillModelEntry(pContext, code, pOption->pszName, forms, cForms, entry);
          if (!filled) return FALSE;
        }
        ++written;
        return TRUE;
      });
  if (forms != nullptr) GlobalFree(forms);
  return read ? written : DCAP_FAILED;
}
