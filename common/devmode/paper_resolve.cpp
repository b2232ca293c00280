// Paper resolution over the form lookups, the printer's stored paper, the form
// name that follows the paper code, and the custom paper slots.
#include "devmode/paper_resolve.h"

#include <cstring>

#include "custom_paper.h"
#include "devmode/devmode.h"
#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "item_values.h"
#include "model_db/model_queries.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

// Turns the paper fields of a device mode into one concrete paper and writes its code, size and
// name back so that they agree. DEVM_ResolvePaper builds a key from the input, DEVM_MatchPaper
// looks it up by code, name and size in an order that private settings choose, and the result goes
// to the output or, without one, into the input itself. DEVM_SyncFormName starts from the paper
// code alone and ends in the same resolver. A name inside a PaperSpec result is an allocation that
// the holder of the record must free.
constexpr DWORD kResolveAnyPaperField = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
constexpr DWORD kResolveSizeFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
constexpr WORD kResolveCodeFirst = 1353;  // non-zero: the paper code wins over the size
constexpr WORD kResolveCodeOrder = 1331;  // otherwise this setting decides
// Characters dmFormName holds, the terminator included.
constexpr int kResolveFormNameChars = 32;

// The record's name, freed when the holder goes.
struct ResolveOwnedSpec {
  // To hand the name on, clear pszName after copying the record; otherwise the destructor frees a
  // name that someone else now holds.
  PaperSpec spec{};
  ~ResolveOwnedSpec() { PAPER_FreeSpecName(&spec); }
};

// A copy of the device mode's form name, terminated inside its field.
BOOL ReadPaperFormName(LPVOID pDevmode, LPVOID pPrinterSettings, WCHAR (&szName)[kResolveFormNameChars + 1]) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  szName[0] = 0;
  if (DMAC_GetValue(SETID_FORM_NAME, pDevmode, pPrinterSettings, &type, &size, &value) != DMA_OK) return FALSE;
  const auto* text = reinterpret_cast<const WCHAR*>(value);
  // A missing name is not a failure: the caller gets TRUE and an empty string.
  if (type != DMA_TYPE_TEXT || text == nullptr) return TRUE;
  int i = 0;
  // The bound is tested before the character is read, so a field filled with 32 characters and no
  // terminator is not overrun. The buffer has one extra place for the terminator added below.
  for (; i < kResolveFormNameChars && text[i] != 0; ++i) szName[i] = text[i];
  szName[i] = 0;
  return TRUE;
}

// Writes a name into dmFormName, cut to the field.
BOOL WritePaperFormName(LPVOID pDevmode, LPVOID pPrinterSettings, LPCWSTR pszName) {
  WCHAR name[kResolveFormNameChars] = {};
  // At most 31 characters are copied, and the result is always terminated.
  lstrcpynW(name, pszName, kResolveFormNameChars);
  LPCWSTR text = name;
  // The size counts bytes and includes the terminator: "A4" gives 3 * 2 = 6.
  const INT bytes = (lstrlenW(name) + 1) * static_cast<INT>(sizeof(WCHAR));
  return DMAC_SetValue(SETID_FORM_NAME, pDevmode, pPrinterSettings, DMA_TYPE_TEXT, bytes, &text) == DMA_OK;
}

// A size field as a key dimension: a negative size is no size.
WORD PaperKeyDimension(INT nValue) {
  // 2100 stays 2100, while -1 and 0 both become 0, which the matching reads as no size given.
  return nValue > 0 && nValue <= 0xFFFF ? static_cast<WORD>(nValue) : 0;
}

// The order flag from the first own device mode of the two.
BOOL PaperCodeFirstFlag(ModelContext* pContext, LPVOID pOutput, LPVOID pInput, LPVOID pPrinterSettings) {
  // A complete own input decides before the output does. If neither block is the driver's own, the
  // answer is FALSE and the size is tried first.
  LPVOID decider = nullptr;
  if (DEVM_IsCompleteOwnDevmode(pContext, pInput, DEVM_DeclaredSize(pInput), pPrinterSettings))
    decider = pInput;
  else if (pOutput != nullptr && DEVM_IsOwnDevmode(pContext, pOutput, pPrinterSettings))
    decider = pOutput;
  if (decider == nullptr) return FALSE;
  INT codeFirst = 0, order = 0;
  // A setting that cannot be read counts as 0, so a failed read of the first one still lets the
  // second decide.
  if (DEVM_ReadNumber(kResolveCodeFirst, decider, pPrinterSettings, &codeFirst) && codeFirst != 0) return TRUE;
  return DEVM_ReadNumber(kResolveCodeOrder, decider, pPrinterSettings, &order) && order != 0;
}

// The key's own size as a user-defined paper: length and width above 0.
BOOL TakePaperKeySize(const PaperSpec* pKey, PaperSpec* pFound) {
  if (pKey->wWidth == 0 || pKey->wLength == 0) return FALSE;
  pFound->wPaperCode = DMPAPER_USER;
  pFound->wWidth = pKey->wWidth;
  pFound->wLength = pKey->wLength;
  pFound->pszName = nullptr;
  if (pKey->pszName != nullptr) {
    // The name is duplicated because the key's name belongs to the caller, and DEVM_ResolvePaper
    // keeps it in a local buffer, while the found record is freed by its holder.
    const SIZE_T bytes = (lstrlenW(pKey->pszName) + 1) * sizeof(WCHAR);
    pFound->pszName = static_cast<LPWSTR>(GlobalAlloc(GPTR, bytes));
    if (pFound->pszName == nullptr) return FALSE;
    std::memcpy(pFound->pszName, pKey->pszName, bytes);
  }
  return TRUE;
}

}  // namespace

INT DEVM_MatchPaper(ModelContext* pContext, LPVOID pDevmode, LPVOID pPrinterSettings, HANDLE hPrinter,
                    const PaperSpec* pKey, PaperSpec* pResult, DWORD dwFields, BOOL fCodeFirst) {
  // Without a single paper bit there is nothing to match, and the caller gets the same 0 as for a
  // failed search. pResult must be initialized, since a match frees the name it held before;
  // without a match it is left untouched.
  if (pKey == nullptr || pResult == nullptr || (dwFields & kResolveAnyPaperField) == 0) return 0;
  const bool userCode = pKey->wPaperCode == DMPAPER_USER;
  const DWORD userSizeOption = userCode ? DMAC_GetUserSizeOption(pDevmode, pPrinterSettings) : 0;
  ResolveOwnedSpec found;
  bool matched = false;
  if (userCode) {
    if (userSizeOption != 0) {
      // With the user size option on, both size bits are needed to take the key's size as it
      // stands, with no form lookup. If one is missing, only the code is searched for.
      if ((dwFields & kResolveSizeFields) == kResolveSizeFields) {
        if (!TakePaperKeySize(pKey, &found.spec)) return 0;
        matched = true;
      } else {
        dwFields = DM_PAPERSIZE;
      }
    } else if (pKey->wWidth > 0 && pKey->wLength > 0) {
      // With the option off, a user paper that has both dimensions is searched by size alone, and
      // its code and name no longer count.
      dwFields = kResolveSizeFields;
    }
  }

  if (!matched) {
    WORD kinds = 0;
    if ((dwFields & DM_PAPERSIZE) != 0) kinds |= PAPER_MATCH_INDEX;
    if ((dwFields & DM_FORMNAME) != 0) kinds |= PAPER_MATCH_NAME;
    // One size bit is enough here, but both dimensions must be non-zero, as half a size cannot be
    // matched.
    if ((dwFields & kResolveSizeFields) != 0 && pKey->wWidth != 0 && pKey->wLength != 0) kinds |= PAPER_MATCH_SIZE;
    static constexpr WORD kCodeFirst[] = {PAPER_MATCH_INDEX, PAPER_MATCH_NAME, PAPER_MATCH_SIZE};
    static constexpr WORD kSizeFirst[] = {PAPER_MATCH_SIZE, PAPER_MATCH_INDEX, PAPER_MATCH_NAME};
    // A user-defined code never takes the code-first order, whatever the flag says. For another
    // code with all fields declared, such as 9 (DMPAPER_A4) with a size of 2159 by 2794, the flag
    // decides whether 9 or the size is tried first.
    const WORD* order = fCodeFirst && !userCode ? kCodeFirst : kSizeFirst;
    // The size match prefers the key's index or name when those fields count.
    const WORD preferences = kinds & (PAPER_MATCH_INDEX | PAPER_MATCH_NAME);
    for (int i = 0; i < 3 && !matched; ++i) {
      const WORD kind = order[i];
      if ((kinds & kind) == 0) continue;
      if (kind == PAPER_MATCH_SIZE) {
        matched = PAPER_MatchFormBySize(pContext, pDevmode, pPrinterSettings, hPrinter, preferences, pKey,
                                        &found.spec) != FALSE;
      } else {
        matched = PAPER_MatchFormByNameOrIndex(pContext, pDevmode, pPrinterSettings, hPrinter, kind, pKey,
                                               &found.spec) != FALSE;
        // Reached when the option is on but the size bits were incomplete: if no form has the user
        // code, the key's dimensions are used after all, provided neither is 0.
        if (!matched && kind == PAPER_MATCH_INDEX && userCode && userSizeOption != 0) {
          if (!TakePaperKeySize(pKey, &found.spec)) return 0;
          matched = true;
        }
      }
    }
  }
  if (!matched) return 0;
  PAPER_FreeSpecName(pResult);
  *pResult = found.spec;
  // Ownership of the name has passed to pResult, so the local holder must not free it.
  found.spec.pszName = nullptr;
  return 1;
}

INT DEVM_ResolvePaper(ModelContext* pContext, LPVOID pOutput, LPVOID pInput, LPVOID pPrinterSettings,
                      HANDLE hPrinter, DWORD dwFields) {
  if (pInput == nullptr) return 0;
  LPVOID target = pOutput != nullptr ? pOutput : pInput;
  INT code = 0, width = 0, length = 0;
  WCHAR name[kResolveFormNameChars + 1] = {};
  // All four values are read before anything is written, because without an output the target is
  // the input itself.
  if (!DEVM_ReadNumber(SETID_PAPER_SIZE, pInput, pPrinterSettings, &code) ||
      !DEVM_ReadNumber(SETID_PAPER_WIDTH, pInput, pPrinterSettings, &width) ||
      !DEVM_ReadNumber(SETID_PAPER_LENGTH, pInput, pPrinterSettings, &length) ||
      !ReadPaperFormName(pInput, pPrinterSettings, name))
    return 0;
  PaperSpec key{static_cast<WORD>(code), PaperKeyDimension(width), PaperKeyDimension(length), name[0] != 0 ? name : nullptr};
  const BOOL codeFirst = PaperCodeFirstFlag(pContext, pOutput, pInput, pPrinterSettings);

  ResolveOwnedSpec found;
  if (!DEVM_MatchPaper(pContext, target, pPrinterSettings, hPrinter, &key, &found.spec, dwFields, codeFirst)) {
    // In a merge an unknown paper is no error: the output keeps its paper and the merge goes on.
    // Only the call without an output falls back to the printer's stored paper.
    if (pOutput != nullptr) return 1;
    return DEVM_CopyPaperFromPrinter(pContext, pInput, pPrinterSettings, hPrinter);
  }
  if (!DEVM_WriteNumber(SETID_PAPER_LENGTH, target, pPrinterSettings, found.spec.wLength) ||
      !DEVM_WriteNumber(SETID_PAPER_WIDTH, target, pPrinterSettings, found.spec.wWidth) ||
      !DEVM_WriteNumber(SETID_PAPER_SIZE, target, pPrinterSettings, static_cast<SHORT>(found.spec.wPaperCode)))
    return 0;
  // A match without a name leaves the old form name in place.
  if (found.spec.pszName != nullptr && !WritePaperFormName(target, pPrinterSettings, found.spec.pszName)) return 0;

  INT targetFields = 0;
  if (!DEVM_ReadNumber(SETID_FIELDS, target, pPrinterSettings, &targetFields)) return 0;
  // The code and name bits are added only if the caller's mask had them, while size bits depend on
  // the two lines below. With DM_PAPERSIZE | DM_PAPERWIDTH (0xA), no code-first flag and a
  // standard paper, only 0x2 is added.
  DWORD fields = static_cast<DWORD>(targetFields) | (dwFields & (DM_FORMNAME | DM_PAPERSIZE));
  if (codeFirst) fields |= kResolveSizeFields;
  // A user-defined paper is described by its size, so the name bit is removed even if the target
  // had it before.
  if (found.spec.wPaperCode == DMPAPER_USER) fields = (fields & ~DM_FORMNAME) | kResolveSizeFields;
  return DEVM_WriteNumber(SETID_FIELDS, target, pPrinterSettings, static_cast<INT>(fields)) ? 1 : 0;
}

INT DEVM_CopyPaperFromPrinter(ModelContext*, LPVOID pDevmode, LPVOID pPrinterSettings, HANDLE hPrinter) {
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(UTIL_GetPrinterInfo(hPrinter, 2));
  if (info == nullptr) return 0;
  INT result = 0;
  // A printer without a stored device mode gives 0.
  if (info->pDevMode != nullptr) {
    // The stored device mode is read no further than it declares.
    LPVOID stored = DEVM_BoundedCopy(info->pDevMode, nullptr);
    if (stored != nullptr) {
      result = 1;
      // The first failed copy ends the loop, but items copied before it stay in the target. The
      // target's dmFields is not changed here.
      for (WORD id : {SETID_PAPER_SIZE, SETID_PAPER_LENGTH, SETID_PAPER_WIDTH, SETID_FORM_NAME})
        if (!DEVM_CopySetting(id, stored, pDevmode, pPrinterSettings)) {
          result = 0;
          break;
        }
      GlobalFree(stored);
    }
  }
  GlobalFree(info);
  return result;
}

INT DEVM_SyncFormName(ModelContext* pContext, HANDLE hPrinter, LPVOID pSettings, LPVOID pPrinterSettings) {
  INT code = 0;
  if (!DEVM_ReadNumber(SETID_PAPER_SIZE, pSettings, pPrinterSettings, &code)) return 0;
  // A user-defined code does not determine a name, so the block's own fields go straight to the
  // resolver.
  if (code == DMPAPER_USER) {
    INT fields = 0;
    if (!DEVM_ReadNumber(SETID_FIELDS, pSettings, pPrinterSettings, &fields)) return 0;
    return DEVM_ResolvePaper(pContext, nullptr, pSettings, pPrinterSettings, hPrinter, static_cast<DWORD>(fields));
  }
  const WORD paper = static_cast<WORD>(code);
  WCHAR slotName[DEVM_CUSTOM_NAME_CHARS] = {};
  LPCWSTR listName = nullptr;
  LPWSTR optionName = nullptr;
  LPCWSTR name = nullptr;
  DWORD mask = DM_FORMNAME;
  // The sources are tried in a fixed order: custom slot, paper list, built-in form, and last the
  // model's option name. Once a paper list exists, a code missing from it fails without trying the
  // later sources.
  if (DEVM_FindCustomPaperSlot(paper, DMA_TYPE_WORD, nullptr, nullptr, nullptr, slotName)) {
    name = slotName;
  } else if (PAPER_HasPaperList(pContext)) {
    if (PAPER_FindPaperEntry(pContext, PAPER_KEY_CODE, &paper, PAPER_FIELD_NAME, &listName) != PAPER_OK) return 0;
    name = listName;
  } else if (PAPER_IsBuiltinForm(hPrinter, paper)) {
    // No name is written for a built-in form; the resolver looks it up by code and writes the name
    // it finds.
    mask = DM_PAPERSIZE;
  } else {
    const DWORD value = paper;
    if (pContext == nullptr ||
        DDD_GetItemValueName(pContext->main, pContext->companion, SETID_PAPER_SIZE, &value, &optionName) != 0 ||
        optionName == nullptr)
      return 0;
    name = optionName;
  }
  const BOOL written = name == nullptr || WritePaperFormName(pSettings, pPrinterSettings, name);
  // name may point into this block, so it can be freed only after the write, and it must be freed
  // before the failure return.
  if (optionName != nullptr) DDD_FreeMemory(optionName);
  if (!written) return 0;
  // The name just written serves as the search key, and the resolver then replaces code, size and
  // name with those of the match.
  return DEVM_ResolvePaper(pContext, nullptr, pSettings, pPrinterSettings, hPrinter, mask);
}

// The output pointers are optional, so a call with all of them null only tests whether the code
// belongs to a slot. The three setting ids of a slot lie at the same distance from the first id of
// their families.
INT DEVM_FindCustomPaperSlot(ULONG_PTR value, WORD wType, WORD* pwWidthId, WORD* pwLengthId, WORD* pwNameId,
                             LPWSTR pszName) {
  const WORD slot = PAPER_CustomSlotOfCode(static_cast<WORD>(ITEM_ValueAsShort(&value, wType)));
  if (slot == PAPER_NO_SLOT || wType == DMA_TYPE_TEXT || wType == DMA_TYPE_FONT) return 0;
  if (pwWidthId != nullptr) *pwWidthId = static_cast<WORD>(SETID_SLOT_WIDTH_FIRST + slot);
  if (pwLengthId != nullptr) *pwLengthId = static_cast<WORD>(SETID_SLOT_LENGTH_FIRST + slot);
  if (pwNameId != nullptr) *pwNameId = static_cast<WORD>(SETID_SLOT_NAME_FIRST + slot);
  // The ids may already be filled in when the name lookup fails, so they count only when 1 is
  // returned.
  if (pszName != nullptr && !PAPER_GetCustomPaperName(slot, pszName)) return 0;
  return 1;
}

// pszName must have room for DEVM_CUSTOM_NAME_CHARS characters. The record keeps a pointer to that
// buffer instead of a copy, so the buffer has to outlive the record, and the name must not be
// freed through it.
INT DEVM_GetCustomPaperSize(LPVOID pSettings, LPVOID pPrinterSettings, ULONG_PTR value, WORD wType,
                            PaperSizeRecord* pRecord, LPWSTR pszName) {
  WORD widthId = 0, lengthId = 0, nameId = 0;
  if (pRecord == nullptr || pszName == nullptr ||
      !DEVM_FindCustomPaperSlot(value, wType, &widthId, &lengthId, &nameId, nullptr))
    return 0;
  INT width = 0, length = 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR text = 0;
  // Everything is read before the first output is written, so a failure leaves both the record and
  // the name buffer unchanged.
  if (!DEVM_ReadNumber(widthId, pSettings, pPrinterSettings, &width) ||
      !DEVM_ReadNumber(lengthId, pSettings, pPrinterSettings, &length) ||
      DMAC_GetValue(nameId, pSettings, pPrinterSettings, &type, &size, &text) != DMA_OK || type != DMA_TYPE_TEXT)
    return 0;
  pszName[0] = 0;
  if (text != 0) lstrcpynW(pszName, reinterpret_cast<LPCWSTR>(text), DEVM_CUSTOM_NAME_CHARS);
  pRecord->wWidth = static_cast<WORD>(width);
  pRecord->wLength = static_cast<WORD>(length);
  pRecord->pszName = pszName;
  return 1;
}
