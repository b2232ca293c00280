// The action the pages take for a conflict code, the notice of code-9
// records and the question before a group of settings changes.
#include "constraints/conflict_resolution.h"
#include "utilities.h"

namespace {

// Models that revert a code-2 conflict without telling the user.
constexpr DWORD kFeatureSilentRevert = 0xFFFF0030;  // bit 48

}  // namespace

// Only gives a verdict and writes no setting; the caller carries out the accept, revert or stop.
// Codes without a case, such as 1 or 6, end as CNF_FAILED without a box.
WORD CNF_ApplyRuleAction(HWND hWnd, const ConflictContext* pContext, const ChangedSetting* pChanged,
                         LPCWSTR pszExtra, LPCWSTR pszQuestionExtra, const ConflictResult* pResult) {
  if (pContext == nullptr || pChanged == nullptr || pResult == nullptr) return CNF_FAILED;
  const WORD code = pResult->wConflictCode;
  switch (code) {
    case 0:
    case 4:
    case 9:
      return CNF_ACCEPT;
    case 2: {
      const ModelContext* model = pContext->pModelContext;
      // A missing model or main part counts as not silent, so the user is still told. The null
      // tests must stay ahead of the capability lookup.
      const BOOL silent =
          model != nullptr && model->main != nullptr && DDD_HasCapability(model->main, kFeatureSilentRevert);
      // The box's answer is dropped: the change is reverted even when no warning could be shown.
      if (!silent) CNF_ShowCode2Warning(hWnd, pContext, pResult, pChanged, pszExtra);
      return CNF_REVERT;
    }
    case 3:
      // Only OK accepts. Cancel and a box that could not be shown both come back as
      // CNF_BOX_NOT_SHOWN, so an unanswered conflict reverts.
      return CNF_AskConflictQuestion(hWnd, pContext, pResult, code, pChanged, pszExtra, pszQuestionExtra) ==
                     CNF_BOX_OK
                 ? CNF_ACCEPT
                 : CNF_REVERT;
    case 5:
      return CNF_AskCode5Question(hWnd, pContext, pResult, pChanged) == CNF_BOX_OK ? CNF_ACCEPT : CNF_REVERT;
    case 7:
      CNF_ShowCode7Warning(hWnd, pContext, pResult, pChanged);
      return CNF_STOP;
    case 8:
      // Asks the same question as code 3, but a refusal answers CNF_STOP (10) instead of
      // CNF_REVERT (3).
      return CNF_AskConflictQuestion(hWnd, pContext, pResult, code, pChanged, pszExtra, pszQuestionExtra) ==
                     CNF_BOX_OK
                 ? CNF_ACCEPT
                 : CNF_STOP;
    case 10:
    case 11:
    case 12:
    case 13:
      CNF_ShowCodeWarning(hWnd, pContext, code, pChanged);
      return CNF_REVERT;
    default:
      return CNF_FAILED;
  }
}

WORD CNF_ShowRuleNotice(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult) {
  // The result is ignored, so CNF_NOTICE_SHOWN does not prove that a box appeared.
  CNF_ShowNotice(hWnd, pContext, pResult);
  return CNF_NOTICE_SHOWN;
}

WORD CNF_ConfirmGroupChange(HWND hWnd, ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings,
                            const WORD* pwIds, INT nCount) {
  if (pModelContext == nullptr || pSettings == nullptr || pPrinterSettings == nullptr || pwIds == nullptr ||
      nCount == 0)
    return CNF_FAILED;
  // The context may live on the stack because the box is modal and the call returns only after it
  // closes.
  const ConflictContext context{pModelContext, pSettings, pPrinterSettings};
  return CNF_AskGroupChange(hWnd, &context, pwIds, nCount);
}
