// Form matching: when a device mode names its paper by size, by form name or
// by form index, these lookups settle it on a spooler form the model database
// knows, or on a user-defined size inside the model's custom-size range. Paper
// resolution combines them; device capabilities use the custom-size range.
// A result is written whole on success (its name new, owned by the caller;
// whatever the record held before is overwritten, not freed) and left alone on
// failure.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "model_db/model_db.h"

// A paper looked for and found: code (a dmPaperSize value: the 1-based form
// index, or 256 for a user-defined size), size in tenths of a millimetre and
// an owned name (GlobalAlloc; may be null).
struct PaperSpec {
  WORD wPaperCode;
  WORD wWidth;
  WORD wLength;
  LPWSTR pszName;
};

// Frees the record's name and clears the pointer.
void PAPER_FreeSpecName(PaperSpec* pSpec);

// Match kinds, a bit set for the size match.
enum : WORD {
  PAPER_MATCH_NAME = 1,   // prefer (or find by) the key's name
  PAPER_MATCH_SIZE = 2,   // by size
  PAPER_MATCH_INDEX = 4,  // prefer (or find by) the key's code as a 1-based form index
};

// Sources of the custom paper names.
enum : INT { PAPER_NAMES_FROM_SETTINGS = 1, PAPER_NAMES_DEFAULT = 2 };

// The form whose size matches the key's within 1 mm (either orientation),
// preferring the key's index (kind 4), then its name (kind 1), then the first
// such form the model knows by name; failing that, the key's size as code 256
// when it lies in the custom-size range. The result's name is new.
BOOL PAPER_MatchFormBySize(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, HANDLE hPrinter,
                           WORD wKinds, const PaperSpec* pKey, PaperSpec* pResult);
// The form named like the key (kind 1) or at the key's code as a 1-based index
// (kind 4), when the paper list is on or the form is acceptable; else its size
// as code 256 when it lies in the custom-size range. Other kinds, or kind 1
// without a name, answer FALSE.
BOOL PAPER_MatchFormByNameOrIndex(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                                  HANDLE hPrinter, WORD wKind, const PaperSpec* pKey, PaperSpec* pResult);
// The minimum and maximum size of the custom-size paper record of a setting
// (262 for the paper): its limits as they stand, in tenths of a mm, the
// sizes the custom paper dialog offers. FALSE when the record cannot be read.
BOOL PAPER_GetCustomSizeRange(ModelContext* pContext, WORD wSetting, DWORD* pdwMinWidth, DWORD* pdwMinLength,
                              DWORD* pdwMaxWidth, DWORD* pdwMaxLength);
// 1 when a custom paper slot's name begins the text: source 1 reads the names
// from settings 5929-5948 (a failed read answers 0), source 2 takes the default
// names; any other source 0. An empty slot name matches nothing.
BOOL PAPER_IsCustomPaperName(LPVOID pSettings, LPVOID pPrinterSettings, LPCWSTR pszText, INT nSource);
// The preference step of the size match over candidate forms (0-based
// positions in pForms, in form order) with kind 1 or 4: 1 found (pResult filled,
// its name new), 0 not.
INT PAPER_PickCandidateForm(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                            const FORM_INFO_1W* pForms, const DWORD* pdwCandidates, DWORD cCandidates, WORD wKind,
                            const PaperSpec* pKey, PaperSpec* pResult);
// Non-zero when a form found by name or index may be used: a built-in form, a
// form the model knows by name, or a form of a model paper's size, which is
// then replaced by the spooler form carrying that paper's name (the old name is
// freed, the new one owned by the record).
BOOL PAPER_AcceptForm(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, HANDLE hPrinter,
                      PaperSpec* pSpec);
