// The modal boxes of conflict handling: each builds its text from the
// conflict-message builders in the sheet's unit mode and shows it owned by the
// page's window, captioned with template 265.
#include "constraints/conflict_resolution.h"
#include "constraints/page_services.h"
#include "module_paths.h"

namespace {

// With OK as its only button, the box also returns IDOK when closed by Esc, so a nonzero answer
// just means that it was shown.
constexpr UINT kWarningStyle = MB_ICONWARNING | MB_OK;
constexpr UINT kQuestionStyle = MB_ICONINFORMATION | MB_OKCANCEL;
constexpr INT kCaptionChars = 128;

// Builds a text with the sheet's unit mode and shows it. Answers the box's
// button, or 0 when no box could be shown (no state, no unit mode, no text).
template <typename Build>
int ShowBuiltBox(HWND hWnd, UINT uStyle, Build build) {
  // Units come first because the builders format their values with them; without a unit mode no
  // text is built and the answer is 0.
  ChoiceUnitMode units{};
  if (!CNF_GetWindowUnitMode(hWnd, &units)) return 0;
  const HMODULE resources = UTIL_GetResourceModule();
  LPWSTR text = nullptr;
  // The order matters: build runs only with a resource module, and text is tested only after build
  // had its chance to set it. A build that succeeds without a text also counts as nothing shown.
  if (resources == nullptr || !build(resources, &units, &text) || text == nullptr) {
    // A builder may fail after allocating, so a text left behind is released here. On every path
    // this function owns the text, and callers never see it.
    if (text != nullptr) GlobalFree(text);
    return 0;
  }
  // Zeroed so that a failed string load leaves an empty caption instead of stray characters.
  WCHAR caption[kCaptionChars] = {};
  LoadStringW(resources, CNF_IDS_CAPTION, caption, kCaptionChars);
  // Blocks until the user answers, so the text must stay allocated until after this call.
  // MessageBoxW itself returns 0 on failure, which merges with the not-shown answer.
  const int answer = MessageBoxW(hWnd, text, caption, uStyle);
  GlobalFree(text);
  return answer;
}

// For boxes with nothing to decide: any button counts, and only 0 means that the user saw no
// message.
WORD WarningAnswer(int nButton) {
  return nButton != 0 ? CNF_BOX_OK : CNF_BOX_NOT_SHOWN;
}
WORD QuestionAnswer(int nButton) {
  // IDCANCEL (2) and 0 (no box) both become CNF_BOX_NOT_SHOWN, so a caller that must tell them
  // apart needs the raw button, as CNF_AskGroupChange does.
  return nButton == IDOK ? CNF_BOX_OK : CNF_BOX_NOT_SHOWN;
}

// Borrows pChanged without copying it. The callers keep the subject in a local that their lambda
// captures by reference, which holds because ShowBuiltBox runs the lambda before it returns.
ConflictSubject SubjectOf(const ChangedSetting* pChanged) {
  return ConflictSubject{pChanged, nullptr, nullptr};
}

}  // namespace

WORD CNF_ShowCode2Warning(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult,
                          const ChangedSetting* pChanged, LPCWSTR pszExtra) {
  const ConflictSubject subject = SubjectOf(pChanged);
  return WarningAnswer(
      ShowBuiltBox(hWnd, kWarningStyle, [&](HMODULE res, const ChoiceUnitMode* units, LPWSTR* text) {
        // The code is fixed at 2 whatever pResult holds, and there is no question text because the
        // box offers only OK.
        return CNF_BuildConflictMessage(res, pContext, pResult, 2, &subject, pszExtra, nullptr, units, 0,
                                        text);
      }));
}

WORD CNF_AskConflictQuestion(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult,
                             WORD wCode, const ChangedSetting* pChanged, LPCWSTR pszExtra,
                             LPCWSTR pszQuestionExtra) {
  const ConflictSubject subject = SubjectOf(pChanged);
  return QuestionAnswer(
      ShowBuiltBox(hWnd, kQuestionStyle, [&](HMODULE res, const ChoiceUnitMode* units, LPWSTR* text) {
        return CNF_BuildConflictMessage(res, pContext, pResult, wCode, &subject, pszExtra, pszQuestionExtra,
                                        units, 0, text);
      }));
}

WORD CNF_ShowCodeWarning(HWND hWnd, const ConflictContext* pContext, WORD wCode,
                         const ChangedSetting* pChanged) {
  const ConflictSubject subject = SubjectOf(pChanged);
  return WarningAnswer(
      ShowBuiltBox(hWnd, kWarningStyle, [&](HMODULE res, const ChoiceUnitMode* units, LPWSTR* text) {
        return CNF_BuildCodeWarning(res, pContext, wCode, &subject, units, 0, text);
      }));
}

WORD CNF_AskCode5Question(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult,
                          const ChangedSetting* pChanged) {
  const ConflictSubject subject = SubjectOf(pChanged);
  return QuestionAnswer(
      ShowBuiltBox(hWnd, kQuestionStyle, [&](HMODULE res, const ChoiceUnitMode* units, LPWSTR* text) {
        return CNF_BuildCode5Message(res, pContext, pResult, &subject, units, 0, text);
      }));
}

WORD CNF_ShowCode7Warning(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult,
                          const ChangedSetting* pChanged) {
  const ConflictSubject subject = SubjectOf(pChanged);
  return WarningAnswer(
      ShowBuiltBox(hWnd, kWarningStyle, [&](HMODULE res, const ChoiceUnitMode* units, LPWSTR* text) {
        return CNF_BuildCode7Message(res, pContext, pResult, &subject, units, 0, text);
      }));
}

// Works in two passes: the setting lines are first built only to see whether there are any, then
// the message is built and shown. Both passes must get the same ids and count, or the emptiness
// test would not match the text.
WORD CNF_AskGroupChange(HWND hWnd, const ConflictContext* pContext, const WORD* pwIds, INT nCount) {
  if (pContext == nullptr || pwIds == nullptr) return CNF_FAILED;
  ChoiceUnitMode units{};
  if (!CNF_GetWindowUnitMode(hWnd, &units)) return CNF_FAILED;
  const HMODULE resources = UTIL_GetResourceModule();
  if (resources == nullptr) return CNF_FAILED;
  // No lines to show: nothing to ask.
  ConflictLines lines{};
  if (!CNF_InitLines(&lines, 0)) return CNF_FAILED;
  const BOOL listed = CNF_BuildSettingLines(resources, pContext, pwIds, nCount, &units, &lines);
  // Read before CNF_FreeLines releases the list; freeing ahead of both early returns keeps either
  // of them from leaking it.
  const BOOL empty = lines.wLineCount == 0;
  CNF_FreeLines(&lines);
  if (!listed) return CNF_FAILED;
  if (empty) return CNF_GO_ON;
  const int answer =
      ShowBuiltBox(hWnd, kQuestionStyle, [&](HMODULE res, const ChoiceUnitMode* u, LPWSTR* text) {
        return CNF_BuildGroupMessage(res, pContext, pwIds, nCount, u, 0, text);
      });
  // Uses the raw button to keep failure apart from refusal: 0 gives CNF_FAILED (1), IDOK gives
  // CNF_GO_ON (0), and IDCANCEL gives CNF_GROUP_CANCELLED (8).
  if (answer == 0) return CNF_FAILED;
  return answer == IDOK ? CNF_GO_ON : CNF_GROUP_CANCELLED;
}

WORD CNF_AskPaperQuestion(HWND hWnd, const ConflictContext* pContext, WORD wFlags,
                          const ChangedSetting* pChanged, const WORD* pwIds, INT nCount) {
  const ConflictSubject subject = SubjectOf(pChanged);
  // Only this bit picks the box style: 0x11 gives a warning with OK alone, 0x01 a question with OK
  // and Cancel. The full flags still go to the message builder.
  const BOOL warning = (wFlags & 0x10) != 0;
  const int answer = ShowBuiltBox(hWnd, warning ? kWarningStyle : kQuestionStyle,
                                  [&](HMODULE res, const ChoiceUnitMode* units, LPWSTR* text) {
                                    return CNF_BuildPaperMessage(res, pContext, wFlags, &subject, pwIds,
                                                                 nCount, units, 0, text);
                                  });
  // Fits both styles, since a warning box can only return IDOK or 0.
  return QuestionAnswer(answer);
}

WORD CNF_ShowNotice(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult) {
  return WarningAnswer(
      ShowBuiltBox(hWnd, kWarningStyle, [&](HMODULE res, const ChoiceUnitMode* units, LPWSTR* text) {
        return CNF_BuildNoticeMessage(res, pContext, pResult, units, 0, text);
      }));
}

WORD CNF_ShowConflictWarning(HWND hWnd, const ConflictContext* pContext, INT nDivisor, BOOL fWhole,
                             WORD wSettingId, LPCWSTR pszName, WORD wValueType, INT nLower, INT nUpper) {
  return WarningAnswer(
      ShowBuiltBox(hWnd, kWarningStyle, [&](HMODULE res, const ChoiceUnitMode*, LPWSTR* text) {
        return CNF_BuildRangeMessage(res, pContext, wSettingId, pszName, nDivisor, fWhole, wValueType, nLower,
                                     nUpper, 0, text);
      }));
}
