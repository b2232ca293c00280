// Margins of user papers: the fit checks of margin and size edits, the
// papers whose stored margins no longer fit, their repair and its message.
#include "page_engine/margin_checks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "constraints/conflict_messages.h"
#include "custom_paper.h"
#include "devmode/devmode_internal.h"
#include "devmode/paper_resolve.h"
#include "dm_client.h"
#include "model_db/model_db.h"
#include "page_engine/text_services.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "stores/paper_margin_entry.h"

namespace {

// The sides of a paper's margins.
constexpr INT kMarginSides = 4;

// Side j's place in the store's caller order.
constexpr INT kCallerOfSide[kMarginSides] = {3, 0, 2, 1};

// The two conversion functions read the same table in opposite directions, so they undo each other
// only if each caller index occurs exactly once. A repeated index would leave one caller entry
// unwritten in PG_MarginCallerFromRow. The range test comes first because the value then indexes
// seen.
constexpr bool CallerMapIsAPermutation() {
  bool seen[kMarginSides] = {};
  for (INT side = 0; side < kMarginSides; ++side) {
    if (kCallerOfSide[side] < 0 || kCallerOfSide[side] >= kMarginSides || seen[kCallerOfSide[side]]) return false;
    seen[kCallerOfSide[side]] = true;
  }
  return true;
}
static_assert(CallerMapIsAPermutation());
// Caller (c0, c1, c2, c3) is the row (c3, c0, c2, c1).
static_assert(kCallerOfSide[0] == 3 && kCallerOfSide[1] == 0 && kCallerOfSide[2] == 2 && kCallerOfSide[3] == 1);

// The two sides of an axis: 0 and 2, or 1 and 3.
constexpr INT kAxes[2][2] = {{0, 2}, {1, 3}};

// Whether the margins of axis (nSide % 2) fit the size under the layout kind:
// in portrait sides 0 and 2 lie across the width, in landscape across the
// length.
INT AxisFits(const MarginRecord& margins, INT nSide, INT nLayoutKind, const PaperSizePair& size) {
  const INT axis = nSide % 2;
  // Equal truth values select the width: portrait with axis 0 and landscape with axis 1. The two
  // mixed cases, portrait with axis 1 and landscape with axis 0, select the length.
  const BOOL acrossWidth = (nLayoutKind == USTORE_LAYOUT_PORTRAIT) == (axis == 0);
  const int64_t extent = acrossWidth ? size.wWidth : size.wLength;
  // Widened before the addition, so two large 32-bit margins cannot overflow the sum.
  const int64_t sum = static_cast<int64_t>(margins.anSides[kAxes[axis][0]]) + margins.anSides[kAxes[axis][1]];
  // The comparison is strict: margins that meet leave no area between them. On a width of 2100,
  // 1050 + 1049 fits and 1050 + 1050 does not; on an extent of 0, even zero margins do not fit.
  return sum < extent ? PG_MARGINS_FIT : PG_MARGINS_DO_NOT_FIT;
}

// AxisFits treats anything that is not portrait as landscape, so PG_CheckMarginsFitPaper uses this
// to turn an unknown orientation into a failure before asking it.
BOOL GoodLayoutKind(INT nKind) {
  return nKind == USTORE_LAYOUT_PORTRAIT || nKind == USTORE_LAYOUT_LANDSCAPE;
}

// The worse of two answers: a failure over a misfit over a fit.
INT Worse(INT nFirst, INT nSecond) {
  // The numeric order of the answers is not their order of severity: a failure is 0 and lies
  // between misfit (-1) and fit (1), so taking the minimum would hide a failure behind a misfit.
  if (nFirst == PG_MARGINS_FAILED || nSecond == PG_MARGINS_FAILED) return PG_MARGINS_FAILED;
  return nFirst == PG_MARGINS_DO_NOT_FIT || nSecond == PG_MARGINS_DO_NOT_FIT ? PG_MARGINS_DO_NOT_FIT
                                                                             : PG_MARGINS_FIT;
}

// Whether resetting a paper's margins would leave them as they are: its
// margins in force are already the defaults for the orientation. Such a
// paper is not listed for a repair, so a paper that even the defaults do not
// fit (a user size never set is 0 x 0) is not reported at every opening.
// FALSE when a value cannot be read: the paper is then listed.
BOOL HoldsDefaultMargins(HANDLE hPrinter, const ConflictContext& blocks, WORD wPaperId, const MarginSet* pSet,
                         BOOL fPerUser) {
  INT orientation = 0;
  LONG stored[4] = {};
  LONG defaults[4] = {};
  // The order matters: orientation is read and validated first because both store calls take it,
  // and the arrays are compared only once both have been filled.
  if (!DEVM_ReadNumber(SETID_ORIENTATION, blocks.pSettings, blocks.pPrinterSettings, &orientation) ||
      !GoodLayoutKind(orientation) ||
      USTORE_GetMarginsForPaper(hPrinter, blocks.pModelContext, wPaperId, stored, nullptr, pSet, fPerUser,
                                orientation) != USTORE_MARGIN_OK ||
      USTORE_GetDefaultCallerMargins(defaults, orientation) != USTORE_MARGIN_OK)
    return FALSE;
  // Both arrays are in the store's caller order, so they compare entry by entry without
  // conversion. One differing side is enough to make the paper eligible for a repair.
  return std::equal(std::begin(stored), std::end(stored), std::begin(defaults));
}

// Saturates instead of wrapping: 70000 becomes 65535, where a bare cast would give 4464 and check
// the margins against a much smaller paper. Negative values become 0.
WORD ClampToWord(INT32 nValue) {
  return static_cast<WORD>(nValue < 0 ? 0 : (nValue > 0xFFFF ? 0xFFFF : nValue));
}

// A new text of cch characters holding the formatted result, or null.
LPWSTR NewText(INT cch) {
  // The count must include the terminator. GPTR zeroes the memory, so the text starts out empty;
  // whoever ends up owning it releases it with GlobalFree.
  return static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(cch) * sizeof(WCHAR)));
}

// String uId into pszText (cchText characters); FALSE when missing.
BOOL LoadPiece(HMODULE hResource, UINT uId, LPWSTR pszText, INT cchText) {
  // LoadStringW returns the number of characters copied, so a string that exists but is empty
  // counts as missing too.
  return hResource != nullptr && LoadStringW(hResource, uId, pszText, cchText) > 0;
}

// "<name> (<width><736><length><460>)" of a custom slot.
BOOL SlotDescription(HMODULE hResource, const ConflictContext* pBlocks, WORD wPaperId, LPWSTR pszOut,
                     INT cchOut) {
  WORD widthId = 0, lengthId = 0, nameId = 0;
  WCHAR defaultName[DEVM_CUSTOM_NAME_CHARS] = {};
  // The lookup yields the ids of the settings that hold this slot's width, length and name, plus a
  // default name. An id that is no custom slot ends here with pszOut untouched.
  if (!DEVM_FindCustomPaperSlot(wPaperId, DMA_TYPE_WORD, &widthId, &lengthId, &nameId, defaultName))
    return FALSE;
  INT width = 0;
  INT length = 0;
  if (!DEVM_ReadNumber(widthId, pBlocks->pSettings, pBlocks->pPrinterSettings, &width) ||
      !DEVM_ReadNumber(lengthId, pBlocks->pSettings, pBlocks->pPrinterSettings, &length))
    return FALSE;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR text = 0;
  LPCWSTR name = defaultName;
  // The stored name replaces the default only if it is a non-empty text. A missing, wrongly typed
  // or empty name is no failure; the slot then keeps its default name.
  if (DMAC_GetValue(nameId, pBlocks->pSettings, pBlocks->pPrinterSettings, &type, &size, &text) == DMA_OK &&
      type == DMA_TYPE_TEXT && text != 0 && *reinterpret_cast<LPCWSTR>(text) != 0)
    name = reinterpret_cast<LPCWSTR>(text);
  WCHAR separator[64] = {};
  WCHAR unit[64] = {};
  if (!LoadPiece(hResource, PG_IDS_SIZE_SEPARATOR, separator, 64) ||
      !LoadPiece(hResource, PG_IDS_UNIT_MM, unit, 64))
    return FALSE;
  WCHAR shortName[DEVM_CUSTOM_NAME_CHARS] = {};
  // Cuts an overlong stored name and still terminates it, which gives the line length worked out
  // below its upper bound.
  lstrcpynW(shortName, name, DEVM_CUSTOM_NAME_CHARS);
  // At most 63 + 4 x 63 + 20 characters: within the 1,024 wsprintfW writes.
  WCHAR line[1024] = {};
  // Sizes are in tenths of a millimetre and the division drops the remainder, so 2159 is shown as
  // 215.
  wsprintfW(line, TEXT("%s (%u%s%u%s)"), shortName, static_cast<UINT>(width) / 10u, separator,
            static_cast<UINT>(length) / 10u, unit);
  // Equality is refused as well, because the terminator needs a place in pszOut.
  if (lstrlenW(line) >= cchOut) return FALSE;
  lstrcpyW(pszOut, line);
  return TRUE;
}

}  // namespace

void PG_MarginRowFromCaller(const LONG* plCaller, INT32* pnRow) {
  if (plCaller == nullptr || pnRow == nullptr) return;
  // Caller (10, 20, 30, 40) becomes the row (40, 10, 30, 20). The arrays must not overlap, since
  // entries are still read after others have been written.
  for (INT side = 0; side < kMarginSides; ++side) pnRow[side] = static_cast<INT32>(plCaller[kCallerOfSide[side]]);
}

void PG_MarginCallerFromRow(const INT32* pnRow, LONG* plCaller) {
  if (plCaller == nullptr || pnRow == nullptr) return;
  // Scatters through the same table that PG_MarginRowFromCaller gathers through, so the row (40,
  // 10, 30, 20) gives back the caller order (10, 20, 30, 40).
  for (INT side = 0; side < kMarginSides; ++side) plCaller[kCallerOfSide[side]] = pnRow[side];
}

// Settles where margins and size come from, then leaves the comparison to AxisFits. Stored margins
// go with the size passed in, so a size not yet in the settings can be tried; passed margins go
// with the paper's current size. The argument not used by the chosen mode may be null.
INT PG_CheckMarginsFitPaper(HANDLE hPrinter, const ConflictContext* pBlocks, WORD wPaperId, INT nSide,
                            const MarginRecord* pMargins, const PaperSizePair* pSize, const MarginSet* pSet,
                            BOOL fPerUser, BOOL fStoredMargins) {
  if (pBlocks == nullptr || nSide < 0 || nSide > PG_MARGIN_ALL_SIDES) return PG_MARGINS_FAILED;
  INT orientation = 0;
  if (!DEVM_ReadNumber(SETID_ORIENTATION, pBlocks->pSettings, pBlocks->pPrinterSettings, &orientation) ||
      !GoodLayoutKind(orientation))
    return PG_MARGINS_FAILED;
  MarginRecord margins{};
  PaperSizePair size{};
  if (fStoredMargins) {
    LONG caller[4] = {};
    if (pSize == nullptr ||
        USTORE_GetMarginsForPaper(hPrinter, pBlocks->pModelContext, wPaperId, caller, nullptr, pSet, fPerUser,
                                  orientation) != USTORE_MARGIN_OK)
      return PG_MARGINS_FAILED;
    // The store answers top, bottom, right, left; the record's axes are
    // sides 0 and 2 (left, right) and 1 and 3 (top, bottom).
    PG_MarginRowFromCaller(caller, margins.anSides);
    size = *pSize;
  } else {
    if (pMargins == nullptr || !CNF_GetPaperSize(pBlocks, wPaperId, &size.wWidth, &size.wLength))
      return PG_MARGINS_FAILED;
    margins = *pMargins;
  }
  // Sides 0 and 1 stand for the two axes here, since AxisFits reduces a side to its axis. For the
  // same reason sides 1 and 3 get the same answer below.
  if (nSide == PG_MARGIN_ALL_SIDES)
    return Worse(AxisFits(margins, 0, orientation, size), AxisFits(margins, 1, orientation, size));
  return AxisFits(margins, nSide, orientation, size);
}

INT PG_CheckPaperMarginChange(const ControlContext* pContext, const MarginRecord* pMargins, WORD wPaperId,
                              INT nSide, INT32 nValue, BOOL fSizeEdit) {
  const SheetState* state = PG_GetSheetState(PG_GetContextWindow(pContext));
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // Settings are required, while a null printer block is passed on to the reads.
  if (state == nullptr || !PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr ||
      nSide < 0 || nSide > PG_MARGIN_ALL_SIDES)
    return PG_MARGINS_FAILED;
  const ConflictContext blocks{PG_GetContextModel(pContext), settings, printer};
  INT perUser = 0;
  if (!DEVM_ReadNumber(PG_SETTING_MARGINS_PER_USER, settings, printer, &perUser)) return PG_MARGINS_FAILED;
  // Loaded after the checks that return early, so from here on a single release at the end covers
  // each path.
  MarginSet* set = USTORE_LoadMarginSet(state->hPrinter);
  if (set == nullptr) return PG_MARGINS_FAILED;
  // Stays a failure if the paper's size cannot be read or a margin edit brings no margins; both
  // cases still reach the release below.
  INT answer = PG_MARGINS_FAILED;
  if (fSizeEdit) {
    // The edited extent beside the other one as it is: the stored margins are
    // checked on both axes, since which one the edit touches depends on the
    // orientation.
    PaperSizePair size{};
    // Only this local copy of the size receives the edited value; the settings keep the old one,
    // and the check is told to use the copy.
    if (CNF_GetPaperSize(&blocks, wPaperId, &size.wWidth, &size.wLength)) {
      (nSide == 0 ? size.wWidth : size.wLength) = ClampToWord(nValue);
      answer = PG_CheckMarginsFitPaper(state->hPrinter, &blocks, wPaperId, PG_MARGIN_ALL_SIDES, nullptr,
                                       &size, set, perUser == 1, TRUE);
    }
  } else if (pMargins != nullptr) {
    // Works on a copy, so the caller's record is unchanged whatever the answer. The value is
    // repeated four times so that the entry for any side, or for all of them, holds it.
    MarginRecord edited = *pMargins;
    const INT32 values[4] = {nValue, nValue, nValue, nValue};
    PG_SetMarginSide(&edited, nSide, values);
    answer = PG_CheckMarginsFitPaper(state->hPrinter, &blocks, wPaperId, nSide, &edited, nullptr, set,
                                     perUser == 1, FALSE);
  }
  USTORE_FreeMarginSet(set);
  return answer;
}

// Works in two passes: first it collects the model's user papers and their sizes, then it checks
// each one's stored margins per axis. A failure in the first pass gives up with an empty list; one
// in the second pass only affects the answer and the search goes on.
INT PG_FindPapersWithBadMargins(HANDLE hPrinter, LPVOID pSettings, LPVOID pPrinterSettings,
                                ModelContext* pModelContext, BOOL fPerUser, WORD* pwPapers) {
  if (pModelContext == nullptr || pwPapers == nullptr) return PG_MARGINS_FAILED;
  std::memset(pwPapers, 0, sizeof(WORD) * PG_USER_PAPERS_MAX);
  const ConflictContext blocks{pModelContext, pSettings, pPrinterSettings};
  // The model's user papers in record order, with their sizes.
  WORD papers[PG_USER_PAPERS_MAX] = {};
  PaperSizePair sizes[PG_USER_PAPERS_MAX] = {};
  INT found = 0;
  const WORD records = DDD_GetRecordCount(pModelContext->main, DDD_REC_PAPER);
  // Records are read by their 1-based position.
  for (WORD position = 1; position <= records && found < PG_USER_PAPERS_MAX; ++position) {
    ModelRecord* record = nullptr;
    if (DDD_ReadRecordByIndex(FALSE, pModelContext->main, pModelContext->companion, DDD_REC_PAPER, position,
                              &record) != DDD_OK ||
        record == nullptr)
      return PG_MARGINS_FAILED;
    // The id is copied out so that the record can be released at once, before any of the ways out
    // of this iteration.
    const WORD id = record->wId;
    DDD_ReleaseRecord(record);
    if (!PAPER_IsUserPaperCode(id)) continue;
    papers[found] = id;
    // The size goes to the same index as the id, and found advances only when both are in place,
    // so the second pass can rely on the pairs.
    if (!CNF_GetPaperSize(&blocks, id, &sizes[found].wWidth, &sizes[found].wLength)) return PG_MARGINS_FAILED;
    ++found;
  }
  MarginSet* set = USTORE_LoadMarginSet(hPrinter);
  if (set == nullptr) return PG_MARGINS_FAILED;
  INT answer = PG_MARGINS_FIT;
  INT listed = 0;
  for (INT n = 0; n < found; ++n) {
    BOOL misfit = FALSE;
    for (INT axis = 0; axis < 2; ++axis) {
      const INT fit = PG_CheckMarginsFitPaper(hPrinter, &blocks, papers[n], axis, nullptr, &sizes[n], set,
                                              fPerUser, TRUE);
      // The last answer other than a fit wins. If one paper misfits and a later one fails, the
      // result is 0 although the first may be listed, so the list has to be read separately from
      // the answer.
      if (fit != PG_MARGINS_FIT) answer = fit;
      if (fit == PG_MARGINS_DO_NOT_FIT) misfit = TRUE;
    }
    // A misfit on one axis suffices, even if the other axis failed. A list with all 21 entries in
    // use has no closing 0, so readers must also stop at PG_USER_PAPERS_MAX.
    if (misfit && !HoldsDefaultMargins(hPrinter, blocks, papers[n], set, fPerUser))
      pwPapers[listed++] = papers[n];
  }
  USTORE_FreeMarginSet(set);
  return answer;
}

// With an empty list the loop does nothing, but the shared set is still saved and the setting
// still written, and the result is 1.
INT PG_ResetBadMargins(HANDLE hPrinter, const ConflictContext* pBlocks, BOOL fPerUser, const WORD* pwPapers) {
  if (pBlocks == nullptr || pwPapers == nullptr) return 0;
  INT orientation = 0;
  LONG defaults[4] = {};
  if (!DEVM_ReadNumber(SETID_ORIENTATION, pBlocks->pSettings, pBlocks->pPrinterSettings, &orientation) ||
      USTORE_GetDefaultCallerMargins(defaults, orientation) != USTORE_MARGIN_OK)
    return 0;
  MarginSet* set = nullptr;
  // The shared set is needed only when margins are not kept per user; otherwise set stays null and
  // the save below is skipped.
  if (!fPerUser && (set = USTORE_LoadMarginSet(hPrinter)) == nullptr) return 0;
  BOOL ok = TRUE;
  // Stops at the first paper that fails. Per-user margins written before that are not rolled back.
  for (INT n = 0; n < PG_USER_PAPERS_MAX && pwPapers[n] != 0 && ok; ++n) {
    ok = fPerUser ? USTORE_WriteUserMargins(hPrinter, pBlocks->pModelContext, pwPapers[n], defaults, nullptr,
                                            orientation) == USTORE_MARGIN_OK
                  : USTORE_SetMargins(hPrinter, pwPapers[n], defaults, set, orientation) == USTORE_MARGIN_OK;
  }
  if (set != nullptr) {
    // Saved only when each listed paper was accepted, but released in either case.
    ok = ok && USTORE_SaveMarginSet(hPrinter, set) == USTORE_MARGIN_OK;
    USTORE_FreeMarginSet(set);
  }
  const BYTE flag = fPerUser ? 1 : 0;
  // Written last and only after success, so a failed repair does not switch the setting to the
  // other kind of margins.
  return ok && DEVM_WriteNumber(PG_SETTING_MARGINS_PER_USER, pBlocks->pSettings, pBlocks->pPrinterSettings,
                                flag)
             ? 1
             : 0;
}

BOOL PG_FormatDefaultMarginText(HMODULE hResource, LPWSTR* ppszText) {
  if (ppszText == nullptr) return FALSE;
  *ppszText = nullptr;
  LONG defaults[4] = {};
  WCHAR unit[64] = {};
  // Portrait is used whatever the current orientation, and only the first of the four defaults
  // goes into the text.
  if (USTORE_GetDefaultCallerMargins(defaults, USTORE_LAYOUT_PORTRAIT) != USTORE_MARGIN_OK ||
      !LoadPiece(hResource, PG_IDS_UNIT_MM, unit, 64))
    return FALSE;
  LPWSTR number = nullptr;
  if (!CTL_FormatDecimal(&number, 1, TRUE, CTL_NUMBER_DECIMAL, defaults[0])) return FALSE;
  // The 2 extra characters are the space and the terminator.
  LPWSTR text = NewText(lstrlenW(number) + lstrlenW(unit) + 2);
  if (text != nullptr) wsprintfW(text, TEXT("%s %s"), number, unit);
  GlobalFree(number);
  *ppszText = text;
  return text != nullptr;
}

BOOL PG_FormatPaperDescription(HMODULE hResource, const ConflictContext* pBlocks, WORD wPaperId,
                               LPWSTR* ppszText) {
  if (ppszText == nullptr) return FALSE;
  *ppszText = nullptr;
  if (pBlocks == nullptr || pBlocks->pModelContext == nullptr) return FALSE;
  WCHAR described[PG_MARGIN_TEXT_CHARS] = {};
  if (wPaperId == PAPER_USER_DEFINED) {
    const ModelContext* model = pBlocks->pModelContext;
    ModelRecord* record = nullptr;
    if (DDD_ReadRecord(FALSE, model->main, model->companion, DDD_REC_PAPER, wPaperId, 0, &record) != DDD_OK ||
        record == nullptr)
      return FALSE;
    const LPCWSTR name = DDD_GetRecordName(record);
    // The name must leave room for the terminator in described. It is copied while the record is
    // still held, and the record is released before a failure is returned.
    const BOOL named = name != nullptr && lstrlenW(name) < PG_MARGIN_TEXT_CHARS;
    if (named) lstrcpyW(described, name);
    DDD_ReleaseRecord(record);
    if (!named) return FALSE;
  } else if (!PAPER_IsCustomPaperCode(wPaperId) ||
             !SlotDescription(hResource, pBlocks, wPaperId, described, PG_MARGIN_TEXT_CHARS)) {
    return FALSE;
  }
  WCHAR suffix[64] = {};
  if (!LoadPiece(hResource, PG_IDS_PAPER_MARGINS, suffix, 64)) return FALSE;
  // Room for both parts, the joining space and the terminator.
  LPWSTR text = NewText(lstrlenW(described) + lstrlenW(suffix) + 2);
  if (text == nullptr) return FALSE;
  lstrcpyW(text, described);
  lstrcatW(text, TEXT(" "));
  lstrcatW(text, suffix);
  *ppszText = text;
  return TRUE;
}

INT PG_FormatMarginMessage(HMODULE hResource, const ConflictContext* pBlocks, INT nMessageId,
                           const WORD* pwPapers, LPWSTR* ppszText, INT cchCapacity, BOOL fAppend) {
  if (pwPapers == nullptr || ppszText == nullptr || (fAppend && *ppszText == nullptr)) return 0;
  if (!fAppend) *ppszText = nullptr;
  // Nothing to report counts as success: an appended-to text stays as it is, and otherwise the
  // caller gets a null text with the 1 and must expect it.
  if (pwPapers[0] == 0) return 1;
  LPWSTR margin = nullptr;
  // Made once, because the same default margin goes into the line of each paper.
  if (!PG_FormatDefaultMarginText(hResource, &margin)) return 0;
  ConflictLines lines{};
  BOOL ok = CNF_InitLines(&lines, PG_MARGIN_TEXT_CHARS);
  for (INT n = 0; ok && n < PG_USER_PAPERS_MAX && pwPapers[n] != 0; ++n) {
    LPWSTR description = nullptr;
    LPWSTR line = nullptr;
    // The chain stops at the first failing step. Both pointers start as null, so the releases
    // below free just what was made.
    ok = PG_FormatPaperDescription(hResource, pBlocks, pwPapers[n], &description) &&
         CNF_FormatResourceMessage(hResource, &line, PG_MARGIN_TEXT_CHARS, PG_IDS_MARGIN_LINE, description,
                                   margin) &&
         CNF_AppendLine(&lines, line);
    if (description != nullptr) GlobalFree(description);
    if (line != nullptr) GlobalFree(line);
  }
  GlobalFree(margin);
  if (ok && fAppend) {
    const INT length = lstrlenW(*ppszText);
    // The 1 is the line break and the strict comparison keeps a place for the terminator: 10
    // existing characters and 20 new ones need a capacity of 32. The break is counted even when
    // the existing text is empty and none is added.
    ok = length + 1 + lines.cchLength < cchCapacity;
    if (ok) {
      if (length != 0) lstrcatW(*ppszText, TEXT("\n"));
      lstrcatW(*ppszText, lines.pszText);
    }
  } else if (ok && nMessageId == PG_MESSAGE_LINES_ONLY) {
    *ppszText = NewText(PG_MARGIN_TEXT_CHARS);
    ok = *ppszText != nullptr;
    // The new text has the same PG_MARGIN_TEXT_CHARS size that was given to CNF_InitLines above.
    if (ok) lstrcpyW(*ppszText, lines.pszText);
  } else if (ok) {
    ok = CNF_FormatResourceMessage(hResource, ppszText, cchCapacity, static_cast<UINT>(nMessageId),
                                   lines.pszText);
  }
  // Reached after a failed start or line as well, so the collected lines are released on each
  // path.
  CNF_FreeLines(&lines);
  return ok ? 1 : 0;
}
