// Device-mode field policies: built-in rules, the file's changes to them, and
// their use on an application's device mode.
#include "dme_policies.h"

#include <cstring>
#include <iterator>

#include "config_file.h"
#include "dm_client.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

struct NamedValue {
  LPCWSTR pszName;
  DWORD dwValue;
};

// Each value is a single dmFields bit, so DME_AdjustFieldMask can add or remove it with one OR or
// AND.
const NamedValue kFieldNames[] = {
    {TEXT("ORIENTATION"), 0x1},     {TEXT("PAPERSIZE"), 0x2},       {TEXT("PAPERLENGTH"), 0x4},
    {TEXT("PAPERWIDTH"), 0x8},      {TEXT("SCALE"), 0x10},          {TEXT("COPIES"), 0x100},
    {TEXT("DEFAULTSOURCE"), 0x200}, {TEXT("PRINTQUALITY"), 0x400},  {TEXT("COLOR"), 0x800},
    {TEXT("DUPLEX"), 0x1000},       {TEXT("YRESOLUTION"), 0x2000},  {TEXT("TTOPTION"), 0x4000},
    {TEXT("COLLATE"), 0x8000},      {TEXT("FORMNAME"), 0x10000},    {TEXT("ICMMETHOD"), 0x800000},
    {TEXT("ICMINTENT"), 0x1000000}, {TEXT("MEDIATYPE"), 0x2000000}, {TEXT("DITHERTYPE"), 0x4000000},
};

const NamedValue kCollateNames[] = {{TEXT("COLLATE_TRUE"), 1}, {TEXT("COLLATE_FALSE"), 0}};

const NamedValue kBinNames[] = {
    {TEXT("AUTO"), 7},
    {TEXT("TRAY1"), 1},
    {TEXT("TRAY2"), 3},
    {TEXT("TRAY3"), 2},
    {TEXT("TRAY4"), 257},
    {TEXT("PRINTER"), 259},
    {TEXT("MANUAL"), 4},
    {TEXT("MANUAL_CONFIRM"), 260},
    {TEXT("LARGECAPACITY"), 11},
    {TEXT("LARGECAPACITY2"), 268},
    {TEXT("TRAY3_LARGE"), 261},
    {TEXT("TRAY4_LARGE"), 262},
    {TEXT("INTERPORSER"), 264},
    {TEXT("TRAY2-1"), 265},
    {TEXT("TRAY2-2"), 266},
    {TEXT("TRAY2-3"), 267},
    {TEXT("TRAY1_LCASSETTE"), 269},
    {TEXT("TRAY2_LCASSETTE"), 270},
    {TEXT("TRAY1_LARGE"), 272},
    {TEXT("TRAY2_LARGE"), 271},
};

const NamedValue kMediaNames[] = {
    {TEXT("PAPER_NORMAL"), 0},   {TEXT("PAPER_THICK"), 1},    {TEXT("PAPER_SUPERTHICK"), 2},
    {TEXT("PAPER_OHP"), 3},      {TEXT("PAPER_DEFINE1"), 13}, {TEXT("PAPER_DEFINE2"), 14},
    {TEXT("PAPER_DEFINE3"), 15}, {TEXT("PAPER_DEFINE4"), 16}, {TEXT("PAPER_DEFINE5"), 17},
};

// Standard Windows values (application) -> the driver's own values.
struct AppToDriver {
  DWORD dwApp;
  DWORD dwDriver;
};

// Several application bins may share a driver bin: 14, 8 and 9 all give 1. Application value 11 is
// listed twice, as 4 and as itself; DME_MapValue looks at differing entries first, so 11 gives 4.
const AppToDriver kWindowsBins[] = {
    {7, 7},     {14, 1},    {8, 1},     {9, 1},     {3, 3},     {2, 2},     {257, 257},
    {259, 259}, {4, 4},     {5, 4},     {6, 4},     {11, 4},    {10, 4},    {260, 260},
    {11, 11},   {268, 268}, {261, 261}, {262, 262}, {264, 264}, {265, 265}, {266, 266},
    {267, 267}, {269, 269}, {270, 270}, {272, 272}, {271, 271},
};

// Application value 2 is listed for driver values 2 and 3; the differing entry is found first, so
// 2 gives 3 (PAPER_OHP).
const AppToDriver kWindowsMedia[] = {{1, 0},   {3, 1},   {2, 2},   {2, 3},  {13, 13},
                                     {14, 14}, {15, 15}, {16, 16}, {17, 17}};

// Which keys a rule reads.
enum : BYTE { kReadsMerge = 1, kReadsMode = 2, kReadsDefault = 4, kReadsWindowsValue = 8 };

// The starting state of one rule and the keys the file may change in it. The four numbers are
// filled by position, with the default before the mode, and -1 stands where bKeys does not let the
// key be read.
struct RuleSpec {
  LPCWSTR pszName;
  WORD wSetting;
  BYTE bKeys;
  SHORT nMerge, nDefault, nMode, nWindowsValue;
  const NamedValue* pNames;
  int cNames;
  const AppToDriver* pWindowsMap;
  int cWindowsMap;
};

// The rows must stay in the order of the DME_RULE_ indexes, because DME_LoadPolicies uses one
// index for this table and for the rules it builds.
const RuleSpec kRules[DME_RULE_COUNT] = {
    {TEXT("fields"), SETID_FIELDS, 0, -1, -1, -1, -1, kFieldNames, static_cast<int>(std::size(kFieldNames)), nullptr, 0},
    {TEXT("collate"), SETID_COLLATE, kReadsMerge | kReadsDefault, 1, 0, -1, -1, kCollateNames,
     static_cast<int>(std::size(kCollateNames)), nullptr, 0},
    {TEXT("resolution"), SETID_RESOLUTION, kReadsMerge | kReadsMode | kReadsDefault, 1, 0, 0, -1, nullptr, 0, nullptr, 0},
    {TEXT("bin"), SETID_DEFAULT_SOURCE, kReadsMerge | kReadsDefault | kReadsWindowsValue, 1, 0, -1, 0, kBinNames,
     static_cast<int>(std::size(kBinNames)), kWindowsBins, static_cast<int>(std::size(kWindowsBins))},
    {TEXT("media"), SETID_MEDIA_TYPE, kReadsMerge | kReadsDefault | kReadsWindowsValue, 0, 0, -1, 0, kMediaNames,
     static_cast<int>(std::size(kMediaNames)), kWindowsMedia, static_cast<int>(std::size(kWindowsMedia))},
    {TEXT("color"), SETID_COLOR, kReadsMode, -1, -1, 0, -1, nullptr, 0, nullptr, 0},
};

// Entries grow by appending; the array is reallocated as needed.
BOOL AppendEntry(DmeRule* pRule, DWORD dwDriver, DWORD dwApp) {
  const SIZE_T bytes = (static_cast<SIZE_T>(pRule->cEntries) + 1) * sizeof(DmeMapEntry);
  // cEntries is a WORD, so one more entry after 0xFFFF would wrap the count to 0.
  if (pRule->cEntries == 0xFFFF) return FALSE;
  auto* entries = static_cast<DmeMapEntry*>(GlobalAlloc(GPTR, bytes));
  // The old array is released only after the new one exists, so on failure the rule still owns its
  // previous entries and can be freed as usual.
  if (entries == nullptr) return FALSE;
  if (pRule->pEntries != nullptr) {
    std::memcpy(entries, pRule->pEntries, pRule->cEntries * sizeof(DmeMapEntry));
    GlobalFree(pRule->pEntries);
  }
  // The flag must agree with the pair it is stored with, since the first pass of DME_MapValue
  // relies on it; code that changes either side of an entry sets it again.
  entries[pRule->cEntries] = {dwDriver, dwApp, static_cast<BYTE>(dwDriver != dwApp)};
  pRule->pEntries = entries;
  ++pRule->cEntries;
  return TRUE;
}

// Resets pointer and count as well, so the rule can be filled again by AppendEntry, as ReadRule
// does when it switches to the Windows map.
void FreeEntries(DmeRule* pRule) {
  if (pRule->pEntries != nullptr) GlobalFree(pRule->pEntries);
  pRule->pEntries = nullptr;
  pRule->cEntries = 0;
}

// Works on a zeroed rule, as AppendEntry reads the existing pointer and count. Rules without
// names, resolution and color, end up with no entries, and DME_MapValue answers DME_ERR_NULL for
// them.
BOOL BuildBuiltInRule(DmeRule* pRule, const RuleSpec& spec) {
  pRule->wSetting = spec.wSetting;
  pRule->nMerge = spec.nMerge;
  pRule->nDefault = spec.nDefault;
  pRule->nMode = spec.nMode;
  pRule->nWindowsValue = spec.nWindowsValue;
  // The fields rule's entries start with no action; the others map each
  // value to itself.
  const bool fields = spec.pNames == kFieldNames;
  for (int i = 0; i < spec.cNames; ++i) {
    if (!AppendEntry(pRule, spec.pNames[i].dwValue, fields ? DME_FIELD_KEEP : spec.pNames[i].dwValue))
      return FALSE;
  }
  return TRUE;
}

// The last "<rule>.<name>=" line as a number; FALSE without a line or number.
BOOL ReadLastNumber(LPCWSTR pszSection, LPCWSTR pszRule, LPCWSTR pszName, DWORD* pdwValue) {
  WCHAR key[CFG_MAX_KEY + 2] = {};
  // The 2 covers the dot and the equals sign. A key of exactly CFG_MAX_KEY characters still fits
  // with its terminator, and a longer one is treated as not found.
  if (lstrlenW(pszRule) + lstrlenW(pszName) + 2 > CFG_MAX_KEY) return FALSE;
  wsprintfW(key, TEXT("%s.%s="), pszRule, pszName);
  LPWSTR value = nullptr;
  if (CFG_FindKeyOccurrence(1, TRUE, pszSection, key, &value) == 0) return FALSE;
  // The text belongs to this function once a line is found, so it is freed whether or not it
  // parses.
  const BOOL ok = UTIL_ParseNumber(value, pdwValue);
  GlobalFree(value);
  return ok;
}

// Applies the file's lines for one rule; FALSE when memory runs out.
BOOL ReadRule(LPCWSTR pszSection, DmeRule* pRule, const RuleSpec& spec) {
  struct KeyField {
    BYTE bKey;
    LPCWSTR pszName;
    SHORT* pField;
  } const keys[] = {
      {kReadsMerge, TEXT("merge"), &pRule->nMerge},
      {kReadsMode, TEXT("mode"), &pRule->nMode},
      {kReadsDefault, TEXT("default"), &pRule->nDefault},
      {kReadsWindowsValue, TEXT("WindowsValue"), &pRule->nWindowsValue},
  };
  // This loop has to run before the entries are touched, because the WindowsValue it may read
  // decides which map the named lines below start from.
  for (const KeyField& k : keys) {
    DWORD value = 0;
    // A missing or non-numeric line leaves the built-in number in place.
    if ((spec.bKeys & k.bKey) != 0 && ReadLastNumber(pszSection, spec.pszName, k.pszName, &value)) {
      *k.pField = static_cast<SHORT>(value);
      pRule->fChanged = 1;
    }
  }
  if (pRule->nWindowsValue == 1 && spec.pWindowsMap != nullptr) {
    // The Windows map replaces the identity entries instead of adding to them. The file's named
    // lines are applied afterwards and so can still change it.
    FreeEntries(pRule);
    for (int i = 0; i < spec.cWindowsMap; ++i) {
      if (!AppendEntry(pRule, spec.pWindowsMap[i].dwDriver, spec.pWindowsMap[i].dwApp)) return FALSE;
    }
  }
  // For these two rules the name selects the entry and the number becomes its application side;
  // for bin and media the number selects the entry and the name becomes its driver side.
  const bool byDriverValue = spec.wSetting == SETID_FIELDS || spec.wSetting == SETID_COLLATE;
  for (int n = 0; n < spec.cNames; ++n) {
    const NamedValue& name = spec.pNames[n];
    if (byDriverValue) {
      // The last line gives the application value of the name's entry.
      DWORD value = 0;
      // For example "fields.COPIES=1" finds the entry of bit 0x100 and sets its action to
      // DME_FIELD_REMOVE.
      if (!ReadLastNumber(pszSection, spec.pszName, name.pszName, &value)) continue;
      for (WORD e = 0; e < pRule->cEntries; ++e) {
        DmeMapEntry& entry = pRule->pEntries[e];
        if (entry.dwDriver != name.dwValue) continue;
        entry.dwApp = value;
        entry.fDiffers = entry.dwDriver != entry.dwApp;
        break;
      }
      pRule->fChanged = 1;
      continue;
    }
    // Every line, first to last, makes its application value mean the name.
    WCHAR key[CFG_MAX_KEY + 2] = {};
    if (lstrlenW(spec.pszName) + lstrlenW(name.pszName) + 2 > CFG_MAX_KEY) continue;
    wsprintfW(key, TEXT("%s.%s="), spec.pszName, name.pszName);
    // The search resumes one past the occurrence found, so each pass moves forward and the loop
    // ends when the search answers 0.
    INT line = 1;
    for (;;) {
      LPWSTR text = nullptr;
      const INT found = CFG_FindKeyOccurrence(line, FALSE, pszSection, key, &text);
      if (found == 0) break;
      line = found + 1;
      DWORD app = 0;
      const BOOL number = UTIL_ParseNumber(text, &app);
      GlobalFree(text);
      // The line position has already advanced, so a line without a number is passed over and not
      // found again.
      if (!number) continue;
      pRule->fChanged = 1;
      BOOL known = FALSE;
      // Changes the first entry with this application value. On the built-in bins "bin.TRAY1=3"
      // turns the pair 3 to 3 into application 3 to driver 1, flagged as differing.
      for (WORD e = 0; e < pRule->cEntries && !known; ++e) {
        DmeMapEntry& entry = pRule->pEntries[e];
        if (entry.dwApp != app) continue;
        entry.dwDriver = name.dwValue;
        entry.fDiffers = entry.dwDriver != entry.dwApp;
        known = TRUE;
      }
      // An application value without an entry gets a new one; only this path can run out of memory
      // here.
      if (!known && !AppendEntry(pRule, name.dwValue, app)) return FALSE;
    }
  }
  return TRUE;
}

// Reads a setting of the device mode as a number: signed 16-bit values keep
// their sign.
BOOL ReadDevmodeNumber(LPVOID pDevmode, WORD wSetting, WORD* pwType, INT* pnSize, DWORD* pdwValue) {
  // Type and size go back to the caller as well, so DME_TranslateInput can write the mapped number
  // in the form it was read.
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wSetting, pDevmode, nullptr, pwType, pnSize, &value) != DMA_OK) return FALSE;
  switch (*pwType) {
    case DMA_TYPE_SHORT:
      *pdwValue = static_cast<DWORD>(static_cast<INT>(static_cast<SHORT>(value & 0xFFFF)));
      return TRUE;
    case DMA_TYPE_WORD:
      *pdwValue = static_cast<DWORD>(value & 0xFFFF);
      return TRUE;
    case DMA_TYPE_BYTE:
      *pdwValue = static_cast<DWORD>(value & 0xFF);
      return TRUE;
    // The value of a text or font record is an address, not a number that could be mapped.
    case DMA_TYPE_TEXT:
    case DMA_TYPE_FONT:
      return FALSE;
    default:
      *pdwValue = static_cast<DWORD>(value);
      return TRUE;
  }
}

}  // namespace

// Builds all rules from kRules first and then lays the file's lines over them. A file without the
// section still yields a usable table with the built-in rules; CFG_HasDmeSection tells the two
// cases apart. The caller releases the result with DME_FreePolicyTable.
DmePolicyTable* DME_LoadPolicies(LPCWSTR pszPath, INT nSection) {
  if (!CFG_FileExists(pszPath)) return nullptr;
  // GPTR zeroes the table, which gives each rule a null entry pointer and a count of 0. Appending
  // needs that, and so does freeing a table whose later rules were not built yet.
  auto* table = static_cast<DmePolicyTable*>(GlobalAlloc(GPTR, sizeof(DmePolicyTable)));
  if (table == nullptr) return nullptr;
  for (int r = 0; r < DME_RULE_COUNT; ++r) {
    if (!BuildBuiltInRule(&table->rules[r], kRules[r])) {
      DME_FreePolicyTable(table);
      return nullptr;
    }
  }
  WCHAR sectionName[32] = {};
  wsprintfW(sectionName, TEXT("%s,%d"), TEXT("DME"), nSection);
  table->fPresent = CFG_HasSection(pszPath, sectionName) ? 1 : 0;
  if (table->fPresent == 0) return table;
  LPWSTR section = CFG_ReadSection(pszPath, sectionName);
  if (section == nullptr) return table;  // an empty section changes nothing
  for (int r = 0; r < DME_RULE_COUNT; ++r) {
    // A rule may be half changed when memory runs out, so the whole table is dropped rather than
    // returned in a mixed state.
    if (!ReadRule(section, &table->rules[r], kRules[r])) {
      GlobalFree(section);
      DME_FreePolicyTable(table);
      return nullptr;
    }
  }
  DWORD mode = 0;
  // Without such a line the zeroed byte stays 0 and DME_IsFormDbMode answers FALSE.
  if (ReadLastNumber(section, TEXT("formdb"), TEXT("mode"), &mode))
    table->bFormDbMode = static_cast<BYTE>(mode);
  GlobalFree(section);
  return table;
}

// Accepts null and partly built tables, which lets DME_LoadPolicies use it on its failure paths.
INT DME_FreePolicyTable(DmePolicyTable* pTable) {
  if (pTable == nullptr) return 1;
  for (DmeRule& rule : pTable->rules) FreeEntries(&rule);
  GlobalFree(pTable);
  return 1;
}

DWORD CFG_HasDmeSection(const DmePolicyTable* pTable) {
  return pTable != nullptr ? pTable->fPresent : 0;
}

BOOL DME_IsFormDbMode(const DmePolicyTable* pTable) {
  return pTable != nullptr && pTable->bFormDbMode == 1;
}

INT DME_GetMerge(const DmePolicyTable* pTable, WORD wRule, SHORT* pnMerge) {
  if (pTable == nullptr || pnMerge == nullptr) return DME_ERR_NULL;
  // The fields and color rules have no merge key and hold -1 there, so they are refused instead of
  // answered.
  if (wRule < DME_RULE_COLLATE || wRule > DME_RULE_MEDIA) return DME_ERR_INDEX;
  *pnMerge = pTable->rules[wRule].nMerge;
  return DME_OK;
}

INT DME_GetMode(const DmePolicyTable* pTable, WORD wRule, SHORT* pnMode) {
  if (pTable == nullptr || pnMode == nullptr) return DME_ERR_NULL;
  // Resolution and color are the two rules whose kRules rows read a mode key.
  if (wRule != DME_RULE_RESOLUTION && wRule != DME_RULE_COLOR) return DME_ERR_INDEX;
  *pnMode = pTable->rules[wRule].nMode;
  return DME_OK;
}

INT DME_MapValue(const DmeRule* pRule, DWORD dwApp, DWORD* pdwDriver) {
  if (pRule == nullptr || pdwDriver == nullptr || pRule->cEntries == 0) return DME_ERR_NULL;
  // Entries the file or the Windows map made differ are searched first, so a
  // value mapped elsewhere does not fall back to meaning itself.
  for (int pass = 0; pass < 2; ++pass) {
    for (WORD e = 0; e < pRule->cEntries; ++e) {
      const DmeMapEntry& entry = pRule->pEntries[e];
      // The first pass takes flagged entries only, the second takes any; within a pass the
      // earliest entry wins.
      if ((pass == 0 && entry.fDiffers != 1) || entry.dwApp != dwApp) continue;
      *pdwDriver = entry.dwDriver;
      return DME_OK;
    }
  }
  *pdwDriver = pRule->nDefault != 0 ? static_cast<DWORD>(static_cast<INT>(pRule->nDefault)) : dwApp;
  return DME_OK;
}

INT DME_TranslateInput(const DmePolicyTable* pTable, LPVOID pDevmode) {
  if (pTable == nullptr || pDevmode == nullptr) return DME_ERR_NULL;
  // The settings are translated one after another in place, so when a later one fails the earlier
  // ones stay translated. A second run on the same device mode would map values that are already
  // the driver's.
  for (WORD r : {DME_RULE_COLLATE, DME_RULE_BIN, DME_RULE_MEDIA}) {
    const DmeRule& rule = pTable->rules[r];
    WORD type = 0;
    INT size = 0;
    DWORD value = 0;
    if (!ReadDevmodeNumber(pDevmode, rule.wSetting, &type, &size, &value)) return DME_ERR_SETTING;
    DWORD mapped = value;
    const INT result = DME_MapValue(&rule, value, &mapped);
    if (result != DME_OK) return result;
    // The mapped number is a DWORD, but the setting's own type and size go with it; on
    // little-endian Windows its low bytes come first, so a 16-bit setting takes the right half.
    if (DMAC_SetValue(rule.wSetting, pDevmode, nullptr, type, size, &mapped) != DMA_OK)
      return DME_ERR_SETTING;
  }
  return DME_OK;
}

// Applies the fields rule first and the merge settings afterwards, so for collate, resolution,
// source and media the merge result overrides a fields action. With the built-in rules an
// application mask of 0x1 becomes 0xA601: 0x8000 for collate, 0x2400 for resolution and 0x200 for
// the source are added, and the media bit is cleared.
INT DME_AdjustFieldMask(const DmePolicyTable* pTable, DWORD dwAppFields, SHORT nAppCollate,
                        DWORD* pdwFields) {
  if (pTable == nullptr || pdwFields == nullptr) return DME_ERR_NULL;
  DWORD fields = dwAppFields;
  const DmeRule& fieldRule = pTable->rules[DME_RULE_FIELDS];
  for (WORD e = 0; e < fieldRule.cEntries; ++e) {
    const DmeMapEntry& entry = fieldRule.pEntries[e];
    // DME_FIELD_KEEP matches neither test, so the application's own bit stands.
    if (entry.dwApp == DME_FIELD_REMOVE) fields &= ~entry.dwDriver;
    if (entry.dwApp == DME_FIELD_ADD) fields |= entry.dwDriver;
  }

  const DmeRule& collate = pTable->rules[DME_RULE_COLLATE];
  DWORD mappedCollate = 0;
  // The collate value is mapped here, so nAppCollate must be the application's own value, not one
  // DME_TranslateInput has already translated. It is sign-extended as in ReadDevmodeNumber, so
  // both look up the same number.
  const INT result =
      DME_MapValue(&collate, static_cast<DWORD>(static_cast<INT>(nAppCollate)), &mappedCollate);
  if (result != DME_OK) return result;
  constexpr DWORD kCollate = 0x8000;
  switch (collate.nMerge) {
    case 1:
      fields |= kCollate;
      break;
    case 2:
      // Merge 2 depends on the value: the bit is set when the mapped collate is 0 and cleared
      // otherwise.
      fields = mappedCollate == 0 ? fields | kCollate : fields & ~kCollate;
      break;
    case 0:
      fields &= ~kCollate;
      break;
    default:
      // Another merge value leaves the collate bit as the fields rule left it.
      break;
  }
  struct MergeBits {
    WORD wRule;
    DWORD dwBits;
  } const merged[] = {{DME_RULE_RESOLUTION, 0x2400}, {DME_RULE_BIN, 0x200}, {DME_RULE_MEDIA, 0x2000000}};
  for (const MergeBits& m : merged) {
    // Here only 1 sets the bits, and any other merge value clears them, whatever the application
    // asked for. The resolution rule switches its two bits, 0x400 and 0x2000, together.
    fields = pTable->rules[m.wRule].nMerge == 1 ? fields | m.dwBits : fields & ~m.dwBits;
  }
  *pdwFields = fields;
  return DME_OK;
}
