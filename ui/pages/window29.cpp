// The image-shift page: its item table, the shift controls that follow
// setting 459 and the binding-position icons chosen by settings 382 and 437.
#include "pages/window29.h"

#include <commctrl.h>

#include "dm_client.h"
#include "item_values.h"
#include "page_engine/check_radio.h"
#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/choice_icon.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/window_helpers.h"
#include "page_parts/label_helpers.h"
#include "page_parts/shared_handlers.h"
#include "resource_ids.h"

namespace {

constexpr INT kWindow29 = 29;
constexpr DWORD kWindow29HelpTopic = 8040;

// Setting 382 picks the row of kIconPairs and 437 the icon within that row. Setting 459 decides
// whether the shift controls show, while 460 and 461 hold the two shift amounts that the edit and
// up-down pairs work on.
enum : WORD {
  kBindingPosition = 382,
  kBinding = 437,
  kShift = 459,
  kFrontShift = 460,
  kBackShift = 461,
};
constexpr DWORD kShiftOn = 1;

// The icon pairs of setting 382's values 0-4: {1645 first, 1645 second,
// 1646 first, 1646 second}.
struct IconPair {
  INT n1645First;
  INT n1645Second;
  INT n1646First;
  INT n1646Second;
};
// Rebases an icon number on the resource constant, so the table below can list plain numbers.
// kIcon(893) is IDI_SETTING382_FIRST + 18.
constexpr INT kIcon(INT n) {
  return IDI_SETTING382_FIRST + (n - 875);
}
constexpr INT kSecondIcon(INT n) {
  return IDI_SETTING382_SECOND + (n - 1001);
}
// The row index is the value of setting 382 itself, so rows must not be reordered. Only the second
// column comes from the other icon run, hence kSecondIcon there.
constexpr IconPair kIconPairs[] = {
    {kIcon(893), kSecondIcon(1003), kIcon(891), kIcon(892)},
    {kIcon(875), kSecondIcon(1001), kIcon(897), kIcon(898)},
    {kIcon(896), kSecondIcon(1004), kIcon(894), kIcon(895)},
    {kIcon(890), kSecondIcon(1002), kIcon(888), kIcon(889)},
    {kIcon(887), kSecondIcon(1005), kIcon(885), kIcon(886)},
};
constexpr INT kIconKeys = static_cast<INT>(sizeof(kIconPairs) / sizeof(kIconPairs[0]));
// Holds only while IDI_SETTING382_FIRST is 875 and IDI_SETTING382_SECOND is 1001. Renumbering
// either resource stops the build here instead of showing wrong icons.
static_assert(kIcon(898) == 898 && kSecondIcon(1005) == 1005);

constexpr WORD kShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting k382[] = {{kBindingPosition, kShown}};
// The same setting as k382 but with no check flags, used by the two icon controls; k460Label and
// k461Label do the same for the labels beside the shift fields.
constexpr ItemSetting k382Icon[] = {{kBindingPosition, 0}};
constexpr ItemSetting k459[] = {{kShift, kShown}};
constexpr ItemSetting k460[] = {{kFrontShift, kShown}};
constexpr ItemSetting k461[] = {{kBackShift, kShown}};
constexpr ItemSetting k460Label[] = {{kFrontShift, 0}};
constexpr ItemSetting k461Label[] = {{kBackShift, 0}};

constexpr StaticSpec kFrontText = {PG_STATIC_STRING, IDS_SHIFT_FRONT};
constexpr StaticSpec kBackText = {PG_STATIC_STRING, IDS_SHIFT_BACK};
constexpr StaticSpec kStateOnly = {PG_STATIC_STATE_ONLY, 0};
constexpr INT kShiftButtons[] = {2787, 2786};
constexpr RadioGroupSpec kShiftGroup = {2, kShiftButtons};
constexpr INT kUnitButtons[] = {2782, 2785};
constexpr RadioGroupSpec kUnitGroup = {2, kUnitButtons};
constexpr INT kUnscaled = 0;
// Not const, and reached by both shift fields through the one kShiftSpec, so a change to it
// affects 2774 and 2778 together.
NumberFormat g_shiftFormat = {1, 0};
const EditSpec kShiftSpec = {PG_EDIT_NUMERIC | PG_EDIT_DECIMALS | PG_EDIT_UNITS,
                             5,
                             nullptr,
                             &g_shiftFormat,
                             PG_EDIT_CHECK_KILLFOCUS,
                             nullptr};
const EditKindData kShiftEdit = {&kShiftSpec};

// The first entry has no control and exists so that its handler sees the page's messages. For each
// side, the edit and its up-down carry the same binding (2774 and 2775 on 460, 2778 and 2779 on
// 461). The unit radios 2782 and 2785 are bound to no setting and rely on PG_UnitRadioHandler.
const CtrlInfo kWindow29Items[] = {
    PG_UnboundItem(PG_NONE, PG_KIND_NONE, &PG_ShowWhenSetting459Is1, nullptr),
    PG_TableItem(1648, k382, PG_KIND_COMBO, nullptr, nullptr, 1647, IDS_KEY_BINDING_POSITION),
    PG_TableItem(W29_ICON_FIRST, k382Icon, PG_KIND_NONE, &PG_HandleSetting382Icon, nullptr),
    PG_TableItem(W29_ICON_SECOND, k382Icon, PG_KIND_NONE, &PG_HandleSetting382Icon, nullptr),
    PG_UnboundItem(1651, PG_KIND_STATIC, nullptr, &kFrontText),
    PG_UnboundItem(1653, PG_KIND_STATIC, nullptr, &kBackText),
    PG_TableItem(2787, k459, PG_KIND_RADIO, nullptr, &kShiftGroup),
    PG_TableItem(2786, k459, PG_KIND_RADIO, nullptr, &kShiftGroup),
    PG_UnboundItem(2782, PG_KIND_STATE, &PG_UnitRadioHandler, &kUnitGroup),
    PG_UnboundItem(2785, PG_KIND_STATE, &PG_UnitRadioHandler, &kUnitGroup),
    PG_TableItem(2773, k460Label, PG_KIND_STATIC, &PG_RangeLabelHandler, &kStateOnly, PG_NONE,
                 IDS_SHIFT_FRONT_PREFIX),
    PG_TableItem(2777, k461Label, PG_KIND_STATIC, &PG_RangeLabelHandler, &kStateOnly, PG_NONE,
                 IDS_SHIFT_BACK_PREFIX),
    PG_TableItem(2774, k460, PG_KIND_EDIT, nullptr, &kShiftEdit),
    PG_TableItem(2778, k461, PG_KIND_EDIT, nullptr, &kShiftEdit),
    PG_TableItem(2775, k460, PG_KIND_UPDOWN, nullptr, &kUnscaled),
    PG_TableItem(2779, k461, PG_KIND_UPDOWN, nullptr, &kUnscaled),
    PG_TableItem(2776, k460Label, PG_KIND_STATIC, &PG_UnitLabelHandler, &kStateOnly),
    PG_TableItem(2780, k461Label, PG_KIND_STATIC, &PG_UnitLabelHandler, &kStateOnly),
};
// Adding or removing an entry must be matched here; the count given to PG_Window29Info follows the
// array by itself.
static_assert(sizeof(kWindow29Items) / sizeof(kWindow29Items[0]) == 18);

}  // namespace

const WndInfo PG_Window29Info = {kWindow29Items,
                                 static_cast<WORD>(sizeof(kWindow29Items) / sizeof(kWindow29Items[0])),
                                 kWindow29HelpTopic,
                                 nullptr,
                                 nullptr,
                                 0};

INT_PTR CALLBACK PG_Window29Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kWindow29, PG_TYPE_NESTED_PAGE, nullptr, 0);
}

INT_PTR PG_ShowWhenSetting459Is1(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam,
                                 const CtrlInfo*, LPCVOID) {
  // The 0xFF mask limits the comparison with kShiftOn to the low byte of setting 459.
  PG_ShowControlsForSetting(pContext, uMessage, lParam, kShift, 0xFF, kShiftOn, W29_SHIFT_CONTROLS,
                            static_cast<INT>(sizeof(W29_SHIFT_CONTROLS) / sizeof(W29_SHIFT_CONTROLS[0])));
  return 0;
}

INT_PTR PG_HandleSetting382Icon(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID) {
  // Supplies only the choice of icon; the message handling is the shared icon routine's, which
  // gets PG_Setting382IconId as its callback.
  return CTL_SetItemIconFromCallback(pContext, uMessage, wParam, lParam, pItem, &PG_Setting382IconId);
}

// The setting argument is ignored: both settings are read here by their fixed numbers. Every path
// that answers 1 leaves *pnIconId unwritten, so a caller must test the answer before using it.
INT PG_Setting382IconId(ControlContext* pContext, WORD, INT nControlId, INT* pnIconId) {
  if (pContext == nullptr || pnIconId == nullptr) return 1;
  if (nControlId != W29_ICON_FIRST && nControlId != W29_ICON_SECOND) return 1;
  DWORD binding = 0;
  DWORD position = 0;
  if (!PG_ReadContextNumber(pContext, kBinding, &binding) ||
      !PG_ReadContextNumber(pContext, kBindingPosition, &position))
    return 1;
  // Setting 437 counts as a byte and 382 as a word, so higher bits cannot disturb the comparisons
  // or the row index.
  binding &= 0xFF;
  position &= 0xFFFF;
  INT keys = kIconKeys;
  const ChoiceList* list = PG_FindChoiceList(pContext, kBindingPosition);
  const INT entries = CTL_GetChoiceCount(list);
  // The cached list can only lower the limit. With 3 entries, position 3 gives no icon although
  // the table has a row for it; with 0 entries no position passes. Without a list all five rows
  // stay reachable.
  if (list != nullptr && entries >= 0 && entries < keys) keys = entries;
  // The keys are the values 0 .. 4 themselves: a value is found at its own
  // position when that position is searched.
  if (position >= static_cast<DWORD>(keys)) return 1;
  const IconPair& pair = kIconPairs[position];
  // With 382 at 1 and 437 at 3, control 1645 gets icon 1001 and 1646 gets 898. With 437 at 2 only
  // 1645 changes to its second icon, so 1646 gets 897. A 437 value of 0 or above 3 leaves both on
  // their first icons, 875 and 897.
  if (nControlId == W29_ICON_FIRST) {
    *pnIconId = binding == 2 || binding == 3 ? pair.n1645Second : pair.n1645First;
  } else {
    *pnIconId = binding == 1 || binding == 3 ? pair.n1646Second : pair.n1646First;
  }
  return 0;
}
