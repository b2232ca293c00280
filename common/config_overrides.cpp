// The override table of the per-model configuration file: which settings the
// file presets, enforces or shows in a particular way, and the switches that
// stand for built-in groups of settings.
#include <windows.h>

#include <iterator>

#include "config_file.h"
#include "dm_client.h"
#include "dme_policies.h"
#include "model_db/ddd_internal.h"
#include "module_paths.h"
#include "settings_ids.h"
#include "trace_log.h"

namespace {

// ---- vocabulary ----------------------------------------------------------------

struct CfgKey {
  // Text in front of the kind, as "duplex" in "duplex.default=1". Case does not matter, since
  // CFG_FindKeyOccurrence compares without it.
  LPCWSTR pszName;
  WORD wSetting;
};

// The loader tries ".enforced", ".default" and ".display" behind each name. A setting added here
// also needs a row in kValueMaps, or CFG_MapValue refuses every value the file gives for it.
const CfgKey kKeys[] = {
    {TEXT("Special1"), 5153},
    {TEXT("ColorMode"), 270},
    {TEXT("JobType"), 334},
    {TEXT("duplex"), 16},
    {TEXT("banner"), 332},
    {TEXT("staple"), 320},
    {TEXT("punch"), 341},
    {TEXT("fonttype"), 1335},
    {TEXT("font_subst"), 292},
    {TEXT("AccountMode"), 5163},
    {TEXT("popup_admin"), 5164},
    {TEXT("popup_user"), 5165},
    {TEXT("Option_HiCapacityTray"), 4097},
    {TEXT("Option_SideTray"), 4108},
    {TEXT("Option_FoldedPaperTray"), 4121},
    {TEXT("Option_BookletTray"), 4122},
    {TEXT("Option_Interposer"), 4110},
    {TEXT("Punch_Hole"), 4363},
    {TEXT("Option_Duplex"), 4103},
    {TEXT("Option_OCT"), 4098},
    {TEXT("Option_HardDisk"), 4099},
    {TEXT("Option_MemorySelect"), 4355},
    {TEXT("Option_FaxKit"), 4125},
    {TEXT("Paper_Setting"), 4356},
    {TEXT("Paper_Switch_8K16K"), 4358},
    {TEXT("Option_Glossy"), 4127},
    {TEXT("Option_Exit2"), 4126},
    {TEXT("Option_PBExp"), 4113},
    {TEXT("Option_InTray"), 4357},
    {TEXT("Option_Finisher"), 4359},
};

struct GroupEntry {
  WORD wSetting;
  // In the file's terms, not the setting's: it goes through the setting's pairs in CFG_MapValue
  // just like a number read from a key line.
  INT nValue;
  WORD wFlags;
};

// A switch starts its group only with the value 1, so "1", "on" and "true" all work. Other values
// are kept in the table, but FindEntry and CFG_ApplyOverrides pass over them.
struct CfgSwitch {
  LPCWSTR pszName;
  WORD wNumber;
  const GroupEntry* pGroup;
  // Written by hand in kSwitches and the only bound of the loops over pGroup, so it must change
  // together with the group's array.
  int cGroup;
};

const GroupEntry kSpecial1Group[] = {{5153, 1, CFG_FLAG_ENFORCED | CFG_FLAG_SHOW}};
// Setting 4129 has no row in kKeys and is reached only through this group. Its row in kValueMaps
// is still needed for the 0 to be written.
const GroupEntry kMonoGroup[] = {{270, 1, CFG_FLAG_ENFORCED | CFG_FLAG_DIMOUT}, {4129, 0, CFG_FLAG_ENFORCED}};
// No setting stands in two groups. If one did, FindEntry would report the first active group in
// the table, while CFG_ApplyOverrides would leave the value of the last one written.
const GroupEntry kSecureGroup[] = {{334, 1, CFG_FLAG_ENFORCED}, {4099, 1, CFG_FLAG_ENFORCED}};

const CfgSwitch kSwitches[] = {
    {TEXT("USE_SPECIAL1"), CFG_SWITCH_USE_SPECIAL1, kSpecial1Group, 1},
    {TEXT("MONOCOLOR_PRINT"), CFG_SWITCH_MONOCOLOR_PRINT, kMonoGroup, 2},
    {TEXT("SECURE_PRINT"), CFG_SWITCH_SECURE_PRINT, kSecureGroup, 2},
    {TEXT("LOG"), CFG_SWITCH_LOG, nullptr, 0},
};

struct ValueWord {
  LPCWSTR pszWord;
  INT nValue;
};

// One list serves all keys, so a word is only a number and is not tied to the key it suits:
// "gray", "dimout" and "on" all give 1. Whether the number means anything to a setting is decided
// later by its pairs.
const ValueWord kValueWords[] = {
    {TEXT("on"), 1},
    {TEXT("off"), 0},
    {TEXT("true"), 1},
    {TEXT("false"), 0},
    {TEXT("auto_color"), 0},
    {TEXT("gray"), 1},
    {TEXT("color"), 2},
    {TEXT("hide"), 0},
    {TEXT("dimout"), 1},
    {TEXT("show"), 2},
    {TEXT("normal_print"), 0},
    {TEXT("secure_print"), 1},
    {TEXT("sample_print"), 2},
    {TEXT("box_print"), 3},
    {TEXT("delay_print"), 4},
    {TEXT("hole2"), 0},
    {TEXT("hole3"), 1},
    {TEXT("ab13in_series"), 0},
    {TEXT("ab_series"), 1},
    {TEXT("ab8k16k_series"), 2},
    {TEXT("ab13in14in_series"), 3},
    {TEXT("inch_series"), 4},
    {TEXT("trad"), 0},
    {TEXT("simp"), 1},
    {TEXT("option0"), 0},
    {TEXT("option1"), 1},
    {TEXT("option2"), 2},
    {TEXT("option3"), 3},
    {TEXT("option4"), 4},
    {TEXT("option5"), 5},
    {TEXT("option6"), 6},
    {TEXT("option7"), 7},
    {TEXT("option8"), 8},
    {TEXT("option9"), 9},
    {TEXT("LightFinisher"), 1},
    {TEXT("FinisherA"), 10},
    {TEXT("FinisherB"), 2},
    {TEXT("FinisherC"), 3},
    {TEXT("FinisherD"), 4},
};

// A file value reaches a setting only through the setting's pairs.
struct ValuePair {
  INT nFile;
  INT nSetting;
};

const ValuePair kFlagPairs[] = {{1, 1}, {0, 0}};
const ValuePair kColorPairs[] = {{0, 0}, {2, 2}, {1, 1}};
const ValuePair kZeroToFour[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
// The setting counts from 1 where the file counts from 0: "duplex.default=1" is stored in the
// table as 1 and becomes 2 in CFG_MapValue. A 3 has no pair and overrides nothing.
const ValuePair kDuplexPairs[] = {{0, 1}, {1, 2}, {2, 3}};
const ValuePair kZeroToTwo[] = {{0, 0}, {1, 1}, {2, 2}};
// Only 9 and 10 trade places: "staple.default=9" sets 10 and "staple.default=10" sets 9.
const ValuePair kStaplePairs[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},  {4, 4},  {5, 5},
                                  {6, 6}, {7, 7}, {8, 8}, {9, 10}, {10, 9}, {11, 11}};
const ValuePair kZeroToFive[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
// The scale is reversed: "font_subst.default=off" parses to 0 and sets 2.
const ValuePair kFontSubstPairs[] = {{0, 2}, {1, 1}, {2, 0}};
const ValuePair kOnOffPairs[] = {{0, 0}, {1, 1}};
const ValuePair kPunchHolePairs[] = {{0, 0}, {1, 1}, {0, 0}, {1, 1}, {2, 2}, {3, 3}};
const ValuePair kZeroToNine[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                 {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}};
// Matches the Finisher words: "FinisherA" parses to 10 and "FinisherB" to 2. The numbers 5 to 9
// have no pair, so "Option_Finisher.default=5" leaves the setting as it is.
const ValuePair kFinisherPairs[] = {{0, 0}, {1, 1}, {10, 10}, {2, 2}, {3, 3}, {4, 4}};

struct ValueMap {
  WORD wSetting;
  const ValuePair* pPairs;
  int cPairs;
};

// Takes the count from the array itself, so a pair can be added without a second edit.
template <int N>
constexpr ValueMap Map(WORD setting, const ValuePair (&pairs)[N]) {
  return {setting, pairs, N};
}

// Pair arrays are shared, so a change to kFlagPairs reaches each setting mapped to it here.
// FindMap takes the first row for a setting.
const ValueMap kValueMaps[] = {
    Map(5153, kFlagPairs),      Map(4129, kFlagPairs),  Map(1335, kFlagPairs),     Map(4097, kFlagPairs),
    Map(4108, kFlagPairs),      Map(4121, kFlagPairs),  Map(4122, kFlagPairs),     Map(4110, kFlagPairs),
    Map(4103, kFlagPairs),      Map(4099, kFlagPairs),  Map(4125, kFlagPairs),     Map(4098, kFlagPairs),
    Map(4127, kFlagPairs),      Map(4126, kFlagPairs),  Map(4113, kFlagPairs),     Map(270, kColorPairs),
    Map(334, kZeroToFour),      Map(4356, kZeroToFour), Map(16, kDuplexPairs),     Map(332, kZeroToTwo),
    Map(320, kStaplePairs),     Map(341, kZeroToFive),  Map(4357, kZeroToFive),    Map(292, kFontSubstPairs),
    Map(5163, kOnOffPairs),     Map(5164, kOnOffPairs), Map(5165, kOnOffPairs),    Map(4358, kOnOffPairs),
    Map(4363, kPunchHolePairs), Map(4355, kZeroToNine), Map(4359, kFinisherPairs),
};

// ---- parsing -------------------------------------------------------------------

// A value word (compared without case), or the leading run of decimal digits
// (at least one; the rest of the text is ignored). FALSE for any other text.
BOOL ParseValue(LPCWSTR pszText, INT* pnValue) {
  // *pnValue stays untouched on every FALSE return, so callers keep the number they started with.
  if (pszText[0] == 0) return FALSE;
  for (const ValueWord& word : kValueWords) {
    if (lstrcmpiW(pszText, word.pszWord) == 0) {
      *pnValue = word.nValue;
      return TRUE;
    }
  }
  // Signs and leading blanks are not accepted: "-1" ends here with FALSE.
  if (pszText[0] < TEXT('0') || pszText[0] > TEXT('9')) return FALSE;
  DWORD value = 0;  // wraps like the 32-bit number it becomes
  // "12abc" gives 12, and "4294967297" wraps around to 1.
  for (LPCWSTR p = pszText; *p >= TEXT('0') && *p <= TEXT('9'); ++p) value = value * 10 + (*p - TEXT('0'));
  *pnValue = static_cast<INT>(value);
  return TRUE;
}

// Looks up "<key>.<kind>=" and parses its value; FALSE when there is no line.
// *pfValue tells whether the value was valid.
BOOL ReadKeyLine(LPCWSTR pszSection, LPCWSTR pszKey, LPCWSTR pszKind, INT* pnValue, BOOL* pfValue) {
  WCHAR key[CFG_MAX_KEY * 2] = {};
  // The 2 stands for the '.' and the '=', and the >= keeps a place for the terminator. wsprintfW
  // is not told the size of the buffer, so this test has to come first.
  if (lstrlenW(pszKey) + lstrlenW(pszKind) + 2 >= static_cast<int>(std::size(key))) return FALSE;
  wsprintfW(key, TEXT("%s.%s="), pszKey, pszKind);
  // CFG_FindKeyValue is not told the size either; it relies on room for CFG_MAX_VALUE characters
  // and a terminator.
  WCHAR value[CFG_MAX_VALUE + 1] = {};
  // A missing line leaves *pnValue and *pfValue alone. The loader depends on this when it tries
  // the default line after the enforced one.
  if (!CFG_FindKeyValue(pszSection, key, value)) return FALSE;
  *pfValue = ParseValue(value, pnValue);
  return TRUE;
}

// The section of the model: its name with ' ', '/' and '-' as '_', when the
// file has it, else "default".
void ChooseSection(LPCWSTR pszModelName, LPCWSTR pszPath, LPWSTR pszSection, int cchSection) {
  // Set first, so that each way out of the function leaves a usable section name.
  lstrcpynW(pszSection, TEXT("default"), cchSection);
  // A name that does not fit with its terminator falls back to "default" instead of being cut,
  // because a shortened name could match another model's section.
  if (pszModelName == nullptr || lstrlenW(pszModelName) >= cchSection) return;
  WCHAR name[MAX_PATH] = {};
  lstrcpynW(name, pszModelName, std::size(name));
  for (LPWSTR p = name; *p != 0; ++p) {
    // "AB 12/3-C" is looked up as "AB_12_3_C".
    if (*p == TEXT(' ') || *p == TEXT('/') || *p == TEXT('-')) *p = TEXT('_');
  }
  // One section is chosen as a whole: keys missing from a model's own section are not filled in
  // from "default".
  if (CFG_HasSection(pszPath, name)) lstrcpynW(pszSection, name, cchSection);
}

// ---- queries -------------------------------------------------------------------

const ValueMap* FindMap(WORD wSetting) {
  for (const ValueMap& map : kValueMaps) {
    if (map.wSetting == wSetting) return &map;
  }
  // Null means that no file value can reach this setting.
  return nullptr;
}

// The first entry for a setting: the groups of the active switches first, so
// a switch decides over a key line, then the key entries.
BOOL FindEntry(WORD wSetting, const CfgOverrideTable* pTable, INT* pnValue, WORD* pwFlags) {
  if (pTable == nullptr) return FALSE;
  for (WORD s = 0; s < pTable->cSwitches; ++s) {
    if (pTable->pSwitches[s].nValue != 1) continue;
    for (const CfgSwitch& sw : kSwitches) {
      if (sw.wNumber != pTable->pSwitches[s].wSwitch) continue;
      for (int g = 0; g < sw.cGroup; ++g) {
        if (sw.pGroup[g].wSetting == wSetting) {
          *pnValue = sw.pGroup[g].nValue;
          *pwFlags = sw.pGroup[g].wFlags;
          return TRUE;
        }
      }
    }
  }
  // The loader stores at most one entry for each row of kKeys, and no setting has two rows, so the
  // order of pKeys does not affect the answer.
  for (WORD k = 0; k < pTable->cKeys; ++k) {
    if (pTable->pKeys[k].wSetting == wSetting) {
      *pnValue = pTable->pKeys[k].nValue;
      *pwFlags = pTable->pKeys[k].wFlags;
      return TRUE;
    }
  }
  return FALSE;
}

// Writes a mapped value in the setting's own type and size; texts and font
// records are never overridden. Failures are ignored by the caller.
void WriteOverride(WORD wSetting, INT nMode, WORD wFlags, INT nFileValue, LPVOID pSettings,
                   LPVOID pPrinterSettings) {
  INT value = 0;
  // This drops entries that the mode does not cover, those with display flags only, and numbers
  // without a pair, before the settings are touched.
  if (!CFG_MapValue(nMode, wSetting, wFlags, nFileValue, &value)) return;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  // The current value itself is not used; the call supplies the type and size that DMAC_SetValue
  // needs.
  if (DMAC_GetValue(wSetting, pSettings, pPrinterSettings, &type, &size, &current) != DMA_OK) return;
  if (type == DMA_TYPE_TEXT || type == DMA_TYPE_FONT) return;
  // The data manager takes the value's low bytes in the setting's width.
  DMAC_SetValue(wSetting, pSettings, pPrinterSettings, type, size, &value);
}

}  // namespace

// ---- building ------------------------------------------------------------------

CfgOverrideTable* CFG_LoadOverrideTable(LPCWSTR pszModelName, LPCWSTR pszPath) {
  // Null is a normal answer that stands for no overrides; FindEntry and CFG_ApplyOverrides both
  // accept it.
  if (!CFG_FileExists(pszPath)) return nullptr;
  // A changed kestdrv.cfg takes effect whenever a model's file is read.
  TRACE_LoadSettings();

  WCHAR sectionName[MAX_PATH] = {};
  ChooseSection(pszModelName, pszPath, sectionName, std::size(sectionName));
  LPWSTR section = CFG_ReadSection(pszPath, sectionName);
  if (section == nullptr) return nullptr;

  // One place per row of kKeys is enough, because a row adds at most one entry however many of its
  // lines are present.
  CfgKeyEntry keys[std::size(kKeys)] = {};
  WORD cKeys = 0;
  for (const CfgKey& key : kKeys) {
    INT value = 0;
    BOOL valid = FALSE;
    WORD flags = 0;
    // Enforced wins: the default line is not read when both are there. A
    // value that is no value counts as 0 on these lines.
    if (ReadKeyLine(section, key.pszName, TEXT("enforced"), &value, &valid)) {
      flags = CFG_FLAG_ENFORCED;
    } else if (ReadKeyLine(section, key.pszName, TEXT("default"), &value, &valid)) {
      flags = CFG_FLAG_DEFAULT;
    }
    if (!valid) value = 0;
    INT display = 0;
    BOOL displayValid = FALSE;
    // Unlike on the value lines, a display text that does not parse is dropped and not taken as 0,
    // since 0 would hide the item.
    if (ReadKeyLine(section, key.pszName, TEXT("display"), &display, &displayValid) && displayValid) {
      if (display == 0) flags |= CFG_FLAG_HIDE;
      if (display == 1) flags |= CFG_FLAG_DIMOUT;
      if (display == 2) flags |= CFG_FLAG_SHOW;
    }
    // A display line alone makes an entry: "punch.display=hide" stores the value 0 with
    // CFG_FLAG_HIDE. CFG_MapValue refuses it in both modes, yet CFG_GetOverrideFlags reports it.
    if (flags != 0) keys[cKeys++] = {key.wSetting, value, flags};
  }

  CfgSwitchEntry switches[std::size(kSwitches)] = {};
  WORD cSwitches = 0;
  for (const CfgSwitch& sw : kSwitches) {
    WCHAR key[CFG_MAX_KEY + 1] = {};
    // A switch name and its '=' must fit in CFG_MAX_KEY characters: wsprintfW does not check the
    // buffer, and CFG_FindKeyOccurrence refuses longer keys.
    wsprintfW(key, TEXT("%s="), sw.pszName);
    WCHAR text[CFG_MAX_VALUE + 1] = {};
    INT value = 0;
    // A switch whose text does not parse is left out altogether, whereas a key line in that case
    // still counts with 0.
    if (CFG_FindKeyValue(section, key, text) && ParseValue(text, &value))
      switches[cSwitches++] = {sw.wNumber, value};
  }
  GlobalFree(section);

  // GPTR fills the memory with zeros, so both array pointers are null until set and
  // CFG_FreeOverrideTable can take a half-built table.
  auto* table = static_cast<CfgOverrideTable*>(GlobalAlloc(GPTR, sizeof(CfgOverrideTable)));
  if (table == nullptr) return nullptr;
  if (cKeys > 0) table->pKeys = static_cast<CfgKeyEntry*>(GlobalAlloc(GPTR, cKeys * sizeof(CfgKeyEntry)));
  if (cSwitches > 0)
    table->pSwitches = static_cast<CfgSwitchEntry*>(GlobalAlloc(GPTR, cSwitches * sizeof(CfgSwitchEntry)));
  // An empty list has a null pointer by design; null is a failure only together with a count above
  // 0.
  if ((cKeys > 0 && table->pKeys == nullptr) || (cSwitches > 0 && table->pSwitches == nullptr)) {
    CFG_FreeOverrideTable(table);
    return nullptr;
  }
  // The table keeps the reverse of reading order.
  for (WORD i = 0; i < cKeys; ++i) table->pKeys[i] = keys[cKeys - 1 - i];
  for (WORD i = 0; i < cSwitches; ++i) table->pSwitches[i] = switches[cSwitches - 1 - i];
  table->cKeys = cKeys;
  table->cSwitches = cSwitches;
  // A section that has lines but no known key or switch still gives a table, with both counts 0.
  // The caller owns it and releases it with CFG_FreeOverrideTable.
  return table;
}

// Accepts null and tables whose arrays were not all allocated. The arrays go first, as their
// pointers are lost with the table.
void CFG_FreeOverrideTable(CfgOverrideTable* pTable) {
  if (pTable == nullptr) return;
  if (pTable->pKeys != nullptr) GlobalFree(pTable->pKeys);
  if (pTable->pSwitches != nullptr) GlobalFree(pTable->pSwitches);
  GlobalFree(pTable);
}

// Joins the driver directory and the companion name from the model's header record, with the
// extension replaced by "cfg". Null on any failure; otherwise the caller releases the string with
// GlobalFree, as CFG_AttachContextTables does.
LPWSTR CFG_GetModelConfigPath(ModelContext* pContext) {
  if (pContext == nullptr || pContext->main == nullptr) return nullptr;
  DddHeaderRecord* header = nullptr;
  if (DDD_ReadHeaderRecord(pContext->main, &header) != DDD_OK) return nullptr;
  WCHAR directory[MAX_PATH + 1] = {};
  LPWSTR path = nullptr;
  LPCWSTR name = header->pszCompanionName;
  // The name is appended to the directory as it stands, so it must be a plain file name without a
  // path of its own.
  if (name != nullptr && DddIsPlainFileName(name) && UTIL_GetDriverDirectory(directory, sizeof(directory)) &&
      directory[0] != 0) {
    int dot = -1;
    const int nameLength = lstrlenW(name);
    for (int i = 0; i < nameLength; ++i) {
      // The last dot wins: "a.b.ddd" gives 3 and leads to "a.b.cfg". A name without a dot gives no
      // path.
      if (name[i] == TEXT('.')) dot = i;
    }
    const int directoryLength = lstrlenW(directory);
    // Directory, the name up to and with its last '.', "cfg", terminator.
    if (dot >= 0 && directoryLength + dot + 1 + 3 < MAX_PATH) {
      path = static_cast<LPWSTR>(GlobalAlloc(GPTR, MAX_PATH * sizeof(WCHAR)));
      if (path != nullptr) {
        lstrcpynW(path, directory, MAX_PATH);
        // lstrcpynW counts the terminator: for "abc.ddd" dot is 3, so the limit 5 copies "abc."
        // and a terminator, and "cfg" then starts on that terminator.
        lstrcpynW(path + directoryLength, name, dot + 2);
        lstrcpynW(path + directoryLength + dot + 1, TEXT("cfg"), 4);
      }
    }
  }
  ModelRecord* record = &header->head;
  // The name was taken from this record, so the record is released only after the path is
  // complete. Ways out that made no path pass here too.
  DDD_FreeRecord(&record, -1);
  return path;
}

// Without a path both fields keep what they held. Otherwise they are overwritten without a
// release, so the context must not own earlier tables at this point.
void CFG_AttachContextTables(ModelContext* pContext, LPCWSTR pszModelName) {
  if (pContext == nullptr) return;
  LPWSTR path = CFG_GetModelConfigPath(pContext);
  if (path == nullptr) return;
  pContext->overrides = CFG_LoadOverrideTable(pszModelName, path);
  pContext->policies = DME_LoadPolicies(path, 1);
  GlobalFree(path);
}

// ---- applying and asking --------------------------------------------------------

BOOL CFG_MapValue(INT nMode, WORD wSetting, WORD wFlags, INT nFileValue, INT* pnSettingValue) {
  // Defaults mode covers enforced entries as well, while enforced mode leaves out plain defaults.
  // A mode other than these two maps nothing.
  if (nMode == CFG_MODE_DEFAULTS) {
    if ((wFlags & (CFG_FLAG_DEFAULT | CFG_FLAG_ENFORCED)) == 0) return FALSE;
  } else if (nMode == CFG_MODE_ENFORCED) {
    if ((wFlags & CFG_FLAG_ENFORCED) == 0) return FALSE;
  } else {
    return FALSE;
  }
  const ValueMap* map = FindMap(wSetting);
  if (map == nullptr) return FALSE;
  for (int i = 0; i < map->cPairs; ++i) {
    // A number without a pair is refused and not passed through: "ColorMode.default=7" overrides
    // nothing, and *pnSettingValue stays as it was.
    if (map->pPairs[i].nFile == nFileValue) {
      *pnSettingValue = map->pPairs[i].nSetting;
      return TRUE;
    }
  }
  return FALSE;
}

// Returns 0 only when there is no table. A 1 says that the table was walked, not that a value was
// written, because WriteOverride reports nothing.
INT CFG_ApplyOverrides(const CfgOverrideTable* pTable, LPVOID pSettings, LPVOID pPrinterSettings, INT nMode) {
  if (pTable == nullptr) return 0;
  for (WORD k = 0; k < pTable->cKeys; ++k) {
    const CfgKeyEntry& entry = pTable->pKeys[k];
    WriteOverride(entry.wSetting, nMode, entry.wFlags, entry.nValue, pSettings, pPrinterSettings);
  }
  // The switches' groups come last, so they decide over key lines.
  for (WORD s = 0; s < pTable->cSwitches; ++s) {
    if (pTable->pSwitches[s].nValue != 1) continue;
    for (const CfgSwitch& sw : kSwitches) {
      if (sw.wNumber != pTable->pSwitches[s].wSwitch) continue;
      for (int g = 0; g < sw.cGroup; ++g) {
        const GroupEntry& entry = sw.pGroup[g];
        WriteOverride(entry.wSetting, nMode, entry.wFlags, entry.nValue, pSettings, pPrinterSettings);
      }
    }
  }
  return 1;
}

// Looks up the value for a default or enforced entry without touching the settings. It is FALSE
// for entries with display flags only and for numbers without a pair, and *pValue then stays
// unchanged.
BOOL CFG_GetOverrideValue(WORD wSetting, const CfgOverrideTable* pTable, ULONG_PTR* pValue, WORD wType) {
  if (pValue == nullptr) return FALSE;
  INT fileValue = 0;
  WORD flags = 0;
  INT value = 0;
  if (!FindEntry(wSetting, pTable, &fileValue, &flags) ||
      !CFG_MapValue(CFG_MODE_DEFAULTS, wSetting, flags, fileValue, &value))
    return FALSE;
  ULONG_PTR width = 0;
  switch (wType) {
    case DMA_TYPE_FLAG:
    case DMA_TYPE_LONG:
    case DMA_TYPE_DWORD:
    case DMA_TYPE_INT:
      width = 0xFFFFFFFFu;
      break;
    case DMA_TYPE_SHORT:
    case DMA_TYPE_WORD:
      width = 0xFFFFu;
      break;
    case DMA_TYPE_BYTE:
      width = 0xFFu;
      break;
    default:
      return FALSE;  // texts and font records have no override
  }
  // The whole low half is replaced, not just the type's own width: a byte value of 2 turns 0x1FF
  // into 2. Bits above the low 32 keep what the caller had there.
  const ULONG_PTR low32 = 0xFFFFFFFFu;
  *pValue = (*pValue & ~low32) | (static_cast<ULONG_PTR>(static_cast<DWORD>(value)) & width);
  return TRUE;
}

// Needs neither a default nor an enforced flag, so an item that is only hidden or dimmed is found
// too.
BOOL CFG_GetOverrideFlags(WORD wSetting, const CfgOverrideTable* pTable, WORD* pwFlags) {
  INT value = 0;
  WORD flags = 0;
  if (pwFlags == nullptr || !FindEntry(wSetting, pTable, &value, &flags)) return FALSE;
  *pwFlags = flags;
  return TRUE;
}

// Looks at the flag alone: "JobType.enforced=7" counts as enforced although 7 has no pair for
// setting 334. Who needs the value must also ask CFG_GetOverrideValue.
BOOL CFG_IsItemEnforced(WORD wSetting, const CfgOverrideTable* pTable) {
  WORD flags = 0;
  return CFG_GetOverrideFlags(wSetting, pTable, &flags) && (flags & CFG_FLAG_ENFORCED) != 0;
}

// Uses the same section as the override table, with no second try in "default" when the model's
// section has no comment. The text is a copy that the caller releases with GlobalFree.
LPWSTR CFG_ReadModelComment(LPCWSTR pszModelName, LPCWSTR pszPath) {
  if (!CFG_FileExists(pszPath)) return nullptr;
  WCHAR sectionName[MAX_PATH] = {};
  ChooseSection(pszModelName, pszPath, sectionName, std::size(sectionName));
  LPWSTR section = CFG_ReadSection(pszPath, sectionName);
  // Must start as null, because CFG_FindKeyOccurrence refuses a pointer that is already set. It
  // also accepts a null section, so a failed read needs no test of its own.
  LPWSTR comment = nullptr;
  CFG_FindKeyOccurrence(1, FALSE, section, TEXT("COMMENT="), &comment);
  if (section != nullptr) GlobalFree(section);
  return comment;
}
