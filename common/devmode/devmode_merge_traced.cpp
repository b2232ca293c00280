// The merge the document events run: the device-mode policies when the model's
// configuration file has the section DME,1 and printer setting 5201 is set,
// with trace dumps of the input before and the output after. It calls the
// user-interface driver's trace dumps, so it lives apart from the merge the
// renderer links.
#include "config_file.h"
#include "devmode/devmode.h"
#include "devmode/devmode_internal.h"
#include "dme_policies.h"
#include "setting_names.h"
#include "trace_log.h"

namespace {

constexpr WORD kTracedPrivateSettings[] = {SETID_COLOR_MODE, 388, 453};

// The public part, the field mask and three private settings under the
// titles of one side.
void DumpTracedSide(LPVOID pDevmode, LPCWSTR pszPublic, LPCWSTR pszFields, LPCWSTR pszFirstPrivate,
              LPCWSTR pszPrivate) {
  TRACE_DumpDevmode(pszPublic, static_cast<const DEVMODEW*>(pDevmode));
  TRACE_DumpFields(pszFields, static_cast<const DEVMODEW*>(pDevmode));
  for (WORD id : kTracedPrivateSettings)
    TRACE_DumpPrivateSetting(id == kTracedPrivateSettings[0] ? pszFirstPrivate : pszPrivate, pDevmode, id);
}

}  // namespace

INT DEVM_MergeDevModeTraced(ModelContext* pContext, LPVOID pOutput, LPCVOID pInput, LPVOID pPrinterSettings,
                            HANDLE hPrinter, WORD wCheckMode) {
  if (pOutput == nullptr || pPrinterSettings == nullptr) return 0;
  if (pInput == nullptr) return 1;
  INT listSwitch = 0;
  const BOOL policies = pContext != nullptr && CFG_HasDmeSection(pContext->policies) &&
                        DEVM_ReadNumber(SETID_PAPER_LIST_SWITCH, pOutput, pPrinterSettings, &listSwitch) &&
                        listSwitch != 0;
  // The application's block is never written: the policies translate a copy.
  LPVOID input = DEVM_BoundedCopy(pInput, nullptr);
  if (input == nullptr) return 0;
  DumpTracedSide(input, TEXT("\nInput DEVMODE(Public)"), TEXT("\nInput DEVMODE(dmFields)"),
           TEXT("\nInput DEVMODE(Private)"), TEXT("Input DEVMODE(Private)"));
  INT result = 0;
  if (!policies || DME_TranslateInput(pContext->policies, input) == DME_OK)
    result = DEVM_MergeFields(pContext, pOutput, input, pPrinterSettings, hPrinter, wCheckMode, policies);
  else
    // Enforced values hold also when the input could not be translated.
    CFG_ApplyOverrides(pContext->overrides, pOutput, pPrinterSettings, CFG_MODE_ENFORCED);
  GlobalFree(input);
  DumpTracedSide(pOutput, TEXT("\nOutput DEVMODE(Public)"), TEXT("\nOutput DEVMODE(dmFields)"),
           TEXT("\nOutput DEVMODE(Private)"), TEXT("Output DEVMODE(Private)"));
  return result;
}
