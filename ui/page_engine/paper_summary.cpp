// The main page's paper line and the cleaning of the paper names in it.
#include <iterator>

#include "page_engine/choice_cache.h"
#include "page_engine/paper_geometry.h"
#include "constraints/conflict_messages.h"
#include "devmode/devmode_internal.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "utilities.h"

namespace {

// Builds the paper line piece by piece in the caller's buffer: each piece is loaded, cleaned or
// formatted apart from the line and then appended behind a length check. One BOOL carries the
// outcome from step to step, so the first failure skips the remaining pieces and the line is
// emptied at the end. The name cleaning edits its text in place and never makes it longer, so it
// needs no capacity.
constexpr INT kPieceChars = 256;

// The last occurrence of ch in the first cchLength characters; -1 when none.
INT LastIndexOf(LPCWSTR pszText, INT cchLength, WCHAR ch) {
  for (INT n = cchLength - 1; n >= 0; --n)
    if (pszText[n] == ch) return n;
  return -1;
}

// Appends pszPiece to the line; FALSE when the line would reach its capacity.
BOOL AppendPiece(LPWSTR pszText, INT cchCapacity, LPCWSTR pszPiece) {
  const INT length = lstrlenW(pszText);
  // Equality is refused too, to leave room for the terminator: with a capacity of 10 and 6
  // characters held, a piece of 3 fits and one of 4 does not.
  if (length + lstrlenW(pszPiece) >= cchCapacity) return FALSE;
  lstrcpyW(pszText + length, pszPiece);
  return TRUE;
}

// The current choice's text of a setting, cleaned in nMode (or not when -1),
// appended to the line.
BOOL AppendChoiceText(const ControlContext* pContext, WORD wSettingId, INT nMode, LPWSTR pszText,
                      INT cchCapacity) {
  LPCWSTR choice = nullptr;
  if (!PG_GetSettingChoiceText(pContext, wSettingId, &choice) || choice == nullptr) return FALSE;
  WCHAR piece[kPieceChars] = {};
  // Cleaning writes into its text, so it works on this copy; a choice text longer than 255
  // characters is shortened here, not refused.
  lstrcpynW(piece, choice, kPieceChars);
  if (nMode >= 0) PG_CleanPaperName(piece, nMode);
  return AppendPiece(pszText, cchCapacity, piece);
}

}  // namespace

BOOL PG_CleanPaperName(LPWSTR pszText, INT nMode) {
  if (pszText == nullptr) return FALSE;
  const INT length = lstrlenW(pszText);
  if (nMode == PG_CLEAN_DROP_GROUP) {
    const INT open = LastIndexOf(pszText, length, TEXT('('));
    if (open < 0) return TRUE;
    // "Tray (A) 2" has its group at 5 to 7; the tail moves to 5 and both spaces around the group
    // stay.
    INT close = open + 1;
    while (close < length && pszText[close] != TEXT(')')) ++close;
    // An unclosed "(" leaves the text as it is and still counts as success.
    if (close >= length) return TRUE;
    // The rest after the group moves up, terminator included.
    for (INT n = close + 1; n <= length; ++n) pszText[open + n - close - 1] = pszText[n];
    return TRUE;
  }
  if (nMode != PG_CLEAN_CUT && nMode != PG_CLEAN_CUT_JOIN) return FALSE;
  INT cut = length;
  const INT parenthesis = LastIndexOf(pszText, cut, TEXT('('));
  if (parenthesis >= 0) cut = parenthesis;
  // Searches only what the first cut left: "A [b] (c)" is cut at 6, then at 2, leaving "A ".
  const INT bracket = LastIndexOf(pszText, cut, TEXT('['));
  if (bracket >= 0) cut = bracket;
  pszText[cut] = 0;
  if (nMode == PG_CLEAN_CUT_JOIN && cut < length) {
    WCHAR join[16] = {};
    const INT joinLength =
        LoadStringW(UTIL_ResourceModule(), PG_IDS_PAPER_JOIN, join, static_cast<INT>(std::size(join)));
    // The length test keeps the comparison from starting before the text; a string that fails to
    // load gives length 0 and drops nothing.
    if (joinLength > 0 && joinLength <= cut && lstrcmpW(pszText + cut - joinLength, join) == 0)
      pszText[cut - joinLength] = 0;
  }
  return TRUE;
}

BOOL CTL_FormatPaperSummary(const ControlContext* pContext, LPWSTR pszText, INT cchCapacity) {
  if (pszText == nullptr || cchCapacity <= 0) return FALSE;
  // Appending measures the text held so far, so it must start out terminated.
  pszText[0] = 0;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  ModelContext* model = PG_GetContextModel(pContext);
  HMODULE resource = UTIL_ResourceModule();
  if (model == nullptr || resource == nullptr || !PG_GetContextSettings(pContext, &settings, &printer) ||
      settings == nullptr)
    return FALSE;
  INT output = 0, edge = 0, layout = 0;
  BOOL ok = DEVM_ReadNumber(PG_SETTING_OUTPUT_PAPER, settings, printer, &output) &&
            DEVM_ReadNumber(PG_SETTING_FINISH_EDGE, settings, printer, &edge) &&
            DEVM_ReadNumber(PG_SETTING_LAYOUT, settings, printer, &layout) &&
            AppendChoiceText(pContext, SETID_PAPER_SIZE, PAPER_HasPaperList(model) ? -1 : PG_CLEAN_CUT_JOIN,
                             pszText, cchCapacity);
  if (ok && output != PG_OUTPUT_AS_PAPER) {
    WCHAR before[kPieceChars] = {};
    ok = LoadStringW(resource, PG_IDS_OUTPUT_PAPER, before, kPieceChars) > 0 &&
         AppendPiece(pszText, cchCapacity, before) &&
         AppendChoiceText(pContext, PG_SETTING_OUTPUT_PAPER, PG_CLEAN_CUT_JOIN, pszText, cchCapacity);
  }
  // The zoom is not computed on this path, so a paper without a valid scale still gets its line.
  if (ok && (edge != 1 || layout == 2)) {
    WCHAR byLayout[kPieceChars] = {};
    ok = LoadStringW(resource, PG_IDS_ZOOM_BY_LAYOUT, byLayout, kPieceChars) > 0 &&
         AppendPiece(pszText, cchCapacity, byLayout);
  } else if (ok) {
    INT zoom = 0;
    LPWSTR piece = nullptr;
    ok = PG_GetZoomPercent(pContext, &zoom) &&
         CNF_FormatResourceMessage(resource, &piece, kPieceChars, PG_IDS_ZOOM, zoom) &&
         AppendPiece(pszText, cchCapacity, piece);
    // The formatted text is freed here even when it did not fit the line.
    if (piece != nullptr) GlobalFree(piece);
  }
  // Drops the pieces already appended, so no partial line is left.
  if (!ok) pszText[0] = 0;
  return ok;
}
