// The gate of a setting change: the table of settings whose change the
// constraint engine judges in a special way, the message a rule asks for,
// the write of the value with the change lists of the fired rules, the
// finishing positions that follow the orientation, and the edit box whose
// number format the range check needs.
#include "page_engine/setting_rules.h"

#include <cstring>

#include "constraints/constraint_engine.h"
#include "dm_client.h"
#include "item_values.h"
#include "page_engine/edit_records.h"
#include "page_engine/item_bindings.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_services.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

constexpr UINT kStringCaption = 265;
constexpr UINT kStringStampsFull = 427;

// Settings whose rules run even when the value is the one they hold.
constexpr WORD kSettingScale = 263;
constexpr WORD kSettingOutputTray = 266;
constexpr WORD kSettingOrientation = 7;
constexpr WORD kSettingFinishEdge = 295;

// Action kinds of CNF_EvaluateRuleFlags.
enum : WORD { kRuleActionEngine = 1, kRuleActionRange = 2, kRuleActionStampsFull = 3, kRuleActionPaper = 4 };

constexpr WORD kRuleDefault = 0x04;
constexpr WORD kSame = PG_RULE_NO_VALUE_VARIANT;

struct SettingRule {
  WORD wSettingId;
  WORD wFlags;           // without a value
  WORD wFlagsWithValue;  // kSame: the first column
};

// The settings whose change is judged in a special way; the others use 4.
constexpr SettingRule kSettingRuleTable[] = {
    {11, 0x0C, kSame},    {12, 0x0C, kSame},    {1814, 0x0C, kSame},  {1801, 0x0C, kSame},
    {1802, 0x0C, kSame},  {1812, 0x0C, kSame},  {8210, 0x0C, kSame},  {323, 0x0C, kSame},
    {451, 0x08, kSame},   {452, 0x08, kSame},   {268, 0x08, kSame},   {269, 0x08, kSame},
    {460, 0x08, kSame},   {461, 0x08, kSame},   {274, 0x08, kSame},   {275, 0x08, kSame},
    {276, 0x08, kSame},   {277, 0x08, kSame},   {278, 0x08, kSame},   {279, 0x08, kSame},
    {280, 0x08, kSame},   {281, 0x08, kSame},   {282, 0x08, kSame},   {283, 0x08, kSame},
    {284, 0x08, kSame},   {285, 0x08, kSame},   {324, 0x08, kSame},   {401, 0x08, kSame},
    {392, 0x08, kSame},   {395, 0x08, kSame},   {398, 0x08, kSame},   {393, 0x08, kSame},
    {402, 0x08, kSame},   {396, 0x08, kSame},   {399, 0x08, kSame},   {403, 0x08, kSame},
    {394, 0x08, kSame},   {397, 0x08, kSame},   {400, 0x08, kSame},   {263, 0x08, kSame},
    {306, 0x08, kSame},   {359, 0x08, kSame},   {385, 0x08, kSame},   {311, 0x08, kSame},
    {309, 0x08, kSame},   {310, 0x08, kSame},   {1863, 0x08, kSame},  {1864, 0x08, kSame},
    {1856, 0x08, kSame},  {36865, 0x10, kSame}, {272, 0x10, kSame},   {296, 0x24, 0x44},
    {321, 0x64, kSame},   {8, 0x64, kSame},     {262, 0x44, kSame},   {295, 0x01, 0x84},
    {7, 0x01, 0x84},      {1333, 0x24, kSame},  {298, 0x24, kSame},   {0, 0, 0},
};
static_assert(sizeof(kSettingRuleTable) / sizeof(kSettingRuleTable[0]) == 60);

BOOL IsStepDone(WORD wAnswer) {
  return wAnswer == CNF_NOTHING_CHANGED || wAnswer == CNF_SOMETHING_CHANGED;
}

BOOL AppendId(ChangedIdList* pList, WORD wId) {
  return CNF_AppendUniqueId(wId, CNF_CHANGED_INLINE, &pList->pwIds, &pList->wCount) == 0;
}

// The list with its terminator as a block of its own; null on no memory.
WORD* HandOut(ChangedIdList* pList) {
  if (!AppendId(pList, 0)) return nullptr;
  auto* block = static_cast<WORD*>(GlobalAlloc(GPTR, sizeof(WORD) * pList->wCount));
  if (block != nullptr) std::memcpy(block, pList->pwIds, sizeof(WORD) * pList->wCount);
  return block;
}

// The dependent changes of a proposal as entries the engine writes; a text
// value goes as the address of its pointer. Null with *pfFailed on no memory.
ChangedSetting* ChangesOf(const DependentChangeProposal& proposal, BOOL* pfFailed) {
  *pfFailed = FALSE;
  if (proposal.wChangeCount == 0 || proposal.pChanges == nullptr) return nullptr;
  auto* changes = static_cast<ChangedSetting*>(GlobalAlloc(GPTR, sizeof(ChangedSetting) * proposal.wChangeCount));
  if (changes == nullptr) {
    *pfFailed = TRUE;
    return nullptr;
  }
  for (WORD i = 0; i < proposal.wChangeCount; ++i) {
    const DependentChange& change = proposal.pChanges[i];
    changes[i] = ChangedSetting{change.wSettingId, change.wValueType, &change.value};
  }
  return changes;
}

// Whether an edit item shows the setting: as its current binding (mode 0)
// or among its settings (mode 1).
BOOL EditShows(HWND hWnd, const CtrlInfo& item, INT nMode, WORD wSettingId) {
  if (item.nKind != PG_KIND_EDIT) return FALSE;
  if (nMode == PG_CHANGE_FROM_DEFAULT) {
    INT index = 0;
    return PG_FindItemSettingIndex(&item, wSettingId, &index);
  }
  return (PG_GetItemCurrentValue(hWnd, &item) & 0xFFFF) == wSettingId;
}

// Both settings blocks as they were before a change, put back when the change
// fails half-way: a failed change writes nothing.
class SettingsSnapshot {
 public:
  SettingsSnapshot(LPVOID pSettings, LPVOID pPrinterSettings)
      : settings_(pSettings),
        printer_(pPrinterSettings),
        copy_(static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, DMA_SETTINGS_BUFFER_SIZE + DMA_PRINTER_SETTINGS_SIZE))) {
    if (copy_ == nullptr) return;
    std::memcpy(copy_, settings_, DMA_SETTINGS_BUFFER_SIZE);
    std::memcpy(copy_ + DMA_SETTINGS_BUFFER_SIZE, printer_, DMA_PRINTER_SETTINGS_SIZE);
  }
  ~SettingsSnapshot() {
    if (copy_ != nullptr) GlobalFree(copy_);
  }
  SettingsSnapshot(const SettingsSnapshot&) = delete;
  SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;

  BOOL IsTaken() const { return copy_ != nullptr; }
  void Restore() const {
    std::memcpy(settings_, copy_, DMA_SETTINGS_BUFFER_SIZE);
    std::memcpy(printer_, copy_ + DMA_SETTINGS_BUFFER_SIZE, DMA_PRINTER_SETTINGS_SIZE);
  }

 private:
  LPVOID settings_;
  LPVOID printer_;
  BYTE* copy_;
};

}  // namespace

WORD PG_GetSettingRuleFlags(WORD wSettingId, BOOL fWithValue) {
  for (const SettingRule* row = kSettingRuleTable; row->wSettingId != 0; ++row) {
    if (row->wSettingId != wSettingId) continue;
    if (fWithValue && (row->wFlagsWithValue & PG_RULE_NO_VALUE_VARIANT) == 0) return row->wFlagsWithValue;
    return row->wFlags;
  }
  return kRuleDefault;
}

BOOL PG_FindEditFormat(HWND hWnd, INT nMode, WORD wSettingId, DWORD* pdwDecimals, WORD* pwFlags) {
  if (pdwDecimals == nullptr || pwFlags == nullptr) return FALSE;
  *pdwDecimals = 0;
  *pwFlags = PG_EDIT_FORMAT_NONE;
  SheetState* state = PG_GetSheetState(hWnd);
  INT window = 0;
  const CtrlInfo* items = nullptr;
  INT count = 0;
  if (state == nullptr || !PG_GetActiveWindowIndex(state, &window) ||
      !PG_GetSlotItemTable(hWnd, window, &items, &count) || items == nullptr)
    return TRUE;
  for (INT i = 0; i < count; ++i) {
    if (!EditShows(hWnd, items[i], nMode, wSettingId)) continue;
    const auto* kindData = static_cast<const EditKindData*>(items[i].pKindData);
    const EditSpec* spec = kindData != nullptr ? kindData->pSpec : nullptr;
    if (spec == nullptr) return TRUE;
    WORD flags = (spec->wFlags & PG_EDIT_UNITS) != 0 ? PG_EDIT_FORMAT_UNITS : 0;
    if (spec->pFormat != nullptr) {
      *pdwDecimals = spec->pFormat->wDecimals;
      if (spec->pFormat->fScaled != 0) flags |= PG_EDIT_FORMAT_SCALED;
    }
    *pwFlags = flags;
    return TRUE;
  }
  return TRUE;
}

WORD PG_RunRuleAction(HWND hWnd, HANDLE hPrinter, const ConflictContext* pContext, const ChangedSetting* pChanged,
                      const ConflictResult* pResult, WORD wActionKind, const NumericRangeInfo* pRange,
                      const DependentChangeProposal* pTexts) {
  (void)hPrinter;  // the paper rule reads the model through the context
  ChoiceUnitMode units{};
  if (!PG_GetUnitMode(PG_GetSheetState(hWnd), &units) || pChanged == nullptr) return PG_CHANGE_ERROR;
  LPCWSTR current = pTexts != nullptr ? pTexts->pszCurrent : nullptr;
  LPCWSTR proposed = pTexts != nullptr ? pTexts->pszNew : nullptr;
  switch (wActionKind) {
    case kRuleActionEngine:
      return CNF_ApplyRuleAction(hWnd, pContext, pChanged, current, proposed, pResult);
    case kRuleActionRange:
      if (pRange == nullptr) return PG_CHANGE_ERROR;
      CNF_ShowConflictWarning(hWnd, pContext, pRange->wDivisor, pRange->fWhole, pChanged->wSettingId, nullptr,
                              pRange->wValueType, pRange->nLower, pRange->nUpper);
      return PG_CHANGE_KEPT;
    case kRuleActionStampsFull:
      PG_ShowResourceMessage(hWnd, kStringCaption, nullptr, MB_ICONWARNING | MB_OK, kStringStampsFull, nullptr);
      return PG_CHANGE_REFUSED;
    case kRuleActionPaper: {
      const WORD answer = CNF_ApplyRuleAction(hWnd, pContext, pChanged, current, proposed, pResult);
      if (answer != CNF_ACCEPT) return answer;
      return CNF_CheckPaperSizeRule(hWnd, pContext, pChanged);
    }
    default:
      return PG_CHANGE_KEPT;
  }
}

WORD PG_ApplyRuleChanges(const ConflictContext* pContext, const ChangedSetting* pChanged, WORD wChangeCount,
                         const ChangedSetting* pChanges, ChangedIdList* pList, const ConflictResult* pResult) {
  if (pContext == nullptr || pChanged == nullptr || pList == nullptr || pResult == nullptr) return PG_CHANGE_ERROR;
  WORD answer = PG_CHANGE_KEPT;
  if (pChanged->pValue != nullptr) {
    const WORD written = CNF_SetItemValue(pContext, pChanged);
    if (written != 0) return written;
    if (!AppendId(pList, pChanged->wSettingId)) return PG_CHANGE_ERROR;
    answer = PG_CHANGE_WRITTEN;
  }
  if (pResult->wConflictCode == 0) return answer;
  // Each step answers 3 or 4; anything else (1, or 2 when memory ran out)
  // ends the change.
  WORD step = CNF_CheckRecordList(TRUE, pContext, &pList->pwIds, &pList->wCount, pResult->wForwardCount,
                                  pResult->pwForward);
  if (IsStepDone(step))
    step = CNF_CheckRecordList(FALSE, pContext, &pList->pwIds, &pList->wCount, pResult->wReverseCount,
                               pResult->pwReverse);
  if (IsStepDone(step)) step = CNF_CheckValueEntries(pContext, &pList->pwIds, &pList->wCount, wChangeCount, pChanges);
  return IsStepDone(step) ? static_cast<WORD>(PG_CHANGE_WRITTEN) : step;
}

WORD PG_UpdateFinishingPositions(const ConflictContext* pContext, const ChangedSetting* pChanged,
                                 ChangedIdList* pList) {
  if (pContext == nullptr || pChanged == nullptr || pList == nullptr) return 1;
  if (pChanged->wSettingId != kSettingOrientation && pChanged->wSettingId != kSettingFinishEdge) return 1;
  // Runs after the write: the stored orientation and edge are the new ones.
  return CNF_RecomputeFinishing(pContext, pList);
}

namespace {

// The punch as three settings: the main page's punch (341), the value the
// job carries, and Paper and Finishing's punch holes (343, on or off) with
// the punch edge (445) that both windows show. Each punch value that has an
// edge, with that edge's value.
struct PunchEdge {
  WORD wPunch;
  BYTE bEdge;
};
constexpr PunchEdge kPunchEdges[] = {{1, 0}, {4, 1}, {3, 2}};  // left, top, right
constexpr WORD kSettingPunchHoles = 343;
constexpr WORD kSettingPunchEdge = 445;

BOOL ReadStoredNumber(const ConflictContext* pContext, WORD wId, DWORD* pdwValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pContext->pSettings, pContext->pPrinterSettings, &type, &size, &value) != DMA_OK)
    return FALSE;
  *pdwValue = ITEM_ValueAsDword(&value, type);
  return TRUE;
}

// Writes the value when the setting holds another one, and lists the setting.
BOOL WriteFollower(const ConflictContext* pContext, WORD wId, WORD wType, DWORD dwValue, ChangedIdList* pList) {
  DWORD held = 0;
  if (!ReadStoredNumber(pContext, wId, &held)) return FALSE;
  if (held == dwValue) return TRUE;
  ULONG_PTR value = dwValue;
  const ChangedSetting change{wId, wType, &value};
  return CNF_SetItemValue(pContext, &change) == 0 && AppendId(pList, wId);
}

}  // namespace

WORD PG_FollowPunch(const ConflictContext* pContext, WORD wChangedId, ChangedIdList* pList) {
  if (pContext == nullptr || pList == nullptr) return 1;
  if (wChangedId != SETID_PUNCH && wChangedId != kSettingPunchHoles && wChangedId != kSettingPunchEdge) return 0;
  DWORD punch = 0, holes = 0, edge = 0;
  if (!ReadStoredNumber(pContext, SETID_PUNCH, &punch) || !ReadStoredNumber(pContext, kSettingPunchHoles, &holes) ||
      !ReadStoredNumber(pContext, kSettingPunchEdge, &edge))
    return 1;
  const PunchEdge* byPunch = nullptr;
  const PunchEdge* byEdge = nullptr;
  for (const PunchEdge& row : kPunchEdges) {
    if (row.wPunch == punch) byPunch = &row;
    if (row.bEdge == edge) byEdge = &row;
  }
  BOOL ok = TRUE;
  if (wChangedId == SETID_PUNCH) {
    // The punch leads: the holes say whether it punches, the edge where.
    ok = WriteFollower(pContext, kSettingPunchHoles, DMA_TYPE_WORD, punch != 0 ? 1 : 0, pList) &&
         (byPunch == nullptr || WriteFollower(pContext, kSettingPunchEdge, DMA_TYPE_BYTE, byPunch->bEdge, pList));
  } else if (wChangedId == kSettingPunchHoles && holes == 0) {
    ok = WriteFollower(pContext, SETID_PUNCH, DMA_TYPE_WORD, 0, pList);
  } else if (holes != 0 || punch != 0) {
    // Punch holes ticked, or an edge picked while punching: the punch goes
    // along the edge shown, and the holes show that it punches.
    ok = byEdge != nullptr && WriteFollower(pContext, SETID_PUNCH, DMA_TYPE_WORD, byEdge->wPunch, pList) &&
         WriteFollower(pContext, kSettingPunchHoles, DMA_TYPE_WORD, 1, pList);
  }
  return ok ? 0 : 1;
}

namespace {

// Settings shown in two windows that name one printed effect each in their
// own words: the main page's staple (320, the place) and Paper and
// Finishing's staple mode (342, how many); Paper and Finishing's saddle
// stitch (1329) and the booklet's (1328); and on a booklet its reading
// direction (322, which also says the side it is bound on) and the binding
// side (437), and 2-sided printing (16), which a booklet always is.
constexpr WORD kSettingStapleMode = 342;
constexpr WORD kSettingSaddleStitch = 1329;
constexpr WORD kSettingBookletSaddleStitch = 1328;
constexpr WORD kSettingLayout = 321;
constexpr WORD kSettingReadingDirection = 322;
constexpr WORD kSettingBindingSide = 437;
constexpr DWORD kLayoutPagesPerSheet = 0;
constexpr DWORD kLayoutBooklet = 2;
constexpr DWORD kLayoutPoster = 1;
constexpr DWORD kStapleTopLeft = 1;
constexpr DWORD kStapleTwoOnTheLeft = 9;
constexpr DWORD kStapleModeOne = 1;
constexpr DWORD kStapleModeTwo = 2;
constexpr DWORD kReadingRightToLeft = 1;
constexpr DWORD kBindingLeft = 0;
constexpr DWORD kBindingRight = 1;
constexpr DWORD kDuplexOff = 1;
constexpr DWORD kDuplexShortEdge = 3;
constexpr WORD kSettingFold = 328;
constexpr DWORD kFolded = 1;
constexpr DWORD kFlat = 2;

// The staple places of one staple: top left, top right, bottom left.
BOOL IsOneStaple(DWORD dwStaple) { return dwStaple == kStapleTopLeft || dwStaple == 3 || dwStaple == 5; }

// The staple mode follows the staple's place, and the place the mode: One
// keeps a place of one staple (top left where there was none), Two staples
// two on the left, Off no staple.
BOOL FollowStaple(const ConflictContext* pContext, WORD wChangedId, ChangedIdList* pList) {
  DWORD staple = 0, mode = 0;
  if (!ReadStoredNumber(pContext, SETID_STAPLE, &staple) || !ReadStoredNumber(pContext, kSettingStapleMode, &mode))
    return FALSE;
  if (wChangedId == SETID_STAPLE) {
    const DWORD counted = staple == 0 ? 0 : staple == kStapleTwoOnTheLeft ? kStapleModeTwo
                                          : IsOneStaple(staple)          ? kStapleModeOne
                                                                         : mode;
    return WriteFollower(pContext, kSettingStapleMode, DMA_TYPE_WORD, counted, pList);
  }
  const DWORD placed = mode == 0                ? 0
                       : mode == kStapleModeTwo ? kStapleTwoOnTheLeft
                       : IsOneStaple(staple)    ? staple
                                                : kStapleTopLeft;
  return WriteFollower(pContext, SETID_STAPLE, DMA_TYPE_WORD, placed, pList);
}

// A booklet is printed on both sides, folded across, and bound on the side
// its reading direction names: 2-sided printing shows the short edge and
// the binding side left or right as the pages read. Picking a binding side
// on a booklet turns its reading direction to it. A booklet or a poster
// picked puts one page a sheet: each lays out its pages itself; a poster
// picked turns 2-sided printing off, its tiles printed one side each.
BOOL FollowBooklet(const ConflictContext* pContext, WORD wChangedId, ChangedIdList* pList) {
  DWORD layout = 0, reading = 0, side = 0;
  if (!ReadStoredNumber(pContext, kSettingLayout, &layout) ||
      !ReadStoredNumber(pContext, kSettingReadingDirection, &reading) ||
      !ReadStoredNumber(pContext, kSettingBindingSide, &side))
    return FALSE;
  // A booklet and a poster lay out the pages themselves, one page a cell;
  // the pages a sheet (the finishing edge) back at one page moves the
  // finishing positions with it, as a pick of it does.
  DWORD pagesPerSheet = 1;
  if (wChangedId == kSettingLayout && layout != kLayoutPagesPerSheet &&
      (!ReadStoredNumber(pContext, kSettingFinishEdge, &pagesPerSheet) ||
       !WriteFollower(pContext, kSettingFinishEdge, DMA_TYPE_WORD, 1, pList) ||
       (pagesPerSheet != 1 && CNF_RecomputeFinishing(pContext, pList) != 0)))
    return FALSE;
  // A poster's tiles are printed one side each.
  if (wChangedId == kSettingLayout && layout == kLayoutPoster)
    return WriteFollower(pContext, SETID_DUPLEX, DMA_TYPE_SHORT, kDuplexOff, pList);
  if (layout != kLayoutBooklet) return TRUE;
  if (wChangedId == kSettingBindingSide && (side == kBindingLeft || side == kBindingRight))
    return WriteFollower(pContext, kSettingReadingDirection, DMA_TYPE_WORD,
                         side == kBindingRight ? kReadingRightToLeft : 0, pList);
  return WriteFollower(pContext, kSettingBindingSide, DMA_TYPE_BYTE,
                       reading == kReadingRightToLeft ? kBindingRight : kBindingLeft, pList) &&
         (wChangedId != kSettingLayout || WriteFollower(pContext, SETID_DUPLEX, DMA_TYPE_SHORT, kDuplexShortEdge, pList));
}

// The printer folds a booklet it stitches, to stitch it in the fold: the
// fold that Paper and Finishing shows (and previews) says so.
BOOL FollowFold(const ConflictContext* pContext, ChangedIdList* pList) {
  DWORD layout = 0, stitched = 0;
  return ReadStoredNumber(pContext, kSettingLayout, &layout) &&
         ReadStoredNumber(pContext, kSettingBookletSaddleStitch, &stitched) &&
         WriteFollower(pContext, kSettingFold, DMA_TYPE_WORD,
                       layout == kLayoutBooklet && stitched != 0 ? kFolded : kFlat, pList);
}

}  // namespace

WORD PG_FollowFinishing(const ConflictContext* pContext, WORD wChangedId, ChangedIdList* pList) {
  if (pContext == nullptr || pList == nullptr) return 1;
  BOOL ok = TRUE;
  switch (wChangedId) {
    case SETID_STAPLE:
    case kSettingStapleMode:
      ok = FollowStaple(pContext, wChangedId, pList);
      break;
    case kSettingSaddleStitch:
    case kSettingBookletSaddleStitch: {
      DWORD stitched = 0;
      ok = ReadStoredNumber(pContext, wChangedId, &stitched) &&
           WriteFollower(pContext, wChangedId == kSettingSaddleStitch ? kSettingBookletSaddleStitch : kSettingSaddleStitch,
                         DMA_TYPE_FLAG, stitched != 0 ? 1 : 0, pList) &&
           FollowFold(pContext, pList);
      break;
    }
    case kSettingLayout:
    case kSettingReadingDirection:
    case kSettingBindingSide:
      ok = FollowBooklet(pContext, wChangedId, pList) && (wChangedId != kSettingLayout || FollowFold(pContext, pList));
      break;
    default:
      break;
  }
  return ok ? 0 : 1;
}

namespace {

BOOL Listed(const ChangedIdList& list, WORD wId) {
  for (WORD i = 0; i < list.wCount; ++i)
    if (list.pwIds[i] == wId) return TRUE;
  return FALSE;
}

}  // namespace

WORD PG_RunSettingRules(HWND hWnd, HANDLE hPrinter, INT nMode, ModelContext* pModel, LPVOID pSettings,
                        LPVOID pPrinterSettings, WORD wSettingId, WORD wType, LPCVOID pValue, WORD** ppwIds,
                        ConflictResult* pResult) {
  if (ppwIds != nullptr) *ppwIds = nullptr;
  if (pSettings == nullptr || pPrinterSettings == nullptr || pResult == nullptr || hWnd == nullptr ||
      ppwIds == nullptr || wSettingId == 0)
    return PG_CHANGE_ERROR;
  const WORD flags = PG_GetSettingRuleFlags(wSettingId, pValue != nullptr);
  const ConflictContext context{pModel, pSettings, pPrinterSettings};
  const ChangedSetting item{wSettingId, wType, pValue};

  NumericRangeInfo range{};
  if ((flags & PG_RULE_EDIT_RANGE) != 0) {
    const SheetState* state = PG_GetSheetState(hWnd);
    range.dwConversionMode = state != nullptr && state->nUnitSystem > 0 ? static_cast<DWORD>(state->nUnitSystem) : 0;
    PG_FindEditFormat(hWnd, nMode, wSettingId, &range.dwDecimals, &range.wCheckFlags);
  }
  WORD action = kRuleActionEngine;
  WORD answer = CNF_EvaluateRuleFlags(hPrinter, &context, &item, pResult, flags, &action, &range);
  if (answer == PG_CHANGE_ERROR) return PG_CHANGE_ERROR;

  DependentChangeProposal proposal{};
  ChangedSetting* changes = nullptr;
  if (answer == CNF_MESSAGE_DUE) {
    if ((flags & PG_RULE_DEPENDENTS) == 0) {
      answer = PG_RunRuleAction(hWnd, hPrinter, &context, &item, pResult, action, &range, nullptr);
    } else if (CNF_BuildDependentItemMessage(hPrinter, &context, &item, &proposal) == 0) {
      BOOL failed = FALSE;
      changes = ChangesOf(proposal, &failed);
      answer = failed ? static_cast<WORD>(PG_CHANGE_ERROR)
                      : PG_RunRuleAction(hWnd, hPrinter, &context, &item, pResult, action, &range, &proposal);
    }
  }

  ChangedIdList list;
  CNF_InitChangedList(&list);
  if (answer == CNF_ACCEPT) {
    const SettingsSnapshot before(pSettings, pPrinterSettings);
    answer = before.IsTaken() ? PG_ApplyRuleChanges(&context, &item, changes != nullptr ? proposal.wChangeCount : 0,
                                                    changes, &list, pResult)
                              : static_cast<WORD>(PG_CHANGE_ERROR);
    if (answer == PG_CHANGE_WRITTEN && (flags & PG_RULE_FINISHING) != 0 &&
        PG_UpdateFinishingPositions(&context, &item, &list) != 0)
      answer = PG_CHANGE_ERROR;
    if (answer == PG_CHANGE_WRITTEN && PG_FollowPunch(&context, wSettingId, &list) != 0) answer = PG_CHANGE_ERROR;
    if (answer == PG_CHANGE_WRITTEN && PG_FollowFinishing(&context, wSettingId, &list) != 0) answer = PG_CHANGE_ERROR;
    // A turned page moves the punch and the staple to the edge and corner
    // of the paper they were on: what shows them elsewhere moves with them.
    for (const WORD moved : {static_cast<WORD>(SETID_PUNCH), static_cast<WORD>(SETID_STAPLE)})
      if (answer == PG_CHANGE_WRITTEN && moved != wSettingId && Listed(list, moved) &&
          (PG_FollowPunch(&context, moved, &list) != 0 || PG_FollowFinishing(&context, moved, &list) != 0))
        answer = PG_CHANGE_ERROR;
    if (answer == PG_CHANGE_WRITTEN && pResult->wConflictCode == CNF_ACCEPT) CNF_ShowRuleNotice(hWnd, &context, pResult);
    if (answer != PG_CHANGE_WRITTEN && answer != PG_CHANGE_KEPT && before.IsTaken()) before.Restore();
  }
  if (changes != nullptr) GlobalFree(changes);
  CNF_FreeDependentProposal(&proposal);

  if (answer == PG_CHANGE_WRITTEN) {
    *ppwIds = HandOut(&list);
    if (*ppwIds == nullptr) answer = PG_CHANGE_ERROR;
  }
  CNF_FreeChangedList(&list);
  return answer == CNF_OUT_OF_MEMORY ? static_cast<WORD>(PG_CHANGE_ERROR) : answer;
}

WORD PG_CheckSettingChange(HWND hWnd, HANDLE hPrinter, INT nMode, ModelContext* pModel, LPVOID pSettings,
                           LPVOID pPrinterSettings, WORD wSettingId, WORD wType, LPCVOID pValue, WORD** ppwIds,
                           ConflictResult* pResult) {
  if (ppwIds != nullptr) *ppwIds = nullptr;
  // The engine's own ids have no stored value to compare with.
  if (pValue != nullptr && wSettingId < PG_FIRST_UNSTORED_ID && wSettingId != kSettingScale &&
      wSettingId != kSettingOutputTray) {
    const ConflictContext context{pModel, pSettings, pPrinterSettings};
    const ChangedSetting item{wSettingId, wType, pValue};
    const WORD match = CNF_MatchItemValue(&context, &item);
    if (match == CNF_CMP_HOLDS) return PG_CHANGE_KEPT;
    if (match != CNF_CMP_FAILS && match != CNF_CMP_NOT_COMPARABLE) return PG_CHANGE_ERROR;
  }
  return PG_RunSettingRules(hWnd, hPrinter, nMode, pModel, pSettings, pPrinterSettings, wSettingId, wType, pValue,
                            ppwIds, pResult);
}

WORD PG_CheckChangeWithPaperRule(HWND hWnd, HANDLE hPrinter, INT nMode, ModelContext* pModel, LPVOID pSettings,
                                 LPVOID pPrinterSettings, WORD wSettingId, WORD wType, LPCVOID pValue,
                                 WORD** ppwIds, ConflictResult* pResult) {
  if (ppwIds != nullptr) *ppwIds = nullptr;
  SettingsSet blocks{pSettings, pPrinterSettings, 0, nullptr};
  SettingsSet before{};
  if (!PG_IsSettingsSetValid(&blocks) || !PG_AllocSettingsSet(&before) || !PG_CopySettingsSet(&before, &blocks)) {
    PG_FreeSettingsSet(&before);
    return PG_CHANGE_ERROR;
  }
  WORD answer = PG_CheckSettingChange(hWnd, hPrinter, nMode, pModel, pSettings, pPrinterSettings, wSettingId, wType,
                                      pValue, ppwIds, pResult);
  if (answer == PG_CHANGE_WRITTEN && CNF_CheckCustomPaperRule(pModel, pSettings, pPrinterSettings) == 0) {
    PG_CopySettingsSet(&blocks, &before);
    if (ppwIds != nullptr && *ppwIds != nullptr) {
      GlobalFree(*ppwIds);
      *ppwIds = nullptr;
    }
    answer = PG_CHANGE_ERROR;
  }
  PG_FreeSettingsSet(&before);
  return answer;
}
