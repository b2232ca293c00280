// The job-type dialogs: their item tables, the EditSpecs each field takes
// by model, the required entries checked on OK and on Cancel, the box
// number's range, the stored job's document name and the print time that
// wraps around and shows a leading zero.
#include "dialogs/job_type_dialogs.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstring>

#include "config_file.h"
#include "dm_client.h"
#include "illustrations/picture_engine.h"
#include "item_table.h"
#include "page_engine/button_actions.h"
#include "page_engine/choice_cache.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_rules.h"
#include "page_engine/text_services.h"
#include "page_engine/window_lifecycle.h"
#include "page_parts/job_type_warnings.h"
#include "page_parts/label_helpers.h"
#include "page_parts/shared_handlers.h"
#include "resource_ids.h"
#include "settings_ids.h"
#include "utilities.h"
#include "watermarks/watermark_preview.h"

// Only declarations are needed for these two types: the work offset further down counts pointers
// to them, and a pointer's size is known without the full type.
struct FontSubstWork;
struct CustomPaperEditEntry;

namespace {

constexpr INT kJobdCaption = 265;
constexpr UINT kJobdNoneText = 306;
constexpr UINT kJobdRequiredLine = 706;
constexpr UINT kJobdChangedMessage = 711;
constexpr UINT kJobdBoxRangeMessage = 446;
constexpr INT kJobdStoredNeedsName = 4723;
constexpr INT kJobdLengthMessage = 425;
constexpr INT kJobdNumberMessage = 445;
// This is the size told to LoadStringW, NUL included; the array it fills is one character longer.
constexpr INT kJobdPartChars = 127;
// Texts read to see whether a field is empty.
constexpr INT kJobdEmptyCheckChars = 24;
constexpr INT kJobdStoredNameChars = 25;
constexpr DWORD kJobdStoredJob = 3;
// Choice texts come in two parts split at their last carriage return: a name in front of it and a
// description, or for the box number a maximum, behind it.
constexpr WCHAR kJobdCarriageReturn = 13;

// ---- EditSpecs ------------------------------------------------------------------

constexpr BYTE kJobdCheckAll = 0xFF;
constexpr UINT kJobdNameSingle[] = {9235, 9220, 9221, 0};
constexpr UINT kJobdNameDoubleLong[] = {9222, 0};
constexpr UINT kJobdNoDouble[] = {9233, 0};
constexpr UINT kJobdDigits[] = {9219, 0};
const TextRules kJobdLongNameRules = {kJobdNameSingle, kJobdNameDoubleLong, nullptr, nullptr,
                                      kJobdLengthMessage};
const TextRules kJobdShortNameRules = {kJobdNameSingle, kJobdNoDouble, nullptr, nullptr, kJobdNumberMessage};
const TextRules kJobdPasswordRules = {kJobdDigits, kJobdNoDouble, nullptr, nullptr, PG_NONE};
const TextRules kJobdTimeRules = {nullptr, nullptr, nullptr, nullptr, kJobdNumberMessage};

// The edit rules let the user ID be empty because an empty one is not wrong on every model;
// PG_HandleUserIdEdit decides whether it is required.
constexpr WORD kJobdUserIdFlags = PG_EDIT_TEXT_STATE | PG_EDIT_NOT_BLANK | PG_EDIT_EMPTY_OK;
constexpr WORD kJobdDocNameFlags = PG_EDIT_TEXT_STATE | PG_EDIT_EMPTY_OK;
// Texts flag 0x0400 commits every change.
constexpr WORD kJobdShortPasswordFlags = PG_EDIT_TEXT_STATE | PG_EDIT_EMPTY_OK | PG_EDIT_UNITS;
constexpr WORD kJobdLongPasswordFlags = kJobdShortPasswordFlags | PG_EDIT_SCRAMBLED;

// Rows: field, then short and long.
const EditSpec kJobdTextSpecs[4][2] = {
    {{kJobdUserIdFlags, 8, &kJobdShortNameRules, nullptr, kJobdCheckAll, nullptr},
     {kJobdUserIdFlags, 24, &kJobdLongNameRules, nullptr, kJobdCheckAll, nullptr}},
    {{kJobdDocNameFlags, 12, &kJobdShortNameRules, nullptr, kJobdCheckAll, nullptr},
     {kJobdDocNameFlags, 24, &kJobdLongNameRules, nullptr, kJobdCheckAll, nullptr}},
    {{kJobdShortPasswordFlags, 4, &kJobdPasswordRules, nullptr, kJobdCheckAll, nullptr},
     {kJobdLongPasswordFlags, 12, &kJobdPasswordRules, nullptr, kJobdCheckAll, nullptr}},
    {{kJobdShortPasswordFlags, 4, &kJobdPasswordRules, nullptr, kJobdCheckAll, nullptr},
     {kJobdLongPasswordFlags, 20, &kJobdPasswordRules, nullptr, kJobdCheckAll, nullptr}},
};

// The box number: digits only, at most ten of them (the longest number the
// parser takes); the range is checked by the box's own handler.
constexpr INT kJobdBoxNumberChars = 10;
const TextRules kJobdBoxNumberRules = {kJobdDigits, kJobdNoDouble, nullptr, nullptr, PG_NONE};
// PG_EDIT_EMPTY_OK is left out on purpose of this shared constant. JobdBoxNumberSpecOf adds it to
// a copy for those sheets that have earned it.
const EditSpec kJobdBoxNumberSpec = {
    PG_EDIT_TEXT_STATE, kJobdBoxNumberChars, &kJobdBoxNumberRules, nullptr, kJobdCheckAll, nullptr};
// Hours and minutes: two digits.
const EditSpec kJobdTimeSpec = {PG_EDIT_NUMERIC, 2, &kJobdTimeRules, nullptr, kJobdCheckAll, nullptr};

// The item tables must name some EditSpec at build time, so they carry the long form for names and
// the short one for passwords. The handlers of these four fields pick the real one for each
// message by model feature or job type and pass that on instead.
const EditKindData kJobdUserIdData = {&kJobdTextSpecs[JOBD_FIELD_USER_ID][1]};
const EditKindData kJobdDocNameData = {&kJobdTextSpecs[JOBD_FIELD_DOC_NAME][1]};
const EditKindData kJobdPasswordData = {&kJobdTextSpecs[JOBD_FIELD_PASSWORD][0]};
const EditKindData kJobdBoxPasswordData = {&kJobdTextSpecs[JOBD_FIELD_BOX_PASSWORD][0]};
const EditKindData kJobdBoxNumberData = {&kJobdBoxNumberSpec};
const EditKindData kJobdTimeData = {&kJobdTimeSpec};
constexpr INT kJobdUnscaled = 0;
constexpr ButtonActionData kJobdDefaultsAction = {PG_ACTION_DEFAULTS, nullptr};
constexpr ButtonActionData kJobdOkAction = {PG_ACTION_OK, nullptr};

// ---- the sheet's box-number flags ----------------------------------------------

// What the sheet adds to the box number's EditSpec, kept in the sheet's handler
// work bytes after the custom paper dialog's pointer: a model whose sheet
// once accepted a box number takes an empty one from then on, in that sheet
// only.
struct JobdWork {
  // PG_EDIT_* bits that are OR-ed onto the shared spec's flags; 0 adds nothing.
  WORD wBoxNumberFlags;
};
// The sum follows the order in which the other dialogs' records lie in the work bytes. A record
// added or enlarged in front of this one must be counted here, or the two would overwrite each
// other.
constexpr SIZE_T kJobdWorkOffset = ILL_WORK_OFFSET + sizeof(IllustrationWork) + sizeof(StampWork) +
                                   sizeof(FontSubstWork*) + sizeof(CustomPaperEditEntry*);
// The last two font handles' worth of the work bytes stays out of reach; the build stops if this
// record would grow into it.
static_assert(kJobdWorkOffset + sizeof(JobdWork) <= PG_HANDLER_WORK_BYTES - 2 * sizeof(HFONT));

// Gives a copy, zeroed when there is no sheet state. memcpy is used because the offset into the
// byte array need not be aligned for the struct.
JobdWork JobdGetWork(const SheetState* pState) {
  JobdWork work{};
  if (pState != nullptr) std::memcpy(&work, pState->abHandlerWork + kJobdWorkOffset, sizeof(work));
  return work;
}

// Writes the whole record back, so a caller first reads it with JobdGetWork, changes the copy and
// then puts it; a null state is ignored.
void JobdPutWork(SheetState* pState, const JobdWork& work) {
  if (pState != nullptr) std::memcpy(pState->abHandlerWork + kJobdWorkOffset, &work, sizeof(work));
}

// The sheet's copy of the box number's EditSpec.
EditSpec JobdBoxNumberSpecOf(const SheetState* pState) {
  EditSpec spec = kJobdBoxNumberSpec;
  // The flags go into a local copy, so one sheet's exception never reaches kJobdBoxNumberSpec,
  // which all sheets share.
  spec.wFlags |= JobdGetWork(pState).wBoxNumberFlags;
  return spec;
}

// ---- small helpers ---------------------------------------------------------------

SheetState* JobdStateOf(const ControlContext* pContext) {
  // The result can be null, and callers rely on that being harmless: the user ID and document name
  // then take their long EditSpec, and JobdGetWork answers with a zeroed record.
  HWND window = PG_GetContextWindow(pContext);
  return window != nullptr ? PG_GetSheetState(window) : nullptr;
}

BOOL JobdHasFeature(const ControlContext* pContext, DWORD dwFeature) {
  return PG_HasModelFeature(JobdStateOf(pContext), dwFeature);
}

// The model keeps its job password in one of two settings. JobdRunPasswordItem tests the same
// feature for the binding and the length, so the setting named here is the one the password box
// shows.
WORD JobdPasswordSettingOf(const ControlContext* pContext) {
  return JobdHasFeature(pContext, JOBD_FEATURE_LONG_PASSWORDS) ? JOBD_SET_PASSWORD_ALT : JOBD_SET_PASSWORD;
}

// PSN_SETACTIVE and the refresh.
BOOL JobdIsShowing(UINT uMessage, LPARAM lParam) {
  return uMessage == PG_MSG_REFRESH || PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE);
}

// EM_LIMITTEXT restricts what the user can enter, not text the program sets, so it is no
// substitute for the checks made when the box is left or OK is pressed.
void JobdLimitText(const ControlContext* pContext, INT nControlId, const EditSpec* pSpec) {
  SendDlgItemMessageW(PG_GetContextWindow(pContext), nControlId, EM_LIMITTEXT,
                      static_cast<WPARAM>(pSpec->nMaxChars), 0);
}

// The part behind the text's last carriage return; null without one.
LPCWSTR JobdTextAfterLastCr(LPCWSTR pszText) {
  if (pszText == nullptr) return nullptr;
  LPCWSTR after = nullptr;
  // Every carriage return found replaces the one before, so "Box\rNumber\r500" yields "500". A
  // text that ends in one yields an empty string rather than null. The result points into the
  // caller's text and must not be freed.
  for (LPCWSTR p = pszText; *p != 0; ++p)
    if (*p == kJobdCarriageReturn) after = p + 1;
  return after;
}

// Shows a warning with caption 265 while the box's message flag is up, so
// that the focus changes the box itself causes show it only once.
void JobdWarnHeld(HWND hWindow, INT nControlId, INT nTextId, LPCWSTR pszText) {
  EditTextState* state = CTL_FindEditTextState(hWindow, nControlId);
  // Without an edit state there is no flag to raise, but the message is still shown. With one, the
  // flag goes up before the modal box takes the focus and comes down only after it has closed.
  if (state != nullptr) state->fInMessage = 1;
  PG_ShowResourceMessage(hWindow, kJobdCaption, nullptr, MB_ICONWARNING | MB_OK, nTextId, pszText);
  if (state != nullptr) state->fInMessage = 0;
}

// Handlers ask this before they show a warning or rewrite a box's text, since opening a message
// box makes the edit box lose the focus and send EN_KILLFOCUS.
BOOL JobdIsMessageUp(HWND hWindow, INT nControlId) {
  const EditTextState* state = CTL_FindEditTextState(hWindow, nControlId);
  return state != nullptr && state->fInMessage != 0;
}

// The box number's maximum: the number behind the last carriage return of
// the second entry of setting 435's list, when it gives a positive one.
INT JobdBoxNumberMaximum(const ControlContext* pContext) {
  const ChoiceList* list = PG_FindChoiceList(pContext, JOBD_SET_BOX_NUMBER);
  // Every failure on the way, from a missing list to an unreadable number, ends in the default
  // maximum, so the caller always has a limit to check against.
  if (list == nullptr || list->pEntries == nullptr || list->cEntries < 2) return JOBD_DEFAULT_BOX_MAXIMUM;
  LPCWSTR number = JobdTextAfterLastCr(list->pEntries[1].pszText);
  LPSTR ansi = nullptr;
  INT bytes = 0;
  if (number == nullptr || !PG_WideToAnsi(number, &ansi, &bytes)) return JOBD_DEFAULT_BOX_MAXIMUM;
  DWORD parsed = 0;
  // The result is kept in a variable because the ANSI copy has to be freed before either return
  // value is chosen.
  const BOOL read = CTL_ParseInteger(ansi, &parsed);
  GlobalFree(ansi);
  // The number must be positive and fit an INT: 500 is taken as it is, while 0 or 3000000000 would
  // give the default.
  return read && parsed > 0 && parsed <= 0x7FFFFFFF ? static_cast<INT>(parsed) : JOBD_DEFAULT_BOX_MAXIMUM;
}

// The box number's text as a number: FALSE for a text without an ANSI form
// or one the parser does not take.
BOOL JobdParseBoxNumber(LPCWSTR pszText, DWORD* pdwNumber) {
  LPSTR ansi = nullptr;
  INT bytes = 0;
  // Typed text goes through the strict conversion, unlike the list's text above, so that a
  // character without an ANSI form is refused and not replaced by another one.
  if (!PG_WideToAnsiStrict(pszText, &ansi, &bytes)) return FALSE;
  const BOOL read = CTL_ParseInteger(ansi, pdwNumber);
  GlobalFree(ansi);
  return read;
}

// Puts the box's committed text (its edit state) back into its setting, so
// that a refused number does not stay where typing wrote it.
BOOL JobdRestoreCommittedText(ControlContext* pContext, const CtrlInfo* pItem) {
  HWND window = PG_GetContextWindow(pContext);
  const BindingEntry* entry = PG_GetItemBinding(window, pItem);
  const EditTextState* state = CTL_FindEditTextState(window, pItem->nControlId);
  // The item must be bound, its binding must hold a value and the edit state must have a committed
  // text; otherwise nothing is written and the caller gets FALSE.
  if (entry == nullptr || entry->value == 0 || state == nullptr || state->pszStored == nullptr) return FALSE;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer)) return FALSE;
  // A text setting takes its pointer as a number, and ITEM_SetValue gets the address of that
  // number.
  const ULONG_PTR text = reinterpret_cast<ULONG_PTR>(state->pszStored);
  if (ITEM_SetValue(entry->wSettingId, settings, printer, -1, DMA_TYPE_TEXT, &text) != 1) return FALSE;
  // The setting has just been changed behind the binding's back, so the binding's values are
  // loaded again to agree with it.
  return PG_LoadItemBindingValues(pContext, pItem);
}

// The EditSpec the document name takes: the long one for a stored job or with
// feature mask 2 (also without a sheet state); null when the job type
// cannot be read.
const EditSpec* JobdDocNameSpecOf(const ControlContext* pContext) {
  DWORD jobType = 0;
  if (!PG_ReadContextNumber(pContext, JOBD_SET_JOB_TYPE, &jobType)) return nullptr;
  const SheetState* state = JobdStateOf(pContext);
  // The job type is compared by its low word, the same width in which PG_WarnAndResetJobType
  // writes the setting.
  const BOOL isLong = (jobType & 0xFFFF) == kJobdStoredJob || state == nullptr ||
                      PG_HasModelFeature(state, JOBD_FEATURE_LONG_NAMES);
  return PG_JobTextSpec(JOBD_FIELD_DOC_NAME, isLong);
}

// Binds a password item to the model's password setting and limits its text.
INT_PTR JobdRunPasswordItem(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, JobTextField eField, WORD wShortSetting,
                            WORD wLongSetting) {
  const BOOL isLong = JobdHasFeature(pContext, JOBD_FEATURE_LONG_PASSWORDS);
  // This record lives on the stack and is only good for the duration of the call to the next
  // handler; the EditSpec it points to is static.
  const EditKindData data = {PG_JobTextSpec(eField, isLong)};
  if (pContext != nullptr && pItem != nullptr && JobdIsShowing(uMessage, lParam)) {
    // The item lists both password settings, and the binding is moved to the model's one before
    // the next handler runs, so that the value shown on this very message already comes from the
    // right setting. If the item does not list it, the binding stays as it was.
    INT index = 0;
    if (PG_FindItemSettingIndex(pItem, isLong ? wLongSetting : wShortSetting, &index))
      PG_SetItemBindingIndex(PG_GetContextWindow(pContext), pItem, index);
    JobdLimitText(pContext, pItem->nControlId, data.pSpec);
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, &data);
}

// ---- item tables ---------------------------------------------------------------

constexpr WORD kJobdShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kJobdUserId[] = {{JOBD_SET_USER_ID, kJobdShown}};
// One box with two possible settings. The order does not decide which is used: JobdRunPasswordItem
// looks the model's setting up by its id.
constexpr ItemSetting kJobdPassword[] = {{JOBD_SET_PASSWORD, kJobdShown},
                                         {JOBD_SET_PASSWORD_ALT, kJobdShown}};
constexpr ItemSetting kJobdDocNameKind[] = {{JOBD_SET_DOC_NAME_KIND, kJobdShown}};
constexpr ItemSetting kJobdDocName[] = {{JOBD_SET_DOC_NAME, kJobdShown}};
constexpr ItemSetting kJobdHour[] = {{JOBD_SET_HOUR, kJobdShown}};
constexpr ItemSetting kJobdMinute[] = {{JOBD_SET_MINUTE, kJobdShown}};
constexpr ItemSetting kJobdBoxNumber[] = {{JOBD_SET_BOX_NUMBER, kJobdShown}};
constexpr ItemSetting kJobdBoxPassword[] = {{JOBD_SET_BOX_PASSWORD, kJobdShown},
                                            {JOBD_SET_BOX_PASSWORD_ALT, kJobdShown}};

// This item is shared by windows 22 and 42, and the two document name items below by all four
// windows, so a change here shows in each of them.
const CtrlInfo kJobdUserIdItem = PG_TableItem(JOBD_USER_ID_EDIT, kJobdUserId, PG_KIND_EDIT,
                                              &PG_HandleUserIdEdit, &kJobdUserIdData, 1545, IDS_KEY_USER_ID);
const CtrlInfo kJobdDocNameKindItem = PG_TableItem(JOBD_DOC_NAME_COMBO, kJobdDocNameKind, PG_KIND_COMBO,
                                                   nullptr, nullptr, 1547, IDS_KEY_JOB_NAME_FROM);
const CtrlInfo kJobdDocNameItem =
    PG_TableItem(JOBD_DOC_NAME_EDIT, kJobdDocName, PG_KIND_EDIT, &PG_HandleDocumentNameEdit,
                 &kJobdDocNameData, 1548, IDS_KEY_JOB_NAME);
const CtrlInfo kJobdResetItem =
    PG_UnboundItem(JOBD_RESET_BUTTON, PG_KIND_BUTTON, &PG_HandleJobResetButton, &kJobdDefaultsAction);

// The user ID has to stay ahead of the password. Its handler empties the password setting when the
// user ID is empty, and the password box, refreshed later, then shows the emptied setting.
const CtrlInfo kJobdWindow22Items[] = {
    kJobdUserIdItem,
    PG_TableItem(JOBD_PASSWORD_EDIT, kJobdPassword, PG_KIND_EDIT, &PG_HandleJobPasswordEdit,
                 &kJobdPasswordData, 1546, IDS_KEY_PASSWORD),
    kJobdDocNameKindItem,
    kJobdDocNameItem,
    kJobdResetItem,
};
// There is no password item here; the user ID's handler copes because PG_IsDialogTextEmpty does
// not count a control that is absent as empty.
const CtrlInfo kJobdWindow42Items[] = {kJobdUserIdItem, kJobdDocNameKindItem, kJobdDocNameItem,
                                       kJobdResetItem};
// Each edit box and its up-down share one setting, which is how a value typed in one and a step
// made in the other stay the same number.
const CtrlInfo kJobdWindow43Items[] = {
    PG_TableItem(JOBD_HOUR_EDIT, kJobdHour, PG_KIND_EDIT, &PG_HandleTimeEdit, &kJobdTimeData, 3370,
                 IDS_KEY_HOUR),
    PG_TableItem(JOBD_HOUR_UPDOWN, kJobdHour, PG_KIND_UPDOWN, &PG_HandleTimeSpin, &kJobdUnscaled),
    PG_TableItem(JOBD_MINUTE_EDIT, kJobdMinute, PG_KIND_EDIT, &PG_HandleTimeEdit, &kJobdTimeData, 3373,
                 IDS_KEY_MINUTE),
    PG_TableItem(JOBD_MINUTE_UPDOWN, kJobdMinute, PG_KIND_UPDOWN, &PG_HandleTimeSpin, &kJobdUnscaled),
    kJobdDocNameKindItem,
    kJobdDocNameItem,
};
// This is the only table that lists the OK button, because PG_HandleStoredJobOk must be able to
// hold the dialog open when the document name is missing.
const CtrlInfo kJobdWindow44Items[] = {
    PG_TableItem(JOBD_BOX_NUMBER_EDIT, kJobdBoxNumber, PG_KIND_EDIT, &PG_HandleBoxNumberEdit,
                 &kJobdBoxNumberData, 1551, IDS_KEY_BOX_NUMBER),
    PG_TableItem(JOBD_BOX_PASSWORD_EDIT, kJobdBoxPassword, PG_KIND_EDIT, &PG_HandleBoxPasswordEdit,
                 &kJobdBoxPasswordData, 1556, IDS_KEY_BOX_PASSWORD),
    kJobdDocNameKindItem,
    kJobdDocNameItem,
    PG_UnboundItem(JOBD_OK_BUTTON, PG_KIND_BUTTON, &PG_HandleStoredJobOk, &kJobdOkAction),
};

// Pairs of a control and its help number, closed by {0, 0}. Buttons and up-downs have no pair.
constexpr HelpPair kJobdHelp22[] = {{JOBD_USER_ID_EDIT, 9209},
                                    {JOBD_PASSWORD_EDIT, 9142},
                                    {JOBD_DOC_NAME_COMBO, 9210},
                                    {JOBD_DOC_NAME_EDIT, 9211},
                                    {0, 0}};
constexpr HelpPair kJobdHelp42[] = {
    {JOBD_USER_ID_EDIT, 9209}, {JOBD_DOC_NAME_COMBO, 9210}, {JOBD_DOC_NAME_EDIT, 9211}, {0, 0}};
constexpr HelpPair kJobdHelp43[] = {{JOBD_HOUR_EDIT, 9022},
                                    {JOBD_MINUTE_EDIT, 9023},
                                    {JOBD_DOC_NAME_COMBO, 9210},
                                    {JOBD_DOC_NAME_EDIT, 9211},
                                    {0, 0}};
constexpr HelpPair kJobdHelp44[] = {{JOBD_BOX_NUMBER_EDIT, 9070},
                                    {JOBD_BOX_PASSWORD_EDIT, 9071},
                                    {JOBD_DOC_NAME_COMBO, 9210},
                                    {JOBD_DOC_NAME_EDIT, 9211},
                                    {0, 0}};

// The count is deduced from the array's type, so an item added to a table is counted without a
// second edit.
template <std::size_t N>
constexpr WORD JobdCountOf(const CtrlInfo (&)[N]) {
  return static_cast<WORD>(N);
}

const WindowCallback kJobdCallbacks[] = {{1, &PG_InitJobTypeDialog}};

// The four windows run through the same dispatch, dialog type and callback table; the window
// number alone tells them apart.
INT_PTR JobdRunWindow(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, nWindow, PG_TYPE_DIALOG, kJobdCallbacks, 1);
}

}  // namespace

const WndInfo JOBD_Window22Info = {
    kJobdWindow22Items, JobdCountOf(kJobdWindow22Items), 90080, kJobdHelp22, nullptr, 0};
const WndInfo JOBD_Window42Info = {
    kJobdWindow42Items, JobdCountOf(kJobdWindow42Items), 90150, kJobdHelp42, nullptr, 0};
const WndInfo JOBD_Window43Info = {
    kJobdWindow43Items, JobdCountOf(kJobdWindow43Items), 90160, kJobdHelp43, nullptr, 0};
const WndInfo JOBD_Window44Info = {
    kJobdWindow44Items, JobdCountOf(kJobdWindow44Items), 90170, kJobdHelp44, nullptr, 0};

// The field indexes the table directly, so the rows there must keep the order of the JobTextField
// values. In the first row, for example, FALSE gives 8 characters and TRUE gives 24. A field
// outside the range gives null; otherwise the result is static and is not freed.
const EditSpec* PG_JobTextSpec(JobTextField eField, BOOL bLong) {
  if (eField < JOBD_FIELD_USER_ID || eField > JOBD_FIELD_BOX_PASSWORD) return nullptr;
  return &kJobdTextSpecs[eField][bLong ? 1 : 0];
}

// ---- dialog procedures -------------------------------------------------------------

INT_PTR CALLBACK PG_Window22Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return JobdRunWindow(hWindow, uMessage, wParam, lParam, 22);
}
INT_PTR CALLBACK PG_Window42Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return JobdRunWindow(hWindow, uMessage, wParam, lParam, 42);
}
INT_PTR CALLBACK PG_Window43Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return JobdRunWindow(hWindow, uMessage, wParam, lParam, 43);
}
INT_PTR CALLBACK PG_Window44Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return JobdRunWindow(hWindow, uMessage, wParam, lParam, 44);
}

INT_PTR PG_InitJobTypeDialog(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                             PgCallRecord* pCall) {
  // The engine's initialisation runs before the description is set, and its answer is returned
  // whatever becomes of the description.
  const INT_PTR answer = PG_OnDialogInit(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  DWORD jobType = 0;
  ChoiceEntry* entry = nullptr;
  // If the job type or its choice cannot be read, or the choice text has no second part, the
  // description control is left as it is.
  if (pCall != nullptr && PG_ReadContextNumber(pCall->pContext, JOBD_SET_JOB_TYPE, &jobType) &&
      PG_GetSettingChoiceOfValue(pCall->pContext, JOBD_SET_JOB_TYPE, jobType, &entry) && entry != nullptr) {
    LPCWSTR description = JobdTextAfterLastCr(entry->pszText);
    if (description != nullptr) SetDlgItemTextW(hWindow, JOBD_DESCRIPTION, description);
  }
  return answer;
}

// ---- item handlers -----------------------------------------------------------------

INT_PTR PG_HandleUserIdEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  const SheetState* state = JobdStateOf(pContext);
  // Chosen anew on every message; a missing sheet state counts as a model with long names.
  const EditKindData data = {PG_JobTextSpec(
      JOBD_FIELD_USER_ID, state == nullptr || PG_HasModelFeature(state, JOBD_FEATURE_LONG_NAMES))};
  if (pContext == nullptr || pItem == nullptr)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  const WORD password = JobdPasswordSettingOf(pContext);
  DWORD least = 0;
  // A password setting without a readable option value switches off both the length limit and the
  // required checks; the message then simply goes on to the next handler.
  if (PG_ReadFirstOptionValue(pContext, password, &least)) {
    if (JobdIsShowing(uMessage, lParam)) JobdLimitText(pContext, pItem->nControlId, data.pSpec);
    if (!PG_HasModelFeature(state, JOBD_FEATURE_NO_REQUIRED_CHECKS)) {
      // The first option value is the least password length. With 4, an empty password box counts
      // as missing; with 0, only the user ID is required.
      const BOOL noUser = PG_IsDialogTextEmpty(pContext, JOBD_USER_ID_EDIT);
      const BOOL noPassword =
          static_cast<INT>(least) > 0 && PG_IsDialogTextEmpty(pContext, JOBD_PASSWORD_EDIT);
      // On OK the message ends here with 1 and the next handler does not run. If both entries are
      // missing, the user ID is the one named, so the user is led through them one at a time.
      if (uMessage == PG_MSG_VALIDATE && (noUser || noPassword)) {
        PG_WarnMissingJobTypeSetting(pContext, noUser ? static_cast<WORD>(JOBD_SET_USER_ID) : password);
        return 1;
      }
      // Cancel is not held back as OK is. The user is told that the job type goes back to its
      // normal choice, and the message still travels on to the next handler.
      if (PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_RESET) && (noUser || noPassword))
        PG_WarnAndResetJobType(pContext);
    }
  }
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, &data);
  // This comes after the next handler so that the box already shows the current setting. A
  // password without a user ID is not kept.
  if (JobdIsShowing(uMessage, lParam) && PG_IsDialogTextEmpty(pContext, JOBD_USER_ID_EDIT))
    PG_ClearJobPassword(pContext);
  return answer;
}

INT_PTR PG_HandleJobPasswordEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID) {
  return JobdRunPasswordItem(pContext, uMessage, wParam, lParam, pItem, JOBD_FIELD_PASSWORD,
                             JOBD_SET_PASSWORD, JOBD_SET_PASSWORD_ALT);
}

INT_PTR PG_HandleBoxPasswordEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID) {
  return JobdRunPasswordItem(pContext, uMessage, wParam, lParam, pItem, JOBD_FIELD_BOX_PASSWORD,
                             JOBD_SET_BOX_PASSWORD, JOBD_SET_BOX_PASSWORD_ALT);
}

INT_PTR PG_HandleDocumentNameEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID) {
  const EditSpec* spec = JobdDocNameSpecOf(pContext);
  // Without a job type there is no telling which length applies, so the next handler runs without
  // an EditSpec.
  if (spec == nullptr) return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, nullptr);
  const EditKindData data = {spec};
  // The limit is set each time the page shows, because the job type that decides it can differ
  // from the last time.
  if (pItem != nullptr && JobdIsShowing(uMessage, lParam)) JobdLimitText(pContext, pItem->nControlId, spec);
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, &data);
}

INT_PTR PG_HandleBoxNumberEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData) {
  SheetState* state = JobdStateOf(pContext);
  EditSpec spec = JobdBoxNumberSpecOf(state);
  // Points at the local spec, so the flag added further down reaches the next handler within this
  // same call.
  const EditKindData data = {&spec};
  if (pContext == nullptr || pItem == nullptr)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  const BOOL noChecks = PG_HasModelFeature(state, JOBD_FEATURE_NO_REQUIRED_CHECKS);
  if (PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_RESET) && !noChecks &&
      PG_IsDialogTextEmpty(pContext, JOBD_BOX_NUMBER_EDIT))
    PG_WarnAndResetJobType(pContext);
  // The check comes before the next handler, because that one must not see a number that is out of
  // range. A refusal answers 1, and the message goes no further.
  if ((uMessage == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) || uMessage == PG_MSG_VALIDATE) {
    if (!PG_CheckBoxNumber(pContext, pItem, &spec)) return 1;
    // Reached only after the check has accepted the text. A model without required checks earns
    // the flag here, and JobdBoxNumberSpecOf adds it to the spec on later messages.
    if (noChecks && (spec.wFlags & PG_EDIT_EMPTY_OK) == 0) {
      // Kept by this sheet, not by the shared static EditSpec: a later sheet of another
      // printer must still refuse an empty box number.
      JobdWork work = JobdGetWork(state);
      work.wBoxNumberFlags |= PG_EDIT_EMPTY_OK;
      JobdPutWork(state, work);
      spec.wFlags |= PG_EDIT_EMPTY_OK;
    }
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, &data);
}

INT_PTR PG_HandleTimeEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData) {
  // The next handler goes first because it may write the plain number into the box; the leading
  // zero is put in front afterwards.
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (pContext == nullptr || pItem == nullptr) return answer;
  HWND window = PG_GetContextWindow(pContext);
  const BOOL leaving = uMessage == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS;
  // While a warning is up, the focus was lost to the message box and not to the user moving on, so
  // the text is left alone.
  if (JobdIsShowing(uMessage, lParam) || (leaving && !JobdIsMessageUp(window, pItem->nControlId)))
    PG_ShowTimeWithZero(pContext);
  // Selects both digits, so that typing replaces the old value instead of running into the
  // two-character limit.
  if (uMessage == WM_COMMAND && HIWORD(wParam) == EN_SETFOCUS)
    SendDlgItemMessageW(window, pItem->nControlId, EM_SETSEL, 0, 2);
  return answer;
}

INT_PTR PG_HandleTimeSpin(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr || uMessage != WM_VSCROLL)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  WPARAM step = wParam;
  INT least = 0;
  INT most = 0;
  DWORD value = 0;
  // Only SB_THUMBPOSITION carries a position in its high word. Other scroll codes, an item without
  // a setting or an unknown range go on unchanged.
  if (LOWORD(wParam) == SB_THUMBPOSITION && pItem->cSettings > 0 &&
      PG_GetItemRange(pContext, pItem, &least, &most) &&
      PG_ReadContextNumber(pContext, pItem->pSettings[0].wSettingId, &value)) {
    const INT position = static_cast<SHORT>(HIWORD(wParam));
    // The setting's low byte is the value before this step, since the next handler has not stored
    // the new one yet.
    const INT current = static_cast<INT>(value & 0xFF);
    // An up-down at its end reports the same position again, which marks a step beyond it. With a
    // range of 0 to 23, position 23 while 23 is stored turns into 0, and position 0 while 0 is
    // stored turns into 23. Going from 22 to 23 is an ordinary step, because the stored value
    // still differs.
    INT wrapped = position;
    if (position == least && current == least) wrapped = most;
    if (position == most && current == most) wrapped = least;
    if (wrapped != position) {
      // The control has to be told as well, or its next step would start from the old end instead
      // of the wrapped value.
      SendDlgItemMessageW(PG_GetContextWindow(pContext), pItem->nControlId, UDM_SETPOS, 0,
                          MAKELPARAM(static_cast<WORD>(wrapped), 0));
      // The message is rewritten for the next handler, so that it works with the wrapped position
      // and not the one the control sent.
      step = MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(wrapped));
    }
  }
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, step, lParam, pItem, pKindData);
  PG_ShowTimeWithZero(pContext);
  return answer;
}

INT_PTR PG_HandleJobResetButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData) {
  // Setting lists closed by 0. Both password settings are named, so the list does not depend on
  // which one the model uses.
  static constexpr WORD kSecureResets[] = {JOBD_SET_USER_ID, JOBD_SET_PASSWORD, JOBD_SET_PASSWORD_ALT, 0};
  static constexpr WORD kSampleResets[] = {JOBD_SET_USER_ID, 0};
  if (uMessage != WM_COMMAND) return 0;
  // Window 42 has no password box, so its reset covers the user ID alone; a missing context falls
  // back to the longer list.
  return PG_RestrictedResetButton(
      pContext, uMessage, wParam, lParam, pItem, pKindData,
      pContext != nullptr && pContext->nWindow == 42 ? kSampleResets : kSecureResets);
}

INT_PTR PG_HandleStoredJobOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  DWORD jobType = 0;
  HWND window = PG_GetContextWindow(pContext);
  HWND name = window != nullptr ? GetDlgItem(window, JOBD_DOC_NAME_EDIT) : nullptr;
  // The name is required only for a stored job and only while its box is enabled; a disabled box
  // could not be filled in by the user.
  if (uMessage == WM_COMMAND && PG_ReadContextNumber(pContext, JOBD_SET_JOB_TYPE, &jobType) &&
      (jobType & 0xFFFF) == kJobdStoredJob && name != nullptr && IsWindowEnabled(name)) {
    WCHAR text[kJobdStoredNameChars + 1] = {};
    GetWindowTextW(name, text, kJobdStoredNameChars + 1);
    // One character is enough to pass, so a name made of blanks is not counted as empty here.
    if (text[0] == 0) {
      if (!JobdIsMessageUp(window, JOBD_DOC_NAME_EDIT))
        JobdWarnHeld(window, JOBD_DOC_NAME_EDIT, kJobdStoredNeedsName, nullptr);
      // The box is brought back to its current value and given the focus, whether or not a warning
      // was shown this time.
      const CtrlInfo* item = PG_FindItemByControlId(window, pContext->nWindow, JOBD_DOC_NAME_EDIT);
      const EditSpec* spec = JobdDocNameSpecOf(pContext);
      if (item != nullptr && spec != nullptr) CTL_ShowEditValue(pContext, item, spec);
      CTL_FocusEditBox(window, JOBD_DOC_NAME_EDIT);
      // Returning before CTL_HandleDefault keeps the button's OK action from running.
      return 1;
    }
  }
  return CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// ---- checks and messages -----------------------------------------------------------

INT PG_CheckBoxNumber(ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec) {
  if (pContext == nullptr || pItem == nullptr || pSpec == nullptr || pSpec->pRules == nullptr) return 0;
  HWND window = PG_GetContextWindow(pContext);
  HWND box = GetDlgItem(window, pItem->nControlId);
  if (box == nullptr) return 0;
  // The setting is put back before the new text is judged, so that after a refusal both setting
  // and box hold the last committed number. If that fails, the text is refused without a message.
  // A disabled box has nothing typed to undo.
  if (IsWindowEnabled(box) && !JobdRestoreCommittedText(pContext, pItem)) return 0;
  const INT maximum = JobdBoxNumberMaximum(pContext);
  WCHAR text[kJobdBoxNumberChars + 1] = {};
  // The limit never exceeds the buffer: a spec with 4 characters reads 4, while one with 0, 10 or
  // more reads 10. One more is passed on for the NUL.
  const INT limit =
      pSpec->nMaxChars > 0 && pSpec->nMaxChars < kJobdBoxNumberChars ? pSpec->nMaxChars : kJobdBoxNumberChars;
  GetWindowTextW(box, text, limit + 1);
  // An empty text has no range to check and is accepted here; whether it may stay empty is a
  // matter of PG_EDIT_EMPTY_OK in the spec the next handler gets.
  if (text[0] == 0) return 1;
  const TextRules* rules = pSpec->pRules;
  if (CTL_ValidateText(text, rules->puAllowedSingle, rules->puAllowedDouble, rules->puForbiddenSingle,
                       rules->puForbiddenDouble, pSpec->wFlags, 0)) {
    DWORD number = 0;
    if (!JobdParseBoxNumber(text, &number)) return 0;
    // Valid numbers run from 1 to the maximum. With 500, both 1 and 500 pass, while 0 and 501 go
    // on to the range message.
    if (number != 0 && number <= static_cast<DWORD>(maximum)) return 1;
  }
  // A refusal during a message that is already up skips the second warning, but the value and the
  // focus are still restored below.
  if (!JobdIsMessageUp(window, pItem->nControlId)) {
    LPCWSTR title = PG_GetItemChoiceTitle(window, pItem, 0);
    LPWSTR message = nullptr;
    if (PG_FormatResourceString(window, &message, 0, kJobdBoxRangeMessage,
                                title != nullptr ? title : TEXT(""), 1, maximum)) {
      JobdWarnHeld(window, pItem->nControlId, PG_NONE, message);
      GlobalFree(message);
    }
  }
  // The setting already holds the committed number again, so this replaces the refused text with
  // it before the focus returns.
  CTL_ShowEditValue(pContext, pItem, pSpec);
  CTL_FocusEditBox(window, pItem->nControlId);
  return 0;
}

INT PG_WarnMissingJobTypeSetting(ControlContext* pContext, WORD wSettingId) {
  LPCWSTR choice = nullptr;
  LPWSTR name = nullptr;
  // Only the choice's name, the part before its last carriage return, belongs in the message. The
  // answer is 1 even when no message can be built, so the caller cannot tell the two apart.
  if (pContext == nullptr || !PG_GetSettingChoiceText(pContext, JOBD_SET_JOB_TYPE, &choice) ||
      !PG_CopyTextBeforeCr(choice, &name))
    return 1;
  PG_ShowMissingSettingMessage(pContext, JOBD_SET_JOB_TYPE, name, wSettingId, kJobdNoneText);
  GlobalFree(name);
  return 1;
}

INT PG_WarnAndResetJobType(ControlContext* pContext) {
  LPCWSTR title = nullptr;
  ChoiceEntry* normal = nullptr;
  // Everything the message needs is collected first. If any part is missing the function leaves
  // with 0, and the job type is never changed without the user being told. Value 0 is the job type
  // it goes back to.
  if (pContext == nullptr || !PG_GetSettingTitle(pContext, JOBD_SET_JOB_TYPE, &title) || title == nullptr ||
      !PG_GetSettingChoiceOfValue(pContext, JOBD_SET_JOB_TYPE, 0, &normal) || normal == nullptr)
    return 0;
  HWND window = PG_GetContextWindow(pContext);
  // The loaded text is not used; the two calls only find out whether both strings exist.
  WCHAR probe[kJobdPartChars + 1] = {};
  if (LoadStringW(UTIL_ResourceModule(), kJobdRequiredLine, probe, kJobdPartChars) <= 0 ||
      LoadStringW(UTIL_ResourceModule(), kJobdNoneText, probe, kJobdPartChars) <= 0)
    return 0;
  LPWSTR name = nullptr;
  if (!PG_CopyTextBeforeCr(normal->pszText, &name)) return 0;
  LPWSTR inner = nullptr;
  const BOOL madeInner = PG_FormatResourceString(window, &inner, 0, kJobdRequiredLine, title, name);
  GlobalFree(name);
  if (!madeInner) return 0;
  LPWSTR message = nullptr;
  const BOOL made = PG_FormatResourceString(window, &message, 0, kJobdChangedMessage, inner);
  GlobalFree(inner);
  if (!made) return 0;
  PG_ShowResourceMessage(window, kJobdCaption, nullptr, MB_ICONWARNING | MB_OK, PG_NONE, message);
  GlobalFree(message);
  ModelContext* model = PG_GetContextModel(pContext);
  // An enforced job type is left as it is; the message has been shown all the same, and the answer
  // is 1.
  if (model != nullptr && model->overrides != nullptr &&
      CFG_IsItemEnforced(JOBD_SET_JOB_TYPE, model->overrides))
    return 1;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // ITEM_SetValue takes the value by address, so even a plain zero needs a variable.
  const ULONG_PTR zero = 0;
  return PG_GetContextSettings(pContext, &settings, &printer) &&
                 ITEM_SetValue(JOBD_SET_JOB_TYPE, settings, printer, -1, DMA_TYPE_WORD, &zero) == 1
             ? 1
             : 0;
}

INT PG_ClearJobPassword(ControlContext* pContext) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (pContext == nullptr || !PG_GetContextSettings(pContext, &settings, &printer)) return 0;
  static const WCHAR kEmpty[] = {0};
  const ULONG_PTR empty = reinterpret_cast<ULONG_PTR>(kEmpty);
  // Only the model's own password setting is emptied; the other one is not touched.
  if (ITEM_SetValue(JobdPasswordSettingOf(pContext), settings, printer, -1, DMA_TYPE_TEXT, &empty) != 1)
    return 0;
  // The password box, refreshed after this item, shows the emptied setting.
  HWND window = PG_GetContextWindow(pContext);
  const CtrlInfo* item = PG_FindItemByControlId(window, pContext->nWindow, JOBD_PASSWORD_EDIT);
  if (item != nullptr) PG_LoadItemBindingValues(pContext, item);
  return 1;
}

INT PG_ShowTimeWithZero(ControlContext* pContext) {
  DWORD hour = 0;
  DWORD minute = 0;
  // Both values are read before either box is written, so an unreadable one leaves both texts
  // alone.
  if (!PG_ReadContextNumber(pContext, JOBD_SET_HOUR, &hour) ||
      !PG_ReadContextNumber(pContext, JOBD_SET_MINUTE, &minute))
    return 0;
  HWND window = PG_GetContextWindow(pContext);
  const struct {
    DWORD value;
    INT control;
  } fields[] = {{hour & 0xFF, JOBD_HOUR_EDIT}, {minute & 0xFF, JOBD_MINUTE_EDIT}};
  for (const auto& field : fields) {
    // Values from 10 up already have two digits and are not rewritten; 7 becomes "07" and 0
    // becomes "00".
    if (field.value >= 10) continue;
    WCHAR text[8] = {};
    wsprintfW(text, TEXT("0%d"), static_cast<INT>(field.value));
    SetDlgItemTextW(window, field.control, text);
  }
  return 1;
}

INT PG_IsDialogTextEmpty(ControlContext* pContext, INT nControlId) {
  HWND window = PG_GetContextWindow(pContext);
  // A dialog without the control has nothing to be missing (the sample job
  // has no password box).
  HWND control = window != nullptr ? GetDlgItem(window, nControlId) : nullptr;
  if (control == nullptr) return 0;
  WCHAR text[kJobdEmptyCheckChars + 1] = {};
  // Only the first character matters, so a longer text may be cut off here; blanks count as
  // content.
  GetWindowTextW(control, text, kJobdEmptyCheckChars + 1);
  return text[0] == 0 ? 1 : 0;
}

INT PG_CopyTextBeforeCr(LPCWSTR pszText, LPWSTR* ppszCopy) {
  // Without a place for the result there is nothing to do. In all other cases the caller's pointer
  // is set to null first, so that after a failure it holds no stale address.
  if (ppszCopy == nullptr) return 0;
  *ppszCopy = nullptr;
  if (pszText == nullptr) return 0;
  LPCWSTR after = JobdTextAfterLastCr(pszText);
  // The pointer stands one behind the carriage return, so one is taken off to leave that character
  // out. "Store\rKeeps the job" gives 6 - 1 = 5 and copies "Store". Earlier carriage returns stay
  // in the copy, as the cut is made at the last one.
  const INT length = after != nullptr ? static_cast<INT>(after - 1 - pszText) : lstrlenW(pszText);
  // GPTR fills the memory with zeros, so the extra character is already the closing NUL and the
  // loop copies only the text. The caller owns the copy and releases it with GlobalFree.
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return 0;
  for (INT i = 0; i < length; ++i) copy[i] = pszText[i];
  *ppszCopy = copy;
  return 1;
}
