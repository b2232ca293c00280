// What the property pages do with a conflict the engine found: the action for
// each conflict code (modal warnings and OK/Cancel questions owned by the
// page's window), the checks the pages run per control beside the engine,
// the dependent changes a watermark or job setting proposes, the layout-fit
// rule on paper, scale and tiling, and the pass that makes the settings
// consistent as a whole when a sheet applies.
//
// Nothing here writes a setting except the apply-time pass: the pages apply
// the changes a user accepted.
#pragma once

#include <windows.h>

#include <cstddef>

#include "constraints/conflict_messages.h"
#include "constraints/constraint_engine.h"

// ---- answers -------------------------------------------------------------------

enum : WORD {
  CNF_GO_ON = 0,
  CNF_FAILED = 1,
  CNF_OUT_OF_MEMORY = 2,
  CNF_REVERT = 3,
  CNF_NOTICE_SHOWN = 4,
  CNF_GROUP_CANCELLED = 8,
  CNF_ACCEPT = 9,
  CNF_STOP = 10,
  CNF_MESSAGE_DUE = 11,
  CNF_PAPER_FITS = 12,
  CNF_LAYOUT_TOO_LARGE = 13,
  CNF_LAYOUT_TOO_SMALL = 14,
};

// Answers of the box operations.
enum : WORD {
  CNF_BOX_OK = 0,
  CNF_BOX_NOT_SHOWN = 1,  // no state, no unit mode, no text; a question: Cancel
};

// Templates of the numeric-range messages the pages fill.
enum : UINT {
  CNF_IDS_RANGE_WHOLE = 300,
  CNF_IDS_RANGE_PLAIN = 301,
};

// ---- the per-control range record -------------------------------------------------

// Check flags of a NumericRangeInfo.
enum : WORD {
  CNF_RANGE_SCALE = 0x0001,  // database limits to display form (CTL_ScaleItemValue)
  CNF_RANGE_INCH = 0x0002,   // to hundredths of an inch when the conversion mode is 1
  CNF_RANGE_FIXED = 0x0004,  // the fixed ranges instead of the database
};

// The page engine's record of one numeric control, filled by the range check.
struct NumericRangeInfo {
  WCHAR szMessage[128];  // template 300 or 301 for a fixed range; empty otherwise
  INT nLower;            // in display units
  INT nUpper;
  WORD wValueType;  // shows the limits
  DWORD fWhole;     // 1: limits shown whole
  WORD wDivisor;    // limits shown divided by it
  WORD wCheckFlags;
  DWORD dwConversionMode;
  DWORD dwDecimals;  // decimals of the database limits
};
static_assert(offsetof(NumericRangeInfo, nLower) == 256);
static_assert(offsetof(NumericRangeInfo, wValueType) == 264);
static_assert(offsetof(NumericRangeInfo, fWhole) == 268);
static_assert(offsetof(NumericRangeInfo, wDivisor) == 272);
static_assert(offsetof(NumericRangeInfo, wCheckFlags) == 274);
static_assert(offsetof(NumericRangeInfo, dwConversionMode) == 276);
static_assert(offsetof(NumericRangeInfo, dwDecimals) == 280);

// ---- dependent changes ---------------------------------------------------------------

// One change of a proposal. A text value (type 6) is held as a pointer to the
// text, owned by the proposal.
struct DependentChange {
  WORD wSettingId;
  WORD wValueType;
  WORD wValueSize;
  union {
    DWORD dwValue;
    LPWSTR pszValue;
  } value;
};

// The changes a setting drags along, with the texts of the state before and
// after them (GlobalAlloc). Empty (all zero) when none is needed.
struct DependentChangeProposal {
  LPWSTR pszCurrent;
  LPWSTR pszNew;
  WORD wChangeCount;
  DependentChange* pChanges;  // GlobalAlloc
};

// Frees everything a proposal holds and empties it.
void CNF_FreeDependentProposal(DependentChangeProposal* pProposal);

// ---- boxes ------------------------------------------------------------------------------
// Each box is modal and owned by hWnd; it needs the window's SheetState and unit
// mode. Caption: template 265. The text is freed after the box closes.

WORD CNF_ShowCode2Warning(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult,
                          const ChangedSetting* pChanged, LPCWSTR pszExtra);
WORD CNF_AskConflictQuestion(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult,
                             WORD wCode, const ChangedSetting* pChanged, LPCWSTR pszExtra,
                             LPCWSTR pszQuestionExtra);
WORD CNF_ShowCodeWarning(HWND hWnd, const ConflictContext* pContext, WORD wCode,
                         const ChangedSetting* pChanged);
WORD CNF_AskCode5Question(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult,
                          const ChangedSetting* pChanged);
WORD CNF_ShowCode7Warning(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult,
                          const ChangedSetting* pChanged);
// 0 OK or nothing to ask (no lines), 8 Cancel, 1 failure.
WORD CNF_AskGroupChange(HWND hWnd, const ConflictContext* pContext, const WORD* pwIds, INT nCount);
// A warning when wFlags has 0x10, else a question.
WORD CNF_AskPaperQuestion(HWND hWnd, const ConflictContext* pContext, WORD wFlags,
                          const ChangedSetting* pChanged, const WORD* pwIds, INT nCount);
WORD CNF_ShowNotice(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult);
// The range warning (700) of wSettingId (or pszName) with the limits shown
// divided by nDivisor.
WORD CNF_ShowConflictWarning(HWND hWnd, const ConflictContext* pContext, INT nDivisor, BOOL fWhole,
                             WORD wSettingId, LPCWSTR pszName, WORD wValueType, INT nLower, INT nUpper);

// ---- actions -------------------------------------------------------------------------

// The action for the result's conflict code: 9 accept, 3 revert, 10 stop, 1
// failure. pszExtra and pszQuestionExtra join the conflicting and change
// lines of a message.
WORD CNF_ApplyRuleAction(HWND hWnd, const ConflictContext* pContext, const ChangedSetting* pChanged,
                         LPCWSTR pszExtra, LPCWSTR pszQuestionExtra, const ConflictResult* pResult);

// Shows the notice of the fired code-9 records, if any; answers 4.
WORD CNF_ShowRuleNotice(HWND hWnd, const ConflictContext* pContext, const ConflictResult* pResult);

// Asks before a group of settings changes: 0 go on, 8 cancelled, 1 failure or
// a missing argument (a count of 0 included).
WORD CNF_ConfirmGroupChange(HWND hWnd, ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings,
                            const WORD* pwIds, INT nCount);

// ---- control checks ---------------------------------------------------------------------

// The check of a control by its flags word; *pwAction (set to 1 first) says
// which message is due when the answer is 11.
WORD CNF_EvaluateRuleFlags(HANDLE hPrinter, const ConflictContext* pContext, const ChangedSetting* pChanged,
                           const ConflictResult* pResult, WORD wControlFlags, WORD* pwAction,
                           NumericRangeInfo* pRange);

// 9 in range, 11 out of range (limits in pRange, *pwAction 2), 3 no proposed
// value, 1 error.
WORD CNF_CheckNumericRange(const ConflictContext* pContext, const ChangedSetting* pChanged,
                           const ConflictResult* pResult, WORD* pwAction, NumericRangeInfo* pRange);

// The watermark count: 9, 3 room for another, 11 full (*pwAction 3), 1.
WORD CNF_CheckStampCountRule(HANDLE hPrinter, const ConflictContext* pContext, const ChangedSetting* pChanged,
                             const ConflictResult* pResult, WORD* pwAction);

// 0 done (*pProposal holds changes when needed, else is empty), 1 a setting
// without proposals or a read failure, 2 out of memory (nothing kept).
WORD CNF_BuildDependentItemMessage(HANDLE hPrinter, const ConflictContext* pContext,
                                   const ChangedSetting* pChanged, DependentChangeProposal* pProposal);

// ---- layout and paper size -------------------------------------------------------------

// The printable width and length of a paper code in tenths of a millimetre:
// a user code's size less the paper record's adjustments, kept within its
// bounds; another code's minimum pair. TRUE when found.
BOOL CNF_GetPrintableSize(const ConflictContext* pContext, WORD wPaperCode, DWORD* pdwWidth,
                          DWORD* pdwLength);

// Whether the tiles, scale and papers fit: 0 fits, 13 too large, 14 too small,
// 1 error. For 13 and 14 *ppwIds is a new zero-terminated list (GlobalFree) of
// the settings involved, the changed one left out.
WORD CNF_CheckLayoutFit(const ConflictContext* pContext, const ChangedSetting* pChanged, WORD** ppwIds);

// The layout fit of a change with a warning when it does not fit: 9 accepted
// after the box, 3 no box could be shown, 1 error.
WORD CNF_CheckPaperSizeRule(HWND hWnd, const ConflictContext* pContext, const ChangedSetting* pChanged);

// The layout fit of the stored settings as a text: 12 fits, 11 a new text of
// at most 511 characters in a 1,024-byte block (GlobalFree), 1 error.
WORD CNF_BuildPaperSizeMessage(HMODULE hResource, HANDLE hPrinter, ModelContext* pModelContext,
                               LPVOID pSettings, LPVOID pPrinterSettings, const ChoiceUnitMode* pUnits,
                               LPWSTR* ppszText);

// ---- apply-time pass ---------------------------------------------------------------------

// One range of setting identifiers of an apply-time range table; a table ends
// with (0, 0).
struct SettingRange {
  WORD wFirst;
  WORD wLast;
};

// The changed list of the apply-time pass: CNF_CHANGED_INLINE inline entries.
struct ChangedIdList {
  WORD wCount;
  WORD awInline[CNF_CHANGED_INLINE];
  WORD* pwIds;
};
void CNF_InitChangedList(ChangedIdList* pList);
void CNF_FreeChangedList(ChangedIdList* pList);

// The final pass of a sheet's Apply: 3 nothing to report, 4 settings changed
// (*ppszText lists them; GlobalFree), 1 error, 0 when the job-type or
// setting-266 step ended it.
WORD CNF_CheckOnApply(WORD wFlags, HMODULE hResource, HANDLE hPrinter, ModelContext* pModelContext,
                      LPVOID pSettings, LPVOID pPrinterSettings, INT nTemplateId,
                      const ChoiceUnitMode* pUnits, LPWSTR* ppszText);

// Settings 267, 320 and 341 from their position settings (325, 326, 344)
// and the stored orientation and finishing edge; the rewritten ones join
// pList. 0, or 1 on a read or write failure.
WORD CNF_RecomputeFinishing(const ConflictContext* pContext, ChangedIdList* pList);

// Makes setting 8 a paper the model knows. 0 or 1.
WORD CNF_CheckPaperOnApply(WORD wFlags, HANDLE hPrinter, const ConflictContext* pContext,
                           ChangedIdList* pChanged);

// Setting 8 from its spooler form: 0 kept or written, 1 error, 2 no paper.
WORD CNF_ResolvePaperFromForm(HANDLE hPrinter, const ConflictContext* pContext);

// Applies the change lists of the records that fire for the settings of
// pRanges, then recomputes the finishing positions. 0 or 1.
WORD CNF_ApplyRangeRules(HANDLE hPrinter, const ConflictContext* pContext, ChangedIdList* pChanged,
                         const SettingRange* pRanges);

// The finishing state setting 266 follows.
struct FinishingState {
  DWORD adwValue[21];  // f0..f20; the unused ones stay 0
};

// Aligns setting 266 with the finisher: 1 done or not needed, 0 failure.
WORD CNF_CheckCustomPaperRule(ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings);
WORD CNF_AlignSetting266(const ConflictContext* pContext);
BOOL CNF_ReadFinishingState(const ConflictContext* pContext, FinishingState* pState);
WORD CNF_ChooseSetting266(const FinishingState* pState);
