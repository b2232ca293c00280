// The conflict messages: which template each kind of conflict uses and what
// fills its placeholders.
#include "constraints/conflict_messages.h"

#include <cstring>

#include "constraints/constraint_values.h"
#include "model_db/model_queries.h"

namespace {

// The question of this setting speaks of the settings alone.
constexpr WORD kMsgSeparationQuestionSetting = 1333;
// Conditions on these settings name what a code-5 change replaces.
constexpr WORD kMsgFinishChoice = 267;
constexpr WORD kMsgStapleChoice = 320;
// Only the low four bits of the paper flags pick the message: flags of 0x0021 give kind 1, and the
// higher bits are ignored.
constexpr WORD kMsgPaperKindMask = 0x000F;

// Conflict codes of the messages.
enum : WORD {
  kMsgCodeWarning = 2,
  kMsgCodeQuestion = 3,
  kMsgCodeStopQuestion = 8,
  // Codes 10 and 11 lead to one template and codes 12 and 13 to another; the two codes of a pair
  // give the same text.
  kMsgCodeNotAvailable = 10,
  kMsgCodeNotAvailableToo = 11,
  kMsgCodeRestricted = 12,
  kMsgCodeRestrictedToo = 13,
};

// The name and value texts of the subject, ready-made or made here; the value
// text is empty when none is handed over and no value is proposed.
struct MsgSubjectTexts {
  WCHAR szName[CNF_ITEM_CHARS];
  WCHAR szValue[CNF_ITEM_CHARS];
};

// Cuts a given text to 127 characters plus the terminator instead of failing. The target must hold
// CNF_ITEM_CHARS characters.
void MsgCopySubjectText(LPWSTR pszText, LPCWSTR pszGiven) {
  lstrcpynW(pszText, pszGiven, CNF_ITEM_CHARS);
}

// A ready-made text wins over one made from the setting, for name and value separately, so
// pChanged may be null when the name is handed over. FALSE means that a needed text could not be
// made. A null subject is refused here, and callers that do not test pSubject themselves rely on
// that.
BOOL MsgMakeSubjectTexts(HMODULE hResource, const ConflictContext* pContext, const ConflictSubject* pSubject,
                         const ChoiceUnitMode* pUnits, MsgSubjectTexts* pTexts) {
  // Clearing first leaves szValue as an empty string when the function returns TRUE without a
  // value.
  std::memset(pTexts, 0, sizeof(*pTexts));
  if (pSubject == nullptr) return FALSE;
  const ChangedSetting* changed = pSubject->pChanged;
  if (pSubject->pszName != nullptr) {
    MsgCopySubjectText(pTexts->szName, pSubject->pszName);
  } else if (changed == nullptr || !CNF_FormatItemText(FALSE, hResource, pContext, pTexts->szName,
                                                       changed->wSettingId, nullptr, pUnits)) {
    return FALSE;
  }
  if (pSubject->pszValue != nullptr) {
    MsgCopySubjectText(pTexts->szValue, pSubject->pszValue);
    return TRUE;
  }
  // A missing value is no failure: the caller sees the empty szValue and can choose a template
  // without a value.
  if (changed == nullptr || changed->pValue == nullptr) return TRUE;
  // The proposed value in a whole value word, as a stored value comes: the
  // text is read in the width of the setting's own type.
  const ULONG_PTR word = changed->wValueType == DMA_TYPE_TEXT
                             ? reinterpret_cast<ULONG_PTR>(*static_cast<const LPCWSTR*>(changed->pValue))
                             : CnfNumberOf(changed->wValueType, changed->pValue);
  // The address of the word suits both cases. For a text the word holds the text pointer, so &word
  // is the pointer to a text pointer that CNF_FormatItemText expects. A number sits in the low
  // bytes, so a proposed 5 reads as 5 in one, two or four bytes.
  return CNF_FormatItemText(FALSE, hResource, pContext, pTexts->szValue, changed->wSettingId, &word, pUnits);
}

// The pieces of a message, freed together.
struct MsgPieces {
  // Both pieces start zeroed so that the destructor can run even when Init stopped early;
  // CNF_FreeLines does nothing for an empty record. Do not copy a MsgPieces, since both copies
  // would free the same blocks.
  ConflictLines first{};
  ConflictLines second{};
  ~MsgPieces() {
    CNF_FreeLines(&first);
    CNF_FreeLines(&second);
  }
  // Each piece gets the full message capacity, but the finished message must hold both and the
  // template text. With 1,024 characters, two pieces of 600 each fit here and the message still
  // fails when the template is filled.
  BOOL Init(INT cchCapacity) {
    return CNF_InitLines(&first, cchCapacity) && CNF_InitLines(&second, cchCapacity);
  }
};

// The conflicting lines, an extra text and the detail-bit lines.
BOOL MsgConflictPiece(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                      const ChangedSetting* pChanged, LPCWSTR pszExtra, BOOL fDetails,
                      const ChoiceUnitMode* pUnits, ConflictLines* pLines) {
  // The conflicting lines must come first and go into the same pLines: it remembers the settings
  // listed so far, and CNF_BuildDetailLines leaves those out. In the other order, a setting would
  // appear among the detail lines instead.
  if (!CNF_BuildConflictLines(hResource, pContext, pResult, pChanged, pUnits, pLines)) return FALSE;
  if (pszExtra != nullptr && !CNF_AppendLine(pLines, pszExtra)) return FALSE;
  // Without a request for details, or with no detail bits set, the piece is complete as it stands.
  // pChanged is read only past this test, and the callers have checked it for null before.
  return !fDetails || pResult->wDetailBits == 0 ||
         CNF_BuildDetailLines(hResource, pContext, pResult, pChanged->wSettingId, pUnits, pLines);
}

// The setting lines of a list, then a template with or without the subject.
BOOL MsgSettingListMessage(HMODULE hResource, const ConflictContext* pContext, UINT uTemplate,
                           const MsgSubjectTexts* pTexts, const WORD* pwIds, INT nCount, BOOL fNeedLines,
                           const ChoiceUnitMode* pUnits, INT cchCapacity, LPWSTR* ppszText) {
  MsgPieces pieces;
  if (!pieces.Init(cchCapacity) ||
      !CNF_BuildSettingLines(hResource, pContext, pwIds, nCount, pUnits, &pieces.first))
    return FALSE;
  // With fNeedLines an empty list means there is nothing to say. Without it the template is filled
  // with an empty lines text.
  if (fNeedLines && pieces.first.wLineCount == 0) return FALSE;
  // A null pTexts selects the call with a single argument, so the template must use %1s alone.
  // Otherwise the name, the value and the lines fill %1s, %2s and %3s. The template identifier and
  // pTexts have to be chosen together.
  if (pTexts == nullptr)
    return CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, uTemplate, pieces.first.pszText);
  return CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, uTemplate, pTexts->szName,
                                   pTexts->szValue, pieces.first.pszText);
}

// The database name of the stored value of the first condition on the finish
// or staple choice among the fired forward records; FALSE when there is none
// or it cannot be read.
BOOL MsgStoredChoiceName(const ConflictContext* pContext, const ConflictResult* pResult, LPWSTR pszText) {
  // pContext and its model context must not be null; CNF_BuildCode5Message tests both before
  // calling.
  ModelContext* model = pContext->pModelContext;
  // Records are tried in their fired order, and one without a condition on either setting is
  // passed over. The first that has one decides the result: if its value or name cannot be read,
  // later records are not tried.
  for (WORD r = 0; r < pResult->wForwardCount; ++r) {
    ModelRecord* read = nullptr;
    if (DDD_ReadRecordByIndex(TRUE, model->main, model->companion, DDD_REC_CONSTRAINT, pResult->pwForward[r],
                              &read) != DDD_OK ||
        read == nullptr)
      return FALSE;
    ConstraintRecord record{};
    CNF_ViewConstraintRecord(reinterpret_cast<DddConstraintRecord*>(read), pResult->pwForward[r], &record);
    // 0 stands for "not found", which works because neither setting sought is 0. The loop stops at
    // the first match, so conditions on 12, 320 and 267 give 320.
    WORD found = 0;
    for (WORD c = 0; c < record.wConditionCount && found == 0; ++c) {
      const WORD id = record.pConditions[c].wSecond;
      if (id == kMsgFinishChoice || id == kMsgStapleChoice) found = id;
    }
    // The setting identifier has been copied to found by now, and nothing below uses the record,
    // so it can be released before the branch and is not held on either path.
    DDD_ReleaseRecord(read);
    if (found == 0) continue;
    WORD type = 0;
    ULONG_PTR stored = 0;
    if (CnfReadStored(pContext, found, &type, &stored) != DMA_OK) return FALSE;
    const DWORD value = CnfNumberOf(type, &stored);
    LPWSTR name = nullptr;
    const BOOL named = DDD_GetItemValueName(model->main, model->companion, found, &value, &name) == DDD_OK &&
                       name != nullptr;
    if (named) lstrcpynW(pszText, name, CNF_ITEM_CHARS);
    // The name is copied out before its memory is given back. This also runs when the lookup
    // failed, so the pointer may be null here.
    DDD_FreeMemory(name);
    return named;
  }
  return FALSE;
}

// Clears the caller's pointer before anything can fail. The builders call it as the first operand
// of their first test, so even a refusal of null arguments leaves *ppszText null.
BOOL MsgStartText(LPWSTR* ppszText) {
  if (ppszText == nullptr) return FALSE;
  *ppszText = nullptr;
  return TRUE;
}

}  // namespace

BOOL CNF_BuildConflictMessage(HMODULE hResource, const ConflictContext* pContext,
                              const ConflictResult* pResult, WORD wCode, const ConflictSubject* pSubject,
                              LPCWSTR pszExtra, LPCWSTR pszQuestionExtra, const ChoiceUnitMode* pUnits,
                              INT cchCapacity, LPWSTR* ppszText) {
  if (!MsgStartText(ppszText) || pResult == nullptr || pSubject == nullptr || pSubject->pChanged == nullptr)
    return FALSE;
  const BOOL question = wCode == kMsgCodeQuestion || wCode == kMsgCodeStopQuestion;
  // Other codes are refused before any memory is taken.
  if (!question && wCode != kMsgCodeWarning) return FALSE;
  const ChangedSetting* changed = pSubject->pChanged;
  MsgPieces pieces;
  if (!pieces.Init(cchCapacity) ||
      !MsgConflictPiece(hResource, pContext, pResult, changed, pszExtra, TRUE, pUnits, &pieces.first))
    return FALSE;
  // The second piece is filled for questions only; a warning ignores pszQuestionExtra. An empty
  // list of changes does not stop the question.
  if (question) {
    if (!CNF_BuildChangeLines(hResource, pContext, pResult, FALSE, pUnits, &pieces.second)) return FALSE;
    if (pszQuestionExtra != nullptr && !CNF_AppendLine(&pieces.second, pszQuestionExtra)) return FALSE;
    // This return comes before the subject's texts are made, so the question for this setting does
    // not depend on its name being readable. A warning for the same setting takes the ordinary
    // path below.
    if (changed->wSettingId == kMsgSeparationQuestionSetting)
      return CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, CNF_IDS_QUESTION_1333,
                                       pieces.first.pszText, pieces.second.pszText);
  }
  MsgSubjectTexts texts;
  if (!MsgMakeSubjectTexts(hResource, pContext, pSubject, pUnits, &texts)) return FALSE;
  // An empty value text handed over by the caller counts as no value, just like a missing
  // proposal. Together with the kind of message this selects one of four templates: 701 or 724 for
  // a warning, 705 or 725 for a question.
  const BOOL hasValue = texts.szValue[0] != 0;
  if (!question)
    return hasValue ? CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, CNF_IDS_WARNING_VALUE,
                                                texts.szName, texts.szValue, pieces.first.pszText)
                    : CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, CNF_IDS_WARNING_NO_VALUE,
                                                texts.szName, pieces.first.pszText);
  return hasValue ? CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, CNF_IDS_QUESTION_VALUE,
                                              texts.szName, texts.szValue, pieces.first.pszText,
                                              pieces.second.pszText)
                  : CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, CNF_IDS_QUESTION_NO_VALUE,
                                              texts.szName, pieces.first.pszText, pieces.second.pszText);
}

BOOL CNF_BuildCode5Message(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                           const ConflictSubject* pSubject, const ChoiceUnitMode* pUnits, INT cchCapacity,
                           LPWSTR* ppszText) {
  if (!MsgStartText(ppszText) || pContext == nullptr || pContext->pModelContext == nullptr ||
      pResult == nullptr)
    return FALSE;
  WCHAR stored[CNF_ITEM_CHARS] = {};
  // The stored choice is looked up first because the message cannot be made without it; on failure
  // no pieces have been allocated yet.
  if (!MsgStoredChoiceName(pContext, pResult, stored)) return FALSE;
  MsgPieces pieces;
  MsgSubjectTexts texts;
  if (!pieces.Init(cchCapacity) ||
      !CNF_BuildChangeLines(hResource, pContext, pResult, FALSE, pUnits, &pieces.first) ||
      !MsgMakeSubjectTexts(hResource, pContext, pSubject, pUnits, &texts))
    return FALSE;
  // There is no separate template for a missing value here: an empty szValue is passed on in its
  // place, which keeps the stored name at %3s and the change lines at %4s.
  return CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, CNF_IDS_STORED_VALUE, texts.szName,
                                   texts.szValue, stored, pieces.first.pszText);
}

BOOL CNF_BuildCodeWarning(HMODULE hResource, const ConflictContext* pContext, WORD wCode,
                          const ConflictSubject* pSubject, const ChoiceUnitMode* pUnits, INT cchCapacity,
                          LPWSTR* ppszText) {
  if (!MsgStartText(ppszText)) return FALSE;
  UINT templateId = 0;
  if (wCode == kMsgCodeNotAvailable || wCode == kMsgCodeNotAvailableToo) {
    templateId = CNF_IDS_NOT_AVAILABLE;
  } else if (wCode == kMsgCodeRestricted || wCode == kMsgCodeRestrictedToo) {
    templateId = CNF_IDS_RESTRICTED;
  } else {
    // A code without a template ends here, with *ppszText already null.
    return FALSE;
  }
  MsgSubjectTexts texts;
  if (!MsgMakeSubjectTexts(hResource, pContext, pSubject, pUnits, &texts)) return FALSE;
  return CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, templateId, texts.szName, texts.szValue);
}

BOOL CNF_BuildCode7Message(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                           const ConflictSubject* pSubject, const ChoiceUnitMode* pUnits, INT cchCapacity,
                           LPWSTR* ppszText) {
  if (!MsgStartText(ppszText) || pResult == nullptr || pSubject == nullptr || pSubject->pChanged == nullptr)
    return FALSE;
  MsgPieces pieces;
  MsgSubjectTexts texts;
  // Detail lines are switched off for this message, so detail bits in the result add no settings
  // of their own to the list.
  if (!pieces.Init(cchCapacity) ||
      !MsgConflictPiece(hResource, pContext, pResult, pSubject->pChanged, nullptr, FALSE, pUnits,
                        &pieces.first) ||
      !MsgMakeSubjectTexts(hResource, pContext, pSubject, pUnits, &texts))
    return FALSE;
  return CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, CNF_IDS_CODE7, texts.szName,
                                   pieces.first.pszText);
}

BOOL CNF_BuildNoticeMessage(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                            const ChoiceUnitMode* pUnits, INT cchCapacity, LPWSTR* ppszText) {
  if (!MsgStartText(ppszText)) return FALSE;
  MsgPieces pieces;
  // TRUE limits the lines to records of code 9. When none of them yields a line, the message is
  // withheld instead of showing an empty notice.
  if (!pieces.Init(cchCapacity) ||
      !CNF_BuildChangeLines(hResource, pContext, pResult, TRUE, pUnits, &pieces.first) ||
      pieces.first.wLineCount == 0)
    return FALSE;
  return CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, CNF_IDS_NOTICE, pieces.first.pszText);
}

BOOL CNF_BuildGroupMessage(HMODULE hResource, const ConflictContext* pContext, const WORD* pwIds, INT nCount,
                           const ChoiceUnitMode* pUnits, INT cchCapacity, LPWSTR* ppszText) {
  if (!MsgStartText(ppszText)) return FALSE;
  // The TRUE asks for at least one line, so a list whose settings are all left out gives FALSE.
  // nCount may be CNF_ZERO_TERMINATED.
  return MsgSettingListMessage(hResource, pContext, CNF_IDS_GROUP, nullptr, pwIds, nCount, TRUE, pUnits,
                               cchCapacity, ppszText);
}

BOOL CNF_BuildPaperMessage(HMODULE hResource, const ConflictContext* pContext, WORD wFlags,
                           const ConflictSubject* pSubject, const WORD* pwIds, INT nCount,
                           const ChoiceUnitMode* pUnits, INT cchCapacity, LPWSTR* ppszText) {
  if (!MsgStartText(ppszText)) return FALSE;
  // The kind is the index, so the order of the entries matters: kind 0 is template 716 and kind 3
  // is template 713.
  static constexpr UINT kTemplates[] = {CNF_IDS_PAPER_KIND0, CNF_IDS_PAPER_KIND1, CNF_IDS_PAPER_KIND2,
                                        CNF_IDS_PAPER_KIND3};
  const WORD kind = wFlags & kMsgPaperKindMask;
  // The mask lets values up to 15 through while the table has four entries; kinds 4 to 15 are
  // refused before the table is read.
  if (kind >= sizeof(kTemplates) / sizeof(kTemplates[0])) return FALSE;
  // Kinds 2 and 3 speak of the paper alone.
  if (kind >= 2)
    return MsgSettingListMessage(hResource, pContext, kTemplates[kind], nullptr, pwIds, nCount, FALSE, pUnits,
                                 cchCapacity, ppszText);
  // The subject is needed for kinds 0 and 1 alone, so a null pSubject fails here but is accepted
  // for kinds 2 and 3.
  MsgSubjectTexts texts;
  if (!MsgMakeSubjectTexts(hResource, pContext, pSubject, pUnits, &texts)) return FALSE;
  return MsgSettingListMessage(hResource, pContext, kTemplates[kind], &texts, pwIds, nCount, FALSE, pUnits,
                               cchCapacity, ppszText);
}

BOOL CNF_BuildListMessage(HMODULE hResource, const ConflictContext* pContext, INT nTemplateId,
                          const WORD* pwIds, INT nCount, const ChoiceUnitMode* pUnits, INT cchCapacity,
                          LPWSTR* ppszText) {
  if (!MsgStartText(ppszText)) return FALSE;
  // CNF_LINES_ONLY is negative and must be singled out before the sign test, which refuses 0 and
  // the other negative values.
  if (nTemplateId != CNF_LINES_ONLY)
    return nTemplateId > 0 &&
           MsgSettingListMessage(hResource, pContext, static_cast<UINT>(nTemplateId), nullptr, pwIds, nCount,
                                 TRUE, pUnits, cchCapacity, ppszText);
  // A bare ConflictLines is used instead of MsgPieces, whose destructor would free the very block
  // that is handed to the caller on success.
  ConflictLines lines{};
  if (!CNF_InitLines(&lines, cchCapacity)) return FALSE;
  if (CNF_BuildSettingLines(hResource, pContext, pwIds, nCount, pUnits, &lines) && lines.wLineCount != 0) {
    // The lines' block has the message's capacity: it is the text itself.
    *ppszText = lines.pszText;
    return TRUE;
  }
  // Reached when the lines could not be built or none came out; the block still belongs to this
  // function then. After the successful return above, the caller owns it and frees it with
  // GlobalFree.
  CNF_FreeLines(&lines);
  return FALSE;
}

BOOL CNF_BuildRangeMessage(HMODULE hResource, const ConflictContext* pContext, WORD wSettingId,
                           LPCWSTR pszName, INT nDivisor, BOOL fWhole, WORD wValueType, INT nLower,
                           INT nUpper, INT cchCapacity, LPWSTR* ppszText) {
  if (!MsgStartText(ppszText)) return FALSE;
  WCHAR name[CNF_ITEM_CHARS] = {};
  if (pszName != nullptr) {
    lstrcpynW(name, pszName, CNF_ITEM_CHARS);
  } else if (!CNF_FormatItemText(FALSE, hResource, pContext, name, wSettingId, nullptr, nullptr)) {
    return FALSE;
  }
  WCHAR lower[CNF_ITEM_CHARS] = {}, upper[CNF_ITEM_CHARS] = {};
  // The limits are passed by address and read in the width of wValueType, so it must be a number
  // type: type 6 would take the address as that of a text pointer. With nDivisor 10 and fWhole
  // FALSE, a limit of 2100 shows as 210 with one decimal.
  if (!CNF_FormatNumber(fWhole, lower, nDivisor, wValueType, &nLower) ||
      !CNF_FormatNumber(fWhole, upper, nDivisor, wValueType, &nUpper))
    return FALSE;
  return CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, CNF_IDS_RANGE_WARNING, name, lower,
                                   upper);
}

BOOL CNF_FormatItemSetting(LPWSTR* ppszText, HMODULE hResource, const ConflictContext* pContext,
                           WORD wSettingId, const ChoiceUnitMode* pUnits) {
  if (!MsgStartText(ppszText) || pContext == nullptr) return FALSE;
  WCHAR name[CNF_ITEM_CHARS] = {}, value[CNF_ITEM_CHARS] = {};
  WORD type = 0;
  ULONG_PTR stored = 0;
  // The order of the tests matters: CnfReadStored must fill stored before its address goes to the
  // second CNF_FormatItemText. The null value in the first call asks for the name, the address in
  // the last for the value text.
  if (!CNF_FormatItemText(FALSE, hResource, pContext, name, wSettingId, nullptr, pUnits) ||
      CnfReadStored(pContext, wSettingId, &type, &stored) != DMA_OK ||
      !CNF_FormatItemText(FALSE, hResource, pContext, value, wSettingId, &stored, pUnits))
    return FALSE;
  return CNF_FormatResourceMessage(hResource, ppszText, CNF_MESSAGE_CHARS, CNF_IDS_ITEM_SETTING, name, value);
}
