// Tray records: the trays the printer reports, each matched to the model's
// tray that the tray rules give its device index, become the records of the
// tray's paper size, width, length, orientation, media type and custom media
// name.
#include <windows.h>

#include <cstring>

#include "custom_paper.h"
#include "device/installed_options.h"
#include "model_db/model_db.h"
#include "old_item_ids.h"
#include "page_engine/text_services.h"
#include "page_engine/tray_columns.h"
#include "settings_ids.h"

namespace {

// Names of the device values that DEVOPT_ReadTrayInfo asks for: the count once, at index 0, the
// others once for each tray, at indexes counted from 0.
constexpr LPCWSTR kTrayCount = TEXT("NumberOfInputTray");
constexpr LPCWSTR kTrayIndex = TEXT("InputTrayIndex");
constexpr LPCWSTR kTrayDirection = TEXT("InputTrayMediaDirection");
constexpr LPCWSTR kTrayDimFeed = TEXT("InputTrayMediaDimFeedDirChosen");
constexpr LPCWSTR kTrayDimXFeed = TEXT("InputTrayMediaDimXFeedDirChosen");
constexpr LPCWSTR kTrayMediaType = TEXT("InputTrayMediaType");

// The language monitor gives 0.1 mm; the library micrometres.
constexpr LONGLONG kMonitorToMicrometres = 100;
// Micrometres per 0.1 mm, and the second tolerance of a paper size.
constexpr LONGLONG kTenthMm = 100;
// The model's papers are first tried with tolerance 0 and then with this one; the custom papers
// are tried with this one alone. In micrometres it is 1 mm.
constexpr LONGLONG kSizeTolerance = 1000;

// Property 26, bit 31: the orientation of a tray is counted the other way round.
constexpr WORD kOrientationProperty = 26;
constexpr DWORD kOrientationSwapped = 0x80000000u;
// Media codes that carry a custom name.
constexpr WORD kFirstNamedMedia = 13;
// Both ends belong to the range. Codes 13 to 17 match by the start of the keyword and an opening
// bracket, the other codes by the whole keyword.
constexpr WORD kLastNamedMedia = 17;

// Record slots of a tray.
enum : INT { kSlotPaper, kSlotWidth, kSlotLength, kSlotOrientation, kSlotMedia, kSlotName };
// ITEM_GetTrayItemIds's order.
enum : INT { kIdPaper, kIdOrientation, kIdMedia, kIdWidth, kIdLength };

// A difference equal to the tolerance still counts, so tolerance 0 asks for equal values.
BOOL Within(LONGLONG llA, LONGLONG llB, LONGLONG llTolerance) {
  const LONGLONG d = llA > llB ? llA - llB : llB - llA;
  return d <= llTolerance;
}

// The length of pszPrefix when pszText begins with it, else -1.
INT PrefixLength(LPCWSTR pszText, LPCWSTR pszPrefix) {
  INT i = 0;
  // A text shorter than the prefix differs at its terminating null, so the loop returns before it
  // could read past the end. An empty prefix gives 0, not -1.
  for (; pszPrefix[i] != 0; ++i)
    if (pszText[i] != pszPrefix[i]) return -1;
  return i;
}

// A mapping without allowed codes allows no paper; its pAllowed is null then and is not touched.
BOOL TrayAllows(const TrayMapping* pMapping, WORD wCode) {
  for (WORD i = 0; i < pMapping->cAllowed; ++i)
    if (pMapping->pAllowed[i] == wCode) return TRUE;
  return FALSE;
}

// The text pointer is left as it is, so the record must come from zeroed memory, as the block in
// DEVOPT_ReadTrayRecords does.
void NumberRecord(WORD wSettingId, WORD wValue, OptionValueRecord* pOut) {
  pOut->wSettingId = wSettingId;
  pOut->wValueType = DMA_TYPE_WORD;
  pOut->cbValue = sizeof(WORD);
  pOut->qwValue = wValue;
}

// Direction 1 compares the two dimensions: feed 297000 and cross feed 210000 give 1, or 2 when
// swapped. Equal dimensions give 2 either way. Direction 2 gives 2, or 3 when swapped, and other
// directions give 1.
WORD Orientation(const TrayInfoEntry& tray, BOOL fSwapped) {
  if (tray.dwMediaDirection == 1) {
    const BOOL across = fSwapped ? tray.llDimFeed >= tray.llDimXFeed : tray.llDimXFeed >= tray.llDimFeed;
    return across ? 2 : 1;
  }
  if (tray.dwMediaDirection == 2) return fSwapped ? 3 : 2;
  return 1;
}

// The first mapping the rules gave this device index; index 0 is no tray.
const TrayMapping* MappingOf(DWORD dwDeviceIndex, WORD cMappings, const TrayMapping* pMappings) {
  // Trays that no rule assigns also carry index 0. Without this test a reported index of 0 would
  // pick the first of them.
  if (dwDeviceIndex == 0) return nullptr;
  for (WORD i = 0; i < cMappings; ++i)
    if (pMappings[i].wDeviceIndex == dwDeviceIndex) return &pMappings[i];
  return nullptr;
}

BOOL ReadNumber(HANDLE hPrinter, DCL_DEVICE hDevice, LPCWSTR pszKey, WORD wIndex, INT* pnValue) {
  return DEVOPT_GetDeviceValue(DEVOPT_TYPE_INTEGER, hPrinter, hDevice, pszKey, wIndex, pnValue);
}

void FreePapers(ModelPaperSize* pPapers) {
  if (pPapers != nullptr) GlobalFree(pPapers);
}

// cMedia is the allocated count, not the filled one: ReadMedia zeroes the array, so entries it did
// not reach have a null keyword and are skipped.
void FreeMedia(WORD cMedia, ModelMediaType* pMedia) {
  if (pMedia == nullptr) return;
  for (WORD i = 0; i < cMedia; ++i)
    if (pMedia[i].pszKeyword != nullptr) GlobalFree(pMedia[i].pszKeyword);
  GlobalFree(pMedia);
}

// The model's papers: code and size.
BOOL ReadPapers(ModelContext* pModel, WORD* pcPapers, ModelPaperSize** ppPapers) {
  WORD count = 0;
  ModelRecord** records = nullptr;
  // No papers is a failure here, although DEVOPT_ReadModelSection reports an empty section as a
  // success. In both cases there are no records to release.
  if (!DEVOPT_ReadModelSection(pModel, DDD_REC_PAPER, &count, &records) || count == 0) return FALSE;
  auto* papers = static_cast<ModelPaperSize*>(GlobalAlloc(GPTR, count * sizeof(ModelPaperSize)));
  if (papers != nullptr) {
    for (WORD i = 0; i < count; ++i) {
      const DddPair* size = DDD_GetPaperSize(records[i]);
      // A paper without a size keeps its entry, with size 0 by 0, so the array has as many entries
      // as the section has records.
      papers[i] = ModelPaperSize{records[i]->wId, size != nullptr ? size->wFirst : WORD{0},
                                 size != nullptr ? size->wSecond : WORD{0}};
    }
  }
  // The entries hold copied numbers only, so the records can go before the papers are used, and
  // they go on the failure path too.
  DEVOPT_ReleaseModelRecords(count, records);
  if (papers == nullptr) return FALSE;
  *pcPapers = count;
  *ppPapers = papers;
  return TRUE;
}

// The model's media types: code and keyword.
BOOL ReadMedia(ModelContext* pModel, WORD* pcMedia, ModelMediaType** ppMedia) {
  WORD count = 0;
  ModelRecord** records = nullptr;
  if (!DEVOPT_ReadModelSection(pModel, DDD_REC_FLAGGED_NAME, &count, &records) || count == 0) return FALSE;
  auto* media = static_cast<ModelMediaType*>(GlobalAlloc(GPTR, count * sizeof(ModelMediaType)));
  BOOL made = media != nullptr;
  // The first failed allocation ends the loop through made; the entries after it stay zero for
  // FreeMedia.
  for (WORD i = 0; made && i < count; ++i) {
    const auto* named = reinterpret_cast<const DddFlaggedNameRecord*>(records[i]);
    // A record without a name still gets a text, because the matching reads pszKeyword without a
    // null test.
    LPCWSTR keyword = named->pszName != nullptr ? named->pszName : TEXT("");
    // The count includes the terminating null, so the copy below brings it along.
    const INT chars = lstrlenW(keyword) + 1;
    media[i].wCode = records[i]->wId;
    media[i].pszKeyword = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(chars) * sizeof(WCHAR)));
    made = media[i].pszKeyword != nullptr;
    if (made) std::memcpy(media[i].pszKeyword, keyword, static_cast<SIZE_T>(chars) * sizeof(WCHAR));
  }
  DEVOPT_ReleaseModelRecords(count, records);
  if (!made) {
    FreeMedia(count, media);
    return FALSE;
  }
  *pcMedia = count;
  *ppMedia = media;
  return TRUE;
}

}  // namespace

// llSmall is compared with the paper's width and llLarge with its length, so the caller must sort
// the two. Both are micrometres: a paper of 2100 by 2970 matches 210000 by 297000. The result 0
// means no paper.
WORD DEVOPT_FindPaperBySize(LONGLONG llSmall, LONGLONG llLarge, LONGLONG llTolerance, const TrayMapping* pMapping,
                            WORD cPapers, const ModelPaperSize* pPapers) {
  for (WORD i = 0; i < cPapers; ++i) {
    const ModelPaperSize& paper = pPapers[i];
    // Custom codes have no fixed size to compare; DEVOPT_MatchTrayPaper decides them from the
    // custom papers and the tray's range.
    if (PAPER_IsCustomPaperCode(paper.wCode)) continue;
    if (!Within(paper.wWidth * kTenthMm, llSmall, llTolerance) || !Within(paper.wLength * kTenthMm, llLarge, llTolerance))
      continue;
    // The first paper of a fitting size decides: when the tray does not allow it, the search ends
    // with 0 and later papers are not tried.
    return TrayAllows(pMapping, paper.wCode) ? paper.wCode : 0;
  }
  return 0;
}

// The tries run from strict to loose: the model's papers exactly, the same within 1 mm, the custom
// papers, then the tray's size range. Width and length are filled in even when the paper stays
// unknown, except for a negative dimension, which leaves both 0.
WORD DEVOPT_MatchTrayPaper(const TrayInfoEntry* pTray, const TrayMapping* pMapping, WORD cPapers,
                           const ModelPaperSize* pPapers, WORD cCustomPapers, const CustomPaperEntry* pCustomPapers,
                           WORD* pwWidth, WORD* pwLength) {
  *pwWidth = 0;
  *pwLength = 0;
  if (pTray->llDimFeed < 0 || pTray->llDimXFeed < 0) return DEVOPT_PAPER_UNKNOWN;
  // The feed direction plays no part in the paper's code: the smaller dimension is taken as the
  // width, and Orientation looks at the direction separately.
  const LONGLONG small = pTray->llDimFeed < pTray->llDimXFeed ? pTray->llDimFeed : pTray->llDimXFeed;
  const LONGLONG large = pTray->llDimFeed < pTray->llDimXFeed ? pTray->llDimXFeed : pTray->llDimFeed;
  // Sizes beyond a setting's 16 bits keep their low bits, as the setting would.
  *pwWidth = static_cast<WORD>(small / kTenthMm);
  *pwLength = static_cast<WORD>(large / kTenthMm);
  // All papers are tried exactly before any is tried loosely, so a near size early in the list
  // cannot win over an exact allowed one further down. A width of 210500 fails the first pass
  // against 210000 and fits in the second, being 500 off.
  for (LONGLONG tolerance : {LONGLONG{0}, kSizeTolerance}) {
    const WORD code = DEVOPT_FindPaperBySize(small, large, tolerance, pMapping, cPapers, pPapers);
    if (code != 0) return code;
  }
  // The first row that fits wins. The tray's list of allowed codes is not asked here.
  for (WORD i = 0; pCustomPapers != nullptr && i < cCustomPapers; ++i) {
    const CustomPaperEntry& row = pCustomPapers[i];
    if (Within(row.wWidth * kTenthMm, small, kSizeTolerance) && Within(row.wLength * kTenthMm, large, kSizeTolerance))
      return row.wCode;
  }
  // The range test uses the full values, not the 16-bit ones stored above: 65636 tenths are stored
  // as 100 but compared as 65636. The division drops the rest, so 210050 micrometres count as
  // 2100.
  const LONGLONG width = small / kTenthMm, length = large / kTenthMm;
  if (width >= pMapping->minimum.wFirst && width <= pMapping->maximum.wFirst && length >= pMapping->minimum.wSecond &&
      length <= pMapping->maximum.wSecond)
    return DEVOPT_PAPER_CUSTOM;
  return DEVOPT_PAPER_UNKNOWN;
}

// A name handed out through ppszName belongs to the caller, who frees it with GlobalFree. It stays
// null for a plain match, an empty name and an unknown medium.
WORD DEVOPT_MatchMediaKeyword(LPCWSTR pszKeyword, WORD cMedia, const ModelMediaType* pMedia, LPWSTR* ppszName) {
  *ppszName = nullptr;
  for (WORD i = 0; i < cMedia; ++i) {
    const ModelMediaType& media = pMedia[i];
    if (media.wCode < kFirstNamedMedia || media.wCode > kLastNamedMedia) {
      if (lstrcmpW(pszKeyword, media.pszKeyword) == 0) return media.wCode;
      continue;
    }
    const INT chars = PrefixLength(pszKeyword, media.pszKeyword);
    // The bracket must follow the model's keyword at once: "AB" accepts "AB(x)" but neither "AB"
    // nor "ABC(x)".
    if (chars < 0 || pszKeyword[chars] != TEXT('(')) continue;
    LPWSTR name = nullptr;
    INT nameChars = 0;
    if (!PG_ExtractDelimitedText(&name, &nameChars, pszKeyword + chars, TEXT('('), TEXT(')')))
      return DEVOPT_MEDIA_UNKNOWN;
    if (nameChars > 0) {
      *ppszName = name;
    } else if (name != nullptr) {
      // An empty name is dropped, but the media code still counts.
      GlobalFree(name);
    }
    return media.wCode;
  }
  return DEVOPT_MEDIA_UNKNOWN;
}

// pRecords must be zeroed and have room for DEVOPT_RECORDS_PER_TRAY records for each tray. After
// FALSE the records of earlier trays may already hold texts, so the caller has to free the whole
// array.
BOOL DEVOPT_BuildTrayRecords(ModelContext* pModel, INT nTrays, const TrayInfoEntry* pTrays, WORD cMappings,
                             const TrayMapping* pMappings, WORD cPapers, const ModelPaperSize* pPapers,
                             WORD cMedia, const ModelMediaType* pMedia, WORD cCustomPapers,
                             const CustomPaperEntry* pCustomPapers, OptionValueRecord* pRecords) {
  const BOOL swapped = (DDD_GetPropertyValue(pModel->main, kOrientationProperty, sizeof(DWORD), 0) &
                        kOrientationSwapped) != 0;
  for (INT t = 0; t < nTrays; ++t) {
    const TrayInfoEntry& tray = pTrays[t];
    const TrayMapping* mapping = MappingOf(tray.dwDeviceIndex, cMappings, pMappings);
    WORD ids[ITEM_TRAY_SETTINGS] = {};
    // A tray without a mapping or setting ids is no error. Its records stay zero and the later
    // trays keep their places.
    if (mapping == nullptr || !ITEM_GetTrayItemIds(mapping->wTrayCode, ids)) continue;
    OptionValueRecord* out = pRecords + static_cast<SIZE_T>(t) * DEVOPT_RECORDS_PER_TRAY;
    WORD width = 0, length = 0;
    const WORD paper =
        DEVOPT_MatchTrayPaper(&tray, mapping, cPapers, pPapers, cCustomPapers, pCustomPapers, &width, &length);
    LPWSTR name = nullptr;
    const WORD media = DEVOPT_MatchMediaKeyword(tray.szMediaKeyword, cMedia, pMedia, &name);
    NumberRecord(ids[kIdPaper], paper, &out[kSlotPaper]);
    NumberRecord(ids[kIdWidth], width, &out[kSlotWidth]);
    NumberRecord(ids[kIdLength], length, &out[kSlotLength]);
    NumberRecord(ids[kIdOrientation], Orientation(tray, swapped), &out[kSlotOrientation]);
    NumberRecord(ids[kIdMedia], media, &out[kSlotMedia]);
    WORD nameSetting = 0;
    BOOL made = TRUE;
    // A medium without a name setting leaves the name record zero, and the tray still succeeds.
    if (name != nullptr && PG_GetTrayNameSettingId(media, &nameSetting))
      made = DEVOPT_MakeTextValue(nameSetting, name, &out[kSlotName]);
    // The name is freed before the result is tested, so a failed text value does not leak it.
    if (name != nullptr) GlobalFree(name);
    if (!made) return FALSE;
  }
  return TRUE;
}

// The outputs are set only when every tray was read. The caller frees the array with GlobalFree.
BOOL DEVOPT_ReadTrayInfo(HANDLE hPrinter, DCL_DEVICE hDevice, INT* pnTrays, TrayInfoEntry** ppTrays) {
  *pnTrays = 0;
  *ppTrays = nullptr;
  INT count = 0;
  // More trays than the model has tray codes is not a count to trust.
  if (!ReadNumber(hPrinter, hDevice, kTrayCount, 0, &count) || count < 0 || count > DEVOPT_MAX_TRAYS) return FALSE;
  // No trays is a success with a null array.
  if (count == 0) return TRUE;
  auto* trays = static_cast<TrayInfoEntry*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(count) * sizeof(TrayInfoEntry)));
  if (trays == nullptr) return FALSE;
  // Only values read through a printer handle are scaled: 2100 becomes 210000. Without a handle
  // they are taken as micrometres already.
  const LONGLONG scale = hPrinter != nullptr ? kMonitorToMicrometres : 1;
  for (INT i = 0; i < count; ++i) {
    const WORD index = static_cast<WORD>(i);
    INT deviceIndex = 0, direction = 0, feed = 0, across = 0;
    TrayInfoEntry& tray = trays[i];
    if (!ReadNumber(hPrinter, hDevice, kTrayIndex, index, &deviceIndex) ||
        !ReadNumber(hPrinter, hDevice, kTrayDirection, index, &direction) ||
        !ReadNumber(hPrinter, hDevice, kTrayDimFeed, index, &feed) ||
        !ReadNumber(hPrinter, hDevice, kTrayDimXFeed, index, &across) ||
        !DEVOPT_GetDeviceValue(DEVOPT_TYPE_TEXT, hPrinter, hDevice, kTrayMediaType, index, tray.szMediaKeyword)) {
      // One value that cannot be read discards the whole list, so the caller never sees a
      // half-filled tray.
      GlobalFree(trays);
      return FALSE;
    }
    // The matching reads the keyword up to its null, so one is forced into the last place.
    tray.szMediaKeyword[DEVOPT_LIBRARY_TEXT_CHARS - 1] = 0;
    tray.dwDeviceIndex = static_cast<DWORD>(deviceIndex);
    tray.dwMediaDirection = static_cast<DWORD>(direction);
    // The scale is 64 bits wide, so the product is too. A negative value stays negative, and
    // DEVOPT_MatchTrayPaper then answers unknown.
    tray.llDimFeed = feed * scale;
    tray.llDimXFeed = across * scale;
  }
  *pnTrays = count;
  *ppTrays = trays;
  return TRUE;
}

// On success the caller owns the records; they can be null with a count of 0 when the printer
// reports no trays.
BOOL DEVOPT_ReadTrayRecords(HANDLE hPrinter, DCL_DEVICE hDevice, ModelContext* pModel, WORD cCustomPapers,
                            const CustomPaperEntry* pCustomPapers, WORD* pcRecords, OptionValueRecord** ppRecords,
                            WORD cInstalled, const OptionValueRecord* pInstalled) {
  if (pModel == nullptr || pcRecords == nullptr || ppRecords == nullptr) return FALSE;
  *pcRecords = 0;
  *ppRecords = nullptr;
  WORD cPapers = 0, cMedia = 0, cMappings = 0;
  ModelPaperSize* papers = nullptr;
  ModelMediaType* media = nullptr;
  TrayMapping* mappings = nullptr;
  TrayInfoEntry* trays = nullptr;
  INT nTrays = 0;
  OptionValueRecord* records = nullptr;
  // The chain stops at the first failure. Counts and pointers start at 0 and null, so the cleanup
  // below is the same however far it came.
  BOOL done = ReadPapers(pModel, &cPapers, &papers) && ReadMedia(pModel, &cMedia, &media) &&
              DEVOPT_ReadTrayMappings(pModel, cInstalled, pInstalled, &cMappings, &mappings) &&
              DEVOPT_ReadTrayInfo(hPrinter, hDevice, &nTrays, &trays);
  const INT cRecords = nTrays * DEVOPT_RECORDS_PER_TRAY;
  if (done && cRecords > 0) {
    // The block must be zeroed: DEVOPT_BuildTrayRecords leaves the records of skipped trays and
    // missing names untouched.
    records = static_cast<OptionValueRecord*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(cRecords) * sizeof(OptionValueRecord)));
    done = records != nullptr && DEVOPT_BuildTrayRecords(pModel, nTrays, trays, cMappings, mappings, cPapers, papers,
                                                         cMedia, media, cCustomPapers, pCustomPapers, records);
    if (!done) {
      DEVOPT_FreeRecordArray(static_cast<WORD>(cRecords), records);
      records = nullptr;
    }
  }
  // The inputs are released on success as well as on failure; only the records leave this method.
  FreePapers(papers);
  FreeMedia(cMedia, media);
  DEVOPT_FreeTrayMappings(cMappings, mappings);
  if (trays != nullptr) GlobalFree(trays);
  if (!done) return FALSE;
  *pcRecords = static_cast<WORD>(cRecords);
  *ppRecords = records;
  return TRUE;
}
