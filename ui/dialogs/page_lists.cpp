// The cover and separator dialogs (windows 37 and 48) and their page-number
// list: parsed at "," with empty pieces skipped, each number checked for
// its characters, its ANSI form, its digits and the item's range, then for
// duplicates (item set 1) or sorted (item set 2); a refused list shows one
// message and the stored list again, and never reaches the settings.
#include "dialogs/page_lists.h"

#include <commctrl.h>
#include <prsht.h>

#include "page_engine/button_actions.h"
#include "page_engine/choice_icon.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/list_box.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/page_lists.h"
#include "page_engine/sheet_state.h"
#include "page_engine/statics.h"
#include "page_engine/text_rules.h"
#include "page_engine/text_services.h"
#include "page_parts/settings_summary.h"
#include "resource_ids.h"

namespace {

constexpr INT kWindow37 = 37;
constexpr INT kWindow48 = 48;
constexpr DWORD kWindow37HelpTopic = 1295;
constexpr DWORD kWindow48HelpTopic = 12100;

// Caption of the list's messages.
constexpr INT kMessageCaption = 265;
// The note under the list.
constexpr INT kNoteString = 1813;
// Character rules of the list: digits and the comma, nothing double-byte.
constexpr UINT kRuleDigits = IDS_RULE_DIGITS_ONLY;
constexpr UINT kRuleComma = IDS_RULE_COMMA;
// MessageOf returns the PLIST names while the strings are stored under the IDS names; a difference
// between the two sets would show the wrong text, so it stops the build.
static_assert(PLIST_IDS_BAD_LIST == IDS_PAGE_LIST_BAD && PLIST_IDS_DUPLICATE == IDS_PAGE_LIST_DUPLICATE &&
              PLIST_IDS_TOO_MANY == IDS_PAGE_LIST_TOO_MANY);
// A list of 20 five-digit numbers with their commas fits with room to spare.
constexpr INT kListChars = 127;
// The longest formatted list the box is given back.
constexpr INT kShownChars = 256;

enum : WORD {
  kFrontCover = 404,
  kBackCover = 405,
  kSeparators = 406,
  kFrontCoverTray = 407,
  kBackCoverTray = 408,
  kSeparatorTray = 409,
  kSetting410 = 410,
  kSetting411 = 411,
  kSetting412 = 412,
  kSetting413 = 413,
  kSetting414 = 414,
  kSetting447 = 447,
  kSetting1340 = 1340,
};

constexpr WORD kShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kFrontCoverSetting[] = {{kFrontCover, kShown}};
constexpr ItemSetting kBackCoverSetting[] = {{kBackCover, kShown}};
constexpr ItemSetting kSeparatorSetting[] = {{kSeparators, kShown}};
constexpr ItemSetting kFrontTraySetting[] = {{kFrontCoverTray, kShown}};
constexpr ItemSetting kBackTraySetting[] = {{kBackCoverTray, kShown}};
constexpr ItemSetting kSeparatorTraySetting[] = {{kSeparatorTray, kShown}};
constexpr ItemSetting k410Setting[] = {{kSetting410, kShown}};
constexpr ItemSetting k411Setting[] = {{kSetting411, kShown}};
constexpr ItemSetting k412Setting[] = {{kSetting412, kShown}};
constexpr ItemSetting k413Setting[] = {{kSetting413, kShown}};
constexpr ItemSetting k414Setting[] = {{kSetting414, kShown}};
constexpr ItemSetting k447Setting[] = {{kSetting447, kShown}};
constexpr ItemSetting k1340Setting[] = {{kSetting1340, kShown}};
// One setting for each place in the list, in order: the third number of the box goes to 1836.
// WriteNumbers and PG_ShowPageList both walk this order, so moving an entry would shuffle the
// stored lists.
constexpr ItemSetting kPageSettings[] = {
    {1834, kShown}, {1835, kShown}, {1836, kShown}, {1837, kShown}, {1838, kShown},
    {1839, kShown}, {1840, kShown}, {1841, kShown}, {1842, kShown}, {1843, kShown},
    {1844, kShown}, {1845, kShown}, {1846, kShown}, {1847, kShown}, {1848, kShown},
    {1849, kShown}, {1850, kShown}, {1851, kShown}, {1852, kShown}, {1853, kShown},
};
// WriteNumbers indexes an array of PLIST_CAPACITY numbers with the positions of this table, so the
// two lengths have to agree.
static_assert(sizeof(kPageSettings) / sizeof(kPageSettings[0]) == PLIST_CAPACITY);
static_assert(PLIST_LAST_SETTING - PLIST_FIRST_SETTING + 1 == PLIST_CAPACITY);

// No double-byte character is allowed: a full-width digit has an ANSI form
// under code page 932 but is no number.
constexpr UINT kRuleNoDoubleByte = IDS_RULE_DOUBLE_BYTE_NONE;
// Both rule lists end with a 0 entry in place of a count.
constexpr UINT kListSingle[] = {kRuleDigits, kRuleComma, 0};
constexpr UINT kListDouble[] = {kRuleNoDoubleByte, 0};
const TextRules kListRules = {kListSingle, kListDouble, nullptr, nullptr, PLIST_IDS_BAD_LIST};

// SpecOf casts the item's kind data to this wrapper type, so the record must point to the wrapper
// and not to the EditSpec itself.
const EditKindData kListEdit = {&PLIST_EditSpec};
constexpr StaticSpec kNoteSpec = {PG_STATIC_STRING, kNoteString};
constexpr ChoiceIconSpec kIconSpec = {1, 1, 0};
// Window 48 draws its paper sources with their tray columns.
const ListSpec kTrayCombo = {PG_LIST_CHOICES, 0, 0, PG_LIST_OWN_DRAW, nullptr, nullptr, &CTL_DrawTrayEntry, nullptr};

// The page list is the one record bound to twenty settings and the one with a handler of its own.
// Settings 410 and 411 appear twice as a state item and a combo, and 412 and 413 as a combo and an
// icon, so each change to one of them touches two controls.
const CtrlInfo kWindow37Items[] = {
    PG_TableItem(1620, kFrontCoverSetting, PG_KIND_CHECK, nullptr, nullptr, 1620),
    PG_TableItem(1628, kFrontTraySetting, PG_KIND_COMBO, nullptr, nullptr, 1625),
    PG_TableItem(1621, kBackCoverSetting, PG_KIND_CHECK, nullptr, nullptr, 1621),
    PG_TableItem(1629, kBackTraySetting, PG_KIND_COMBO, nullptr, nullptr, 1626),
    PG_TableItem(1622, kSeparatorSetting, PG_KIND_CHECK, nullptr, nullptr, 1622),
    PG_TableItem(1630, kSeparatorTraySetting, PG_KIND_COMBO, nullptr, nullptr, 1627),
    PG_TableItem(PLIST_EDIT, kPageSettings, PG_KIND_EDIT, &PG_HandlePageListEdit, &kListEdit, 1631),
    PG_TableItem(1623, k410Setting, PG_KIND_STATE, nullptr, nullptr),
    PG_TableItem(1634, k410Setting, PG_KIND_COMBO, nullptr, nullptr, 1633),
    PG_TableItem(1636, k414Setting, PG_KIND_COMBO, nullptr, nullptr, 1635),
    PG_TableItem(1638, k412Setting, PG_KIND_COMBO, nullptr, nullptr, 1637),
    PG_TableItem(1624, k411Setting, PG_KIND_STATE, nullptr, nullptr),
    PG_TableItem(1640, k411Setting, PG_KIND_COMBO, nullptr, nullptr, 1639),
    PG_TableItem(1646, k447Setting, PG_KIND_COMBO, nullptr, nullptr, 1645),
    PG_TableItem(1642, k413Setting, PG_KIND_COMBO, nullptr, nullptr, 1641),
    PG_TableItem(1569, k412Setting, PG_KIND_ICON, nullptr, &kIconSpec),
    PG_TableItem(1570, k413Setting, PG_KIND_ICON, nullptr, &kIconSpec),
    PG_UnboundItem(PLIST_NOTE, PG_KIND_STATIC, nullptr, &kNoteSpec),
};
static_assert(sizeof(kWindow37Items) / sizeof(kWindow37Items[0]) == 18);

// Shares the page list, the cover and separator checks and the note with window 37. Setting 1340
// is bound here only, and the three tray combos use kTrayCombo for their drawing.
const CtrlInfo kWindow48Items[] = {
    PG_TableItem(1620, kFrontCoverSetting, PG_KIND_CHECK, nullptr, nullptr, 1620),
    PG_TableItem(3671, k1340Setting, PG_KIND_CHECK, nullptr, nullptr, 3671),
    PG_TableItem(1628, kFrontTraySetting, PG_KIND_COMBO, nullptr, &kTrayCombo, 1625),
    PG_TableItem(1621, kBackCoverSetting, PG_KIND_CHECK, nullptr, nullptr, 1621),
    PG_TableItem(1629, kBackTraySetting, PG_KIND_COMBO, nullptr, &kTrayCombo, 1626),
    PG_TableItem(1622, kSeparatorSetting, PG_KIND_CHECK, nullptr, nullptr, 1622),
    PG_TableItem(1630, kSeparatorTraySetting, PG_KIND_COMBO, nullptr, &kTrayCombo, 1627),
    PG_TableItem(PLIST_EDIT, kPageSettings, PG_KIND_EDIT, &PG_HandlePageListEdit, &kListEdit, 1631),
    PG_TableItem(1624, k447Setting, PG_KIND_STATE, nullptr, nullptr),
    PG_TableItem(1646, k447Setting, PG_KIND_COMBO, nullptr, nullptr, 1645),
    PG_UnboundItem(PLIST_NOTE, PG_KIND_STATIC, nullptr, &kNoteSpec),
};
static_assert(sizeof(kWindow48Items) / sizeof(kWindow48Items[0]) == 11);

// Pairs of control and help topic, closed by {0, 0}; a pair placed after that end mark would not
// belong to the list.
constexpr HelpPair kWindow37Help[] = {
    {1620, 9009}, {1628, 9010}, {1621, 9011}, {1629, 9012}, {1622, 9013}, {1630, 9014}, {PLIST_EDIT, 9015},
    {1634, 9016}, {1636, 9017}, {1638, 9018}, {1640, 9019}, {1646, 9020}, {1642, 9021}, {0, 0},
};
constexpr HelpPair kWindow48Help[] = {
    {1620, 9009}, {3671, 9259}, {1628, 9010}, {1621, 9011}, {1629, 9012}, {1622, 9013},
    {1630, 9014}, {PLIST_EDIT, 9015}, {1646, 9020}, {0, 0},
};

const EditSpec* SpecOf(LPCVOID pKindData) {
  return pKindData != nullptr ? static_cast<const EditKindData*>(pKindData)->pSpec : nullptr;
}

// A spec without a positive limit of its own gets kListChars, 127. The limit leaves out the
// closing zero, so buffers are made one character longer.
INT MaxChars(const EditSpec* pSpec) {
  return pSpec->nMaxChars > 0 ? pSpec->nMaxChars : kListChars;
}

// The box's whole text in a new zero-filled block of cchText characters
// (the text cut to fit); null on no memory or no box.
LPWSTR ReadBox(HWND hBox, INT cchText) {
  if (hBox == nullptr || cchText <= 0) return nullptr;
  // The zero fill makes the result an empty string when the box holds no text. The caller owns the
  // block and frees it with GlobalFree.
  auto* text = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(cchText) * sizeof(WCHAR)));
  if (text != nullptr) GetWindowTextW(hBox, text, cchText);
  return text;
}

// The string of a refusal.
INT MessageOf(INT nError) {
  // A bad character and a number out of range share the default string; only the other two
  // refusals have their own.
  switch (nError) {
    case PLIST_TOO_MANY:
      return PLIST_IDS_TOO_MANY;
    case PLIST_DUPLICATE:
      return PLIST_IDS_DUPLICATE;
    default:
      return PLIST_IDS_BAD_LIST;
  }
}

// Parts faults of the typed text, which are shown to the user, from PLIST_FAILED, which
// PG_CommitPageList returns without a message.
BOOL IsRefusal(INT nError) {
  return nError == PLIST_BAD_CHARACTER || nError == PLIST_OUT_OF_RANGE || nError == PLIST_DUPLICATE ||
         nError == PLIST_TOO_MANY;
}

// One number of the list, pszPiece (cchPiece characters, no comma):
// PLIST_GOOD with *pwNumber, or its fault.
INT ParsePiece(LPCWSTR pszPiece, INT cchPiece, const PageListLimits* pLimits, WORD* pwNumber) {
  // The piece ends at a comma or the end of the text, so it is copied into a zero-filled buffer to
  // give the conversion a closed string. The extra character keeps a zero behind a piece of full
  // length.
  WCHAR piece[kListChars + 1] = {};
  // A piece longer than any number the box can hold has more than nine digits
  // in any form it could have.
  if (cchPiece > kListChars) return PLIST_OUT_OF_RANGE;
  for (INT i = 0; i < cchPiece; ++i) piece[i] = pszPiece[i];
  LPSTR ansi = nullptr;
  INT bytes = 0;
  if (!PG_WideToAnsiStrict(piece, &ansi, &bytes)) return PLIST_BAD_CHARACTER;
  INT answer = PLIST_GOOD;
  DWORD value = 0;
  // The length is judged before the value, so an overlong row of digits is refused before it can
  // overflow the DWORD. Leading zeros count towards the length as well.
  if (bytes > PLIST_MAX_DIGITS) {
    answer = PLIST_OUT_OF_RANGE;
  } else if (!CTL_ParseInteger(ansi, &value) || !pLimits->fRangeKnown) {
    // Without a known range no number can be judged. This is a failure and not a refusal, so the
    // commit ends with neither a message nor a write.
    answer = PLIST_FAILED;
  } else {
    // For example, 70000 cast to a WORD would become 4464, a page nobody typed, even if the item's
    // range allowed 70000.
    const INT number = static_cast<INT>(value);
    // The settings hold 16-bit numbers: a larger one would be kept cut.
    if (number < pLimits->nMin || number > pLimits->nMax || number < 0 || number > 0xFFFF)
      answer = PLIST_OUT_OF_RANGE;
    else
      *pwNumber = static_cast<WORD>(number);
  }
  GlobalFree(ansi);
  return answer;
}

// The window's dialog item and whether it can be used.
HWND BoxOf(HWND hWindow, const CtrlInfo* pItem) {
  return hWindow != nullptr && pItem != nullptr ? GetDlgItem(hWindow, pItem->nControlId) : nullptr;
}

// Writes the numbers into the item's settings in order through the engine's
// value change, stopping at the first that fails, and leaves every changed
// id in the context's output.
void WriteNumbers(ControlContext* pContext, const CtrlInfo* pItem, const WORD* pwNumbers) {
  HWND window = PG_GetContextWindow(pContext);
  // The numbers behind the typed ones are 0 and are written too, which clears what an earlier,
  // longer list left: with all twenty settings bound, "3,7" writes 3, 7 and eighteen zeros.
  // pwNumbers must therefore hold at least this many values.
  const INT count = pItem->cSettings < PLIST_CAPACITY ? pItem->cSettings : PLIST_CAPACITY;
  BOOL wrote = FALSE;
  for (INT i = 0; i < count; ++i) {
    // The binding index picks which of the item's settings the next write goes to, so it has to be
    // moved before the write.
    if (!PG_SetItemBindingIndex(window, pItem, i)) break;
    // Each write replaces the output; the ids of the earlier ones are kept
    // aside and joined again.
    WORD* held = PG_GetContextBuffer(pContext);
    // With the buffer taken out, what stands there after the write is this write's ids alone, and
    // the held list is out of its reach.
    PG_SetContextBuffer(pContext, nullptr);
    const INT answer = PG_WriteItemNumber(pContext, pItem, pwNumbers[i]);
    WORD* fresh = PG_GetContextBuffer(pContext);
    PG_SetContextBuffer(pContext, held);
    if (fresh != nullptr) {
      // The id list ends with 0, which is not counted: 1834, 1835, 0 gives 2.
      INT n = 0;
      while (fresh[n] != 0) ++n;
      PG_AppendContextBuffer(pContext, fresh, n);
      // The block was taken out of the context above, so it is this function's to free once its
      // ids have been joined on.
      GlobalFree(fresh);
    }
    if (answer == 1) wrote = TRUE;
    // An answer of 3 goes on to the next number without counting as a write; anything but 1 and 3
    // ends the loop, with the earlier numbers left written.
    if (answer != 1 && answer != 3) break;
  }
  // Runs after a broken loop too, so the item is left on its first setting, where the state
  // updates in this file expect it.
  PG_SetItemBindingIndex(window, pItem, 0);
  // The output is announced once for the whole list, and only if at least one write answered 1.
  if (wrote) PG_SetContextOutput(pContext, 1, PG_GetContextBuffer(pContext), pItem);
}

}  // namespace

// PG_HandlePageListEdit passes the kill-active and validate flags on as fCheck; with a flag
// cleared, PG_CheckPageListOnLeave would let that message through without a commit.
const EditSpec PLIST_EditSpec = {0,       kListChars, &kListRules,
                                 nullptr, static_cast<BYTE>(PG_EDIT_CHECK_KILLACTIVE | PG_EDIT_CHECK_KILLFOCUS |
                                                            PG_EDIT_CHECK_VALIDATE),
                                 nullptr};

const WndInfo PLIST_Window37Info = {kWindow37Items, static_cast<WORD>(sizeof(kWindow37Items) / sizeof(kWindow37Items[0])),
                                    kWindow37HelpTopic, kWindow37Help, nullptr, 0};
const WndInfo PLIST_Window48Info = {kWindow48Items, static_cast<WORD>(sizeof(kWindow48Items) / sizeof(kWindow48Items[0])),
                                    kWindow48HelpTopic, kWindow48Help, nullptr, 0};

INT_PTR CALLBACK PG_Window37Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kWindow37, PG_TYPE_DIALOG, nullptr, 0);
}

INT_PTR CALLBACK PG_Window48Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kWindow48, PG_TYPE_DIALOG, nullptr, 0);
}

void PG_SortValues(WORD* pwValues, INT cValues) {
  // Sorts upwards in place; a count of 0 or 1 changes nothing. 7, 3, 5 becomes 3, 7, 5 after the
  // first round and 3, 5, 7 after the second.
  if (pwValues == nullptr) return;
  // At most 20 values: an insertion sort.
  for (INT i = 1; i < cValues; ++i) {
    const WORD value = pwValues[i];
    INT j = i - 1;
    // The index is tested first, so a value smaller than all before it stops at the front and does
    // not read ahead of the array.
    while (j >= 0 && pwValues[j] > value) {
      pwValues[j + 1] = pwValues[j];
      --j;
    }
    pwValues[j + 1] = value;
  }
}

// Turns the text into numbers. "5,,3," yields 5 and 3 in item set 1 and 3 and 5 in item set 2.
// After any answer but PLIST_GOOD, pwNumbers may already hold the pieces read before the fault and
// must not be used.
INT PG_ParsePageListText(LPCWSTR pszText, const EditSpec* pSpec, const PageListLimits* pLimits, WORD* pwNumbers,
                         INT cCapacity, INT* pcNumbers) {
  if (pcNumbers != nullptr) *pcNumbers = 0;
  if (pszText == nullptr || pLimits == nullptr || pwNumbers == nullptr || cCapacity <= 0) return PLIST_FAILED;
  // An emptied box is a valid list of no numbers, unlike a text of commas alone, which is refused
  // after the loop.
  if (pszText[0] == 0) return PLIST_GOOD;
  const TextRules* rules = pSpec != nullptr ? pSpec->pRules : nullptr;
  if (rules != nullptr &&
      !CTL_ValidateText(pszText, rules->puAllowedSingle, rules->puAllowedDouble, rules->puForbiddenSingle,
                        rules->puForbiddenDouble, pSpec->wFlags, 0))
    return PLIST_BAD_CHARACTER;
  // The copy that is sorted below has room for PLIST_CAPACITY numbers, so a larger buffer of the
  // caller does not raise the limit.
  const INT capacity = cCapacity < PLIST_CAPACITY ? cCapacity : PLIST_CAPACITY;
  INT count = 0;
  for (INT start = 0; pszText[start] != 0;) {
    INT end = start;
    while (pszText[end] != 0 && pszText[end] != u',') ++end;
    if (end > start) {
      // Tested only when a further piece has characters, so a full list with a comma after its
      // last number still passes.
      if (count == capacity) return PLIST_TOO_MANY;
      WORD number = 0;
      const INT answer = ParsePiece(pszText + start, end - start, pLimits, &number);
      if (answer != PLIST_GOOD) return answer;
      pwNumbers[count++] = number;
      if (pcNumbers != nullptr) *pcNumbers = count;
    }
    // Steps over the comma, or stays on the closing zero so that the loop ends; stepping past that
    // zero would read beyond the text.
    start = pszText[end] == u',' ? end + 1 : end;
  }
  if (count == 0) return PLIST_BAD_CHARACTER;
  if (pLimits->nItemSet == 1) {
    // A copy is sorted to bring equal numbers side by side while the caller's order is kept:
    // "9,2,9" becomes 2, 9, 9 and is refused, whereas "9,2" is stored as 9, 2.
    WORD sorted[PLIST_CAPACITY] = {};
    for (INT i = 0; i < count; ++i) sorted[i] = pwNumbers[i];
    PG_SortValues(sorted, count);
    for (INT i = 1; i < count; ++i)
      if (sorted[i] == sorted[i - 1]) return PLIST_DUPLICATE;
  } else if (pLimits->nItemSet == 2) {
    // Here the caller's numbers themselves are sorted, and equal ones stay: "9,2,9" is stored as
    // 2, 9, 9.
    PG_SortValues(pwNumbers, count);
  }
  return PLIST_GOOD;
}

INT PG_ParsePageList(ControlContext* pContext, const CtrlInfo* pItem, LPCWSTR pszText, const EditSpec* pSpec,
                     WORD* pwNumbers, INT cCapacity) {
  if (pContext == nullptr || pItem == nullptr) return PLIST_FAILED;
  PageListLimits limits{};
  if (!PG_SelectMainPageItemSet(PG_GetSheetState(PG_GetContextWindow(pContext)), &limits.nItemSet))
    return PLIST_FAILED;
  // A range that cannot be found does not end the parse here. It counts against the first number
  // read, so an empty list can still be stored.
  limits.fRangeKnown = PG_GetItemRange(pContext, pItem, &limits.nMin, &limits.nMax);
  return PG_ParsePageListText(pszText, pSpec, &limits, pwNumbers, cCapacity, nullptr);
}

PageListState* PG_FindPageListState(HWND hPage, INT nControlId) {
  // The page and the control id form the key. Adding, finding and removing must use the same one,
  // or a state would be left behind.
  return static_cast<PageListState*>(PG_FindControlData(PG_EDIT_STATE_LIST, hPage, nControlId, hPage));
}

void PG_ReleasePageListState(HWND hPage, INT nControlId) {
  PageListState* state = PG_FindPageListState(hPage, nControlId);
  if (state == nullptr) return;
  // Taken off the list before it is freed, so that no later lookup can return the released block.
  PG_RemoveControlData(PG_EDIT_STATE_LIST, hPage, nControlId, hPage);
  GlobalFree(state);
}

BOOL PG_CreatePageListState(HWND hPage, const CtrlInfo* pItem, const EditSpec* pSpec) {
  HWND box = BoxOf(hPage, pItem);
  if (box == nullptr || pSpec == nullptr) return FALSE;
  const INT cch = MaxChars(pSpec) + 1;
  // One block holds the state and its two texts, so a single GlobalFree releases all. With the
  // limit of 127 each text has 128 characters, which adds 2 * 128 * 2 = 512 bytes to the
  // structure.
  const SIZE_T bytes = sizeof(PageListState) + 2 * static_cast<SIZE_T>(cch) * sizeof(WCHAR);
  auto* state = static_cast<PageListState*>(GlobalAlloc(GPTR, bytes));
  if (state == nullptr) return FALSE;
  state->cchText = cch;
  state->pszText = reinterpret_cast<LPWSTR>(state + 1);
  state->pszPrevious = state->pszText + cch;
  GetWindowTextW(box, state->pszText, cch);
  // Both texts start with what the box shows, so the very first refused change has a text to go
  // back to.
  lstrcpyW(state->pszPrevious, state->pszText);
  // Any answer but 0 means the list did not take the state, so it is still owned here and has to
  // be freed.
  if (PG_AddControlData(PG_EDIT_STATE_LIST, hPage, pItem->nControlId, hPage, state) != 0) {
    GlobalFree(state);
    return FALSE;
  }
  return TRUE;
}

INT PG_ShowPageList(HWND hPage, const CtrlInfo* pItem, const EditSpec* pSpec, INT cCount) {
  HWND box = BoxOf(hPage, pItem);
  // The upper bounds protect both arrays read below: the item's settings and the ids on the stack.
  if (box == nullptr || pSpec == nullptr || pItem->pSettings == nullptr || cCount <= 0 ||
      cCount > pItem->cSettings || cCount > PLIST_CAPACITY)
    return 0;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetWindowSettings(hPage, &settings, &printer)) return 0;
  WORD ids[PLIST_CAPACITY] = {};
  for (INT i = 0; i < cCount; ++i) ids[i] = pItem->pSettings[i].wSettingId;
  WCHAR text[kShownChars] = {};
  if (!CTL_SetLinkedItemsText(text, static_cast<INT>(sizeof text), settings, ids, cCount)) return 0;
  // A single-line edit box reports this as EN_CHANGE, so PG_FilterPageListText can run before the
  // call returns.
  SetWindowTextW(box, text);
  return 1;
}

INT PG_RefreshPageList(HWND hPage, ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec,
                       INT cCount) {
  HWND box = BoxOf(hPage, pItem);
  if (box == nullptr || pContext == nullptr) return 0;
  // Only the defaults button rewrites what the user is typing.
  HWND defaults = GetDlgItem(hPage, PLIST_DEFAULTS_BUTTON);
  if (defaults != nullptr && GetFocus() == defaults) PG_ShowPageList(hPage, pItem, pSpec, cCount);
  // Back to the first setting before the state is updated, because a write may have left the
  // binding elsewhere.
  PG_SetItemBindingIndex(hPage, pItem, 0);
  CTL_UpdateItemState(hPage, pItem, nullptr);
  return 0;
}

// Watches length and ANSI form only while the user types. Letters or a number out of range stay in
// the box until PG_CommitPageList judges the whole list, as a half-typed number cannot be judged
// yet.
BOOL PG_FilterPageListText(ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec) {
  HWND window = PG_GetContextWindow(pContext);
  HWND box = BoxOf(window, pItem);
  PageListState* state = box != nullptr ? PG_FindPageListState(window, pItem->nControlId) : nullptr;
  // The first filling of the page happens before its state exists, so that change is let through
  // here.
  if (state == nullptr || pSpec == nullptr) return TRUE;
  const INT limit = MaxChars(pSpec);
  // The length is asked for before the text is read: reading cuts the text to the buffer, and a
  // cut text would seem to fit.
  BOOL good = GetWindowTextLengthW(box) <= limit;
  if (good) {
    GetWindowTextW(box, state->pszText, state->cchText);
    LPSTR ansi = nullptr;
    INT bytes = 0;
    // The limit holds for the ANSI bytes as well: 100 characters of two bytes each make 200, above
    // 127, though the wide text would fit.
    good = PG_WideToAnsiStrict(state->pszText, &ansi, &bytes) && bytes <= limit;
    if (ansi != nullptr) GlobalFree(ansi);
  }
  if (good) {
    // This text becomes the one that a later refused change returns to.
    lstrcpyW(state->pszPrevious, state->pszText);
    return TRUE;
  }
  // The box gets the last accepted text back, the caret at its end, so that
  // typing goes on where it was.
  SetWindowTextW(box, state->pszPrevious);
  const INT length = lstrlenW(state->pszPrevious);
  SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
  return FALSE;
}

// Reads, judges and stores the box. Typed text reaches the settings only after the whole list has
// parsed, so a fault in the last number leaves the stored numbers as they were.
INT PG_CommitPageList(ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec) {
  HWND window = PG_GetContextWindow(pContext);
  HWND box = BoxOf(window, pItem);
  if (box == nullptr || pSpec == nullptr) return PLIST_FAILED;
  // A disabled list is neither read nor written, and as its answer is not PLIST_REFUSED the page
  // can still be left.
  if (!IsWindowEnabled(box)) return PLIST_DISABLED;
  LPWSTR text = ReadBox(box, MaxChars(pSpec) + 1);
  if (text == nullptr) return PLIST_FAILED;
  WORD numbers[PLIST_CAPACITY] = {};
  const INT parsed = PG_ParsePageList(pContext, pItem, text, pSpec, numbers, PLIST_CAPACITY);
  GlobalFree(text);
  if (parsed == PLIST_GOOD) {
    WriteNumbers(pContext, pItem, numbers);
    return PLIST_WRITTEN;
  }
  if (!IsRefusal(parsed)) return PLIST_FAILED;
  // The box itself takes the focus away: the commit that follows it while
  // it is up stays silent.
  PageListState* state = PG_FindPageListState(window, pItem->nControlId);
  if (state != nullptr && state->fMessageShowing != 0) {
    state->fMessageShowing = 0;
    return PLIST_REFUSED;
  }
  // Set before the message opens, because the box loses the focus to it and EN_KILLFOCUS then
  // calls this function again from within.
  if (state != nullptr) state->fMessageShowing = 1;
  const INT shown =
      PG_ShowResourceMessage(window, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, MessageOf(parsed), nullptr);
  // Puts the stored list in place of the refused text before the focus returns, so the next time
  // the box is left the same fault is not reported again.
  PG_ShowPageList(window, pItem, pSpec, pItem->cSettings < PLIST_CAPACITY ? pItem->cSettings : PLIST_CAPACITY);
  SetFocus(box);
  // Looked up again: the state may have gone while the box was up.
  state = PG_FindPageListState(window, pItem->nControlId);
  if (state != nullptr) state->fMessageShowing = 0;
  // An answer of -1 from the message becomes a failure, which EN_KILLFOCUS reports as 1, while a
  // refusal already shown gives 0 there.
  return shown == -1 ? static_cast<INT>(PLIST_FAILED) : static_cast<INT>(PLIST_REFUSED);
}

// 1 holds the page, 0 lets it go. Cancelling and resetting skip the commit, so a faulty list
// cannot keep the user from giving up the changes.
INT PG_CheckPageListOnLeave(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, const EditSpec* pSpec,
                            BOOL fCheck) {
  if (PG_GetContextAction(pContext) == PG_ACTION_CANCEL || uMessage == static_cast<UINT>(PSN_RESET) || !fCheck)
    return 0;
  if (PG_CommitPageList(pContext, pItem, pSpec) == PLIST_REFUSED) return 1;
  HWND window = PG_GetContextWindow(pContext);
  HWND box = BoxOf(window, pItem);
  // An empty text parses as good and has been committed by now, so the commit alone would let it
  // pass. This test holds the page until an enabled box has something in it.
  if (box != nullptr && IsWindowEnabled(box) && GetWindowTextLengthW(box) == 0) {
    PG_ShowResourceMessage(window, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, PLIST_IDS_BAD_LIST, nullptr);
    SetFocus(box);
    return 1;
  }
  return 0;
}

INT_PTR PG_HandlePageListEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  const EditSpec* spec = SpecOf(pKindData);
  if (pContext == nullptr || pItem == nullptr || spec == nullptr) return 0;
  HWND window = PG_GetContextWindow(pContext);
  // The item's own count, but no more than the arrays of this file can take.
  const INT count = pItem->cSettings < PLIST_CAPACITY ? pItem->cSettings : PLIST_CAPACITY;
  switch (uMessage) {
    case WM_INITDIALOG:
      // EM_LIMITTEXT bounds what the user enters but not text set by the program, so
      // PG_FilterPageListText still measures the length.
      if (HWND box = BoxOf(window, pItem); box != nullptr)
        SendMessageW(box, EM_LIMITTEXT, static_cast<WPARAM>(MaxChars(spec)), 0);
      return 0;
    case WM_NOTIFY: {
      const UINT code = PG_NotifyCodeOf(uMessage, lParam);
      if (code == static_cast<UINT>(PSN_SETACTIVE)) {
        // The list is shown first because the new state copies the box's text. A state that is
        // still there is kept, as a second one under the same key would be a duplicate.
        if (PG_ShowPageList(window, pItem, spec, count) && PG_FindPageListState(window, pItem->nControlId) == nullptr)
          PG_CreatePageListState(window, pItem, spec);
        PG_SetItemBindingIndex(window, pItem, 0);
        CTL_UpdateItemState(window, pItem, nullptr);
        return 0;
      }
      if (code == static_cast<UINT>(PSN_KILLACTIVE)) {
        const INT answer =
            PG_CheckPageListOnLeave(pContext, code, pItem, spec, (spec->bCheckOn & PG_EDIT_CHECK_KILLACTIVE) != 0);
        // Released only when the page may be left. If the page is held, the user goes on typing
        // and the filter still needs the last accepted text.
        if (answer == 0) PG_ReleasePageListState(window, pItem->nControlId);
        return answer;
      }
      return 0;
    }
    case WM_COMMAND:
      switch (HIWORD(wParam)) {
        case EN_CHANGE:
          return PG_FilterPageListText(pContext, pItem, spec) ? 0 : 1;
        case EN_KILLFOCUS:
          // Once the page has been left its state is gone, so a loss of focus that comes
          // afterwards does not commit the list a second time.
          if (PG_FindPageListState(window, pItem->nControlId) == nullptr) return 0;
          return PG_CommitPageList(pContext, pItem, spec) == PLIST_FAILED ? 1 : 0;
        default:
          return 1;
      }
    case PG_MSG_REFRESH:
      return PG_RefreshPageList(window, pContext, pItem, spec, count);
    case PG_MSG_VALIDATE:
      // Does the same check as leaving the page but keeps the state, since the page stays in use
      // after a validation.
      return PG_CheckPageListOnLeave(pContext, uMessage, pItem, spec, (spec->bCheckOn & PG_EDIT_CHECK_VALIDATE) != 0);
    default:
      return 0;
  }
}
