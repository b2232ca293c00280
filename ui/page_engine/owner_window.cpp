// Telling an application's print dialog from the printer folder's windows by
// the titles of the windows above a sheet's owner and, before Windows XP, by
// the module of the top window.
#include "page_engine/owner_window.h"

#include "activation_context.h"
#include "module_paths.h"
#include "utilities.h"

namespace {

// Sheet kinds of the user's default settings carry this bit.
constexpr INT kUserDefaultKind = 0x10;
// Characters of a window title or resource text that are compared.
constexpr int kTitleChars = 512;
// Windows are never nested deeper than this; a loop of owners ends here.
constexpr int kMaxDepth = 64;

// The printing-preferences window's title in the system's languages, in the
// order they are tried.
constexpr const WCHAR* kPreferencesTitles[] = {
    TEXT("印刷設定"),
    TEXT("Printing Preferences"),
    TEXT("打印首选项"),
    TEXT("列印喜好設定"),
    TEXT("인쇄 기본 설정"),
    TEXT("Voorkeursinstellingen"),
    TEXT("Options d'impression"),
    TEXT("Druckeinstellungen"),
    TEXT("Preferenze stampa"),
    TEXT("Preferências de impressão"),
    TEXT("Preferencias de impresión"),
    TEXT("utskriftsinställningar"),
    TEXT("Utskriftsinnstillinger"),
    TEXT("Udskriftsindstillinger"),
    TEXT("Tulostusmääritykset"),
    TEXT("Настройка печати"),
    TEXT("Preferencje drukowania"),
    TEXT("nyomtatási beállításai"),
    TEXT("Preferinţe imprimare"),
    TEXT("Předvolby tisku"),
    TEXT("Προτιμήσεις εκτύπωσης"),
    TEXT("Yazdırma Tercihleri"),
    TEXT("تفضيلات الطباعة"),
    TEXT("העדפות הדפסה"),
    TEXT("Nyomtatási beállítások"),
    TEXT("Préférences de l'impression"),
    TEXT("Utskriftsinställningar för"),
    TEXT("utskriftsinnstillinger"),
    TEXT("Настройки друку"),
};

// The first place at or after pszText where pszPattern starts, or null.
LPCWSTR FindText(LPCWSTR pszText, LPCWSTR pszPattern) {
  const int patternLength = lstrlenW(pszPattern);
  if (patternLength == 0) return nullptr;
  for (LPCWSTR p = pszText; *p != 0; ++p) {
    int i = 0;
    while (i < patternLength && p[i] == pszPattern[i]) ++i;
    if (i == patternLength) return p;
  }
  return nullptr;
}

// The window above: its parent, or for a top-level window its owner.
HWND WindowAbove(HWND hWnd) {
  HWND above = GetParent(hWnd);
  return above != nullptr ? above : GetWindow(hWnd, GW_OWNER);
}

// The file name of a window's module without folder and extension is "SHELL32".
bool IsShellWindow(HWND hWnd) {
  WCHAR path[MAX_PATH + 1] = {};
  if (GetWindowModuleFileNameW(hWnd, path, MAX_PATH) == 0) return false;
  LPCWSTR name = path;
  for (LPCWSTR p = path; *p != 0; ++p)
    if (*p == TEXT('\\') || *p == TEXT('/')) name = p + 1;
  WCHAR stem[MAX_PATH + 1] = {};
  lstrcpynW(stem, name, MAX_PATH + 1);
  for (WCHAR* p = stem + lstrlenW(stem); p > stem; --p) {
    if (p[-1] == TEXT('.')) {
      p[-1] = 0;
      break;
    }
  }
  return lstrcmpiW(stem, TEXT("SHELL32")) == 0;
}

// The path of the printer-interface library whose strings the user sees:
// its language file in the Windows folder's fallback folder when the user has
// a multilingual interface language, else the library in the system folder.
bool PrintUiPath(LPWSTR pszPath, int cchPath) {
  HKEY key = nullptr;
  DWORD language = 0;
  bool haveLanguage = false;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Control Panel\\Desktop"), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0;
    DWORD size = sizeof language;
    haveLanguage = RegQueryValueExW(key, TEXT("MultiUILanguageID"), nullptr, &type,
                                    reinterpret_cast<LPBYTE>(&language), &size) == ERROR_SUCCESS &&
                   type == REG_DWORD && size == sizeof language;
    RegCloseKey(key);
  }
  WCHAR folder[MAX_PATH + 1] = {};
  if (haveLanguage) {
    if (GetWindowsDirectoryW(folder, MAX_PATH) == 0) return false;
    WCHAR fallback[MAX_PATH + 32] = {};
    wsprintfW(fallback, TEXT("%s\\MUI\\Fallback\\%04x\\"), folder, language & 0xFFFF);
    WCHAR file[MAX_PATH] = {};
    wsprintfW(file, TEXT("%s.mui"), TEXT("printui.dll"));
    if (lstrlenW(fallback) + lstrlenW(file) >= cchPath) return false;
    wsprintfW(pszPath, TEXT("%s%s"), fallback, file);
    return true;
  }
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || static_cast<int>(length) + 13 >= cchPath) return false;
  wsprintfW(pszPath, TEXT("%s\\printui.dll"), folder);
  return true;
}

// String 15380 of the printer-interface library, read as a data file.
bool LoadPrintUiTitle(LPWSTR pszTitle, int cchTitle) {
  WCHAR path[MAX_PATH + 32] = {};
  if (!PrintUiPath(path, MAX_PATH + 32)) return false;
  HMODULE library = ACTX_LoadLibrary(UTIL_GetDriverInstance(), path, LOAD_LIBRARY_AS_DATAFILE);
  if (library == nullptr) return false;
  const int length = LoadStringW(library, UIDRV_PRINTUI_PREFERENCES_STRING, pszTitle, cchTitle);
  FreeLibrary(library);
  return length > 0;
}

}  // namespace

BOOL UIDRV_TitleMatches(LPCWSTR pszTitle, LPCWSTR pszPattern, LPCWSTR pszPrinterName) {
  if (pszTitle == nullptr || pszPattern == nullptr) return FALSE;
  LPCWSTR first = FindText(pszTitle, pszPattern);
  if (first == nullptr) return FALSE;
  if (pszPrinterName == nullptr || FindText(pszPrinterName, pszPattern) == nullptr) return TRUE;
  // The printer's name accounts for one occurrence; the title needs another.
  return FindText(first + lstrlenW(pszPattern), pszPattern) != nullptr;
}

INT UIDRV_ClassifyOwnerWindow(HWND hOwner, LPCWSTR pszPrinterName, INT nSheetKind) {
  // The title of the window just below the top one; the top window itself.
  HWND top = hOwner;
  HWND belowTop = nullptr;
  for (int depth = 0; top != nullptr && depth < kMaxDepth; ++depth) {
    HWND above = WindowAbove(top);
    if (above == nullptr) break;
    belowTop = top;
    top = above;
  }
  if (!UTIL_IsWinXPOrLater()) {
    if (top == nullptr || !IsShellWindow(top)) return UIDRV_OWNER_APPLICATION;
  } else if ((nSheetKind & kUserDefaultKind) == 0) {
    return UIDRV_OWNER_APPLICATION;
  }
  WCHAR title[kTitleChars] = {};
  HWND titled = belowTop != nullptr ? belowTop : top;
  if (titled != nullptr) GetWindowTextW(titled, title, kTitleChars);

  WCHAR pattern[kTitleChars] = {};
  HMODULE resources = UTIL_GetResourceModule();
  if (resources != nullptr && LoadStringW(resources, UIDRV_IDS_PRINTING_DEFAULTS, pattern, kTitleChars) > 0 &&
      UIDRV_TitleMatches(title, pattern, pszPrinterName))
    return UIDRV_OWNER_PRINTING_DEFAULTS;
  for (LPCWSTR builtIn : kPreferencesTitles)
    if (UIDRV_TitleMatches(title, builtIn, pszPrinterName)) return UIDRV_OWNER_PRINTING_PREFERENCES;
  if (LoadPrintUiTitle(pattern, kTitleChars) && UIDRV_TitleMatches(title, pattern, pszPrinterName))
    return UIDRV_OWNER_PRINTUI_TITLE;
  return UIDRV_OWNER_FOLDER_OTHER;
}
