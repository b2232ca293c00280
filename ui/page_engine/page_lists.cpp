// Page tables, descriptor variants, the sheet's page list and its
// PROPSHEETPAGEW records, and the driver's help file.
#include "page_engine/page_lists.h"

#include <winspool.h>

#include "dm_client.h"
#include "model_db/model_queries.h"
#include "utilities.h"

namespace {

// The order of the numbers is the order of the tabs, since each later step keeps it. Window 5
// stands here in its plain form; PG_SelectPageVariant may put window 46 in its place.
constexpr INT kDevicePages[] = {5, 6};
constexpr INT kDocumentPages[] = {1, 2, 3, 13};
// Kinds 3 and 4 show window 3 ahead of window 2 and end with window 52, which PG_CollectPageTable
// drops again for kind 3. This is the longest table, and PG_CollectSheetPages sizes its local
// array by it.
constexpr INT kKind34DocumentPages[] = {1, 3, 2, 13, 52};

constexpr WORD kFaxPageDeviceKind = 4;
constexpr INT kFaxPage = 52;

// Capabilities and settings that choose a variant.
constexpr DWORD kCapabilityVariantDevicePage = 0x02000000;
constexpr DWORD kCapabilityMainPage580 = UTIL_CAPABILITY_BIT(47);
constexpr DWORD kCapabilityFaxPage6011 = UTIL_CAPABILITY_BIT(41);
constexpr DWORD kCapabilityItemSets = 0x08000000;
constexpr DWORD kCapabilitySecondItemSet = UTIL_CAPABILITY_BIT(38);
constexpr WORD kSettingFinisher = 4359;
constexpr WORD kSettingMonochrome = 270;

// The database's codes run opposite to the answers below: database 2 becomes 1 for colour, and
// database 1 becomes 2 for monochrome. A raw database code must not be compared with kColorModel
// or kMonochromeModel.
constexpr WORD kDatabaseColour = 2;
constexpr WORD kDatabaseMonochrome = 1;

enum : INT { kColorModel = 1, kMonochromeModel = 2 };

// The chosen variants of the sheet's pages; FALSE when the sheet has none.
BOOL CollectChosenPages(LPVOID pSettings, LPVOID pPrinterSettings, INT nSheetType, const SheetState* pState,
                        WORD wDeviceKind, INT* pcPages, const WndInfoEntry** ppPages) {
  if (pState == nullptr) return FALSE;
  const BOOL kind3Or4 = wDeviceKind == 3 || wDeviceKind == 4;
  // A sheet that collects no pages counts as a failure, so callers never go on to allocate or fill
  // an empty list.
  if (!PG_CollectSheetPages(nSheetType, wDeviceKind, kind3Or4, pcPages, ppPages) || *pcPages == 0) return FALSE;
  // Variants replace their pages in place, one for one, so neither the count nor the tab order
  // changes here.
  for (INT i = 0; i < *pcPages; ++i)
    ppPages[i] = PG_SelectPageVariant(kind3Or4, pSettings, pPrinterSettings, ppPages[i], pState);
  return TRUE;
}

// Entries that are null or have no record count as zero sub-windows. Sizing and filling both rely
// on this one count, which keeps their totals equal.
WORD SubWindowCount(const WndInfoEntry* pEntry) {
  return pEntry != nullptr && pEntry->pRecord != nullptr ? pEntry->pRecord->cSubWindows : 0;
}

// A new text holding a copy of pszText; null on no memory.
LPWSTR CopyTitleText(LPCWSTR pszText) {
  // The extra character holds the terminating zero. The block comes from GlobalAlloc, so whoever
  // receives the copy releases it with GlobalFree.
  const SIZE_T cb = (static_cast<SIZE_T>(lstrlenW(pszText)) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, cb));
  if (copy != nullptr) lstrcpyW(copy, pszText);
  return copy;
}

// The model database's name of a feature as a new text; null when none.
LPWSTR FeatureTitle(ModelContext* pModel, WORD wItemId) {
  if (pModel == nullptr || wItemId == 0) return nullptr;
  LPCWSTR name = nullptr;
  ModelRecord* record = nullptr;
  WORD status = 0;
  if (!DDD_GetFeature(pModel, wItemId, nullptr, nullptr, &name, &record, &status)) return nullptr;
  // The name is copied before the record is released, so the title does not depend on the record's
  // storage. An empty name gives null, and the page then goes without a database title.
  LPWSTR title = name != nullptr && name[0] != 0 ? CopyTitleText(name) : nullptr;
  DDD_FreeRecord(&record, -1);
  return title;
}

}  // namespace

BOOL PG_CollectPageTable(const WndInfoEntry* const* ppTable, INT cTable, WORD wDeviceKind, INT* pcPages,
                         const WndInfoEntry** ppPages) {
  if (pcPages == nullptr || ppPages == nullptr || (ppTable == nullptr && cTable > 0)) return FALSE;
  *pcPages = 0;
  for (INT i = 0; i < cTable; ++i) {
    const WndInfoEntry* page = ppTable[i];
    if (page == nullptr) continue;
    // This test comes before the limit test, so a dropped window 52 does not use up one of the 20
    // places.
    if (page->dwWindow == kFaxPage && wDeviceKind != kFaxPageDeviceKind) continue;
    // The limit is tested before the write because ppPages has room for exactly PG_MAX_SHEET_PAGES
    // entries. The pages collected so far stay in the array.
    if (*pcPages == PG_MAX_SHEET_PAGES) {
      MessageBoxW(nullptr, TEXT("Tab's number is too large.\n"), TEXT("local_SetWndInfoList error!"), MB_OK);
      return FALSE;
    }
    ppPages[(*pcPages)++] = page;
  }
  return TRUE;
}

BOOL PG_CollectSheetPages(INT nSheetType, WORD wDeviceKind, BOOL fKind3Or4, INT* pcPages,
                          const WndInfoEntry** ppPages) {
  const INT* numbers = nullptr;
  INT count = 0;
  if (nSheetType == PG_SHEET_TYPE_DEVICE) {
    numbers = kDevicePages;
    count = static_cast<INT>(sizeof(kDevicePages) / sizeof(kDevicePages[0]));
  } else if (nSheetType == PG_SHEET_TYPE_DOCUMENT && fKind3Or4) {
    numbers = kKind34DocumentPages;
    count = static_cast<INT>(sizeof(kKind34DocumentPages) / sizeof(kKind34DocumentPages[0]));
  } else if (nSheetType == PG_SHEET_TYPE_DOCUMENT) {
    numbers = kDocumentPages;
    count = static_cast<INT>(sizeof(kDocumentPages) / sizeof(kDocumentPages[0]));
  } else {
    // The count is cleared so that a caller who ignores the answer does not loop over a stale
    // number.
    if (pcPages != nullptr) *pcPages = 0;
    return FALSE;
  }
  // The array has five places, the length of the longest table. A longer page table added above
  // must also raise this size, or the loop below writes past the end.
  const WndInfoEntry* table[sizeof(kKind34DocumentPages) / sizeof(kKind34DocumentPages[0])] = {};
  // Pages are looked up in their default variant, and the variant is chosen later. A null answer
  // is harmless, since PG_CollectPageTable skips null entries.
  for (INT i = 0; i < count; ++i) table[i] = PG_GetWindowEntry(numbers[i], PG_VARIANT_DEFAULT);
  return PG_CollectPageTable(table, count, wDeviceKind, pcPages, ppPages);
}

// Only windows 1, 3, 5 and 52 have a choice to make; any other page comes back unchanged. The page
// passed in is also the answer when the chosen variant has no entry.
const WndInfoEntry* PG_SelectPageVariant(BOOL fKind3Or4, LPVOID pSettings, LPVOID pPrinterSettings,
                                         const WndInfoEntry* pPage, const SheetState* pState) {
  if (pPage == nullptr || pState == nullptr) return pPage;
  INT variant = PG_VARIANT_DEFAULT;
  INT window = static_cast<INT>(pPage->dwWindow);
  switch (window) {
    case 1:
      // Passing the layout through PG_ShownMainPageLayout turns 0 into 1, so a sheet whose
      // finisher cannot be read still gets the default main page.
      switch (PG_ShownMainPageLayout(PG_SelectMainPageLayout(fKind3Or4, pSettings, pPrinterSettings, pState))) {
        case 2:
          variant = PG_MAIN_PAGE_3856;
          break;
        case 3:
          variant = PG_MAIN_PAGE_580;
          break;
        default:
          break;
      }
      break;
    case 3:
      // A model of unknown colour kind (-1) keeps the default page; only a known monochrome model
      // changes it.
      if (PG_GetColorModelKind(pState->pModelContext) == kMonochromeModel) variant = PG_COLOR_PAGE_MONO;
      break;
    case 5:
      // Here the window number changes and the variant stays the default, unlike in the other
      // cases.
      if (PG_HasModelFeature(pState, kCapabilityVariantDevicePage)) window = 46;
      break;
    case kFaxPage:
      if (PG_HasModelFeature(pState, kCapabilityFaxPage6011)) variant = PG_FAX_PAGE_6011;
      break;
    default:
      return pPage;
  }
  const WndInfoEntry* chosen = PG_GetWindowEntry(window, variant);
  // Falling back to the original page keeps the tab when the catalogue answers null.
  return chosen != nullptr ? chosen : pPage;
}

const WndInfoEntry** PG_ExpandPageEntries(const WndInfoEntry* const* ppEntries, INT cEntries, INT* pcOut) {
  if (pcOut == nullptr) return nullptr;
  *pcOut = 0;
  if (ppEntries == nullptr || cEntries <= 0) return nullptr;
  INT total = 0;
  // Each entry takes one place plus one for each sub-window: pages with 2, 0 and 4 sub-windows
  // need 3 + 1 + 5 = 9 places. PG_AllocPageList adds up the same sum, and the two must stay alike.
  for (INT i = 0; i < cEntries; ++i) total += 1 + SubWindowCount(ppEntries[i]);
  auto* list = static_cast<const WndInfoEntry**>(GlobalAlloc(GPTR, total * sizeof(WndInfoEntry*)));
  if (list == nullptr) return nullptr;
  INT at = 0;
  for (INT i = 0; i < cEntries; ++i) {
    // A null entry is copied as well, because the sum above gave it a place. Sub-windows are
    // followed one level deep; their own sub-windows are not added.
    list[at++] = ppEntries[i];
    for (WORD s = 0; s < SubWindowCount(ppEntries[i]); ++s) list[at++] = ppEntries[i]->pRecord->ppSubWindows[s];
  }
  *pcOut = total;
  return list;
}

const WindowRecord** PG_SelectPageEntries(const WndInfoEntry* const* ppList, INT cList, INT* pcOut) {
  if (pcOut == nullptr) return nullptr;
  *pcOut = 0;
  if (ppList == nullptr || cList <= 0) return nullptr;
  INT pages = 0;
  for (INT i = 0; i < cList; ++i)
    if (ppList[i] != nullptr && ppList[i]->pRecord != nullptr) ++pages;
  if (pages == 0) return nullptr;
  // The array is the caller's to free, but the records it points to still belong to the entries.
  // Both loops must use the same condition, or the array would be overrun or left with null
  // places.
  auto* records = static_cast<const WindowRecord**>(GlobalAlloc(GPTR, pages * sizeof(WindowRecord*)));
  if (records == nullptr) return nullptr;
  INT at = 0;
  for (INT i = 0; i < cList; ++i)
    if (ppList[i] != nullptr && ppList[i]->pRecord != nullptr) records[at++] = ppList[i]->pRecord;
  *pcOut = pages;
  return records;
}

// The pages are chosen here only to learn the length, and PG_FillPageList chooses them again. Both
// calls therefore need the same arguments and unchanged settings, or the lengths may differ.
const WndInfoEntry** PG_AllocPageList(LPVOID pSettings, LPVOID pPrinterSettings, INT nSheetType,
                                      const SheetState* pState, INT* pcEntries, LPVOID, WORD wDeviceKind) {
  if (pcEntries == nullptr) return nullptr;
  *pcEntries = 0;
  const WndInfoEntry* pages[PG_MAX_SHEET_PAGES] = {};
  INT count = 0;
  if (!CollectChosenPages(pSettings, pPrinterSettings, nSheetType, pState, wDeviceKind, &count, pages))
    return nullptr;
  INT total = 0;
  for (INT i = 0; i < count; ++i) total += 1 + SubWindowCount(pages[i]);
  auto* list = static_cast<const WndInfoEntry**>(GlobalAlloc(GPTR, total * sizeof(WndInfoEntry*)));
  if (list != nullptr) *pcEntries = total;
  return list;
}

BOOL PG_FillPageList(LPVOID pSettings, LPVOID pPrinterSettings, INT nSheetType, const SheetState* pState,
                     const WndInfoEntry** ppList, LPVOID, WORD wDeviceKind) {
  if (ppList == nullptr) return FALSE;
  const WndInfoEntry* pages[PG_MAX_SHEET_PAGES] = {};
  INT count = 0;
  if (!CollectChosenPages(pSettings, pPrinterSettings, nSheetType, pState, wDeviceKind, &count, pages))
    return FALSE;
  INT expandedCount = 0;
  const WndInfoEntry** expanded = PG_ExpandPageEntries(pages, count, &expandedCount);
  if (expanded == nullptr) return FALSE;
  // The list was sized for these pages; a list of another size is refused.
  const SIZE_T capacity = UTIL_GetBufferSize(ppList) / sizeof(WndInfoEntry*);
  // The test asks for enough room, not for an equal length: a longer list is filled from the front
  // and its tail is left alone, while a shorter one is not written at all.
  const BOOL fits = capacity >= static_cast<SIZE_T>(expandedCount);
  if (fits)
    for (INT i = 0; i < expandedCount; ++i) ppList[i] = expanded[i];
  GlobalFree(expanded);
  return fits;
}

PROPSHEETPAGEW* PG_BuildPropSheetPages(const WndInfoEntry* const* ppList, SheetState* pState, INT cList,
                                       INT* pcPages) {
  if (pcPages == nullptr) return nullptr;
  *pcPages = 0;
  if (pState == nullptr) return nullptr;
  INT count = 0;
  const WindowRecord** records = PG_SelectPageEntries(ppList, cList, &count);
  if (records == nullptr) return nullptr;
  auto* pages = static_cast<PROPSHEETPAGEW*>(GlobalAlloc(GPTR, count * sizeof(PROPSHEETPAGEW)));
  // The title array is allocated only once the page records exist, so a failure of either leaves
  // just the blocks freed here. It has one slot more than there are pages, enough even if every
  // title comes from the database.
  if (pages == nullptr || !PG_AllocPageTitles(pState, (static_cast<SIZE_T>(count) + 1) * sizeof(LPWSTR))) {
    if (pages != nullptr) GlobalFree(pages);
    GlobalFree(records);
    return nullptr;
  }
  INT titles = 0;
  for (INT i = 0; i < count; ++i) {
    const WindowRecord* record = records[i];
    PROPSHEETPAGEW& page = pages[i];
    page.dwSize = sizeof(PROPSHEETPAGEW);
    page.dwFlags = PSP_HASHELP;
    page.pszTemplate = MAKEINTRESOURCEW(record->nTemplate);
    page.pfnDlgProc = record->pfnDlgProc;
    // A title resource comes first, then the database's name of the feature. With neither,
    // PSP_USETITLE stays off and the tab shows the caption of the dialog template.
    if (record->nTitle != PG_NONE) {
      page.dwFlags |= PSP_USETITLE;
      page.pszTitle = MAKEINTRESOURCEW(record->nTitle);
    } else if (LPWSTR title = FeatureTitle(pState->pModelContext, record->wItemId)) {
      // The page record only borrows this pointer, so the state keeps the text and it must outlive
      // the record's use. The index counts stored titles, not pages, which leaves no gaps in the
      // array.
      pState->ppszPageTitles[titles++] = title;
      page.dwFlags |= PSP_USETITLE;
      page.pszTitle = title;
    }
  }
  GlobalFree(records);
  *pcPages = count;
  return pages;
}

INT PG_SelectMainPageLayout(BOOL fKind3Or4, LPVOID pSettings, LPVOID pPrinterSettings, const SheetState* pState) {
  if (!fKind3Or4 || pSettings == nullptr || pPrinterSettings == nullptr || pState == nullptr) return 0;
  // The capability decides before the finisher is read, so such a model gets 3 even when setting
  // 4359 cannot be read.
  if (PG_HasModelFeature(pState, kCapabilityMainPage580)) return 3;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(kSettingFinisher, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return 0;
  // Only the low byte counts: a value of 0x0103 is finisher 3 and gives layout 2.
  const BYTE finisher = static_cast<BYTE>(value);
  return finisher == 3 || finisher == 4 ? 2 : 1;
}

INT PG_ShownMainPageLayout(INT nLayout) { return nLayout == 2 || nLayout == 3 ? nLayout : 1; }

BOOL PG_SelectMainPageItemSet(const SheetState* pState, INT* pnSet) {
  if (pState == nullptr || pnSet == nullptr) return FALSE;
  // The second capability matters only when the first is present; alone it still gives set 0.
  if (!PG_HasModelFeature(pState, kCapabilityItemSets))
    *pnSet = 0;
  else
    *pnSet = PG_HasModelFeature(pState, kCapabilitySecondItemSet) ? 2 : 1;
  return TRUE;
}

INT PG_GetColorModelKind(ModelContext* pModel) {
  switch (DDD_GetColorKind(pModel)) {
    case kDatabaseColour:
      return kColorModel;
    case kDatabaseMonochrome:
      return kMonochromeModel;
    default:
      return -1;
  }
}

INT PG_GetEffectiveColorMode(LPVOID pSettings, ModelContext* pModel) {
  const INT kind = PG_GetColorModelKind(pModel);
  // A monochrome model is answered before the settings are looked at, so it works with null
  // settings. The numbers differ from PG_GetColorModelKind: here 1 is monochrome and 2 is colour.
  if (kind == kMonochromeModel) return 1;
  if (kind != kColorModel || pSettings == nullptr) return -1;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(kSettingMonochrome, pSettings, nullptr, &type, &size, &value) != DMA_OK) return -1;
  // Any value other than 1 counts as colour.
  return static_cast<DWORD>(value) == 1 ? 1 : 2;
}

LPWSTR PG_GetDriverHelpFile(HANDLE hPrinter) {
  if (hPrinter == nullptr) return nullptr;
  LPBYTE info = UTIL_GetPrinterDriverInfo(hPrinter, 3);
  if (info == nullptr) return nullptr;
  LPCWSTR help = reinterpret_cast<const DRIVER_INFO_3W*>(info)->pHelpFile;
  // pHelpFile points into the buffer that holds the driver information, so the path must be copied
  // before that buffer is released.
  LPWSTR copy = help != nullptr && help[0] != 0 ? CopyTitleText(help) : nullptr;
  UTIL_FreeIfSet(info);
  return copy;
}

INT PG_FindHelpIdOfControl(HWND hDialog, HWND hControl, const HelpPair* pPairs) {
  if (hDialog == nullptr || hControl == nullptr || pPairs == nullptr) return 0;
  // The table ends at a pair with control id 0, and without that pair the loop would run on. A
  // control the dialog lacks gives a null handle, which cannot equal hControl because null was
  // refused above.
  for (const HelpPair* pair = pPairs; pair->nControlId != 0; ++pair)
    if (GetDlgItem(hDialog, pair->nControlId) == hControl) return pair->nHelpId;
  return 0;
}
