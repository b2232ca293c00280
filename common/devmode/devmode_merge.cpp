// The merge of an application's device mode into the driver's: the private
// part of an own input, the ten public field pairs by both field masks, then
// the dependent phase (paper, resolution and the derived fields), and the
// enforced configuration overrides last. The input is only ever read through
// a bounded copy, so nothing past its dmSize + dmDriverExtra is touched.
#include <cstring>

#include "choice_list.h"
#include "config_file.h"
#include "devmode/devmode.h"
#include "devmode/devmode_internal.h"
#include "devmode/paper_resolve.h"
#include "dm_client.h"
#include "dme_policies.h"
#include "item_table.h"
#include "item_values.h"
#include "model_db/model_queries.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

// Carries an input device mode's values over into an output that already holds values of its own.
// Two masks steer it, the fields the model supports and the fields the input declares, and a field
// moves only when both name it. The independent fields go first and the output's dmFields is
// written; the dependent phase then works on the output as those copies left it, so the steps
// cannot be reordered freely. A step that fails ends the merge with 0, but what was already
// written to the output stays there.
constexpr DWORD kMergePaperFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;

constexpr WORD kMergePaperSource = 265;  // the driver's paper source follows dmDefaultSource
constexpr WORD kMergeScaleTaken = 1324;  // 0 in an own input: its dmScale is not taken
constexpr WORD kMergeMediaFirst = 388;   // follow dmMediaType under the media policy
constexpr WORD kMergeMediaSecond = 453;

// The public field pairs in walking order, and whether the value is judged.
struct MergeFieldPair {
  DWORD dwBit;
  WORD wId;
  bool fChecked;
};
// Paper, resolution and colour bits are absent on purpose: their values depend on each other or on
// private settings, so DEVM_MergeDependentFields deals with them after this table has been walked.
constexpr MergeFieldPair kMergeFieldPairs[] = {
    {0x1, SETID_ORIENTATION, true},      {0x10, SETID_SCALE, true},        {0x100, SETID_COPIES, true},
    {0x200, SETID_DEFAULT_SOURCE, true}, {0x1000, SETID_DUPLEX, true},     {0x4000, SETID_TT_OPTION, true},
    {0x8000, SETID_COLLATE, true},       {0x1000000, SETID_ICM_INTENT, true},
    {0x2000000, SETID_MEDIA_TYPE, false}, {0x4000000, SETID_DITHER_TYPE, false},
};

// The colour policy: setting 270 from the input's dmColor.
BOOL ApplyColorPolicy(const DmePolicyTable* pTable, LPVOID pOutput, LPVOID pInput, LPVOID pPrinterSettings) {
  SHORT mode = 0;
  if (DME_GetMode(pTable, DME_RULE_COLOR, &mode) != DME_OK) return FALSE;
  if (mode == 0) return TRUE;
  INT color = 0;
  if (!DEVM_ReadNumber(SETID_COLOR, pInput, pPrinterSettings, &color)) return FALSE;
  // A monochrome input gives 1 under either policy mode. A DMCOLOR_COLOR input gives 0 when the
  // policy mode is 2 and 2 for another non-zero mode, such as 1.
  const WORD colorMode = color != DMCOLOR_COLOR ? 1 : (mode == 2 ? 0 : 2);
  return DMAC_SetValue(SETID_COLOR_MODE, pOutput, pPrinterSettings, DMA_TYPE_WORD, sizeof(colorMode),
                       &colorMode) == DMA_OK;
}

// The media policy: settings 388 and 453 follow the output's dmMediaType.
BOOL ApplyMediaPolicy(const DmePolicyTable* pTable, LPVOID pOutput, LPVOID pPrinterSettings) {
  SHORT merge = 0;
  if (DME_GetMerge(pTable, DME_RULE_MEDIA, &merge) != DME_OK) return FALSE;
  if (merge == 0) return TRUE;
  INT media = 0;
  // The output is read because the pair walk has already copied the input's media type there. The
  // cast below keeps the low 16 bits, so 257 stays 257.
  if (!DEVM_ReadNumber(SETID_MEDIA_TYPE, pOutput, pPrinterSettings, &media)) return FALSE;
  const WORD value = static_cast<WORD>(media);
  for (WORD id : {kMergeMediaFirst, kMergeMediaSecond})
    if (DMAC_SetValue(id, pOutput, pPrinterSettings, DMA_TYPE_WORD, sizeof(value), &value) != DMA_OK)
      return FALSE;
  return TRUE;
}

// The mode of the resolution merge: the caller's, or 16 when the resolution
// policy both merges and asks for mode 1.
WORD ResolutionMode(const DmePolicyTable* pTable, WORD wCheckMode, BOOL fPolicies) {
  if (!fPolicies) return wCheckMode;
  SHORT merge = 0, mode = 0;
  // A policy that cannot be read falls back to the caller's mode here, while the colour and media
  // policies make the merge fail in that case.
  if (DME_GetMerge(pTable, DME_RULE_RESOLUTION, &merge) == DME_OK && merge == 1 &&
      DME_GetMode(pTable, DME_RULE_RESOLUTION, &mode) == DME_OK && mode == 1)
    return DEVM_CHECK_OUTSIDE;
  return wCheckMode;
}

INT MergeBoundedCopy(ModelContext* pContext, LPVOID pOutput, LPVOID pInput, DWORD dwDeclared, LPVOID pPrinterSettings,
              HANDLE hPrinter, WORD wCheckMode, BOOL fPolicies) {
  // dwDeclared is taken from the caller's own block, not from the copy that pInput points to.
  const BOOL own = DEVM_IsCompleteOwnDevmode(pContext, pInput, dwDeclared, pPrinterSettings);
  // The private part goes over as a whole, without regard to dmFields, and before any later step,
  // since the derived fields are computed from the output's private settings. An input that does
  // not pass the test leaves the output's private part as it was.
  if (own)
    std::memcpy(static_cast<BYTE*>(pOutput) + DEVM_PUBLIC_SIZE, static_cast<const BYTE*>(pInput) + DEVM_PUBLIC_SIZE,
                DMA_DEVMODE_SIZE - DEVM_PUBLIC_SIZE);

  INT inFields = 0, outFields = 0;
  if (!DEVM_ReadNumber(SETID_FIELDS, pInput, pPrinterSettings, &inFields) ||
      !DEVM_ReadNumber(SETID_FIELDS, pOutput, pPrinterSettings, &outFields))
    return 0;
  DWORD inputMask = static_cast<DWORD>(inFields);
  DWORD outputMask = static_cast<DWORD>(outFields);

  if (fPolicies) {
    INT collate = 0;
    if (!DEVM_ReadNumber(SETID_COLLATE, pInput, pPrinterSettings, &collate)) return 0;
    DWORD adjusted = 0;
    if (DME_AdjustFieldMask(pContext->policies, inputMask, static_cast<SHORT>(collate), &adjusted) != DME_OK)
      return 0;
    // Only this local mask changes. The input's own dmFields keeps its value, so later steps must
    // be handed the mask instead of reading it again.
    inputMask = adjusted;
  }

  DWORD supported = 0;
  if (!ITEM_BuildFieldsMask(pContext, &supported, ITEM_FIELDS_SUPPORTED)) return 0;
  if (own) {
    INT scaleTaken = 0;
    if (!DEVM_ReadNumber(kMergeScaleTaken, pInput, pPrinterSettings, &scaleTaken)) return 0;
    // Dropping the bit from the supported mask makes the walk below skip dmScale even when the
    // input declares it.
    if (scaleTaken == 0) supported &= ~DM_SCALE;
  }

  for (const MergeFieldPair& pair : kMergeFieldPairs) {
    if ((supported & pair.dwBit) == 0 || (inputMask & pair.dwBit) == 0) continue;
    // A value that fails the check is no error: the output keeps its own value and its own bit,
    // and the walk goes on.
    if (pair.fChecked && ITEM_CheckValue(pContext, pair.wId, pInput, pPrinterSettings, wCheckMode) != 1) continue;
    if (!DEVM_CopySetting(pair.wId, pInput, pOutput, pPrinterSettings)) return 0;
    outputMask |= pair.dwBit;
  }
  // This must come before the dependent phase. Those steps read dmFields from the output, change
  // their bits and write it back, so a later write of outputMask would undo them.
  if (!DEVM_WriteNumber(SETID_FIELDS, pOutput, pPrinterSettings, static_cast<INT>(outputMask))) return 0;

  return DEVM_MergeDependentFields(pContext, pOutput, pInput, pPrinterSettings, hPrinter, supported, inputMask,
                                   wCheckMode, fPolicies);
}

}  // namespace

INT DEVM_MergeFields(ModelContext* pContext, LPVOID pOutput, LPCVOID pInput, LPVOID pPrinterSettings,
                     HANDLE hPrinter, WORD wCheckMode, BOOL fPolicies) {
  if (pOutput == nullptr || pPrinterSettings == nullptr) return 0;
  // No input means nothing to merge and counts as success; the enforced overrides are not applied
  // on this path.
  if (pInput == nullptr) return 1;
  if (fPolicies && (pContext == nullptr || pContext->policies == nullptr)) return 0;
  LPVOID copy = DEVM_BoundedCopy(pInput, nullptr);
  if (copy == nullptr) return 0;
  const INT result =
      MergeBoundedCopy(pContext, pOutput, copy, DEVM_DeclaredSize(pInput), pPrinterSettings, hPrinter, wCheckMode, fPolicies);
  GlobalFree(copy);
  // Enforced values hold whatever the merge did.
  if (pContext != nullptr) CFG_ApplyOverrides(pContext->overrides, pOutput, pPrinterSettings, CFG_MODE_ENFORCED);
  return result;
}

INT DEVM_MergeDevMode(ModelContext* pContext, LPVOID pOutput, LPCVOID pInput, LPVOID pPrinterSettings,
                      HANDLE hPrinter, WORD wCheckMode) {
  return DEVM_MergeFields(pContext, pOutput, pInput, pPrinterSettings, hPrinter, wCheckMode, FALSE);
}

INT DEVM_MergeDependentFields(ModelContext* pContext, LPVOID pOutput, LPVOID pInput, LPVOID pPrinterSettings,
                              HANDLE hPrinter, DWORD dwSupported, DWORD dwInputFields, WORD wCheckMode,
                              BOOL fPolicies) {
  const DWORD both = dwSupported & dwInputFields;
  const DmePolicyTable* policies = pContext != nullptr ? pContext->policies : nullptr;
  // One paper bit in both masks is enough to start the resolution, which then gets the input's
  // whole mask. With only DM_PAPERSIZE supported, a declared DM_FORMNAME still takes part in the
  // match.
  if ((both & kMergePaperFields) != 0 &&
      !DEVM_ResolvePaper(pContext, pOutput, pInput, pPrinterSettings, hPrinter, dwInputFields))
    return 0;
  if ((both & (DM_PRINTQUALITY | DM_YRESOLUTION)) != 0 &&
      !DEVM_MergeResolution(pContext, pOutput, pInput, pPrinterSettings,
                            ResolutionMode(policies, wCheckMode, fPolicies)))
    return 0;
  if (!DEVM_SyncTrueTypeOption(pOutput, pPrinterSettings, SETID_TT_OPTION)) return 0;
  // The policy sets setting 270, and DEVM_SyncColor derives dmColor from it, so the policy has to
  // run first.
  if (fPolicies && !ApplyColorPolicy(policies, pOutput, pInput, pPrinterSettings)) return 0;
  if (!DEVM_SyncColor(pOutput, pPrinterSettings)) return 0;
  if (!CTL_SyncScaleFieldBit(pOutput)) return 0;
  // A source of DMBIN_FORMSOURCE is not passed on, and setting 265 then keeps its value.
  if (!DEVM_CopyItemUnless(pOutput, pPrinterSettings, DMBIN_FORMSOURCE, SETID_DEFAULT_SOURCE, kMergePaperSource)) return 0;
  if (!DEVM_SyncIcmMethod(pOutput, pPrinterSettings)) return 0;
  if (fPolicies && (both & DM_MEDIATYPE) != 0 && !ApplyMediaPolicy(policies, pOutput, pPrinterSettings))
    return 0;
  return 1;
}

INT DEVM_MergeResolution(ModelContext* pContext, LPVOID pOutput, LPVOID pInput, LPVOID pPrinterSettings,
                         WORD wMode) {
  if (wMode == DEVM_CHECK_SHEET) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    if (DMAC_GetValue(SETID_RESOLUTION, pInput, pPrinterSettings, &type, &size, &value) != DMA_OK) return 0;
    // A resolution the model does not list leaves the output's resolution and field bits alone,
    // and the merge still succeeds.
    if (!DDD_HasItemValue(pContext, SETID_RESOLUTION, &value)) return 1;
    if (DMAC_SetValue(SETID_RESOLUTION, pOutput, pPrinterSettings, type, size, &value) != DMA_OK) return 0;
  } else if (wMode == DEVM_CHECK_OUTSIDE) {
    INT quality = 0;
    if (!DEVM_ReadNumber(SETID_PRINT_QUALITY, pInput, pPrinterSettings, &quality)) return 0;
    // Negative qualities are the symbolic ones, such as DMRES_HIGH (-4), and give no dots per inch
    // to copy. A positive one serves both directions: 600 becomes 600 by 600.
    if (quality <= 0) return 1;
    if (!DEVM_WriteNumber(SETID_PRINT_QUALITY, pOutput, pPrinterSettings, quality) ||
        !DEVM_WriteNumber(SETID_Y_RESOLUTION, pOutput, pPrinterSettings, quality))
      return 0;
  } else {
    // Any other mode fails the merge, so a caller whose input may declare a resolution has to pass
    // one of the two modes above.
    return 0;
  }
  return DEVM_ChangeFields(pOutput, DM_PRINTQUALITY | DM_YRESOLUTION, TRUE) ? 1 : 0;
}
