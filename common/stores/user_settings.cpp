// The "UserSettingInfo" record: defaults, building it from the printer
// settings and applying it back, and keeping it per user or for all users.
#include <cstring>

#include "dm_client.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "settings_ids.h"
#include "stores/chunked_data.h"
#include "stores/user_store.h"
#include "utilities.h"

namespace {

// Moves the settings record between three places: the printer settings, the user's registry key
// and the printer's own data shared by all users. Building and applying walk the common field
// table, so both follow the same offsets and sizes. Saving writes one full record and can first
// take one part from the copy already stored. Loading prefers the user's copy, falls back to the
// shared one and then to defaults, converting older versions on the way. Part B taken from the
// shared copy is put back to defaults.
constexpr WCHAR kUserSettingValue[] = TEXT("UserSettingInfo");
constexpr UINT kIdsDefaultUserName = 5052;
// Together with the NUL this fills the 33 code units of szSetting5150 and szSetting5174 exactly.
constexpr int kDefaultUserNameChars = 32;
// Capability mask under which settings 5150 and 5174 start empty.
constexpr DWORD kNoUserNameCapability = 0x2000000;

WORD DmaTypeOf(BYTE bKind) {
  switch (bKind) {
    case USTORE_FIELD_WORD:
      return DMA_TYPE_WORD;
    case USTORE_FIELD_DWORD:
      return DMA_TYPE_FLAG;
    case USTORE_FIELD_BYTE:
      return DMA_TYPE_BYTE;
    default:
      return DMA_TYPE_TEXT;
  }
}

// Copies a text into a field of cbField bytes, cut to fit with its NUL.
void PutText(BYTE* pField, DWORD cbField, LPCWSTR pszText) {
  const DWORD capacity = cbField / sizeof(WCHAR);
  std::memset(pField, 0, cbField);
  for (DWORD i = 0; i + 1 < capacity && pszText != nullptr && pszText[i] != 0; ++i)
    LE_WriteWord(pField + 2 * i, static_cast<WORD>(pszText[i]));
}

// Without a context the answer is FALSE, so the defaults then try to load the user name text.
BOOL NoUserName(ModelContext* pContext) {
  return pContext != nullptr && DDD_HasCapability(pContext->main, kNoUserNameCapability);
}

// Reads the per-user record: 0 read, 1 not there, -1 failure. The bytes and
// their count go to the caller's 980-byte buffer.
INT ReadUserCopy(HANDLE hPrinter, ModelContext* pContext, BYTE* pBuffer, DWORD* pcbRead) {
  return USTORE_ReadUserValue(hPrinter, pContext, pBuffer, USTORE_USER_RECORD_SIZE, REG_BINARY, nullptr,
                              kUserSettingValue, pcbRead);
}

}  // namespace

// Touches the fields of parts A and B that are in the table; the version, header settings, model
// name and part lengths keep what the caller had.
void USTORE_SetUserRecordDefaults(UserSettingRecord* pRecord, BOOL fNoUserName) {
  if (pRecord == nullptr) return;
  BYTE* bytes = reinterpret_cast<BYTE*>(pRecord);
  for (DWORD i = 0; i < g_UserRecordFieldCount; ++i) {
    const UserRecordField& f = g_UserRecordFields[i];
    if (f.bPart != USTORE_FIELD_HEADER) std::memset(bytes + f.wOffset, 0, f.cbSize);
  }
  // The flags are set before the name is looked up, so they hold even when the resource text is
  // missing and both names stay empty.
  pRecord->dwSetting5169 = 1;
  pRecord->dwSetting5171 = 1;
  pRecord->dwSetting5173 = 1;
  if (fNoUserName) return;
  WCHAR name[kDefaultUserNameChars + 1] = {};
  HMODULE resources = UTIL_ResourceModule();
  if (resources == nullptr || LoadStringW(resources, kIdsDefaultUserName, name, kDefaultUserNameChars + 1) <= 0)
    return;
  PutText(reinterpret_cast<BYTE*>(pRecord->szSetting5150), sizeof pRecord->szSetting5150, name);
  PutText(reinterpret_cast<BYTE*>(pRecord->szSetting5174), sizeof pRecord->szSetting5174, name);
}

// Fills the record from the printer settings, field by field. A failure part way returns FALSE
// with the record already cleared and partly filled, so the caller must not use it then.
BOOL USTORE_BuildUserRecord(HANDLE /*hPrinter*/, ModelContext* pContext, LPVOID pPrinterSettings,
                            UserSettingRecord* pRecord) {
  if (pPrinterSettings == nullptr || pRecord == nullptr) return FALSE;
  std::memset(pRecord, 0, sizeof *pRecord);
  pRecord->wVersion = USTORE_USER_RECORD_VERSION;
  pRecord->cbPartA = USTORE_PART_A_LENGTH;
  pRecord->cbPartB = USTORE_PART_B_LENGTH;
  BYTE* bytes = reinterpret_cast<BYTE*>(pRecord);
  for (DWORD i = 0; i < g_UserRecordFieldCount; ++i) {
    const UserRecordField& f = g_UserRecordFields[i];
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    if (DMAC_GetValue(f.wSetting, nullptr, pPrinterSettings, &type, &size, &value) != DMA_OK) return FALSE;
    // The type reported with the value decides how it is written, not the kind in the table; the
    // table gives the place and the size.
    switch (type) {
      case DMA_TYPE_FLAG:
      case DMA_TYPE_SHORT:
      case DMA_TYPE_WORD:
      case DMA_TYPE_BYTE:
        LE_WriteBytes(bytes + f.wOffset, value, f.cbSize);
        break;
      case DMA_TYPE_TEXT:
        PutText(bytes + f.wOffset, f.cbSize, reinterpret_cast<LPCWSTR>(value));
        break;
      default:
        return FALSE;
    }
  }
  if (pContext != nullptr) {
    WORD status = 0;
    LPWSTR model = DDD_GetModelName(pContext, &status);
    // The field was zeroed above, so a missing model name simply leaves it empty.
    PutText(reinterpret_cast<BYTE*>(pRecord->szModelName), sizeof pRecord->szModelName, model);
    DDD_FreeMemory(model);
  }
  return TRUE;
}

// The header fields are skipped whatever nPart says. A value of nPart other than the three tested
// here applies both parts. The first setting that is refused ends the call, and those set before
// it stay changed.
BOOL USTORE_ApplyUserRecord(LPVOID pPrinterSettings, const UserSettingRecord* pRecord, INT nPart) {
  if (pPrinterSettings == nullptr || pRecord == nullptr) return FALSE;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(pRecord);
  for (DWORD i = 0; i < g_UserRecordFieldCount; ++i) {
    const UserRecordField& f = g_UserRecordFields[i];
    if (f.bPart == USTORE_FIELD_HEADER) continue;
    if (nPart == USTORE_APPLY_PART_B && f.bPart != USTORE_FIELD_PART_B) continue;
    if ((nPart == USTORE_APPLY_PART_A || nPart == USTORE_APPLY_PART_A_TOO) && f.bPart != USTORE_FIELD_PART_A)
      continue;
    const WORD type = DmaTypeOf(f.bKind);
    WORD result = DMA_ERR_FAILED;
    if (type == DMA_TYPE_TEXT) {
      WCHAR text[130] = {};  // the longest field holds 129 code units
      const DWORD units = f.cbSize / sizeof(WCHAR);
      // Stops one unit before the end of the field, so the zeroed buffer ends the text even if the
      // stored field has no NUL. For setting 5147 that means 128 of its 129 units are read.
      for (DWORD u = 0; u + 1 < units; ++u) text[u] = static_cast<WCHAR>(LE_ReadWord(bytes + f.wOffset + 2 * u));
      LPCWSTR pointer = text;
      // The size is in bytes and includes the NUL: a text of two units gives 2 * 2 + 2 = 6. The
      // setter receives the address of the pointer, not the text itself.
      result = DMAC_SetValue(f.wSetting, nullptr, pPrinterSettings, type,
                             static_cast<INT>(2 * lstrlenW(text) + 2), &pointer);
    } else {
      const DWORD value = static_cast<DWORD>(LE_ReadBytes(bytes + f.wOffset, f.cbSize));
      result = DMAC_SetValue(f.wSetting, nullptr, pPrinterSettings, type,
                             static_cast<INT>(SETID_TypeWidth(type)), &value);
    }
    if (result != DMA_OK) return FALSE;
  }
  return TRUE;
}

// With one of the two keep modes the stored part is copied into pRecord itself, so the caller's
// record changes too. If no usable copy is stored, the caller's own part is written instead.
BOOL USTORE_SaveUserSettingInfo(HANDLE hPrinter, ModelContext* pContext, UserSettingRecord* pRecord, INT nMode) {
  if (pRecord == nullptr) return FALSE;
  if (nMode == USTORE_SAVE_ALL_USERS)
    return PRND_WriteIndexedData(hPrinter, reinterpret_cast<const BYTE*>(pRecord), USTORE_USER_RECORD_SIZE,
                                 PRND_USER_SETTINGS);
  if (nMode == USTORE_SAVE_KEEP_PART_A || nMode == USTORE_SAVE_KEEP_PART_B) {
    BYTE stored[USTORE_USER_RECORD_SIZE] = {};
    DWORD cb = 0;
    const INT read = ReadUserCopy(hPrinter, pContext, stored, &cb);
    // This result also stands for a lack of memory while reading. Going on would overwrite a part
    // that was meant to be kept, so the save is refused.
    if (read == USTORE_READ_BAD_ARGUMENT) return FALSE;
    // Only a stored record of the current layout lends its part.
    if (read == USTORE_READ_OK && cb == USTORE_USER_RECORD_SIZE &&
        LE_ReadWord(stored) == USTORE_USER_RECORD_VERSION) {
      BYTE* out = reinterpret_cast<BYTE*>(pRecord);
      if (nMode == USTORE_SAVE_KEEP_PART_A)
        std::memcpy(out + USTORE_PART_A_OFFSET, stored + USTORE_PART_A_OFFSET, USTORE_PART_A_LENGTH);
      else
        std::memcpy(out + USTORE_PART_B_OFFSET, stored + USTORE_PART_B_OFFSET, USTORE_PART_B_LENGTH);
    }
  }
  return USTORE_WriteUserValue(hPrinter, pContext, reinterpret_cast<const BYTE*>(pRecord),
                               USTORE_USER_RECORD_SIZE, REG_BINARY, nullptr, kUserSettingValue);
}

BOOL USTORE_LoadUserSettingInfo(HANDLE hPrinter, ModelContext* pContext, UserSettingRecord* pRecord, INT nMode,
                                BOOL fConversion) {
  if (pRecord == nullptr) return FALSE;
  BYTE* stored = nullptr;
  DWORD cbStored = 0;
  BOOL fromPrinterData = FALSE;
  BYTE userCopy[USTORE_USER_RECORD_SIZE] = {};
  // The mode for all users skips the user's copy and goes straight to the printer data.
  if (nMode != USTORE_SAVE_ALL_USERS) {
    const INT read = ReadUserCopy(hPrinter, pContext, userCopy, &cbStored);
    if (read == USTORE_READ_OK) {
      stored = userCopy;
    } else if (read != USTORE_READ_NOT_FOUND) {
      return FALSE;
    }
  }
  if (stored == nullptr) {
    DWORD cb = 0;
    // The first call asks for the size and the second fetches the bytes. If either fails, the load
    // goes on as if no shared record existed.
    if (PRND_ReadIndexedData(hPrinter, PRND_USER_SETTINGS, nullptr, &cb)) {
      stored = static_cast<BYTE*>(GlobalAlloc(GPTR, cb));
      if (stored != nullptr && PRND_ReadIndexedData(hPrinter, PRND_USER_SETTINGS, stored, &cb)) {
        cbStored = cb;
        fromPrinterData = TRUE;
      } else {
        if (stored != nullptr) GlobalFree(stored);
        stored = nullptr;
      }
    }
  }
  UserSettingRecord defaults{};
  USTORE_SetUserRecordDefaults(&defaults, NoUserName(pContext));
  *pRecord = defaults;
  if (stored != nullptr && USTORE_ConvertUserRecord(stored, cbStored, pRecord, fConversion) && fromPrinterData) {
    // Part B is never shared: it comes back to the defaults, as much as the
    // stored record says it holds and never past the record.
    const DWORD cbPartB = cbStored >= offsetof(UserSettingRecord, wReserved1)
                              ? LE_ReadWord(stored + offsetof(UserSettingRecord, cbPartB))
                              : 0;
    // A stored length of 548 resets all of part B. A length of 124 resets bytes 432 to 555, so
    // setting 5178 at offset 640 keeps the 7 that a conversion may have given it. A larger length
    // is cut to 548.
    const DWORD reset = cbPartB < USTORE_PART_B_LENGTH ? cbPartB : USTORE_PART_B_LENGTH;
    std::memcpy(reinterpret_cast<BYTE*>(pRecord) + USTORE_PART_B_OFFSET,
                reinterpret_cast<const BYTE*>(&defaults) + USTORE_PART_B_OFFSET, reset);
  }
  // The user's copy lives on the stack; the flag marks the one case where the bytes were
  // allocated.
  if (fromPrinterData) GlobalFree(stored);
  return TRUE;
}

// Asks for the path without making an identifier, so deleting does not write a new one to the
// printer. A value that was not there gives FALSE, the same as a failure.
BOOL USTORE_DeleteUserSettingInfo(HANDLE hPrinter, ModelContext* pContext) {
  LPWSTR path = USTORE_GetUserKeyPath(hPrinter, pContext, nullptr, FALSE);
  if (path == nullptr) return FALSE;
  HKEY key = nullptr;
  BOOL deleted = FALSE;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    deleted = RegDeleteValueW(key, kUserSettingValue) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  GlobalFree(path);
  return deleted;
}

// Tells whether a value that fits the record buffer is stored. Its version and length are not
// examined, so TRUE does not mean that loading can convert it.
BOOL USTORE_UserSettingInfoExists(HANDLE hPrinter, ModelContext* pContext) {
  BYTE buffer[USTORE_USER_RECORD_SIZE];
  return ReadUserCopy(hPrinter, pContext, buffer, nullptr) == USTORE_READ_OK;
}
