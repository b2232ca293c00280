// A stamp record and the watermark settings of a document, in both
// directions, and the reconciliation of the settings with the store.
#include "watermarks/stamp_sync.h"

#include <cstring>

#include "dm_client.h"
#include "event_settings.h"
#include "le_bytes.h"
#include "page_engine/item_state.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "page_parts/choice_reload.h"
#include "settings_ids.h"

namespace {

constexpr INT kSyncWatermarkWindow = 17;
constexpr INT kSyncCaptionId = 265;
constexpr INT kSyncIdsStoredDiffers = 429;
constexpr INT kSyncIdsAddedToStore = 430;
constexpr INT kSyncIdsStoreFull = 431;

// The ids whose controls show a part of the watermark (300 comes twice: the
// colour list and its swatch both follow it).
constexpr WORD kSyncChangedIds[] = {297, 299, 301, 1855, 1287, 302, 303, 1288, 300, 304, 300, 305, 306, 307,
                                308, 309, 310, 311, 312, 313, 314, 315, 316, 317, 318, 319, 1856, 1857};
// The count takes in the repeated 300, so 28 entries stand for 27 different ids. Adding or
// removing an id means changing this number too.
static_assert(sizeof(kSyncChangedIds) / sizeof(kSyncChangedIds[0]) == 28);

// A text field of the record copied with a terminator inside the field.
template <INT N>
void SyncCopyField(WCHAR (&szOut)[N], const BYTE* pField) {
  // Copies N - 1 characters and ends the text itself, so a field filled to its last character
  // loses that one instead of running on into the next field. The copy goes by bytes, so the field
  // need not be aligned for WCHAR.
  std::memcpy(szOut, pField, sizeof(WCHAR) * (N - 1));
  szOut[N - 1] = 0;
}

// The size is in bytes and counts the terminator: "AB" gives (2 + 1) * 2 = 6. The value handed
// over is the address of the text pointer, not the text, the same form STAMP_ApplyRecord uses for
// the font.
WORD SyncWriteText(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, LPCWSTR pszText) {
  const INT size = (lstrlenW(pszText) + 1) * static_cast<INT>(sizeof(WCHAR));
  return DMAC_SetValue(wId, pSettings, pPrinterSettings, DMA_TYPE_TEXT, size, &pszText);
}

// DMA_TYPE_WORD passes two bytes, every other type four. The value is laid out low byte first, so
// the first two bytes are its low word: 0x0102 becomes 02 01 00 00, and a word write passes 02 01.
WORD SyncWriteNumber(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, WORD wType, DWORD dwValue) {
  BYTE value[4] = {};
  LE_WriteDword(value, dwValue);
  const INT size = wType == DMA_TYPE_WORD ? 2 : 4;
  return DMAC_SetValue(wId, pSettings, pPrinterSettings, wType, size, value);
}

// A text setting copied into a field of N characters (cut to it).
template <INT N>
BOOL SyncReadText(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, BYTE* pField) {
  // The text is read into a zeroed buffer first, so the record's field is replaced whole, or left
  // untouched when the read fails.
  WCHAR text[N] = {};
  if (!DOCEV_ReadText(wId, pSettings, pPrinterSettings, text, N)) return FALSE;
  std::memcpy(pField, text, sizeof(text));
  return TRUE;
}

// Only for settings whose value fits in 32 bits, since the upper half of a 64-bit value is
// dropped. The font comes back as a pointer and is therefore read with DMAC_GetValue directly. On
// failure *pdwValue keeps what it held.
BOOL SyncReadNumber(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, DWORD* pdwValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return FALSE;
  *pdwValue = static_cast<DWORD>(value);
  return TRUE;
}

}  // namespace

// A null record gives an empty path, so callers can use szPath without a check.
void STAMP_GetRecordPath(const StampRecord* pRecord, WCHAR (&szPath)[STAMP_PATH_CHARS]) {
  szPath[0] = 0;
  if (pRecord != nullptr) SyncCopyField(szPath, reinterpret_cast<const BYTE*>(pRecord) + STAMP_PATH_OFFSET);
}

// A null path clears the field. A longer one is cut to STAMP_PATH_CHARS - 1 characters, and
// because the whole zero-filled buffer is copied, nothing of an earlier, longer path stays behind
// the terminator.
void STAMP_SetRecordPath(StampRecord* pRecord, LPCWSTR pszPath) {
  if (pRecord == nullptr) return;
  WCHAR path[STAMP_PATH_CHARS] = {};
  if (pszPath != nullptr) lstrcpynW(path, pszPath, STAMP_PATH_CHARS);
  std::memcpy(reinterpret_cast<BYTE*>(pRecord) + STAMP_PATH_OFFSET, path, sizeof(path));
}

// The record is read through byte offsets, and its texts are copied out first so that each is
// terminated before it is measured. There is no rollback: if a write fails, the settings written
// before it keep their new values and STAMP_WRITE_FAILED is returned.
INT STAMP_ApplyRecord(const StampRecord* pRecord, LPVOID pSettings, LPVOID pPrinterSettings) {
  if (pRecord == nullptr || pSettings == nullptr) return STAMP_WRITE_FAILED;
  const auto* bytes = reinterpret_cast<const BYTE*>(pRecord);
  WCHAR name[STAMP_NAME_CHARS];
  WCHAR text[STAMP_TEXT_CHARS];
  WCHAR path[STAMP_PATH_CHARS];
  SyncCopyField(name, bytes + offsetof(StampRecord, szName));
  SyncCopyField(text, bytes + offsetof(StampRecord, szText));
  STAMP_GetRecordPath(pRecord, path);
  LOGFONTW font;
  std::memcpy(&font, bytes + offsetof(StampRecord, font), sizeof(font));
  // DMAC_SetValue is given the address of this pointer, so it has to be a variable of its own.
  const LOGFONTW* fontPointer = &font;

  // In the stored order; the first write that fails ends it.
  const bool written =
      SyncWriteText(STAMP_SET_NAME, pSettings, pPrinterSettings, name) == DMA_OK &&
      SyncWriteText(STAMP_SET_TEXT, pSettings, pPrinterSettings, text) == DMA_OK &&
      SyncWriteNumber(STAMP_SET_COLOR, pSettings, pPrinterSettings, DMA_TYPE_DWORD,
                  LE_ReadDword(bytes + offsetof(StampRecord, dwColor))) == DMA_OK &&
      SyncWriteNumber(STAMP_SET_LIGHT, pSettings, pPrinterSettings, DMA_TYPE_FLAG,
                  LE_ReadDword(bytes + offsetof(StampRecord, dwSetting1287))) == DMA_OK &&
      SyncWriteNumber(STAMP_SET_FRAME, pSettings, pPrinterSettings, DMA_TYPE_WORD,
                  LE_ReadWord(bytes + offsetof(StampRecord, bSetting302))) == DMA_OK &&
      SyncWriteNumber(STAMP_SET_POSITION, pSettings, pPrinterSettings, DMA_TYPE_WORD,
                  LE_ReadWord(bytes + offsetof(StampRecord, wSetting303))) == DMA_OK &&
      SyncWriteNumber(STAMP_SET_REPEAT, pSettings, pPrinterSettings, DMA_TYPE_FLAG,
                  LE_ReadDword(bytes + offsetof(StampRecord, dwSetting1288))) == DMA_OK &&
      SyncWriteNumber(STAMP_SET_COLOR_CHOICE, pSettings, pPrinterSettings, DMA_TYPE_WORD,
                  LE_ReadWord(bytes + STAMP_COLOR_CHOICE_OFFSET)) == DMA_OK &&
      DMAC_SetValue(STAMP_SET_FONT, pSettings, pPrinterSettings, DMA_TYPE_FONT, sizeof(LOGFONTW),
                    &fontPointer) == DMA_OK &&
      SyncWriteNumber(STAMP_SET_BITMAP_SCALE, pSettings, pPrinterSettings, DMA_TYPE_WORD,
                  LE_ReadWord(bytes + STAMP_SCALE_OFFSET)) == DMA_OK &&
      SyncWriteText(STAMP_SET_BITMAP_PATH, pSettings, pPrinterSettings, path) == DMA_OK;
  return written ? STAMP_APPLIED : STAMP_WRITE_FAILED;
}

INT STAMP_ApplyToSettings(LPCWSTR pszName, HWND hWindow, INT nMode, ModelContext* pModel, LPVOID pSettings,
                          LPVOID pPrinterSettings) {
  if (pSettings == nullptr) return STAMP_NO_RECORD;
  // An empty name and a null name ask the store for the same thing.
  if (pszName != nullptr && pszName[0] == 0) pszName = nullptr;
  const SheetState* state = PG_GetSheetState(hWindow);
  HANDLE printer = state != nullptr ? state->hPrinter : nullptr;
  StampRecord record{};
  // Stays in place for an unknown nMode, which then ends as STAMP_NO_RECORD.
  INT read = USTORE_STAMP_NOT_FOUND;
  switch (nMode) {
    case STAMP_APPLY_NONE:
      read = USTORE_ReadStamp(printer, nullptr, &record, FALSE, pModel);
      // Only name and text are emptied. Colour, font, position and the rest still come from the
      // record just read, and are written with the two empty texts.
      record.szName[0] = 0;
      record.szText[0] = 0;
      break;
    case STAMP_APPLY_STORED:
      read = USTORE_ReadStamp(printer, pszName, &record, FALSE, pModel);
      break;
    case STAMP_APPLY_DEFAULTS:
      read = USTORE_ReadStamp(printer, pszName, &record, TRUE, pModel);
      break;
    default:
      break;
  }
  // STAMP_NO_RECORD means no setting was touched, whereas STAMP_WRITE_FAILED may leave some of
  // them changed.
  if (read != USTORE_STAMP_OK) return STAMP_NO_RECORD;
  return STAMP_ApplyRecord(&record, pSettings, pPrinterSettings);
}

BOOL STAMP_RecordFromSettings(HWND, ModelContext*, LPVOID pSettings, LPVOID pPrinterSettings,
                              StampRecord* pRecord) {
  if (pRecord == nullptr) return FALSE;
  // Cleared before the settings are checked, so a FALSE return leaves an empty record, not the
  // caller's old contents.
  std::memset(pRecord, 0, sizeof(*pRecord));
  if (pSettings == nullptr) return FALSE;
  auto* bytes = reinterpret_cast<BYTE*>(pRecord);
  DWORD color = 0, light = 0, frame = 0, position = 0, repeat = 0, choice = 0, scale = 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR font = 0;
  const bool read =
      SyncReadText<STAMP_NAME_CHARS>(STAMP_SET_NAME, pSettings, pPrinterSettings, bytes + offsetof(StampRecord, szName)) &&
      SyncReadText<STAMP_TEXT_CHARS>(STAMP_SET_TEXT, pSettings, pPrinterSettings, bytes + offsetof(StampRecord, szText)) &&
      SyncReadNumber(STAMP_SET_COLOR, pSettings, pPrinterSettings, &color) &&
      SyncReadNumber(STAMP_SET_LIGHT, pSettings, pPrinterSettings, &light) &&
      SyncReadNumber(STAMP_SET_FRAME, pSettings, pPrinterSettings, &frame) &&
      SyncReadNumber(STAMP_SET_POSITION, pSettings, pPrinterSettings, &position) &&
      SyncReadNumber(STAMP_SET_REPEAT, pSettings, pPrinterSettings, &repeat) &&
      SyncReadNumber(STAMP_SET_COLOR_CHOICE, pSettings, pPrinterSettings, &choice) &&
      DMAC_GetValue(STAMP_SET_FONT, pSettings, pPrinterSettings, &type, &size, &font) == DMA_OK && font != 0 &&
      SyncReadNumber(STAMP_SET_BITMAP_SCALE, pSettings, pPrinterSettings, &scale) &&
      SyncReadText<STAMP_PATH_CHARS>(STAMP_SET_BITMAP_PATH, pSettings, pPrinterSettings, bytes + STAMP_PATH_OFFSET);
  // The texts go straight into the record while the chain runs, so a later failure would leave it
  // half filled. It is cleared again.
  if (!read) {
    std::memset(pRecord, 0, sizeof(*pRecord));
    return FALSE;
  }
  LE_WriteDword(bytes + offsetof(StampRecord, dwColor), color);
  LE_WriteDword(bytes + offsetof(StampRecord, dwSetting1287), light);
  LE_WriteWord(bytes + offsetof(StampRecord, bSetting302), static_cast<WORD>(frame));
  LE_WriteWord(bytes + offsetof(StampRecord, wSetting303), static_cast<WORD>(position));
  LE_WriteDword(bytes + offsetof(StampRecord, dwSetting1288), repeat);
  LE_WriteWord(bytes + STAMP_COLOR_CHOICE_OFFSET, static_cast<WORD>(choice));
  // The value is a pointer to the font. The font itself is copied, so the record keeps no link to
  // the settings.
  std::memcpy(bytes + offsetof(StampRecord, font), reinterpret_cast<const void*>(font), sizeof(LOGFONTW));
  LE_WriteWord(bytes + STAMP_SCALE_OFFSET, static_cast<WORD>(scale));
  return TRUE;
}

BOOL STAMP_MarkWatermarkChanged(ControlContext* pContext) {
  return PG_AppendContextBuffer(pContext, kSyncChangedIds, static_cast<INT>(sizeof(kSyncChangedIds) / sizeof(kSyncChangedIds[0])));
}

// Returns 1 when the caller may go on, which includes having no watermark to compare, and 0 when
// the settings could not be had, a message could not be shown, or a write failed.
INT STAMP_SyncWithStore(HWND hWindow) {
  const SheetState* state = PG_GetSheetState(hWindow);
  LPVOID settings = nullptr;
  // Receives the printer's settings, not a handle; the store calls take state->hPrinter.
  LPVOID printer = nullptr;
  if (state == nullptr || !PG_GetWindowSettings(hWindow, &settings, &printer) || settings == nullptr) return 0;
  ModelContext* model = state->pModelContext;
  StampRecord record{};
  // Settings that cannot be read and a watermark without a name both leave nothing to look up in
  // the store.
  if (!STAMP_RecordFromSettings(hWindow, model, settings, printer, &record) || record.szName[0] == 0) return 1;

  switch (USTORE_CompareStamp(state->hPrinter, &record, model)) {
    case USTORE_STAMP_OK:
      return 1;
    case USTORE_STAMP_DIFFERS: {
      const INT answer = PG_ShowResourceMessage(hWindow, kSyncCaptionId, nullptr, MB_ICONWARNING | MB_OKCANCEL,
                                                kSyncIdsStoredDiffers, nullptr);
      // OK carries the document's watermark into the store; Cancel goes the other way and brings
      // the stored one of the same name into the document.
      if (answer == IDOK) return USTORE_WriteStamp(state->hPrinter, &record, model) == USTORE_STAMP_OK ? 1 : 0;
      if (answer == IDCANCEL)
        return STAMP_ApplyToSettings(record.szName, hWindow, STAMP_APPLY_STORED, model, settings, printer) ==
                       STAMP_WRITE_FAILED
                   ? 0
                   : 1;
      // Any other answer leaves both the store and the settings unchanged.
      return 0;
    }
    case USTORE_STAMP_NOT_FOUND_COMPARE: {
      // The store has no stamp of this name. If the name passes the check the stamp is added,
      // otherwise the document's watermark is emptied further down.
      if (USTORE_CheckStampName(state->hPrinter, record.szName, model, 0) == USTORE_STAMP_OK) {
        // A message that cannot be shown leaves the store as it is.
        if (PG_ShowResourceMessage(hWindow, kSyncCaptionId, nullptr, MB_ICONWARNING | MB_OK, kSyncIdsAddedToStore,
                                   nullptr) == -1)
          return 0;
        if (USTORE_WriteStamp(state->hPrinter, &record, model) != USTORE_STAMP_OK) return 0;
        // Reloaded only after the write succeeded, so that the list is built from a store that
        // already holds the new name.
        CTL_ReloadChoiceList(hWindow, kSyncWatermarkWindow, STAMP_SET_LIST_NAME);
        return 1;
      }
      if (PG_ShowResourceMessage(hWindow, kSyncCaptionId, nullptr, MB_ICONWARNING | MB_OK, kSyncIdsStoreFull, nullptr) ==
          -1)
        return 0;
      // Reached only once the message was shown; until then the document keeps its watermark.
      return STAMP_ApplyToSettings(nullptr, hWindow, STAMP_APPLY_NONE, model, settings, printer) == STAMP_APPLIED
                 ? 1
                 : 0;
    }
    // Any other result of the comparison changes nothing on either side.
    default:
      return 0;
  }
}
