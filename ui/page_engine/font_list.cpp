// Font lists of the watermark and annotation pages and the resolution of a
// font-name setting to a screen font.
#include "page_engine/font_list.h"

#include "dm_client.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

// Builds the list of selectable fonts and finds the screen font for a font name held in a setting.
// Building links the TrueType families into a list during enumeration, then adds the device-font
// names from the model's records; a failure on the way frees everything. Resolving searches the
// sheet's font table for the name, and on a miss maps it, through its device-font record if there
// is one, to a screen font name and searches the same table again.
constexpr UINT kIdsDeviceFontA = 731;
constexpr UINT kIdsDeviceFontB = 732;
constexpr UINT kIdsScreenFontA = 733;
constexpr UINT kIdsScreenFontB = 734;
constexpr UINT kIdsFallbackFont = 735;
// Device-font attribute bytes.
constexpr DWORD kAttrCharSet = 25;
// The highest attribute byte read. FindDeviceFont therefore asks for a record size above 30, which
// covers byte 25 as well.
constexpr DWORD kAttrPitchFamily = 30;
// A character set of 200 in a device-font record is reported as 0.
constexpr BYTE kUnsetCharSet = 200;

// ppTail is the address of the pointer that receives the next node: first the list's pFamilies,
// then the pNext of the newest node. This appends in enumeration order without walking the list.
struct EnumState {
  FontNameList* pList;
  FontFamilyNode** ppTail;
};

// The copy belongs to the caller and is released with GlobalFree. Null when memory runs out.
LPWSTR CopyName(LPCWSTR pszName) {
  const SIZE_T cb = (static_cast<SIZE_T>(lstrlenW(pszName)) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, cb));
  if (copy != nullptr) lstrcpyW(copy, pszName);
  return copy;
}

// Returning 1 continues the enumeration and 0 stops it. EnumFontFamiliesW hands back the last
// value returned here, so a 0 for lack of memory reaches PG_BuildFontList as a failure, while a
// font that is not TrueType is passed over with 1.
int CALLBACK AddTrueTypeFamily(const LOGFONTW* pLogFont, const TEXTMETRICW*, DWORD dwFontType, LPARAM lParam) {
  if ((dwFontType & TRUETYPE_FONTTYPE) == 0) return 1;
  auto* state = reinterpret_cast<EnumState*>(lParam);
  auto* node = static_cast<FontFamilyNode*>(GlobalAlloc(GPTR, sizeof(FontFamilyNode)));
  if (node == nullptr) return 0;
  *state->ppTail = node;  // linked first, so a failure below frees it with the list
  state->ppTail = &node->pNext;
  node->pszName = CopyName(pLogFont->lfFaceName);
  node->pLogFont = static_cast<LOGFONTW*>(GlobalAlloc(GPTR, sizeof(LOGFONTW)));
  if (node->pszName == nullptr || node->pLogFont == nullptr) return 0;
  *node->pLogFont = *pLogFont;
  // With a width of 0, GDI picks the width that suits the height, so a later change of height does
  // not distort the font.
  node->pLogFont->lfWidth = 0;
  ++state->pList->cFamilies;
  return 1;
}

// A model without device fonts is a success and leaves pDeviceNames null. The array is sized for
// one entry per record, so the names that remain after skipping repeats always fit.
BOOL AddDeviceFontNames(ModelContext* pModel, FontNameList* pList) {
  const WORD count = DDD_GetRecordCount(pModel->main, DDD_REC_DEVICE_FONT);
  if (count == 0) return TRUE;
  pList->pDeviceNames =
      static_cast<WCHAR(*)[PG_FONT_NAME_CHARS]>(GlobalAlloc(GPTR, static_cast<SIZE_T>(count) * PG_FONT_NAME_CHARS * sizeof(WCHAR)));
  if (pList->pDeviceNames == nullptr) return FALSE;
  WCHAR previous[PG_FONT_NAME_CHARS] = {};
  for (WORD i = 1; i <= count; ++i) {
    ModelRecord* record = nullptr;
    if (DDD_ReadRecordByIndex(FALSE, pModel->main, pModel->companion, DDD_REC_DEVICE_FONT, i, &record) != DDD_OK)
      return FALSE;
    WCHAR name[PG_FONT_NAME_CHARS] = {};
    if (LPCWSTR recordName = DDD_GetRecordName(record)) lstrcpynW(name, recordName, PG_FONT_NAME_CHARS);
    DDD_FreeRecord(&record, -1);
    // Only the name just before is compared, so A, A, B, A yields A, B, A. Because previous starts
    // empty, nameless records at the start are skipped too.
    if (lstrcmpW(name, previous) == 0) continue;
    lstrcpynW(pList->pDeviceNames[pList->cDeviceNames++], name, PG_FONT_NAME_CHARS);
    lstrcpynW(previous, name, PG_FONT_NAME_CHARS);
  }
  return TRUE;
}

// The first device-font record of that name: its alias, character set and
// pitch and family. FALSE when there is none.
BOOL FindDeviceFont(ModelContext* pModel, LPCWSTR pszName, LPWSTR pszAlias, BYTE* pbCharSet, BYTE* pbPitch) {
  if (pModel == nullptr || pModel->main == nullptr) return FALSE;
  const WORD count = DDD_GetRecordCount(pModel->main, DDD_REC_DEVICE_FONT);
  for (WORD i = 1; i <= count; ++i) {
    ModelRecord* record = nullptr;
    // An unreadable record is passed over here, whereas AddDeviceFontNames gives up on one.
    if (DDD_ReadRecordByIndex(TRUE, pModel->main, pModel->companion, DDD_REC_DEVICE_FONT, i, &record) != DDD_OK)
      continue;
    LPCWSTR name = DDD_GetRecordName(record);
    const BYTE* attributes = DDD_GetFontAttributes(record);
    // A record of the right name whose attributes are absent or too short does not match, and the
    // search goes on to later records.
    const bool match = name != nullptr && lstrcmpW(name, pszName) == 0 && attributes != nullptr &&
                       DDD_GetFontRecordSize(record) > kAttrPitchFamily;
    if (match) {
      LPCWSTR alias = DDD_GetFontAlias(record);
      pszAlias[0] = 0;
      if (alias != nullptr) lstrcpynW(pszAlias, alias, PG_FONT_NAME_CHARS);
      *pbCharSet = attributes[kAttrCharSet] == kUnsetCharSet ? 0 : attributes[kAttrCharSet];
      // The high four bits are kept and bit 0 selects the pitch: 0x31 becomes 0x32
      // (VARIABLE_PITCH) and 0x30 becomes 0x31 (FIXED_PITCH).
      const BYTE pitchFamily = attributes[kAttrPitchFamily];
      *pbPitch = static_cast<BYTE>((pitchFamily & 0xF0) | ((pitchFamily & 1) != 0 ? VARIABLE_PITCH : FIXED_PITCH));
    }
    // Released on a match as well. The alias and attribute bytes have been copied out by now, as
    // they are reached through the record.
    DDD_FreeRecord(&record, -1);
    if (match) return TRUE;
  }
  return FALSE;
}

BOOL LoadFontString(HMODULE hResource, UINT uId, LPWSTR pszName) {
  return LoadStringW(hResource, uId, pszName, PG_FONT_NAME_CHARS) > 0;
}

}  // namespace

// Also takes a half-built list: a node whose name or LOGFONTW could not be allocated is already
// linked and has null members.
void PG_FreeFontList(FontNameList* pList) {
  if (pList == nullptr) return;
  FontFamilyNode* node = pList->pFamilies;
  while (node != nullptr) {
    FontFamilyNode* next = node->pNext;
    if (node->pszName != nullptr) GlobalFree(node->pszName);
    if (node->pLogFont != nullptr) GlobalFree(node->pLogFont);
    GlobalFree(node);
    node = next;
  }
  if (pList->pDeviceNames != nullptr) GlobalFree(pList->pDeviceNames);
  GlobalFree(pList);
}

FontNameList* PG_BuildFontList(ModelContext* pModel) {
  if (pModel == nullptr || pModel->main == nullptr) return nullptr;
  auto* list = static_cast<FontNameList*>(GlobalAlloc(GPTR, sizeof(FontNameList)));
  if (list == nullptr) return nullptr;
  HWND desktop = GetDesktopWindow();
  HDC screen = GetDC(desktop);
  EnumState state{list, &list->pFamilies};
  const int enumerated = screen != nullptr
                             ? EnumFontFamiliesW(screen, nullptr, reinterpret_cast<FONTENUMPROCW>(&AddTrueTypeFamily),
                                                 reinterpret_cast<LPARAM>(&state))
                             : 0;
  if (screen != nullptr) ReleaseDC(desktop, screen);
  // A result of 0 means that there was no screen device context or that the enumeration failed or
  // was stopped by the callback. The partial list is then discarded.
  if (enumerated == 0 || !AddDeviceFontNames(pModel, list)) {
    PG_FreeFontList(list);
    return nullptr;
  }
  return list;
}

// The result points into the sheet's own table and must not be freed. lstrcmpW makes the
// comparison case-sensitive, and the first matching entry wins.
LOGFONTW* PG_FindSheetFont(const SheetState* pState, LPCWSTR pszFace, INT* pnStatus) {
  INT status = PG_FONT_BAD_ARGUMENT;
  LOGFONTW* found = nullptr;
  if (pState != nullptr && pszFace != nullptr) {
    status = pState->pSheetFonts == nullptr ? PG_FONT_NO_TABLE : PG_FONT_NOT_FOUND;
    for (WORD i = 0; pState->pSheetFonts != nullptr && i < pState->cSheetFonts && found == nullptr; ++i)
      if (lstrcmpW(pState->pSheetFonts[i].lfFaceName, pszFace) == 0) found = &pState->pSheetFonts[i];
    if (found != nullptr) status = PG_FONT_FOUND;
  }
  if (pnStatus != nullptr) *pnStatus = status;
  return found;
}

// pszName must hold 32 characters. A non-empty alias wins over the resource strings, and the name
// is cleared first so that no earlier text is left in it.
BOOL PG_MapDeviceFontName(HMODULE hResource, LPWSTR pszName, LPCWSTR pszDeviceFont, LPCWSTR pszAlias) {
  if (pszName == nullptr || pszDeviceFont == nullptr) return FALSE;
  pszName[0] = 0;
  if (pszAlias != nullptr && pszAlias[0] != 0) {
    lstrcpynW(pszName, pszAlias, PG_FONT_NAME_CHARS);
    return TRUE;
  }
  WCHAR known[PG_FONT_NAME_CHARS] = {};
  if (LoadFontString(hResource, kIdsDeviceFontA, known) && lstrcmpW(known, pszDeviceFont) == 0)
    return LoadFontString(hResource, kIdsScreenFontA, pszName);
  if (LoadFontString(hResource, kIdsDeviceFontB, known) && lstrcmpW(known, pszDeviceFont) == 0)
    return LoadFontString(hResource, kIdsScreenFontB, pszName);
  return LoadFontString(hResource, kIdsFallbackFont, pszName);
}

// The character set and pitch bytes are written only when a device-font record matches; otherwise
// they keep the caller's values. They stay written even if the search then ends with the fallback
// font or with null.
LOGFONTW* PG_ResolveFontName(HWND hWnd, const SheetState* pState, WORD wSettingId, INT* pnKind, BYTE* pbCharSet,
                             BYTE* pbPitchAndFamily) {
  if (pnKind == nullptr || pbCharSet == nullptr || pbPitchAndFamily == nullptr) return nullptr;
  *pnKind = PG_FONT_KIND_NONE;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (pState == nullptr || !PG_GetWindowSettings(hWnd, &settings, &printer)) return nullptr;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wSettingId, settings, printer, &type, &size, &value) != DMA_OK || type != DMA_TYPE_TEXT ||
      value == 0)
    return nullptr;
  const auto* face = reinterpret_cast<LPCWSTR>(value);
  INT status = 0;
  if (LOGFONTW* sheetFont = PG_FindSheetFont(pState, face, &status)) {
    *pnKind = PG_FONT_KIND_SHEET;
    return sheetFont;
  }
  // Only a plain miss goes on. Without a font table the later searches would fail as well, since
  // they use the same one.
  if (status != PG_FONT_NOT_FOUND) return nullptr;
  HMODULE resources = UTIL_ResourceModule();
  WCHAR alias[PG_FONT_NAME_CHARS] = {};
  WCHAR screenName[PG_FONT_NAME_CHARS] = {};
  INT kind = PG_FONT_KIND_UNKNOWN;
  if (FindDeviceFont(pState->pModelContext, face, alias, pbCharSet, pbPitchAndFamily)) {
    PG_MapDeviceFontName(resources, screenName, face, alias);
    kind = PG_FONT_KIND_DEVICE;
  } else {
    LoadFontString(resources, kIdsFallbackFont, screenName);
  }
  // The kind is stored only once a font is found, so a null result leaves PG_FONT_KIND_NONE. A
  // name without a device-font record that gets the fallback font here is reported as
  // PG_FONT_KIND_UNKNOWN, not as PG_FONT_KIND_FALLBACK.
  if (LOGFONTW* mapped = PG_FindSheetFont(pState, screenName, &status)) {
    *pnKind = kind;
    return mapped;
  }
  // Reached, for example, when a device font's alias is missing from the sheet's table.
  WCHAR fallback[PG_FONT_NAME_CHARS] = {};
  if (LoadFontString(resources, kIdsFallbackFont, fallback)) {
    if (LOGFONTW* last = PG_FindSheetFont(pState, fallback, &status)) {
      *pnKind = PG_FONT_KIND_FALLBACK;
      return last;
    }
  }
  return nullptr;
}
