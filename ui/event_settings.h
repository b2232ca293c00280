// The settings more than one document event reads, and the typed reads and
// writes of single settings they use (the settings core's own).
#pragma once

#include <windows.h>

#include "devmode/devmode_internal.h"

constexpr WORD DOCEV_SET_USER_MARGINS = 387;      // byte: the creation-time margins are sent
constexpr WORD DOCEV_SET_PER_USER_MARGINS = 463;  // byte: the user's own margins come first

constexpr WORD DOCEV_SET_FORM_JOB = 336;        // 1: the job registers a form (a saved job)
constexpr WORD DOCEV_SET_FAX_ONE_JOB = 379;     // one job for every fax recipient
constexpr WORD DOCEV_SET_FAX_RECIPIENTS = 380;  // the number of fax recipients
constexpr WORD DOCEV_SET_OWNER_NAME = 1321;
constexpr WORD DOCEV_SET_PREBUILT_HEADERS = 1333;  // the job's PJL headers are built in advance
constexpr WORD DOCEV_SET_OWNER_TEXT = 8201;

constexpr WORD DOCEV_SET_JOB_TYPE = 334;          // byte: 1 secure, 2 stored ... 5 fax
constexpr WORD DOCEV_SET_PRINTER_QUERY = 1339;    // set: the printer query (and the TMBINFO block) wanted

#include "dm_client.h"
#include "settings_ids.h"

// A text setting copied into pszOut of cchOut characters, never more than
// the setting's stored size and always ended; empty when it cannot be read.
// TRUE when it was read.
inline BOOL DOCEV_ReadText(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, LPWSTR pszOut, INT cchOut) {
  if (pszOut == nullptr || cchOut <= 0) return FALSE;
  pszOut[0] = 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK || type != DMA_TYPE_TEXT ||
      value == 0 || size < 0)
    return FALSE;
  const auto* text = reinterpret_cast<const WCHAR*>(value);
  INT chars = 0;
  while (chars < cchOut - 1 && chars < size / static_cast<INT>(sizeof(WCHAR)) && text[chars] != 0) {
    pszOut[chars] = text[chars];
    ++chars;
  }
  pszOut[chars] = 0;
  return TRUE;
}
