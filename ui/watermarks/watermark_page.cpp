// The watermark page: its item table, its callbacks around the engine's,
// the list and buttons of the user's watermarks and the form overlay.
#include "watermarks/watermark_page.h"

#include <prsht.h>

#include <cstring>

#include "dm_client.h"
#include "event_settings.h"
#include "page_engine/button_actions.h"
#include "page_engine/check_radio.h"
#include "page_engine/choice_cache.h"
#include "page_engine/edit_records.h"
#include "page_engine/font_list.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/list_box.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "page_engine/window_lifecycle.h"
#include "page_parts/choice_reload.h"
#include "saved_job/saved_job.h"
#include "settings_ids.h"
#include "utilities.h"
#include "watermarks/stamp_sync.h"
#include "watermarks/watermark_preview.h"

namespace {

constexpr INT kPageWatermarkWindow = 17;
constexpr DWORD kPageHelpTopic = 9999;
constexpr INT kPageCaptionId = 265;
constexpr INT kPageIdsFormExtension = 451;
constexpr INT kPageIdsFormNotOpened = 458;
constexpr INT kPageIdsDeleteQuestion = 484;
constexpr INT kPageIdsFolderTooLong = 9371;
// The one result of DOCEV_PrintSavedJobFile that STAMP_OnRegisterFormButton answers with a
// message.
constexpr INT kPageSavedJobNotOpened = -2;
// Pseudo settings of the buttons.
constexpr WORD kPageNewStampId = 0x9001;
constexpr WORD kPageEditStampId = 0x9002;
constexpr WORD kPageDeleteStampId = 0x9003;

constexpr WORD kPageShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kPageListSetting[] = {{STAMP_SET_LIST_NAME, kPageShown}};
// Both buttons for a new watermark share this pseudo setting. The text edit button has its own,
// while the bitmap edit button is listed without one and follows the watermark's kind.
constexpr ItemSetting kPageNewSetting[] = {{kPageNewStampId, 0}};
constexpr ItemSetting kPageEditSetting[] = {{kPageEditStampId, 0}};
constexpr ItemSetting kPageDeleteSetting[] = {{kPageDeleteStampId, 0}};
constexpr ItemSetting kPageFirstPageSetting[] = {{STAMP_SET_FIRST_PAGE, kPageShown}};
constexpr ItemSetting kPageTextSetting[] = {{STAMP_SET_TEXT, kPageShown}};
constexpr ItemSetting kPageFormModeSetting[] = {{STAMP_SET_FORM_MODE, kPageShown}};
// The label and the note carry the form mode setting without check flags. It still gives
// STAMP_ApplyFormFeature a setting id to mark when the model lacks the form feature.
constexpr ItemSetting kPageFormModeLabel[] = {{STAMP_SET_FORM_MODE, 0}};
constexpr ItemSetting kPageFolderSetting[] = {{STAMP_SET_FORM_FOLDER, kPageShown}};
constexpr ItemSetting kPageFormJobSetting[] = {{STAMP_SET_FORM_JOB, 0}};

// The three radio buttons need consecutive control ids. All three rows of the item table point to
// the one group built from this array.
constexpr INT kPageFormModeIds[] = {STAMP_FORM_MODE_FIRST, STAMP_FORM_MODE_FIRST + 1, STAMP_FORM_MODE_FIRST + 2};
constexpr RadioGroupSpec kPageFormModeGroup = {3, kPageFormModeIds};
const EditSpec kPageFolderEditSpec = {0, STAMP_FORM_FOLDER_CHARS, nullptr, nullptr, 0, nullptr};
const EditKindData kPageFolderEdit = {&kPageFolderEditSpec};

// The form file of the browse button: at most 8 characters of name, the
// folder at most 127 bytes, the extension cut off; folder and name written.
constexpr FileDialogSpec kPageFormFileSpec = {449, 450, 1, STAMP_FORM_NAME_MAX, 127, 0, 448, PG_NONE,
                                          0, PG_NONE, 0, 726, -1, kPageIdsFormExtension, nullptr,
                                          STAMP_SET_FORM_FOLDER, STAMP_SET_FORM_NAME, 0,
                                          PG_FILE_DIR_LIMIT | PG_FILE_NAME_LIMIT | PG_FILE_CUT_EXTENSION,
                                          nullptr, nullptr};
constexpr ButtonActionData kPageBrowseAction = {PG_ACTION_OPEN_FILE, &kPageFormFileSpec};

// The editors and the header-and-footer dialog, opened as sub-dialogs.
const SubDialogSpec kPageNewTextDialog = {PG_GetWindowRecord(18, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kPageEditTextDialog = {PG_GetWindowRecord(19, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kPageNewBitmapDialog = {PG_GetWindowRecord(50, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kPageEditBitmapDialog = {PG_GetWindowRecord(51, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kPageAnnotationDialog = {PG_GetWindowRecord(25, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
// The action records keep the addresses of the dialog specs, and the item table hands the records
// on as pKindData, so specs and records must live as long as the program.
const ButtonActionData kPageNewTextAction = {PG_ACTION_DIALOG, &kPageNewTextDialog};
const ButtonActionData kPageEditTextAction = {PG_ACTION_DIALOG, &kPageEditTextDialog};
const ButtonActionData kPageNewBitmapAction = {PG_ACTION_DIALOG, &kPageNewBitmapDialog};
const ButtonActionData kPageEditBitmapAction = {PG_ACTION_DIALOG, &kPageEditBitmapDialog};
const ButtonActionData kPageAnnotationAction = {PG_ACTION_DIALOG, &kPageAnnotationDialog};

// Builds one row of the item table with at most one setting: the count is 1 with a setting array
// and 0 with nullptr. Without a label the row gets PG_NONE, which STAMP_ApplyFormFeature tests
// before it touches a label.
CtrlInfo PageItem(INT nControlId, const ItemSetting* pSettings, SHORT nKind, PG_ItemHandler pfnHandler,
              LPCVOID pKindData, INT nLabel = PG_NONE) {
  return CtrlInfo{nControlId, pSettings != nullptr ? 1 : 0, pSettings, nKind, pfnHandler, pKindData, nLabel, PG_NONE,
                  nullptr};
}

// Each row ties a control to its setting, its kind and the handler that wraps the engine's. Rows
// with a nullptr handler are left to the engine, and the PG_NONE row binds the text setting
// without a control. The kind data must fit the kind and the handler's next step, as an action
// record does for a dialog button.
const CtrlInfo kPageItems[] = {
    PageItem(STAMP_LIST, kPageListSetting, PG_KIND_LIST, &STAMP_OnStampList, nullptr, STAMP_LIST_LABEL),
    PageItem(STAMP_NEW_BITMAP, kPageNewSetting, PG_KIND_BUTTON, &STAMP_OnBitmapDialogButton, &kPageNewBitmapAction),
    PageItem(STAMP_EDIT_BITMAP, nullptr, PG_KIND_BUTTON, &STAMP_OnBitmapDialogButton, &kPageEditBitmapAction),
    PageItem(STAMP_NEW_TEXT, kPageNewSetting, PG_KIND_BUTTON, &STAMP_OnTextDialogButton, &kPageNewTextAction),
    PageItem(STAMP_EDIT_TEXT, kPageEditSetting, PG_KIND_BUTTON, &STAMP_OnTextDialogButton, &kPageEditTextAction),
    PageItem(STAMP_DELETE, kPageDeleteSetting, PG_KIND_BUTTON, &STAMP_OnDeleteButton, nullptr),
    PageItem(STAMP_FIRST_PAGE_ONLY, kPageFirstPageSetting, PG_KIND_CHECK, nullptr, nullptr),
    PageItem(PG_NONE, kPageTextSetting, PG_KIND_NONE, nullptr, nullptr),
    PageItem(STAMP_FORM_LABEL, kPageFormModeLabel, PG_KIND_NONE, &STAMP_OnFormControl, nullptr),
    PageItem(STAMP_FORM_NOTE, kPageFormModeLabel, PG_KIND_NONE, &STAMP_OnFormControl, nullptr),
    PageItem(kPageFormModeIds[0], kPageFormModeSetting, PG_KIND_RADIO, &STAMP_OnFormControl, &kPageFormModeGroup),
    PageItem(kPageFormModeIds[1], kPageFormModeSetting, PG_KIND_RADIO, &STAMP_OnFormControl, &kPageFormModeGroup),
    PageItem(kPageFormModeIds[2], kPageFormModeSetting, PG_KIND_RADIO, &STAMP_OnFormControl, &kPageFormModeGroup),
    PageItem(STAMP_FORM_FOLDER, kPageFolderSetting, PG_KIND_EDIT, &STAMP_OnFormControl, &kPageFolderEdit,
         STAMP_FORM_FOLDER_LABEL),
    PageItem(STAMP_FORM_BROWSE, kPageFormJobSetting, PG_KIND_BUTTON, &STAMP_OnFormControl, &kPageBrowseAction),
    PageItem(STAMP_FORM_SEND, nullptr, PG_KIND_BUTTON, &STAMP_OnRegisterFormButton, nullptr),
    PageItem(STAMP_PAGE_PREVIEW, nullptr, PG_KIND_NONE, &STAMP_OnPreviewItem, nullptr),
    PageItem(STAMP_ANNOTATION, nullptr, PG_KIND_BUTTON, &STAMP_OnAnnotationButton, &kPageAnnotationAction),
};

// Pairs of control id and help topic; the pair of zeros ends the list and must stay last.
constexpr HelpPair kPageHelpPairs[] = {{STAMP_LIST_LABEL, 7000}, {STAMP_PAGE_PREVIEW, 7010}, {STAMP_LIST, 7020},
                                   {STAMP_NEW_TEXT, 7030},   {STAMP_EDIT_TEXT, 7040},    {STAMP_DELETE, 7050},
                                   {STAMP_FIRST_PAGE_ONLY, 7060}, {STAMP_NEW_BITMAP, 7070}, {STAMP_EDIT_BITMAP, 7080},
                                   {STAMP_ANNOTATION, 7090}, {STAMP_FORM_FOLDER, 7100}, {STAMP_FORM_BROWSE, 7110},
                                   {STAMP_FORM_SEND, 7120},  {0, 0}};

// The kinds of watermark the edit buttons follow.
enum class PageStampKind { None, Text, Bitmap };

// Hands the message to the next handler of the context, or answers 0 at the end of the chain.
// Where a handler calls this decides the order: work before it prepares the engine's step, work
// after it has the last word on what the engine showed.
INT_PTR PageRunNext(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem,
                LPCVOID pKindData) {
  PG_ItemHandler next = PG_GetNextHandler(pContext);
  return next != nullptr ? next(pContext, uMessage, wParam, lParam, pItem, pKindData) : 0;
}

bool PageIsClick(UINT uMessage, WPARAM wParam) {
  return uMessage == WM_COMMAND && HIWORD(wParam) == BN_CLICKED;
}

// Sets visibility and enabling together, so that a hidden button can also be disabled and does not
// react to its keyboard shortcut. A control the page does not have is skipped.
void PageShowControl(HWND hPage, INT nId, bool fShown, bool fEnabled) {
  if (HWND control = GetDlgItem(hPage, nId)) {
    ShowWindow(control, fShown ? SW_SHOW : SW_HIDE);
    EnableWindow(control, fEnabled ? TRUE : FALSE);
  }
}

// Both tests are needed: without a current watermark PageSetEditButtons leaves the text edit
// button visible but greyed, and that must not count as usable.
bool PageIsEnabledControl(HWND hPage, INT nId) {
  HWND control = GetDlgItem(hPage, nId);
  return control != nullptr && IsWindowEnabled(control) && IsWindowVisible(control);
}

// One edit button is visible at a time. Text shows the text button enabled, Bitmap shows the
// bitmap button enabled, and None shows the text button greyed.
void PageSetEditButtons(HWND hPage, PageStampKind kind) {
  PageShowControl(hPage, STAMP_EDIT_BITMAP, kind == PageStampKind::Bitmap, kind == PageStampKind::Bitmap);
  PageShowControl(hPage, STAMP_EDIT_TEXT, kind != PageStampKind::Bitmap, kind == PageStampKind::Text);
}

// The kind is not stored but derived: no name means no watermark, a name with text a text
// watermark, and a name without text a bitmap watermark. A text watermark must therefore never be
// kept with an empty text.
PageStampKind PageKindOf(const StampRecord& record) {
  if (record.szName[0] == 0) return PageStampKind::None;
  return record.szText[0] != 0 ? PageStampKind::Text : PageStampKind::Bitmap;
}

// The watermark named by setting 297 applied again (none without a name)
// and the edit buttons set by its kind.
void PageApplyCurrentStamp(ControlContext* pContext) {
  HWND page = PG_GetContextWindow(pContext);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer)) return;
  ModelContext* model = PG_GetContextModel(pContext);
  StampRecord record{};
  // This first read only supplies the name; the other fields are replaced by the second read
  // below.
  if (!STAMP_RecordFromSettings(page, model, settings, printer, &record)) return;
  const INT mode = record.szName[0] != 0 ? STAMP_APPLY_STORED : STAMP_APPLY_NONE;
  STAMP_ApplyToSettings(record.szName, page, mode, model, settings, printer);
  // Read again because applying the watermark can change the settings, and the buttons must follow
  // the kind the settings hold now rather than the one they came with.
  if (STAMP_RecordFromSettings(page, model, settings, printer, &record)) PageSetEditButtons(page, PageKindOf(record));
}

// The sheet's starting name of a new watermark, freed once the dialog is back.
void PageFreeNewName(HWND hPage) {
  // The work data is fetched into a local copy, so the cleared pointer has to be put back. Without
  // that a second call, for instance from the page's reset after a dialog was closed, would free
  // the same memory again. The name must come from GlobalAlloc.
  SheetState* state = PG_GetSheetState(hPage);
  StampWork work{};
  if (!STAMP_GetWork(state, &work) || work.pszNewName == nullptr) return;
  GlobalFree(work.pszNewName);
  work.pszNewName = nullptr;
  STAMP_PutWork(state, &work);
}

BOOL PageReadText(ControlContext* pContext, WORD wId, LPWSTR pszOut, INT cchOut) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // Emptied first, so the caller finds an empty string when the settings cannot be reached. The
  // buffer needs room for at least one character.
  pszOut[0] = 0;
  return PG_GetContextSettings(pContext, &settings, &printer) &&
         DOCEV_ReadText(wId, settings, printer, pszOut, cchOut);
}

// The PSN codes are negative numbers while NMHDR keeps the code unsigned, hence the cast. lParam
// is tested before it is read as a header.
bool PageIsKillActive(UINT uMessage, LPARAM lParam) {
  return uMessage == WM_NOTIFY && lParam != 0 &&
         reinterpret_cast<const NMHDR*>(lParam)->code == static_cast<UINT>(PSN_KILLACTIVE);
}

}  // namespace

const WndInfo STAMP_PageInfo = {kPageItems, static_cast<WORD>(sizeof(kPageItems) / sizeof(kPageItems[0])), kPageHelpTopic,
                                kPageHelpPairs, nullptr, 0};

// Slots: 1 WM_INITDIALOG, 2 PSN_SETACTIVE, 3 PSN_KILLACTIVE, 4 PSN_RESET, 5 PSN_APPLY.
const WindowCallback STAMP_PageCallbacks[STAMP_CALLBACK_COUNT] = {
    {1, &STAMP_OnPageInit}, {2, &STAMP_OnPageSetActive}, {3, &STAMP_OnPageKillActive},
    {4, &STAMP_OnPageReset}, {5, &STAMP_OnPageApply}};

// Measures only the last component of the folder. "C:\FORMS" has 8 characters and its last
// backslash at index 2, so the component is 8 - 2 - 1 = 5 long. "C:\FORMS\" gives 9 - 8 - 1 = 0
// and is refused, as is a bare "C:\". An empty folder is accepted, and a name without a backslash
// is measured whole.
BOOL STAMP_IsFormFolderAcceptable(LPCWSTR pszFolder) {
  if (pszFolder == nullptr || pszFolder[0] == 0) return TRUE;
  const INT length = lstrlenW(pszFolder);
  INT last = -1;
  for (INT i = 0; i < length; ++i)
    if (pszFolder[i] == u'\\') last = i;
  const INT component = length - last - 1;
  if (last < 0) return component <= STAMP_FORM_NAME_MAX;
  return component >= 1 && component <= STAMP_FORM_NAME_MAX;
}

// The engine makes the items first, and only then are the settings reconciled with the store.
// STAMP_OnStampList leaves WM_INITDIALOG alone for the sake of this order.
INT_PTR STAMP_OnPageInit(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall) {
  const INT_PTR answer = PG_OnPageInitDialog(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  STAMP_SyncWithStore(hWindow);
  return answer;
}

INT_PTR STAMP_OnPageSetActive(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                              PgCallRecord* pCall) {
  // The font lists are made before the engine activates the page, so they are in place when its
  // items are refreshed. The result is not tested: activation goes on without them.
  STAMP_LoadFontChoices(hWindow);
  const INT_PTR answer = PG_OnSetActive(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  // The engine shows the labels after the items: the folder's goes with its edit.
  if (!PG_HasModelFeature(PG_GetSheetState(hWindow), STAMP_FORM_CAPABILITY))
    CTL_ApplyVisibility(GetDlgItem(hWindow, STAMP_FORM_FOLDER_LABEL), 6);
  return answer;
}

// The fonts go only when the engine lets the page be left. An answer other than 0 keeps the page
// active, and its font choices are still needed then.
INT_PTR STAMP_OnPageKillActive(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                               PgCallRecord* pCall) {
  const INT_PTR answer = PG_OnKillActive(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  if (answer == 0) STAMP_FreeFontChoices(hWindow);
  return answer;
}

// Like the kill-active step, this keeps the fonts when the engine refuses. If they were freed
// before, STAMP_FreeFontChoices finds no table and does nothing.
INT_PTR STAMP_OnPageApply(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                          PgCallRecord* pCall) {
  const INT_PTR answer = PG_OnApply(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  if (answer == 0) STAMP_FreeFontChoices(hWindow);
  return answer;
}

// A reset gives up the page whatever the engine answers, so the fonts and a leftover starting name
// are freed without a test, after the engine has finished with them.
INT_PTR STAMP_OnPageReset(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                          PgCallRecord* pCall) {
  const INT_PTR answer = PG_OnReset(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  STAMP_FreeFontChoices(hWindow);
  PageFreeNewName(hWindow);
  return answer;
}

// Gathers the font families and the model's device font names, then acquires the choice lists of
// both face settings from them. The outcome is all or nothing: on TRUE the sheet state owns the
// table and both lists are held until STAMP_FreeFontChoices, on FALSE nothing stays behind.
BOOL STAMP_LoadFontChoices(HWND hWindow) {
  SheetState* state = PG_GetSheetState(hWindow);
  if (state == nullptr || state->pModelContext == nullptr) return FALSE;
  // A refused deactivation activates the page again: nothing is held twice.
  STAMP_FreeFontChoices(hWindow);
  FontNameList* fonts = PG_BuildFontList(state->pModelContext);
  if (fonts == nullptr) return FALSE;
  // Room for the case where no name is skipped or repeated: every family plus every device name.
  const SIZE_T capacity = static_cast<SIZE_T>(fonts->cFamilies) + fonts->cDeviceNames;
  // The extra entry keeps the size above zero when there are no families. The loop below relies on
  // cFamilies counting the nodes of the family list.
  auto* table = static_cast<LOGFONTW*>(GlobalAlloc(GPTR, sizeof(LOGFONTW) * (fonts->cFamilies + 1)));
  auto* names = static_cast<LPCWSTR*>(GlobalAlloc(GPTR, sizeof(LPCWSTR) * (capacity + 1)));
  WORD cFonts = 0;
  WORD cNames = 0;
  BOOL made = table != nullptr && names != nullptr;
  for (const FontFamilyNode* node = fonts->pFamilies; made && node != nullptr; node = node->pNext) {
    // Names beginning with @ are the variants Windows lists for vertical writing; they are not
    // offered. Nodes without a name or a LOGFONTW are passed over too.
    if (node->pszName == nullptr || node->pLogFont == nullptr || node->pszName[0] == u'@') continue;
    table[cFonts++] = *node->pLogFont;
    // Points into the table's own copy, so the table must stay where it is while the names are in
    // use.
    names[cNames++] = table[cFonts - 1].lfFaceName;
  }
  for (WORD i = 0; made && i < fonts->cDeviceNames; ++i) {
    LPCWSTR name = fonts->pDeviceNames[i];
    if (name[0] == u'@' || name[0] == 0) continue;
    bool present = false;
    // A device font that is also a family is listed once; the comparison respects case. With the
    // families Arial and Courier New and the device names Courier New and Symbol, the table gets 2
    // entries and the list 3 names.
    for (WORD n = 0; n < cNames && !present; ++n) present = lstrcmpW(names[n], name) == 0;
    if (!present) names[cNames++] = name;
  }
  if (made) {
    state->pSheetFonts = table;
    state->cSheetFonts = cFonts;
    ChoiceListRequest request{};
    request.ppszNames = names;
    request.cNames = cNames;
    ChoiceList* list = nullptr;
    HMODULE resources = UTIL_ResourceModule();
    // PG_AcquireChoiceList answers 0 on success. The same request, and so the same names, serves
    // both face settings.
    made = PG_AcquireChoiceList(hWindow, resources, state->pModelContext, STAMP_SET_FACE, 0, &request, &list) == 0;
    if (made &&
        PG_AcquireChoiceList(hWindow, resources, state->pModelContext, STAMP_SET_SECOND_FACE, 0, &request, &list) !=
            0) {
      // The first list must not stay held alone, because STAMP_FreeFontChoices releases the two as
      // a pair and only when the sheet has a font table.
      PG_ReleaseChoiceList(hWindow, STAMP_SET_FACE);
      made = FALSE;
    }
  }
  // The pointer array and the engine's font list serve only to build the choices and are freed on
  // success and failure alike; the LOGFONTW table stays with the sheet on success.
  if (names != nullptr) GlobalFree(names);
  PG_FreeFontList(fonts);
  if (!made) {
    // When a list could not be acquired the state already points to the table. It is cleared
    // before the table is freed, or the next STAMP_FreeFontChoices would free it again.
    if (state->pSheetFonts == table) {
      state->pSheetFonts = nullptr;
      state->cSheetFonts = 0;
    }
    if (table != nullptr) GlobalFree(table);
  }
  return made;
}

void STAMP_FreeFontChoices(HWND hWindow) {
  SheetState* state = PG_GetSheetState(hWindow);
  SheetData* data = PG_GetDialogUserData(hWindow);
  // The font table doubles as the mark that both lists are held. Without it there is nothing to
  // release, which makes repeated calls harmless.
  if (state == nullptr || state->pSheetFonts == nullptr) return;
  PG_ReleaseChoiceList(hWindow, STAMP_SET_FACE);
  PG_ReleaseChoiceList(hWindow, STAMP_SET_SECOND_FACE);
  // Any link of this chain may be null; then there are no setting records to release, but the
  // table below still has to go.
  KeyedList* states = data != nullptr && data->pBindingLists != nullptr ? data->pBindingLists->pStates : nullptr;
  if (states != nullptr) {
    PG_ReleaseSettingRecord(STAMP_SET_FACE, states);
    PG_ReleaseSettingRecord(STAMP_SET_SECOND_FACE, states);
  }
  GlobalFree(state->pSheetFonts);
  state->pSheetFonts = nullptr;
  state->cSheetFonts = 0;
}

// Before the engine runs, the current watermark is applied again so that the list shows what the
// store holds. After an accepted choice it is applied a second time, now under the new name.
INT_PTR STAMP_OnStampList(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND page = PG_GetContextWindow(pContext);
  if (page == nullptr || pItem == nullptr) return 0;
  const bool command = uMessage == WM_COMMAND && LOWORD(wParam) == STAMP_LIST;
  const bool shown = PG_IsShowMessage(uMessage, lParam);
  // The store is read where the list shows or changes its choice, not for
  // every paint of its rows.
  // Not at WM_INITDIALOG: the page reconciles the settings with the store
  // after its items are made, and that must see the settings as they came.
  if (shown || command || uMessage == WM_VKEYTOITEM) PageApplyCurrentStamp(pContext);

  // A double click becomes a click on the edit button in use, so it takes the same path as the
  // button itself. It is posted, not sent, so this handler returns before the dialog opens. With
  // neither button usable nothing happens.
  if (command && HIWORD(wParam) == LBN_DBLCLK) {
    if (PageIsEnabledControl(page, STAMP_EDIT_TEXT))
      PostMessageW(page, WM_COMMAND, MAKEWPARAM(STAMP_EDIT_TEXT, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(page, STAMP_EDIT_TEXT)));
    else if (PageIsEnabledControl(page, STAMP_EDIT_BITMAP))
      PostMessageW(page, WM_COMMAND, MAKEWPARAM(STAMP_EDIT_BITMAP, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(page, STAMP_EDIT_BITMAP)));
    return 0;
  }
  // Cleared so that a result of 1 below can only come from this pass through the engine and not
  // from an earlier message.
  pContext->nResult = 0;
  const INT_PTR answer = PageRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  INT accepted = 0;
  // A choice made by key arrives as WM_VKEYTOITEM instead of WM_COMMAND and needs the same
  // follow-up.
  if ((command || uMessage == WM_VKEYTOITEM) && PG_GetContextResult(pContext, &accepted) && accepted == 1) {
    // The list wrote the chosen name: that watermark goes into the settings whole.
    PageApplyCurrentStamp(pContext);
    STAMP_MarkWatermarkChanged(pContext);
  }
  return answer;
}

// Refills the list from the store and notes the name and list settings in the context buffer with
// result 1. The callers then pass that buffer to PG_SetContextOutput, so this must run before it.
// FALSE if the list could not be reloaded or the buffer could not be extended; in the latter case
// the result is not set.
BOOL STAMP_ReloadStampList(ControlContext* pContext) {
  HWND page = PG_GetContextWindow(pContext);
  if (page == nullptr) return FALSE;
  // The list lives on window 17; a dialog reloads it through its owner page.
  HWND listWindow = GetDlgItem(page, STAMP_LIST) != nullptr ? page : GetParent(page);
  const BOOL reloaded = CTL_ReloadChoiceList(listWindow, kPageWatermarkWindow, STAMP_SET_LIST_NAME);
  constexpr WORD kIds[] = {STAMP_SET_NAME, STAMP_SET_LIST_NAME};
  if (!PG_AppendContextBuffer(pContext, kIds, 2)) return FALSE;
  PG_SetContextResult(pContext, 1);
  return reloaded;
}

// Serves both text buttons. For a click the next handler runs the editor, and the steps after it
// clean up and bring the list up to date.
INT_PTR STAMP_OnTextDialogButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND page = PG_GetContextWindow(pContext);
  if (page == nullptr || pItem == nullptr) return 0;
  if (!PageIsClick(uMessage, wParam)) {
    const INT_PTR answer = PageRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
    // The edit button follows the watermark's kind, not the button's setting.
    if (PG_IsShowMessage(uMessage, lParam) && pItem->nControlId == STAMP_EDIT_TEXT) PageApplyCurrentStamp(pContext);
    return answer;
  }
  PG_SetChangeMark(PG_GetSheetState(page), 1);
  const INT_PTR answer = PageRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // Only after the dialog is back, since the editor compares its name with this one at OK. This
  // and the reload do not look at the answer, so they also follow a cancelled dialog.
  PageFreeNewName(page);
  STAMP_ReloadStampList(pContext);
  // The refresh refills the list for a change that came from another item.
  PG_SetContextOutput(pContext, 1, PG_GetContextBuffer(pContext), pItem);
  return answer;
}

// Serves both bitmap buttons and follows a click the way the text buttons do.
INT_PTR STAMP_OnBitmapDialogButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND page = PG_GetContextWindow(pContext);
  if (page == nullptr || pItem == nullptr) return 0;
  if (!PageIsClick(uMessage, wParam)) {
    const INT_PTR answer = PageRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
    if (PG_IsShowMessage(uMessage, lParam)) {
      LPVOID settings = nullptr;
      LPVOID printer = nullptr;
      // Done after the engine has shown the button, so that its state cannot override this one.
      // The button stays visible but greyed.
      if (pItem->nControlId == STAMP_NEW_BITMAP && PG_GetContextSettings(pContext, &settings, &printer) &&
          DMAC_GetInt(settings, printer, STAMP_SET_NO_NEW_BITMAP, DMA_TYPE_FLAG) == 1)
        PageShowControl(page, STAMP_NEW_BITMAP, true, false);
      // The bitmap edit button has no setting of its own, so its visibility is set from the
      // watermark's kind once the engine has handled the item.
      if (pItem->nControlId == STAMP_EDIT_BITMAP) PageApplyCurrentStamp(pContext);
    }
    return answer;
  }
  const INT_PTR answer = PageRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  PageFreeNewName(page);
  STAMP_ReloadStampList(pContext);
  // The refresh refills the list for a change that came from another item.
  PG_SetContextOutput(pContext, 1, PG_GetContextBuffer(pContext), pItem);
  return answer;
}

// Deletes in a fixed order: name, store check, question, store, settings, list. Each step that
// fails or is declined returns before the next, so the settings still name the watermark as long
// as it is in the store.
INT_PTR STAMP_OnDeleteButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND page = PG_GetContextWindow(pContext);
  const SheetState* state = PG_GetSheetState(page);
  if (page == nullptr || state == nullptr) return 0;
  if (!PageIsClick(uMessage, wParam)) return PageRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  WCHAR name[STAMP_NAME_CHARS] = {};
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // The name comes from the settings, not from the list's selection; without one there is nothing
  // to delete.
  if (!PageReadText(pContext, STAMP_SET_NAME, name, STAMP_NAME_CHARS) || name[0] == 0 ||
      !PG_GetContextSettings(pContext, &settings, &printer))
    return 0;
  // Built-in watermarks stay.
  if (USTORE_StampExists(state->hPrinter, name, state->pModelContext) != USTORE_STAMP_OK) return 0;
  LPWSTR question = nullptr;
  if (!PG_FormatResourceString(page, &question, 0, kPageIdsDeleteQuestion, name)) return 0;
  const INT answer = PG_ShowResourceMessage(page, kPageCaptionId, nullptr, MB_ICONWARNING | MB_OKCANCEL, PG_NONE, question);
  // The question text belongs to this handler and is freed before the answer is tested, so that
  // Cancel does not leak it.
  GlobalFree(question);
  if (answer != IDOK) return 0;
  if (USTORE_DeleteStamp(state->hPrinter, name, state->pModelContext) != USTORE_STAMP_OK) return 0;
  // Only reached once the store has dropped the watermark. With no name and STAMP_APPLY_NONE the
  // settings are left without a watermark.
  STAMP_ApplyToSettings(nullptr, page, STAMP_APPLY_NONE, state->pModelContext, settings, printer);
  PageSetEditButtons(page, PageStampKind::None);
  PageShowControl(page, STAMP_PAGE_PREVIEW, true, true);
  STAMP_ReloadStampList(pContext);
  // The refresh refills the list for a change that came from another item.
  PG_SetContextOutput(pContext, 1, PG_GetContextBuffer(pContext), pItem);
  STAMP_MarkWatermarkChanged(pContext);
  // The delete button has no current watermark left to act on, so the focus goes to the list,
  // where the next one can be chosen.
  SetFocus(GetDlgItem(page, STAMP_LIST));
  return 0;
}

INT_PTR STAMP_OnAnnotationButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND page = PG_GetContextWindow(pContext);
  if (page == nullptr) return 0;
  if (PageIsClick(uMessage, wParam)) PG_SetChangeMark(PG_GetSheetState(page), 1);
  const INT_PTR answer = PageRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // This button depends on the same flag as the one for a new bitmap watermark. It is set after
  // the engine's own handling, so it has the last word.
  if (PG_IsShowMessage(uMessage, lParam) && PG_GetContextSettings(pContext, &settings, &printer))
    EnableWindow(GetDlgItem(page, STAMP_ANNOTATION),
                 DMAC_GetInt(settings, printer, STAMP_SET_NO_NEW_BITMAP, DMA_TYPE_FLAG) == 0);
  return answer;
}

// TRUE means the model has the form feature and nothing was touched. Otherwise the item's control,
// its label and its first setting all get state 6. It has to follow the engine's showing of the
// item, which could bring the control back.
BOOL STAMP_ApplyFormFeature(ControlContext* pContext, const CtrlInfo* pItem) {
  HWND page = PG_GetContextWindow(pContext);
  const SheetState* state = PG_GetSheetState(page);
  if (page == nullptr || pItem == nullptr || state == nullptr) return FALSE;
  if (PG_HasModelFeature(state, STAMP_FORM_CAPABILITY)) return TRUE;
  CTL_ApplyVisibility(GetDlgItem(page, pItem->nControlId), 6);
  if (pItem->nLabelControlId != PG_NONE) CTL_ApplyVisibility(GetDlgItem(page, pItem->nLabelControlId), 6);
  // Rows without a setting, such as the send button's, have only their control and label changed.
  if (pItem->cSettings > 0 && pItem->pSettings != nullptr)
    PG_SetSettingState(page, pItem->pSettings[0].wSettingId, 6);
  return FALSE;
}

// Wraps the engine for the form overlay's controls: the folder is checked before the engine sees
// the kill-active, and the model's feature is applied after the engine has shown the item.
INT_PTR STAMP_OnFormControl(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND page = PG_GetContextWindow(pContext);
  if (page == nullptr || pItem == nullptr) return 0;
  // A greyed folder box is not checked, or a folder the user cannot edit would hold him on the
  // page.
  if (PageIsKillActive(uMessage, lParam) && pItem->nControlId == STAMP_FORM_FOLDER &&
      IsWindowEnabled(GetDlgItem(page, STAMP_FORM_FOLDER))) {
    // One element more than the folder may have characters, for the terminating zero; a longer
    // text would be cut to fit.
    WCHAR folder[STAMP_FORM_FOLDER_CHARS + 1] = {};
    GetDlgItemTextW(page, STAMP_FORM_FOLDER, folder, STAMP_FORM_FOLDER_CHARS + 1);
    if (!STAMP_IsFormFolderAcceptable(folder)) {
      PG_ShowResourceMessage(page, kPageCaptionId, nullptr, MB_ICONWARNING | MB_OK, kPageIdsFolderTooLong, nullptr);
      SetFocus(GetDlgItem(page, STAMP_FORM_FOLDER));
      // Returns before the engine's handler, so a refused folder is not processed further. The
      // focus is already back in the box to be corrected.
      return 1;
    }
  }
  const INT_PTR answer = PageRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (PG_IsShowMessage(uMessage, lParam)) STAMP_ApplyFormFeature(pContext, pItem);
  return answer;
}

// A click sends the form file to the printer. Clicks and all other messages then go on to
// STAMP_OnFormControl, which also hides this button when the model lacks the feature.
INT_PTR STAMP_OnRegisterFormButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND page = PG_GetContextWindow(pContext);
  const SheetState* state = PG_GetSheetState(page);
  if (page == nullptr || state == nullptr) return 0;
  if (PageIsClick(uMessage, wParam)) {
    WCHAR name[STAMP_FORM_FOLDER_CHARS + 1] = {};
    WCHAR folder[STAMP_FORM_FOLDER_CHARS + 1] = {};
    WCHAR extension[16] = {};
    LPVOID settings = nullptr;
    LPVOID printer = nullptr;
    // Nothing is sent unless a form name is set and the folder, the extension and the settings can
    // all be read. An empty folder is no obstacle here, only a failed read is.
    if (PageReadText(pContext, STAMP_SET_FORM_NAME, name, STAMP_FORM_FOLDER_CHARS + 1) && name[0] != 0 &&
        PageReadText(pContext, STAMP_SET_FORM_FOLDER, folder, STAMP_FORM_FOLDER_CHARS + 1) &&
        LoadStringW(UTIL_ResourceModule(), kPageIdsFormExtension, extension, 16) > 0 &&
        PG_GetContextSettings(pContext, &settings, &printer)) {
      HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      // Sized for the longest parts: folder and name of STAMP_FORM_FOLDER_CHARS each, a backslash,
      // a dot, 15 characters of extension and the terminating zero, 18 beyond the two parts. The
      // copies below do not check lengths, so this must grow with those buffers.
      WCHAR path[2 * STAMP_FORM_FOLDER_CHARS + 20] = {};
      lstrcpyW(path, folder);
      const INT length = lstrlenW(path);
      // A folder already ending in a backslash gets no second one: "C:\FORMS" and "C:\FORMS\" with
      // the name LOGO both give "C:\FORMS\LOGO". The dot is added separately, so the extension
      // resource must not contain one.
      if (length == 0 || path[length - 1] != u'\\') lstrcatW(path, TEXT("\\"));
      lstrcatW(path, name);
      lstrcatW(path, TEXT("."));
      lstrcatW(path, extension);
      const INT sent = DOCEV_PrintSavedJobFile(state->pModelContext, settings, printer, path,
                                               state->pszPrinterName, state->pszPortName);
      // The old cursor returns before the message box, so the user does not face the message with
      // the wait cursor.
      SetCursor(previous);
      if (sent == kPageSavedJobNotOpened) {
        PG_ShowResourceMessage(page, kPageCaptionId, nullptr, MB_ICONWARNING | MB_OK, kPageIdsFormNotOpened, nullptr);
        SetFocus(GetDlgItem(page, STAMP_FORM_FILE_NAME));
      }
    }
  }
  return STAMP_OnFormControl(pContext, uMessage, wParam, lParam, pItem, pKindData);
}
