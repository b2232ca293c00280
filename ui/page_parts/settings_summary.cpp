// The main page's paper and finishing summaries: texts assembled from the
// choice texts of settings and a few strings of the resource file. A piece
// that is missing or too long leaves the control's previous text in place,
// so the page never shows a cut or half-built summary.
#include "page_parts/settings_summary.h"

#include <prsht.h>

#include "constraints/constraint_engine.h"
#include "constraints/conflict_result.h"
#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "model_db/model_db.h"
#include "old_item_ids.h"
#include "page_engine/choice_cache.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/paper_geometry.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "page_parts/choice_reload.h"
#include "page_parts/label_helpers.h"
#include "page_parts/main_page.h"
#include "paper/paper_list.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

// Settings the summaries read.
enum : WORD {
  // The cover, separator and banner settings each have a partner that gives the tray.
  // TraySettingOf and LineSettingOf hold that pairing, so a new kind of line needs an entry in
  // both.
  kPaper = 8,  // paper size
  kOrientation = 7,
  kCollate = 18,
  kTray = 265,
  kStaple = 320,
  kSecondPaper = 327,
  kSecondOrientation = 328,
  kBanner = 332,
  kBannerTray = 333,
  kPunch = 341,
  kManualPaper = 388,
  kFrontCover = 404,
  kBackCover = 405,
  kSeparators = 406,
  kFrontCoverTray = 407,
  kBackCoverTray = 408,
  kSeparatorTray = 409,
  kPunchHoles = 445,
  kTrayChoice264 = 447,
  kFoldKind = 448,
  kFoldDetail449 = 449,
  kFoldDetail450 = 450,
  kTrayChoice7 = 453,
  kMarkWiderPaper = 1329,
  kFrontCoverPrinted = 1340,
  kFirstPageNumber = 1834,
};
// The page numbers lie in consecutive settings starting at kFirstPageNumber, so 20 of them cover
// 1834 to 1853.
constexpr INT kPageNumberSettings = 20;

// Values with a meaning of their own.
constexpr DWORD kTrayManual = 4;
// These two trays take their detail from a setting of their own, in SUM_GetTrayDetailTexts,
// instead of from the tray's paper and media settings.
constexpr DWORD kTrayOwnChoice7 = 7;
constexpr DWORD kTrayOwnChoice264 = 264;
constexpr DWORD kNoTrayChoice7 = 48;
// A tray whose paper setting holds this value gets no paper detail in its text; the next constant
// plays the same part for the media setting.
constexpr DWORD kUnknownTrayPaper = 273;
constexpr DWORD kUnknownTrayMedia = 28;
constexpr DWORD kJobTypeWithoutFinishing = 5;
// With this punch value the summary also lists the two papers, and the punch text is cut down to
// its part in brackets.
constexpr DWORD kPunchOnPaperPair = 5;
constexpr WORD kStateHidden = 6;

// Models with this feature list the cover and separator sheets; the others a
// banner sheet.
constexpr DWORD kFeatureCoverSheets = 0x8000000;

// A line holds its label and four parts, each shorter than SUM_PART_CHARS,
// and their joiners.
constexpr INT kSummaryLineChars = 5 * SUM_PART_CHARS + 16;
// The budget counts bytes, so half of it is the number of characters, plus one for the terminator.
// A text that does not fit here could not have passed the budget either.
constexpr INT kFinishingChars = SUM_FINISHING_BUDGET / 2 + 1;

const WCHAR kJoiner[] = TEXT(", ");
const WCHAR kLineBreak[] = TEXT("\r\n");

// pdwValue is written only on success, so a caller's starting value survives a failed read.
BOOL ReadNumber(WORD wSettingId, LPVOID pSettings, LPVOID pPrinterSettings, DWORD* pdwValue) {
  INT value = 0;
  if (!DEVM_ReadNumber(wSettingId, pSettings, pPrinterSettings, &value)) return FALSE;
  *pdwValue = static_cast<DWORD>(value);
  return TRUE;
}

// Copies pszPart behind the text when the whole stays below cchText
// characters.
BOOL AppendText(LPWSTR pszText, INT cchText, LPCWSTR pszPart) {
  const INT length = lstrlenW(pszText);
  const INT part = lstrlenW(pszPart);
  // The terminator needs a place too, hence the >=. With cchText 10 and 6 characters present, a
  // part of 3 makes 9 and fits, while a part of 4 is refused and the text stays as it was.
  if (length + part >= cchText) return FALSE;
  lstrcpyW(pszText + length, pszPart);
  return TRUE;
}

// Appends a non-empty part, with ", " before it when a part is there
// already.
BOOL AppendPart(LPWSTR pszText, INT cchText, LPCWSTR pszPart, BOOL* pfJoined) {
  // An empty part counts as success and leaves the flag alone, so missing parts never produce a
  // double or leading joiner. The caller starts the flag at FALSE even when a label is already in
  // the text, so no ", " follows the label.
  if (pszPart == nullptr || pszPart[0] == 0) return TRUE;
  if (*pfJoined && !AppendText(pszText, cchText, kJoiner)) return FALSE;
  *pfJoined = TRUE;
  return AppendText(pszText, cchText, pszPart);
}

// The choice text of a setting copied into pszOut (SUM_PART_CHARS
// characters), shortened in nMode (-1: not at all). FALSE when there is no
// text or it is too long.
BOOL ShortChoiceText(const ControlContext* pContext, WORD wSettingId, INT nMode, LPWSTR pszOut) {
  // The length is checked before the copy because pszOut has no size argument; it must hold
  // SUM_PART_CHARS characters. Cleaning works in place, so it is done on the copy and not on the
  // choice text.
  LPCWSTR choice = nullptr;
  if (!PG_GetSettingChoiceText(pContext, wSettingId, &choice) || choice == nullptr ||
      lstrlenW(choice) >= SUM_PART_CHARS)
    return FALSE;
  lstrcpyW(pszOut, choice);
  if (nMode >= 0) PG_CleanPaperName(pszOut, nMode);
  return TRUE;
}

BOOL LoadPart(UINT uId, LPWSTR pszOut) {
  // A missing or empty string makes LoadStringW return 0 and so fails the part. pszOut must have
  // room for SUM_PART_CHARS characters.
  return LoadStringW(UTIL_ResourceModule(), uId, pszOut, SUM_PART_CHARS) > 0;
}

// Callers use this to choose the cleaning mode: with a paper list the names are shown whole (-1),
// otherwise they are shortened.
BOOL HasPaperList(const ControlContext* pContext) {
  return PAPER_HasPaperList(PG_GetContextModel(pContext));
}

// 0 means an unknown kind of line. SUM_FormatTrayText and SUM_BuildSummaryLine use it to refuse
// such a kind before doing any work.
WORD TraySettingOf(INT nType) {
  switch (nType) {
    case SUM_LINE_PAPER:
      return kTray;
    case SUM_LINE_FRONT_COVER:
      return kFrontCoverTray;
    case SUM_LINE_BACK_COVER:
      return kBackCoverTray;
    case SUM_LINE_SEPARATORS:
      return kSeparatorTray;
    case SUM_LINE_BANNER:
      return kBannerTray;
    default:
      return 0;
  }
}

// The paper line has no entry because its label is a fixed string; LineLabel handles that kind
// before coming here.
WORD LineSettingOf(INT nType) {
  switch (nType) {
    case SUM_LINE_FRONT_COVER:
      return kFrontCover;
    case SUM_LINE_BACK_COVER:
      return kBackCover;
    case SUM_LINE_SEPARATORS:
      return kSeparators;
    case SUM_LINE_BANNER:
      return kBanner;
    default:
      return 0;
  }
}

// The label of a line: string 5321 for the paper line, else the title of the
// line's setting and ": ".
BOOL LineLabel(INT nType, const ControlContext* pContext, LPWSTR pszOut) {
  if (nType == SUM_LINE_PAPER) return LoadPart(SUM_IDS_PAPER_LABEL, pszOut);
  LPCWSTR title = nullptr;
  if (!PG_GetSettingTitle(pContext, LineSettingOf(nType), &title) || title == nullptr) return FALSE;
  pszOut[0] = 0;
  // The title and ": " must fit together into one part, otherwise the whole line fails.
  return AppendText(pszOut, SUM_PART_CHARS, title) && AppendText(pszOut, SUM_PART_CHARS, TEXT(": "));
}

// Part B: string 5320 for a printed front cover or a banner of kind 1.
BOOL PrintedPart(INT nType, LPVOID pSettings, LPVOID pPrinterSettings, LPWSTR pszOut) {
  // An empty text with TRUE means that the line needs no such part; FALSE is kept for a failed
  // read or a missing string, and it stops the whole summary.
  pszOut[0] = 0;
  if (nType != SUM_LINE_FRONT_COVER && nType != SUM_LINE_BANNER) return TRUE;
  DWORD value = 0;
  // For a banner the setting itself carries the kind, while a front cover has a separate setting
  // that tells whether it is printed.
  const WORD setting = nType == SUM_LINE_FRONT_COVER ? kFrontCoverPrinted : kBanner;
  if (!ReadNumber(setting, pSettings, pPrinterSettings, &value)) return FALSE;
  const BOOL printed = nType == SUM_LINE_FRONT_COVER ? value != 0 : value == 1;
  return !printed || LoadPart(SUM_IDS_PRINTED_ON, pszOut);
}

// Part D: the separator pages in parentheses, empty without any.
BOOL PageNumberPart(LPVOID pSettings, LPWSTR pszOut) {
  pszOut[0] = 0;
  WORD ids[kPageNumberSettings] = {};
  for (INT i = 0; i < kPageNumberSettings; ++i) ids[i] = static_cast<WORD>(kFirstPageNumber + i);
  WCHAR list[SUM_PART_CHARS] = {};
  // The size goes over in bytes, as CTL_SetLinkedItemsText expects; it converts it to characters
  // itself.
  if (!CTL_SetLinkedItemsText(list, static_cast<INT>(sizeof list), pSettings, ids, kPageNumberSettings))
    return FALSE;
  if (list[0] == 0) return TRUE;
  // With pages 3 and 7 set, the part reads "(3,7)". The brackets count towards the part's length,
  // so a list that only just fits on its own can still fail here.
  return AppendText(pszOut, SUM_PART_CHARS, TEXT("(")) && AppendText(pszOut, SUM_PART_CHARS, list) &&
         AppendText(pszOut, SUM_PART_CHARS, TEXT(")"));
}

// ---- the finishing summary ----------------------------------------------------------

struct FinishingSummaryValues {
  // One reading of the settings is shared by all the Append functions, so they decide on the same
  // values even where two parts depend on one setting, such as the punch.
  DWORD collate, staple, punch, paper, orientation, secondPaper, secondOrientation, foldKind, markWider;
};

BOOL ReadFinishingValues(const ControlContext* pContext, FinishingSummaryValues* pValues) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer)) return FALSE;
  // Each row pairs a setting with the field that receives it, so a new value needs a field, a row
  // and, where wanted, a mask below.
  const struct {
    WORD id;
    DWORD* value;
  } reads[] = {{kCollate, &pValues->collate},
               {kStaple, &pValues->staple},
               {kPunch, &pValues->punch},
               {kPaper, &pValues->paper},
               {kOrientation, &pValues->orientation},
               {kSecondPaper, &pValues->secondPaper},
               {kSecondOrientation, &pValues->secondOrientation},
               {kFoldKind, &pValues->foldKind},
               {kMarkWiderPaper, &pValues->markWider}};
  // The first failed read ends the function with some fields filled, so the values may be used
  // only after TRUE.
  for (const auto& read : reads)
    if (!ReadNumber(read.id, settings, printer, read.value)) return FALSE;
  // The later comparisons, such as staple 9 or punch 5, then see only the low word, and for the
  // fold kind only the low byte. The last field is not masked, as it is tested only for being
  // nonzero.
  pValues->collate &= 0xFFFF;
  pValues->staple &= 0xFFFF;
  pValues->punch &= 0xFFFF;
  pValues->paper &= 0xFFFF;
  pValues->orientation &= 0xFFFF;
  pValues->secondPaper &= 0xFFFF;
  pValues->secondOrientation &= 0xFFFF;
  pValues->foldKind &= 0xFF;
  return TRUE;
}

// Appends a part while the byte budget lasts: the part takes twice its
// length, and a part that takes all that is left or more fails.
BOOL AppendBudgeted(LPWSTR pszText, LPCWSTR pszPart, INT* pnBudget) {
  const INT cost = lstrlenW(pszPart) * static_cast<INT>(sizeof(WCHAR));
  // With 20 bytes left, a part of 4 characters costs 8 and leaves 12. A part of 6 would then cost
  // exactly 12 and is refused, so the budget never reaches 0 and there is always room for the
  // terminator.
  if (cost >= *pnBudget) return FALSE;
  *pnBudget -= cost;
  lstrcpyW(pszText + lstrlenW(pszText), pszPart);
  return TRUE;
}

// On failure neither the text nor the budget has changed, as AppendBudgeted checks before it
// writes.
BOOL AppendChoiceBudgeted(const ControlContext* pContext, WORD wSettingId, LPWSTR pszText, INT* pnBudget) {
  LPCWSTR choice = nullptr;
  return PG_GetSettingChoiceText(pContext, wSettingId, &choice) && choice != nullptr &&
         AppendBudgeted(pszText, choice, pnBudget);
}

BOOL AppendStringBudgeted(UINT uId, LPWSTR pszText, INT* pnBudget) {
  WCHAR part[SUM_PART_CHARS] = {};
  return LoadPart(uId, part) && AppendBudgeted(pszText, part, pnBudget);
}

// ", " and the staple's choice text without its last ",".
BOOL AppendStapleText(const ControlContext* pContext, const FinishingSummaryValues& values, LPWSTR pszText,
                      INT* pnBudget) {
  // Without stapling not even the joiner is written, so the next part follows the collation text
  // directly.
  if (values.staple == 0) return TRUE;
  LPCWSTR choice = nullptr;
  if (!PG_GetSettingChoiceText(pContext, kStaple, &choice) || choice == nullptr) return FALSE;
  WCHAR staple[kFinishingChars] = {};
  lstrcpynW(staple, choice, kFinishingChars);
  // lstrcpynW has already cut the copy to its size; testing the length of the source is what
  // rejects a cut text.
  if (lstrlenW(choice) >= kFinishingChars) return FALSE;
  // Only the last comma goes: "a,b,c" is found at index 3, and the tail from index 4 of the source
  // is copied over it, giving "a,bc". Copying from choice instead of within the buffer keeps
  // source and target from overlapping.
  for (INT n = lstrlenW(staple) - 1; n >= 0; --n) {
    if (staple[n] != TEXT(',')) continue;
    lstrcpyW(staple + n, choice + n + 1);
    break;
  }
  return AppendBudgeted(pszText, kJoiner, pnBudget) && AppendBudgeted(pszText, staple, pnBudget);
}

// ", ", the holes (string 9446 while setting 445 is hidden), " " and the
// punch position; for the punch of a paper pair only its part from the last
// "(" on. Holes whose text only repeats the position's (a model whose 445 is
// the punch's edge, kept on the punch's own edge) are said as string 9446
// too: the edge is named once, by the position ("Punch Top", not "Top Top").
BOOL AppendPunchText(const ControlContext* pContext, const FinishingSummaryValues& values, LPWSTR pszText,
                     INT* pnBudget) {
  if (values.punch == 0) return TRUE;
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = window != nullptr ? PG_GetSheetState(window) : nullptr;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // The conflict check needs the sheet's printer and model besides the context's settings, so a
  // context without a sheet state fails here.
  if (state == nullptr || !PG_GetContextSettings(pContext, &settings, &printer)) return FALSE;
  ConflictResult* result = CNF_CreateConflictResult();
  if (result == nullptr) return FALSE;
  // The check asks for the state of setting 445 under the current settings; 0 means that it ran.
  // Its outcome is in the result object, which must be read before it is freed two lines further
  // down.
  const BOOL checked = CNF_CheckSetting(0, state->hPrinter, state->pModelContext, settings, printer, nullptr,
                                        kPunchHoles, 0, nullptr, result, nullptr, 0) == 0;
  const BOOL hidden = result->wConflictCode == kStateHidden;
  CNF_FreeConflictResult(result);
  LPCWSTR choice = nullptr;
  // The joiner is written as the last step of this condition, after the punch text is known to be
  // there. A failure further down still leaves a half-written text, which
  // SUM_BuildFinishingSummary discards.
  if (!checked || !PG_GetSettingChoiceText(pContext, kPunch, &choice) || choice == nullptr ||
      lstrlenW(choice) >= kFinishingChars || !AppendBudgeted(pszText, kJoiner, pnBudget))
    return FALSE;
  // A copy: the holes' choice list may be built after the punch's was read.
  WCHAR punch[kFinishingChars] = {};
  lstrcpynW(punch, choice, kFinishingChars);
  LPCWSTR position = punch;
  LPCWSTR holesText = nullptr;
  // While the holes are hidden their text is not asked for, so its absence is no error then;
  // otherwise a missing text fails the summary.
  if (!hidden && (!PG_GetSettingChoiceText(pContext, kPunchHoles, &holesText) || holesText == nullptr))
    return FALSE;
  // holesText is still null when the setting is hidden, so the comparison is skipped. Case is
  // ignored, so "top" also counts as repeating "Top".
  const BOOL repeats = holesText != nullptr && lstrcmpiW(holesText, position) == 0;
  const BOOL holes = hidden || repeats ? AppendStringBudgeted(SUM_IDS_PUNCH, pszText, pnBudget)
                                       : AppendBudgeted(pszText, holesText, pnBudget);
  if (!holes || !AppendBudgeted(pszText, TEXT(" "), pnBudget)) return FALSE;
  if (values.punch == kPunchOnPaperPair) {
    // The search runs backwards, so with several brackets the last one wins: "Left (Long Edge)"
    // gives "(Long Edge)". A text without a bracket is used whole.
    for (INT n = lstrlenW(position) - 1; n >= 0; --n) {
      if (position[n] != TEXT('(')) continue;
      position += n;
      break;
    }
  }
  return AppendBudgeted(pszText, position, pnBudget);
}

// The width of a paper's record; FALSE when the model has none.
BOOL PaperWidth(const ControlContext* pContext, DWORD dwPaperId, INT* pnWidth) {
  ModelContext* model = PG_GetContextModel(pContext);
  if (model == nullptr) return FALSE;
  ModelRecord* record = nullptr;
  // A record handed out here must be released again, which the code below does once the width has
  // been taken from it.
  if (DDD_ReadRecord(FALSE, model->main, model->companion, DDD_REC_PAPER, static_cast<WORD>(dwPaperId), 0,
                     &record) != DDD_OK ||
      record == nullptr)
    return FALSE;
  const DddPair* size = DDD_GetPaperSize(record);
  // The size belongs to the record, so the width is copied out before the record is released.
  // pnWidth stays unchanged when the record has no size.
  if (size != nullptr) *pnWidth = size->wFirst;
  DDD_ReleaseRecord(record);
  return size != nullptr;
}

// A paper and its orientation: the paper's text, " ", the orientation's text
// and string 9435 when the pair is the marked one.
BOOL FormatPaperPair(const ControlContext* pContext, WORD wPaperSetting, WORD wSecondSetting, BOOL fMarked,
                     LPWSTR pszText, INT* pnBudget) {
  // The paper name goes through a buffer of its own because it may be shortened; the orientation
  // text is appended directly from its choice.
  WCHAR paper[SUM_PART_CHARS] = {};
  if (!ShortChoiceText(pContext, wPaperSetting, HasPaperList(pContext) ? -1 : PG_CLEAN_CUT_JOIN, paper))
    return FALSE;
  return AppendBudgeted(pszText, paper, pnBudget) && AppendBudgeted(pszText, TEXT(" "), pnBudget) &&
         AppendChoiceBudgeted(pContext, wSecondSetting, pszText, pnBudget) &&
         (!fMarked || AppendStringBudgeted(SUM_IDS_MARKED_PAPER, pszText, pnBudget));
}

// The two papers of a fold, booklet or punched pair; with setting 1329 the
// wider of the two is marked (the second one when they are as wide).
BOOL AppendPaperSizesText(const ControlContext* pContext, const FinishingSummaryValues& values, LPWSTR pszText,
                          INT* pnBudget) {
  // Only staple values 9 and 10 and punch value 5 use a second paper. For anything else the block
  // is left out and nothing is read from the model.
  const BOOL pair = values.staple == 9 || values.staple == 10 || values.punch == kPunchOnPaperPair;
  if (!pair) return TRUE;
  BOOL markFirst = FALSE;
  BOOL markSecond = FALSE;
  if (values.markWider != 0) {
    INT first = 0;
    INT second = 0;
    // Widths are needed only for the mark, so a paper without a size record fails the summary only
    // while marking is on.
    if (!PaperWidth(pContext, values.paper, &first) || !PaperWidth(pContext, values.secondPaper, &second))
      return FALSE;
    // Exactly one of the two is marked. With widths 2970 and 2100 the first is; with 2100 and
    // 2970, or 2100 twice, the second is.
    markFirst = second < first;
    markSecond = !markFirst;
  }
  return AppendBudgeted(pszText, kLineBreak, pnBudget) &&
         AppendStringBudgeted(SUM_IDS_PAPER_SIZES, pszText, pnBudget) &&
         FormatPaperPair(pContext, kPaper, kOrientation, markFirst, pszText, pnBudget) &&
         AppendBudgeted(pszText, kJoiner, pnBudget) &&
         FormatPaperPair(pContext, kSecondPaper, kSecondOrientation, markSecond, pszText, pnBudget);
}

// The fold kind on a line of its own, with its detail in parentheses.
BOOL AppendSetting448Text(const ControlContext* pContext, const FinishingSummaryValues& values, LPWSTR pszText,
                          INT* pnBudget) {
  if (values.foldKind == 0) return TRUE;
  if (!AppendBudgeted(pszText, kLineBreak, pnBudget) || !AppendChoiceBudgeted(pContext, kFoldKind, pszText, pnBudget))
    return FALSE;
  // Kind 1 takes its detail from setting 449 and kinds 2 to 4 take theirs from 450. Any other
  // nonzero kind leaves detail at 0 and ends with the kind's text alone, without brackets.
  WORD detail = 0;
  if (values.foldKind == 1) detail = kFoldDetail449;
  if (values.foldKind >= 2 && values.foldKind <= 4) detail = kFoldDetail450;
  if (detail == 0) return TRUE;
  return AppendBudgeted(pszText, TEXT(" ("), pnBudget) && AppendChoiceBudgeted(pContext, detail, pszText, pnBudget) &&
         AppendBudgeted(pszText, TEXT(")"), pnBudget);
}

// ---- the handlers ------------------------------------------------------------------

BOOL IsActivation(UINT uMessage, LPARAM lParam) {
  return PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE);
}

// Control notifications arrive as WM_COMMAND with the code in the high word, so the message must
// be tested first; in other messages wParam means something else.
BOOL IsClickInto(UINT uMessage, WPARAM wParam) {
  return uMessage == WM_COMMAND && HIWORD(wParam) == EN_SETFOCUS;
}

// TRUE when the context's job type is the one without finishing; FALSE also
// when it cannot be read.
BOOL IsJobWithoutFinishing(const ControlContext* pContext) {
  // Only the low byte is compared. As an unreadable job type answers FALSE, the finishing controls
  // then stay enabled.
  DWORD jobType = 0;
  return PG_ReadContextNumber(pContext, MAINP_SET_JOB_TYPE, &jobType) && (jobType & 0xFF) == kJobTypeWithoutFinishing;
}

void EnableControl(HWND hPage, INT nControlId, BOOL fEnable) {
  // A page template may lack the control, in which case nothing happens.
  HWND control = GetDlgItem(hPage, nControlId);
  if (control != nullptr) EnableWindow(control, fEnable);
}

// Moves the focus from a read-only text to the next window behind it that
// is a tab stop; without one the focus stays.
void MoveFocusOn(HWND hPage, INT nControlId) {
  HWND text = GetDlgItem(hPage, nControlId);
  if (text == nullptr) return;
  // GW_HWNDNEXT walks the siblings in their z-order, which in a dialog is also the tab order, so
  // the focus goes where the Tab key would lead from this text. The search does not wrap round to
  // the first control.
  for (HWND next = GetWindow(text, GW_HWNDNEXT); next != nullptr; next = GetWindow(next, GW_HWNDNEXT)) {
    if ((GetWindowLongW(next, GWL_STYLE) & WS_TABSTOP) == 0) continue;
    SetFocus(next);
    return;
  }
}

}  // namespace

BOOL CTL_FormatValueList(LPWSTR pszText, INT cbText, const WORD* pwValues, INT cValues) {
  // The size comes in bytes and is turned into characters; an odd byte is dropped.
  const INT cchText = cbText / static_cast<INT>(sizeof(WCHAR));
  if (pszText == nullptr || cchText <= 0 || (pwValues == nullptr && cValues > 0)) return FALSE;
  // The buffer is emptied in full first, since AppendText finds its writing place by the length of
  // the text already there.
  for (INT n = 0; n < cchText; ++n) pszText[n] = 0;
  INT i = 0;
  while (i < cValues && pwValues[i] == 0) ++i;
  // Zeros at the front are skipped, but the first zero after a number ends the list: 0, 0, 3, 7,
  // 0, 9 gives "3,7", and the 9 is not shown. A list of zeros gives an empty text and TRUE.
  for (; i < cValues && pwValues[i] != 0; ++i) {
    LPWSTR number = nullptr;
    const WORD value = pwValues[i];
    if (!CTL_FormatNumberText(&number, 0, FALSE, DMA_TYPE_WORD, &value)) return FALSE;
    // The comma is written only when another number follows, so the text never ends in one. The
    // index is tested before the next value is read, which keeps the last round within the array.
    const BOOL more = i + 1 < cValues && pwValues[i + 1] != 0;
    const BOOL fits = AppendText(pszText, cchText, number) && (!more || AppendText(pszText, cchText, TEXT(",")));
    // The number text is this function's to free, so it is released before the result of the
    // append is looked at.
    GlobalFree(number);
    if (!fits) {
      // A list that does not fit is removed entirely, so the caller never sees a shortened one.
      pszText[0] = 0;
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CTL_SetLinkedItemsText(LPWSTR pszText, INT cbText, LPVOID pSettings, const WORD* pwSettingIds, INT cSettings) {
  // 64 is the size of the array below, so a longer list must be refused before it is filled.
  if (pwSettingIds == nullptr || cSettings <= 0 || cSettings > 64) return FALSE;
  WORD values[64] = {};
  for (INT i = 0; i < cSettings; ++i) {
    DWORD value = 0;
    // The numbers are read without printer settings, and one failed read fails the list before
    // pszText is touched.
    if (!ReadNumber(pwSettingIds[i], pSettings, nullptr, &value)) return FALSE;
    values[i] = static_cast<WORD>(value);
  }
  return CTL_FormatValueList(pszText, cbText, values, cSettings);
}

// The tray value decides which settings describe its content, and one loop then reads them all. A
// null text with TRUE means that there is no such detail. The returned texts are borrowed choice
// texts, so callers copy them before shortening and do not free them.
BOOL SUM_GetTrayDetailTexts(WORD wTrayValue, const ControlContext* pContext, LPVOID pSettings,
                            LPVOID pPrinterSettings, LPCWSTR* ppszFirst, LPCWSTR* ppszSecond) {
  if (ppszFirst == nullptr || ppszSecond == nullptr) return FALSE;
  *ppszFirst = nullptr;
  *ppszSecond = nullptr;
  // The setting giving each detail, and the value that means "no detail".
  WORD firstSetting = 0, secondSetting = 0;
  DWORD firstNone = 0, secondNone = 0;
  BOOL firstHasNone = FALSE, secondHasNone = FALSE;
  switch (wTrayValue) {
    // The manual tray has only a second detail, and no value of its setting stands for "none", so
    // its choice text is always needed.
    case kTrayManual:
      secondSetting = kManualPaper;
      break;
    case kTrayOwnChoice7:
      secondSetting = kTrayChoice7;
      secondNone = kNoTrayChoice7;
      secondHasNone = TRUE;
      break;
    // For this tray 0 means that no detail is shown. The separate flag makes that possible, as
    // secondNone is also 0 for the manual tray, where it has no meaning.
    case kTrayOwnChoice264:
      secondSetting = kTrayChoice264;
      secondNone = 0;
      secondHasNone = TRUE;
      break;
    // Other trays are looked up by value; one that is not known fails. Of the settings returned,
    // the first gives the paper and the third the media, and the one between them is not used.
    default: {
      WORD ids[ITEM_TRAY_SETTINGS] = {};
      if (!ITEM_GetTrayItemIds(wTrayValue, ids)) return FALSE;
      firstSetting = ids[0];
      firstNone = kUnknownTrayPaper;
      firstHasNone = TRUE;
      secondSetting = ids[2];
      secondNone = kUnknownTrayMedia;
      secondHasNone = TRUE;
      break;
    }
  }
  const struct {
    WORD setting;
    DWORD none;
    BOOL hasNone;
    LPCWSTR* out;
  } details[] = {{firstSetting, firstNone, firstHasNone, ppszFirst},
                 {secondSetting, secondNone, secondHasNone, ppszSecond}};
  for (const auto& detail : details) {
    // Setting 0 marks a detail that this tray does not have, and its text stays null.
    if (detail.setting == 0) continue;
    DWORD value = 0;
    if (!ReadNumber(detail.setting, pSettings, pPrinterSettings, &value)) return FALSE;
    // The comparison needs the flag as well, or a real value of 0 would be taken for "none" in
    // trays without such a value.
    if (detail.hasNone && value == detail.none) continue;
    // When one text is missing, both are cleared, so a caller cannot pick up half of a pair.
    if (!PG_GetSettingChoiceText(pContext, detail.setting, detail.out) || *detail.out == nullptr) {
      *ppszFirst = nullptr;
      *ppszSecond = nullptr;
      return FALSE;
    }
  }
  return TRUE;
}

BOOL SUM_FormatTrayText(INT nType, const ControlContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                        LPWSTR pszText, INT cchText) {
  if (pszText == nullptr || cchText <= 0) return FALSE;
  // The text is emptied before anything can fail, so after FALSE it holds an empty string and not
  // an earlier value.
  pszText[0] = 0;
  const WORD traySetting = TraySettingOf(nType);
  LPCWSTR choice = nullptr;
  DWORD tray = 0;
  if (traySetting == 0 || !PG_GetSettingChoiceText(pContext, traySetting, &choice) || choice == nullptr ||
      !ReadNumber(traySetting, pSettings, pPrinterSettings, &tray))
    return FALSE;
  LPCWSTR first = nullptr;
  LPCWSTR second = nullptr;
  if (!SUM_GetTrayDetailTexts(static_cast<WORD>(tray), pContext, pSettings, pPrinterSettings, &first, &second))
    return FALSE;
  // The details are copied because shortening changes the text in place. A null detail leaves its
  // copy empty, and the tests below treat the two cases alike.
  WCHAR details[2][SUM_PART_CHARS] = {};
  const struct {
    LPCWSTR text;
    // The two details are shortened in different modes, so their order here must match that of
    // SUM_GetTrayDetailTexts: paper first, then media.
    INT mode;
  } pieces[2] = {{first, PG_CLEAN_CUT_JOIN}, {second, PG_CLEAN_DROP_GROUP}};
  for (INT i = 0; i < 2; ++i) {
    if (pieces[i].text == nullptr) continue;
    if (lstrlenW(pieces[i].text) >= SUM_PART_CHARS) return FALSE;
    lstrcpyW(details[i], pieces[i].text);
    PG_CleanPaperName(details[i], pieces[i].mode);
  }
  // The choice, "(", ", ", ")" and both details must stay below a part's
  // length, whether or not every joiner is used.
  const INT limit = cchText < SUM_PART_CHARS ? cchText : SUM_PART_CHARS;
  // The 4 stands for "(", ", " and ")". A choice of 6 characters with details of 2 and 5 counts as
  // 17 and needs a limit of at least 18.
  if (lstrlenW(choice) + 4 + lstrlenW(details[0]) + lstrlenW(details[1]) >= limit) return FALSE;
  lstrcpyW(pszText, choice);
  // Shortening can empty a detail, so the copies are tested and not the pointers; a tray without
  // details is shown without brackets.
  if (details[0][0] == 0 && details[1][0] == 0) return TRUE;
  // The results of these appends can be ignored because the length test above has already reserved
  // room for all of them. A full text looks like "Tray 1(A4, Plain)".
  AppendText(pszText, limit, TEXT("("));
  AppendText(pszText, limit, details[0]);
  if (details[0][0] != 0 && details[1][0] != 0) AppendText(pszText, limit, kJoiner);
  AppendText(pszText, limit, details[1]);
  AppendText(pszText, limit, TEXT(")"));
  return TRUE;
}

BOOL SUM_BuildSummaryLine(INT nType, const ControlContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                          LPWSTR* ppszText, BOOL fWithLabel) {
  if (ppszText == nullptr) return FALSE;
  *ppszText = nullptr;
  // The kind is checked through its tray setting, as each valid line has one.
  if (TraySettingOf(nType) == 0) return FALSE;
  WCHAR label[SUM_PART_CHARS] = {};
  WCHAR paper[SUM_PART_CHARS] = {};
  WCHAR printed[SUM_PART_CHARS] = {};
  WCHAR tray[SUM_PART_CHARS] = {};
  WCHAR pages[SUM_PART_CHARS] = {};
  // The label is built even when fWithLabel is FALSE, so a missing label fails the line in both
  // cases.
  if (!LineLabel(nType, pContext, label)) return FALSE;
  if (nType == SUM_LINE_PAPER &&
      !ShortChoiceText(pContext, kPaper, HasPaperList(pContext) ? -1 : PG_CLEAN_CUT_JOIN, paper))
    return FALSE;
  if (!PrintedPart(nType, pSettings, pPrinterSettings, printed) ||
      !SUM_FormatTrayText(nType, pContext, pSettings, pPrinterSettings, tray, SUM_PART_CHARS) ||
      (nType == SUM_LINE_SEPARATORS && !PageNumberPart(pSettings, pages)))
    return FALSE;
  // The memory comes zeroed, so the line is an empty string even without a label, and AppendPart
  // can measure it. It passes to the caller on success, who frees it with GlobalFree.
  auto* line = static_cast<LPWSTR>(GlobalAlloc(GPTR, kSummaryLineChars * sizeof(WCHAR)));
  if (line == nullptr) return FALSE;
  if (fWithLabel) lstrcpyW(line, label);
  BOOL joined = FALSE;
  // The order of this list is the order on screen: paper, printed, tray, pages. Parts that do not
  // apply to the kind are empty and are passed over without a joiner.
  for (LPCWSTR part : {static_cast<LPCWSTR>(paper), static_cast<LPCWSTR>(printed), static_cast<LPCWSTR>(tray),
                       static_cast<LPCWSTR>(pages)}) {
    if (!AppendPart(line, kSummaryLineChars, part, &joined)) {
      GlobalFree(line);
      return FALSE;
    }
  }
  *ppszText = line;
  return TRUE;
}

// The work goes in three steps: choose the lines, build them all, then join them. The control is
// written only when every line could be built, and the result is 1 only when its text was set.
INT SUM_UpdateMainPageSummary(const ControlContext* pContext) {
  HWND window = PG_GetContextWindow(pContext);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (window == nullptr || !PG_GetContextSettings(pContext, &settings, &printer)) return 0;
  // The extra lines in their order: front cover, back cover, separators,
  // banner.
  INT types[4] = {};
  INT count = 0;
  if (PG_HasModelFeature(PG_GetSheetState(window), kFeatureCoverSheets)) {
    const INT cover[3] = {SUM_LINE_FRONT_COVER, SUM_LINE_BACK_COVER, SUM_LINE_SEPARATORS};
    for (INT type : cover) {
      DWORD value = 0;
      if (!ReadNumber(LineSettingOf(type), settings, printer, &value)) return 0;
      // A cover or separator gets a line only when the low byte of its setting is 1, whereas any
      // nonzero low byte gives a banner line.
      if ((value & 0xFF) == 1) types[count++] = type;
    }
  } else {
    DWORD banner = 0;
    if (!ReadNumber(kBanner, settings, printer, &banner)) return 0;
    if ((banner & 0xFF) != 0) types[count++] = SUM_LINE_BANNER;
  }
  LPWSTR lines[5] = {};
  // The paper line carries its label only when other lines follow; on its own it stands without
  // one.
  BOOL built = SUM_BuildSummaryLine(SUM_LINE_PAPER, pContext, settings, printer, &lines[0], count > 0);
  // The first failure stops the loop; the lines not reached stay null, which the clean-up at the
  // end relies on.
  for (INT i = 0; built && i < count; ++i)
    built = SUM_BuildSummaryLine(types[i], pContext, settings, printer, &lines[i + 1], TRUE);
  INT set = 0;
  if (built) {
    INT chars = 1;
    // Each line counts its length and 2 for a line break, and the starting 1 is for the
    // terminator. Lines of 10 and 20 give 35, a little more than the 33 needed, because the first
    // line has no break before it.
    for (INT i = 0; i <= count; ++i) chars += lstrlenW(lines[i]) + 2;
    auto* text = static_cast<LPWSTR>(GlobalAlloc(GPTR, chars * sizeof(WCHAR)));
    if (text != nullptr) {
      lstrcpyW(text, lines[0]);
      for (INT i = 1; i <= count; ++i) {
        lstrcatW(text, kLineBreak);
        lstrcatW(text, lines[i]);
      }
      set = SetDlgItemTextW(window, SUM_PAPER_TEXT, text) ? 1 : 0;
      GlobalFree(text);
    }
  }
  // This runs on success and failure alike and passes over the entries that were never built, so
  // each line is freed exactly once.
  for (LPWSTR line : lines)
    if (line != nullptr) GlobalFree(line);
  return set;
}

// All parts draw on the one budget, which is counted down through pnBudget. After a call it holds
// what is left, so a caller must set it anew before each build.
BOOL SUM_BuildFinishingSummary(const ControlContext* pContext, LPWSTR* ppszText, INT* pnBudget) {
  if (ppszText == nullptr || pnBudget == nullptr) return FALSE;
  *ppszText = nullptr;
  FinishingSummaryValues values{};
  if (!ReadFinishingValues(pContext, &values)) return FALSE;
  // Every part is checked against the budget before it is copied, and the
  // budget never grants more than the buffer holds.
  const INT cchText = *pnBudget / static_cast<INT>(sizeof(WCHAR)) + 1;
  // A budget below 2 bytes leaves no room for a character and is refused before memory is taken.
  if (cchText <= 1) return FALSE;
  auto* text = static_cast<LPWSTR>(GlobalAlloc(GPTR, cchText * sizeof(WCHAR)));
  if (text == nullptr) return FALSE;
  // The chain stops at the first part that fails, and its order is the order on screen. A part
  // that does not apply returns TRUE without writing, so only a real failure discards the text.
  const BOOL built =
      AppendStringBudgeted(values.collate == 0 ? SUM_IDS_UNCOLLATED : SUM_IDS_COLLATED, text, pnBudget) &&
      AppendStapleText(pContext, values, text, pnBudget) && AppendPunchText(pContext, values, text, pnBudget) &&
      AppendPaperSizesText(pContext, values, text, pnBudget) &&
      AppendSetting448Text(pContext, values, text, pnBudget);
  if (!built) {
    GlobalFree(text);
    return FALSE;
  }
  *ppszText = text;
  return TRUE;
}

INT_PTR PG_HandleSummaryBox(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  if (IsActivation(uMessage, lParam)) {
    // The paper choices follow the papers the other pages may have added.
    CTL_RequireChoiceLists(pContext, kPaper);
    // The summary is written after the choice lists have been asked for, so that it reads the
    // current paper texts. It is tried even when they could not be had, and it then keeps the old
    // text if a piece is missing.
    SUM_UpdateMainPageSummary(pContext);
  } else if (uMessage == PG_MSG_REFRESH) {
    SUM_UpdateMainPageSummary(pContext);
  } else if (IsClickInto(uMessage, wParam) && pItem != nullptr) {
    // The summary is an edit control used only for display, so a click into it passes the focus on
    // instead of leaving a caret there.
    MoveFocusOn(PG_GetContextWindow(pContext), pItem->nControlId);
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_HandleFinishingSummary(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND window = PG_GetContextWindow(pContext);
  if (window != nullptr && (IsActivation(uMessage, lParam) || uMessage == PG_MSG_REFRESH)) {
    // The budget is consumed by each build, so it starts from the full amount at every activation
    // and refresh.
    INT budget = SUM_FINISHING_BUDGET;
    LPWSTR text = nullptr;
    if (SUM_BuildFinishingSummary(pContext, &text, &budget)) {
      SetDlgItemTextW(window, SUM_FINISHING_TEXT, text);
      GlobalFree(text);
    }
    // Enabling does not depend on the text: even when the summary could not be built and the old
    // one stays, the box and its label follow the current job type.
    const BOOL enable = !IsJobWithoutFinishing(pContext);
    EnableControl(window, SUM_FINISHING_TEXT, enable);
    EnableControl(window, SUM_FINISHING_LABEL, enable);
  } else if (window != nullptr && IsClickInto(uMessage, wParam)) {
    // Unlike the paper summary, this one gives the focus to a fixed control, the finishing button.
    HWND button = GetDlgItem(window, SUM_FINISHING_BUTTON);
    if (button != nullptr) SetFocus(button);
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_HandleFinishingButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND window = PG_GetContextWindow(pContext);
  if (window != nullptr && uMessage == WM_COMMAND) {
    // The change is noted before the chain runs, as a later handler may open a dialog and return
    // only when it is closed.
    FAV_NoteSettingChange(PG_GetSheetState(window));
  } else if (window != nullptr && (IsActivation(uMessage, lParam) || uMessage == PG_MSG_REFRESH)) {
    // The button follows the same condition as the finishing summary and its label, so the three
    // are enabled or disabled together.
    EnableControl(window, SUM_FINISHING_BUTTON, !IsJobWithoutFinishing(pContext));
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}
