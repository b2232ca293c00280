// The per-model configuration file beside the model database: a profile
// (INI) file with a section per model (or "default") whose keys preset,
// enforce or hide settings and switch on built-in groups of settings, the
// device-mode policy section "DME,1" (dme_policies.h) and the about page's
// comment. Also the small profile readers those tables and the trace log use.
#pragma once

#include <windows.h>

#include "model_db/model_db.h"

// Flags of an override entry.
enum : WORD {
  CFG_FLAG_DEFAULT = 0x1,
  CFG_FLAG_ENFORCED = 0x2,
  CFG_FLAG_HIDE = 0x4,
  CFG_FLAG_DIMOUT = 0x8,
  CFG_FLAG_SHOW = 0x10,
};

// Modes of CFG_ApplyOverrides: 0 takes defaults and enforced values (when the
// defaults are built), 1 enforced values only (after every merge or load).
enum : INT { CFG_MODE_DEFAULTS = 0, CFG_MODE_ENFORCED = 1 };

// Switch numbers.
enum : WORD {
  CFG_SWITCH_USE_SPECIAL1 = 0,
  CFG_SWITCH_MONOCOLOR_PRINT = 1,
  CFG_SWITCH_SECURE_PRINT = 2,
  CFG_SWITCH_LOG = 999,
};

struct CfgKeyEntry {
  WORD wSetting;
  INT nValue;  // the value as the file gives it, before the setting's map
  WORD wFlags;
};

struct CfgSwitchEntry {
  WORD wSwitch;
  INT nValue;
};

// The overrides of one model, built when its context opens and never changed
// afterwards. Entries stand in the reverse of reading order.
struct CfgOverrideTable {
  WORD cKeys;
  CfgKeyEntry* pKeys;
  WORD cSwitches;
  CfgSwitchEntry* pSwitches;
};

// Longest key the line lookup accepts, and the value lengths it keeps.
constexpr int CFG_MAX_KEY = 46;
constexpr int CFG_MAX_VALUE = 32;  // kept whole up to this length ...
constexpr int CFG_CUT_VALUE = 31;  // ... else cut to this many characters

// ---- the configuration file --------------------------------------------------

// The configuration file's path: the driver directory and the companion file
// name of the model database with its extension replaced by "cfg". New global
// memory freed by the caller; null when the header or the driver directory
// cannot be read, the companion name is empty or has no '.', or the path does
// not fit in MAX_PATH.
LPWSTR CFG_GetModelConfigPath(ModelContext* pContext);

// Builds both tables of a freshly opened context from its configuration file
// and model name; a failure leaves them null and the context usable.
void CFG_AttachContextTables(ModelContext* pContext, LPCWSTR pszModelName);

// ---- override table ----------------------------------------------------------

// Reads the model's section (model name with ' ', '/', '-' as '_', else
// "default"). Null when the file does not exist, no section can be read or
// memory runs out. When the file exists the trace log re-reads its switches.
CfgOverrideTable* CFG_LoadOverrideTable(LPCWSTR pszModelName, LPCWSTR pszPath);

void CFG_FreeOverrideTable(CfgOverrideTable* pTable);

// Writes every entry the mode admits into its setting, then the groups of
// the active switches. 1, or 0 for a null table.
INT CFG_ApplyOverrides(const CfgOverrideTable* pTable, LPVOID pSettings, LPVOID pPrinterSettings, INT nMode);

// 1 when the file gives the setting a default or enforced value, delivered as
// a value word of the given type (1-5, 8, 10); the rest of the word is kept.
BOOL CFG_GetOverrideValue(WORD wSetting, const CfgOverrideTable* pTable, ULONG_PTR* pValue, WORD wType);

// 1 when the setting has an entry; its flags are delivered.
BOOL CFG_GetOverrideFlags(WORD wSetting, const CfgOverrideTable* pTable, WORD* pwFlags);

BOOL CFG_IsItemEnforced(WORD wSetting, const CfgOverrideTable* pTable);

// The text of "COMMENT" in the model's section, as new global memory, or null.
LPWSTR CFG_ReadModelComment(LPCWSTR pszModelName, LPCWSTR pszPath);

// The value a file value gives a setting under a mode (0 defaults and
// enforced, 1 enforced only); FALSE when the mode or the setting's map does
// not admit it.
BOOL CFG_MapValue(INT nMode, WORD wSetting, WORD wFlags, INT nFileValue, INT* pnSettingValue);

// ---- profile readers ---------------------------------------------------------

// 1 when the file exists (and is no folder).
BOOL CFG_FileExists(LPCWSTR pszPath);

// 1 when the file has that section (names compared without case).
BOOL CFG_HasSection(LPCWSTR pszPath, LPCWSTR pszSection);

// The whole section: its key=value lines, each ended by a NUL, the list ended
// by an empty line. New global memory; null when the file or the section is
// missing or empty.
LPWSTR CFG_ReadSection(LPCWSTR pszPath, LPCWSTR pszSection);

// Looks for a line that starts with the key (its "=" included, at most 46
// characters, compared without case) and is longer than it, from line
// nFirstLine on (lines count from 1). Without fLastWins the first such line
// answers; with it the last. The value after the key is copied into new global
// memory in *ppszValue. Answers the line number, 0 for none or when nFirstLine
// is 0, an argument is null or *ppszValue is already set.
INT CFG_FindKeyOccurrence(INT nFirstLine, BOOL fLastWins, LPCWSTR pszSectionText, LPCWSTR pszKey,
                          LPWSTR* ppszValue);

// The first line of the section with the key: its value, whole up to 32
// characters, else its first 31, into a buffer of at least 33 characters.
BOOL CFG_FindKeyValue(LPCWSTR pszSectionText, LPCWSTR pszKey, LPWSTR pszValue);
