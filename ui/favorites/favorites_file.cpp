// The favourites export file. Export writes the favourite the manage dialog
// shows (its settings are in the favourites state's scratch buffer) as the
// settings that differ from slot 1, each under its older identifier, plus the
// slot's paper margins. Import reads such a file from another computer: it is
// outside input, so every section is checked (identifier, type, lengths) and
// the whole file is read before anything is stored.
#include "favorites/favorites_file.h"

#include <string>
#include <vector>

#include "dm_client.h"
#include "favorites/favorites_state.h"
#include "item_values.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "old_item_map.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "settings_ids.h"
#include "setting_names.h"
#include "stores/margin_store.h"
#include "stores/paper_margin_entry.h"
#include "stores/user_store.h"

namespace {

using WText = std::basic_string<WCHAR>;

constexpr WCHAR kHeader[] = TEXT("Header");
constexpr WCHAR kCommentSection[] = TEXT("Sel Comment");
constexpr WCHAR kMarginSection[] = TEXT("Paper Margin");
constexpr WCHAR kDataKey[] = TEXT("Data");
constexpr WCHAR kSizeKey[] = TEXT("Size");
constexpr WCHAR kNumKey[] = TEXT("Num");
constexpr WCHAR kMarginCountValue[] = TEXT("Num");
constexpr WCHAR kFileVersion[] = TEXT("100");

constexpr WORD kSetOrientation = SETID_ORIENTATION;
constexpr WORD kSetDataVersion = SETID_DATA_VERSION;
constexpr WORD kSetDriverVersion = SETID_PRIVATE_DRIVER_VERSION;
constexpr WORD kSetModelName = SETID_MODEL_NAME;
constexpr WORD kSetDeviceName = SETID_DEVICE_NAME;
constexpr WORD kSetMarginMode = 387;  // 1: the paper margins are the user's
constexpr DWORD kUserMargins = 1;

constexpr INT kNameChars = 33;          // name field and "Sel Name", with the terminator
constexpr INT kCommentChars = 256;      // comment field, with the terminator
constexpr INT kModelNameChars = 32;     // "Model Name", with the terminator
constexpr INT kIntegerChars = 64;       // an integer value, with the terminator
constexpr INT kMarginNameChars = 257;   // a margin value's name, with the terminator
constexpr INT kNumberChars = 16;        // a formatted number

// Settings a file never carries: the device name, bookkeeping of the device
// mode and the driver, the exchange file, the favourite's own list position
// and the margin fields that stand for the "Paper Margin" section.
bool IsNeverWritten(WORD wId) {
  return wId == 1 || wId == 6 || wId == 260 || wId == 261 || wId == 374 || wId == 439 || wId == 442 ||
         (wId >= 1824 && wId <= 1828);
}

struct Value {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR word = 0;
};

bool Read(WORD wId, LPVOID pSettings, LPVOID pPrinter, Value* pOut) {
  *pOut = Value{};
  return DMAC_GetValue(wId, pSettings, pPrinter, &pOut->type, &pOut->size, &pOut->word) == DMA_OK;
}

// A text value as far as the data manager measured it: a field without a
// terminator ends at its size.
WText TextOf(const Value& v) {
  WText text;
  if (v.type != DMA_TYPE_TEXT || v.word == 0) return text;
  // Fields of the settings buffer need not be aligned.
  const auto* p = reinterpret_cast<const BYTE*>(v.word);
  const INT chars = v.size / static_cast<INT>(sizeof(WCHAR));
  for (INT i = 0; i < chars; ++i) {
    const WCHAR c = static_cast<WCHAR>(LE_ReadWord(p + 2 * i));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

bool ReadText(WORD wId, LPVOID pSettings, LPVOID pPrinter, WText* pText) {
  Value v;
  if (!Read(wId, pSettings, pPrinter, &v) || v.type != DMA_TYPE_TEXT) return false;
  *pText = TextOf(v);
  return true;
}

bool ReadNumber(WORD wId, LPVOID pSettings, LPVOID pPrinter, INT* pnValue) {
  Value v;
  if (!Read(wId, pSettings, pPrinter, &v) || v.type == DMA_TYPE_TEXT || v.type == DMA_TYPE_FONT) return false;
  *pnValue = ITEM_ValueAsInt(&v.word, v.type);
  return true;
}

bool SetText(WORD wId, LPVOID pSettings, LPVOID pPrinter, LPCWSTR pszText) {
  const INT bytes = (lstrlenW(pszText) + 1) * static_cast<INT>(sizeof(WCHAR));
  return DMAC_SetValue(wId, pSettings, pPrinter, DMA_TYPE_TEXT, bytes, &pszText) == DMA_OK;
}

bool WriteKey(LPCWSTR pszSection, LPCWSTR pszKey, LPCWSTR pszValue, LPCWSTR pszPath) {
  return WritePrivateProfileStringW(pszSection, pszKey, pszValue, pszPath) != FALSE;
}

bool WriteNumberKey(LPCWSTR pszSection, LPCWSTR pszKey, INT nValue, LPCWSTR pszPath) {
  WCHAR text[kNumberChars];
  wsprintfW(text, TEXT("%d"), nValue);
  return WriteKey(pszSection, pszKey, text, pszPath);
}

// The value of a setting as the file writes it: by its type, numbers of types
// 4 and 5 as 32-bit "%ld".
void FormatValue(const Value& v, LPWSTR pszOut) {
  if (v.type == DMA_TYPE_LONG || v.type == DMA_TYPE_DWORD)
    wsprintfW(pszOut, TEXT("%ld"), static_cast<LONG>(ITEM_ValueAsDword(&v.word, v.type)));
  else
    wsprintfW(pszOut, TEXT("%d"), ITEM_ValueAsInt(&v.word, v.type));
}

// A decimal text in the ANSI code page through the package's integer rule;
// texts longer than an integer can be are refused before conversion.
bool ParseDecimal(LPCWSTR pszText, INT cchText, DWORD* pdwValue) {
  if (cchText <= 0 || cchText >= kIntegerChars) return false;
  char ansi[2 * kIntegerChars] = {};
  const INT n = WideCharToMultiByte(CP_ACP, 0, pszText, cchText, ansi, sizeof(ansi) - 1, nullptr, nullptr);
  if (n <= 0) return false;
  ansi[n] = 0;
  return CTL_ParseInteger(ansi, pdwValue) != FALSE;
}

bool SameName(LPCWSTR a, LPCWSTR b) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

// ---- export --------------------------------------------------------------------

struct ExportSource {
  HWND hManage;
  ModelContext* pContext;
  HANDLE hPrinter;
  LPVOID pFavorite;  // the favourite's settings
  LPVOID pFirst;     // slot 1's
  LPVOID pPrinter;
  WORD wSlot;
  LPCWSTR pszPath;
};

bool WriteHeader(const ExportSource& s) {
  WText model;
  INT driverVersion = 0;
  INT dataVersion = 0;
  if (!ReadText(kSetModelName, s.pFavorite, s.pPrinter, &model) ||
      !ReadNumber(kSetDriverVersion, s.pFavorite, s.pPrinter, &driverVersion) ||
      !ReadNumber(kSetDataVersion, s.pFavorite, s.pPrinter, &dataVersion))
    return false;
  if (!WriteKey(kHeader, TEXT("Model Name"), model.c_str(), s.pszPath) ||
      !WriteNumberKey(kHeader, TEXT("DRVVersion"), driverVersion, s.pszPath) ||
      !WriteNumberKey(kHeader, TEXT("DDMVersion"), dataVersion, s.pszPath))
    return false;
  DddHeaderRecord* header = nullptr;
  if (s.pContext != nullptr && DDD_ReadHeaderRecord(s.pContext->main, &header) == DDD_OK && header != nullptr) {
    const DWORD version = DDD_ComposeVersion(header->wVersionA, header->wVersionB, header->wVersionC);
    ModelRecord* record = &header->head;
    DDD_FreeRecord(&record, -1);
    WCHAR text[kNumberChars];
    wsprintfW(text, TEXT("%ld"), static_cast<LONG>(version));
    if (!WriteKey(kHeader, TEXT("DDDVersion"), text, s.pszPath)) return false;
  }
  WCHAR name[kNameChars] = {};
  WCHAR comment[kCommentChars] = {};
  GetDlgItemTextW(s.hManage, FAV_MANAGE_NAME_EDIT, name, kNameChars);
  GetDlgItemTextW(s.hManage, FAV_MANAGE_COMMENT_EDIT, comment, kCommentChars);
  return WriteKey(kHeader, TEXT("FavoriteFileVersion"), kFileVersion, s.pszPath) &&
         WriteNumberKey(kHeader, TEXT("Lang"), GetUserDefaultLangID(), s.pszPath) &&
         WriteKey(kHeader, TEXT("Sel Name"), name, s.pszPath) &&
         FAV_WriteMultiLineText(kCommentSection, DMA_TYPE_TEXT, comment, s.pszPath);
}

// One section per setting of the settings buffer that differs from slot 1.
bool WriteSettings(const ExportSource& s) {
  WText watermark;
  if (!ReadText(SETID_WATERMARK_NAME, s.pFavorite, s.pPrinter, &watermark)) return false;
  for (const DmaIdRange* range = g_DmaIdRanges; range->pEntries != nullptr; ++range) {
    if (range->wBlock == DMA_BLOCK_PRINTER) continue;
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) {
      const WORD id = row->wId;
      if (row->wType == DMA_TYPE_FONT || IsNeverWritten(id)) continue;
      if (watermark.empty() && DMAC_IsWatermarkItem(id)) continue;
      Value mine;
      Value first;
      if (!Read(id, s.pFavorite, s.pPrinter, &mine) || !Read(id, s.pFirst, s.pPrinter, &first)) return false;
      if (mine.type == DMA_TYPE_FONT) continue;
      WText mineText;
      WText firstText;
      INT compared = 0;
      if (mine.type == DMA_TYPE_TEXT) {
        mineText = TextOf(mine);
        firstText = TextOf(first);
        LPCWSTR a = mineText.c_str();
        LPCWSTR b = firstText.c_str();
        compared = ITEM_CompareValues(DMA_TYPE_TEXT, &a, &b);
      } else {
        compared = ITEM_CompareValues(mine.type, &mine.word, &first.word);
      }
      if (compared == 0) continue;
      WORD old = 0;
      if (!UTIL_TranslateToOldItemId(id, &old)) return false;
      WCHAR section[kNumberChars];
      wsprintfW(section, TEXT("%d"), static_cast<INT>(old));
      if (mine.type == DMA_TYPE_TEXT) {
        if (!FAV_WriteMultiLineText(section, DMA_TYPE_TEXT, mineText.data(), s.pszPath)) return false;
      } else {
        WCHAR text[kNumberChars];
        FormatValue(mine, text);
        if (!WriteKey(section, kDataKey, text, s.pszPath)) return false;
      }
    }
  }
  return true;
}

// The slot's stored margins, one line per value, in the caller's order for
// the favourite's orientation. A slot without a margin key has no lines.
bool WriteMargins(const ExportSource& s) {
  INT mode = 0;
  if (!ReadNumber(kSetMarginMode, s.pFavorite, s.pPrinter, &mode)) return false;
  if (static_cast<DWORD>(mode) != kUserMargins) return true;
  INT orientation = 0;
  if (!ReadNumber(kSetOrientation, s.pFavorite, s.pPrinter, &orientation)) return false;
  WCHAR subkey[60];
  wsprintfW(subkey, TEXT("Favorite\\UserSel%02u\\PaperMargin"), static_cast<UINT>(s.wSlot));
  LPWSTR keyPath = USTORE_GetUserKeyPath(s.hPrinter, s.pContext, subkey, FALSE);
  if (keyPath == nullptr) return true;
  HKEY key = nullptr;
  const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key);
  GlobalFree(keyPath);
  if (opened != ERROR_SUCCESS) return true;
  const DWORD count = USTORE_ReadFavoriteMarginCount(key);
  bool ok = true;
  DWORD written = 0;
  for (DWORD index = 0; ok && written < count; ++index) {
    WCHAR name[kMarginNameChars];
    DWORD cch = kMarginNameChars;
    const LSTATUS status = RegEnumValueW(key, index, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      ok = false;
      break;
    }
    if (SameName(name, kMarginCountValue)) continue;
    LONG caller[4] = {};
    if (!USTORE_QueryMarginValue(key, name, caller, orientation)) {
      ok = false;
      break;
    }
    WCHAR line[80];
    wsprintfW(line, TEXT("L%ld,R%ld,T%ld,B%ld"), caller[3], caller[2], caller[0], caller[1]);
    ok = WriteKey(kMarginSection, name, line, s.pszPath);
    ++written;
  }
  RegCloseKey(key);
  return ok;
}

// ---- import --------------------------------------------------------------------

// The smallest slot no line of the manage list uses; 0 when all are in use.
WORD FindFreeSlot(HWND hManage, INT nSlotCount) {
  if (nSlotCount <= 0 || nSlotCount > 0xFFFF) return 0;
  std::vector<bool> used(static_cast<size_t>(nSlotCount) + 1, false);
  const LRESULT lines = SendDlgItemMessageW(hManage, FAV_MANAGE_LIST, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < lines && lines != LB_ERR; ++i) {
    const LRESULT data = SendDlgItemMessageW(hManage, FAV_MANAGE_LIST, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    const auto* entry = reinterpret_cast<const ManageEntry*>(data);
    if (data == LB_ERR || entry == nullptr) continue;
    if (entry->dwSlot >= 1 && entry->dwSlot <= static_cast<DWORD>(nSlotCount)) used[entry->dwSlot] = true;
  }
  for (INT slot = 1; slot <= nSlotCount; ++slot)
    if (!used[static_cast<size_t>(slot)]) return static_cast<WORD>(slot);
  return 0;
}

// A setting a file may set: in the settings buffer's ranges (not the printer
// settings), not a font record (it travels as a structure, never as a
// number) and one an export writes.
bool IsImportable(WORD wId) {
  const DmaIdEntry* row = nullptr;
  WORD block = 0;
  if (SETID_FindSetting(g_DmaIdRanges, wId, &row, &block) != DMA_OK || row == nullptr) return false;
  if (block == DMA_BLOCK_PRINTER || row->wType == DMA_TYPE_FONT) return false;
  return !IsNeverWritten(wId);
}

struct ImportTarget {
  LPVOID pSheet;  // the sheet's settings: types and lengths
  LPVOID pOut;
  LPVOID pPrinter;
  WORD wDataVersion;
  LPCWSTR pszPath;
};

// Reads one setting section into the new settings.
bool ImportSetting(const ImportTarget& t, LPCWSTR pszSection) {
  DWORD old = 0;
  if (!ParseDecimal(pszSection, lstrlenW(pszSection), &old) || old > 0xFFFF) return false;
  WORD id = 0;
  if (!UTIL_TranslateOldItemId(static_cast<WORD>(old), &id, t.wDataVersion)) return false;
  if (!IsImportable(id)) return false;
  Value sheet;
  if (!Read(id, t.pSheet, t.pPrinter, &sheet) || sheet.type == DMA_TYPE_FONT) return false;
  if (sheet.type == DMA_TYPE_TEXT) {
    LPWSTR text = FAV_ReadMultiLineText(pszSection, t.pszPath);
    if (text == nullptr) return false;
    const bool ok = SetText(id, t.pOut, t.pPrinter, text);
    GlobalFree(text);
    return ok;
  }
  DWORD value = 0;
  if (!FAV_ReadProfileInteger(pszSection, kDataKey, t.pszPath, &value)) return false;
  return DMAC_SetValue(id, t.pOut, t.pPrinter, sheet.type, sheet.size, &value) == DMA_OK;
}

// Walks the section names: "Header" and "Sel Comment" by name wherever they
// stand, setting sections up to "Paper Margin".
bool ImportSettings(const ImportTarget& t) {
  std::vector<WCHAR> names(FAV_FILE_SECTION_CHARS, 0);
  const DWORD got = GetPrivateProfileSectionNamesW(names.data(), FAV_FILE_SECTION_CHARS, t.pszPath);
  // A list cut at the buffer's end may end in half a name: a half number
  // names another setting, so a cut list must reach "Paper Margin" first.
  const bool cut = got >= FAV_FILE_SECTION_CHARS - 2;
  names.back() = 0;
  for (size_t at = 0; at < names.size() && names[at] != 0;) {
    LPCWSTR name = &names[at];
    const size_t length = static_cast<size_t>(lstrlenW(name));
    if (SameName(name, kMarginSection)) return true;
    if (cut && at + length + 1 >= got) return false;
    if (!SameName(name, kHeader) && !SameName(name, kCommentSection) && !ImportSetting(t, name)) return false;
    at += length + 1;
  }
  return !cut;
}

struct MarginLine {
  WORD wPaperId;
  LONG stored[4];
};

// The "Paper Margin" lines as stored records for the orientation; a side
// whose letter is missing keeps the default margin.
bool ReadMarginLines(LPCWSTR pszPath, INT nOrientation, std::vector<MarginLine>* pLines) {
  std::vector<WCHAR> section(FAV_FILE_SECTION_CHARS, 0);
  const DWORD got = GetPrivateProfileSectionW(kMarginSection, section.data(), FAV_FILE_SECTION_CHARS, pszPath);
  // A cut section may end in half a line, whose numbers would be wrong.
  if (got >= FAV_FILE_SECTION_CHARS - 2) return false;
  section.back() = 0;
  for (size_t at = 0; at < section.size() && section[at] != 0;) {
    const WText line(&section[at]);
    at += line.size() + 1;
    const size_t equals = line.find(TEXT('='));
    if (equals == WText::npos) return false;
    size_t keyEnd = equals;
    while (keyEnd > 0 && (line[keyEnd - 1] == TEXT(' ') || line[keyEnd - 1] == TEXT('\t'))) --keyEnd;
    DWORD paper = 0;
    if (!ParseDecimal(line.c_str(), static_cast<INT>(keyEnd), &paper) || paper > 0xFFFF) return false;
    const WText value = line.substr(equals + 1);
    // Caller order: top, bottom, right, left.
    LONG caller[4] = {USTORE_DEFAULT_MARGIN, USTORE_DEFAULT_MARGIN, USTORE_DEFAULT_MARGIN, USTORE_DEFAULT_MARGIN};
    const WCHAR letters[4] = {TEXT('T'), TEXT('B'), TEXT('R'), TEXT('L')};
    for (int i = 0; i < 4; ++i) {
      DWORD number = 0;
      if (FAV_ParseMarginField(value.c_str(), letters[i], TEXT(','), &number)) caller[i] = static_cast<LONG>(number);
    }
    MarginLine record{static_cast<WORD>(paper), {}};
    if (USTORE_ConvertMargins(USTORE_MARGINS_TO_STORED, nOrientation, record.stored, caller) != USTORE_MARGIN_OK)
      return false;
    pLines->push_back(record);
  }
  return true;
}

// Stores the slot and its margins; a failing write removes the slot again.
bool StoreImport(HANDLE hPrinter, ModelContext* pContext, WORD wSlot, LPCVOID pSettings, LPCWSTR pszName,
                 LPCWSTR pszComment, const std::vector<MarginLine>& lines) {
  USTORE_DeleteFavoriteMargins(hPrinter, pContext, wSlot);
  const DWORD flag = FAV_FLAG_USER;
  bool ok = USTORE_WriteFavorite(hPrinter, pContext, wSlot, pSettings, pszName, pszComment, &flag) != FALSE;
  if (ok && !lines.empty()) {
    HKEY key = nullptr;
    ok = USTORE_OpenFavoriteMarginKey(hPrinter, pContext, wSlot, &key) != FALSE;
    for (size_t i = 0; ok && i < lines.size(); ++i) ok = USTORE_WriteFavoriteMargin(key, lines[i].wPaperId, lines[i].stored) != FALSE;
    ok = ok && USTORE_WriteFavoriteMarginCount(key, static_cast<DWORD>(lines.size()));
    if (key != nullptr) RegCloseKey(key);
  }
  if (!ok) {
    WCHAR subkey[40];
    wsprintfW(subkey, TEXT("Favorite\\UserSel%02u"), static_cast<UINT>(wSlot));
    USTORE_DeleteFavoriteMargins(hPrinter, pContext, wSlot);
    USTORE_DeleteUserSubkey(hPrinter, pContext, subkey);
  }
  return ok;
}

}  // namespace

BOOL FAV_WriteMultiLineText(LPCWSTR pszSection, WORD wType, LPWSTR pszText, LPCWSTR pszPath) {
  if (pszSection == nullptr || pszText == nullptr || pszPath == nullptr || wType != DMA_TYPE_TEXT) return FALSE;
  const INT ansiBytes = WideCharToMultiByte(CP_ACP, 0, pszText, -1, nullptr, 0, nullptr, nullptr);
  if (ansiBytes <= 0 || !WriteNumberKey(pszSection, kSizeKey, ansiBytes, pszPath)) return FALSE;
  INT lines = 0;
  LPWSTR line = pszText;
  for (;;) {
    LPWSTR end = line;
    while (*end != 0 && !(end[0] == TEXT('\r') && end[1] == TEXT('\n'))) ++end;
    const bool last = *end == 0;
    *end = 0;
    WCHAR key[kNumberChars];
    wsprintfW(key, TEXT("String%d"), ++lines);
    if (!WriteKey(pszSection, key, line, pszPath)) return FALSE;
    if (last) break;
    line = end + 2;
  }
  return WriteNumberKey(pszSection, kNumKey, lines, pszPath) ? TRUE : FALSE;
}

LPWSTR FAV_ReadMultiLineText(LPCWSTR pszSection, LPCWSTR pszPath) {
  DWORD size = 0;
  DWORD count = 0;
  if (!FAV_ReadProfileInteger(pszSection, kSizeKey, pszPath, &size) || size == 0 ||
      size > FAV_FILE_MAX_TEXT_SIZE)
    return nullptr;
  if (!FAV_ReadProfileInteger(pszSection, kNumKey, pszPath, &count) || count == 0 ||
      static_cast<uint64_t>(count) > static_cast<uint64_t>(size) + 1)
    return nullptr;
  // Room for the text, the CR LF after its last line and the terminator.
  const uint64_t capacity = static_cast<uint64_t>(size) + 3;
  auto* text = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity * sizeof(WCHAR))));
  if (text == nullptr) return nullptr;
  uint64_t used = 0;
  for (DWORD n = 1; n <= count; ++n) {
    // A line needs room for one character, the CR LF and the terminator kept
    // free at the buffer's end; what does not fit is cut.
    const uint64_t room = capacity - used;
    if (room < 4) break;
    WCHAR key[kNumberChars];
    wsprintfW(key, TEXT("String%u"), static_cast<UINT>(n));
    const DWORD got = GetPrivateProfileStringW(pszSection, key, TEXT(""), text + used, static_cast<DWORD>(room - 2),
                                               pszPath);
    used += got;
    text[used++] = TEXT('\r');
    text[used++] = TEXT('\n');
  }
  if (used >= 2 && text[used - 2] == TEXT('\r') && text[used - 1] == TEXT('\n')) {
    text[used - 2] = 0;
    text[used - 1] = 0;
  }
  return text;
}

BOOL FAV_ReadProfileInteger(LPCWSTR pszSection, LPCWSTR pszKey, LPCWSTR pszPath, DWORD* pdwValue) {
  if (pszSection == nullptr || pszKey == nullptr || pszPath == nullptr || pdwValue == nullptr) return FALSE;
  WCHAR text[kIntegerChars] = {};
  const DWORD got = GetPrivateProfileStringW(pszSection, pszKey, TEXT(""), text, kIntegerChars, pszPath);
  if (got == 0 || got >= static_cast<DWORD>(kIntegerChars) - 1) return FALSE;
  DWORD value = 0;
  if (!ParseDecimal(text, static_cast<INT>(got), &value)) return FALSE;
  *pdwValue = value;
  return TRUE;
}

BOOL FAV_ParseMarginField(LPCWSTR pszText, WCHAR cLetter, WCHAR cSeparator, DWORD* pdwValue) {
  if (pszText == nullptr || pdwValue == nullptr) return FALSE;
  LPCWSTR at = pszText;
  while (*at != 0 && *at != cLetter) ++at;
  if (*at == 0) return FALSE;
  LPCWSTR start = at + 1;
  LPCWSTR end = start;
  while (*end != 0 && *end != cSeparator) ++end;
  DWORD value = 0;
  if (!ParseDecimal(start, static_cast<INT>(end - start), &value)) return FALSE;
  *pdwValue = value;
  return TRUE;
}

BOOL FAV_ExportFavorite(HWND hManage, ModelContext* pContext, WORD wSlot, LPCWSTR pszPath) {
  if (pszPath == nullptr || *pszPath == 0) return FALSE;
  DeleteFileW(pszPath);
  const SheetState* state = PG_GetSheetState(hManage);
  const FavoritesState* favorites = FAV_GetWindowState(hManage);
  LPVOID sheet = nullptr;
  LPVOID printer = nullptr;
  if (state == nullptr || favorites == nullptr || favorites->pScratchSettings == nullptr ||
      !PG_GetWindowSettings(hManage, &sheet, &printer))
    return FALSE;
  LPVOID first = ITEM_AllocSettingsBuffer(ITEM_BUFFER_SETTINGS);
  if (first == nullptr) return FALSE;
  FavoriteReadRequest request{1, first, nullptr, 0, nullptr, 0, nullptr, static_cast<WORD>(favorites->nSlotCount)};
  const ExportSource source{hManage, pContext, state->hPrinter, favorites->pScratchSettings,
                            first,   printer,  wSlot,           pszPath};
  const bool ok = USTORE_ReadFavorite(state->hPrinter, pContext, sheet, printer, &request) &&
                  WriteHeader(source) && WriteSettings(source) && WriteMargins(source);
  GlobalFree(first);
  // A partial file would import as a different favourite.
  if (!ok) DeleteFileW(pszPath);
  return ok ? TRUE : FALSE;
}

BOOL FAV_ImportFavorite(HWND hManage, LPCWSTR pszPath, LPVOID pSettings, LPWSTR pszName, LPWSTR* ppszComment,
                        WORD* pwSlot) {
  if (ppszComment != nullptr) *ppszComment = nullptr;
  if (pszPath == nullptr || pSettings == nullptr || pszName == nullptr || ppszComment == nullptr ||
      pwSlot == nullptr)
    return FALSE;
  const SheetState* state = PG_GetSheetState(hManage);
  const FavoritesState* favorites = FAV_GetWindowState(hManage);
  LPVOID sheet = nullptr;
  LPVOID printer = nullptr;
  if (state == nullptr || favorites == nullptr || !PG_GetWindowSettings(hManage, &sheet, &printer)) return FALSE;
  ModelContext* context = state->pModelContext;

  const WORD slot = FindFreeSlot(hManage, favorites->nSlotCount);
  if (slot == 0) return FALSE;

  WCHAR model[kModelNameChars] = {};
  GetPrivateProfileStringW(kHeader, TEXT("Model Name"), TEXT(""), model, kModelNameChars, pszPath);
  WText ours;
  if (model[0] == 0 || !ReadText(kSetModelName, sheet, printer, &ours) || ours != WText(model)) return FALSE;

  DWORD driverVersion = 0;
  DWORD dataVersion = 0;
  if (!FAV_ReadProfileInteger(kHeader, TEXT("DRVVersion"), pszPath, &driverVersion) ||
      !FAV_ReadProfileInteger(kHeader, TEXT("DDMVersion"), pszPath, &dataVersion) || driverVersion > 0xFFFF ||
      dataVersion > 0xFFFF)
    return FALSE;

  WCHAR name[kNameChars] = {};
  GetPrivateProfileStringW(kHeader, TEXT("Sel Name"), TEXT(""), name, kNameChars, pszPath);
  if (name[0] == 0) return FALSE;
  LPWSTR comment = FAV_ReadMultiLineText(kCommentSection, pszPath);
  if (comment == nullptr) return FALSE;

  bool ok = false;
  FavoriteReadRequest request{1, pSettings, nullptr, 0, nullptr, 0, nullptr, static_cast<WORD>(favorites->nSlotCount)};
  WText device;
  std::vector<MarginLine> margins;
  INT orientation = 0;
  if (USTORE_ReadFavorite(state->hPrinter, context, sheet, printer, &request) &&
      ReadText(kSetDeviceName, sheet, printer, &device) && SetText(kSetDeviceName, pSettings, printer, device.c_str())) {
    const ImportTarget target{sheet, pSettings, printer, static_cast<WORD>(dataVersion), pszPath};
    const DWORD driver = driverVersion;
    const DWORD data = dataVersion;
    ok = ImportSettings(target) &&
         DMAC_SetValue(kSetDriverVersion, pSettings, printer, DMA_TYPE_WORD, 2, &driver) == DMA_OK &&
         DMAC_SetValue(kSetDataVersion, pSettings, printer, DMA_TYPE_WORD, 2, &data) == DMA_OK &&
         ReadNumber(kSetOrientation, pSettings, printer, &orientation) &&
         ReadMarginLines(pszPath, orientation, &margins);
  }
  // Only a file read whole reaches the store.
  ok = ok && StoreImport(state->hPrinter, context, slot, pSettings, name, comment, margins);
  if (!ok) {
    GlobalFree(comment);
    return FALSE;
  }
  lstrcpynW(pszName, name, kNameChars);
  *ppszComment = comment;
  *pwSlot = slot;
  return TRUE;
}
