// The page margins of STARTPAGE: the paper of the page's settings mapped to a
// model paper, its margins looked up in the user's and the printer's stores,
// and the 10-byte margin record sent to the renderer.
#include <cstring>

#include "dm_client.h"
#include "escape_protocol.h"
#include "event_settings.h"
#include "events/document_events.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "stores/margin_store.h"
#include "stores/paper_margin_entry.h"

namespace {

// Reads a numeric setting of a settings buffer alone; 0 when it cannot be read.
INT SettingOf(WORD wId, LPVOID pSettings) {
  INT value = 0;
  return DEVM_ReadNumber(wId, pSettings, nullptr, &value) ? value : 0;
}

// The stored margins of a paper: the user's own first when asked, then the
// printer's array. FALSE when neither holds the paper.
BOOL FindStoredMargins(HANDLE hPrinter, ModelContext* pContext, WORD wPaperCode, BOOL fPerUser, LONG* pStored) {
  if (fPerUser) {
    LPWSTR base = nullptr;
    if (DDD_GetRegistryPath(pContext->main, 0, &base) == DDD_OK && base != nullptr) {
      const INT read = USTORE_ReadUserMargins(hPrinter, pContext, base, wPaperCode, pStored);
      DDD_FreeMemory(base);
      if (read == USTORE_MARGIN_OK) return TRUE;
    }
  }
  MarginSet* set = USTORE_LoadMarginSet(hPrinter);
  if (set == nullptr) return FALSE;
  const BOOL found = USTORE_FindMargins(hPrinter, set, wPaperCode, pStored) == USTORE_MARGIN_OK;
  USTORE_FreeMarginSet(set);
  return found;
}

}  // namespace

INT DOCEV_LookupPaperMarginsIn(HANDLE hPrinter, ModelContext* pContext, WORD wPaperCode, BOOL fPerUser,
                               SHORT* pMargins) {
  if (pMargins == nullptr) return -1;
  for (int i = 0; i < 4; ++i) pMargins[i] = DOCEV_DEFAULT_MARGIN;
  if (pContext == nullptr) return -1;
  // The stores are read at every call: the margins may change between pages.
  LONG stored[4];
  if (!FindStoredMargins(hPrinter, pContext, wPaperCode, fPerUser, stored)) USTORE_GetDefaultMargins(stored);
  // The stores keep top, bottom, left, right; the record wants left, right,
  // top, bottom.
  static constexpr int kOrder[4] = {2, 3, 0, 1};
  for (int i = 0; i < 4; ++i) pMargins[i] = static_cast<SHORT>(stored[kOrder[i]]);
  return 0;
}

INT DOCEV_LookupPaperMargins(HANDLE hPrinter, WORD wPaperCode, BOOL fPerUser, SHORT* pMargins) {
  if (pMargins == nullptr) return -1;
  for (int i = 0; i < 4; ++i) pMargins[i] = DOCEV_DEFAULT_MARGIN;
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) return -1;
  const INT answer = DOCEV_LookupPaperMarginsIn(hPrinter, context, wPaperCode, fPerUser, pMargins);
  DDD_CloseModelContext(context);
  return answer;
}

INT DOCEV_SendPageMargins(HANDLE hPrinter, HDC hdc) {
  if (hdc == nullptr) return -1;
  BYTE settings[DMA_SETTINGS_BUFFER_SIZE];
  if (ExtEscape(hdc, DRVESC_GET_SETTINGS, 0, nullptr, sizeof settings, reinterpret_cast<LPSTR>(settings)) <= 0)
    return -1;
  EscPageMarginRecord record{DOCEV_NO_PAPER_CODE,
                             {DOCEV_DEFAULT_MARGIN, DOCEV_DEFAULT_MARGIN, DOCEV_DEFAULT_MARGIN, DOCEV_DEFAULT_MARGIN}};
  // The device context's record keeps the model open for all its pages; an
  // event without a record opens it for this page alone. The settings, the
  // form and the stored margins are still read at every page.
  ModelContext* kept = DOCEV_RecordModelContext(DOCEV_FindRecord(hPrinter));
  ModelContext* own = kept == nullptr ? DDD_OpenModelContext(hPrinter) : nullptr;
  ModelContext* context = kept != nullptr ? kept : own;
  WORD code = 0;
  const DWORD form = static_cast<WORD>(SettingOf(SETID_PAPER_SIZE, settings));
  if (PAPER_MapFormToPaperIn(hPrinter, context, form, &code) == 1) {
    SHORT margins[4];
    if (DOCEV_LookupPaperMarginsIn(hPrinter, context, code, SettingOf(DOCEV_SET_PER_USER_MARGINS, settings) != 0,
                                   margins) == 0) {
      record.paperIndex = code;
      std::memcpy(record.margins, margins, sizeof margins);
    }
  }
  if (own != nullptr) DDD_CloseModelContext(own);
  BYTE bytes[sizeof(EscPageMarginRecord)];
  LE_WriteWord(bytes + offsetof(EscPageMarginRecord, paperIndex), record.paperIndex);
  for (int i = 0; i < 4; ++i)
    LE_WriteWord(bytes + offsetof(EscPageMarginRecord, margins) + 2 * i, static_cast<WORD>(record.margins[i]));
  return ExtEscape(hdc, DRVESC_SET_PAGE_MARGINS, sizeof bytes, reinterpret_cast<LPCSTR>(bytes), 0, nullptr) > 0 ? 1
                                                                                                                : -1;
}
