// The watermark editors: text (windows 18 and 19) and bitmap (windows 50 and
// 51), each pair with its shared item table; the initialisation that gives a
// new watermark the built-in default, the name that follows the text, the
// font face, the colour choice and custom colour, the bitmap path and its
// browse dialog, the default button and the OK that checks the name against
// the stamp store.
#include "watermarks/watermark_editors.h"

#include <commdlg.h>
#include <prsht.h>

#include "dm_client.h"
#include "event_settings.h"
#include "page_engine/bars.h"
#include "page_engine/button_actions.h"
#include "item_values.h"
#include "page_engine/check_radio.h"
#include "page_engine/choice_access.h"
#include "page_engine/edit_box.h"
#include "page_engine/edit_records.h"
#include "page_engine/item_routing.h"
#include "page_engine/item_state.h"
#include "page_engine/list_box.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_services.h"
#include "page_engine/choice_cache.h"
#include "page_parts/font_selection.h"
#include "resource_ids.h"
#include "stores/stamp_store.h"
#include "utilities.h"
#include "watermarks/stamp_sync.h"
#include "watermarks/watermark_preview.h"

namespace {

constexpr DWORD kEditorHelpTopic = 7250;
constexpr INT kEditorCaptionId = 265;
constexpr UINT kEditorIdsNewTitle = 423;
constexpr UINT kEditorIdsEditTitle = 424;
constexpr INT kEditorIdsStoreFull = 427;
constexpr INT kEditorIdsNameInUse = 428;
constexpr INT kEditorIdsTextNameInUse = 9360;
constexpr INT kEditorIdsBitmapNameInUse = 9361;
constexpr INT kEditorIdsNoBitmapPath = 9362;
constexpr INT kEditorIdsBadBitmap = 9364;
constexpr INT kEditorIdsBadBitmapCaption = 9365;
constexpr UINT kEditorIdsNewBitmapTitle = 9376;
constexpr UINT kEditorIdsNewBitmapName = 1791;
constexpr DWORD kEditorBitmapHelpTopic = 17120;
// Kinds of USTORE_CheckStampName.
constexpr INT kEditorCheckBitmap = 1;
constexpr INT kEditorCheckText = 2;
// Both limits are one below the record's character counts: 32 bytes against STAMP_NAME_CHARS of
// 33, and 64 against STAMP_TEXT_CHARS of 65, so the terminator still fits. A double-byte character
// uses two of these bytes, so a name of double-byte characters ends at sixteen. Change a limit and
// its record field together.
constexpr INT kEditorNameBytes = 32;
constexpr INT kEditorTextBytes = 64;
// Must equal the number of ids in kEditorPositionIds, because the radio group takes its size from
// here and not from the array.
constexpr INT kEditorPositionCount = 9;
// Fills the fifteen slots of the colour dialog that do not hold the watermark's own custom colour.
constexpr DWORD kEditorCustomSlotColour = RGB(255, 255, 255);

// The occasions on which a bound item looks at its setting. The tables share this one value, so a
// change here reaches both editors.
constexpr WORD kEditorShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kEditorName[] = {{STAMP_SET_NAME, kEditorShown}};
constexpr ItemSetting kEditorText[] = {{STAMP_SET_TEXT, kEditorShown}};
constexpr ItemSetting kEditorFace[] = {{STAMP_SET_FACE, kEditorShown}};
constexpr ItemSetting kEditorSize[] = {{STAMP_SET_FONT_SIZE, kEditorShown}};
constexpr ItemSetting kEditorBold[] = {{STAMP_SET_WEIGHT, kEditorShown}};
constexpr ItemSetting kEditorItalic[] = {{STAMP_SET_ITALIC, kEditorShown}};
constexpr ItemSetting kEditorRepeat[] = {{STAMP_SET_REPEAT, kEditorShown}};
constexpr ItemSetting kEditorLight[] = {{STAMP_SET_LIGHT, kEditorShown}};
constexpr ItemSetting kEditorColourChoice[] = {{STAMP_SET_COLOR_CHOICE, kEditorShown}};
// The flags are zero, unlike the other bindings here: the item is tied to the colour setting but
// takes part in neither the activation check nor the refresh check. The colour follows the colour
// choice or the custom colour button.
constexpr ItemSetting kEditorColour[] = {{STAMP_SET_COLOR, 0}};
constexpr ItemSetting kEditorFrame[] = {{STAMP_SET_FRAME, kEditorShown}};
constexpr ItemSetting kEditorAngle[] = {{STAMP_SET_ANGLE, kEditorShown}};
constexpr ItemSetting kEditorPosition[] = {{STAMP_SET_POSITION, kEditorShown}};

// The name and the text: ANSI byte limits, committed on every occasion. The
// name keeps to the characters every name of the engine may hold: printable
// single-byte characters and the double-byte ranges.
constexpr UINT kEditorNameSingle[] = {9235, 9220, 9221, 0};
constexpr UINT kEditorNameDouble[] = {9222, 0};
const TextRules kEditorNameRules = {kEditorNameSingle, kEditorNameDouble, nullptr, nullptr, 425};
constexpr BYTE kEditorCheckOn = PG_EDIT_CHECK_KILLACTIVE | PG_EDIT_CHECK_KILLFOCUS | PG_EDIT_CHECK_VALIDATE;
const EditSpec kEditorNameSpec = {PG_EDIT_TEXT_STATE | PG_EDIT_EMPTY_OK, kEditorNameBytes, &kEditorNameRules, nullptr,
                                  kEditorCheckOn, nullptr};
// Unlike the name, the text has no character rules (the null in the third place); the byte limit
// is its one restriction. This matters in STAMP_OnTextEdit, which makes a name out of the text.
const EditSpec kEditorTextSpec = {PG_EDIT_TEXT_STATE | PG_EDIT_EMPTY_OK, kEditorTextBytes, nullptr, nullptr, kEditorCheckOn, nullptr};
const EditKindData kEditorNameEdit = {&kEditorNameSpec};
const EditKindData kEditorTextEdit = {&kEditorTextSpec};
// The angle is kept in tenths of a degree and the scale in tenths of a per
// cent; the edits, up-downs and sliders show whole degrees and per cents,
// the units the dialog names beside them.
NumberFormat g_editorAngleFormat = {0, 1};
// Four characters leave room for a minus sign and three digits. With the format above, a stored
// 450 is edited as 45, and typing -30 stores -300.
const EditSpec kEditorAngleSpec = {PG_EDIT_NUMERIC | PG_EDIT_SIGNED, 4, nullptr, &g_editorAngleFormat,
                                   kEditorCheckOn, nullptr};
const EditKindData kEditorAngleEdit = {&kEditorAngleSpec};
constexpr TrackbarSpec kEditorAngleTrackbar = {15, 15, 1};
// The font size is picked from the sizes the model suggests or typed: any
// whole number of points the size's range allows, kept as typed even when
// the list does not hold it.
const EditSpec kEditorSizeSpec = {PG_EDIT_NUMERIC, 3, nullptr, nullptr, kEditorCheckOn, nullptr};
const ListSpec kEditorSizeList = {PG_LIST_CHOICES, 0, 0, PG_LIST_EDITABLE, &kEditorSizeSpec, nullptr, nullptr, nullptr};
// Kind data of both the angle and the scale up-downs, telling them that their setting is kept in
// tenths. The tables hold its address, so it has to live as long as they do.
constexpr INT kEditorScaled = 1;

constexpr INT kEditorFrameIds[] = {STAMP_EDIT_FRAME_NONE, STAMP_EDIT_FRAME_CIRCLE, STAMP_EDIT_FRAME_BOX};
constexpr RadioGroupSpec kEditorFrameGroup = {3, kEditorFrameIds};
// The table rows reach these ids by index through PositionItem, and STAMP_OnPositionButtons walks
// the same array. The two help tables repeat the ids as plain numbers and need the same edit when
// one changes.
constexpr INT kEditorPositionIds[] = {1437, 1438, 1439, 1440, 1441, 1442, 1443, 1444, 1445};
constexpr RadioGroupSpec kEditorPositionGroup = {kEditorPositionCount, kEditorPositionIds};
constexpr ButtonActionData kEditorOkAction = {PG_ACTION_OK, nullptr};

// Only the first button gets STAMP_OnPositionButtons, because that handler works on the whole
// group at once. Given to each of the nine, it would put the blanks in front of the captions again
// and again.
constexpr CtrlInfo PositionItem(INT nIndex) {
  return PG_TableItem(kEditorPositionIds[nIndex], kEditorPosition, PG_KIND_RADIO,
                      nIndex == 0 ? &STAMP_OnPositionButtons : nullptr, &kEditorPositionGroup);
}

// Row order matters. The unbound first row gives STAMP_OnEditDialogMessage the dialog's own
// messages, and the OK row stands behind the edits because STAMP_OnSaveButton reads settings those
// edits have committed; a new input belongs above it. Slider, up-down and edit of the angle share
// one setting, which is how they stay in step.
const CtrlInfo kEditorTextItems[] = {
    PG_UnboundItem(PG_NONE, PG_KIND_NONE, &STAMP_OnEditDialogMessage, nullptr),
    PG_TableItem(STAMP_EDIT_NAME, kEditorName, PG_KIND_EDIT, nullptr, &kEditorNameEdit, STAMP_EDIT_NAME_LABEL),
    PG_TableItem(STAMP_EDIT_TEXT_BOX, kEditorText, PG_KIND_EDIT, &STAMP_OnTextEdit, &kEditorTextEdit,
                 STAMP_EDIT_TEXT_LABEL),
    PG_TableItem(STAMP_EDIT_FACE, kEditorFace, PG_KIND_COMBO, &STAMP_OnFontFace, nullptr, STAMP_EDIT_FACE_LABEL),
    PG_TableItem(STAMP_EDIT_SIZE, kEditorSize, PG_KIND_COMBO, nullptr, &kEditorSizeList, STAMP_EDIT_SIZE_LABEL,
                 IDS_KEY_STAMP_SIZE),
    PG_TableItem(STAMP_EDIT_BOLD, kEditorBold, PG_KIND_CHECK, nullptr, nullptr),
    PG_TableItem(STAMP_EDIT_ITALIC, kEditorItalic, PG_KIND_CHECK, nullptr, nullptr),
    PG_TableItem(STAMP_EDIT_REPEAT, kEditorRepeat, PG_KIND_CHECK, nullptr, nullptr, STAMP_EDIT_REPEAT,
                 IDS_KEY_STAMP_REPEAT),
    PG_TableItem(STAMP_EDIT_LIGHT, kEditorLight, PG_KIND_CHECK, nullptr, nullptr, STAMP_EDIT_LIGHT,
                 IDS_KEY_STAMP_LIGHT),
    PG_TableItem(STAMP_EDIT_COLOUR, kEditorColourChoice, PG_KIND_COMBO, &STAMP_OnColourChoice, nullptr,
                 STAMP_EDIT_COLOUR_LABEL, IDS_KEY_STAMP_COLOR),
    PG_TableItem(STAMP_EDIT_CUSTOM_COLOUR, kEditorColour, PG_KIND_BUTTON, &STAMP_OnCustomColourButton, nullptr),
    PG_TableItem(kEditorFrameIds[0], kEditorFrame, PG_KIND_RADIO, nullptr, &kEditorFrameGroup),
    PG_TableItem(kEditorFrameIds[1], kEditorFrame, PG_KIND_RADIO, nullptr, &kEditorFrameGroup),
    PG_TableItem(kEditorFrameIds[2], kEditorFrame, PG_KIND_RADIO, nullptr, &kEditorFrameGroup),
    PG_TableItem(STAMP_EDIT_ANGLE_SLIDER, kEditorAngle, PG_KIND_TRACKBAR, nullptr, &kEditorAngleTrackbar),
    PG_TableItem(STAMP_EDIT_ANGLE_UPDOWN, kEditorAngle, PG_KIND_UPDOWN, nullptr, &kEditorScaled),
    PG_TableItem(STAMP_EDIT_ANGLE, kEditorAngle, PG_KIND_EDIT, nullptr, &kEditorAngleEdit),
    PositionItem(0), PositionItem(1), PositionItem(2), PositionItem(3), PositionItem(4),
    PositionItem(5), PositionItem(6), PositionItem(7), PositionItem(8),
    PG_UnboundItem(STAMP_EDIT_TEXT_OK, PG_KIND_BUTTON, &STAMP_OnSaveButton, &kEditorOkAction),
    PG_UnboundItem(STAMP_EDIT_TEXT_DEFAULT, PG_KIND_BUTTON, &STAMP_OnDefaultButton, nullptr),
    PG_UnboundItem(STAMP_TEXT_PREVIEW, PG_KIND_NONE, &STAMP_OnPreviewItem, nullptr),
};

// The pair of zeros ends the list. The nine position buttons lead to one topic.
constexpr HelpPair kEditorTextHelp[] = {
    {STAMP_EDIT_NAME, 7120}, {STAMP_EDIT_TEXT_BOX, 7125}, {STAMP_EDIT_FACE, 7135}, {1437, 7105}, {1438, 7105},
    {1439, 7105},            {1440, 7105},                {1441, 7105},            {1442, 7105}, {1443, 7105},
    {1444, 7105},            {1445, 7105},                {0, 0}};

constexpr ItemSetting kEditorPath[] = {{STAMP_SET_BITMAP_PATH, kEditorShown}};
constexpr ItemSetting kEditorScale[] = {{STAMP_SET_BITMAP_SCALE, kEditorShown}};
NumberFormat g_editorScaleFormat = {0, 1};
// No sign is accepted here, unlike for the angle. A stored 1000 is edited as 100 per cent.
const EditSpec kEditorScaleSpec = {PG_EDIT_NUMERIC, 4, nullptr, &g_editorScaleFormat, kEditorCheckOn, nullptr};
const EditKindData kEditorScaleEdit = {&kEditorScaleSpec};
constexpr TrackbarSpec kEditorScaleTrackbar = {10, 100, 1};

// The path row is of kind none, so STAMP_OnBitmapPathEdit itself shows, checks and stores the
// path. The first and the last row are both unbound: the first applies the built-in defaults to a
// new bitmap, and the last then puts the new bitmap's own name and path over them. As in the text
// table, OK stays behind the edits.
const CtrlInfo kEditorBitmapItems[] = {
    PG_UnboundItem(PG_NONE, PG_KIND_NONE, &STAMP_OnEditDialogMessage, nullptr),
    PG_UnboundItem(STAMP_BITMAP_PREVIEW, PG_KIND_NONE, &STAMP_OnPreviewItem, nullptr),
    PG_TableItem(STAMP_BITMAP_NAME, kEditorName, PG_KIND_EDIT, nullptr, &kEditorNameEdit, STAMP_BITMAP_NAME_LABEL),
    PG_TableItem(STAMP_BITMAP_PATH, kEditorPath, PG_KIND_NONE, &STAMP_OnBitmapPathEdit, nullptr,
                 STAMP_BITMAP_PATH_LABEL),
    PG_UnboundItem(STAMP_BITMAP_BROWSE, PG_KIND_BUTTON, &STAMP_OnBrowseBitmap, nullptr),
    PG_TableItem(STAMP_EDIT_REPEAT, kEditorRepeat, PG_KIND_CHECK, nullptr, nullptr, STAMP_EDIT_REPEAT,
                 IDS_KEY_STAMP_REPEAT),
    PG_TableItem(STAMP_EDIT_LIGHT, kEditorLight, PG_KIND_CHECK, nullptr, nullptr, STAMP_EDIT_LIGHT,
                 IDS_KEY_STAMP_LIGHT),
    PG_TableItem(STAMP_BITMAP_SCALE_SLIDER, kEditorScale, PG_KIND_TRACKBAR, nullptr, &kEditorScaleTrackbar),
    PG_TableItem(STAMP_BITMAP_SCALE_UPDOWN, kEditorScale, PG_KIND_UPDOWN, nullptr, &kEditorScaled),
    PG_TableItem(STAMP_BITMAP_SCALE, kEditorScale, PG_KIND_EDIT, nullptr, &kEditorScaleEdit),
    PositionItem(0), PositionItem(1), PositionItem(2), PositionItem(3), PositionItem(4),
    PositionItem(5), PositionItem(6), PositionItem(7), PositionItem(8),
    PG_UnboundItem(STAMP_BITMAP_OK, PG_KIND_BUTTON, &STAMP_OnSaveButton, &kEditorOkAction),
    PG_UnboundItem(STAMP_BITMAP_DEFAULT, PG_KIND_BUTTON, &STAMP_OnDefaultButton, nullptr),
    PG_UnboundItem(PG_NONE, PG_KIND_NONE, &STAMP_InitNewBitmapDialog, nullptr),
};

constexpr HelpPair kEditorBitmapHelp[] = {
    {STAMP_BITMAP_NAME, 17110}, {STAMP_BITMAP_PATH, 17112}, {STAMP_BITMAP_BROWSE, 17113},
    {STAMP_BITMAP_SCALE_SLIDER, 17115}, {STAMP_BITMAP_SCALE, 17115}, {1437, 7105}, {1438, 7105}, {1439, 7105},
    {1440, 7105}, {1441, 7105}, {1442, 7105}, {1443, 7105}, {1444, 7105}, {1445, 7105}, {0, 0}};

// The two tests split the four editor windows two ways, by what is edited and by whether the
// watermark existed before. A further editor window must be placed in both, since the save,
// default and initialisation code branches on them.
bool EditorIsBitmap(INT nWindow) { return nWindow == STAMP_NEW_BITMAP_WINDOW || nWindow == STAMP_EDIT_BITMAP_WINDOW; }
bool EditorIsEditing(INT nWindow) { return nWindow == STAMP_EDIT_TEXT_WINDOW || nWindow == STAMP_EDIT_BITMAP_WINDOW; }
// The control that gets the focus when the name is refused.
INT EditorNameBox(INT nWindow) { return EditorIsBitmap(nWindow) ? INT{STAMP_BITMAP_NAME} : INT{STAMP_EDIT_NAME}; }

// Passes the message on to the handler behind the current one in the item's chain. The handlers
// below call it before their own work when they need its effect, such as a committed setting or a
// control already shown, and it gives 0 when no handler follows.
INT_PTR EditorRunNext(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem,
                      LPCVOID pKindData) {
  PG_ItemHandler next = PG_GetNextHandler(pContext);
  return next != nullptr ? next(pContext, uMessage, wParam, lParam, pItem, pKindData) : 0;
}

// Runs a combo box's own handler; true when it accepted a new choice and the
// settings can be reached.
bool EditorComboAccepted(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData, INT_PTR* pAnswer, LPVOID* ppSettings,
                         LPVOID* ppPrinter) {
  // The result is cleared first, so that a 1 left by an earlier item is not taken for a choice
  // accepted now.
  pContext->nResult = 0;
  *pAnswer = EditorRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // Only a command message with a result of exactly 1 counts. The settings are fetched after the
  // handler has run, and pAnswer is filled whichever way the test goes, so a caller can return it
  // on false as well.
  INT accepted = 0;
  return uMessage == WM_COMMAND && PG_GetContextResult(pContext, &accepted) && accepted == 1 &&
         PG_GetContextSettings(pContext, ppSettings, ppPrinter);
}

// BN_CLICKED is zero, so the message has to be tested too: without that, other messages with an
// empty high word in wParam would pass as clicks.
bool EditorIsClick(UINT uMessage, WPARAM wParam) { return uMessage == WM_COMMAND && HIWORD(wParam) == BN_CLICKED; }

// Writes a number into a setting with the type and size the setting has.
BOOL EditorPutNumber(WORD wId, LPVOID pSettings, LPVOID pPrinter, DWORD dwValue) {
  // The current value is read just to learn the setting's type and size. A two-byte setting then
  // takes the low two bytes of dwValue, which come first in memory on Windows. A setting that
  // cannot be read is not written either.
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinter, &type, &size, &current) != DMA_OK) return FALSE;
  return DMAC_SetValue(wId, pSettings, pPrinter, type, size, &dwValue) == DMA_OK;
}

// The size is in bytes and includes the terminator: "Draft" gives (5 + 1) * 2 = 12. For a text the
// value argument is the address of the pointer, not the text itself.
BOOL EditorPutText(WORD wId, LPVOID pSettings, LPVOID pPrinter, LPCWSTR pszText) {
  return DMAC_SetValue(wId, pSettings, pPrinter, DMA_TYPE_TEXT,
                       (lstrlenW(pszText) + 1) * static_cast<INT>(sizeof(WCHAR)), &pszText) == DMA_OK;
}

// The engine refreshes the controls of the changed settings once the item
// returns; the item is named as the cause, so every edit shows the new text.
BOOL EditorReportChanged(ControlContext* pContext, const CtrlInfo* pItem) {
  return PG_SetContextOutput(pContext, 1, PG_GetContextBuffer(pContext), pItem);
}

// The id is appended before the report, because the report passes on the context's buffer as it
// stands at that moment. If the append fails, nothing is reported and the controls are not
// refreshed.
BOOL EditorMarkChanged(ControlContext* pContext, WORD wId, const CtrlInfo* pItem) {
  return PG_AppendContextBuffer(pContext, &wId, 1) && EditorReportChanged(pContext, pItem);
}

// A number setting read whatever its stored type.
DWORD EditorGetNumber(WORD wId, LPVOID pSettings, LPVOID pPrinter) {
  // A failed read gives 0, which a caller cannot tell from a stored 0; used as a colour it means
  // black.
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinter, &type, &size, &value) != DMA_OK) return 0;
  return static_cast<DWORD>(ITEM_ValueAsInt(&value, type));
}

// The name the dialog started with (kept in the sheet state), or null.
LPCWSTR EditorStartingName(HWND hDialog) {
  // The pointer belongs to the sheet state's work data and must not be freed by the caller. It
  // becomes invalid when STAMP_InitEditDialog sets up a new one. STAMP_OnTextEdit changes its
  // content in place, so it holds the last automatic name rather than strictly the first one.
  StampWork work{};
  return STAMP_GetWork(PG_GetSheetState(hDialog), &work) ? work.pszNewName : nullptr;
}

// The name shown (and kept) by the engine's copy of the settings.
BOOL EditorReadName(ControlContext* pContext, WCHAR (&szName)[STAMP_NAME_CHARS]) {
  // This can differ from the name box, which may show typing that a rule has refused.
  // STAMP_OnTextEdit reads the box for that reason, while the default button uses this committed
  // name.
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  szName[0] = 0;
  return PG_GetContextSettings(pContext, &settings, &printer) &&
         DOCEV_ReadText(STAMP_SET_NAME, settings, printer, szName, STAMP_NAME_CHARS);
}

// A message of the name check formatted with the name; its answer, or -1
// when it could not be formatted (nothing shown).
INT EditorAskAboutName(HWND hDialog, INT nTextId, LPCWSTR pszName, UINT uStyle) {
  // The formatted text is allocated for this call and released here once the message has been
  // answered. The -1 differs from IDOK, so a question that could not be put never counts as
  // consent to overwrite a stamp.
  LPWSTR text = nullptr;
  if (!PG_FormatResourceString(hDialog, &text, 0, nTextId, pszName)) return -1;
  const INT answer = PG_ShowResourceMessage(hDialog, kEditorCaptionId, nullptr, uStyle, PG_NONE, text);
  GlobalFree(text);
  return answer;
}

// Runs the validation message through every item of the dialog: 0 when
// none objects.
INT_PTR EditorValidateItems(ControlContext* pContext) {
  // A missing item table answers 1, the same as an objection, so the caller stops rather than go
  // on with unchecked input.
  const CtrlInfo* items = nullptr;
  INT count = 0;
  HWND window = PG_GetContextWindow(pContext);
  if (!PG_GetSlotItemTable(window, pContext->nWindow, &items, &count)) return 1;
  return PG_CallItemHandlers(pContext, PG_MSG_VALIDATE, 0, 0, items, count, 0);
}

// The outcome of the name check at OK.
enum class EditorSave { Close, Stay };

// Builds a record from the settings, refuses a bitmap without a path, then lets the store judge
// the name and acts on its verdict. Stay keeps the dialog open with the focus on the control to
// correct; Close lets OK go on, and it is also the answer when no record can be built, in which
// case the store is not touched.
EditorSave EditorSaveStamp(ControlContext* pContext, HWND hDialog, INT nCheckKind) {
  const SheetState* state = PG_GetSheetState(hDialog);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (state == nullptr || !PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr)
    return EditorSave::Close;
  ModelContext* model = PG_GetContextModel(pContext);
  StampRecord record{};
  if (!STAMP_RecordFromSettings(hDialog, model, settings, printer, &record)) return EditorSave::Close;
  HWND nameBox = GetDlgItem(hDialog, EditorNameBox(pContext->nWindow));
  const bool editing = EditorIsEditing(pContext->nWindow);
  if (EditorIsBitmap(pContext->nWindow)) {
    WCHAR path[STAMP_PATH_CHARS] = {};
    STAMP_GetRecordPath(&record, path);
    bool blank = true;
    // Stops at the first character that is not a space. An empty path and one of three spaces both
    // leave blank true; " a.bmp" clears it at the second character.
    for (INT i = 0; path[i] != 0 && blank; ++i) blank = path[i] == u' ';
    if (blank) {
      EditorAskAboutName(hDialog, kEditorIdsNoBitmapPath, record.szName, MB_ICONWARNING | MB_OK);
      SetFocus(GetDlgItem(hDialog, STAMP_BITMAP_PATH));
      return EditorSave::Stay;
    }
  }
  // For an edited stamp this is the name it was opened under, which tells saving a stamp over
  // itself from colliding with another one.
  LPCWSTR opened = EditorStartingName(hDialog);
  const INT result = USTORE_CheckStampName(state->hPrinter, record.szName, model, nCheckKind);
  switch (result) {
    case USTORE_STAMP_OK:
      USTORE_WriteStamp(state->hPrinter, &record, model);
      return EditorSave::Close;
    case USTORE_STAMP_FULL:
      PG_ShowResourceMessage(hDialog, kEditorCaptionId, nullptr, MB_ICONWARNING | MB_OK, kEditorIdsStoreFull,
                             nullptr);
      SetFocus(nameBox);
      return EditorSave::Stay;
    case USTORE_STAMP_NAME_TAKEN:
    case USTORE_STAMP_TAKEN_WITH_TEXT:
    case USTORE_STAMP_TAKEN_EMPTY:
    case USTORE_STAMP_DEFAULT_NAME_KIND1: {
      // An edited stamp that keeps its name naturally finds that name in the store, so it is
      // written without a question. Opened as "Draft" and saved as "Draft", it goes straight in;
      // renamed to "Final" while a "Final" exists, it falls through to the messages. The
      // new-watermark windows do not get this shortcut even when the names match.
      if (editing && opened != nullptr && lstrcmpW(opened, record.szName) == 0) {
        USTORE_WriteStamp(state->hPrinter, &record, model);
        return EditorSave::Close;
      }
      // Just this verdict may be overridden: OK replaces the stored stamp, and Cancel goes back to
      // the name box. The other three verdicts get a plain message, and another name has to be
      // chosen.
      if (result == USTORE_STAMP_NAME_TAKEN) {
        if (EditorAskAboutName(hDialog, kEditorIdsNameInUse, record.szName, MB_ICONWARNING | MB_OKCANCEL) == IDOK) {
          USTORE_WriteStamp(state->hPrinter, &record, model);
          return EditorSave::Close;
        }
      } else {
        const INT textId =
            result == USTORE_STAMP_TAKEN_EMPTY ? kEditorIdsBitmapNameInUse : kEditorIdsTextNameInUse;
        EditorAskAboutName(hDialog, textId, record.szName, MB_ICONWARNING | MB_OK);
      }
      SetFocus(nameBox);
      return EditorSave::Stay;
    }
    default:
      return EditorSave::Close;
  }
}

// Writes the font of the face setting's choice into the font settings and
// names the written ids as changed. FALSE when nothing was written.
BOOL EditorApplyFace(ControlContext* pContext, LPVOID pSettings, LPVOID pPrinter, const CtrlInfo* pItem) {
  // The list of written ids is handed over by PG_ApplyFontSelection and released here on the path
  // that uses it. One face choice can write several font settings, so the whole list is marked and
  // not just the face.
  WORD* ids = nullptr;
  INT count = 0;
  if (!PG_ApplyFontSelection(pContext, &ids, &count, pSettings, pPrinter, PG_FONT_SELECTION_WATERMARK) ||
      ids == nullptr)
    return FALSE;
  const BOOL marked = PG_AppendContextBuffer(pContext, ids, count) && EditorReportChanged(pContext, pItem);
  GlobalFree(ids);
  return marked;
}

// Whether the face the settings name is an entry of the face list the
// dialog offers (a dialog without a list has nothing to replace it by).
bool EditorFaceListed(ControlContext* pContext, LPVOID pSettings, LPVOID pPrinter) {
  // In doubt the answer is true: with no choices, or with a face that cannot be read, the settings
  // keep their font. The comparison is exact and heeds case, so a face that differs from its entry
  // in case alone counts as not listed.
  const ChoiceList* list = PG_FindChoiceList(pContext, STAMP_SET_FACE);
  const INT count = CTL_GetChoiceCount(list);
  if (count <= 0) return true;
  WCHAR face[LF_FACESIZE] = {};
  if (!DOCEV_ReadText(STAMP_SET_FACE, pSettings, pPrinter, face, LF_FACESIZE)) return true;
  for (INT i = 0; i < count; ++i) {
    LPCWSTR entry = CTL_GetChoiceText(list, i);
    if (entry != nullptr && lstrcmpW(entry, face) == 0) return true;
  }
  return false;
}

// The style check boxes' fonts go back to the dialog's own before the
// preview fonts are deleted, so no control is left drawing with a dead font.
void EditorDropPreviewFonts(HWND hDialog, SheetState* pState) {
  if (pState == nullptr) return;
  // A null answer means the dialog uses the system font, and WM_SETFONT accepts null with that
  // same meaning.
  HFONT own = reinterpret_cast<HFONT>(SendMessageW(hDialog, WM_GETFONT, 0, 0));
  for (INT i = 0; i < 2; ++i) {
    // Index 0 is the bold box and 1 the italic one. A handle is set to null once deleted, so a
    // second call does nothing. That is needed because OK sends PSN_KILLACTIVE and then PSN_APPLY,
    // and both lead here.
    if (pState->ahPreviewFonts[i] == nullptr) continue;
    SendDlgItemMessageW(hDialog, i == 0 ? STAMP_EDIT_BOLD : STAMP_EDIT_ITALIC, WM_SETFONT,
                        reinterpret_cast<WPARAM>(own), FALSE);
    DeleteObject(pState->ahPreviewFonts[i]);
    pState->ahPreviewFonts[i] = nullptr;
  }
}

// Controls beside the position buttons that follow the group's state: the
// group box and the labels of the four sides.
constexpr INT kEditorPositionFollowers[] = {STAMP_EDIT_POSITION_GROUP, STAMP_EDIT_POSITION_TOP,
                                            STAMP_EDIT_POSITION_BOTTOM, STAMP_EDIT_POSITION_LEFT,
                                            STAMP_EDIT_POSITION_RIGHT};

}  // namespace

// One description serves both text windows; code that must tell new from edit looks at nWindow.
// The item count is taken from the table, so rows can be added without touching this.
const WndInfo STAMP_TextEditorInfo = {kEditorTextItems,
                                      static_cast<WORD>(sizeof(kEditorTextItems) / sizeof(kEditorTextItems[0])),
                                      kEditorHelpTopic,
                                      kEditorTextHelp,
                                      nullptr,
                                      0};

const WndInfo STAMP_BitmapEditorInfo = {kEditorBitmapItems,
                                        static_cast<WORD>(sizeof(kEditorBitmapItems) / sizeof(kEditorBitmapItems[0])),
                                        kEditorBitmapHelpTopic,
                                        kEditorBitmapHelp,
                                        nullptr,
                                        0};

// Prepares the settings before the controls show them: title, built-in defaults for a new
// watermark, the starting name, and a face the dialog can offer. FALSE when the settings or work
// data cannot be reached or the starting name cannot be allocated; settings written up to then
// stay written.
BOOL STAMP_InitEditDialog(HWND hDialog, INT nWindow, ControlContext* pContext) {
  SheetState* state = PG_GetSheetState(hDialog);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (state == nullptr || !PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  ModelContext* model = PG_GetContextModel(pContext);
  WCHAR title[128] = {};
  UINT titleId = 0;  // the edited bitmap keeps its template's
  if (nWindow == STAMP_NEW_TEXT_WINDOW) titleId = kEditorIdsNewTitle;
  if (nWindow == STAMP_EDIT_TEXT_WINDOW) titleId = kEditorIdsEditTitle;
  if (nWindow == STAMP_NEW_BITMAP_WINDOW) titleId = kEditorIdsNewBitmapTitle;
  // The title changes only when the string loads; otherwise the template's caption stays.
  if (titleId != 0 && LoadStringW(UTIL_ResourceModule(), titleId, title, 128) > 0) SetWindowTextW(hDialog, title);
  if (nWindow == STAMP_NEW_TEXT_WINDOW || nWindow == STAMP_NEW_BITMAP_WINDOW)
    STAMP_ApplyToSettings(nullptr, hDialog, STAMP_APPLY_DEFAULTS, model, settings, printer);
  if (nWindow == STAMP_NEW_BITMAP_WINDOW) EditorPutText(STAMP_SET_TEXT, settings, printer, TEXT(""));
  // Read after the defaults were applied, because those write the name too. Read earlier, the
  // starting name would be the previous watermark's, and the automatic naming in STAMP_OnTextEdit
  // would take the name for the user's own.
  WCHAR name[STAMP_NAME_CHARS] = {};
  DOCEV_ReadText(STAMP_SET_NAME, settings, printer, name, STAMP_NAME_CHARS);
  StampWork work{};
  if (!STAMP_GetWork(state, &work)) return FALSE;
  // A name left from an earlier initialisation is released first. The work data is stored back
  // even if the new allocation fails, so the sheet state never keeps the released pointer.
  if (work.pszNewName != nullptr) GlobalFree(work.pszNewName);
  // Room for 33 * 2 = 66 characters, zero-filled. Copies into it, here and in STAMP_OnTextEdit,
  // are bounded by STAMP_NAME_CHARS and so use at most half.
  work.pszNewName = static_cast<LPWSTR>(GlobalAlloc(GPTR, STAMP_NAME_CHARS * 2 * sizeof(WCHAR)));
  if (work.pszNewName != nullptr) lstrcpynW(work.pszNewName, name, STAMP_NAME_CHARS);
  STAMP_PutWork(state, &work);
  // A face the dialog does not offer (a font gone from the system, a record
  // from another printer) is replaced by one it does.
  if (!EditorFaceListed(pContext, settings, printer)) {
    // The replaced font is written into the settings but not reported as changed, unlike in
    // EditorApplyFace. The id list is still ours to release.
    WORD* ids = nullptr;
    INT count = 0;
    if (PG_ApplyFontSelection(pContext, &ids, &count, settings, printer, PG_FONT_SELECTION_WATERMARK) &&
        ids != nullptr)
      GlobalFree(ids);
  }
  return work.pszNewName != nullptr;
}

// Initialises before passing the message on, so that handlers further along the chain already find
// the new watermark's settings. For page notifications the order is turned round: the fonts of the
// style boxes are set or dropped after the chain has done its part.
INT_PTR STAMP_OnEditDialogMessage(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND dialog = PG_GetContextWindow(pContext);
  if (dialog == nullptr) return 0;
  if (uMessage == WM_INITDIALOG) STAMP_InitEditDialog(dialog, pContext->nWindow, pContext);
  const INT_PTR answer = EditorRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // The style check boxes show their style in their own caption.
  if (GetDlgItem(dialog, STAMP_EDIT_BOLD) == nullptr) return answer;
  // From here on the work concerns the bold and italic boxes; a dialog without the bold box, such
  // as the bitmap editor, has already left. The fonts live from page activation until the page is
  // left, applied or reset.
  const UINT code = PG_NotifyCodeOf(uMessage, lParam);
  SheetState* state = PG_GetSheetState(dialog);
  if (code == static_cast<UINT>(PSN_SETACTIVE))
    CTL_SetPreviewFonts(dialog, state, STAMP_EDIT_BOLD, STAMP_EDIT_ITALIC);
  else if (code == static_cast<UINT>(PSN_KILLACTIVE) || code == static_cast<UINT>(PSN_APPLY) ||
           code == static_cast<UINT>(PSN_RESET))
    EditorDropPreviewFonts(dialog, state);
  return answer;
}

// Installed on the first position button for the whole group. At initialisation it pads the nine
// captions, which keeps them readable as window text though they are not seen. On later show
// messages it brings the group box and side labels into line with the first button.
INT_PTR STAMP_OnPositionButtons(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND dialog = PG_GetContextWindow(pContext);
  if (dialog == nullptr) return 0;
  if (uMessage == WM_INITDIALOG) {
    // The blanks push each button's own text out of sight: the group shows
    // the nine places as bare buttons.
    WCHAR text[STAMP_POSITION_BLANKS + 64] = {};
    for (INT id : kEditorPositionIds) {
      HWND button = GetDlgItem(dialog, id);
      if (button == nullptr) continue;
      for (INT i = 0; i < STAMP_POSITION_BLANKS; ++i) text[i] = u' ';
      // The caption is read in behind the blanks, cut to 63 characters, and brings its own
      // terminator, so nothing of a longer caption from the previous round remains.
      GetWindowTextW(button, text + STAMP_POSITION_BLANKS, 64);
      SetWindowTextW(button, text);
    }
  }
  const INT_PTR answer = EditorRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  DWORD permission = 0;
  // Looked up after the chain has run, since the engine's handler is what gives this button the
  // state copied below. A message without an item asks for id 0 and normally finds no control.
  HWND first = GetDlgItem(dialog, pItem != nullptr ? pItem->nControlId : 0);
  if (first != nullptr && PG_IsShowMessage(uMessage, lParam) && PG_GetContextPermission(pContext, &permission) &&
      permission != 0) {
    // The engine has just shown the buttons in their state: the controls
    // beside them are shown and enabled as the buttons are.
    const BOOL shown = (GetWindowLongPtrW(first, GWL_STYLE) & WS_VISIBLE) != 0;
    // Both values are the button's own state. IsWindowVisible would also be false while the dialog
    // around it is still hidden, and the labels would then be hidden for good measure at start-up.
    const BOOL enabled = IsWindowEnabled(first);
    for (INT id : kEditorPositionFollowers) {
      HWND follower = GetDlgItem(dialog, id);
      if (follower == nullptr) continue;
      ShowWindow(follower, shown ? SW_SHOW : SW_HIDE);
      EnableWindow(follower, enabled);
    }
  }
  return answer;
}

// The combo's own handler stores the new face first. Then the font settings that depend on it are
// derived, and they are reported together, so the size and style controls are refreshed in the
// same pass.
INT_PTR STAMP_OnFontFace(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND dialog = PG_GetContextWindow(pContext);
  if (dialog == nullptr) return 0;
  INT_PTR answer = 0;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (EditorComboAccepted(pContext, uMessage, wParam, lParam, pItem, pKindData, &answer, &settings, &printer))
    EditorApplyFace(pContext, settings, printer, pItem);
  return answer;
}

// In the new text window the name follows the text until the user gives a name of their own. When
// the text box loses the focus, the name box is compared with the last automatic name. With "A" in
// both and "Draft copy" typed as text, the name becomes "Draft copy", and so does the remembered
// name, so the next text is followed too. A name typed by hand breaks the match and is left alone.
INT_PTR STAMP_OnTextEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND dialog = PG_GetContextWindow(pContext);
  if (dialog == nullptr) return 0;
  const INT_PTR answer = EditorRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (uMessage != WM_COMMAND || HIWORD(wParam) != EN_KILLFOCUS || pContext->nWindow != STAMP_NEW_TEXT_WINDOW)
    return answer;
  LPCWSTR starting = EditorStartingName(dialog);
  // The default button replaces the text but keeps the name. If the name were taken from the text
  // on the way to that button, it would outlast the text it came from.
  if (starting == nullptr || GetFocus() == GetDlgItem(dialog, STAMP_EDIT_TEXT_DEFAULT)) return answer;
  // The name as the user sees it: a name typed but refused by a rule is
  // still the user's own.
  WCHAR name[STAMP_NAME_CHARS] = {};
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  GetDlgItemTextW(dialog, STAMP_EDIT_NAME, name, STAMP_NAME_CHARS);
  if (lstrcmpW(name, starting) != 0 || !PG_GetContextSettings(pContext, &settings, &printer)) return answer;
  // The text as the edit shows it: the edit has just committed it.
  WCHAR text[STAMP_TEXT_CHARS] = {};
  GetDlgItemTextW(dialog, STAMP_EDIT_TEXT_BOX, text, STAMP_TEXT_CHARS);
  // The text may be twice as long as a name, so it is cut to the name's 32 ANSI bytes first, and
  // then also held to the name field's characters.
  if (!PG_TruncateAnsiBytes(kEditorNameBytes, text)) return answer;
  text[STAMP_NAME_CHARS - 1] = 0;
  if (!EditorPutText(STAMP_SET_NAME, settings, printer, text)) return answer;
  // The automatic name counts as unchanged: it keeps following the text.
  StampWork work{};
  if (STAMP_GetWork(PG_GetSheetState(dialog), &work) && work.pszNewName != nullptr)
    lstrcpynW(work.pszNewName, text, STAMP_NAME_CHARS);
  // Marked so that the name box is refreshed with the new name; the setting alone would not change
  // what the user sees.
  EditorMarkChanged(pContext, STAMP_SET_NAME, pItem);
  return answer;
}

// Keeps the colour setting in step with the choice. The custom entry takes the remembered custom
// colour, and another choice takes its swatch colour. For a choice without a swatch the colour
// stays as it was.
INT_PTR STAMP_OnColourChoice(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND dialog = PG_GetContextWindow(pContext);
  if (dialog == nullptr) return 0;
  INT_PTR answer = 0;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!EditorComboAccepted(pContext, uMessage, wParam, lParam, pItem, pKindData, &answer, &settings, &printer))
    return answer;
  const DWORD choice = EditorGetNumber(STAMP_SET_COLOR_CHOICE, settings, printer);
  COLORREF colour = 0;
  if (choice == STAMP_CUSTOM_COLOUR_CHOICE)
    colour = static_cast<COLORREF>(EditorGetNumber(STAMP_SET_CUSTOM_COLOR, settings, printer));
  else if (!CTL_GetSwatchColor(choice, &colour, -1))
    return answer;
  if (EditorPutNumber(STAMP_SET_COLOR, settings, printer, colour)) EditorMarkChanged(pContext, STAMP_SET_COLOR, pItem);
  return answer;
}

// A click commits pending input, lets the user pick a colour and stores it both as the custom
// colour and as the colour in use. The first copy is what STAMP_OnColourChoice brings back when
// the custom entry is chosen again later.
INT_PTR STAMP_OnCustomColourButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND dialog = PG_GetContextWindow(pContext);
  if (dialog == nullptr) return 0;
  if (!EditorIsClick(uMessage, wParam)) return EditorRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // The other items validate and commit before the colour dialog opens, so half-typed input is
  // neither lost nor carried along unchecked. An objection ends the click. STAMP_OnSaveButton gets
  // this message as well, but saves only when the action under way is OK.
  if (EditorValidateItems(pContext) != 0) return 0;
  PG_RefreshWindowItems(pContext, nullptr);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer)) return 0;
  const COLORREF custom = static_cast<COLORREF>(EditorGetNumber(STAMP_SET_CUSTOM_COLOR, settings, printer));
  // ChooseColorW requires an array of exactly sixteen colours and may write to it. The array is
  // local, so slots the user fills in the dialog last just for this call; rgbResult alone is kept.
  COLORREF slots[16];
  slots[0] = custom;
  for (INT i = 1; i < 16; ++i) slots[i] = kEditorCustomSlotColour;
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof(choose);
  choose.hwndOwner = dialog;
  choose.rgbResult = custom;
  choose.lpCustColors = slots;
  choose.Flags = CC_FULLOPEN | CC_RGBINIT;
  // False for Cancel as well as for a failure; in both cases no colour setting has been touched
  // yet.
  if (!ChooseColorW(&choose)) return 0;
  if (EditorPutNumber(STAMP_SET_CUSTOM_COLOR, settings, printer, choose.rgbResult) &&
      EditorPutNumber(STAMP_SET_COLOR, settings, printer, choose.rgbResult))
    EditorMarkChanged(pContext, STAMP_SET_COLOR, pItem);
  return 0;
}

// Puts the built-in stamp over the current settings while keeping what identifies the watermark:
// its name and, for a bitmap, its path. Those are read before the defaults are applied and written
// back afterwards, because applying overwrites all the stamp's fields.
INT_PTR STAMP_OnDefaultButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND dialog = PG_GetContextWindow(pContext);
  if (dialog == nullptr) return 0;
  if (!EditorIsClick(uMessage, wParam)) return EditorRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  WCHAR name[STAMP_NAME_CHARS] = {};
  if (!PG_GetContextSettings(pContext, &settings, &printer) || !EditorReadName(pContext, name)) return 0;
  WCHAR path[STAMP_PATH_CHARS] = {};
  const bool bitmap = EditorIsBitmap(pContext->nWindow);
  if (bitmap) DOCEV_ReadText(STAMP_SET_BITMAP_PATH, settings, printer, path, STAMP_PATH_CHARS);
  // A new text watermark asks for the defaults without a name, the same call that
  // STAMP_InitEditDialog makes, so the button returns it to its opening state. The other windows
  // ask for the built-in stamp of their current name.
  const BOOL nameless = pContext->nWindow == STAMP_NEW_TEXT_WINDOW;
  STAMP_ApplyToSettings(nameless ? nullptr : name, dialog, STAMP_APPLY_DEFAULTS, PG_GetContextModel(pContext),
                        settings, printer);
  EditorPutText(STAMP_SET_NAME, settings, printer, name);
  if (bitmap) {
    EditorPutText(STAMP_SET_TEXT, settings, printer, TEXT(""));
    EditorPutText(STAMP_SET_BITMAP_PATH, settings, printer, path);
  }
  // Almost any control can be affected, so all watermark settings are marked rather than single
  // ids.
  if (STAMP_MarkWatermarkChanged(pContext)) EditorReportChanged(pContext, pItem);
  return 0;
}

// Saving is tied to the validation pass of OK and not to the click, since an answer of 1 there
// keeps the dialog open. The test of the action matters: other code, such as the custom colour
// button, also sends the validation message, and that must not write a stamp.
INT_PTR STAMP_OnSaveButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND dialog = PG_GetContextWindow(pContext);
  if (dialog == nullptr) return 0;
  // The OK action validates every item in table order; this one comes after
  // the edits have committed, so the settings hold what the user typed.
  if (uMessage == PG_MSG_VALIDATE && PG_GetContextAction(pContext) == PG_ACTION_OK) {
    const INT kind = EditorIsBitmap(pContext->nWindow) ? kEditorCheckBitmap : kEditorCheckText;
    return EditorSaveStamp(pContext, dialog, kind) == EditorSave::Stay ? 1 : 0;
  }
  return EditorRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// Runs for a new bitmap alone and replaces the name and path that the defaults brought, since a
// built-in name would not suit a picture the user has yet to choose.
INT_PTR STAMP_InitNewBitmapDialog(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND dialog = PG_GetContextWindow(pContext);
  if (dialog == nullptr) return 0;
  const INT_PTR answer = EditorRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (uMessage != WM_INITDIALOG || pContext->nWindow != STAMP_NEW_BITMAP_WINDOW ||
      !PG_GetContextSettings(pContext, &settings, &printer))
    return answer;
  WCHAR name[STAMP_NAME_CHARS] = {};
  LoadStringW(UTIL_ResourceModule(), kEditorIdsNewBitmapName, name, STAMP_NAME_CHARS);
  EditorPutText(STAMP_SET_NAME, settings, printer, name);
  EditorPutText(STAMP_SET_BITMAP_PATH, settings, printer, TEXT(""));
  EditorPutText(STAMP_SET_TEXT, settings, printer, TEXT(""));
  // The settings above are written without being marked as changed, so the name box is given its
  // text directly.
  SetDlgItemTextW(dialog, STAMP_BITMAP_NAME, name);
  return answer;
}

namespace {

// The path box while it is being given the setting's text: its EN_CHANGE
// is no typing.
HWND g_hPathShowing = nullptr;

// UpdateWindow makes the preview paint at once instead of when the message queue next runs empty.
void EditorRepaintPreview(HWND hDialog) {
  HWND preview = GetDlgItem(hDialog, STAMP_BITMAP_PREVIEW);
  if (preview == nullptr) return;
  InvalidateRect(preview, nullptr, TRUE);
  UpdateWindow(preview);
}

// A path the settings can keep: ANSI without replacement, at most 260 bytes.
bool EditorPathFits(LPCWSTR pszPath) {
  // Strict conversion fails for a character the ANSI code page lacks, and such a path is refused
  // however short it is. The limit counts bytes, so a path of 140 double-byte characters (280
  // bytes) does not fit. The buffer is released whether or not the conversion succeeded.
  LPSTR ansi = nullptr;
  INT bytes = 0;
  const bool fits = PG_WideToAnsiStrict(pszPath, &ansi, &bytes) && bytes <= STAMP_PATH_BYTES;
  if (ansi != nullptr) GlobalFree(ansi);
  return fits;
}

void EditorShowPath(HWND hDialog, LPCWSTR pszPath) {
  HWND box = GetDlgItem(hDialog, STAMP_BITMAP_PATH);
  if (box == nullptr) return;
  // SetWindowTextW sends EN_CHANGE before it returns, so the mark has to be set just for the
  // length of the call. Without it STAMP_OnBitmapPathEdit would treat the text as typed, and
  // restoring a refused path could set off another round.
  g_hPathShowing = box;
  SetWindowTextW(box, pszPath);
  g_hPathShowing = nullptr;
}

}  // namespace

// Handles the path box in three situations. On show messages the setting fills the box; on typing,
// an acceptable path goes into the setting and a refused one is undone; on leaving or validation
// the path is committed, marked as changed and drawn in the preview. While typing, nothing is
// marked and the preview is not redrawn.
INT_PTR STAMP_OnBitmapPathEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND dialog = PG_GetContextWindow(pContext);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (dialog == nullptr || !PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return 0;
  const INT_PTR answer = EditorRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND box = GetDlgItem(dialog, STAMP_BITMAP_PATH);
  if (box == nullptr) return answer;
  WCHAR path[STAMP_PATH_CHARS] = {};
  if (PG_IsShowMessage(uMessage, lParam)) {
    DOCEV_ReadText(STAMP_SET_BITMAP_PATH, settings, printer, path, STAMP_PATH_CHARS);
    EditorShowPath(dialog, path);
    return answer;
  }
  const UINT code = PG_NotifyCodeOf(uMessage, lParam);
  const bool command = uMessage == WM_COMMAND && LOWORD(wParam) == STAMP_BITMAP_PATH;
  if (command && HIWORD(wParam) == EN_CHANGE) {
    if (box == g_hPathShowing) return answer;
    // The whole content is read, however long, because a long pasted path must be measured in
    // full. Cut to the field first, it would seem to fit and be stored as a different path.
    const INT length = GetWindowTextLengthW(box);
    auto* typed = static_cast<LPWSTR>(GlobalAlloc(GPTR, (length + 1) * sizeof(WCHAR)));
    if (typed == nullptr) return answer;
    GetWindowTextW(box, typed, length + 1);
    if (EditorPathFits(typed)) {
      // The setting keeps what the box may show; the next refused change
      // goes back to it.
      EditorPutText(STAMP_SET_BITMAP_PATH, settings, printer, typed);
    } else {
      DOCEV_ReadText(STAMP_SET_BITMAP_PATH, settings, printer, path, STAMP_PATH_CHARS);
      EditorShowPath(dialog, path);
      // Setting the text moves the caret to the start. A position at or beyond the last character
      // puts it at the end, where typing goes on.
      SendMessageW(box, EM_SETSEL, STAMP_PATH_BYTES, STAMP_PATH_BYTES);
    }
    GlobalFree(typed);
    return answer;
  }
  // Losing the focus, leaving the page and validation all commit the path. Under Cancel the final
  // commit is skipped, so neither the change report nor the repaint takes place.
  const bool leaving = (command && HIWORD(wParam) == EN_KILLFOCUS) || code == static_cast<UINT>(PSN_KILLACTIVE) ||
                       uMessage == PG_MSG_VALIDATE;
  if (!leaving || PG_GetContextAction(pContext) == PG_ACTION_CANCEL) return answer;
  // The cut to 260 characters is a bound for the buffer; typing beyond the limit has already been
  // undone by the EN_CHANGE branch.
  GetWindowTextW(box, path, STAMP_PATH_CHARS);
  if (EditorPutText(STAMP_SET_BITMAP_PATH, settings, printer, path)) EditorMarkChanged(pContext, STAMP_SET_BITMAP_PATH, pItem);
  EditorRepaintPreview(dialog);
  return answer;
}

// Lets the user pick a bitmap and repeats the dialog until the path fits the setting or the user
// gives up. The preview is repainted on the way out even when nothing was chosen.
INT_PTR STAMP_OnBrowseBitmap(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND dialog = PG_GetContextWindow(pContext);
  if (dialog == nullptr) return 0;
  if (!EditorIsClick(uMessage, wParam)) return EditorRunNext(pContext, uMessage, wParam, lParam, pItem, pKindData);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) {
    MessageBoxW(dialog, TEXT("Error"), TEXT("Message"), MB_OK);
    EditorRepaintPreview(dialog);
    return 0;
  }
  // The filter is a list of strings closed by an empty one: the explicit zero at the end and the
  // literal's own terminator make up that ending.
  static const WCHAR kFilter[] = TEXT("Bitmap File (*.Bmp)\0*.bmp\0");
  // Must start empty, because GetOpenFileNameW takes what it finds here as the initial file name.
  WCHAR file[STAMP_BROWSE_CHARS] = {};
  OPENFILENAMEW open{};
  open.lStructSize = sizeof(open);
  open.hwndOwner = dialog;
  open.lpstrFilter = kFilter;
  open.nFilterIndex = 1;
  open.lpstrFile = file;
  open.nMaxFile = STAMP_BROWSE_CHARS;
  open.lpstrInitialDir = TEXT("C:");
  // Added when the user types a name without an extension, so "logo" is looked for as "logo.bmp".
  open.lpstrDefExt = TEXT("bmp");
  open.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOREADONLYRETURN | OFN_NONETWORKBUTTON;
  while (GetOpenFileNameW(&open)) {
    if (EditorPathFits(file)) {
      // Box and change report follow only a successful write, so the box does not show a path the
      // settings lack. EditorShowPath keeps the box's EN_CHANGE from storing the same path again.
      if (EditorPutText(STAMP_SET_BITMAP_PATH, settings, printer, file)) {
        EditorShowPath(dialog, file);
        EditorMarkChanged(pContext, STAMP_SET_BITMAP_PATH, pItem);
      }
      break;
    }
    // A message that cannot be shown ends the search.
    if (PG_ShowResourceMessage(dialog, kEditorIdsBadBitmapCaption, nullptr, MB_ICONWARNING | MB_OK,
                               kEditorIdsBadBitmap, nullptr) == 0)
      break;
    // Clears the refused path, so the dialog opens again with an empty file name.
    file[0] = 0;
  }
  EditorRepaintPreview(dialog);
  return 0;
}
