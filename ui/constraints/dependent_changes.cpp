// The changes a setting drags along when the user picks it: a watermark that
// must go when the layout or the job no longer allows one, and the header
// setting that must go off for a watermark that carries its own.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "constraints/conflict_resolution.h"
#include "constraints/page_settings.h"
#include "constraints/constraint_values.h"
#include "module_paths.h"
#include "setting_names.h"
#include "stores/stamp_store.h"

namespace {

constexpr UINT kIdsNoWatermark = 426;

// Papers that leave no room for a watermark.
constexpr DWORD kPapersWithoutWatermark[] = {307, 308, 309, 310};
// The settings a dropped watermark empties.
constexpr WORD kWatermarkSettings[] = {SETID_WATERMARK_NAME, CNF_SETTING_WATERMARK_TEXT,
                                       CNF_SETTING_WATERMARK_FILE};

// kWatermark leads to emptying the three watermark settings, kJobHeader to switching the single
// header setting off.
enum class ProposalKind { kNone, kWatermark, kJobHeader };

// The stored text of a setting; FALSE when it cannot be read.
BOOL ReadStoredText(const ConflictContext* pContext, WORD wSettingId, LPCWSTR* ppszText) {
  // The stored value is itself the pointer to the text. It is handed on without a copy, so callers
  // neither free nor change it, and they must allow for a null pointer. A setting of another type
  // counts as unreadable.
  WORD type = 0;
  ULONG_PTR value = 0;
  if (CnfReadStored(pContext, wSettingId, &type, &value) != DMA_OK || type != DMA_TYPE_TEXT) return FALSE;
  *ppszText = reinterpret_cast<LPCWSTR>(value);
  return TRUE;
}

// Whether a text setting holds a text; *pfSet is written only on success.
BOOL TextIsSet(const ConflictContext* pContext, WORD wSettingId, BOOL* pfSet) {
  LPCWSTR text = nullptr;
  if (!ReadStoredText(pContext, wSettingId, &text)) return FALSE;
  *pfSet = text != nullptr && text[0] != 0;
  return TRUE;
}

// Template 706 (a setting line) filled with two texts, in a new block.
LPWSTR NewSettingLine(HMODULE hResource, LPCWSTR pszName, LPCWSTR pszValue) {
  WCHAR format[CNF_ITEM_CHARS] = {};
  if (LoadStringW(hResource, CNF_IDS_SETTING_LINE, format, CNF_ITEM_CHARS) <= 0) return nullptr;
  // The lengths are added with the format's own placeholders included, which leaves a little spare
  // room. The strict bound keeps space for the terminator in the CNF_LINE_CHARS block, which the
  // caller must free with GlobalFree.
  if (lstrlenW(pszName) + lstrlenW(pszValue) + lstrlenW(format) >= CNF_LINE_CHARS) return nullptr;
  auto* line = static_cast<LPWSTR>(GlobalAlloc(GPTR, CNF_LINE_CHARS * sizeof(WCHAR)));
  if (line != nullptr) wsprintfW(line, format, pszName, pszValue);
  return line;
}

// Which proposal a change needs. FALSE when a setting it depends on cannot be
// read or the setting has no proposals.
BOOL ProposalKindOf(HANDLE hPrinter, const ConflictContext* pContext, const ChangedSetting* pChanged,
                    ProposalKind* pKind) {
  *pKind = ProposalKind::kNone;
  // TRUE with kNone means that everything was read and nothing needs to change; FALSE means that
  // no answer was possible. CNF_BuildDependentItemMessage turns the first into CNF_GO_ON and the
  // second into CNF_FAILED.
  const WORD id = pChanged->wSettingId;
  BOOL set = FALSE;
  DWORD value = 0;
  switch (id) {
    case SETID_PAPER_SIZE:
    case CNF_SETTING_TILES:
    case CNF_SETTING_TILING: {
      if (!CnfSettingNumber(pContext, pChanged, id, &value)) return FALSE;
      // Stays TRUE for CNF_SETTING_TILES, so every change of the tile layout asks for the
      // watermark to go. Paper size and tiling ask for it only at certain values.
      BOOL wanted = TRUE;
      if (id == SETID_PAPER_SIZE) {
        // Only the low 16 bits are the paper code: 0x00010133 is matched as 0x0133, which is 307
        // and therefore in the list.
        wanted = std::find(std::begin(kPapersWithoutWatermark), std::end(kPapersWithoutWatermark),
                           value & 0xFFFF) != std::end(kPapersWithoutWatermark);
      } else if (id == CNF_SETTING_TILING) {
        wanted = value == 1;
      }
      if (!wanted) return TRUE;
      if (!TextIsSet(pContext, SETID_WATERMARK_NAME, &set)) return FALSE;
      if (set) *pKind = ProposalKind::kWatermark;
      return TRUE;
    }
    // The counterpart of the SETID_WATERMARK_LIST_NAME case: switching the header on gives up a
    // watermark file, while picking a watermark that carries a header gives up the header setting.
    case CNF_SETTING_JOB_HEADER:
      if (!CnfSettingNumber(pContext, pChanged, id, &value)) return FALSE;
      if (value == 0) return TRUE;
      if (!TextIsSet(pContext, CNF_SETTING_WATERMARK_FILE, &set)) return FALSE;
      if (set) *pKind = ProposalKind::kWatermark;
      return TRUE;
    case SETID_WATERMARK_LIST_NAME: {
      LPCWSTR name = nullptr;
      // pValue points to a string pointer, not to the characters, so the pointer's own bytes are
      // copied out. If the change proposes no value, name stays null and no proposal is made.
      if (CnfIsProposed(pChanged)) std::memcpy(&name, pChanged->pValue, sizeof(name));
      if (name == nullptr || name[0] == 0) return TRUE;
      if (!CnfSettingNumber(pContext, nullptr, CNF_SETTING_JOB_HEADER, &value)) return FALSE;
      if (value == 0) return TRUE;
      // The record is held on the heap only for this one test. wSetting310 is read before
      // GlobalFree, and the block is freed before the failed read is reported, so neither path
      // leaks it.
      auto* stamp = static_cast<StampRecord*>(GlobalAlloc(GPTR, sizeof(StampRecord)));
      if (stamp == nullptr) return FALSE;
      const BOOL read =
          USTORE_ReadStamp(hPrinter, name, stamp, FALSE, pContext->pModelContext) == USTORE_STAMP_OK;
      const BOOL carries = read && stamp->wSetting310 != 0;
      GlobalFree(stamp);
      if (!read) return FALSE;
      if (carries) *pKind = ProposalKind::kJobHeader;
      return TRUE;
    }
    default:
      // A setting without a rule is a failure here, not a case of nothing to do, so callers should
      // ask only about the ids handled above.
      return FALSE;
  }
}

BOOL FillWatermarkProposal(HMODULE hResource, const ConflictContext* pContext,
                           DependentChangeProposal* pProposal, BOOL* pfReadFailed) {
  // On FALSE the proposal may be half filled, and the caller has to free it. *pfReadFailed
  // separates unreadable settings or resources, which become CNF_FAILED, from the remaining
  // failures, which become CNF_OUT_OF_MEMORY.
  LPCWSTR name = nullptr;
  if (!ReadStoredText(pContext, SETID_WATERMARK_NAME, &name)) {
    *pfReadFailed = TRUE;
    return FALSE;
  }
  WCHAR label[CNF_ITEM_CHARS] = {};
  WCHAR none[CNF_ITEM_CHARS] = {};
  if (LoadStringW(hResource, CNF_IDS_WATERMARK_NAME, label, CNF_ITEM_CHARS) <= 0 ||
      LoadStringW(hResource, kIdsNoWatermark, none, CNF_ITEM_CHARS) <= 0) {
    *pfReadFailed = TRUE;
    return FALSE;
  }
  // NewSettingLine needs two texts to format, so a null name is replaced by an empty one.
  pProposal->pszCurrent = NewSettingLine(hResource, label, name != nullptr ? name : TEXT(""));
  pProposal->pszNew = NewSettingLine(hResource, label, none);
  const WORD count = static_cast<WORD>(std::size(kWatermarkSettings));
  pProposal->pChanges = static_cast<DependentChange*>(GlobalAlloc(GPTR, count * sizeof(DependentChange)));
  // The three blocks are tested together because CNF_FreeDependentProposal copes with any mix of
  // null and allocated pointers.
  if (pProposal->pszCurrent == nullptr || pProposal->pszNew == nullptr || pProposal->pChanges == nullptr)
    return FALSE;
  for (WORD n = 0; n < count; ++n) {
    DependentChange& change = pProposal->pChanges[n];
    change.wSettingId = kWatermarkSettings[n];
    change.wValueType = DMA_TYPE_TEXT;
    change.wValueSize = sizeof(WCHAR);
    // GPTR zeroes the block, so one WCHAR is already an empty string. Each change gets its own
    // block because the free routine releases them one by one.
    change.value.pszValue = static_cast<LPWSTR>(GlobalAlloc(GPTR, sizeof(WCHAR)));
    if (change.value.pszValue == nullptr) return FALSE;
    // The count grows only after an entry is complete. If the third allocation fails, the count is
    // 2, and the cleanup frees exactly the two texts that exist.
    pProposal->wChangeCount = static_cast<WORD>(n + 1);
  }
  return TRUE;
}

BOOL FillJobHeaderProposal(HMODULE hResource, const ConflictContext* pContext,
                           DependentChangeProposal* pProposal, BOOL* pfReadFailed) {
  const ChoiceUnitMode units{0, 0};
  WCHAR name[CNF_ITEM_CHARS] = {};
  WCHAR on[CNF_ITEM_CHARS] = {};
  WCHAR off[CNF_ITEM_CHARS] = {};
  const DWORD one = 1;
  const DWORD zero = 0;
  // Without a value the call supplies the setting's name; with 1 and 0 it supplies the texts for
  // on and off, which become the current and the new line.
  if (!CNF_FormatItemText(FALSE, hResource, pContext, name, CNF_SETTING_JOB_HEADER, nullptr, &units) ||
      !CNF_FormatItemText(FALSE, hResource, pContext, on, CNF_SETTING_JOB_HEADER, &one, &units) ||
      !CNF_FormatItemText(FALSE, hResource, pContext, off, CNF_SETTING_JOB_HEADER, &zero, &units)) {
    *pfReadFailed = TRUE;
    return FALSE;
  }
  pProposal->pszCurrent = NewSettingLine(hResource, name, on);
  pProposal->pszNew = NewSettingLine(hResource, name, off);
  pProposal->pChanges = static_cast<DependentChange*>(GlobalAlloc(GPTR, sizeof(DependentChange)));
  if (pProposal->pszCurrent == nullptr || pProposal->pszNew == nullptr || pProposal->pChanges == nullptr)
    return FALSE;
  // The type DMA_TYPE_FLAG also tells CNF_FreeDependentProposal that the value is a number and not
  // a text block to free.
  pProposal->pChanges[0] = DependentChange{CNF_SETTING_JOB_HEADER, DMA_TYPE_FLAG, sizeof(DWORD), {}};
  pProposal->pChanges[0].value.dwValue = 0;
  pProposal->wChangeCount = 1;
  return TRUE;
}

}  // namespace

// Releases everything a proposal owns and resets it to empty, so a second call on the same
// proposal frees nothing.
void CNF_FreeDependentProposal(DependentChangeProposal* pProposal) {
  if (pProposal == nullptr) return;
  if (pProposal->pChanges != nullptr) {
    for (WORD n = 0; n < pProposal->wChangeCount; ++n) {
      DependentChange& change = pProposal->pChanges[n];
      // The type is tested before the pointer because only text changes own a block.
      if (change.wValueType == DMA_TYPE_TEXT && change.value.pszValue != nullptr)
        GlobalFree(change.value.pszValue);
    }
    GlobalFree(pProposal->pChanges);
  }
  if (pProposal->pszCurrent != nullptr) GlobalFree(pProposal->pszCurrent);
  if (pProposal->pszNew != nullptr) GlobalFree(pProposal->pszNew);
  *pProposal = DependentChangeProposal{};
}

// CNF_GO_ON covers both no proposal and a finished one; wChangeCount tells them apart, with 0 for
// none, 3 for the watermark and 1 for the header. The proposal is reset without being freed, so an
// earlier one must be released first. The caller frees a finished one with
// CNF_FreeDependentProposal.
WORD CNF_BuildDependentItemMessage(HANDLE hPrinter, const ConflictContext* pContext,
                                   const ChangedSetting* pChanged, DependentChangeProposal* pProposal) {
  if (pContext == nullptr || pChanged == nullptr || pProposal == nullptr) return CNF_FAILED;
  *pProposal = DependentChangeProposal{};
  ProposalKind kind = ProposalKind::kNone;
  if (!ProposalKindOf(hPrinter, pContext, pChanged, &kind)) return CNF_FAILED;
  if (kind == ProposalKind::kNone) return CNF_GO_ON;
  const HMODULE resources = UTIL_GetResourceModule();
  if (resources == nullptr) return CNF_FAILED;
  BOOL readFailed = FALSE;
  const BOOL made = kind == ProposalKind::kWatermark
                        ? FillWatermarkProposal(resources, pContext, pProposal, &readFailed)
                        : FillJobHeaderProposal(resources, pContext, pProposal, &readFailed);
  if (made) return CNF_GO_ON;
  // Drops whatever the fill step had allocated, so after a failure the caller holds an empty
  // proposal.
  CNF_FreeDependentProposal(pProposal);
  return readFailed ? CNF_FAILED : CNF_OUT_OF_MEMORY;
}
