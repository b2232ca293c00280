// The phone-book button of the direct-fax page: the shared folder named in
// the user's registry for the outside phone-book library, and the call of
// that library.
#include "fax/fax_list.h"

#include "module_paths.h"
#include "page_engine/file_helpers.h"
#include "page_engine/sheet_state.h"
#include "utilities.h"

namespace {

// The library's entry: the owner window and the registry key path. Its
// answer is not used.
using PhoneBookEntry = INT(WINAPI*)(HWND, LPCWSTR);

}  // namespace

INT FAXL_CallPhoneBook(LPCWSTR pszLibrary, HWND hOwner, LPCWSTR pszKeyPath) {
  if (pszLibrary == nullptr || pszLibrary[0] == 0) return 0;
  HMODULE library = LoadLibraryW(pszLibrary);
  if (library == nullptr) return 0;
  auto entry = reinterpret_cast<PhoneBookEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "uiPhonebook")));
  if (entry != nullptr) entry(hOwner, pszKeyPath);
  FreeLibrary(library);
  return entry != nullptr ? 1 : 0;
}

BOOL FAXL_PublishSharedFolder(LPWSTR pszFolder, LPWSTR pszKeyPath) {
  pszFolder[0] = 0;
  pszKeyPath[0] = 0;
  if (!UTIL_GetSharedFolder(FAXL_PHONE_BOOK_FOLDER_KIND, pszFolder, FAXL_SHARED_PATH_CHARS)) return FALSE;
  PG_CreateDirectoryPath(pszFolder);

  // The libraries find the folder as the default value of the key; the
  // whole buffer is written, as they read a fixed-size value.
  HMODULE resources = UTIL_GetResourceModule();
  if (resources != nullptr && LoadStringW(resources, FAXL_IDS_PHONE_BOOK_KEY, pszKeyPath, FAXL_SHARED_PATH_CHARS) > 0) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, pszKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
      RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszFolder),
                     sizeof(WCHAR) * FAXL_SHARED_PATH_CHARS);
      RegCloseKey(key);
    }
  }
  return TRUE;
}

INT FAXL_OpenPhoneBook(HWND hPage) {
  WCHAR folder[FAXL_SHARED_PATH_CHARS] = {};
  WCHAR keyPath[FAXL_SHARED_PATH_CHARS] = {};
  if (!FAXL_PublishSharedFolder(folder, keyPath)) return 0;

  SheetState* state = PG_GetSheetState(hPage);
  if (state == nullptr) return 0;
  LPWSTR library = UTIL_BuildDriverPlainFilePath(state->hPrinter, FAXL_MODEL_PHONE_BOOK_LIBRARY);
  const INT called = FAXL_CallPhoneBook(library, hPage, keyPath);
  UTIL_FreeIfSet(library);
  return called;
}
