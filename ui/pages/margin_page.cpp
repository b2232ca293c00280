// The paper margin page (window 28): the side maps and icons, the work
// record of the rows, the item handlers and the apply that stores the rows.
#include "pages/margin_page.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdlib>
#include <cstring>

#include "constraints/conflict_messages.h"
#include "custom_paper/custom_paper_entries.h"
#include "dialogs/font_substitution.h"
#include "dm_client.h"
#include "illustrations/picture_engine.h"
#include "model_db/model_db.h"
#include "page_engine/check_radio.h"
#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/choice_icon.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/margin_checks.h"
#include "page_engine/owner_window.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_services.h"
#include "page_engine/unit_values.h"
#include "page_engine/window_lifecycle.h"
#include "page_parts/label_helpers.h"
#include "page_parts/shared_handlers.h"
#include "resource_ids.h"
#include "settings_ids.h"
#include "stores/margin_store.h"
#include "stores/paper_margin_entry.h"
#include "utilities.h"
#include "watermarks/watermark_preview.h"

namespace {

// Lets the user keep margins of their own for each paper and stores them when the sheet is
// applied. The values live in a work record hung on the sheet, with one row per paper in the list;
// the four side settings merely show the row of the paper now selected. A typed or stepped value
// is checked against range and paper, written to its setting and copied back into the row. The
// record is built when the dialog opens, or on activation if it is gone, and freed on apply or
// reset. PG_MarginPanelApply therefore has to write the rows to the stores before it lets the
// engine pass the apply on to the items.
struct SideIcons {
  INT nControlId;
  INT nPortrait;   // orientation value 1
  INT nLandscape;  // orientation value 2
};
// Entries are found by control id, so their order is free. Control 1661, for example, takes icon
// 876 for orientation 1 and 900 for orientation 2.
constexpr SideIcons kSideIcons[] = {
    {1661, 876, 900},
    {1662, 882, 881},
    {1663, 884, 883},
    {1664, 880, 879},
};
static_assert(sizeof(kSideIcons) / sizeof(kSideIcons[0]) == MARGP_SIDES);

}  // namespace

// The index is the side number used by the rows, limits and defaults, and it does not follow the
// setting ids: side 1 is 1827 and side 2 is 1826. Changing this order would attach the values in
// the rows to other edits.
const WORD MARGP_SideSettings[MARGP_SIDES] = {1825, 1827, 1826, 1828};

// On FALSE the caller's icon id is left untouched. Orientation 2 with control 1662 gives 881; an
// orientation other than 1 or 2, or an unknown control, gives no icon.
BOOL PG_MarginSideIcon(DWORD dwOrientation, INT nOrientations, INT nControlId, INT* pnIconId) {
  // The table knows two orientations, so a list offering more is turned away. A count of 0, which
  // SideIconOf passes when there is no list, is let through.
  if (pnIconId == nullptr || nOrientations > 2) return FALSE;
  if (dwOrientation != 1 && dwOrientation != 2) return FALSE;
  for (const SideIcons& icons : kSideIcons) {
    if (icons.nControlId != nControlId) continue;
    *pnIconId = dwOrientation == 1 ? icons.nPortrait : icons.nLandscape;
    return TRUE;
  }
  return FALSE;
}

// ---- the page -----------------------------------------------------------------------

namespace {

constexpr INT kWindowMargins = 28;
constexpr DWORD kMarginHelpTopic = 9060;
constexpr INT kCaptionId = IDS_CONFLICT_CAPTION;
constexpr UINT kRangeWarningId = 700;
constexpr WORD kMarginKeyProperty = 30;

enum : INT {
  kOwnMarginsCheck = 1658,
  kPaperList = 1361,
  kMillimetreButton = 1674,
  kInchButton = 1690,
  kDefaultsButton = 1090,
};

enum : WORD {
  kOrientation = 7,
  kPaperSize = 8,
  kEdgeToEdge = 383,
  kOwnMargins = 387,
  kMarginPaper = 1824,
};

// The work record's pointer follows the custom-paper dialog's in the sheet's
// handler work bytes.
constexpr SIZE_T kMarginWorkOffset = ILL_WORK_OFFSET + sizeof(IllustrationWork) + sizeof(StampWork) +
                                     sizeof(FontSubstWork*) + sizeof(CustomPaperEditEntry*);
// The pointer has to end before the last two font handles' worth of the work bytes. A record type
// added in front of it moves the offset, and this stops the build when the room runs out.
static_assert(kMarginWorkOffset + sizeof(MarginWorkRecord*) <= PG_HANDLER_WORK_BYTES - 2 * sizeof(HFONT));

constexpr WORD kShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting k387[] = {{kOwnMargins, kShown}};
constexpr ItemSetting k1824[] = {{kMarginPaper, kShown}};
constexpr ItemSetting kSide0[] = {{1825, kShown}};
constexpr ItemSetting kSide1[] = {{1827, kShown}};
constexpr ItemSetting kSide2[] = {{1826, kShown}};
constexpr ItemSetting kSide3[] = {{1828, kShown}};
constexpr ItemSetting kSide0Label[] = {{1825, 0}};
constexpr ItemSetting kSide1Label[] = {{1827, 0}};
constexpr ItemSetting kSide2Label[] = {{1826, 0}};
constexpr ItemSetting kSide3Label[] = {{1828, 0}};

constexpr StaticSpec kStateOnly = {PG_STATIC_STATE_ONLY, 0};
constexpr INT kUnitButtons[] = {kMillimetreButton, kInchButton};
constexpr RadioGroupSpec kUnitGroup = {2, kUnitButtons};
constexpr INT kUnscaled = 0;

INT MarginStepCheck(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, const EditSpec* pSpec,
                    LPVOID pValue, LPARAM lExtra);

// The decimal places are rewritten for the unit system the sheet shows.
NumberFormat g_marginFormat = {1, 0};
// The spec is constant, but the number format it points to is not. Code that needs the places for
// its own use takes a copy through ShownSpec.
const EditSpec kMarginSpec = {PG_EDIT_NUMERIC | PG_EDIT_DECIMALS | PG_EDIT_UNITS,
                              6,
                              nullptr,
                              &g_marginFormat,
                              PG_EDIT_CHECK_KILLACTIVE | PG_EDIT_CHECK_KILLFOCUS,
                              &MarginStepCheck};
const EditKindData kMarginEdit = {&kMarginSpec};

// The edit of side 0 gives the range of every side.
constexpr INT kFirstEditIndex = 3;
// Both indexes are positions in kMarginItems counted from zero: the page's own entry is 0, the
// check box 1, the list 2 and the edit 1666 is 3. An item inserted ahead of them means changing
// these numbers too.
constexpr INT kPaperListIndex = 2;

// Each side's edit and up-down control are bound to the same setting, which ties the pair together
// when PG_FindSiblingItem looks for the partner by kind. The groups run through the sides in the
// order 0, 2, 1, 3, so an entry's place in its group is not its side number; SideOfItem gets that
// from the setting.
const CtrlInfo kMarginItems[] = {
    PG_UnboundItem(PG_NONE, PG_KIND_NONE, &PG_MarginPanelLifecycle, nullptr),
    PG_TableItem(kOwnMarginsCheck, k387, PG_KIND_CHECK, nullptr, nullptr, kOwnMarginsCheck,
                 IDS_KEY_OWN_MARGINS),
    PG_TableItem(kPaperList, k1824, PG_KIND_LIST, &PG_MarginPaperListHandler, nullptr),
    PG_TableItem(1666, kSide0, PG_KIND_EDIT, &PG_MarginEditHandler, &kMarginEdit),
    PG_TableItem(1681, kSide2, PG_KIND_EDIT, &PG_MarginEditHandler, &kMarginEdit),
    PG_TableItem(1676, kSide1, PG_KIND_EDIT, &PG_MarginEditHandler, &kMarginEdit),
    PG_TableItem(1686, kSide3, PG_KIND_EDIT, &PG_MarginEditHandler, &kMarginEdit),
    PG_TableItem(1667, kSide0, PG_KIND_UPDOWN, &PG_MarginSpinHandler, &kUnscaled),
    PG_TableItem(1682, kSide2, PG_KIND_UPDOWN, &PG_MarginSpinHandler, &kUnscaled),
    PG_TableItem(1677, kSide1, PG_KIND_UPDOWN, &PG_MarginSpinHandler, &kUnscaled),
    PG_TableItem(1687, kSide3, PG_KIND_UPDOWN, &PG_MarginSpinHandler, &kUnscaled),
    PG_UnboundItem(1661, PG_KIND_NONE, &PG_MarginIconHandler, nullptr),
    PG_UnboundItem(1662, PG_KIND_NONE, &PG_MarginIconHandler, nullptr),
    PG_UnboundItem(1663, PG_KIND_NONE, &PG_MarginIconHandler, nullptr),
    PG_UnboundItem(1664, PG_KIND_NONE, &PG_MarginIconHandler, nullptr),
    PG_TableItem(1665, kSide0Label, PG_KIND_STATIC, &PG_RangeLabelHandler, &kStateOnly, PG_NONE,
                 IDS_MARGIN_FIRST_PREFIX),
    PG_TableItem(1680, kSide2Label, PG_KIND_STATIC, &PG_RangeLabelHandler, &kStateOnly, PG_NONE,
                 IDS_MARGIN_SECOND_PREFIX),
    PG_TableItem(1675, kSide1Label, PG_KIND_STATIC, &PG_RangeLabelHandler, &kStateOnly, PG_NONE,
                 IDS_MARGIN_THIRD_PREFIX),
    PG_TableItem(1685, kSide3Label, PG_KIND_STATIC, &PG_RangeLabelHandler, &kStateOnly, PG_NONE,
                 IDS_MARGIN_FOURTH_PREFIX),
    PG_UnboundItem(kMillimetreButton, PG_KIND_NONE, &PG_MarginUnitRadioHandler, &kUnitGroup),
    PG_UnboundItem(kInchButton, PG_KIND_NONE, &PG_MarginUnitRadioHandler, &kUnitGroup),
    PG_UnboundItem(kDefaultsButton, PG_KIND_NONE, &PG_MarginDefaultsButton, nullptr),
};

// The unit names beside the edits, zero-terminated for CTL_SetUnitLabels.
constexpr INT kUnitLabels[] = {1668, 1678, 1683, 1688, 0};

// PSN_APPLY is slot 5 of the engine's table.
constexpr INT kApplySlot = 5;
constexpr WindowCallback kMarginCallbacks[] = {{kApplySlot, &PG_MarginPanelApply}};

void PutWork(SheetState* pState, MarginWorkRecord* pWork) {
  // Only the pointer is kept in the sheet's bytes, and it is copied bytewise so that the offset
  // need not be aligned for a pointer.
  std::memcpy(pState->abHandlerWork + kMarginWorkOffset, &pWork, sizeof(pWork));
}

MarginWorkRecord* WorkOf(const SheetState* pState) {
  // A null state gives a null record, so callers can pass on the result of a failed sheet lookup
  // without testing it first.
  if (pState == nullptr) return nullptr;
  MarginWorkRecord* work = nullptr;
  std::memcpy(&work, pState->abHandlerWork + kMarginWorkOffset, sizeof(work));
  return work;
}

MarginWorkRecord* ContextWork(const ControlContext* pContext) {
  return WorkOf(PG_GetSheetState(PG_GetContextWindow(pContext)));
}

// Frees the work record and what it owns, and clears the sheet's pointer.
void FreeWork(SheetState* pState) {
  // With no state or no record this ends at once, so it may be called again or before anything was
  // built.
  MarginWorkRecord* work = WorkOf(pState);
  if (work == nullptr) return;
  if (work->pModelRows != nullptr) GlobalFree(work->pModelRows);
  if (work->pRows != nullptr) GlobalFree(work->pRows);
  // The key base came from the model database and goes back to it; the rows and the record itself
  // came from GlobalAlloc.
  if (work->pszKeyBase != nullptr) DDD_FreeMemory(const_cast<LPWSTR>(work->pszKeyBase));
  GlobalFree(work);
  PutWork(pState, nullptr);
}

// The side a margin setting is shown on; -1 for another setting.
INT SideOfSetting(WORD wSettingId) {
  // Setting 1826, for example, is found at index 2 and so answers side 2.
  for (INT side = 0; side < MARGP_SIDES; ++side)
    if (MARGP_SideSettings[side] == wSettingId) return side;
  return -1;
}

INT SideOfItem(const CtrlInfo* pItem) {
  // Only the item's first setting counts. An item without settings answers -1, which the callers
  // treat as having no side.
  if (pItem == nullptr || pItem->cSettings < 1 || pItem->pSettings == nullptr) return -1;
  return SideOfSetting(pItem->pSettings[0].wSettingId);
}

BOOL ReadNumber(const ControlContext* pContext, WORD wSettingId, INT* pnValue) {
  DWORD value = 0;
  // On failure the caller's variable keeps its old value, so callers set it beforehand.
  if (!PG_ReadContextNumber(pContext, wSettingId, &value)) return FALSE;
  *pnValue = static_cast<INT>(value);
  return TRUE;
}

// Writes a number into a setting of the context's settings in the setting's
// own type and width, without the checks of a user's change: the page moves
// values between its rows and the settings that show them.
BOOL WriteNumber(const ControlContext* pContext, WORD wSettingId, INT nValue) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // The read serves to learn the setting's type and size, which the write below must repeat. Its
  // value is thrown away.
  if (DMAC_GetValue(wSettingId, settings, printer, &type, &size, &value) != DMA_OK) return FALSE;
  // Going through DWORD keeps a negative number from being sign-extended to 64 bits: -1 is passed
  // as 0xFFFFFFFF.
  value = static_cast<ULONG_PTR>(static_cast<DWORD>(nValue));
  return DMAC_SetValue(wSettingId, settings, printer, type, size, &value) == DMA_OK;
}

BOOL OwnMarginsOn(const ControlContext* pContext) {
  INT own = 0;
  // A setting that cannot be read counts as off, which leaves the edits read-only and the rows
  // unwritten on apply.
  return ReadNumber(pContext, kOwnMargins, &own) && own == 1;
}

// The first row of the paper among cRows; null when none has it.
MarginRow* FindRow(MarginRow* pRows, INT cRows, INT nPaperId) {
  if (pRows == nullptr) return nullptr;
  // Rows hold the paper id as a SHORT, so the wanted id is narrowed in the same way: paper 40000
  // is stored as -25536 and is still found.
  for (INT i = 0; i < cRows; ++i)
    if (pRows[i].nPaperId == static_cast<SHORT>(nPaperId)) return &pRows[i];
  return nullptr;
}

// The row of the paper setting 1824 names: a current row, or with fModel a
// row of the model.
MarginRow* CurrentRow(const ControlContext* pContext, BOOL fModel) {
  // The answer points into the work record, so it must not be kept across a rebuild, an apply or a
  // reset.
  MarginWorkRecord* work = ContextWork(pContext);
  INT paper = 0;
  if (work == nullptr || !ReadNumber(pContext, kMarginPaper, &paper)) return nullptr;
  return fModel ? FindRow(work->pModelRows, work->cModelRows, paper) : FindRow(work->pRows, work->cRows, paper);
}

// The setting of side j copied into the current row.
void CopySettingToRow(const ControlContext* pContext, INT nSide) {
  // The value comes from the setting, not from the edit's text, so the row ends up with what the
  // engine really holds. A side of -1 changes nothing.
  MarginRow* row = CurrentRow(pContext, FALSE);
  INT value = 0;
  if (row != nullptr && nSide >= 0 && ReadNumber(pContext, MARGP_SideSettings[nSide], &value))
    row->anMargins[nSide] = value;
}

MarginRecord RecordOf(const MarginRow& row) {
  MarginRecord record{};
  for (INT side = 0; side < MARGP_SIDES; ++side) record.anSides[side] = row.anMargins[side];
  return record;
}

// While set, the edit's focus loss and the page's validation leave the edit
// alone: its up-down control is moving the value, or its message is up.
BOOL IsEditMarked(HWND hWindow, INT nControlId) {
  // An edit without a text state cannot be marked and counts as unmarked.
  const EditTextState* text = CTL_FindEditTextState(hWindow, nControlId);
  return text != nullptr && text->fInMessage != 0;
}

// Sets the mark and answers what it was.
INT MarkEdit(HWND hWindow, INT nControlId, INT nMark) {
  EditTextState* text = CTL_FindEditTextState(hWindow, nControlId);
  if (text == nullptr) return 0;
  // The old mark is returned so that the caller can put it back instead of clearing it, which lets
  // marked stretches nest.
  const INT before = text->fInMessage;
  text->fInMessage = nMark;
  return before;
}

// The paper's margins from the model: the record's four margin fields are
// in stored order.
BOOL BuildModelRows(ModelContext* pModel, INT nLayoutKind, MarginWorkRecord* pWork) {
  const WORD records = DDD_GetRecordCount(pModel->main, DDD_REC_PAPER);
  // A model without paper records is no failure: the row pointer stays null and FindRow then finds
  // nothing.
  if (records == 0) return TRUE;
  // The array is hung on the record at once, so a failure further down leaves it to the FreeWork
  // call in PG_BuildMarginWork.
  pWork->pModelRows = static_cast<MarginRow*>(GlobalAlloc(GPTR, sizeof(MarginRow) * records));
  if (pWork->pModelRows == nullptr) return FALSE;
  // Records are read by their 1-based position.
  for (WORD position = 1; position <= records; ++position) {
    ModelRecord* record = nullptr;
    if (DDD_ReadRecordByIndex(FALSE, pModel->main, pModel->companion, DDD_REC_PAPER, position, &record) != DDD_OK ||
        record == nullptr)
      return FALSE;
    DddPair leftBottom{};
    DddPair rightTop{};
    // The id is copied out and the adjustments are read before the record is released, because it
    // may not be touched after that. Releasing it before the status test covers the failing path
    // as well.
    const WORD id = record->wId;
    const WORD status = DDD_GetPaperAdjustments(record, &leftBottom, &rightTop);
    DDD_ReleaseRecord(record);
    if (status != DDD_OK) return FALSE;
    LONG stored[MARGP_SIDES] = {leftBottom.wFirst, leftBottom.wSecond, rightTop.wFirst, rightTop.wSecond};
    LONG caller[MARGP_SIDES] = {};
    if (USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, nLayoutKind, stored, caller) != USTORE_MARGIN_OK)
      return FALSE;
    // The count grows only once a record has been read and converted. It starts at zero because
    // the work record is allocated zeroed.
    MarginRow& row = pWork->pModelRows[pWork->cModelRows++];
    row.nPaperId = static_cast<SHORT>(id);
    PG_MarginRowFromCaller(caller, row.anMargins);
  }
  return TRUE;
}

// One row per entry of the paper list, with the margins the stores hold for
// the paper now.
BOOL BuildListRows(const ControlContext* pContext, const ChoiceList* pList, INT nLayoutKind,
                   MarginWorkRecord* pWork) {
  const SheetState* state = PG_GetSheetState(PG_GetContextWindow(pContext));
  INT perUser = 0;
  if (state == nullptr || !ReadNumber(pContext, PG_SETTING_MARGINS_PER_USER, &perUser)) return FALSE;
  // The set is loaded once and serves every paper of the list, and it is freed below whether or
  // not the loop got to its end.
  MarginSet* set = USTORE_LoadMarginSet(state->hPrinter);
  if (set == nullptr) return FALSE;
  BOOL built = TRUE;
  for (INT i = 0; i < pWork->cRows && built; ++i) {
    const ChoiceEntry* entry = CTL_GetChoice(pList, i);
    LONG caller[MARGP_SIDES] = {};
    const WORD paper = entry != nullptr ? static_cast<WORD>(entry->value) : 0;
    // The first paper that cannot be read ends the loop and fails the whole build, so a list with
    // some rows left at zero never reaches the page. The key base must already be in the record
    // here.
    built = entry != nullptr &&
            USTORE_GetMarginsForPaper(state->hPrinter, PG_GetContextModel(pContext), paper, caller,
                                      pWork->pszKeyBase, set, perUser == 1, nLayoutKind) == USTORE_MARGIN_OK;
    if (!built) break;
    pWork->pRows[i].nPaperId = static_cast<SHORT>(paper);
    PG_MarginRowFromCaller(caller, pWork->pRows[i].anMargins);
  }
  USTORE_FreeMarginSet(set);
  return built;
}

// The choice list of the paper list (setting 1824); null when none was made.
const ChoiceList* PaperListOf(const ControlContext* pContext) {
  return PG_GetItemChoiceList(PG_GetContextWindow(pContext), &kMarginItems[kPaperListIndex]);
}

BOOL BuildWork(ControlContext* pContext, MarginWorkRecord* pWork) {
  ModelContext* model = PG_GetContextModel(pContext);
  INT orientation = 0;
  const ChoiceList* list = PaperListOf(pContext);
  const INT entries = CTL_GetChoiceCount(list);
  // A negative entry count means there is no usable list, while a count of zero is accepted and
  // gives a record without rows.
  if (model == nullptr || entries < 0 || !ReadNumber(pContext, kOrientation, &orientation)) return FALSE;
  pWork->cRows = entries;
  // An empty list still gets room for one row, so a null pointer here stands for failed memory and
  // nothing else.
  pWork->pRows = static_cast<MarginRow*>(GlobalAlloc(GPTR, sizeof(MarginRow) * (entries > 0 ? entries : 1)));
  if (pWork->pRows == nullptr || !BuildModelRows(model, orientation, pWork)) return FALSE;
  INT minimum = 0;
  INT maximum = 0;
  if (!PG_GetItemRange(pContext, &kMarginItems[kFirstEditIndex], &minimum, &maximum)) return FALSE;
  LONG defaults[MARGP_SIDES] = {};
  // The defaults come in the caller's order for the orientation now set and are turned into side
  // order, so the Defaults button can copy them straight into any row.
  if (USTORE_GetDefaultCallerMargins(defaults, orientation) != USTORE_MARGIN_OK) return FALSE;
  PG_MarginRowFromCaller(defaults, pWork->anDefaults);
  for (INT side = 0; side < MARGP_SIDES; ++side) {
    pWork->anMinimum[side] = minimum;
    pWork->anMaximum[side] = maximum;
    pWork->anZero[side] = 0;
  }
  LPWSTR keyBase = nullptr;
  if (DDD_GetPropertyString(model->main, kMarginKeyProperty, 0, &keyBase) != DDD_OK) return FALSE;
  // The record takes over the string before the last step, for two reasons: BuildListRows reads it
  // from there, and FreeWork releases it if that step fails.
  pWork->pszKeyBase = keyBase;
  return BuildListRows(pContext, list, orientation, pWork);
}

// The icon of a side icon control for the orientation now set.
INT SideIconOf(ControlContext* pContext, WORD, INT nControlId, INT* pnIconId) {
  // The callback answers 0 for success and 1 for failure, the reverse of PG_MarginSideIcon's BOOL.
  INT orientation = 0;
  if (!ReadNumber(pContext, kOrientation, &orientation)) return 1;
  const ChoiceList* orientations = PG_FindChoiceList(pContext, kOrientation);
  const INT entries = orientations != nullptr ? CTL_GetChoiceCount(orientations) : 0;
  return PG_MarginSideIcon(static_cast<DWORD>(orientation), entries, nControlId, pnIconId) ? 0 : 1;
}

// The refresh of a margin edit: its side's setting from the current row, the
// zero margins or the model's row, and the edit read-only unless the user
// keeps own margins.
void RefreshMarginEdit(ControlContext* pContext, const CtrlInfo* pItem, INT nSide) {
  MarginWorkRecord* work = ContextWork(pContext);
  if (work == nullptr || nSide < 0) return;
  const WORD setting = MARGP_SideSettings[nSide];
  INT edgeToEdge = 0;
  const BOOL own = OwnMarginsOn(pContext);
  const MarginRow* row = nullptr;
  BOOL written = FALSE;
  // Three sources are tried in turn: with own margins on, the user's row; otherwise zero if
  // setting 383 is 1; otherwise the model's row. The last two change the setting but not the
  // user's row, so switching own margins on again brings the user's values back.
  if (own) {
    row = CurrentRow(pContext, FALSE);
    if (row != nullptr) written = WriteNumber(pContext, setting, row->anMargins[nSide]);
  } else if (ReadNumber(pContext, kEdgeToEdge, &edgeToEdge) && edgeToEdge == 1) {
    written = WriteNumber(pContext, setting, work->anZero[nSide]);
  } else {
    row = CurrentRow(pContext, TRUE);
    if (row != nullptr) written = WriteNumber(pContext, setting, row->anMargins[nSide]);
  }
  // WriteNumber goes past the items' bindings, so the edit and its up-down control have to load
  // the new value before they show it. If nothing was written, both keep what they had.
  if (written) {
    HWND window = PG_GetContextWindow(pContext);
    PG_LoadItemBindingValues(pContext, pItem);
    if (const CtrlInfo* spin = PG_FindSiblingItem(pContext, window, pItem, PG_KIND_UPDOWN); spin != nullptr)
      PG_LoadItemBindingValues(pContext, spin);
    PG_SetContextResult(pContext, 1);
  }
}

// The up-down's step as the engine's up-down behaviour computed it, checked
// against the paper with the current row's other margins. Margin edits
// check their own typed values in PG_ValidateMarginEdit.
INT MarginStepCheck(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, const EditSpec*, LPVOID pValue,
                    LPARAM) {
  // Any message but a step is accepted here without a check.
  if (uMessage != WM_VSCROLL) return 1;
  const INT side = SideOfItem(pItem);
  const MarginRow* row = CurrentRow(pContext, FALSE);
  // A step that cannot be checked, for want of a side, a row or a value, is refused.
  if (side < 0 || row == nullptr || pValue == nullptr) return 0;
  // The check gets all four margins of the row together with the side that moves and its new
  // value, because whether a margin fits depends on the others.
  const MarginRecord margins = RecordOf(*row);
  const INT32 value = *static_cast<const INT*>(pValue);
  const INT answer = PG_CheckPaperMarginChange(pContext, &margins, static_cast<WORD>(row->nPaperId), side, value,
                                               FALSE);
  // This one answer refuses the step; whatever else the check returns lets it through.
  if (answer == PG_MARGINS_DO_NOT_FIT) {
    PG_ShowResourceMessage(PG_GetContextWindow(pContext), kCaptionId, nullptr, MB_ICONWARNING | MB_OK,
                           IDS_MARGIN_REFUSED, nullptr);
    return 0;
  }
  return 1;
}

// A copy of the edit's spec with the places of the unit system it shows.
EditSpec ShownSpec(HWND hWindow, const CtrlInfo* pItem, NumberFormat* pFormat) {
  EditSpec shown = kMarginSpec;
  *pFormat = *kMarginSpec.pFormat;
  // The copied spec points at the caller's format, so the conversion sets the places there and not
  // in the shared one. The format must live at least as long as the returned spec.
  shown.pFormat = pFormat;
  INT ignored = 0;
  CTL_ConvertEditUnits(hWindow, 2, pItem->pSettings[0].wSettingId, DMA_TYPE_LONG, 0, &ignored, &shown);
  return shown;
}

}  // namespace

const WndInfo MARGP_PageInfo = {kMarginItems, static_cast<WORD>(sizeof(kMarginItems) / sizeof(kMarginItems[0])),
                                kMarginHelpTopic, nullptr, nullptr, 0};

INT_PTR CALLBACK PG_Window28Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kWindowMargins, PG_TYPE_NESTED_PAGE,
                            kMarginCallbacks, static_cast<INT>(sizeof(kMarginCallbacks) / sizeof(kMarginCallbacks[0])));
}

MarginWorkRecord* PG_GetMarginWork(HWND hWindow) {
  // The pointer is good until the record is next rebuilt or freed, and it is null while the page
  // has no rows.
  return WorkOf(PG_GetSheetState(hWindow));
}

BOOL PG_BuildMarginWork(ControlContext* pContext) {
  SheetState* state = PG_GetSheetState(PG_GetContextWindow(pContext));
  if (state == nullptr) return FALSE;
  // A rebuild starts from nothing: margins changed but not yet applied are lost with the old
  // record.
  FreeWork(state);
  auto* work = static_cast<MarginWorkRecord*>(GlobalAlloc(GPTR, sizeof(MarginWorkRecord)));
  if (work == nullptr) return FALSE;
  // The record is put on the sheet before it is filled, so FreeWork can find a half-built one and
  // release the parts it already owns.
  PutWork(state, work);
  if (!BuildWork(pContext, work)) {
    FreeWork(state);
    return FALSE;
  }
  return TRUE;
}

BOOL PG_MarginUnitLabels(ControlContext* pContext) {
  HWND window = PG_GetContextWindow(pContext);
  const SheetState* state = PG_GetSheetState(window);
  // A null state has no record either, so this one test also covers the use of state in the next
  // line.
  if (WorkOf(state) == nullptr) return FALSE;
  return CTL_SetUnitLabels(window, state->nUnitSystem == PG_UNITS_INCH ? 1 : 0, kUnitLabels);
}

INT_PTR PG_MarginPanelLifecycle(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam, const CtrlInfo*,
                                LPCVOID) {
  if (pContext == nullptr) return 0;
  // The answer is 0 when both steps worked and 1 when either failed; the labels need the record
  // and so come second.
  if (uMessage == WM_INITDIALOG) return PG_BuildMarginWork(pContext) && PG_MarginUnitLabels(pContext) ? 0 : 1;
  const UINT code = PG_NotifyCodeOf(uMessage, lParam);
  if (code == static_cast<UINT>(PSN_SETACTIVE)) {
    // The rows go with every apply that reaches the items, also when another
    // page then refuses it and the sheet stays open; like the page's
    // bindings they are made again when the page is shown, from the stores
    // that apply has just written.
    if (WorkOf(PG_GetSheetState(PG_GetContextWindow(pContext))) == nullptr) PG_BuildMarginWork(pContext);
    PG_MarginUnitLabels(pContext);
  } else if (code == static_cast<UINT>(PSN_APPLY) || code == static_cast<UINT>(PSN_RESET)) {
    // By the time an apply arrives here PG_MarginPanelApply has stored the rows, while a reset
    // drops them unwritten.
    FreeWork(PG_GetSheetState(PG_GetContextWindow(pContext)));
  }
  return 0;
}

INT_PTR PG_MarginUnitRadioHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData) {
  // The shared handler goes first because the labels are made from the sheet's unit system as it
  // stands afterwards.
  const INT_PTR answer = PG_UnitRadioHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (uMessage != WM_COMMAND && uMessage != PG_MSG_REFRESH) return answer;
  return PG_MarginUnitLabels(pContext) ? answer : 1;
}

INT_PTR PG_MarginPaperListHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext != nullptr && pItem != nullptr && PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE)) {
    // The list opens at the document's paper.
    INT paper = 0;
    // The choice is made anew at each activation, so a paper picked in this list earlier does not
    // survive leaving the page. The mask keeps the low 16 bits, the width of a paper id here.
    if (ReadNumber(pContext, kPaperSize, &paper) && WriteNumber(pContext, kMarginPaper, paper & 0xFFFF)) {
      // The setting was written past the binding, so the binding is loaded first and the list's
      // selection then follows it.
      PG_LoadItemBindingValues(pContext, pItem);
      PG_SelectCurrentEntries(pContext, pItem, 1);
    }
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_MarginIconHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID) {
  return CTL_SetItemIconFromCallback(pContext, uMessage, wParam, lParam, pItem, &SideIconOf);
}

INT_PTR PG_MarginDefaultsButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData) {
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  MarginWorkRecord* work = ContextWork(pContext);
  if (uMessage != WM_COMMAND || work == nullptr) return answer;
  // Pressing the button stores nothing yet. The flag makes the next apply reset the stores before
  // it writes the rows.
  work->nReset = 1;
  // The rows of all papers in the list go back to the defaults, not just the one on show.
  for (INT i = 0; i < work->cRows; ++i)
    std::memcpy(work->pRows[i].anMargins, work->anDefaults, sizeof(work->anDefaults));
  // The edits show the defaults at once: a refresh that names the margins.
  auto* changed = static_cast<WORD*>(GlobalAlloc(GPTR, sizeof(WORD) * (MARGP_SIDES + 1)));
  // The list is the four side settings and a closing zero that GPTR supplies: 1825, 1827, 1826,
  // 1828, 0. If memory fails the rows are reset all the same, and only the immediate refresh is
  // missed.
  if (changed != nullptr) {
    std::memcpy(changed, MARGP_SideSettings, sizeof(MARGP_SideSettings));
    WORD* before = PG_GetContextBuffer(pContext);
    // The context holds one buffer, so the earlier one is freed before the new list takes its
    // place. The new list is left to the context and not freed here.
    if (before != nullptr) GlobalFree(before);
    PG_SetContextOutput(pContext, 1, changed, pItem);
  }
  return answer;
}

INT_PTR PG_MarginEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  const UINT code = PG_NotifyCodeOf(uMessage, lParam);
  if (PG_IsShowMessage(uMessage, lParam)) {
    // The setting is brought up to date before the chain runs, so that the chain works with the
    // current row's value.
    RefreshMarginEdit(pContext, pItem, SideOfItem(pItem));
    const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
    HWND edit = GetDlgItem(window, pItem->nControlId);
    // The edit is kept enabled and made read-only instead, so its text can still be selected and
    // copied. This follows the chain so that it has the last word on the edit's state.
    EnableWindow(edit, TRUE);
    SendMessageW(edit, EM_SETREADONLY, OwnMarginsOn(pContext) ? FALSE : TRUE, 0);
    return answer;
  }
  const BOOL killActive = code == static_cast<UINT>(PSN_KILLACTIVE);
  const BOOL killFocus = uMessage == WM_COMMAND && static_cast<INT>(LOWORD(wParam)) == pItem->nControlId &&
                         HIWORD(wParam) == EN_KILLFOCUS;
  // Three events check the text: leaving the page, the edit losing the focus and a validation
  // request. All others go along the chain untouched.
  if (!killActive && !killFocus && uMessage != PG_MSG_VALIDATE)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // While the mark is set these two events come from the up-down control or the message box and
  // not from a finished entry. PG_MSG_VALIDATE is not held back by it.
  if ((killActive || killFocus) && IsEditMarked(window, pItem->nControlId)) return 0;
  INT_PTR answer = 0;
  // Without rows (their build failed) there is nothing the edit could be
  // checked against, and the page must not hold the user.
  if (OwnMarginsOn(pContext) && ContextWork(pContext) != nullptr) {
    // Anything but 1 counts as refused, including the 0 given when the check could not be made.
    // With own margins off the text is not checked at all and the answer stays 0.
    if (PG_ValidateMarginEdit(pContext, pItem) == 1) {
      PG_SetContextResult(pContext, 1);
    } else {
      answer = 1;
    }
  }
  if (killActive) CTL_ReleaseEditState(pContext, pItem);
  return answer;
}

// Answers 1 for an accepted value, -1 when the margins do not fit the paper and -2 for a text that
// is no number or is out of range. 0 means that the check could not be made or that the engine
// refused the value. Only the accepted path writes to the setting; every path that gets past
// reading the text leaves the row equal to the setting.
INT PG_ValidateMarginEdit(ControlContext* pContext, const CtrlInfo* pItem) {
  HWND window = PG_GetContextWindow(pContext);
  const INT side = SideOfItem(pItem);
  MarginWorkRecord* work = ContextWork(pContext);
  HWND edit = pItem != nullptr ? GetDlgItem(window, pItem->nControlId) : nullptr;
  if (edit == nullptr || side < 0 || work == nullptr) return 0;
  // A disabled edit cannot hold a new entry, so it passes without being read.
  if (!IsWindowEnabled(edit)) return 1;
  MarginRow* row = CurrentRow(pContext, FALSE);
  if (row == nullptr) return 0;
  NumberFormat format{};
  EditSpec shown = ShownSpec(window, pItem, &format);
  INT typed = 0;
  const INT read = CTL_ReadEditText(pContext, pItem, &typed, nullptr, &shown, TRUE);
  if (read == PG_EDIT_TEXT_ERROR) return 0;
  const WORD setting = MARGP_SideSettings[side];
  INT value = typed;
  // The typed number is in the units on show, while the limits, the rows and the setting use the
  // setting's own, so it is converted before any comparison.
  CTL_ConvertEditUnits(window, 1, setting, DMA_TYPE_LONG, typed, &value, &shown);
  INT answer = 1;
  // A text that is no number is out of range as well: it is answered like one.
  if (read == PG_EDIT_TEXT_BAD || value < work->anMinimum[side] || value > work->anMaximum[side]) {
    answer = -2;
  } else {
    // The fit is checked only for a value already within the range, so a single message is shown
    // for each refusal.
    const MarginRecord margins = RecordOf(*row);
    if (PG_CheckPaperMarginChange(pContext, &margins, static_cast<WORD>(row->nPaperId), side, value, FALSE) ==
        PG_MARGINS_DO_NOT_FIT)
      answer = -1;
  }
  if (answer == 1) {
    // The row takes the value first, then the setting, and then the setting is copied back. If the
    // engine refuses or alters the value, the row follows the setting and not the typed text.
    row->anMargins[side] = value;
    const INT written = PG_WriteItemNumber(pContext, pItem, row->anMargins[side]);
    CopySettingToRow(pContext, side);
    // These two results of the write count as accepted; any other leads to the edit being put
    // back.
    if (written == 1 || written == 3) return 1;
    // The engine refused the value and said why: the edit shows the setting.
    CTL_ShowEditValue(pContext, pItem, &shown);
    return 0;
  }
  CTL_ShowEditValue(pContext, pItem, &shown);
  // The box's focus loss must not check it again while the message is up.
  const INT mark = MarkEdit(window, pItem->nControlId, 1);
  if (answer == -1) {
    PG_ShowResourceMessage(window, kCaptionId, nullptr, MB_ICONWARNING | MB_OK, IDS_MARGIN_REFUSED, nullptr);
  } else {
    const SheetState* state = PG_GetSheetState(window);
    // Any unit system but inches is treated as millimetres, also when there is no sheet state.
    const INT units = state != nullptr && state->nUnitSystem == PG_UNITS_INCH ? PG_UNITS_INCH : PG_UNITS_MM;
    INT minimum = work->anMinimum[side];
    INT maximum = work->anMaximum[side];
    // The limits are converted for the message alone; the record keeps them in the setting's
    // units.
    if (units == PG_UNITS_INCH) {
      minimum = CTL_ToInchHundredths(minimum, setting);
      maximum = CTL_ToInchHundredths(maximum, setting);
    }
    // The divisor follows the decimal places on show: 1 place gives 10, 2 places give 100 and none
    // gives 1.
    INT scale = 1;
    for (WORD i = 0; i < format.wDecimals; ++i) scale *= 10;
    INT places = 0;
    CTL_GetDecimalPlaces(setting, units, &places);
    PG_ShowMarginRangeWarning(pContext, setting, scale, places, minimum, maximum);
  }
  // The focus may be on its way elsewhere: the dialog gives it back after.
  CTL_FocusEditBox(window, pItem->nControlId);
  // The mark stays on through the message and the focus call. Restoring the old value instead of
  // clearing it leaves a mark set by an outer caller in place.
  MarkEdit(window, pItem->nControlId, mark);
  CopySettingToRow(pContext, side);
  return answer;
}

void PG_ShowMarginRangeWarning(ControlContext* pContext, WORD wSettingId, INT nScale, INT nDecimals, INT nMinimum,
                               INT nMaximum) {
  HWND window = PG_GetContextWindow(pContext);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // The scale is a divisor below, so zero or less ends the function before any message is made.
  if (window == nullptr || nScale <= 0 || !PG_GetContextSettings(pContext, &settings, &printer)) return;
  // The fraction is padded to its width: 1005 with scale 100 is 10 and 5 and must read "10.05",
  // not "10.5". With one place, 254 and scale 10 give "25.4". The number of places has to match
  // the scale for the text to be right.
  LPCWSTR format = nDecimals == 1 ? TEXT("%ld.%01ld") : TEXT("%ld.%02ld");
  // The margins are never negative; the remainder is written without a sign.
  WCHAR low[32] = {};
  WCHAR high[32] = {};
  wsprintfW(low, format, static_cast<LONG>(nMinimum / nScale), static_cast<LONG>(std::abs(nMinimum % nScale)));
  wsprintfW(high, format, static_cast<LONG>(nMaximum / nScale), static_cast<LONG>(std::abs(nMaximum % nScale)));
  const ConflictContext blocks{PG_GetContextModel(pContext), settings, printer};
  const SheetState* state = PG_GetSheetState(window);
  const ChoiceUnitMode units{state != nullptr && state->nUnitSystem == PG_UNITS_INCH ? 1u : 0u, 0};
  WCHAR name[CNF_ITEM_CHARS] = {};
  // The message names the setting, so without a name there is no message.
  if (!CNF_FormatItemText(FALSE, UTIL_ResourceModule(), &blocks, name, wSettingId, nullptr, &units)) return;
  LPWSTR text = nullptr;
  if (!PG_FormatResourceString(window, &text, 0, kRangeWarningId, name, low, high) || text == nullptr) return;
  PG_ShowResourceMessage(window, kCaptionId, nullptr, MB_ICONWARNING | MB_OK, PG_NONE, text);
  // The formatted text was allocated for this call and is freed once the box has closed.
  GlobalFree(text);
}

INT_PTR PG_MarginSpinHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  if (PG_IsShowMessage(uMessage, lParam)) {
    // The chain runs first and the enabling follows it, so the own-margins setting decides. Unlike
    // the edit, the up-down control is disabled outright, as it has no text to copy.
    const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
    EnableWindow(GetDlgItem(window, pItem->nControlId), OwnMarginsOn(pContext));
    return answer;
  }
  if (uMessage != WM_VSCROLL) return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // The buddy's focus loss while the value moves is no edit of the user's.
  const CtrlInfo* buddy = PG_FindSiblingItem(pContext, window, pItem, PG_KIND_EDIT);
  const INT buddyId = buddy != nullptr ? buddy->nControlId : PG_NONE;
  // The mark has to be on before the chain moves the value, otherwise the edit's focus loss would
  // check a half-finished step through PG_MarginEditHandler.
  const INT mark = MarkEdit(window, buddyId, 1);
  // The step is checked against the paper by the edit's commit check; a
  // refused step puts the control's old position back.
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // Whether the step was taken or refused, the row now gets the setting's value, so the next check
  // of another side starts from the right margins.
  CopySettingToRow(pContext, SideOfItem(pItem));
  MarkEdit(window, buddyId, mark);
  return answer;
}

// The steps have a fixed order: reset if asked, write the rows, record which store was used, then
// run the engine's apply. That last call brings PSN_APPLY to the items, where
// PG_MarginPanelLifecycle frees the record, so the rows cannot be written after it.
INT_PTR PG_MarginPanelApply(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                            PgCallRecord* pCall) {
  const SheetData* data = PG_GetDialogUserData(hWindow);
  SheetState* state = PG_GetSheetState(hWindow);
  MarginWorkRecord* work = WorkOf(state);
  // Without a record there are no rows to store, and the engine's apply runs alone so that the
  // sheet can still be closed.
  if (pCall == nullptr || data == nullptr || state == nullptr || work == nullptr)
    return PG_OnApply(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  ControlContext* context = pCall->pContext;
  const BOOL perUser = UIDRV_ClassifyOwnerWindow(data->hOwner, state->pszPrinterName, state->nSheetKind) != 0;
  INT orientation = 0;
  BOOL stored = ReadNumber(context, kOrientation, &orientation);
  // The reset must come before the rows are written, or it would wipe them. If the user pressed
  // Defaults and then changed one paper, the stores are cleared first and then receive the rows
  // with that change. With own margins off, the reset is all that happens.
  if (stored && work->nReset != 0)
    stored = USTORE_ResetMargins(state->hPrinter, state->pModelContext, perUser, work->pszKeyBase) ==
             USTORE_MARGIN_OK;
  if (stored && OwnMarginsOn(context)) {
    if (perUser) {
      // Each paper is written on its own and the first failure ends the loop; papers written
      // before it stay written.
      for (INT i = 0; i < work->cRows && stored; ++i) {
        LONG caller[MARGP_SIDES] = {};
        PG_MarginCallerFromRow(work->pRows[i].anMargins, caller);
        stored = USTORE_WriteUserMargins(state->hPrinter, state->pModelContext,
                                         static_cast<WORD>(work->pRows[i].nPaperId), caller, work->pszKeyBase,
                                         orientation) == USTORE_MARGIN_OK;
      }
    } else {
      // Here the rows are gathered in a loaded set and saved in one go, so a failure on the way
      // leaves the stored set as it was.
      MarginSet* set = USTORE_LoadMarginSet(state->hPrinter);
      stored = set != nullptr;
      for (INT i = 0; i < work->cRows && stored; ++i) {
        LONG caller[MARGP_SIDES] = {};
        PG_MarginCallerFromRow(work->pRows[i].anMargins, caller);
        stored = USTORE_SetMargins(state->hPrinter, static_cast<WORD>(work->pRows[i].nPaperId), caller, set,
                                   orientation) == USTORE_MARGIN_OK;
      }
      if (stored) stored = USTORE_SaveMarginSet(state->hPrinter, set) == USTORE_MARGIN_OK;
      // The set is freed after a failed loop or save too; it is null only when loading it failed.
      if (set != nullptr) USTORE_FreeMarginSet(set);
    }
    // The setting is written only after the rows are stored. BuildListRows reads it to say which
    // margins to load, so it has to name the store that was just filled.
    if (stored) stored = WriteNumber(context, PG_SETTING_MARGINS_PER_USER, perUser ? 1 : 0);
  }
  if (!stored) {
    // PSNRET_INVALID with a nonzero return keeps the property sheet open on this page. PG_OnApply
    // has not run, so the record and the user's rows are still there for another try.
    SetWindowLongPtrW(hWindow, DWLP_MSGRESULT, PSNRET_INVALID);
    return 1;
  }
  return PG_OnApply(hWindow, uMessage, wParam, lParam, nWindow, pCall);
}
