// Device-mode field policies: the section "DME,1" of the per-model
// configuration file says how an application's device mode is taken when it
// is merged into the driver's: which field bits count, whether collate,
// resolution, source and media are taken, how application values translate
// into driver values, and whether the spooler's forms database is used.
#pragma once

#include <windows.h>

// Rule indexes, fixed: callers address the rules by them.
enum : WORD {
  DME_RULE_FIELDS = 0,
  DME_RULE_COLLATE = 1,
  DME_RULE_RESOLUTION = 2,
  DME_RULE_BIN = 3,
  DME_RULE_MEDIA = 4,
  DME_RULE_COLOR = 5,
  DME_RULE_COUNT = 6,
};

// Actions of a fields-rule entry on its dmFields bit.
enum : DWORD { DME_FIELD_KEEP = 0, DME_FIELD_REMOVE = 1, DME_FIELD_ADD = 2 };

// Results.
enum : INT {
  DME_OK = 1,
  DME_ERR_NULL = -1,     // null table or argument, or a rule without entries
  DME_ERR_INDEX = -2,    // a rule index the query does not take
  DME_ERR_SETTING = -5,  // a setting could not be read or written
};

struct DmeMapEntry {
  DWORD dwDriver;  // for the fields rule: the dmFields bit
  DWORD dwApp;     // for the fields rule: the action
  BYTE fDiffers;   // 1 when the two differ
};

struct DmeRule {
  WORD wSetting;
  DWORD fChanged;  // the file changed the rule
  SHORT nMerge;
  SHORT nDefault;
  SHORT nMode;
  SHORT nWindowsValue;  // -1 where not applicable
  WORD cEntries;
  DmeMapEntry* pEntries;
};

struct DmePolicyTable {
  DWORD fPresent;    // the file has the section DME,1
  BYTE bFormDbMode;  // formdb.mode
  DmeRule rules[DME_RULE_COUNT];
};

// Reads the policies of section "DME,<nSection>" over the built-in rules.
// Null when the file does not exist or memory runs out.
DmePolicyTable* DME_LoadPolicies(LPCWSTR pszPath, INT nSection);

// Frees the entries, the rules and the table; 1.
INT DME_FreePolicyTable(DmePolicyTable* pTable);

// The present flag; 0 for a null table.
DWORD CFG_HasDmeSection(const DmePolicyTable* pTable);

// 1 when formdb.mode is 1.
BOOL DME_IsFormDbMode(const DmePolicyTable* pTable);

// The merge value of rules 1-4 and the mode of rules 2 and 5: 1, -2 for
// another index, -1 for a null table or output.
INT DME_GetMerge(const DmePolicyTable* pTable, WORD wRule, SHORT* pnMerge);
INT DME_GetMode(const DmePolicyTable* pTable, WORD wRule, SHORT* pnMode);

// The driver value of an application value: flagged entries first, then all;
// without a hit the rule's default when non-zero, else the value itself. 1,
// or -1 when the rule has no entries.
INT DME_MapValue(const DmeRule* pRule, DWORD dwApp, DWORD* pdwDriver);

// Translates dmCollate, dmDefaultSource and dmMediaType of an application's
// device mode (a settings buffer) in place. 1, -5 when a setting cannot be
// read or written, -1 for a null argument.
INT DME_TranslateInput(const DmePolicyTable* pTable, LPVOID pDevmode);

// The field mask the merge takes as the application's dmFields. 1 or the
// error of a step.
INT DME_AdjustFieldMask(const DmePolicyTable* pTable, DWORD dwAppFields, SHORT nAppCollate, DWORD* pdwFields);
