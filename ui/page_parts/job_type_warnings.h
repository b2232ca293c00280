// The warnings of the main page about the job type: secure, sample and
// stored jobs need a user identifier, a password or a box number before the
// page may be left.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"

// Settings the warnings read.
enum : WORD {
  JOBW_SET_JOB_TYPE = 334,
  JOBW_SET_BOX = 435,
  JOBW_SET_USER_ID = 5129,
  JOBW_SET_PASSWORD = 5130,
  JOBW_SET_PASSWORD_ALT = 5159,  // the password on models with feature mask 0x40000000
};
constexpr DWORD JOBW_FEATURE_ALT_PASSWORD = 0x40000000;

// 1 when the setting reads as a text whose first character is 0.
INT PG_IsTextSettingEmpty(WORD wSettingId, LPVOID pSettings, LPVOID pPrinterSettings);

// The same for the setting of the context's current settings.
BOOL PG_IsContextTextEmpty(const ControlContext* pContext, WORD wSettingId);

// The 32-bit value of the setting's first option record in the model
// database (the least length of a ranged text: above 0, the text is
// required). FALSE when it cannot be read.
BOOL PG_ReadFirstOptionValue(const ControlContext* pContext, WORD wSettingId, DWORD* pdwValue);

// Shows string 701 with the title and choice text of setting a and, as its
// third part, string 706 with the title of setting b and string 740. 1 also
// when string 706 or 740 is missing (then nothing is shown); 0 when a title
// or text cannot be had.
INT PG_ShowRequiredSettingWarning(ControlContext* pContext, WORD wSettingA, WORD wSettingB);

// The message both warnings build: string 701 with (the title of setting a,
// pszChoice, string 706 with (the title of setting b, string uEmptyId)),
// caption 265. 1 also when string 706 or uEmptyId is missing or the message
// cannot be formatted (then nothing is shown); 0 when a title cannot be had.
INT PG_ShowMissingSettingMessage(ControlContext* pContext, WORD wSettingA, LPCWSTR pszChoice, WORD wSettingB,
                                 UINT uEmptyId);

// Warns when the current job type lacks what it needs. 1 when a warning was
// shown, else 0 (also when a setting cannot be read or a text is missing).
INT PG_WarnJobTypeChange(ControlContext* pContext);
