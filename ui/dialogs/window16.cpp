// Dialog 16: the booklet, poster and margin settings with the layout
// preview, the booklet's controls that follow setting 321, the booklet text
// and the binding that follows the model, and the icons of the poster sizes.
#include "dialogs/window16.h"

#include <commctrl.h>

#include "dm_client.h"
#include "illustrations/layout_picture.h"
#include "illustrations/picture_engine.h"
#include "item_values.h"
#include "page_engine/check_radio.h"
#include "page_engine/control_context.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/list_box.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/slot_table.h"
#include "page_engine/tooltips.h"
#include "page_engine/window_helpers.h"
#include "page_parts/label_helpers.h"
#include "page_parts/shared_handlers.h"
#include "resource_ids.h"
#include "utilities.h"

namespace {

// The dispatch stub gets this number together with PG_TYPE_DIALOG, so it has to stay the number
// this dialog is registered under.
constexpr INT kWindow16 = 16;
constexpr DWORD kWindow16HelpTopic = 1730;

// Settings are addressed by number throughout. 1328 and 465 stand in for each other on controls
// 1765 and 1777, where the model decides which one counts. 4364 is bound to no row of the item
// table; only PG_ShowSetting4364Text reads it.
enum : WORD {
  kSetting294 = 294,
  kPosterSize = 296,
  kLayoutKind = 321,
  kPosterOverlap = 322,
  kSheetsPerPart = 323,
  kGutterLength = 324,
  kBinding = 437,
  kBookletParts = 446,
  kPosterBorders465 = 465,
  kPosterMarks = 1285,
  kGutter = 1291,
  kCreep = 1292,
  kPosterBorders = 1328,
  kCoverSheet = 1330,
  kBookletSheets = 4364,
  kUnitPseudo = 36890,
};
// Setting 321's value that shows the booklet's controls: 2 a booklet (1 a
// poster).
constexpr DWORD kLayoutBooklet = 2;
// The high word is all ones and the low word holds the feature bit, 45, which gives 0xFFFF002D.
constexpr DWORD kBindingFeature = 0xFFFF0000u + 45;
// The booklet text: at most 128 characters of string 1814.
constexpr INT kBookletTextChars = 128;

// Bindings with both flags are checked when the page is activated and again on a refresh. The two
// label bindings below carry 0 instead.
constexpr WORD kShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting k296[] = {{kPosterSize, kShown}};
constexpr ItemSetting k1285[] = {{kPosterMarks, kShown}};
constexpr ItemSetting k321[] = {{kLayoutKind, kShown}};
constexpr ItemSetting k322[] = {{kPosterOverlap, kShown}};
// Setting 446 serves the radio group 1507, 1517 and 1518 and also the first of the two rows for
// control 1520; the second row for 1520 uses k322.
constexpr ItemSetting k446[] = {{kBookletParts, kShown}};
constexpr ItemSetting k1328[] = {{kPosterBorders, kShown}};
constexpr ItemSetting k465[] = {{kPosterBorders465, kShown}};
// Both candidates must be listed here, because PG_SelectFeatureBinding can only switch an item to
// a setting its own list contains. It looks the entry up by setting number, so no position is
// assumed.
constexpr ItemSetting kBorders[] = {{kPosterBorders, kShown}, {kPosterBorders465, kShown}};
constexpr ItemSetting k323[] = {{kSheetsPerPart, kShown}};
// The label of the count shares setting 323 with edit 1501 and up-down 1502, but asks for no check
// of its own.
constexpr ItemSetting k323Label[] = {{kSheetsPerPart, 0}};
constexpr ItemSetting k1291[] = {{kGutter, kShown}};
constexpr ItemSetting k1292[] = {{kCreep, kShown}};
constexpr ItemSetting k324[] = {{kGutterLength, kShown}};
constexpr ItemSetting k324Label[] = {{kGutterLength, 0}};
constexpr ItemSetting kUnits[] = {{kUnitPseudo, kShown}};
constexpr ItemSetting k437[] = {{kBinding, kShown}};
constexpr ItemSetting k294[] = {{kSetting294, kShown}};
constexpr ItemSetting k1330[] = {{kCoverSheet, kShown}};

// The list has an icon column, and PG_Window16EntryIcon supplies the icon for each entry.
constexpr ListSpec kPosterSizeList = {0,       0,       0,       PG_LIST_ICON_COLUMN,
                                   nullptr, nullptr, nullptr, &PG_Window16EntryIcon};
// Each group below gives its button count by hand next to the array, so a button added to an array
// needs the count raised too, as well as a row in the item table.
constexpr INT kLayoutButtons[] = {1513, 1514, 1515};
constexpr RadioGroupSpec kLayoutGroup = {3, kLayoutButtons};
constexpr INT kOverlapButtons[] = {1496, 1497};
constexpr RadioGroupSpec kOverlapGroup = {2, kOverlapButtons};
constexpr INT kMarkButtons[] = {1507, 1517, 1518};
constexpr RadioGroupSpec kMarkGroup = {3, kMarkButtons};
// The unit buttons have rows of kind PG_KIND_STATE and reach their group through
// PG_UnitRadioHandler, unlike the other groups, whose rows are of kind PG_KIND_RADIO.
constexpr INT kUnitButtons[] = {1752, 1753};
constexpr RadioGroupSpec kUnitGroup = {2, kUnitButtons};
constexpr StaticSpec kStateOnly = {PG_STATIC_STATE_ONLY, 0};
// The up-down rows take the address of one of these as kind data. The value has to agree with the
// second field of the number format used by the edit beside it: 0 for 1501 and 1502, 1 for 1509
// and 1510. Otherwise the arrows and the typed text would treat the same setting on different
// scales.
constexpr INT kUnscaled = 0;
constexpr INT kScaled = 1;
// The booklet's margin width is stored in tenths of a millimetre and shown
// in whole millimetres (tenths of an inch on an inch sheet), as its range
// label gives it: the value passes the scale of ten.
NumberFormat g_lengthFormat = {0, 1};
// The spec points to g_lengthFormat and does not copy it, so a change to that format reaches this
// edit. Unlike the count below, it admits decimals and a unit.
const EditSpec kLengthSpec = {PG_EDIT_NUMERIC | PG_EDIT_DECIMALS | PG_EDIT_UNITS,
                              5,
                              nullptr,
                              &g_lengthFormat,
                              PG_EDIT_CHECK_KILLFOCUS,
                              nullptr};
const EditKindData kLengthEdit = {&kLengthSpec};
// The sheets of each part of a booklet the user splits: a count of two
// digits, no unit.
NumberFormat g_countFormat = {0, 0};
const EditSpec kCountSpec = {PG_EDIT_NUMERIC, 2, nullptr, &g_countFormat, PG_EDIT_CHECK_KILLFOCUS, nullptr};
const EditKindData kCountEdit = {&kCountSpec};

// Control 1520 is listed twice, for the states of 446 and of 322.
const CtrlInfo kWindow16Items[] = {
    PG_UnboundItem(PG_NONE, PG_KIND_NONE, &PG_ShowWhenSetting321Is2, nullptr),
    PG_TableItem(W16_POSTER_SIZE_COMBO, k296, PG_KIND_COMBO, nullptr, &kPosterSizeList, 1475),
    PG_TableItem(1477, k1285, PG_KIND_CHECK, nullptr, nullptr),
    PG_TableItem(1513, k321, PG_KIND_RADIO, nullptr, &kLayoutGroup),
    PG_TableItem(1514, k321, PG_KIND_RADIO, nullptr, &kLayoutGroup),
    PG_TableItem(1515, k321, PG_KIND_RADIO, nullptr, &kLayoutGroup),
    PG_TableItem(1496, k322, PG_KIND_RADIO, nullptr, &kOverlapGroup),
    PG_TableItem(1497, k322, PG_KIND_RADIO, nullptr, &kOverlapGroup),
    PG_TableItem(1520, k446, PG_KIND_STATE, nullptr, nullptr),
    PG_TableItem(1507, k446, PG_KIND_RADIO, nullptr, &kMarkGroup),
    PG_TableItem(1517, k446, PG_KIND_RADIO, nullptr, &kMarkGroup),
    PG_TableItem(1518, k446, PG_KIND_RADIO, nullptr, &kMarkGroup),
    PG_TableItem(2980, k1328, PG_KIND_STATE, nullptr, nullptr),
    PG_TableItem(2989, k465, PG_KIND_STATE, nullptr, nullptr),
    PG_TableItem(1521, k1328, PG_KIND_CHECK, nullptr, nullptr),
    PG_TableItem(W16_BOOKLET_TEXT, kBorders, PG_KIND_STATE, &PG_ShowSetting4364Text, nullptr),
    PG_TableItem(W16_BINDING_STATE, kBorders, PG_KIND_STATE, &PG_SelectFeatureBinding, nullptr),
    PG_TableItem(1501, k323, PG_KIND_EDIT, nullptr, &kCountEdit, 1500),
    PG_TableItem(1502, k323, PG_KIND_UPDOWN, nullptr, &kUnscaled),
    PG_TableItem(1503, k323Label, PG_KIND_STATIC, nullptr, &kStateOnly),
    PG_TableItem(1505, k1291, PG_KIND_CHECK, nullptr, nullptr),
    PG_TableItem(1533, k324Label, PG_KIND_STATIC, &PG_UnitLabelHandler, &kStateOnly),
    PG_TableItem(1506, k1292, PG_KIND_CHECK, nullptr, nullptr),
    PG_TableItem(1511, k324Label, PG_KIND_STATIC, &PG_RangeLabelHandler, &kStateOnly, PG_NONE,
                 IDS_GUTTER_PREFIX),
    PG_TableItem(1509, k324, PG_KIND_EDIT, nullptr, &kLengthEdit),
    PG_TableItem(1510, k324, PG_KIND_UPDOWN, nullptr, &kScaled),
    PG_UnboundItem(ILL_LAYOUT_PICTURE_WINDOW16, PG_KIND_PICTURE, &ILL_HandleLayoutPicture,
                   &g_ButtonFaceLayoutPicture),
    PG_UnboundItem(1531, PG_KIND_NONE, &ILL_HandleFixedPicture, nullptr),
    PG_UnboundItem(1508, PG_KIND_NONE, &ILL_HandleFixedPicture, nullptr),
    PG_TableItem(1751, kUnits, PG_KIND_STATE, nullptr, nullptr),
    PG_TableItem(1752, kUnits, PG_KIND_STATE, &PG_UnitRadioHandler, &kUnitGroup),
    PG_TableItem(1753, kUnits, PG_KIND_STATE, &PG_UnitRadioHandler, &kUnitGroup),
    PG_TableItem(2982, k437, PG_KIND_COMBO, nullptr, nullptr, 2981),
    PG_TableItem(2984, k294, PG_KIND_COMBO, nullptr, nullptr, 2983),
    PG_TableItem(2986, k1330, PG_KIND_COMBO, nullptr, nullptr, 2985),
    PG_UnboundItem(3838, PG_KIND_STATIC, &CTL_PaintSummaryStatic, &kStateOnly),
    PG_TableItem(2987, k465, PG_KIND_COMBO, nullptr, nullptr, 2988),
    PG_TableItem(1519, k296, PG_KIND_STATE, nullptr, nullptr),
    PG_TableItem(1520, k322, PG_KIND_STATE, nullptr, nullptr),
};
// Adding or removing a row stops the build until this number is changed as well, which guards
// against a row lost by accident.
static_assert(sizeof(kWindow16Items) / sizeof(kWindow16Items[0]) == 39);

}  // namespace

// The item count comes from the array, so it follows the table. There are no help pairs for single
// controls, only the topic of the whole window.
const WndInfo PG_Window16Info = {kWindow16Items,
                                 static_cast<WORD>(sizeof(kWindow16Items) / sizeof(kWindow16Items[0])),
                                 kWindow16HelpTopic,
                                 nullptr,
                                 nullptr,
                                 0};

// No callbacks are passed, so the window has no message handlers of its own; what is special to it
// happens in the item handlers named in the table.
INT_PTR CALLBACK PG_Window16Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kWindow16, PG_TYPE_DIALOG, nullptr, 0);
}

// This handler sits in the table's first row, which has no control, so it runs once for the window
// and not once per booklet control. Controls 1503, 1508 and 1531 also have rows of their own,
// while 1498 and 1504 are reached only through this list.
INT_PTR PG_ShowWhenSetting321Is2(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam,
                                 const CtrlInfo*, LPCVOID) {
  PG_ShowControlsForSetting(pContext, uMessage, lParam, kLayoutKind, 0xFFFF, kLayoutBooklet,
                            W16_BOOKLET_CONTROLS,
                            static_cast<INT>(sizeof(W16_BOOKLET_CONTROLS) / sizeof(W16_BOOKLET_CONTROLS[0])));
  return 0;
}

// Only the text is handled here. Every path then goes through PG_SelectFeatureBinding, which picks
// the binding and continues the chain.
INT_PTR PG_ShowSetting4364Text(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData) {
  DWORD sheets = 0;
  // When 4364 cannot be read, the control keeps the text it had.
  if (pContext != nullptr && pItem != nullptr && PG_IsShowMessage(uMessage, lParam) &&
      PG_ReadContextNumber(pContext, kBookletSheets, &sheets)) {
    WCHAR format[kBookletTextChars + 1] = {};
    WCHAR text[1024] = {};
    // Only the low word counts: 0x00010005 is taken as 5, and the text then shows 5 and 20. The
    // largest value, 65535, gives 262140, which fits an INT.
    const INT value = static_cast<INT>(sheets & 0xFFFF);
    // The size passed includes the terminating null, hence the extra element in the buffer.
    if (LoadStringW(UTIL_ResourceModule(), IDS_BOOKLET_SHEETS, format, kBookletTextChars + 1) > 0) {
      // The arguments are matched by position, so the resource string must take two integers, the
      // value first and its fourfold second. A translation that swaps them would show the wrong
      // numbers.
      wsprintfW(text, format, value, value * 4);
      SetDlgItemTextW(PG_GetContextWindow(pContext), pItem->nControlId, text);
    }
  }
  return PG_SelectFeatureBinding(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_SelectFeatureBinding(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext != nullptr && pItem != nullptr && PG_IsShowMessage(uMessage, lParam)) {
    HWND window = PG_GetContextWindow(pContext);
    const SheetState* state = PG_GetSheetState(window);
    // Without a sheet state the choice falls back to 1328, as on a model that lacks the feature.
    const WORD bound =
        state != nullptr && PG_HasModelFeature(state, kBindingFeature) ? kPosterBorders465 : kPosterBorders;
    INT index = 0;
    // An item that does not list the chosen setting keeps its present binding.
    if (PG_FindItemSettingIndex(pItem, bound, &index)) PG_SetItemBindingIndex(window, pItem, index);
  }
  // The binding is set before this call, so the handlers that follow already work with the chosen
  // setting. Other messages arrive here unchanged.
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// The settings pointer is only tested for null and does not influence which icon is chosen.
INT PG_Window16EntryIcon(INT, const ChoiceEntry* pEntry, LPVOID pSettings, LPVOID) {
  if (pEntry == nullptr || pSettings == nullptr) return 0;
  switch (pEntry->value) {
    case 258:
      return IDI_SETTING296_258;
    case 514:
      return IDI_SETTING296_514;
    case 771:
      // This icon and the next are found by offset, so the three resource numbers from
      // IDI_SETTING296_514 on, 2379 to 2381, must stay consecutive and in this order.
      return IDI_SETTING296_514 + 1;
    case 1028:
      return IDI_SETTING296_514 + 2;
    default:
      return 0;
  }
}
