// The layout page (window 2) with its zoom field, and the binding mode and
// edge-to-edge pages of its nested sheet (windows 14 and 39).
#include "pages/layout_page.h"

#include <commctrl.h>
#include <prsht.h>

#include "constraints/conflict_resolution.h"
#include "dm_client.h"
#include "illustrations/layout_picture.h"
#include "illustrations/picture_engine.h"
#include "item_values.h"
#include "page_engine/check_radio.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/paper_geometry.h"
#include "page_engine/sheet_state.h"
#include "page_engine/window_helpers.h"
#include "page_parts/label_helpers.h"
#include "page_parts/main_page.h"
#include "pages/margin_page.h"
#include "page_parts/shared_handlers.h"
#include "pages/window29.h"
#include "dialogs/window16.h"
#include "resource_ids.h"
#include "settings_ids.h"

namespace {

// Describes three property pages as item tables and adds the behaviour that the zoom field and one
// icon need beyond the page engine's own. A table row ties a control to a setting and, where
// needed, to a handler and its data; the tables leave through the WndInfo objects, and the nested
// page procedures pass their messages to the shared dispatcher with a window number. The zoom
// handler refreshes the value first, lets the next handler do the edit's work, then runs the
// paper-size rule. The sheet's busy flag keeps that rule from starting again while it runs.
constexpr INT kWindowShift = 14;
constexpr INT kWindowMargins = 28;
constexpr INT kWindowEdge = 39;
constexpr DWORD kLayoutHelpTopic = 9999;
constexpr DWORD kShiftHelpTopic = 1630;
constexpr DWORD kEdgeHelpTopic = 95050;
constexpr INT kNestedCaption = IDS_CONFLICT_CAPTION;

// The pseudo ids reach 36891, above the signed 16-bit limit of 32767, so the base type has to be
// the unsigned WORD. They stand in the same binding lists as the real settings.
enum : WORD {
  kOrientation = 7,
  kOutputPaper = 262,
  kPageOrder = 264,
  kShiftOn = 1283,
  kFirstShift = 268,
  kSecondShift = 269,
  kPagesPerSheet = 295,
  kFrames = 1337,
  kUnitPseudo = 36889,
  kNestedPseudo = 36880,
  kBookletPseudo = 36891,
};

// Bindings with both flags ask for a check on activation and on refresh. The label lists and
// kFollowed carry 0 instead, so they name a setting without asking for either.
constexpr WORD kShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;

// ---- window 2 --------------------------------------------------------------------

constexpr ItemSetting k7[] = {{kOrientation, kShown}};
constexpr ItemSetting k295[] = {{kPagesPerSheet, kShown}};
constexpr ItemSetting k264[] = {{kPageOrder, kShown}};
constexpr ItemSetting k1337[] = {{kFrames, kShown}};
constexpr ItemSetting k262[] = {{kOutputPaper, kShown}};
constexpr ItemSetting k1281[] = {{LAYP_SET_ZOOM_ON, kShown}};
constexpr ItemSetting k263[] = {{LAYP_SET_ZOOM, kShown}};
constexpr ItemSetting k263Label[] = {{LAYP_SET_ZOOM, 0}};
constexpr ItemSetting kBooklet[] = {{kBookletPseudo, kShown}};
constexpr ItemSetting kNested[] = {{kNestedPseudo, kShown}};

constexpr StaticSpec kStateOnly = {PG_STATIC_STATE_ONLY, 0};
// kZoomSpec holds only the address of this format, so it needs static storage. With no scale step,
// unlike g_shiftFormat, a stored 100 is shown as 100.
NumberFormat g_zoomFormat = {0, 0};
const EditSpec kZoomSpec = {PG_EDIT_NUMERIC, 3, nullptr, &g_zoomFormat, PG_EDIT_CHECK_KILLFOCUS, nullptr};
const EditKindData kZoomEdit = {&kZoomSpec};
// The booklet dialog checks its pseudo setting with the rules before it opens.
const WindowRecord kBookletRecord = {IDD_BOOKLET_OPTIONS, &PG_Window16Proc, 16, PG_NONE, kBookletPseudo, nullptr, 0};
// The fields of SubDialogSpec depend on the action kind. For this dialog the second is 1 because a
// setting is to be checked and the third names it; LAYP_NestedSheet puts its page count and its
// starting template there.
const SubDialogSpec kBookletDialog = {&kBookletRecord, 1, kBookletPseudo, PG_NONE, 0};
const ButtonActionData kBookletAction = {PG_ACTION_DIALOG, &kBookletDialog};
// Only the address is taken, so the sheet may be defined further down; the header's declaration is
// enough.
const ButtonActionData kNestedAction = {PG_ACTION_NESTED_SHEET, &LAYP_NestedSheet};

// Control ids count within one window only: 1010 is the zoom field here but the second shift field
// in kShiftItems. A handler moved between the tables must not tell fields apart by id alone.
const CtrlInfo kLayoutItems[] = {
    PG_UnboundItem(ILL_LAYOUT_PICTURE_WINDOW2, PG_KIND_PICTURE, &ILL_HandleLayoutPicture, &g_LayoutPicture),
    PG_TableItem(1355, k7, PG_KIND_COMBO, nullptr, nullptr, 1178, IDS_KEY_ORIENTATION),
    PG_TableItem(1351, k295, PG_KIND_COMBO, nullptr, nullptr, 1350, IDS_KEY_PAGES_PER_SHEET),
    PG_TableItem(1107, k264, PG_KIND_COMBO, &CTL_HandleComboWithTextRefresh, nullptr, 1176, IDS_KEY_PAGE_ORDER),
    PG_TableItem(3834, k1337, PG_KIND_CHECK, nullptr, nullptr, 3834, IDS_KEY_PAGE_FRAMES),
    PG_TableItem(1352, kBooklet, PG_KIND_BUTTON, nullptr, &kBookletAction, 1352, IDS_KEY_BOOKLET),
    PG_TableItem(1008, k262, PG_KIND_COMBO, &PG_HandlePaperCombo, nullptr, 1175, IDS_KEY_OUTPUT_PAPER),
    PG_TableItem(LAYP_ZOOM_CHECK, k1281, PG_KIND_CHECK, nullptr, nullptr, LAYP_ZOOM_CHECK, IDS_KEY_OWN_ZOOM),
    PG_TableItem(LAYP_ZOOM_EDIT, k263, PG_KIND_EDIT, &PG_PercentEditHandler, &kZoomEdit),
    PG_TableItem(1177, k263Label, PG_KIND_STATIC, nullptr, &kStateOnly, 1177, IDS_KEY_ZOOM),
    PG_TableItem(1185, k263Label, PG_KIND_STATIC, nullptr, &kStateOnly),
    PG_TableItem(LAYP_NESTED_BUTTON, kNested, PG_KIND_BUTTON, nullptr, &kNestedAction, LAYP_NESTED_BUTTON,
                 IDS_KEY_MARGINS),
};

// ---- window 14 -------------------------------------------------------------------

constexpr ItemSetting k267[] = {{LAYP_SET_MODE, kShown}};
constexpr ItemSetting k1283[] = {{kShiftOn, kShown}};
constexpr ItemSetting k268[] = {{kFirstShift, kShown}};
constexpr ItemSetting k269[] = {{kSecondShift, kShown}};
constexpr ItemSetting k268Label[] = {{kFirstShift, 0}};
constexpr ItemSetting k269Label[] = {{kSecondShift, 0}};
constexpr ItemSetting kUnits[] = {{kUnitPseudo, kShown}};
// What the page follows without a control of its own: the papers, the
// layout and the finishing that bound the mode and the shift.
constexpr ItemSetting kFollowed[] = {
    {8, 0},    {262, 0},  {294, 0},  {7, 0},    {18, 0},   {16, 0},   {270, 0},  {1313, 0}, {295, 0},
    {264, 0},  {321, 0},  {296, 0},  {1285, 0}, {297, 0},  {322, 0},  {446, 0},  {320, 0},  {341, 0},
    {342, 0},  {343, 0},  {327, 0},  {328, 0},  {437, 0},  {441, 0},  {4363, 0}, {445, 0},  {1328, 0},
    {332, 0},  {458, 0},  {339, 0},  {1330, 0}, {448, 0},  {449, 0},  {450, 0},  {404, 0},  {1340, 0},
    {405, 0},  {406, 0},  {1296, 0}, {1297, 0}, {1298, 0}, {1299, 0}, {1300, 0}, {1301, 0},
};
// Four lines of nine entries and one of eight make 44. An entry lost or added by accident stops
// the build, and an intended change has to alter this number too.
static_assert(sizeof(kFollowed) / sizeof(kFollowed[0]) == 44);

// The shifts are stored in tenths of a millimetre and shown in whole
// millimetres (tenths of an inch on an inch sheet), as their range labels
// and the summary give them: the value passes the scale of ten.
NumberFormat g_shiftFormat = {0, 1};
// Both shift fields use this spec and so the one format object; a new scale reaches 1204 and 1010
// together. A stored 120 stands for 12 mm and shows as 12 on a millimetre sheet.
const EditSpec kShiftSpec = {PG_EDIT_NUMERIC | PG_EDIT_DECIMALS | PG_EDIT_UNITS,
                             5,
                             nullptr,
                             &g_shiftFormat,
                             PG_EDIT_CHECK_KILLFOCUS,
                             nullptr};
const EditKindData kShiftEdit = {&kShiftSpec};
// The up-downs 1029 and 1206 bind the same settings as the edits 1204 and 1010. A scale changed
// here needs the same change in g_shiftFormat, or a step and a typed number would disagree.
constexpr INT kScaled = 1;
constexpr INT kUnitButtons[] = {1757, 1758};
constexpr RadioGroupSpec kUnitGroup = {2, kUnitButtons};

// The row with PG_NONE as its control carries kFollowed, which binds its settings to the page
// although no control displays them.
const CtrlInfo kShiftItems[] = {
    PG_TableItem(LAYP_MODE_COMBO, k267, PG_KIND_COMBO, nullptr, nullptr, 1200, IDS_KEY_BINDING),
    PG_TableItem(1201, k1283, PG_KIND_CHECK, nullptr, nullptr, 1201, IDS_KEY_SHIFT),
    PG_TableItem(1204, k268, PG_KIND_EDIT, nullptr, &kShiftEdit),
    PG_TableItem(1010, k269, PG_KIND_EDIT, nullptr, &kShiftEdit),
    PG_TableItem(1029, k268, PG_KIND_UPDOWN, nullptr, &kScaled),
    PG_TableItem(1206, k269, PG_KIND_UPDOWN, nullptr, &kScaled),
    PG_TableItem(1208, k268Label, PG_KIND_STATIC, &PG_UnitLabelHandler, &kStateOnly),
    PG_TableItem(1209, k269Label, PG_KIND_STATIC, &PG_UnitLabelHandler, &kStateOnly),
    PG_UnboundItem(LAYP_MODE_ICON, PG_KIND_NONE, &ILL_HandleFixedPicture, nullptr),
    PG_UnboundItem(LAYP_MODE_SECOND_ICON, PG_KIND_NONE, &PG_ShowWhenModeSet, nullptr),
    PG_TableItem(1202, k268Label, PG_KIND_STATIC, &PG_RangeLabelHandler, &kStateOnly, PG_NONE,
                 IDS_LAYOUT_FIRST_SHIFT_PREFIX),
    PG_TableItem(1203, k269Label, PG_KIND_STATIC, &PG_RangeLabelHandler, &kStateOnly, PG_NONE,
                 IDS_LAYOUT_SECOND_SHIFT_PREFIX),
    PG_TableItem(PG_NONE, kFollowed, PG_KIND_NONE, nullptr, nullptr),
    PG_TableItem(1756, kUnits, PG_KIND_STATE, nullptr, nullptr),
    PG_TableItem(1757, kUnits, PG_KIND_STATE, &PG_UnitRadioHandler, &kUnitGroup, PG_NONE, IDS_LAYOUT_UNIT_MM),
    PG_TableItem(1758, kUnits, PG_KIND_STATE, &PG_UnitRadioHandler, &kUnitGroup, PG_NONE, IDS_LAYOUT_UNIT_INCH),
};

// ---- window 39 -------------------------------------------------------------------

constexpr ItemSetting k383[] = {{LAYP_SET_EDGE_TO_EDGE, kShown}};

const CtrlInfo kEdgeItems[] = {
    PG_UnboundItem(PG_NONE, PG_KIND_NONE, &DOCEV_QueryModelHook, nullptr),
    PG_TableItem(IDC_LAYOUT_EDGE_CHECK, k383, PG_KIND_CHECK, nullptr, nullptr, IDC_LAYOUT_EDGE_CHECK),
};

// Taking the table by reference lets N be deduced, so the count cannot drift from the rows:
// kLayoutItems gives 12 and kShiftItems 16. The result points at the rows, so a table passed here
// must have static storage.
template <size_t N>
constexpr WndInfo LayoutInfo(const CtrlInfo (&items)[N], DWORD dwHelpTopic) {
  return WndInfo{items, static_cast<WORD>(N), dwHelpTopic, nullptr, nullptr, 0};
}

// ---- the zoom field --------------------------------------------------------------

// Writes 100 into the zoom setting (16 bits) and the item's bound value.
BOOL WriteFullZoom(ControlContext* pContext, const CtrlInfo* pItem) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  // The store call is given this address with a size of two bytes, so it takes the low word of the
  // wider variable, which is where 100 lies on little-endian Windows.
  ULONG_PTR value = LAYP_FULL_ZOOM;
  if (DMAC_SetValue(LAYP_SET_ZOOM, settings, printer, DMA_TYPE_WORD, sizeof(WORD), &value) != DMA_OK) return FALSE;
  // The binding is touched only after the store has answered DMA_OK, so the field cannot show 100
  // over settings that refused it.
  BindingEntry* bound = PG_GetItemBinding(PG_GetContextWindow(pContext), pItem);
  if (bound == nullptr) return FALSE;
  // The store above does not go through this item. Without this line the binding would keep the
  // former number, say 70, while the setting holds 100.
  bound->value = LAYP_FULL_ZOOM;
  return TRUE;
}

// The scale that fits the paper onto the output paper, through the checked
// write, then read back into the item.
BOOL WriteFitZoom(ControlContext* pContext, const CtrlInfo* pItem) {
  INT percent = 0;
  // Without a fit scale nothing is written and the stored zoom stays; the handler ignores this
  // FALSE and goes on to show it.
  if (!PG_GetZoomPercent(pContext, &percent)) return FALSE;
  const BindingEntry* bound = PG_GetItemBinding(PG_GetContextWindow(pContext), pItem);
  if (bound == nullptr) return FALSE;
  WORD* changed = nullptr;
  const INT written = PG_ApplyChoiceValue(pContext, pItem, bound, PG_GetBindingType(bound),
                                          static_cast<ULONG_PTR>(percent), &changed);
  // The block handed back through changed belongs to this function. It is freed before the result
  // is tested, so the return on -1 cannot leak it.
  if (changed != nullptr) GlobalFree(changed);
  if (written == -1) return FALSE;
  // Reading back takes whatever the checked write left in the settings instead of assuming that
  // percent was stored unchanged.
  return PG_LoadItemBindingValues(pContext, pItem);
}

// Checks the paper-size rule for the zoom the field holds now.
void CheckZoomRule(ControlContext* pContext, const CtrlInfo* pItem) {
  HWND page = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(page);
  const BindingEntry* bound = PG_GetItemBinding(page, pItem);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (state == nullptr || bound == nullptr || !PG_GetContextSettings(pContext, &settings, &printer)) return;
  const ULONG_PTR value = PG_GetBindingValue(bound);
  const ChangedSetting change{PG_GetBindingSettingId(bound), PG_GetBindingType(bound),
                              PG_CheckValueOf(PG_GetBindingType(bound), &value)};
  const ConflictContext conflict{PG_GetContextModel(pContext), settings, printer};
  // A question to the user takes the focus from the field, which can bring a new EN_KILLFOCUS to
  // PG_PercentEditHandler while this call is still running. The flag makes that handler leave the
  // rule alone.
  state->dwBusy = 1;
  // The check asks the user itself and applies or restores the values; its
  // answer does not hold the user on the page.
  CNF_CheckPaperSizeRule(page, &conflict, &change);
  // Plain 0 is enough, with no saved value, since the handler arms the check only when it has not
  // found the flag set.
  state->dwBusy = 0;
}

}  // namespace

// A const object at namespace scope is local to its file by default; the extern declarations in
// the header are what make these three visible to others.
const WndInfo LAYP_PageInfo = LayoutInfo(kLayoutItems, kLayoutHelpTopic);
const WndInfo LAYP_ShiftInfo = LayoutInfo(kShiftItems, kShiftHelpTopic);
const WndInfo LAYP_EdgeInfo = LayoutInfo(kEdgeItems, kEdgeHelpTopic);

// The third field must equal the number that the page's procedure gives the dispatcher, which is
// why 14 and 39 use the shared constants. A row too many fails to compile, but a missing one would
// leave a zeroed record at the end.
const WindowRecord LAYP_NestedPages[LAYP_NESTED_PAGE_COUNT] = {
    {IDD_LAYOUT_SHIFT_PAGE, &PG_Window14Proc, kWindowShift, PG_NONE, 0, nullptr, 0},
    {IDD_IMAGE_SHIFT, &PG_Window29Proc, 29, PG_NONE, 0, nullptr, 0},
    {2440, &PG_Window28Proc, kWindowMargins, PG_NONE, 0, nullptr, 0},
    {IDD_LAYOUT_EDGE_PAGE, &PG_Window39Proc, kWindowEdge, PG_NONE, 0, nullptr, 0},
};
// The starting page is named by its template, not by position, so reordering the pages still opens
// page 14 first. The template has to be one of those in LAYP_NestedPages.
const SubDialogSpec LAYP_NestedSheet = {LAYP_NestedPages, LAYP_NESTED_PAGE_COUNT, IDD_LAYOUT_SHIFT_PAGE,
                                        kNestedCaption, 0};

INT_PTR CALLBACK PG_Window14Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kWindowShift, PG_TYPE_NESTED_PAGE, nullptr, 0);
}

INT_PTR CALLBACK PG_Window39Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kWindowEdge, PG_TYPE_NESTED_PAGE, nullptr, 0);
}

// Runs before the edit's own handler, so what it writes is in place when that handler gets the
// message. TRUE also covers the cases where nothing had to be written.
BOOL PG_PercentEditRefresh(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem) {
  HWND page = PG_GetContextWindow(pContext);
  if (page == nullptr || pItem == nullptr) return FALSE;
  WORD state = 0;
  CTL_UpdateItemState(page, pItem, &state);
  DWORD zoomOn = 0;
  if (!PG_ReadContextNumber(pContext, LAYP_SET_ZOOM_ON, &zoomOn)) return FALSE;
  if (zoomOn != 0) {
    // Only a refresh that names the switch itself resets the zoom. If the user has typed 80 and a
    // refresh comes for another setting, or the page is activated, the 80 stays.
    if (uMessage != PG_MSG_REFRESH || !PG_ContextBufferHasId(pContext, LAYP_SET_ZOOM_ON)) return TRUE;
    SetFocus(GetDlgItem(page, pItem->nControlId));
    return WriteFullZoom(pContext, pItem);
  }
  // In other states the field is not offered, so the fit scale is not written for it and the
  // stored zoom is left as it is.
  if (state != 0 && state != PG_STATE_READ_ONLY) return TRUE;
  return WriteFitZoom(pContext, pItem);
}

// Whether the field is being left is decided before the next handler runs and acted on afterwards,
// because that handler may move the focus or take in the typed number. The answer is the next
// handler's; the rule check does not alter it.
INT_PTR PG_PercentEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND page = PG_GetContextWindow(pContext);
  const HWND focus = GetFocus();
  const HWND field = GetDlgItem(page, pItem->nControlId);
  const UINT code = PG_NotifyCodeOf(uMessage, lParam);
  // Without a fit scale (a paper whose record gives no printable extent) the
  // field still goes on to the edit's own handler and shows the stored zoom:
  // left empty, it would refuse every attempt to leave the page.
  if (code == static_cast<UINT>(PSN_SETACTIVE) || uMessage == PG_MSG_REFRESH)
    PG_PercentEditRefresh(pContext, uMessage, pItem);
  BOOL armed = FALSE;
  if (code == static_cast<UINT>(PSN_KILLACTIVE)) {
    // The page can be left while the field still has the focus, so this case is needed beside
    // EN_KILLFOCUS. Were there neither a focus window nor such a control, both handles would be
    // null and equal, hence the first test.
    armed = focus != nullptr && focus == field;
  } else if (uMessage == WM_COMMAND && LOWORD(wParam) == pItem->nControlId) {
    // Moving to the check box is left out because switching it rewrites the zoom anyway, to 100 or
    // to the fit scale. If the focus goes to another application, GetFocus gives null, which still
    // arms the check.
    if (HIWORD(wParam) == EN_KILLFOCUS) armed = focus != GetDlgItem(page, LAYP_ZOOM_CHECK);
    if (HIWORD(wParam) == EN_UPDATE) PG_MarkChangedWhenTyped(pContext, pItem, pItem->nControlId);
  }
  SheetState* state = PG_GetSheetState(page);
  if (state != nullptr && state->dwBusy != 0) armed = FALSE;
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (armed) CheckZoomRule(pContext, pItem);
  return answer;
}

// The picture handler sees every message, also those ignored below, and its answer is dropped.
// Control 1199 uses that handler directly and so does not depend on the mode here.
INT_PTR PG_ShowWhenModeSet(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  ILL_HandleFixedPicture(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (pContext == nullptr || pItem == nullptr) return 0;
  if (PG_NotifyCodeOf(uMessage, lParam) != static_cast<UINT>(PSN_SETACTIVE) && uMessage != PG_MSG_REFRESH) return 0;
  DWORD mode = 0;
  // If the setting cannot be read, the icon keeps its present visibility.
  if (!PG_ReadContextNumber(pContext, LAYP_SET_MODE, &mode)) return 0;
  const INT ids[] = {pItem->nControlId};
  PG_ShowControls(PG_GetContextWindow(pContext), ids, 1, mode != 0);
  return 0;
}
