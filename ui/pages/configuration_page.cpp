// The configuration page: its item table, the tray fields that follow the
// selected tray, the printer's answer to the option query written into the
// settings, and the status-monitor link kept consistent with the address.
#include "pages/configuration_page.h"

#include <prsht.h>

#include <array>

#include "device/installed_options.h"
#include "dm_client.h"
#include "illustrations/picture_engine.h"
#include "item_table.h"
#include "item_values.h"
#include "old_item_ids.h"
#include "settings_ids.h"
#include "page_engine/button_actions.h"
#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/item_state.h"
#include "page_engine/list_box.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_engine/tray_columns.h"
#include "page_parts/choice_reload.h"
#include "page_parts/label_helpers.h"
#include "page_parts/shared_handlers.h"
#include "resource_ids.h"

namespace {

// Binds the page's controls to their printer settings and keeps the dependent ones in step. The
// item table joins each control to a list of settings and a handler; most handlers do their own
// work around PG_RunNextHandler, by switching which setting an item is bound to or by adjusting
// states. Table order matters: the tray list picks a tray before the tray fields look it up, and
// the name field then reads the third field's binding. A fetch from the printer writes address,
// options and trays into the settings, after which a refresh with a fixed list of changed settings
// brings the controls up to date.
constexpr WORD kConfShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;

// Two runs of 15 tray settings as one list.
constexpr std::array<ItemSetting, 30> ConfTrayRuns(WORD wFirst, WORD wSecond) {
  std::array<ItemSetting, 30> settings{};
  // The second run starts at index 15. With 6145 and 6220, index 0 holds 6145, index 14 holds
  // 6159, index 15 holds 6220 and index 29 holds 6234.
  for (WORD i = 0; i < 15; ++i) {
    settings[i] = ItemSetting{static_cast<WORD>(wFirst + i), kConfShown};
    settings[15 + i] = ItemSetting{static_cast<WORD>(wSecond + i), kConfShown};
  }
  return settings;
}
// The three lists are adjacent blocks of 15: 6145-6159, 6160-6174 and 6175-6189, then 6220-6234,
// 6235-6249 and 6250-6264. Together they cover the two tray runs of kConfStaleRuns exactly, so a
// change to one of these settings makes the address stale. Keep both places in step when a run
// moves.
constexpr std::array<ItemSetting, 30> kConfTrayFirst = ConfTrayRuns(6145, 6220);
constexpr std::array<ItemSetting, 30> kConfTraySecond = ConfTrayRuns(6160, 6235);
constexpr std::array<ItemSetting, 30> kConfTrayThird = ConfTrayRuns(6175, 6250);
// The placeholder comes first and has no check flags. PG_TrayNameHandler binds the field to it
// when the tray has no name setting, so it must stay in this list for the switch to find it.
constexpr ItemSetting kConfTrayNames[] = {{CONF_SET_PLACEHOLDER, 0}, {6401, kConfShown}, {6402, kConfShown},
                                      {6403, kConfShown},            {6404, kConfShown}, {6405, kConfShown}};
constexpr ItemSetting kConfSelectedTray[] = {{CONF_SET_SELECTED_TRAY, kConfShown}};
constexpr ItemSetting kConfFetch[] = {{CONF_SET_FETCH, 0}};
constexpr ItemSetting kConfAddress[] = {{CONF_SET_ADDRESS, kConfShown}};
constexpr ItemSetting kConfMonitorLink[] = {{CONF_SET_MONITOR_LINK, kConfShown}};
// Settings the page keeps without a control of its own: one item, since
// the engine keys an item's bindings by its control id.
constexpr ItemSetting kConfKept[] = {{8210, 0}, {4129, 0}, {4609, 0}, {4610, 0}, {4611, 0}, {4612, 0},
                                     {4614, 0}, {4615, 0}, {4616, 0}, {4617, 0}, {4618, 0}, {4619, 0},
                                     {4613, 0}, {4621, 0}, {4622, 0}};

const TextRules kConfAddressRules = {nullptr, nullptr, nullptr, nullptr, 447};
const EditSpec kConfAddressSpec = {PG_EDIT_EMPTY_OK, 21, &kConfAddressRules, nullptr, 0, nullptr};
const EditSpec kConfTrayNameSpec = {PG_EDIT_EMPTY_OK, 24, &kConfAddressRules, nullptr, 0, nullptr};
const EditKindData kConfAddressData = {&kConfAddressSpec};
const EditKindData kConfTrayNameData = {&kConfTrayNameSpec};
// The option list shows each installable option with its value.
constexpr ListSpec kConfOptionRows = {PG_LIST_SETTINGS, PG_ROW_TITLE | PG_ROW_VALUE, 64, 0, nullptr, nullptr, nullptr,
                                      nullptr};
constexpr ButtonActionData kConfFetchAction = {0, nullptr};

// A label that takes its setting's name keeps an access key through its
// label string; the option value's label names whichever option the list
// shows.
constexpr CtrlInfo ConfItem(INT nControlId, const ItemSetting* pSettings, INT cSettings, SHORT nKind,
                            PG_ItemHandler pfnHandler, LPCVOID pKindData, INT nLabel = PG_NONE,
                            INT nLabelString = PG_NONE) {
  // The caller's count is stored as given and not checked against the array, so a list that grows
  // needs its count changed in the table as well.
  return CtrlInfo{nControlId, cSettings, pSettings, nKind, pfnHandler, pKindData, nLabel, nLabelString,
                  nullptr};
}

// The address field comes before the link box: a refresh empties a stale
// address first, and the box then sees it empty.
const CtrlInfo kConfItems[] = {
    ConfItem(CONF_OPTION_LIST, CONF_OptionSettings, CONF_OPTION_COUNT, PG_KIND_LIST, nullptr,
             &kConfOptionRows),
    ConfItem(CONF_VALUE_COMBO, CONF_OptionSettings, CONF_OPTION_COUNT, PG_KIND_COMBO,
             &PG_OptionValueComboHandler, nullptr, CONF_VALUE_LABEL, IDS_KEY_OPTION_VALUE),
    ConfItem(CONF_TRAY_LIST, kConfSelectedTray, 1, PG_KIND_LIST, &PG_TrayListHandler, nullptr,
             CONF_TRAY_LIST_LABEL, IDS_KEY_INPUT_TRAY),
    ConfItem(CONF_TRAY_FIRST, kConfTrayFirst.data(), 30, PG_KIND_COMBO, &PG_TrayFieldHandler, nullptr,
             CONF_TRAY_FIRST_LABEL, IDS_KEY_TRAY_PAPER_SIZE),
    ConfItem(CONF_TRAY_SECOND, kConfTraySecond.data(), 30, PG_KIND_COMBO, &PG_TrayFieldHandler, nullptr,
             CONF_TRAY_SECOND_LABEL, IDS_KEY_TRAY_ORIENTATION),
    ConfItem(CONF_TRAY_THIRD, kConfTrayThird.data(), 30, PG_KIND_COMBO, &PG_TrayFieldHandler, nullptr,
             CONF_TRAY_THIRD_LABEL, IDS_KEY_TRAY_PAPER_TYPE),
    ConfItem(CONF_TRAY_NAME, kConfTrayNames, 6, PG_KIND_EDIT, &PG_TrayNameHandler, &kConfTrayNameData),
    ConfItem(CONF_FETCH_BUTTON, kConfFetch, 1, PG_KIND_BUTTON, &PG_FetchOptionsButton, &kConfFetchAction),
    ConfItem(CONF_ADDRESS_EDIT, kConfAddress, 1, PG_KIND_EDIT, &PG_AddressFieldHandler, &kConfAddressData,
             CONF_ADDRESS_LABEL, IDS_KEY_PRINTER_ADDRESS),
    ConfItem(CONF_MONITOR_CHECK, kConfMonitorLink, 1, PG_KIND_CHECK, &PG_MonitorLinkHandler, nullptr),
    // The printer with the installed options the list shows.
    ConfItem(CONF_OPTIONS_PICTURE, nullptr, 0, PG_KIND_NONE, &ILL_HandleFixedPicture, nullptr),
    ConfItem(PG_NONE, kConfKept, 15, PG_KIND_NONE, &DOCEV_QueryModelHook, nullptr),
};

constexpr DWORD kConfHelpTopic = 9999;

struct ConfIdRun {
  WORD wFirst;
  WORD wLast;
};
// Both ends of a run belong to it. The first run takes in every setting of CONF_OptionSettings,
// and the last takes in the five tray names.
constexpr ConfIdRun kConfStaleRuns[] = {{4097, 4368}, {6145, 6189}, {6220, 6264}, {6401, 6410}};

// ---- values ----

BOOL ConfSettings(const ControlContext* pContext, LPVOID* ppSettings, LPVOID* ppPrinter) {
  // A missing settings block counts as failure, but a null printer block does not: it is handed on
  // as it came.
  return PG_GetContextSettings(pContext, ppSettings, ppPrinter) && *ppSettings != nullptr;
}

// For a text setting the value handed back is the address of the text, not a number, so callers
// look at *pwType before they use it.
BOOL ConfReadValue(const ControlContext* pContext, WORD wSetting, WORD* pwType, INT* pnSize, ULONG_PTR* pValue) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  return ConfSettings(pContext, &settings, &printer) &&
         DMAC_GetValue(wSetting, settings, printer, pwType, pnSize, pValue) == DMA_OK;
}

// A number written as the setting's own type and size.
BOOL ConfWriteNumber(const ControlContext* pContext, WORD wSetting, ULONG_PTR value) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  // The current value is read only to learn the type and size. A text setting is refused because
  // its value slot holds a string pointer, and a number written there would be taken for an
  // address.
  if (!ConfSettings(pContext, &settings, &printer) ||
      DMAC_GetValue(wSetting, settings, printer, &type, &size, &current) != DMA_OK || type == DMA_TYPE_TEXT)
    return FALSE;
  return ITEM_SetValue(wSetting, settings, printer, size, type, &value) == 1;
}

BOOL ConfWriteEmptyText(const ControlContext* pContext, WORD wSetting) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!ConfSettings(pContext, &settings, &printer)) return FALSE;
  // Text is passed as the address of a slot that holds the string pointer, with -1 in place of a
  // size. The static buffer outlives the call.
  static const WCHAR kEmpty[] = {0};
  ULONG_PTR empty = reinterpret_cast<ULONG_PTR>(kEmpty);
  return ITEM_SetValue(wSetting, settings, printer, -1, DMA_TYPE_TEXT, &empty) == 1;
}

// The address and the community emptied.
BOOL ConfDropAddress(const ControlContext* pContext) {
  // The two writes are separate statements so that a failed address write does not skip the
  // community; joined by && in one expression, the second could be left out.
  const BOOL address = ConfWriteEmptyText(pContext, CONF_SET_ADDRESS);
  const BOOL community = ConfWriteEmptyText(pContext, CONF_SET_COMMUNITY);
  return address && community;
}

INT ConfTextBytes(LPCWSTR pszText) {
  INT length = 0;
  while (pszText[length] != 0) ++length;
  // The terminator is counted, so "AB" gives (2 + 1) * 2 = 6 bytes, the unit the capacity in
  // ConfRecordFits is compared in.
  return (length + 1) * static_cast<INT>(sizeof(WCHAR));
}

// Whether the printer's record fits the setting it names: the setting
// exists; a text goes only to a text setting and must fit its field; a
// number goes only to a number setting and must fit the setting's size (it
// is written as the setting's own type). *pwType, *pnSize and *pCurrent get
// the setting's own.
BOOL ConfRecordFits(const ControlContext* pContext, const OptionValueRecord& record, WORD* pwType, INT* pnSize,
                    ULONG_PTR* pCurrent) {
  // Setting id 0 is refused before any lookup. The three outputs are filled by this read, so they
  // mean something only once it has succeeded.
  if (record.wSettingId == 0 || !ConfReadValue(pContext, record.wSettingId, pwType, pnSize, pCurrent)) return FALSE;
  const BOOL textRecord = record.wValueType == DMA_TYPE_TEXT;
  // The record and the setting must both be text or both be numbers; otherwise a pointer would be
  // stored as a number or a number used as a pointer.
  if ((*pwType == DMA_TYPE_TEXT) != textRecord) return FALSE;
  if (textRecord) {
    // A text setting reports the size of the text it holds: the field's
    // capacity comes from the setting table.
    const DmaIdEntry* row = nullptr;
    // The block number is an output the lookup asks for; only the row is used.
    WORD block = 0;
    return record.pszText != nullptr &&
           SETID_FindSetting(g_DmaIdRanges, record.wSettingId, &row, &block) == DMA_OK && row != nullptr &&
           ConfTextBytes(record.pszText) <= static_cast<INT>(row->dwCapacity);
  }
  if (record.wValueType == DMA_TYPE_NONE || record.wValueType == DMA_TYPE_FONT) return FALSE;
  // Only settings of 1 to 4 bytes take a number, which also keeps the shift below within 32 bits.
  if (*pnSize <= 0 || *pnSize > 4) return FALSE;
  // The largest unsigned value the size can hold: 1 byte gives 255, 2 bytes give 65535. A record
  // of 256 for a one-byte setting is refused rather than cut down to 0.
  const ULONGLONG most = *pnSize == 4 ? 0xFFFFFFFFull : (1ull << (8 * *pnSize)) - 1;
  return record.qwValue <= most;
}

// The cast to ULONG_PTR loses nothing after ConfRecordFits, which has bounded numbers to 4 bytes.
// A text stays owned by the record, so the fetch result must live until the write is done.
ULONG_PTR ConfRecordValue(const OptionValueRecord& record) {
  return record.wValueType == DMA_TYPE_TEXT ? reinterpret_cast<ULONG_PTR>(record.pszText)
                                            : static_cast<ULONG_PTR>(record.qwValue);
}

// A record written as it stands (address, community, trays): TRUE when
// written.
BOOL ConfWritePlain(const ControlContext* pContext, const OptionValueRecord& record) {
  // No constraint checks are run here, unlike ConfWriteChecked; the record only has to fit the
  // setting. The type and size passed on are the setting's own, not the record's.
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!ConfRecordFits(pContext, record, &type, &size, &current) || !ConfSettings(pContext, &settings, &printer))
    return FALSE;
  ULONG_PTR value = ConfRecordValue(record);
  return ITEM_SetValue(record.wSettingId, settings, printer, type == DMA_TYPE_TEXT ? -1 : size, type, &value) == 1;
}

// A record written through the constraint checks of the page's item that
// shows its setting; a setting no item of the page shows is left alone.
void ConfWriteChecked(ControlContext* pContext, const OptionValueRecord& record) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  if (!ConfRecordFits(pContext, record, &type, &size, &current)) return;
  HWND window = PG_GetContextWindow(pContext);
  // The option list's item is used for every record, so only the 44 settings of
  // CONF_OptionSettings can be written this way; a record for another setting ends at the index
  // lookup.
  const CtrlInfo* item = PG_FindItemByControlId(window, pContext->nWindow, CONF_OPTION_LIST);
  INT index = 0;
  if (item == nullptr || !PG_FindItemSettingIndex(item, record.wSettingId, &index)) return;
  // The entry is built from the setting's present value instead of taken from the control, because
  // the option being written need not be the one the list has selected.
  const BindingEntry entry{record.wSettingId, type, size, current};
  WORD* changed = nullptr;
  PG_ApplyChoiceValue(pContext, item, &entry, type, ConfRecordValue(record), &changed);
  // The list of changed settings handed back belongs to this function. It is dropped because the
  // button's refresh after a fetch names its own settings.
  if (changed != nullptr) GlobalFree(changed);
}

void ConfReloadTrayLists(HWND hWindow) {
  // The last id is included, so 15 choice lists are reloaded, one for each of the settings 6145 to
  // 6159.
  for (WORD id = CONF_SET_TRAY_FIRST; id <= CONF_SET_TRAY_FIRST_LAST; ++id)
    CTL_ReloadChoiceList(hWindow, CONF_WINDOW, id);
}

// The number a choice stands for; -1 for none.
INT ConfChoiceValue(const ChoiceList* pList, INT i) {
  const ChoiceEntry* entry = CTL_GetChoice(pList, i);
  // -1 stands for a missing entry, so callers that need a real value must rule out negative
  // numbers, as PG_TrayListHandler does.
  return entry != nullptr ? ITEM_ValueAsInt(&entry->value, static_cast<WORD>(pList->nValueType)) : -1;
}

BOOL ConfListHasStale(const WORD* pwIds) {
  // The list ends at a zero id, and a null list counts as one without stale settings.
  for (const WORD* id = pwIds; id != nullptr && *id != 0; ++id)
    if (PG_IsAddressStaleSetting(*id)) return TRUE;
  return FALSE;
}

BOOL ConfSwitchItem(HWND hWindow, const CtrlInfo* pItem, WORD wSetting) {
  INT index = 0;
  // FALSE when the item does not list the setting; the item then keeps the binding it had.
  return PG_FindItemSettingIndex(pItem, wSetting, &index) && PG_SetItemBindingIndex(hWindow, pItem, index);
}

// The window refreshed for the settings the fetch decided on.
void ConfRefreshAfterFetch(ControlContext* pContext) {
  // None of these three ids lies in a stale run. That matters: if the options or trays the fetch
  // wrote were named here, PG_AddressFieldHandler would empty the address that had just been
  // fetched.
  static const WORD kChanged[] = {CONF_SET_MONITOR_LINK, CONF_SET_ADDRESS, CONF_SET_COMMUNITY, 0};
  // The result is 1 while the refresh runs and is set to 0 afterwards, which also replaces any
  // result the button's next handler left behind.
  PG_SetContextResult(pContext, 1);
  PG_RefreshWindowItems(pContext, kChanged);
  PG_SetContextResult(pContext, 0);
}

}  // namespace

// The order here is the order of the list. The value combo is bound to the same array, so an index
// means the same option in both items; add or move entries here only, and change CONF_OPTION_COUNT
// with their number.
const ItemSetting CONF_OptionSettings[CONF_OPTION_COUNT] = {
    {4355, kConfShown}, {4097, kConfShown}, {4362, kConfShown}, {4098, kConfShown}, {4359, kConfShown}, {4099, kConfShown},
    {4100, kConfShown}, {4101, kConfShown}, {4102, kConfShown}, {4103, kConfShown}, {4105, kConfShown}, {4106, kConfShown},
    {4107, kConfShown}, {4108, kConfShown}, {4109, kConfShown}, {4110, kConfShown}, {4111, kConfShown}, {4112, kConfShown},
    {4113, kConfShown}, {4114, kConfShown}, {4115, kConfShown}, {4116, kConfShown}, {4117, kConfShown}, {4118, kConfShown},
    {4119, kConfShown}, {4120, kConfShown}, {4363, kConfShown}, {4121, kConfShown}, {4122, kConfShown}, {4364, kConfShown},
    {4356, kConfShown}, {4358, kConfShown}, {4123, kConfShown}, {4124, kConfShown}, {4125, kConfShown}, {4126, kConfShown},
    {4127, kConfShown}, {4128, kConfShown}, {4360, kConfShown}, {4361, kConfShown}, {4353, kConfShown}, {4354, kConfShown},
    {4357, kConfShown}, {4365, kConfShown}};

// The options list's label, greyed with the list on the read-only page of a
// user without permission.
constexpr INT kConfReadOnlyLabels[] = {IDC_CONFIG_OPTIONS_LABEL, PG_NONE};

const WndInfo CONF_PageInfo = {kConfItems, static_cast<WORD>(sizeof(kConfItems) / sizeof(kConfItems[0])), kConfHelpTopic, nullptr,
                               kConfReadOnlyLabels, 0};

// Ids between two runs are not stale: 6189 ends one run and 6220 starts the next, so 6200 gives
// FALSE. The address and community settings lie outside the runs, so emptying them does not count
// as a further stale change.
BOOL PG_IsAddressStaleSetting(WORD wSettingId) {
  for (const ConfIdRun& run : kConfStaleRuns)
    if (wSettingId >= run.wFirst && wSettingId <= run.wLast) return TRUE;
  return FALSE;
}

INT_PTR PG_OptionValueComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData) {
  // The binding is switched before the next handler runs, so that the handler works on the option
  // now selected and not on the previous one.
  if (pContext != nullptr && pItem != nullptr && PG_IsShowMessage(uMessage, lParam))
    PG_FollowItemSelection(PG_GetContextWindow(pContext), pContext, pItem, pContext->nWindow, CONF_OPTION_LIST);
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_TrayListHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  const BOOL activate = PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE);
  // The lists are reloaded before the next handler runs, so what it shows on activation comes from
  // the new lists.
  if (pContext != nullptr && activate) ConfReloadTrayLists(PG_GetContextWindow(pContext));
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (pContext == nullptr || pItem == nullptr || !activate) return answer;
  HWND window = PG_GetContextWindow(pContext);
  const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
  const INT count = list != nullptr ? CTL_GetChoiceCount(list) : 0;
  // At most one choice is acted on: disabled and hidden ones are skipped, and the first of the
  // others ends the loop through one of the returns.
  for (INT i = 0; i < count; ++i) {
    WORD state = PG_STATE_NORMAL;
    // A choice whose state cannot be read is treated as usable, since only a state that was read
    // can lead to the skip.
    if (PG_GetChoiceState(window, CONF_SET_SELECTED_TRAY, i, &state, nullptr) &&
        (state == PG_STATE_DISABLED || state == PG_STATE_HIDDEN))
      continue;
    const INT bin = ConfChoiceValue(list, i);
    // The setting is overwritten on each activation, whichever tray was selected before. A choice
    // without a usable number, or a failed write, leaves the next handler's answer standing.
    if (bin < 0 || !ConfWriteNumber(pContext, CONF_SET_SELECTED_TRAY, static_cast<ULONG_PTR>(bin))) return answer;
    // The list is filled again around the tray now selected.
    if (!PG_LoadItemBindingValues(pContext, pItem) || !PG_SelectCurrentEntries(pContext, pItem, 1) ||
        !CTL_FillList(pContext, pItem, nullptr, PG_LIST_MODE_LIST, TRUE, TRUE))
      return answer;
    return PG_SelectCurrentEntries(pContext, pItem, 1) ? 0 : answer;
  }
  return answer;
}

INT_PTR PG_TrayFieldHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr || !PG_IsShowMessage(uMessage, lParam))
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  WORD type = 0;
  INT size = 0;
  ULONG_PTR bin = 0;
  WORD ids[ITEM_TRAY_SETTINGS] = {};
  // The selected tray's value is the key to its settings, one id for each of the three combos. If
  // it cannot be read or is unknown, the combo stays on the setting it had.
  if (ConfReadValue(pContext, CONF_SET_SELECTED_TRAY, &type, &size, &bin) && type != DMA_TYPE_TEXT &&
      ITEM_GetTrayItemIds(static_cast<WORD>(bin), ids)) {
    const INT column = pItem->nControlId == CONF_TRAY_FIRST ? 0 : pItem->nControlId == CONF_TRAY_SECOND ? 1 : 2;
    // An id of 0 means there is no setting for this column, and the combo's binding is left alone.
    if (ids[column] != 0) ConfSwitchItem(window, pItem, ids[column]);
  }
  if (pItem->nControlId == CONF_TRAY_FIRST) {
    // The custom paper can be shown but not chosen here.
    const BindingEntry* entry = PG_GetItemBinding(window, pItem);
    const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
    const INT count = list != nullptr ? CTL_GetChoiceCount(list) : 0;
    for (INT i = 0; entry != nullptr && i < count; ++i) {
      if (ConfChoiceValue(list, i) != static_cast<INT>(CONF_CUSTOM_PAPER_VALUE)) continue;
      // Only the low 16 bits are compared: 0x10113 masks to 0x113, which is 275 and counts as
      // current. The state is worked out again on each show message, so the entry becomes disabled
      // once another paper is current.
      const BOOL current = (PG_GetBindingValue(entry) & 0xFFFF) == CONF_CUSTOM_PAPER_VALUE;
      PG_SetChoiceState(window, PG_GetBindingSettingId(entry), i, current ? PG_STATE_NORMAL : PG_STATE_DISABLED);
    }
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_TrayNameHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr || !PG_IsShowMessage(uMessage, lParam))
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  // The name depends on what the third tray combo is bound to, so that combo's handler must have
  // switched to the selected tray first; its place ahead of the name field in the item table sees
  // to that.
  const CtrlInfo* third = PG_FindItemByControlId(window, pContext->nWindow, CONF_TRAY_THIRD);
  const BindingEntry* shown = third != nullptr ? PG_GetItemBinding(window, third) : nullptr;
  WORD nameSetting = 0;
  const BOOL named =
      shown != nullptr && PG_GetTrayNameSettingId(static_cast<WORD>(PG_GetBindingValue(shown)), &nameSetting);
  // Without a name setting the field goes to the placeholder, so that it is no longer bound to the
  // name of a tray shown earlier.
  ConfSwitchItem(window, pItem, named ? nameSetting : static_cast<WORD>(CONF_SET_PLACEHOLDER));
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  WORD state = 0;
  const BOOL readable = shown != nullptr && PG_GetSettingState(window, PG_GetBindingSettingId(shown), &state, nullptr);
  // The field is either greyed or hidden, never open for typing. What decides is whether the third
  // combo's setting has a readable state, not whether a name was found.
  const WORD code = readable ? PG_STATE_DISABLED : PG_STATE_HIDDEN;
  CTL_ApplyVisibility(GetDlgItem(window, pItem->nControlId), code);
  CTL_ApplyVisibility(GetDlgItem(window, CONF_TRAY_NAME_LABEL), code);
  // This must follow the next handler, which may have put text into the field; a tray without a
  // name then shows an empty one.
  if (readable && !named) SetDlgItemTextW(window, pItem->nControlId, TEXT(""));
  return answer;
}

INT_PTR PG_AddressFieldHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData) {
  // The message is tested first because lParam is a list of setting ids only for a refresh; for
  // other messages it must not be read as one.
  if (pContext != nullptr && pItem != nullptr && uMessage == PG_MSG_REFRESH &&
      ConfListHasStale(reinterpret_cast<const WORD*>(lParam))) {
    ConfDropAddress(pContext);
    // The drop changes the settings but not the item's binding. Reloading the binding lets the
    // next handler show the emptied address.
    PG_LoadItemBindingValues(pContext, pItem);
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

BOOL PG_FetchInstalledOptions(ControlContext* pContext, const CtrlInfo*) {
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (state == nullptr || !ConfSettings(pContext, &settings, &printer)) return FALSE;
  // This clears only the box on the screen, not the setting. The box is filled again below only
  // when the printer's address has been stored.
  SetDlgItemTextW(window, CONF_ADDRESS_EDIT, TEXT(""));
  WORD type = 0;
  INT size = 0;
  ULONG_PTR modelName = 0;
  ULONG_PTR deviceName = 0;
  // Both names are passed on as strings further down, so a value of another type ends the fetch
  // here.
  if (DMAC_GetValue(CONF_SET_MODEL_NAME, settings, printer, &type, &size, &modelName) != DMA_OK ||
      type != DMA_TYPE_TEXT ||
      DMAC_GetValue(CONF_SET_DEVICE_NAME, settings, printer, &type, &size, &deviceName) != DMA_OK ||
      type != DMA_TYPE_TEXT)
    return FALSE;
  // Row 0 asks for the number of rows, which comes back in the same variable. It is checked
  // against the array size before the rows are read.
  WORD rows = 0;
  if (!DEVOPT_GetCustomPaperRow(&rows, printer, nullptr, nullptr, nullptr, nullptr) ||
      rows > DEVOPT_CUSTOM_PAPER_ROWS)
    return FALSE;
  CustomPaperEntry papers[DEVOPT_CUSTOM_PAPER_ROWS] = {};
  for (WORD row = 1; row <= rows; ++row) {
    // Rows count from 1 and the array from 0, so row 1 goes to papers[0]. The call takes the index
    // by address and can change it, so it gets a copy and the loop counter stays intact.
    WORD index = row;
    if (!DEVOPT_GetCustomPaperRow(&index, printer, &papers[row - 1], nullptr, nullptr, nullptr)) return FALSE;
  }
  // The port name has to be loaded before the query below reads it from the sheet state; a
  // negative answer is a failure.
  if (PG_LoadPortName(state) < 0) return FALSE;
  InstalledOptionsResult* result = nullptr;
  if (!DEVOPT_QueryInstalledOptions(window, state->pModelContext, state->pszPortName,
                                    reinterpret_cast<LPCWSTR>(modelName), reinterpret_cast<LPCWSTR>(deviceName),
                                    rows, papers, &result) ||
      result == nullptr)
    return FALSE;
  // Only the address write is remembered. Records that do not fit are passed over without failing
  // the fetch, so TRUE means that the printer answered, not that everything was stored.
  const BOOL address = result->pAddress != nullptr && ConfWritePlain(pContext, *result->pAddress);
  if (result->pCommunity != nullptr && PG_HasModelFeature(state, CONF_CAP_COMMUNITY))
    ConfWritePlain(pContext, *result->pCommunity);
  // Options go through the constraint checks of the option list, while the trays below are written
  // directly because the option list has no entry for their settings.
  for (WORD i = 0; result->pInstalled != nullptr && i < result->cInstalled; ++i)
    ConfWriteChecked(pContext, result->pInstalled[i]);
  for (WORD i = 0; result->pOther != nullptr && i < result->cOther; ++i) ConfWriteChecked(pContext, result->pOther[i]);
  for (WORD i = 0; result->pTrays != nullptr && i < result->cTrays; ++i) ConfWritePlain(pContext, result->pTrays[i]);
  if (address) SetDlgItemTextW(window, CONF_ADDRESS_EDIT, result->pAddress->pszText);
  ConfReloadTrayLists(window);
  // The records' texts belong to the result, so it is freed only after the last write and after
  // the address box has been filled from it.
  DEVOPT_FreeOptionResult(result);
  return TRUE;
}

INT_PTR PG_FetchOptionsButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // The next handler has already run for every message; only a click goes on to the fetch.
  if (pContext == nullptr || uMessage != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return answer;
  const BOOL noLink = PG_HasModelFeature(PG_GetSheetState(PG_GetContextWindow(pContext)), CONF_CAP_NO_MONITOR_LINK);
  if (PG_FetchInstalledOptions(pContext, pItem)) {
    // The link is switched on even if no address came back. If the stored address is empty, the
    // check box's refresh handling switches it off again through PG_DropLinkWithoutAddress.
    if (!noLink) ConfWriteNumber(pContext, CONF_SET_MONITOR_LINK, 1);
  } else {
    // A failed fetch also empties the stored address and community, so no address from an earlier
    // fetch is left beside a link that is off.
    if (!noLink) ConfWriteNumber(pContext, CONF_SET_MONITOR_LINK, 0);
    ConfDropAddress(pContext);
  }
  ConfRefreshAfterFetch(pContext);
  return answer;
}

BOOL PG_DropLinkWithoutAddress(ControlContext* pContext) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR address = 0;
  ULONG_PTR link = 0;
  if (!ConfReadValue(pContext, CONF_SET_ADDRESS, &type, &size, &address) || type != DMA_TYPE_TEXT) return FALSE;
  // A null text pointer counts as empty, just like a text whose first character is the terminator.
  const BOOL empty = address == 0 || reinterpret_cast<LPCWSTR>(address)[0] == 0;
  // TRUE also means that there was nothing to do. The test for a link that is already 0 ends the
  // recursion: a refresh started below comes back here, finds 0 and returns.
  if (!empty || !ConfReadValue(pContext, CONF_SET_MONITOR_LINK, &type, &size, &link) || link == 0) return TRUE;
  if (!ConfWriteNumber(pContext, CONF_SET_MONITOR_LINK, 0)) return FALSE;
  static const WORD kChanged[] = {CONF_SET_MONITOR_LINK, 0};
  return PG_RefreshWindowItems(pContext, kChanged);
}

INT_PTR PG_MonitorLinkHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr) return 0;
  HWND window = PG_GetContextWindow(pContext);
  // On these models the next handler runs first and the box is hidden afterwards, so that nothing
  // it does to the control's visibility remains. The setting's state is set to hidden as well.
  if (PG_HasModelFeature(PG_GetSheetState(window), CONF_CAP_NO_MONITOR_LINK)) {
    const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
    if (PG_IsShowMessage(uMessage, lParam)) {
      PG_SetSettingState(window, CONF_SET_MONITOR_LINK, PG_STATE_HIDDEN);
      CTL_ApplyVisibility(GetDlgItem(window, pItem->nControlId), PG_STATE_HIDDEN);
    }
    return answer;
  }
  // A click on a box that is off checks it: the printer is asked first.
  WORD type = 0;
  INT size = 0;
  ULONG_PTR link = 1;
  // The setting still holds the value from before the click, because the next handler has not run
  // yet. A link of 0 therefore means the user is switching it on; switching it off asks the
  // printer nothing.
  const BOOL checking = uMessage == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
                        ConfReadValue(pContext, CONF_SET_MONITOR_LINK, &type, &size, &link) && link == 0;
  if (checking && !PG_FetchInstalledOptions(pContext, pItem)) {
    // The click may already have changed the box on the screen, so it is put back to match the
    // setting, which is still 0.
    CheckDlgButton(window, pItem->nControlId, BST_UNCHECKED);
    ConfDropAddress(pContext);
    // GPTR zeroes the memory, so the third word is the end mark of the list. If the allocation
    // fails, the result is still set, with a null list.
    auto* changed = static_cast<WORD*>(GlobalAlloc(GPTR, 3 * sizeof(WORD)));
    if (changed != nullptr) {
      changed[0] = CONF_SET_ADDRESS;
      changed[1] = CONF_SET_COMMUNITY;
    }
    // The list is handed to the context and not freed here. Returning without the next handler
    // keeps the click from being stored as a link that is on.
    PG_SetContextOutput(pContext, 1, changed, pItem);
    return 0;
  }
  // The address field comes earlier in the item table, so a stale address is already empty at this
  // point, and the next handler then shows the link as corrected.
  if (uMessage == PG_MSG_REFRESH) PG_DropLinkWithoutAddress(pContext);
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}
