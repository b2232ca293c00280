// The favourites manage dialog: its item table, the list of ManageEntry
// lines with the details tree of the selected one, the name and comment
// fields, moving and deleting lines, and the OK and Cancel that store the
// order and keep the main page's selected favourite in step.
#include "favorites/manage_dialog.h"

#include <commctrl.h>
#include <prsht.h>

#include <vector>

#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "favorites/details_tree.h"
#include "favorites/favorites.h"
#include "favorites/favorites_file.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "page_engine/button_actions.h"
#include "page_engine/change_messages.h"
#include "page_engine/edit_box.h"
#include "page_engine/file_helpers.h"
#include "page_engine/item_routing.h"
#include "page_engine/item_state.h"
#include "page_engine/keyed_list.h"
#include "page_engine/list_box.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/read_only_items.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_rules.h"
#include "page_engine/text_services.h"
#include "page_parts/label_helpers.h"
#include "resource_ids.h"
#include "settings_ids.h"
#include "stores/user_store.h"
#include "utilities.h"

namespace {

// The number under which PG_Window36Proc passes this dialog to PG_DispatchMessage. It has to stay
// the number this window is known by in the page engine.
constexpr INT kManageWindow = 36;
constexpr DWORD kManageHelpTopic = 93100;
// The name field reads one character more than a name may have, so that an
// overlong name is seen and refused.
constexpr INT kNameReadChars = 33;
// The limits count ANSI bytes, not characters: 32 single-byte characters reach the name limit, but
// so do 16 double-byte ones. PG_GetAnsiLength does the measuring before text is accepted.
constexpr INT kNameMaxBytes = 32;
constexpr INT kCommentMaxBytes = 255;
// Room in characters for a composed message. FAV_OnImportFile adds the length of the change list
// to it, because that list has no fixed size.
constexpr INT kMessageChars = 512;

// Character rules of names and comments.
constexpr UINT kNameSingle[] = {IDS_RULE_DIGITS, IDS_RULE_LETTERS, IDS_RULE_SYMBOLS, 0};
// The list is passed to CTL_ValidateText without a count, so the closing 0 has to stay last.
// Comments accept one more rule string than names do.
constexpr UINT kCommentSingle[] = {IDS_RULE_COMMENT_EXTRA, IDS_RULE_DIGITS, IDS_RULE_LETTERS,
                                   IDS_RULE_SYMBOLS, 0};
constexpr UINT kDoubleByte[] = {IDS_RULE_DOUBLE_BYTE_ALL, 0};
// Names may be neither empty nor blank; a comment may be empty.
constexpr DWORD kNameFlags = 0x102;
constexpr DWORD kCommentFlags = 0x202;

constexpr ButtonActionData kOkAction = {PG_ACTION_OK, nullptr};
// The save-file dialog of the export: the proposed name in setting 375, the
// shared folder first, the chosen path back in 375.
constexpr INT kFileLimit = 128;
constexpr FileDialogSpec kExportSpec = {IDS_FAVORITES_FILTER_NAME,
                                        IDS_FAVORITES_FILTER_PATTERN,
                                        1,
                                        kFileLimit,
                                        kFileLimit,
                                        kFileLimit,
                                        PG_NONE,
                                        PG_NONE,
                                        FAV_SET_EXPORT_PATH,
                                        PG_NONE,
                                        PG_SHARED_FOLDER_ITEM,
                                        IDS_FAVORITES_EXPORT_TITLE,
                                        -1,
                                        IDS_FAVORITES_EXTENSION,
                                        nullptr,
                                        0,
                                        0,
                                        FAV_SET_EXPORT_PATH,
                                        PG_FILE_DIR_LIMIT | PG_FILE_NAME_LIMIT,
                                        nullptr,
                                        nullptr};
constexpr ButtonActionData kExportAction = {PG_ACTION_SAVE_FILE, &kExportSpec};
// The open-file dialog of the import: the shared folder first; the check
// routine reads the chosen file.
constexpr FileDialogSpec kImportSpec = {IDS_FAVORITES_FILTER_NAME,
                                        IDS_FAVORITES_FILTER_PATTERN,
                                        1,
                                        kFileLimit,
                                        kFileLimit,
                                        kFileLimit,
                                        IDS_PATH_TOO_LONG,
                                        PG_NONE,
                                        0,
                                        PG_NONE,
                                        PG_SHARED_FOLDER_ITEM,
                                        IDS_FAVORITES_IMPORT_TITLE,
                                        -1,
                                        IDS_FAVORITES_EXTENSION,
                                        &FAV_OnImportFile,
                                        0,
                                        0,
                                        0,
                                        PG_FILE_DIR_LIMIT | PG_FILE_NAME_LIMIT,
                                        nullptr,
                                        nullptr};
constexpr ButtonActionData kImportAction = {PG_ACTION_OPEN_FILE, &kImportSpec};
// Characters a file name cannot hold.
constexpr WCHAR kNotInFileNames[] = TEXT("\\/:,;*?\"<>|");
constexpr ButtonActionData kCancelAction = {PG_ACTION_CANCEL, nullptr};

// Items with PG_KIND_NONE are handled entirely by their routine here. The four PG_KIND_BUTTON
// items carry action data as well; their routines do their own work on a click and then call
// CTL_HandleDefault with that data to run the action.
constexpr CtrlInfo kManageItems[] = {
    PG_UnboundItem(FAV_MANAGE_LIST, PG_KIND_NONE, &FAV_HandleManageList, nullptr),
    PG_UnboundItem(FAV_MANAGE_NAME_EDIT, PG_KIND_NONE, &FAV_HandleManageNameEdit, nullptr),
    PG_UnboundItem(FAV_MANAGE_COMMENT_EDIT, PG_KIND_NONE, &FAV_HandleManageCommentEdit, nullptr),
    PG_UnboundItem(FAV_MANAGE_UP, PG_KIND_NONE, &FAV_OnManageUp, nullptr),
    PG_UnboundItem(FAV_MANAGE_DOWN, PG_KIND_NONE, &FAV_OnManageDown, nullptr),
    PG_UnboundItem(FAV_MANAGE_DELETE, PG_KIND_NONE, &FAV_OnManageDelete, nullptr),
    PG_UnboundItem(FAV_MANAGE_IMPORT, PG_KIND_BUTTON, &FAV_OnManageImport, &kImportAction),
    PG_UnboundItem(FAV_MANAGE_EXPORT, PG_KIND_BUTTON, &FAV_OnManageExport, &kExportAction),
    PG_UnboundItem(FAV_MANAGE_OK, PG_KIND_BUTTON, &FAV_OnManageOk, &kOkAction),
    PG_UnboundItem(FAV_MANAGE_CANCEL, PG_KIND_BUTTON, &FAV_OnManageCancel, &kCancelAction),
};
constexpr WORD kManageItemCount = static_cast<WORD>(sizeof(kManageItems) / sizeof(kManageItems[0]));

// ---- the lines -----------------------------------------------------------------------

INT LineCount(HWND hWindow) {
  // A list box error counts as no lines, so loops over the count simply do not run.
  const LRESULT count = SendDlgItemMessageW(hWindow, FAV_MANAGE_LIST, LB_GETCOUNT, 0, 0);
  return count == LB_ERR ? 0 : static_cast<INT>(count);
}

// Gives -1 when no line is selected. LineAt accepts that value and answers null, so callers can
// chain the two and test only the entry.
INT SelectedLine(HWND hWindow) {
  const LRESULT at = SendDlgItemMessageW(hWindow, FAV_MANAGE_LIST, LB_GETCURSEL, 0, 0);
  return at == LB_ERR ? -1 : static_cast<INT>(at);
}

// The item data of a line is the pointer to its ManageEntry, which the list owns. The result is
// null for a negative line, for one past the end and for a line whose data was reset to 0 by
// FreeAllLines.
ManageEntry* LineAt(HWND hWindow, INT nLine) {
  if (nLine < 0) return nullptr;
  const LRESULT data =
      SendDlgItemMessageW(hWindow, FAV_MANAGE_LIST, LB_GETITEMDATA, static_cast<WPARAM>(nLine), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<ManageEntry*>(data);
}

// Collects the entries in the order shown, which is the order OK stores. Lines without an entry
// are left out, so users of the result need no null test. The pointers still belong to the list.
std::vector<ManageEntry*> AllLines(HWND hWindow) {
  std::vector<ManageEntry*> lines;
  const INT count = LineCount(hWindow);
  for (INT i = 0; i < count; ++i) {
    ManageEntry* entry = LineAt(hWindow, i);
    if (entry != nullptr) lines.push_back(entry);
  }
  return lines;
}

// Frees the comment before the entry that points to it. The caller must first take the line out of
// the list box or reset its item data, or LineAt would hand out a freed pointer.
void FreeLine(ManageEntry* pEntry) {
  if (pEntry == nullptr) return;
  if (pEntry->pszComment != nullptr) GlobalFree(pEntry->pszComment);
  GlobalFree(pEntry);
}

// A copy of the text in new global memory; null without memory.
LPWSTR CopyText(LPCWSTR pszText) {
  // A null text becomes an empty copy, so a null result means just one thing to the callers: there
  // was no memory.
  if (pszText == nullptr) pszText = TEXT("");
  auto* copy =
      static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(lstrlenW(pszText)) + 1) * sizeof(WCHAR)));
  if (copy != nullptr) lstrcpyW(copy, pszText);
  return copy;
}

// Puts the line at nLine with its item data and selects it.
BOOL InsertLine(HWND hWindow, INT nLine, ManageEntry* pEntry) {
  // LB_INSERTSTRING puts the line exactly at nLine even in a sorted list box, where LB_ADDSTRING
  // would place it by its text. On failure the entry still belongs to the caller.
  const LRESULT at =
      SendDlgItemMessageW(hWindow, FAV_MANAGE_LIST, LB_INSERTSTRING, static_cast<WPARAM>(nLine),
                          reinterpret_cast<LPARAM>(pEntry->szName));
  if (at == LB_ERR || at == LB_ERRSPACE) return FALSE;
  SendDlgItemMessageW(hWindow, FAV_MANAGE_LIST, LB_SETITEMDATA, static_cast<WPARAM>(at),
                      reinterpret_cast<LPARAM>(pEntry));
  // Selecting by message raises no LBN_SELCHANGE, so callers must refresh the fields and buttons
  // themselves when the selected favourite changes.
  SendDlgItemMessageW(hWindow, FAV_MANAGE_LIST, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  return TRUE;
}

// Without a favourites state the count is 0. FAV_UpdateManageControls then disables Import, as no
// line count is below 0.
INT SlotCount(HWND hWindow) {
  const FavoritesState* favorites = FAV_GetWindowState(hWindow);
  return favorites != nullptr ? favorites->nSlotCount : 0;
}

// The selection shown: the tree, the fields and the controls.
void ShowSelection(ControlContext* pContext, HWND hWindow) {
  // Call this after each change of the selected line made by code. Without a selected entry it
  // passes position -1, which makes FAV_UpdateManageControls empty the fields and the tree.
  const INT line = SelectedLine(hWindow);
  const ManageEntry* entry = LineAt(hWindow, line);
  if (entry == nullptr) {
    FAV_UpdateManageControls(hWindow, FALSE, LineCount(hWindow), -1, SlotCount(hWindow));
    return;
  }
  HWND tree = GetDlgItem(hWindow, FAV_DETAILS_TREE);
  if (tree != nullptr)
    FAV_ShowFavoriteDetails(pContext, hWindow, PG_GetContextModel(pContext), static_cast<WORD>(entry->dwSlot),
                            tree);
  SetDlgItemTextW(hWindow, FAV_MANAGE_NAME_EDIT, entry->szName);
  SetDlgItemTextW(hWindow, FAV_MANAGE_COMMENT_EDIT,
                  entry->pszComment != nullptr ? entry->pszComment : TEXT(""));
  // Only favourites flagged FAV_FLAG_USER may be renamed, commented, deleted or exported; the
  // others can still be looked at and moved.
  FAV_UpdateManageControls(hWindow, entry->dwFlag == FAV_FLAG_USER, LineCount(hWindow), line,
                           SlotCount(hWindow));
}

// Every line made from the favourites list; the remembered one selected.
void FillLines(HWND hWindow, FavoritesState* pFavorites) {
  // The lines are copies, each with its own comment text, so edits and moves leave the favourites
  // list untouched until OK rebuilds it. Deleting is the exception, as it changes both at once.
  const INT count = pFavorites->pEntries != nullptr ? PG_GetListCount(pFavorites->pEntries) : 0;
  for (INT i = 0; i < count; ++i) {
    const auto* source = static_cast<const FavoriteEntry*>(PG_GetListDataAt(pFavorites->pEntries, i));
    if (source == nullptr) continue;
    auto* entry = static_cast<ManageEntry*>(GlobalAlloc(GPTR, sizeof(ManageEntry)));
    if (entry == nullptr) break;
    lstrcpynW(entry->szName, source->szName, FAV_ENTRY_NAME_CHARS);
    entry->pszComment = CopyText(source->pszComment);
    entry->dwFlag = source->dwFlag;
    entry->dwSlot = source->dwSlot;
    entry->wPictureOption = source->wPictureOption;
    // The current line count as position appends, which keeps the order of the favourites list. An
    // entry that could not be completed or inserted is freed here, since no line refers to it, and
    // filling stops with the lines made so far.
    if (entry->pszComment == nullptr || !InsertLine(hWindow, LineCount(hWindow), entry)) {
      FreeLine(entry);
      break;
    }
  }
  // Each InsertLine selected its own line, so the remembered position has to be set after the
  // loop.
  SendDlgItemMessageW(hWindow, FAV_MANAGE_LIST, LB_SETCURSEL, pFavorites->dwManageEntryPosition, 0);
  // The recorded deletions belong to one opening of the dialog. Leftovers from an earlier one
  // would shift the selected position again in the two FAV_ComputeSelPosition routines.
  pFavorites->nDeleted = 0;
}

// What the name field holds against the rules: 0 accepted, 1 another line's
// name, 2 any other fault.
INT JudgeName(HWND hWindow, LPCWSTR pszName, INT nLine) {
  // Length and characters are judged before duplicates, so a result of 1 means the name is
  // otherwise valid. TakeName picks its message by this number.
  const INT bytes = PG_GetAnsiLength(pszName);
  if (bytes == 0 || bytes > kNameMaxBytes ||
      !CTL_ValidateText(pszName, kNameSingle, kDoubleByte, nullptr, nullptr, kNameFlags, 0))
    return 2;
  const INT count = LineCount(hWindow);
  for (INT i = 0; i < count; ++i) {
    const ManageEntry* other = LineAt(hWindow, i);
    // The line's own entry is skipped, or an unchanged name would count as taken. The comparison
    // is case-sensitive: "Draft" and "draft" can stand side by side.
    if (i != nLine && other != nullptr && lstrcmpW(other->szName, pszName) == 0) return 1;
  }
  return 0;
}

std::basic_string<WCHAR> LoadText(UINT uId) {
  // Texts longer than 127 characters are cut, and an id that cannot be loaded gives an empty
  // string, because the buffer starts zeroed.
  WCHAR text[128] = {};
  LoadStringW(UTIL_ResourceModule(), uId, text, 128);
  return text;
}

// Undoes the last edit of a field whose ANSI form grew past cbLimit bytes.
void UndoPastLimit(HWND hWindow, INT nControlId, INT nReadChars, INT cbLimit) {
  // EM_LIMITTEXT counts characters, while the stored limit counts ANSI bytes. Twenty double-byte
  // characters pass a limit of 32 characters but take 40 bytes, so the last edit is undone here.
  std::vector<WCHAR> text(static_cast<SIZE_T>(nReadChars) + 2, 0);
  GetDlgItemTextW(hWindow, nControlId, text.data(), nReadChars + 1);
  if (PG_GetAnsiLength(text.data()) <= cbLimit) return;
  HWND edit = GetDlgItem(hWindow, nControlId);
  SendMessageW(edit, EM_UNDO, 0, 0);
  // Undoing may leave the restored text selected, and the next key would then replace it. An empty
  // selection at the limit puts the caret there, or at the end of a shorter text.
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(cbLimit), static_cast<LPARAM>(cbLimit));
}

// The name field left or validated: an accepted name replaces the line's;
// a refused one is put back (with its message unless validating).
BOOL TakeName(HWND hWindow, BOOL fValidating) {
  // Runs from EN_KILLFOCUS with fValidating FALSE and from PG_MSG_VALIDATE with TRUE. TRUE as the
  // result means there is nothing to object to, which includes no selected line and a line that is
  // not the user's own.
  const INT line = SelectedLine(hWindow);
  ManageEntry* entry = LineAt(hWindow, line);
  if (entry == nullptr || entry->dwFlag != FAV_FLAG_USER) return TRUE;
  WCHAR name[kNameReadChars + 1] = {};
  GetDlgItemTextW(hWindow, FAV_MANAGE_NAME_EDIT, name, kNameReadChars + 1);
  const INT fault = JudgeName(hWindow, name, line);
  if (fault != 0) {
    if (fValidating) {
      // Validation shows no message itself. If the name field has the focus, moving it away raises
      // EN_KILLFOCUS, and the call made from there shows the message and restores the name.
      SetFocus(GetDlgItem(hWindow, FAV_MANAGE_COMMENT_EDIT));
      return FALSE;
    }
    if (fault == 1) {
      FAV_ShowMessage(hWindow, MB_OK | MB_ICONWARNING, kMessageChars, FAV_IDS_NAME_TAKEN,
                      LoadText(FAV_IDS_TITLE).c_str(), name);
    } else {
      // The numbers fill the length message: from 1 to 32 single-byte characters, or 32 / 2 = 16
      // double-byte ones.
      FAV_ShowMessage(hWindow, MB_OK | MB_ICONWARNING, kMessageChars, FAV_IDS_LENGTH,
                      LoadText(FAV_IDS_NAME).c_str(), 1, kNameMaxBytes, kNameMaxBytes, kNameMaxBytes / 2);
    }
    // The entry still holds the last accepted name, so the field and the list agree again after a
    // refusal.
    SetDlgItemTextW(hWindow, FAV_MANAGE_NAME_EDIT, entry->szName);
    CTL_FocusAfterMove(hWindow, FAV_MANAGE_NAME_EDIT);
    return FALSE;
  }
  // An unchanged name ends here, so that merely leaving the field does not take the line out of
  // the list and put it back.
  if (lstrcmpW(name, entry->szName) == 0) return TRUE;
  lstrcpynW(entry->szName, name, FAV_ENTRY_NAME_CHARS);
  // A list box has no message that changes the text of a line, so the line is removed and inserted
  // again at the same place. The entry itself lives on and keeps its address.
  SendDlgItemMessageW(hWindow, FAV_MANAGE_LIST, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
  InsertLine(hWindow, line, entry);
  return TRUE;
}

// The comment field left: accepted text becomes the line's comment.
BOOL TakeComment(HWND hWindow) {
  // Like TakeName, this changes only the line's copy; the store gets the comment when OK is
  // clicked. Unlike the name, the comment is taken only when its field loses the focus, not on
  // PG_MSG_VALIDATE.
  ManageEntry* entry = LineAt(hWindow, SelectedLine(hWindow));
  if (entry == nullptr || entry->dwFlag != FAV_FLAG_USER) return TRUE;
  WCHAR comment[FAV_COMMENT_CHARS] = {};
  GetDlgItemTextW(hWindow, FAV_MANAGE_COMMENT_EDIT, comment, FAV_COMMENT_CHARS);
  if (PG_GetAnsiLength(comment) > kCommentMaxBytes ||
      !CTL_ValidateText(comment, kCommentSingle, kDoubleByte, nullptr, nullptr, kCommentFlags, 0)) {
    // The lower bound is 0 because a comment may be empty. The last number is 255 / 2 rounded
    // down, the count of double-byte characters that fit.
    FAV_ShowMessage(hWindow, MB_OK | MB_ICONWARNING, kMessageChars, FAV_IDS_LENGTH,
                    LoadText(FAV_IDS_COMMENT).c_str(), 0, kCommentMaxBytes, kCommentMaxBytes, 127);
    SetDlgItemTextW(hWindow, FAV_MANAGE_COMMENT_EDIT,
                    entry->pszComment != nullptr ? entry->pszComment : TEXT(""));
    CTL_FocusAfterMove(hWindow, FAV_MANAGE_COMMENT_EDIT);
    return FALSE;
  }
  if (entry->pszComment != nullptr && lstrcmpW(entry->pszComment, comment) == 0) return TRUE;
  // The copy is made before the old comment is freed, so a shortage of memory leaves the line with
  // the comment it had.
  LPWSTR copy = CopyText(comment);
  if (copy == nullptr) return FALSE;
  if (entry->pszComment != nullptr) GlobalFree(entry->pszComment);
  entry->pszComment = copy;
  return TRUE;
}

// Moves the selected line by nStep places.
void MoveLine(HWND hWindow, INT nStep) {
  // The count is taken before the line is removed, so the range test and the button states below
  // refer to the full list.
  const INT line = SelectedLine(hWindow);
  const INT count = LineCount(hWindow);
  ManageEntry* entry = LineAt(hWindow, line);
  const INT target = line + nStep;
  // The ends of the list do not wrap around: moving the first line up or the last one down changes
  // nothing.
  if (entry == nullptr || target < 0 || target >= count) return;
  // The target needs no correction for the removed line. With A, B, C and B moved by +1, removing
  // B leaves A, C, and inserting at 2 gives A, C, B.
  SendDlgItemMessageW(hWindow, FAV_MANAGE_LIST, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
  InsertLine(hWindow, target, entry);
  // The same favourite stays selected, so the tree and the fields are still right and only the
  // buttons need a new state.
  FAV_UpdateManageControls(hWindow, entry->dwFlag == FAV_FLAG_USER, count, target, SlotCount(hWindow));
  // At the top Up has just been disabled, and a disabled button that keeps the focus leaves the
  // keyboard without a target. Down takes over there, and Up at the bottom. A completed move needs
  // at least two lines, so only one of these tests can hold.
  if (target == 0) SetFocus(GetDlgItem(hWindow, FAV_MANAGE_DOWN));
  if (target == count - 1) SetFocus(GetDlgItem(hWindow, FAV_MANAGE_UP));
}

// The number of places by which the recorded deletions pull nPosition forward. With a deletion
// recorded at 2, position 5 gives 1 and position 1 gives 0.
INT DeletedBelow(const FavoritesState* pFavorites, INT nPosition) {
  INT below = 0;
  for (INT i = 0; i < pFavorites->nDeleted; ++i) {
    if (pFavorites->anDeleted[i] < nPosition) ++below;
  }
  return below;
}

// Tells whether nPosition itself was recorded as deleted. Both position routines ask this first,
// as such a position has no favourite of its own left to follow.
BOOL IsDeleted(const FavoritesState* pFavorites, INT nPosition) {
  for (INT i = 0; i < pFavorites->nDeleted; ++i) {
    if (pFavorites->anDeleted[i] == nPosition) return TRUE;
  }
  return FALSE;
}

// Removes the user favourite of the line from the store's index and the
// favourites list at once. FALSE when the store refuses or the favourites
// list holds a built-in at that slot.
BOOL DeleteStoredFavorite(HWND hWindow, const ManageEntry* pEntry) {
  SheetState* state = PG_GetSheetState(hWindow);
  FavoritesState* favorites = FAV_GetState(state);
  if (favorites == nullptr || favorites->pEntries == nullptr || favorites->nSlotCount <= 0) return FALSE;
  // Tested before anything is written, because the position must be recorded in anDeleted once the
  // store has changed.
  if (favorites->nDeleted >= FAV_MAX_DELETED) return FALSE;
  std::vector<WORD> index(static_cast<SIZE_T>(favorites->nSlotCount) + 1, 0);
  if (!USTORE_ReadFavoriteIndex(state->hPrinter, state->pModelContext, index.data(),
                                static_cast<WORD>(favorites->nSlotCount)))
    return FALSE;
  // The favourite is found by its slot, not by its line number, since lines may have been moved
  // while the favourites list still has its old order.
  const INT count = PG_GetListCount(favorites->pEntries);
  INT listed = -1;
  for (INT i = 0; i < count && listed < 0; ++i) {
    const auto* entry = static_cast<const FavoriteEntry*>(PG_GetListDataAt(favorites->pEntries, i));
    if (entry != nullptr && entry->dwSlot == pEntry->dwSlot) listed = i;
  }
  if (listed < 0) return FALSE;
  auto* listedEntry = static_cast<FavoriteEntry*>(PG_GetListDataAt(favorites->pEntries, listed));
  if (listedEntry->dwFlag == FAV_FLAG_BUILT_IN) return FALSE;
  INT position = -1;
  for (INT i = 0; i < favorites->nSlotCount && position < 0; ++i) {
    if (index[static_cast<SIZE_T>(i)] == pEntry->dwSlot) position = i;
  }
  if (position < 0) return FALSE;
  // Closes the gap and frees the last place. An index of 1, 7, 9, 4 with slot 7 deleted becomes 1,
  // 9, 4, 0.
  for (INT i = position; i < favorites->nSlotCount - 1; ++i)
    index[static_cast<SIZE_T>(i)] = index[static_cast<SIZE_T>(i) + 1];
  index[static_cast<SIZE_T>(favorites->nSlotCount) - 1] = 0;
  // The store is written before the list in memory changes. If the write is refused, the list,
  // anDeleted and the dialog's line all stay as they were.
  if (!USTORE_WriteFavoriteIndex(state->hPrinter, state->pModelContext, index.data(),
                                 static_cast<WORD>(favorites->nSlotCount)))
    return FALSE;
  // Records where the favourite stood in the index just read. OK and Cancel use it later to move
  // the main page's selection.
  favorites->anDeleted[favorites->nDeleted++] = position;
  // The entry's address was fetched earlier, because after the node is gone the list can no longer
  // supply it. The dialog's own ManageEntry is a separate copy, which the caller frees.
  PG_RemoveListNodeAt(favorites->pEntries, listed);
  if (listedEntry->pszComment != nullptr) GlobalFree(listedEntry->pszComment);
  GlobalFree(listedEntry);
  return TRUE;
}

BOOL WriteSelectedPosition(ControlContext* pContext, INT nPosition) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  // The setting is written as a single byte, so the position is narrowed first and the address of
  // that byte is passed.
  const BYTE position = static_cast<BYTE>(nPosition);
  return DMAC_SetValue(FAV_SET_SELECTED_POSITION, settings, printer, DMA_TYPE_BYTE, 1, &position) == DMA_OK;
}

BOOL ReadSelectedPosition(ControlContext* pContext, INT* pnPosition) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  return PG_GetContextSettings(pContext, &settings, &printer) && settings != nullptr &&
         DEVM_ReadNumber(FAV_SET_SELECTED_POSITION, settings, printer, pnPosition);
}

BOOL WriteText(ControlContext* pContext, WORD wId, LPCWSTR pszText) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  // The size is in bytes and includes the closing zero: "abc" gives (3 + 1) * 2 = 8. What is
  // passed is the address of the pointer to the text, not the text's own address.
  return DMAC_SetValue(wId, settings, printer, DMA_TYPE_TEXT,
                       (lstrlenW(pszText) + 1) * static_cast<INT>(sizeof(WCHAR)), &pszText) == DMA_OK;
}

BOOL ReadText(ControlContext* pContext, WORD wId, LPWSTR pszOut, INT cchOut) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // Emptied first, so the caller has a valid empty string on each failing path. A value that is
  // not text counts as a failure too.
  pszOut[0] = 0;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr ||
      DMAC_GetValue(wId, settings, printer, &type, &size, &value) != DMA_OK || type != DMA_TYPE_TEXT ||
      value == 0)
    return FALSE;
  lstrcpynW(pszOut, reinterpret_cast<LPCWSTR>(value), cchOut);
  return TRUE;
}

void FreeAllLines(HWND hWindow) {
  const INT count = LineCount(hWindow);
  for (INT i = 0; i < count; ++i) {
    FreeLine(LineAt(hWindow, i));
    // The reset data makes LineAt answer null from now on, so messages that still arrive while the
    // window is being destroyed find no freed entry.
    SendDlgItemMessageW(hWindow, FAV_MANAGE_LIST, LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
  }
}

}  // namespace

const WndInfo FAV_ManageWindowInfo = {kManageItems, kManageItemCount, kManageHelpTopic, nullptr, nullptr, 0};

INT_PTR CALLBACK PG_Window36Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  // The lines' entries end with the window, while the list still holds them.
  if (uMessage == WM_DESTROY) FreeAllLines(hWindow);
  PG_MessageHandler handler = nullptr;
  INT slot = -1;
  // Zero from a dialog procedure means the message was not handled, and the dialog manager then
  // does its default processing.
  if (!PG_LookupMessageHandler(uMessage, wParam, lParam, PG_TYPE_DIALOG, &handler, &slot)) return 0;
  return PG_DispatchMessage(hWindow, uMessage, wParam, lParam, kManageWindow, PG_TYPE_DIALOG, handler);
}

// Sets each control from the values given, without asking the list. Of five lines the one at
// position 4 gets Up but not Down; the one at 0 gets Down but not Up. Any negative position means
// no selection.
void FAV_UpdateManageControls(HWND hWindow, BOOL fUserMade, INT nCount, INT nPosition, INT nSlotCount) {
  const BOOL selected = nPosition >= 0;
  if (!selected) {
    SetDlgItemTextW(hWindow, FAV_MANAGE_NAME_EDIT, TEXT(""));
    SetDlgItemTextW(hWindow, FAV_MANAGE_COMMENT_EDIT, TEXT(""));
    HWND tree = GetDlgItem(hWindow, FAV_DETAILS_TREE);
    // Deleting TVI_ROOT removes all items of the tree, so no details of an earlier selection
    // remain.
    if (tree != nullptr) SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  }
  const BOOL own = selected && fUserMade;
  const INT ownControls[] = {FAV_MANAGE_NAME_EDIT,     FAV_MANAGE_NAME_LABEL, FAV_MANAGE_COMMENT_EDIT,
                             FAV_MANAGE_COMMENT_LABEL, FAV_MANAGE_DELETE,     FAV_MANAGE_EXPORT};
  for (INT id : ownControls) EnableWindow(GetDlgItem(hWindow, id), own);
  EnableWindow(GetDlgItem(hWindow, FAV_MANAGE_UP), selected && nPosition > 0);
  EnableWindow(GetDlgItem(hWindow, FAV_MANAGE_DOWN), selected && nPosition < nCount - 1);
  // An imported favourite needs a slot of its own, so Import is available only while there are
  // fewer lines than slots.
  EnableWindow(GetDlgItem(hWindow, FAV_MANAGE_IMPORT), nCount < nSlotCount);
}

// Asked by the buttons before they act on the list. Unlike TakeName it stores nothing: it only
// reports whether the text in the field would be accepted, and on a refusal moves the focus to the
// comment field.
BOOL FAV_CheckManageName(HWND hWindow) {
  const INT line = SelectedLine(hWindow);
  const ManageEntry* entry = LineAt(hWindow, line);
  if (entry == nullptr || entry->dwFlag != FAV_FLAG_USER) return TRUE;
  WCHAR name[kNameReadChars + 1] = {};
  GetDlgItemTextW(hWindow, FAV_MANAGE_NAME_EDIT, name, kNameReadChars + 1);
  if (JudgeName(hWindow, name, line) == 0) return TRUE;
  SetFocus(GetDlgItem(hWindow, FAV_MANAGE_COMMENT_EDIT));
  return FALSE;
}

INT_PTR FAV_HandleManageList(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID) {
  HWND window = PG_GetContextWindow(pContext);
  FavoritesState* favorites = FAV_GetWindowState(window);
  if (favorites == nullptr || pItem == nullptr) return 0;
  if (uMessage == WM_INITDIALOG) {
    // Only the lines are made here. The fields, the tree and the button states follow when the
    // page becomes active and PSN_SETACTIVE calls ShowSelection.
    FillLines(window, favorites);
    return 0;
  }
  if (PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE) ||
      (uMessage == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE)) {
    ShowSelection(pContext, window);
    return 0;
  }
  if (uMessage == WM_DRAWITEM) {
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // An owner-drawn list box without lines asks for its focus rectangle with item -1, for which
    // there is no entry to draw.
    if (draw == nullptr || draw->itemID == static_cast<UINT>(-1)) return 0;
    const ManageEntry* entry = LineAt(window, static_cast<INT>(draw->itemID));
    if (entry == nullptr) return 0;
    if (FAV_DrawEntryWithPicture(pContext, pItem, draw, PG_LIST_MODE_LIST, entry->wPictureOption,
                                 entry->szName))
      return TRUE;
    // A favourite without a picture still shows its name.
    const ListSpec look{0, 0, 0, PG_LIST_STATE_ICONS | PG_LIST_FIT_TEXT, nullptr, nullptr, nullptr, nullptr};
    return CTL_DrawOwnerItem(pContext, pItem, &look, draw, PG_LIST_MODE_LIST, nullptr, entry->szName, 0);
  }
  return 0;
}

INT_PTR FAV_HandleManageNameEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM,
                                 const CtrlInfo* pItem, LPCVOID) {
  HWND window = PG_GetContextWindow(pContext);
  if (pItem == nullptr) return 0;
  if (uMessage == WM_INITDIALOG) {
    SendDlgItemMessageW(window, pItem->nControlId, EM_LIMITTEXT, kNameMaxBytes, 0);
    return 0;
  }
  // A result other than 0 stops FAV_OnManageOk. An accepted name is also written to its line here,
  // before OK collects the lines.
  if (uMessage == PG_MSG_VALIDATE) return TakeName(window, TRUE) ? 0 : 1;
  if (uMessage != WM_COMMAND) return 0;
  // EN_CHANGE also follows when code sets the field's text. UndoPastLimit returns at once for
  // texts within the limit, so showing a selection is not disturbed.
  if (HIWORD(wParam) == EN_CHANGE) UndoPastLimit(window, pItem->nControlId, kNameReadChars, kNameMaxBytes);
  if (HIWORD(wParam) == EN_KILLFOCUS) TakeName(window, FALSE);
  return 0;
}

INT_PTR FAV_HandleManageCommentEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM,
                                    const CtrlInfo* pItem, LPCVOID) {
  HWND window = PG_GetContextWindow(pContext);
  if (pItem == nullptr) return 0;
  if (uMessage == WM_INITDIALOG) {
    SendDlgItemMessageW(window, pItem->nControlId, EM_LIMITTEXT, kCommentMaxBytes, 0);
    return 0;
  }
  if (uMessage != WM_COMMAND) return 0;
  if (HIWORD(wParam) == EN_CHANGE)
    UndoPastLimit(window, pItem->nControlId, FAV_COMMENT_CHARS - 1, kCommentMaxBytes);
  if (HIWORD(wParam) == EN_KILLFOCUS) TakeComment(window);
  return 0;
}

INT_PTR FAV_OnManageUp(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                       LPCVOID) {
  HWND window = PG_GetContextWindow(pContext);
  if (PG_IsButtonClick(uMessage, wParam) && FAV_CheckManageName(window)) MoveLine(window, -1);
  return 0;
}

INT_PTR FAV_OnManageDown(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                         LPCVOID) {
  HWND window = PG_GetContextWindow(pContext);
  if (PG_IsButtonClick(uMessage, wParam) && FAV_CheckManageName(window)) MoveLine(window, 1);
  return 0;
}

INT_PTR FAV_OnManageDelete(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                           LPCVOID) {
  HWND window = PG_GetContextWindow(pContext);
  // A name that would be refused blocks the deletion as well, just as it blocks moving, importing
  // and exporting.
  if (!PG_IsButtonClick(uMessage, wParam) || !FAV_CheckManageName(window)) return 0;
  const INT line = SelectedLine(window);
  ManageEntry* entry = LineAt(window, line);
  if (entry == nullptr) return 0;
  // Covers a click that arrives although the line is not the user's own: the button is disabled
  // and nothing is deleted.
  if (entry->dwFlag != FAV_FLAG_USER) {
    EnableWindow(GetDlgItem(window, FAV_MANAGE_DELETE), FALSE);
    return 0;
  }
  if (FAV_ShowMessage(window, MB_OKCANCEL | MB_ICONINFORMATION, kMessageChars, FAV_IDS_DELETE_QUESTION,
                      LoadText(FAV_IDS_TITLE).c_str()) != IDOK)
    return 0;
  // The deletion takes effect in the store at once, and a later Cancel does not bring the
  // favourite back. If it fails, the line stays.
  if (!DeleteStoredFavorite(window, entry)) return 0;
  // The line leaves the list before its entry is freed, so the list never holds a pointer to freed
  // memory.
  SendDlgItemMessageW(window, FAV_MANAGE_LIST, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
  FreeLine(entry);
  const INT count = LineCount(window);
  for (INT i = 0; i < count; ++i) {
    const ManageEntry* other = LineAt(window, i);
    // After a deletion the selection goes to the default favourite, found by its slot because it
    // may stand on any line.
    if (other != nullptr && other->dwSlot == FAV_DEFAULT_SLOT) {
      SendDlgItemMessageW(window, FAV_MANAGE_LIST, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      break;
    }
  }
  // The focus leaves the Delete button before ShowSelection, which disables that button if the
  // newly selected line is not the user's own.
  SetFocus(GetDlgItem(window, FAV_MANAGE_LIST));
  ShowSelection(pContext, window);
  return 0;
}

// Called with the chosen path while FAV_OnManageImport is running the file dialog. TRUE does not
// mean that a line was added: it is also returned when the user declines the changes or memory
// runs out. FAV_OnManageImport therefore compares line counts.
BOOL FAV_OnImportFile(ControlContext* pContext, LPCWSTR pszPath, INT, INT) {
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (state == nullptr || pszPath == nullptr || !PG_GetContextSettings(pContext, &settings, &printer))
    return FALSE;
  LPVOID imported = GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE);
  if (imported == nullptr) return FALSE;
  WCHAR name[FAV_NAME_CHARS] = {};
  LPWSTR comment = nullptr;
  WORD slot = 0;
  if (!FAV_ImportFavorite(window, pszPath, imported, name, &comment, &slot)) {
    GlobalFree(imported);
    FAV_ShowMessage(window, MB_OK | MB_ICONWARNING, kMessageChars, IDS_PATH_TOO_LONG, pszPath);
    return FALSE;
  }
  ChoiceUnitMode units{};
  PG_GetUnitMode(state, &units);
  const SheetData* data = PG_GetDialogUserData(window);
  ChangeMessages* messages = nullptr;
  // Checks the imported settings against this printer and collects what had to change. The buffer
  // must stay allocated until the question below is answered, because a changed favourite is
  // stored from it.
  PG_CollectChangeMessages(UTIL_ResourceModule(), state->hPrinter, state->pszPrinterName,
                           state->pModelContext, imported, printer, 1, PG_CHECK_CONFLICTS, state->nSheetKind,
                           -3, &units, data != nullptr ? data->hOwner : nullptr, &messages);
  INT status = 0;
  // The text belongs to the collected messages, so they are freed only after the question that
  // shows it.
  LPCWSTR message = PG_GetChangeMessage(messages, 0, &status);
  BOOL keep = TRUE;
  if (message != nullptr && message[0] != 0) {
    // The file's settings were changed to fit this printer: the user decides
    // whether the changed favourite is stored. The question has room for
    // every line of the changes, however many there are.
    keep = FAV_ShowMessage(window, MB_OKCANCEL | MB_ICONWARNING, kMessageChars + lstrlenW(message),
                           FAV_IDS_IMPORT_CHANGED, LoadText(FAV_IDS_TITLE).c_str(), name, message) == IDOK &&
           USTORE_WriteFavorite(state->hPrinter, state->pModelContext, slot, imported, nullptr, nullptr,
                                nullptr);
  }
  PG_FreeChangeMessages(&messages);
  GlobalFree(imported);
  auto* entry = keep ? static_cast<ManageEntry*>(GlobalAlloc(GPTR, sizeof(ManageEntry))) : nullptr;
  if (entry == nullptr) {
    // The comment from the file has no owner yet when no line is made, so it is freed here.
    // Otherwise the new entry takes it over and FreeLine frees it later.
    if (comment != nullptr) GlobalFree(comment);
    return TRUE;
  }
  lstrcpynW(entry->szName, name, FAV_ENTRY_NAME_CHARS);
  entry->pszComment = comment != nullptr ? comment : CopyText(TEXT(""));
  entry->dwFlag = FAV_FLAG_USER;
  entry->dwSlot = slot;
  WORD options = 0;
  ModelRecord* feature = nullptr;
  WORD featureStatus = 0;
  // Only the picture option is wanted, so the record is released at once. The option starts at 0.
  if (DDD_GetFeature(state->pModelContext, FAV_FEATURE_ID, nullptr, &options, nullptr, &feature,
                     &featureStatus) &&
      feature != nullptr)
    DDD_ReleaseRecord(feature);
  entry->wPictureOption = options;
  // InsertLine selects the line it adds, so the old selection is noted first. If there was none,
  // the -1 set back afterwards clears the selection.
  const INT selected = SelectedLine(window);
  if (!InsertLine(window, LineCount(window), entry)) {
    FreeLine(entry);
    return TRUE;
  }
  // The selection stays where the user left it until the name is judged.
  SendDlgItemMessageW(window, FAV_MANAGE_LIST, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  return TRUE;
}

INT_PTR FAV_OnManageImport(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  // Messages other than a click still need the standard button behaviour, so they go on unchanged.
  if (!PG_IsButtonClick(uMessage, wParam))
    return CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  if (!FAV_CheckManageName(window)) return 0;
  // The file dialog reports nothing about the import, so a grown list is the sign of success.
  // FAV_OnImportFile adds its line during the CTL_HandleDefault call that follows.
  const INT before = LineCount(window);
  CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
  const INT count = LineCount(window);
  if (count <= before) {
    FAV_UpdateManageControls(window, TRUE, count, SelectedLine(window), SlotCount(window));
    ShowSelection(pContext, window);
    return 0;
  }
  // Imports are appended, so the new line is the last one and is compared with all those before
  // it.
  const ManageEntry* added = LineAt(window, count - 1);
  BOOL taken = FALSE;
  for (INT i = 0; i < count - 1 && added != nullptr; ++i) {
    const ManageEntry* other = LineAt(window, i);
    taken = taken || (other != nullptr && lstrcmpW(other->szName, added->szName) == 0);
  }
  if (taken) {
    FAV_ShowMessage(window, MB_OK | MB_ICONWARNING, kMessageChars, FAV_IDS_NAME_TAKEN,
                    LoadText(FAV_IDS_TITLE).c_str(), added->szName);
    SendDlgItemMessageW(window, FAV_MANAGE_LIST, LB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
  }
  ShowSelection(pContext, window);
  if (taken) CTL_FocusAfterMove(window, FAV_MANAGE_NAME_EDIT);
  return 0;
}

BOOL FAV_CreateExportFolder(ControlContext* pContext) {
  // Makes sure that the folder used for exports exists. Device kinds 3 and 4 use the shared
  // folder; the other kinds take the default value of FAV_SET_EXPORT_FOLDER.
  ModelContext* model = PG_GetContextModel(pContext);
  if (model == nullptr) return FALSE;
  WCHAR folder[MAX_PATH] = {};
  const WORD kind = DDD_GetDeviceKind(model->main);
  if (kind == 3 || kind == 4) {
    if (!UTIL_GetSharedFolder(FAV_SHARED_FOLDER_KIND, folder, MAX_PATH)) return FALSE;
  } else {
    ULONG_PTR value = 0;
    WORD type = 0;
    WORD status = 0;
    if (!DDD_GetDefaultValue(model, FAV_SET_EXPORT_FOLDER, &value, &type, &status)) return FALSE;
    // The text is copied out before the value is freed. The value is freed whatever its type,
    // while a value that is not text leaves the folder empty and the result FALSE.
    if (type == DMA_TYPE_TEXT && value != 0) lstrcpynW(folder, reinterpret_cast<LPCWSTR>(value), MAX_PATH);
    DDD_FreeDefaultValue(value, type);
  }
  return folder[0] != 0 && PG_CreateDirectoryPath(folder);
}

INT_PTR FAV_OnManageExport(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  if (!PG_IsButtonClick(uMessage, wParam))
    return CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  if (!FAV_CheckManageName(window)) return 0;
  const ManageEntry* entry = LineAt(window, SelectedLine(window));
  if (entry == nullptr || entry->dwFlag != FAV_FLAG_USER) return 0;
  WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
  INT length = 0;
  // Builds the proposed file name by dropping the characters listed above: "A/B: draft" becomes
  // "AB draft". The favourite's own name does not change.
  for (LPCWSTR c = entry->szName; *c != 0 && length < FAV_ENTRY_NAME_CHARS - 1; ++c) {
    BOOL refused = FALSE;
    for (LPCWSTR n = kNotInFileNames; *n != 0; ++n) refused = refused || *c == *n;
    if (!refused) name[length++] = *c;
  }
  if (!WriteText(pContext, FAV_SET_EXPORT_PATH, name)) return 0;
  // The result is not used: the dialog opens even if the folder could not be made.
  FAV_CreateExportFolder(pContext);
  CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
  INT result = 0;
  WCHAR path[MAX_PATH] = {};
  // The conditions are tested from left to right, so the export runs only after a confirmed dialog
  // that left a path. The message appears only if the export itself fails.
  if (PG_GetContextDialogResult(pContext, &result) && result == 1 &&
      ReadText(pContext, FAV_SET_EXPORT_PATH, path, MAX_PATH) && path[0] != 0 &&
      !FAV_ExportFavorite(window, PG_GetContextModel(pContext), static_cast<WORD>(entry->dwSlot), path))
    FAV_ShowMessage(window, MB_OK | MB_ICONWARNING, kMessageChars, FAV_IDS_EXPORT_FAILED, path);
  // The same setting carries the proposed name in and the path out. It is emptied whether the
  // dialog was confirmed or not, so neither remains in the settings.
  WriteText(pContext, FAV_SET_EXPORT_PATH, TEXT(""));
  return 0;
}

// Turns the position from before the dialog into the line where the same favourite stands now.
// pEntries must still have its old order, so this has to run before FAV_RebuildFavoriteList. On
// entry *pnPosition holds the old position.
BOOL FAV_ComputeSelPositionOnOk(const FavoritesState* pFavorites, ManageEntry* const* ppLines, INT nLines,
                                WORD wDeviceKind, INT* pnPosition) {
  if (pFavorites == nullptr || pnPosition == nullptr) return FALSE;
  const INT selected = *pnPosition;
  if (IsDeleted(pFavorites, selected)) {
    for (INT i = 0; i < nLines; ++i) {
      if (ppLines[i]->dwSlot == FAV_DEFAULT_SLOT) {
        *pnPosition = i;
        // If no line has the default slot, the position is left as it was and the result is still
        // TRUE.
        break;
      }
    }
    return TRUE;
  }
  // With a deletion recorded at 1 and position 3 selected, the favourite is now at 2 in the
  // favourites list. If its slot is 8 and the lines show slots 8, 1, 5, the new position is 0.
  const INT listed = selected - DeletedBelow(pFavorites, selected);
  const auto* entry = pFavorites->pEntries != nullptr
                          ? static_cast<const FavoriteEntry*>(PG_GetListDataAt(pFavorites->pEntries, listed))
                          : nullptr;
  // Without an entry at that place, device kinds 3 and 4 keep the position and go on; for the
  // others the FALSE makes FAV_OnManageOk stop.
  if (entry == nullptr) return wDeviceKind == 3 || wDeviceKind == 4;
  for (INT i = 0; i < nLines; ++i) {
    if (ppLines[i]->dwSlot == entry->dwSlot) {
      *pnPosition = i;
      break;
    }
  }
  return TRUE;
}

// On Cancel the moves are dropped and only the deletions count. With a deletion recorded at 1,
// position 3 becomes 2. A position that was itself deleted goes to the default favourite, or stays
// unchanged if the list has none.
INT FAV_ComputeSelPositionOnCancel(const FavoritesState* pFavorites, INT nPosition) {
  if (pFavorites == nullptr) return nPosition;
  if (!IsDeleted(pFavorites, nPosition)) return nPosition - DeletedBelow(pFavorites, nPosition);
  const INT count = pFavorites->pEntries != nullptr ? PG_GetListCount(pFavorites->pEntries) : 0;
  for (INT i = 0; i < count; ++i) {
    const auto* entry = static_cast<const FavoriteEntry*>(PG_GetListDataAt(pFavorites->pEntries, i));
    if (entry != nullptr && entry->dwSlot == FAV_DEFAULT_SLOT) return i;
  }
  return nPosition;
}

BOOL FAV_WriteManageEntries(HANDLE hPrinter, ModelContext* pModel, ManageEntry* const* ppLines, INT nLines,
                            INT nSlotCount) {
  // More lines than slots would write past the end of the index, so this is refused before
  // anything is stored.
  if (nSlotCount <= 0 || nLines > nSlotCount) return FALSE;
  std::vector<WORD> index(static_cast<SIZE_T>(nSlotCount), 0);
  for (INT i = 0; i < nLines; ++i) {
    const ManageEntry* line = ppLines[i];
    // The settings argument is null: only the name and comment are handed over for the slot, as
    // the dialog does not edit the settings of a favourite.
    if (!USTORE_WriteFavorite(hPrinter, pModel, static_cast<WORD>(line->dwSlot), nullptr, line->szName,
                              line->pszComment != nullptr ? line->pszComment : TEXT(""), nullptr))
      return FALSE;
    // The order lives in the index, not in the slots. Lines with slots 4 and 2 in a store of five
    // give 4, 2, 0, 0, 0, where 0 marks an unused place as it does after a deletion.
    index[static_cast<SIZE_T>(i)] = static_cast<WORD>(line->dwSlot);
  }
  return USTORE_WriteFavoriteIndex(hPrinter, pModel, index.data(), static_cast<WORD>(nSlotCount));
}

// Works in two passes. The first allocates everything and can still give up, leaving the old list
// and the lines untouched; the second only moves data.
BOOL FAV_RebuildFavoriteList(FavoritesState* pFavorites, ManageEntry* const* ppLines, INT nLines) {
  if (pFavorites == nullptr) return FALSE;
  KeyedList* list = PG_CreateList();
  if (list == nullptr) return FALSE;
  std::vector<FavoriteEntry*> made;
  for (INT i = 0; i < nLines; ++i) {
    auto* entry = static_cast<FavoriteEntry*>(GlobalAlloc(GPTR, sizeof(FavoriteEntry)));
    if (entry == nullptr || !PG_PushListNode(list, ppLines[i]->dwSlot, 0, entry)) {
      if (entry != nullptr) GlobalFree(entry);
      // The entries are freed one by one here and the list is destroyed after them. Their comments
      // are still null at this point, as the second pass has not run.
      for (FavoriteEntry* m : made) GlobalFree(m);
      PG_DestroyList(&list);
      return FALSE;
    }
    made.push_back(entry);
  }
  // Nothing can fail from here: the comments move over.
  for (INT i = 0; i < nLines; ++i) {
    FavoriteEntry* entry = made[static_cast<SIZE_T>(i)];
    ManageEntry* line = ppLines[i];
    lstrcpynW(entry->szName, line->szName, FAV_ENTRY_NAME_CHARS);
    entry->pszComment = line->pszComment;
    // The comment now belongs to the favourites list. Without this reset FreeAllLines would free
    // it again when the window closes.
    line->pszComment = nullptr;
    entry->dwFlag = line->dwFlag;
    entry->dwSlot = line->dwSlot;
    entry->wPictureOption = line->wPictureOption;
  }
  FAV_FreeEntryList(pFavorites);
  pFavorites->pEntries = list;
  return TRUE;
}

INT_PTR FAV_OnManageOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                       const CtrlInfo* pItem, LPCVOID pKindData) {
  if (!PG_IsButtonClick(uMessage, wParam))
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  FavoritesState* favorites = FAV_GetState(state);
  if (favorites == nullptr || state->pModelContext == nullptr) return 0;
  const CtrlInfo* items = nullptr;
  INT count = 0;
  if (!PG_GetSlotItemTable(window, pContext->nWindow, &items, &count)) return 0;
  // Sends PG_MSG_VALIDATE through the whole item table. TakeName answers it for the name field, so
  // a name still being edited is either taken into its line or stops OK.
  if (PG_CallItemHandlers(pContext, PG_MSG_VALIDATE, 0, 0, items, count, 0) != 0) return 0;
  const std::vector<ManageEntry*> lines = AllLines(window);
  const INT nLines = static_cast<INT>(lines.size());
  INT position = 0;
  // The order of the steps matters: the old position can be translated only while the favourites
  // list is unchanged, so the rebuild comes last. Each early return also skips CTL_HandleDefault,
  // and with it the button's own OK action.
  if (!ReadSelectedPosition(pContext, &position)) return 0;
  const WORD kind = DDD_GetDeviceKind(state->pModelContext->main);
  if (!FAV_ComputeSelPositionOnOk(favorites, lines.data(), nLines, kind, &position)) return 0;
  if (!WriteSelectedPosition(pContext, position)) return 0;
  if (!FAV_WriteManageEntries(state->hPrinter, state->pModelContext, lines.data(), nLines,
                              favorites->nSlotCount))
    return 0;
  if (!FAV_RebuildFavoriteList(favorites, lines.data(), nLines)) return 0;
  return CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR FAV_OnManageCancel(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  if (!PG_IsButtonClick(uMessage, wParam))
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  const FavoritesState* favorites = FAV_GetWindowState(PG_GetContextWindow(pContext));
  INT position = 0;
  // The position is read before the cancel action runs and the adjusted one is written after it,
  // so the adjustment is the later of the two.
  const BOOL known = favorites != nullptr && ReadSelectedPosition(pContext, &position);
  const INT_PTR answer = CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // The deletions are stored already: the main page's selection follows them.
  if (known) {
    const INT adjusted = FAV_ComputeSelPositionOnCancel(favorites, position);
    // Written only when a deletion has really moved the selection; otherwise the setting is left
    // alone.
    if (adjusted != position) WriteSelectedPosition(pContext, adjusted);
  }
  return answer;
}
