// The two read-only summaries of the main page: the paper summary (paper
// size, paper source with its media and size, and the cover, separator and
// banner sheets) and the finishing summary (collation, staple, punch, the
// paper pair of a fold or booklet and the folding detail), rebuilt from the
// current settings at every activation and refresh of the page.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/window_catalogue.h"

// Controls of the summaries.
enum : INT {
  SUM_PAPER_TEXT = 3854,
  SUM_FINISHING_LABEL = 3857,
  SUM_FINISHING_TEXT = 3858,
  SUM_FINISHING_BUTTON = 3859,
};

// Lines of the paper summary, each with its tray setting.
enum : INT {
  SUM_LINE_PAPER = 1,         // tray 265
  SUM_LINE_FRONT_COVER = 2,   // 404, tray 407
  SUM_LINE_BACK_COVER = 3,    // 405, tray 408
  SUM_LINE_SEPARATORS = 4,    // 406, tray 409, the page numbers 1834-1853
  SUM_LINE_BANNER = 5,        // 332, tray 333
};

// Strings of the summaries.
constexpr UINT SUM_IDS_PRINTED_ON = 5320;
constexpr UINT SUM_IDS_PAPER_LABEL = 5321;
constexpr UINT SUM_IDS_UNCOLLATED = 9432;
constexpr UINT SUM_IDS_COLLATED = 9433;
constexpr UINT SUM_IDS_PAPER_SIZES = 9434;
constexpr UINT SUM_IDS_MARKED_PAPER = 9435;
constexpr UINT SUM_IDS_PUNCH = 9446;

// A part of a line (label, paper, tray text, page numbers) has fewer
// characters than this; the finishing summary has fewer than 255 characters
// (510 bytes of its wide text).
constexpr INT SUM_PART_CHARS = 128;
constexpr INT SUM_FINISHING_BUDGET = 510;

// The detail texts of a tray value: first (the paper size of the tray) and
// second (its media, the manual feed's size or the tray's own choice), each
// null when there is none. The texts belong to the sheet's choice lists.
// FALSE when a setting cannot be read, a choice text is missing or the value
// names no tray.
BOOL SUM_GetTrayDetailTexts(WORD wTrayValue, const ControlContext* pContext, LPVOID pSettings,
                            LPVOID pPrinterSettings, LPCWSTR* ppszFirst, LPCWSTR* ppszSecond);

// The tray text of a line: the tray's choice text and, when there are any,
// its details in parentheses, into pszText (cchText characters, at most
// SUM_PART_CHARS). FALSE, pszText empty, when a piece is missing or the text
// would reach SUM_PART_CHARS characters.
BOOL SUM_FormatTrayText(INT nType, const ControlContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                        LPWSTR pszText, INT cchText);

// One line of the paper summary in a new global buffer (GlobalFree), with its
// label when fWithLabel. FALSE, *ppszText null, when any part is missing or
// too long.
BOOL SUM_BuildSummaryLine(INT nType, const ControlContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                          LPWSTR* ppszText, BOOL fWithLabel);

// Builds the paper summary and sets it into control 3854. 1 when set; 0
// leaves the control's text as it was.
INT SUM_UpdateMainPageSummary(const ControlContext* pContext);

// Builds the finishing summary into a new global buffer (GlobalFree); each
// part takes twice its length from *pnBudget, and a part that takes all that
// is left fails the whole text. FALSE, *ppszText null, on any failure.
BOOL SUM_BuildFinishingSummary(const ControlContext* pContext, LPWSTR* ppszText, INT* pnBudget);

// The comma-separated list of the non-zero values of the settings, as a page
// number list is typed: values before the first non-zero one are skipped, the
// list ends at the first 0 after it. cbText is the byte size of pszText.
// FALSE when a setting cannot be read or the list does not fit.
BOOL CTL_FormatValueList(LPWSTR pszText, INT cbText, const WORD* pwValues, INT cValues);
BOOL CTL_SetLinkedItemsText(LPWSTR pszText, INT cbText, LPVOID pSettings, const WORD* pwSettingIds, INT cSettings);

// Item handlers of the main page; each passes every message on and answers
// what the rest of the chain answers.
// 3854: the paper summary at activation (its paper choices rebuilt first) and
// refresh; a click into it moves the focus to the next tab stop.
INT_PTR PG_HandleSummaryBox(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
// 3858: the finishing summary at activation and refresh, disabled with its
// label 3857 for job type 5; a click into it moves the focus to 3859.
INT_PTR PG_HandleFinishingSummary(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
// 3859: notes the change for favourites when pressed; disabled for job type 5.
INT_PTR PG_HandleFinishingButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData);
