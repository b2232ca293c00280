// The main page's job-type warnings: what each job type needs before the
// page may be left, and the message that names the missing setting.
#include "page_parts/job_type_warnings.h"

#include "dm_client.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "page_engine/choice_cache.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

constexpr INT kCaption = 265;
constexpr INT kStoredNeedsBox = 4726;
constexpr INT kSecureNeedsUser = 4727;
constexpr INT kSampleNeedsUser = 4728;
constexpr UINT kRequiredMessage = 701;
constexpr UINT kRequiredLine = 706;
constexpr UINT kIsEmpty = 740;
// The buffers hold one character more than this, and LoadStringW counts the terminator within the
// 127, so at most 126 characters of a string are read.
constexpr INT kPartChars = 127;

INT Warn(const ControlContext* pContext, INT nTextId) {
  // A missing text shows nothing and lets the page go.
  return PG_ShowResourceMessage(PG_GetContextWindow(pContext), kCaption, nullptr, MB_ICONWARNING, nTextId,
                                nullptr) == -1
             ? 0
             : 1;
}

}  // namespace

// *pdwValue is written only on success, so callers must check the answer before using it.
BOOL PG_ReadFirstOptionValue(const ControlContext* pContext, WORD wSettingId, DWORD* pdwValue) {
  if (pdwValue == nullptr) return FALSE;
  ModelContext* model = PG_GetContextModel(pContext);
  if (model == nullptr) return FALSE;
  WORD type = 0;
  ModelRecord* option = nullptr;
  if (DDD_ReadItemRecordByIndex(FALSE, model->main, model->companion, wSettingId, 1, &type, &option) != DDD_OK ||
      option == nullptr)
    return FALSE;
  const auto* record = reinterpret_cast<const DddOptionRecord*>(option);
  const auto* data = static_cast<const BYTE*>(DDD_TypedValueData(&record->value));
  const BOOL read = data != nullptr;
  // The bytes 04 01 with length 2 give 0x0104, which is 260. A value of length 0 reads as 0 and
  // still counts as read.
  if (read) {
    // Little-endian, as many of the four bytes as the value holds.
    const INT length = record->value.wLength < 4 ? record->value.wLength : 4;
    DWORD value = 0;
    for (INT i = 0; i < length; ++i) value |= static_cast<DWORD>(data[i]) << (8 * i);
    *pdwValue = value;
  }
  // The data pointer comes from the record, so the record is released only after the bytes are
  // combined, and also when there was no data.
  DDD_ReleaseRecord(option);
  return read;
}

// Settings that cannot be had count as not empty, so the callers raise no warning for them.
BOOL PG_IsContextTextEmpty(const ControlContext* pContext, WORD wSettingId) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  return PG_GetContextSettings(pContext, &settings, &printer) &&
         PG_IsTextSettingEmpty(wSettingId, settings, printer) == 1;
}

// A failed read or a setting of another type answers 0, the same as a filled text. Only the first
// character is tested, so a text of one blank is not empty.
INT PG_IsTextSettingEmpty(WORD wSettingId, LPVOID pSettings, LPVOID pPrinterSettings) {
  WORD type = 0;
  INT size = 0;
  // For a text setting this holds the pointer to the characters, hence the pointer-sized integer.
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wSettingId, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return 0;
  if (type != DMA_TYPE_TEXT) return 0;
  const auto* text = reinterpret_cast<LPCWSTR>(value);
  return text == nullptr || text[0] == 0 ? 1 : 0;
}

// The choice text is that of the current value of setting A. Without one there is nothing to name
// in the message, and the answer is 0.
INT PG_ShowRequiredSettingWarning(ControlContext* pContext, WORD wSettingA, WORD wSettingB) {
  LPCWSTR choice = nullptr;
  if (pContext == nullptr || !PG_GetSettingChoiceText(pContext, wSettingA, &choice) || choice == nullptr) return 0;
  return PG_ShowMissingSettingMessage(pContext, wSettingA, choice, wSettingB, kIsEmpty);
}

INT PG_ShowMissingSettingMessage(ControlContext* pContext, WORD wSettingA, LPCWSTR pszChoice, WORD wSettingB,
                                 UINT uEmptyId) {
  if (pContext == nullptr || pszChoice == nullptr) return 0;
  LPCWSTR titleA = nullptr;
  LPCWSTR titleB = nullptr;
  if (!PG_GetSettingTitle(pContext, wSettingA, &titleA) || !PG_GetSettingTitle(pContext, wSettingB, &titleB) ||
      titleA == nullptr || titleB == nullptr)
    return 0;
  HWND window = PG_GetContextWindow(pContext);
  HMODULE resources = UTIL_ResourceModule();
  WCHAR line[kPartChars + 1] = {};
  WCHAR empty[kPartChars + 1] = {};
  // The line text is loaded only to see that it exists, since the formatting below takes it by id.
  // The other text is used as an argument.
  if (LoadStringW(resources, kRequiredLine, line, kPartChars) <= 0 ||
      LoadStringW(resources, uEmptyId, empty, kPartChars) <= 0)
    return 1;
  LPWSTR inner = nullptr;
  // The inner sentence is formatted first because it becomes the third argument of the outer
  // message.
  if (!PG_FormatResourceString(window, &inner, 0, kRequiredLine, titleB, empty)) return 1;
  LPWSTR message = nullptr;
  const BOOL made = PG_FormatResourceString(window, &message, 0, kRequiredMessage, titleA, pszChoice, inner);
  // The inner text is freed before the result is checked, so both outcomes release it.
  GlobalFree(inner);
  if (!made) return 1;
  PG_ShowResourceMessage(window, kCaption, nullptr, MB_ICONWARNING, PG_NONE, message);
  GlobalFree(message);
  return 1;
}

INT PG_WarnJobTypeChange(ControlContext* pContext) {
  DWORD jobType = 0;
  if (pContext == nullptr || !PG_ReadContextNumber(pContext, JOBW_SET_JOB_TYPE, &jobType)) return 0;
  // Only the low byte selects the job type: a stored 0x0102 is handled as 2.
  switch (jobType & 0xFF) {
    case 1: {
      // The user identifier comes before the password, and its warning returns at once, so one
      // call shows at most one message.
      if (PG_IsContextTextEmpty(pContext, JOBW_SET_USER_ID)) return Warn(pContext, kSecureNeedsUser);
      HWND window = PG_GetContextWindow(pContext);
      // The model decides which of the two password settings is in use, and both the required
      // value and the emptiness test below refer to that one. A null window passes a null state to
      // the feature test.
      const WORD password = PG_HasModelFeature(window != nullptr ? PG_GetSheetState(window) : nullptr,
                                               JOBW_FEATURE_ALT_PASSWORD)
                                ? JOBW_SET_PASSWORD_ALT
                                : JOBW_SET_PASSWORD;
      DWORD required = 0;
      // When the model gives no value, the password is treated as not required and the page may be
      // left.
      if (!PG_ReadFirstOptionValue(pContext, password, &required)) return 0;
      // The value is compared as signed, so 0 and 0xFFFFFFFF (-1) both mean no password is needed.
      // With 4 and an empty password the warning is raised.
      if (static_cast<INT>(required) > 0 && PG_IsContextTextEmpty(pContext, password))
        return PG_ShowRequiredSettingWarning(pContext, JOBW_SET_JOB_TYPE, password);
      return 0;
    }
    case 2:
      return PG_IsContextTextEmpty(pContext, JOBW_SET_USER_ID) ? Warn(pContext, kSampleNeedsUser) : 0;
    case 3:
      return PG_IsContextTextEmpty(pContext, JOBW_SET_BOX) ? Warn(pContext, kStoredNeedsBox) : 0;
    default:
      return 0;
  }
}
