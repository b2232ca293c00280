// The paper source dialog's buttons that offer to switch the paper source
// before they open its options, and the item tables of the paper source,
// finishing, manual feed and automatic tray dialogs.
#include "dialogs/offer_dialogs.h"

#include "dm_client.h"
#include "illustrations/picture_choosers.h"
#include "page_engine/button_actions.h"
#include "page_engine/check_radio.h"
#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/item_bindings.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_services.h"
#include "page_parts/label_helpers.h"
#include "resource_ids.h"

namespace offer_detail {

// Settings the dialogs show.
enum : WORD {
  // Numbers of the settings that the item tables below bind controls to. The value of each is what
  // the settings calls take, so it must stay as it is.
  kPaper = 8,
  kCollate = 18,
  kStaple = 320,
  kPunch = 341,
  kBannerPaper = 388,
  kSetting438 = 438,
  kPunchEdge = 445,
  kSetting448 = 448,
  kSetting449 = 449,
  kSetting450 = 450,
  kSetting453 = 453,
};
// Pseudo settings of the buttons that open a window.
enum : WORD {
  kPaperDialogButton = 36868,
  kVariantButton = 36874,
  kLayoutButton = 36882,
  kCustomSizeButton = 36904,
};
// Caption of the offer's question.
constexpr INT kOfferCaption = 265;

// Settings that hold a value carry both check flags. The buttons' pseudo settings further down
// carry 0, as they stand for a window to open and not for a stored value.
constexpr WORD kShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kPaperSetting[] = {{kPaper, kShown}};
constexpr ItemSetting kSourceSetting[] = {{OFFER_SET_PAPER_SOURCE, kShown}};
constexpr ItemSetting kCollateSetting[] = {{kCollate, kShown}};
constexpr ItemSetting kStapleSetting[] = {{kStaple, kShown}};
constexpr ItemSetting kPunchSetting[] = {{kPunch, kShown}};
constexpr ItemSetting kBannerPaperSetting[] = {{kBannerPaper, kShown}};
constexpr ItemSetting k438Setting[] = {{kSetting438, kShown}};
constexpr ItemSetting kPunchEdgeSetting[] = {{kPunchEdge, kShown}};
constexpr ItemSetting k448Setting[] = {{kSetting448, kShown}};
constexpr ItemSetting k449Setting[] = {{kSetting449, kShown}};
constexpr ItemSetting k450Setting[] = {{kSetting450, kShown}};
constexpr ItemSetting k453Setting[] = {{kSetting453, kShown}};
constexpr ItemSetting kManualFeedButton[] = {{OFFER_SET_MANUAL_FEED_BUTTON, 0}};
constexpr ItemSetting kAutoTrayButton[] = {{OFFER_SET_AUTO_TRAY_BUTTON, 0}};
constexpr ItemSetting kPaperDialogSetting[] = {{kPaperDialogButton, 0}};
constexpr ItemSetting kVariantSetting[] = {{kVariantButton, 0}};
constexpr ItemSetting kLayoutSetting[] = {{kLayoutButton, 0}};
constexpr ItemSetting kCustomSizeSetting[] = {{kCustomSizeButton, 0}};

// The windows the buttons open.
const SubDialogSpec kWindow10Dialog = {PG_GetWindowRecord(10, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kWindow20Dialog = {PG_GetWindowRecord(20, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kWindow21Dialog = {PG_GetWindowRecord(21, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kWindow37Dialog = {PG_GetWindowRecord(37, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kWindow40Dialog = {PG_GetWindowRecord(40, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kWindow41Dialog = {PG_GetWindowRecord(41, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kWindow48Dialog = {PG_GetWindowRecord(48, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kWindow55Dialog = {PG_GetWindowRecord(55, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const ButtonActionData kOpen10 = {PG_ACTION_DIALOG, &kWindow10Dialog};
const ButtonActionData kOpen20 = {PG_ACTION_DIALOG, &kWindow20Dialog};
const ButtonActionData kOpen21 = {PG_ACTION_DIALOG, &kWindow21Dialog};
const ButtonActionData kOpen37 = {PG_ACTION_DIALOG, &kWindow37Dialog};
const ButtonActionData kOpen40 = {PG_ACTION_DIALOG, &kWindow40Dialog};
const ButtonActionData kOpen41 = {PG_ACTION_DIALOG, &kWindow41Dialog};
const ButtonActionData kOpen48 = {PG_ACTION_DIALOG, &kWindow48Dialog};
const ButtonActionData kOpen55 = {PG_ACTION_DIALOG, &kWindow55Dialog};

// The item-set button's records: item sets 0, 1 and 2.
const CtrlInfo kVariantRecords[] = {
    PG_TableItem(MAINP_VARIANT_BUTTON, kVariantSetting, PG_KIND_BUTTON, nullptr, &kOpen21),
    PG_TableItem(MAINP_VARIANT_BUTTON, kVariantSetting, PG_KIND_BUTTON, nullptr, &kOpen37),
    PG_TableItem(MAINP_VARIANT_BUTTON, kVariantSetting, PG_KIND_BUTTON, nullptr, &kOpen48),
};

// The count in the group spec is kept by hand: a button added here needs the 3 changed too, and a
// record in kWindow54Items with the same group. 1769 stands between 1763 and 1764 in both places.
constexpr INT kPunchEdgeButtons[] = {1763, 1769, 1764};
constexpr RadioGroupSpec kPunchEdgeGroup = {3, kPunchEdgeButtons};
constexpr INT k449Buttons[] = {1765, 1766};
constexpr RadioGroupSpec k449Group = {2, k449Buttons};
constexpr INT k450Buttons[] = {1767, 1768};
constexpr RadioGroupSpec k450Group = {2, k450Buttons};

}  // namespace offer_detail

// The 3 must match the records above, whose position is the item set: set 1, for instance, takes
// the second record and opens window 37.
const VariantButtonData OFFER_VariantButtonData = {offer_detail::kVariantRecords, 3};

namespace offer_detail {

// The two offer buttons name a handler of their own and also carry the action that opens their
// window. The handler asks first and then passes this action along the chain, so both columns are
// needed: without the action there would be no window to open, without the handler no question.
const CtrlInfo kWindow53Items[] = {
    PG_TableItem(MAINP_PAPER_COMBO, kPaperSetting, PG_KIND_COMBO, &PG_HandlePaperCombo, nullptr, 1174,
                 IDS_KEY_SOURCE_PAPER_SIZE),
    PG_TableItem(1001, kLayoutSetting, PG_KIND_BUTTON, nullptr, &kOpen10),
    PG_TableItem(MAINP_CUSTOM_SIZE_BUTTON, kCustomSizeSetting, PG_KIND_BUTTON, nullptr, &kOpen55),
    PG_TableItem(MAINP_VARIANT_BUTTON, kVariantSetting, PG_KIND_BUTTON, &PG_VariantButtonHandler,
                 &OFFER_VariantButtonData),
    PG_TableItem(OFFER_SOURCE_COMBO, kSourceSetting, PG_KIND_COMBO, &PG_ChoiceTextRefreshHandler, nullptr,
                 1173, IDS_KEY_PAPER_TRAY),
    PG_TableItem(OFFER_MANUAL_FEED_BUTTON, kManualFeedButton, PG_KIND_BUTTON, &PG_OfferFourButton, &kOpen40),
    PG_TableItem(OFFER_AUTO_TRAY_BUTTON, kAutoTrayButton, PG_KIND_BUTTON, &PG_OfferSevenButton, &kOpen41),
};

// Several controls can stand for one setting: combo 1018 and picture 3850 both bind setting 320.
// The buttons of a radio group have a record each, with the same setting and the same group spec.
const CtrlInfo kWindow54Items[] = {
    PG_TableItem(1003, kPaperDialogSetting, PG_KIND_BUTTON, &PG_NoteChangeButton, &kOpen20),
    PG_TableItem(1018, kStapleSetting, PG_KIND_COMBO, nullptr, nullptr, 2830),
    PG_TableItem(3850, kStapleSetting, PG_KIND_PICTURE, nullptr, &g_StaplePicture),
    PG_TableItem(1031, kCollateSetting, PG_KIND_CHECK, nullptr, nullptr),
    PG_TableItem(1019, kPunchSetting, PG_KIND_COMBO, nullptr, nullptr, 2831),
    PG_TableItem(3851, kPunchSetting, PG_KIND_PICTURE, nullptr, &g_PunchPicture),
    PG_TableItem(1763, kPunchEdgeSetting, PG_KIND_RADIO, nullptr, &kPunchEdgeGroup),
    PG_TableItem(1769, kPunchEdgeSetting, PG_KIND_RADIO, nullptr, &kPunchEdgeGroup),
    PG_TableItem(1764, kPunchEdgeSetting, PG_KIND_RADIO, nullptr, &kPunchEdgeGroup),
    PG_TableItem(1020, k448Setting, PG_KIND_COMBO, nullptr, nullptr, 1189),
    PG_TableItem(3772, k448Setting, PG_KIND_PICTURE, nullptr, &g_Setting448Picture),
    PG_TableItem(1765, k449Setting, PG_KIND_RADIO, nullptr, &k449Group),
    PG_TableItem(1766, k449Setting, PG_KIND_RADIO, nullptr, &k449Group),
    PG_TableItem(1767, k450Setting, PG_KIND_RADIO, nullptr, &k450Group),
    PG_TableItem(1768, k450Setting, PG_KIND_RADIO, nullptr, &k450Group),
};

const CtrlInfo kWindow40Items[] = {
    PG_TableItem(3466, kBannerPaperSetting, PG_KIND_COMBO, nullptr, nullptr, 3467, IDS_KEY_MANUAL_PAPER_TYPE),
    PG_TableItem(3462, k438Setting, PG_KIND_COMBO, nullptr, nullptr, 3464, IDS_KEY_FEED_EDGE),
    PG_TableItem(3465, k438Setting, PG_KIND_PICTURE, nullptr, &g_Window40Setting438Picture),
};

const CtrlInfo kWindow41Items[] = {
    PG_TableItem(3491, k453Setting, PG_KIND_COMBO, nullptr, nullptr, 3492, IDS_KEY_AUTO_TRAY_PAPER_TYPE),
};

// N is deduced from the array itself, so the count in a window's descriptor follows its table:
// kWindow40Items gives 3. A pointer in place of the array does not compile.
template <INT N>
constexpr WORD CountOfItems(const CtrlInfo (&)[N]) {
  return static_cast<WORD>(N);
}

SheetState* OfferStateOf(const ControlContext* pContext) {
  HWND window = PG_GetContextWindow(pContext);
  return window != nullptr ? PG_GetSheetState(window) : nullptr;
}

// The position of the entry among the combo's rows: hidden entries have none.
INT ComboRowOf(HWND hWindow, WORD wSettingId, INT nIndex) {
  // Counts the entries before nIndex that take a row. With entry 1 hidden, entry 3 is preceded by
  // entries 0 and 2 and so stands in row 2. The state of nIndex itself is not looked at;
  // PG_OfferSettingChange has turned a hidden one away before it calls.
  INT row = 0;
  for (INT i = 0; i < nIndex; ++i) {
    WORD state = PG_STATE_NORMAL;
    // An entry whose state cannot be read counts as shown, and a disabled entry keeps its row;
    // only a state read as hidden skips one.
    if (!PG_GetChoiceState(hWindow, wSettingId, i, &state, nullptr) || state != PG_STATE_HIDDEN) ++row;
  }
  return row;
}

// Reads the item's bound values again and re-selects its current entry.
void ReloadItem(ControlContext* pContext, const CtrlInfo* pItem) {
  if (pItem == nullptr) return;
  if (PG_LoadItemBindingValues(pContext, pItem)) PG_SelectCurrentEntries(pContext, pItem, 1);
}

}  // namespace offer_detail

const WndInfo OFFER_Window53Info = {offer_detail::kWindow53Items, offer_detail::CountOfItems(offer_detail::kWindow53Items), 43100, nullptr, nullptr, 0};
const WndInfo OFFER_Window54Info = {offer_detail::kWindow54Items, offer_detail::CountOfItems(offer_detail::kWindow54Items), 43200, nullptr, nullptr, 0};
const WndInfo OFFER_Window40Info = {offer_detail::kWindow40Items, offer_detail::CountOfItems(offer_detail::kWindow40Items), 96050, nullptr, nullptr, 0};
const WndInfo OFFER_Window41Info = {offer_detail::kWindow41Items, offer_detail::CountOfItems(offer_detail::kWindow41Items), 97030, nullptr, nullptr, 0};

// Works in the order find, check, ask, write, show. Up to the Yes nothing is stored, so each
// earlier return leaves the settings and the combo as they were. The two button handlers ignore
// the result: it does not decide whether the window opens.
INT PG_OfferSettingChange(ControlContext* pContext, const CtrlInfo* pItem, WORD wSettingId, INT nComboId,
                          DWORD dwWanted, INT nMessageId) {
  HWND window = PG_GetContextWindow(pContext);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (window == nullptr || !PG_GetContextSettings(pContext, &settings, &printer)) return 0;

  // The wanted value's entry; a list without entries takes only 0.
  const ChoiceList* list = PG_FindChoiceList(pContext, wSettingId);
  // With no entries, a wanted 4 or 7 finds no index and the function ends with 0 below; only a
  // wanted 0 goes on, as index 0.
  const INT count = CTL_GetChoiceCount(list);
  INT index = -1;
  if (count <= 0) {
    if (dwWanted == 0) index = 0;
  } else {
    for (INT i = 0; i < count && index < 0; ++i) {
      const ChoiceEntry* entry = CTL_GetChoiceEntry(list, i);
      if (entry != nullptr && entry->value == dwWanted) index = i;
    }
  }
  if (index < 0) return 0;

  // A disabled or hidden source is not offered.
  WORD state = PG_STATE_NORMAL;
  // A query that fails does not stop the offer: only a state that was read and is not normal ends
  // it here.
  if (PG_GetChoiceState(window, wSettingId, index, &state, nullptr) && state != PG_STATE_NORMAL) return 1;

  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  // The type and size read here are used again for the write, so the new value is stored in the
  // form the setting already has.
  if (DMAC_GetValue(wSettingId, settings, printer, &type, &size, &current) != DMA_OK) return 0;
  if (current == dwWanted) return 1;

  LPCWSTR title = CTL_GetChoiceTitle(list);
  LPCWSTR text = count > 0 ? CTL_GetChoiceText(list, index) : nullptr;
  // The formatter gets empty strings in place of nulls, so a list without a title or text still
  // yields a question.
  if (title == nullptr) title = TEXT("");
  if (text == nullptr) text = TEXT("");
  LPWSTR question = nullptr;
  // The formatted string belongs to this function. It is freed as soon as the box has closed and
  // before the answer is looked at, so Yes and No both release it.
  if (!PG_FormatResourceString(window, &question, 0, static_cast<UINT>(nMessageId), title, text, text)) return 0;
  const INT answer = PG_ShowResourceMessage(window, offer_detail::kOfferCaption, nullptr, MB_YESNO | MB_ICONINFORMATION, PG_NONE,
                                            question);
  GlobalFree(question);
  if (answer != IDYES) return 1;

  ULONG_PTR value = dwWanted;
  if (DMAC_SetValue(wSettingId, settings, printer, type, size, &value) != DMA_OK) return 0;
  // CB_SETCURSEL counts the rows of the box, not the entries of the list: if entry 2 is hidden,
  // wanted entry 4 is row 3. The message sends no CBN_SELCHANGE to the parent, which is why the
  // bindings are reloaded by hand afterwards.
  SendMessageW(GetDlgItem(window, nComboId), CB_SETCURSEL, static_cast<WPARAM>(offer_detail::ComboRowOf(window, wSettingId, index)),
               0);

  // The item and the combo now show the value written: their bindings are
  // read again, so a later choice compares with what is stored.
  INT slot = 0;
  // Without a window index no record is looked up and the reload of the combo is skipped. The
  // value is already stored by then, so the result stays 1.
  const CtrlInfo* combo =
      PG_GetContextWindowIndex(pContext, &slot) ? PG_FindItemByControlId(window, slot, nComboId) : nullptr;
  offer_detail::ReloadItem(pContext, combo);
  offer_detail::ReloadItem(pContext, pItem);
  return 1;
}

// The offer comes before the rest of the chain, so after a Yes the value 4 is stored by the time
// window 40 opens. After a No or a failed offer the message is passed on all the same. Messages
// other than WM_COMMAND go straight through.
INT_PTR PG_OfferFourButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage == WM_COMMAND && pContext != nullptr)
    PG_OfferSettingChange(pContext, pItem, OFFER_SET_PAPER_SOURCE, OFFER_SOURCE_COMBO, OFFER_SOURCE_MANUAL_FEED,
                          IDS_OFFER_MANUAL_FEED);
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_OfferSevenButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage == WM_COMMAND && pContext != nullptr) {
    // Comes before the question, so the change is noted whatever the answer is.
    FAV_NoteSettingChange(offer_detail::OfferStateOf(pContext));
    PG_OfferSettingChange(pContext, pItem, OFFER_SET_PAPER_SOURCE, OFFER_SOURCE_COMBO, OFFER_SOURCE_AUTO_TRAY,
                          IDS_OFFER_AUTO_TRAY);
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}
