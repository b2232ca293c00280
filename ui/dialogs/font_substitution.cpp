// The font substitution dialog: the faces, the printer fonts, the table the
// user edits and the printer data it is stored in.
#include "dialogs/font_substitution.h"

#include <winspool.h>

#include <cstring>

#include "illustrations/picture_engine.h"
#include "model_db/model_db.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "page_engine/window_lifecycle.h"
#include "page_engine/item_routing.h"
#include "page_engine/read_only_items.h"
#include "stores/font_substitution.h"
#include "utilities.h"
#include "watermarks/watermark_preview.h"

namespace {

// Lets the user assign printer fonts to the installed font faces and stores the result with the
// printer. Initialisation loads the faces, the printer's substitution table and the model's
// printer font names into one work record, whose pointer lives in the sheet state. The combo is
// filled before the list, because the list rows take their printer font text from it. An edit
// first changes the face's font number and then rebuilds its table entry and row; the printer is
// written only by OK. OK, Cancel and window destruction each free the record, and freeing clears
// the pointer so that a later call does nothing.
constexpr INT kFontTableWindow = 23;
constexpr DWORD kFontTableHelpTopic = 4150;
// The work record's pointer follows the illustration and watermark preview
// fields in the sheet's handler work bytes.
constexpr SIZE_T kFontWorkOffset = ILL_WORK_OFFSET + sizeof(IllustrationWork) + sizeof(StampWork);
// The pointer must end before the last two HFONT-sized places of the work bytes. A larger
// illustration or watermark record moves it up and can break this.
static_assert(kFontWorkOffset + sizeof(FontSubstWork*) <= PG_HANDLER_WORK_BYTES - 2 * sizeof(HFONT));

// Combo 1268's text of "no substitution" and of any entry.
constexpr INT kComboTextChars = 257;
// A row: the face, a tab and the printer font.
constexpr INT kRowChars = LF_FULLFACESIZE + 1 + kComboTextChars;

// The list and the buttons serve a user without change permission too;
// the combo and restore defaults are for users who may change the sheet.

constexpr CtrlInfo kFontTableItems[] = {
    PG_ReadOnlyItem(FSUB_FACE_LIST, &PG_FontFaceListHandler),
    PG_UnboundItem(FSUB_PRINTER_FONT_COMBO, PG_KIND_NONE, &PG_PrinterFontComboHandler, nullptr),
    PG_ReadOnlyItem(FSUB_OK_BUTTON, &PG_FontTableOk),
    PG_ReadOnlyItem(FSUB_CANCEL_BUTTON, &PG_FontTableCancel),
    PG_UnboundItem(FSUB_DEFAULTS_BUTTON, PG_KIND_NONE, &PG_FontTableDefaults, nullptr),
};

// Slot 0 is WM_COMMAND, 1 WM_INITDIALOG and 20 WM_DESTROY in the engine's table.
constexpr WindowCallback kFontTableCallbacks[] = {
    {0, &PG_FontTableCommand}, {1, &PG_FontTableInit}, {20, &PG_FontTableDestroy}};

// Stores the pointer, not the record. It is copied bytewise because this offset in a byte array
// need not be aligned for a pointer.
void PutWork(SheetState* pState, FontSubstWork* pWork) {
  std::memcpy(pState->abHandlerWork + kFontWorkOffset, &pWork, sizeof(pWork));
}

BOOL Editable(HWND hWindow) {
  const SheetState* state = PG_GetSheetState(hWindow);
  return state != nullptr && state->dwPermission != 0;
}

// The printer font of face position `face`, or -1.
INT FaceFont(const FontSubstWork* pWork, INT nFace) {
  // A font number of 0 means no substitution and n means paszPrinterFonts[n - 1]. The bound also
  // keeps pnFaceFonts from being read while it is null for an empty face list, and the negative
  // test catches the LB_ERR a list box returns for a bad row.
  if (pWork == nullptr || nFace < 0 || static_cast<DWORD>(nFace) >= pWork->faces.dwCount) return -1;
  return pWork->pnFaceFonts[nFace];
}

// Expects a work record that is not null; the caller makes sure of that by asking FaceFont first.
// A position past the end of the list gives null.
WatermarkFontNode* FaceNode(const FontSubstWork* pWork, INT nFace) {
  WatermarkFontNode* node = pWork->faces.pHead;
  for (INT i = 0; node != nullptr && i < nFace; ++i) node = node->pNext;
  return node;
}

// "face\tprinter font" with the combo's text of the face's printer font.
void RowText(HWND hWindow, LPCWSTR pszFace, INT nFont, LPWSTR pszRow) {
  WCHAR font[kComboTextChars] = {};
  HWND combo = GetDlgItem(hWindow, FSUB_PRINTER_FONT_COMBO);
  // The length excludes the terminator, so 256 characters are the most that fit. A longer text or
  // CB_ERR leaves the font part of the row empty.
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(nFont), 0);
  if (length >= 0 && length < kComboTextChars)
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(nFont), reinterpret_cast<LPARAM>(font));
  // The parts fill the row buffer exactly at their longest: 64 characters of face, a tab, 256 of
  // font text and the terminator make 322, which is kRowChars. The unbounded lstrcatW calls below
  // depend on this.
  lstrcpynW(pszRow, pszFace, LF_FULLFACESIZE + 1);
  lstrcatW(pszRow, TEXT("\t"));
  lstrcatW(pszRow, font);
}

// The model's printer font names, one per printer-font record.
BOOL LoadPrinterFonts(const ModelContext* pModel, FontSubstWork* pWork) {
  // Goes over the records twice, first to count them and then to copy their names into an array of
  // that size. A failure may leave the work record partly filled; PG_LoadFontTables then frees it.
  if (pModel == nullptr || pModel->main == nullptr) return FALSE;
  WORD count = 0;
  // Record indexes start at 1. The test for 0 ends the loop when the WORD wraps after 65535, so
  // count cannot overflow.
  for (WORD index = 1; index != 0; ++index) {
    ModelRecord* record = nullptr;
    const WORD status =
        DDD_ReadRecordByIndex(FALSE, pModel->main, pModel->companion, DDD_REC_DEVICE_FONT, index, &record);
    if (status == DDD_NOT_FOUND) break;
    if (status != DDD_OK) return FALSE;
    DDD_ReleaseRecord(record);
    ++count;
  }
  pWork->cPrinterFonts = count;
  // A model without printer fonts is no failure: the array stays null and the combo offers only
  // "no substitution".
  if (count == 0) return TRUE;
  pWork->paszPrinterFonts = static_cast<WCHAR(*)[FSUB_PRINTER_FONT_CHARS]>(
      GlobalAlloc(GPTR, static_cast<SIZE_T>(count) * sizeof(WCHAR[FSUB_PRINTER_FONT_CHARS])));
  if (pWork->paszPrinterFonts == nullptr) return FALSE;
  for (WORD i = 0; i < count; ++i) {
    ModelRecord* record = nullptr;
    if (DDD_ReadRecordByIndex(FALSE, pModel->main, pModel->companion, DDD_REC_DEVICE_FONT,
                              static_cast<WORD>(i + 1), &record) != DDD_OK)
      return FALSE;
    // The name is copied before its record is released. The null test waits until after the
    // release so that the failing exit does not leave the record held.
    LPCWSTR name = DDD_GetRecordName(record);
    if (name != nullptr) lstrcpynW(pWork->paszPrinterFonts[i], name, FSUB_PRINTER_FONT_CHARS);
    DDD_ReleaseRecord(record);
    if (name == nullptr) return FALSE;
  }
  return TRUE;
}

// Writes the table to the printer opened with full access; FALSE when the
// printer cannot be opened that way or the write fails.
BOOL StoreTable(const SheetState* pState, LPCWSTR pszTable) {
  // Uses a handle of its own for the write, separate from the sheet's printer handle, and closes
  // it whether or not the write succeeded.
  HANDLE printer = PG_OpenPrinterWithAllAccess(pState->hPrinter);
  if (printer == nullptr) return FALSE;
  const BOOL stored = PRND_WriteFontSubstitutionTable(printer, pszTable);
  ClosePrinter(printer);
  return stored;
}

}  // namespace

const WndInfo FSUB_WindowInfo = {kFontTableItems,
                                 static_cast<WORD>(sizeof(kFontTableItems) / sizeof(kFontTableItems[0])),
                                 kFontTableHelpTopic,
                                 nullptr,
                                 nullptr,
                                 0};
// The record leaves its window number unset; PG_Window23Proc passes the number 23 to the
// dispatcher itself.
const WindowRecord FSUB_WindowRecord = {FSUB_TEMPLATE, &PG_Window23Proc, PG_RECORD_NUMBER_UNSET, PG_NONE, 0, nullptr,
                                        0};

INT_PTR CALLBACK PG_Window23Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kFontTableWindow, PG_TYPE_DIALOG, kFontTableCallbacks,
                            static_cast<INT>(sizeof(kFontTableCallbacks) / sizeof(kFontTableCallbacks[0])));
}

// The record stays owned by the sheet state. Callers must not use the pointer after
// PG_FreeFontTables, which destroys the record and sets the stored pointer to null.
FontSubstWork* PG_GetFontSubstWork(const SheetState* pState) {
  if (pState == nullptr) return nullptr;
  FontSubstWork* work = nullptr;
  std::memcpy(&work, pState->abHandlerWork + kFontWorkOffset, sizeof(work));
  return work;
}

// Copes with a partly loaded record by testing each block before freeing it. Clearing the stored
// pointer at the end makes repeated calls harmless, which matters because OK and Cancel free the
// record before WM_DESTROY asks for it again.
void PG_FreeFontTables(SheetState* pState) {
  FontSubstWork* work = PG_GetFontSubstWork(pState);
  if (work == nullptr) return;
  USTORE_FreeFontList(&work->faces);
  if (work->pnFaceFonts != nullptr) GlobalFree(work->pnFaceFonts);
  if (work->pszTable != nullptr) GlobalFree(work->pszTable);
  if (work->paszPrinterFonts != nullptr) GlobalFree(work->paszPrinterFonts);
  GlobalFree(work);
  PutWork(pState, nullptr);
}

BOOL PG_LoadFontTables(HWND hWindow, SheetState* pState) {
  if (pState == nullptr) return FALSE;
  // A record left from an earlier load would be lost when the new pointer overwrites it.
  PG_FreeFontTables(pState);
  auto* work = static_cast<FontSubstWork*>(GlobalAlloc(GPTR, sizeof(FontSubstWork)));
  if (work == nullptr) return FALSE;
  // Stored before anything is loaded, so that a failure at any later step can be undone by one
  // PG_FreeFontTables call.
  PutWork(pState, work);
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  BOOL loaded = dc != nullptr;
  if (loaded) {
    // The device context is only lent to the enumeration through the face list. It is taken out
    // again before the release so that no stale handle remains in the record.
    work->faces.hdc = dc;
    loaded = EnumFontFamiliesW(dc, nullptr, USTORE_FontFamilyEnumProc, reinterpret_cast<LPARAM>(&work->faces)) != 0 &&
             !work->faces.fFailed;
    work->faces.hdc = nullptr;
    ReleaseDC(desktop, dc);
  }
  if (loaded && work->faces.dwCount != 0) {
    // GPTR zeroes the array, so the faces start as "no substitution" until
    // PG_MapFacesToPrinterFonts runs. With no faces nothing is allocated and the load still
    // succeeds.
    work->pnFaceFonts = static_cast<INT*>(GlobalAlloc(GPTR, work->faces.dwCount * sizeof(INT)));
    loaded = work->pnFaceFonts != nullptr;
  }
  if (loaded) {
    work->pszTable = PRND_GetFontSubstitutionTable(pState->hPrinter);
    loaded = work->pszTable != nullptr && LoadPrinterFonts(pState->pModelContext, work);
  }
  (void)hWindow;
  if (!loaded) PG_FreeFontTables(pState);
  return loaded;
}

// Derives the font numbers from the table text and leaves that text alone. A face whose substitute
// is not among the printer fonts is shown without substitution, yet its entry stays in the table
// until its row is edited or the defaults replace the table.
void PG_MapFacesToPrinterFonts(FontSubstWork* pWork) {
  if (pWork == nullptr) return;
  INT face = 0;
  for (WatermarkFontNode* node = pWork->faces.pHead; node != nullptr; node = node->pNext, ++face) {
    LPCWSTR substitute = UTIL_FindFontSubstitute(pWork->pszTable, node->pszFace);
    INT font = 0;
    // The first match ends the search and its position is stored plus one: a match at i = 2 gives
    // 3, the combo entry of that font. lstrcmpW distinguishes upper and lower case.
    for (WORD i = 0; substitute != nullptr && i < pWork->cPrinterFonts && font == 0; ++i)
      if (lstrcmpW(pWork->paszPrinterFonts[i], substitute) == 0) font = i + 1;
    pWork->pnFaceFonts[face] = font;
  }
}

// Adds "no substitution" as entry 0 and printer font i as entry i + 1, which makes combo positions
// equal to the numbers in pnFaceFonts. That holds only while the combo keeps the order of
// insertion; a sorting style would break it. The mapping at the end must run before the list is
// filled.
void PG_FillPrinterFontCombo(HWND hWindow, FontSubstWork* pWork) {
  HWND combo = GetDlgItem(hWindow, FSUB_PRINTER_FONT_COMBO);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  WCHAR none[kComboTextChars] = {};
  LoadStringW(UTIL_ResourceModule(), FSUB_IDS_NO_SUBSTITUTE, none, kComboTextChars - 1);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none));
  for (WORD i = 0; pWork != nullptr && i < pWork->cPrinterFonts; ++i)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pWork->paszPrinterFonts[i]));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  PG_MapFacesToPrinterFonts(pWork);
}

void PG_FillFaceList(HWND hWindow, FontSubstWork* pWork) {
  HWND list = GetDlgItem(hWindow, FSUB_FACE_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  INT stop = FSUB_TAB_STOP;
  SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  INT face = 0;
  for (WatermarkFontNode* node = pWork != nullptr ? pWork->faces.pHead : nullptr; node != nullptr;
       node = node->pNext, ++face) {
    WCHAR row[kRowChars] = {};
    RowText(hWindow, node->pszFace, pWork->pnFaceFonts[face], row);
    // A sorting list box may place the row anywhere, so the face position is kept as item data and
    // the other methods find the face through it, not through the row number.
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), face);
  }
  SendMessageW(list, LB_SETCURSEL, 0, 0);
}

void PG_SelectFaceRow(HWND hWindow, INT nRow, BOOL fEditable) {
  HWND list = GetDlgItem(hWindow, FSUB_FACE_LIST);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(nRow), 0);
  // For a row that does not exist, such as row 0 of an empty list, this is LB_ERR; FaceFont then
  // answers -1 and the combo keeps its selection. Setting a selection by message sends no
  // selection change notice, so the handlers are not entered from here.
  const INT face = static_cast<INT>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(nRow), 0));
  const INT font = FaceFont(PG_GetFontSubstWork(PG_GetSheetState(hWindow)), face);
  HWND combo = GetDlgItem(hWindow, FSUB_PRINTER_FONT_COMBO);
  if (font >= 0) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(font), 0);
  EnableWindow(combo, fEditable);
}

// Expects the caller to have put the new number into pnFaceFonts already. FALSE means the table
// and the row are unchanged, and the caller then puts the old number back.
BOOL PG_UpdateFaceRow(HWND hWindow, FontSubstWork* pWork, INT nRow, BOOL fEditable) {
  HWND list = GetDlgItem(hWindow, FSUB_FACE_LIST);
  const INT face = static_cast<INT>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(nRow), 0));
  const INT font = FaceFont(pWork, face);
  WatermarkFontNode* node = font >= 0 ? FaceNode(pWork, face) : nullptr;
  if (node == nullptr) return FALSE;
  // Number 0 passes a null substitute; number 3 passes paszPrinterFonts[2].
  LPCWSTR substitute = font == 0 ? nullptr : pWork->paszPrinterFonts[font - 1];
  LPWSTR table = UTIL_SetFontSubstitute(pWork->pszTable, node->pszFace, substitute);
  if (table == nullptr) return FALSE;
  // The old table is given up only once the new one exists, so a failed rebuild leaves the record
  // usable.
  GlobalFree(pWork->pszTable);
  pWork->pszTable = table;
  WCHAR row[kRowChars] = {};
  RowText(hWindow, node->pszFace, font, row);
  // A list box cannot change a row's text in place. LB_INSERTSTRING puts the row back at the same
  // position without sorting, but the item data and the selection went with the deleted row and
  // have to be set again.
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(nRow), 0);
  SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(row));
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(nRow), face);
  PG_SelectFaceRow(hWindow, nRow, fEditable);
  return TRUE;
}

INT_PTR PG_FontTableInit(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall) {
  // The creation parameter is stored in DWLP_USER before the sheet state is asked for.
  SetWindowLongPtrW(hWindow, DWLP_USER, lParam);
  SheetState* state = PG_GetSheetState(hWindow);
  if (!PG_LoadFontTables(hWindow, state)) {
    // Nothing to show: the dialog closes as if cancelled.
    EndDialog(hWindow, IDCANCEL);
    return 0;
  }
  FontSubstWork* work = PG_GetFontSubstWork(state);
  // This order is required: filling the combo also computes the font numbers, and the list needs
  // both those numbers and the combo's texts.
  PG_FillPrinterFontCombo(hWindow, work);
  PG_FillFaceList(hWindow, work);
  const INT_PTR answer = PG_OnDialogInit(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  // Runs after the engine's initialisation so that the combo's enabled state set here is the last
  // word.
  PG_SelectFaceRow(hWindow, 0, Editable(hWindow));
  return answer;
}

INT_PTR PG_FontTableCommand(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                            PgCallRecord* pCall) {
  // Escape and the close box arrive as IDCANCEL too. The tables go first and the engine then
  // handles the command; a cancel handler called after this finds no record and frees nothing.
  if (LOWORD(wParam) == IDCANCEL) PG_FreeFontTables(PG_GetSheetState(hWindow));
  return PG_OnControlMessage(hWindow, uMessage, wParam, lParam, nWindow, pCall);
}

INT_PTR PG_FontTableDestroy(HWND hWindow, UINT, WPARAM, LPARAM, INT, PgCallRecord*) {
  // Catches a window destroyed without passing through OK or Cancel; after either of them the
  // pointer is already null.
  PG_FreeFontTables(PG_GetSheetState(hWindow));
  return 0;
}

INT_PTR PG_FontFaceListHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                               LPCVOID) {
  if (uMessage != WM_COMMAND) return 0;
  HWND window = PG_GetContextWindow(pContext);
  const INT row = static_cast<INT>(SendDlgItemMessageW(window, FSUB_FACE_LIST, LB_GETCURSEL, 0, 0));
  const BOOL editable = Editable(window);
  switch (HIWORD(wParam)) {
    // A user without change permission can still move through the rows; the combo follows the
    // selection but stays disabled.
    case LBN_SELCHANGE:
      if (row >= 0) PG_SelectFaceRow(window, row, editable);
      return 0;
    case LBN_DBLCLK: {
      FontSubstWork* work = PG_GetFontSubstWork(PG_GetSheetState(window));
      if (!editable || row < 0 || work == nullptr) return 0;
      const INT face = static_cast<INT>(SendDlgItemMessageW(window, FSUB_FACE_LIST, LB_GETITEMDATA, row, 0));
      const INT font = FaceFont(work, face);
      if (font < 0) return 0;
      const INT before = font;
      // A double click steps to the next printer font and wraps around: with three fonts the
      // number goes 0, 1, 2, 3 and back to 0. It is stored first because PG_UpdateFaceRow reads it
      // from the array, and is restored if that fails.
      work->pnFaceFonts[face] = font >= work->cPrinterFonts ? 0 : font + 1;
      if (!PG_UpdateFaceRow(window, work, row, editable)) work->pnFaceFonts[face] = before;
      return 0;
    }
    default:
      return 0;
  }
}

INT_PTR PG_PrinterFontComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                                   LPCVOID) {
  if (uMessage != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE) return 0;
  HWND window = PG_GetContextWindow(pContext);
  FontSubstWork* work = PG_GetFontSubstWork(PG_GetSheetState(window));
  const BOOL editable = Editable(window);
  const INT row = static_cast<INT>(SendDlgItemMessageW(window, FSUB_FACE_LIST, LB_GETCURSEL, 0, 0));
  const INT font = static_cast<INT>(SendDlgItemMessageW(window, FSUB_PRINTER_FONT_COMBO, CB_GETCURSEL, 0, 0));
  // A font equal to cPrinterFonts is valid, since entry 0 is "no substitution" and the last
  // printer font sits at that position.
  if (!editable || work == nullptr || row < 0 || font < 0 || font > work->cPrinterFonts) return 0;
  const INT face = static_cast<INT>(SendDlgItemMessageW(window, FSUB_FACE_LIST, LB_GETITEMDATA, row, 0));
  // Serves as the bounds check for the write below as well as the value to restore: -1 means the
  // row has no valid face.
  const INT before = FaceFont(work, face);
  if (before < 0) return 0;
  work->pnFaceFonts[face] = font;
  if (!PG_UpdateFaceRow(window, work, row, editable)) work->pnFaceFonts[face] = before;
  return 0;
}

INT_PTR PG_FontTableOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*, LPCVOID) {
  if (!PG_IsButtonClick(uMessage, wParam)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  FontSubstWork* work = PG_GetFontSubstWork(state);
  if (work == nullptr) return 0;
  // Writes the whole table text as edited. The record is freed only after a successful write, so a
  // failure leaves the edits in place.
  if (!StoreTable(state, work->pszTable)) {
    // Nothing is lost: the dialog stays open to try again or cancel.
    PG_ShowResourceMessage(window, FSUB_IDS_SAVE_FAILED_CAPTION, nullptr, MB_OK | MB_ICONWARNING,
                           FSUB_IDS_SAVE_FAILED, nullptr);
    return 0;
  }
  PG_FreeFontTables(state);
  EndDialog(window, LOWORD(wParam));
  return 0;
}

INT_PTR PG_FontTableCancel(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                           LPCVOID) {
  if (!PG_IsButtonClick(uMessage, wParam)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  // The edits exist only in the work record, so dropping it leaves the printer's table as it was.
  PG_FreeFontTables(PG_GetSheetState(window));
  EndDialog(window, LOWORD(wParam));
  return 0;
}

INT_PTR PG_FontTableDefaults(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                             LPCVOID) {
  if (!PG_IsButtonClick(uMessage, wParam)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  FontSubstWork* work = PG_GetFontSubstWork(state);
  if (work == nullptr || !Editable(window)) return 0;
  SetFocus(GetDlgItem(window, FSUB_DEFAULTS_BUTTON));
  // Takes the new table from the model and replaces the old one only if it could be built. The
  // printer is not touched until OK.
  LPWSTR table = DDD_BuildFontSubstitutionTable(state->pModelContext);
  if (table == nullptr) return 0;
  GlobalFree(work->pszTable);
  work->pszTable = table;
  // The font numbers still belong to the old table, so they are mapped again before the rows are
  // drawn from them. The combo is not refilled, as the printer fonts have not changed.
  PG_MapFacesToPrinterFonts(work);
  PG_FillFaceList(window, work);
  // TRUE is correct here because users who may not edit have already returned above.
  PG_SelectFaceRow(window, 0, TRUE);
  return 0;
}
