// The favourites manage dialog (window 36): every favourite in an
// owner-drawn list with the details tree of the selected one; the user's own
// favourites can be renamed, commented, moved and deleted. A deletion is
// stored at once; names, comments and the order are stored on OK.
#pragma once

#include <windows.h>

#include "favorites/favorites_state.h"
#include "page_engine/control_context.h"
#include "page_engine/window_catalogue.h"

// Controls of template 930 (the list, name and comment fields come from
// favorites_file.h, the tree from details_tree.h).
enum : INT {
  FAV_MANAGE_TEMPLATE = 930,
  FAV_MANAGE_COMMENT_LABEL = 1703,
  FAV_MANAGE_NAME_LABEL = 1704,
  FAV_MANAGE_DELETE = 1708,
  FAV_MANAGE_DOWN = 1709,
  FAV_MANAGE_UP = 1710,
  FAV_MANAGE_IMPORT = 1715,
  FAV_MANAGE_EXPORT = 1716,
  FAV_MANAGE_OK = 1092,
  FAV_MANAGE_CANCEL = 1091,
};

// Strings of the dialog's messages.
enum : INT {
  FAV_IDS_LENGTH = 425,
  FAV_IDS_DELETE_QUESTION = 484,
  FAV_IDS_IMPORT_CHANGED = 4720,
};

// Settings of the export: the proposed name, then the chosen path; the
// folder files go to on models outside device kinds 3 and 4.
enum : WORD { FAV_SET_EXPORT_PATH = 375, FAV_SET_EXPORT_FOLDER = 36886 };
// The shared folder of exported favourites on device kinds 3 and 4.
constexpr INT FAV_SHARED_FOLDER_KIND = 2;

// The window's descriptor and its dialog procedure.
extern const WndInfo FAV_ManageWindowInfo;
INT_PTR CALLBACK PG_Window36Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// Items of the window.
INT_PTR FAV_HandleManageList(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR FAV_HandleManageNameEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR FAV_HandleManageCommentEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                    const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR FAV_OnManageUp(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                       const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR FAV_OnManageDown(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR FAV_OnManageDelete(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
// Button 1715: the open-file dialog whose check routine imports the file;
// an imported name another line has already is shown with its message and
// left in the name field to be changed.
INT_PTR FAV_OnManageImport(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
// The import dialog's check routine: reads the file into the next free slot
// (a refused file shows its path and the dialog asks again), lets the user
// accept the settings this printer changed, and appends the line. The name
// and extension offsets are not used.
BOOL FAV_OnImportFile(ControlContext* pContext, LPCWSTR pszPath, INT nNameOffset, INT nExtOffset);
// Button 1716: the line's name without the characters a file name cannot
// hold is proposed (setting 375), the default folder made, the save-file
// dialog run and the favourite shown in the tree written to the chosen path;
// 375 is emptied afterwards.
INT_PTR FAV_OnManageExport(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
// Makes every missing level of the export's default folder.
BOOL FAV_CreateExportFolder(ControlContext* pContext);
INT_PTR FAV_OnManageOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                       const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR FAV_OnManageCancel(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);

// Enables the fields and buttons for the selection: nPosition -1 means none
// (fields cleared, the tree emptied); name, comment, delete and export only
// for a user-made favourite; up unless at the top, down unless at the
// bottom; import while the list has fewer lines than slots.
void FAV_UpdateManageControls(HWND hWindow, BOOL fUserMade, INT nCount, INT nPosition, INT nSlotCount);

// The name field against the name rules and every other line's name, without
// a message. FALSE when refused: the focus then moves to the comment field,
// which makes the name field show its message.
BOOL FAV_CheckManageName(HWND hWindow);

// The list position setting 442 takes on OK (pnPosition in: the current
// value, out: the new one). FALSE fails the OK: the selected favourite is
// gone on a model of a device kind other than 3 and 4.
BOOL FAV_ComputeSelPositionOnOk(const FavoritesState* pFavorites, ManageEntry* const* ppLines, INT nLines,
                                WORD wDeviceKind, INT* pnPosition);
// The position setting 442 takes on Cancel: the deletions stay stored.
INT FAV_ComputeSelPositionOnCancel(const FavoritesState* pFavorites, INT nPosition);

// Writes every line's "Name" and "Comment" to its slot, then "UserIndex" as
// the lines' slots in order ended by zeros (nSlotCount numbers).
BOOL FAV_WriteManageEntries(HANDLE hPrinter, ModelContext* pModel, ManageEntry* const* ppLines, INT nLines,
                            INT nSlotCount);
// Replaces the favourites list by entries made from the lines in their
// order; the comments move over to the new entries.
BOOL FAV_RebuildFavoriteList(FavoritesState* pFavorites, ManageEntry* const* ppLines, INT nLines);
