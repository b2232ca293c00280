// Push buttons: the kind-6 behaviour that keeps a button's state with its
// setting and runs the action its kind data names (OK, Cancel, restore
// defaults, a sub-dialog or a property sheet of sub-pages on a copy of the
// settings, help, a file dialog, opening a document), the records of those
// actions, and the file dialog's placeholders and checks.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <cstddef>

#include "page_engine/control_context.h"
#include "page_engine/edit_records.h"

// ---- records ---------------------------------------------------------------------

// The record of a sub-dialog (one window) or a property sheet of sub-pages
// (one window per page).
struct SubDialogSpec {
  const WindowRecord* pWindows;
  WORD wCount;  // sub-pages: the page count; sub-dialog: 1 checks wValue's setting first
  WORD wValue;  // sub-dialog: the setting checked; sub-pages: the template of the first page
  INT nCaptionStringId;  // sub-pages: the caption string, PG_NONE for none
  WORD wCaptionFeatureId;  // sub-pages: non-zero names the caption by this feature instead
};

// The document or address a launch button opens: a string id, or PG_NONE for
// the model database's property string 29.
struct LaunchTextData {
  INT nStringId;
};

// A check routine of a file dialog: non-zero accepts the path (file name
// and extension at the given offsets, -1 for none).
using PG_FilePathCheck = BOOL (*)(ControlContext* pContext, LPCWSTR pszPath, INT nNameOffset, INT nExtOffset);

// Flags of a FileDialogSpec.
enum : WORD {
  PG_FILE_DIR_RULES = 0x01,
  PG_FILE_NAME_RULES = 0x02,
  PG_FILE_DIR_LIMIT = 0x04,
  PG_FILE_NAME_LIMIT = 0x08,
  PG_FILE_PATH_LIMIT = 0x10,
  PG_FILE_CUT_EXTENSION = 0x20,
};

// The initial directory named by the shared folder.
constexpr SHORT PG_SHARED_FOLDER_ITEM = -28650;
// OFN_READONLY | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON.
constexpr DWORD PG_FILE_DIALOG_FLAGS = 0x20805;
// Characters of the dialog's file and initial-directory buffers.
constexpr INT PG_FILE_BUFFER_CHARS = 261;

// Everything a file-open or file-save button needs (the kind data's record
// of actions 8 and 9).
struct FileDialogSpec {
  INT nFilterNameId;  // PG_NONE for none
  INT nFilterPatternId;
  INT nFilterIndex;
  INT nMaxNameChars;  // PG_FILE_NAME_LIMIT
  INT nMaxDirBytes;   // PG_FILE_DIR_LIMIT, ANSI bytes
  INT nMaxPathBytes;  // PG_FILE_PATH_LIMIT, ANSI bytes
  INT nLengthMessageId;
  INT nRejectMessageId;  // 0 refuses silently
  WORD wInitialNameSettingId;
  INT nInitialDirStringId;  // PG_NONE: the model default of sInitialDirDefaultId
  SHORT sInitialDirDefaultId;  // PG_SHARED_FOLDER_ITEM: the shared folder
  INT nTitleStringId;
  INT nDialogFlags;  // -1: PG_FILE_DIALOG_FLAGS
  INT nDefaultExtStringId;
  PG_FilePathCheck pfnCheckPath;
  WORD wJoinedSettingId;  // directory and name joined; also the directory shown next time
  WORD wNameSettingId;
  WORD wPathSettingId;
  WORD wFlags;
  const TextRules* pDirRules;
  const TextRules* pNameRules;
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(SubDialogSpec) == 24);
static_assert(offsetof(SubDialogSpec, nCaptionStringId) == 12);
static_assert(sizeof(FileDialogSpec) == 88);
static_assert(offsetof(FileDialogSpec, pfnCheckPath) == 56);
static_assert(offsetof(FileDialogSpec, pDirRules) == 72);
#endif

// The working area of one file-dialog run.
struct FileDialogArea {
  WCHAR szInitialDir[PG_FILE_BUFFER_CHARS];
  WCHAR szFile[PG_FILE_BUFFER_CHARS];
  WCHAR szTitle[127];
  WCHAR szDefaultExt[127];
  WCHAR szFilter[2 * 128 + 2];
  LPWSTR pszExpandedDir;  // GlobalAlloc, freed after the dialog
  OPENFILENAMEW request;
};

// ---- the behaviour ---------------------------------------------------------------

// PSN_SETACTIVE and 2524 refresh the state, WM_COMMAND runs the action (its
// answer); 0 for everything else.
INT_PTR CTL_HandleDefault(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData);
// The button's visibility from the constraint engine's code for its setting:
// the code itself with permission or for codes 0 and 6, else shown and
// disabled. 1 done, 0 failed or no setting bound.
BOOL CTL_RefreshButtonState(ControlContext* pContext, const CtrlInfo* pItem);
// Runs the action with the context's action field set; 1 without an item, 0
// otherwise.
INT_PTR CTL_RunButtonAction(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);

void CTL_ActionOk(ControlContext* pContext);
void CTL_ActionCancel(ControlContext* pContext);
// Help as PSN_HELP for the window.
void CTL_ActionHelp(ControlContext* pContext);
// Opens the document or address with the shell; nothing without a text.
void CTL_ActionLaunch(ControlContext* pContext, const LaunchTextData* pData);

// ---- restore defaults --------------------------------------------------------------

// Times DEVM_ResolveAllItems may report changes before the action gives up.
constexpr INT PG_DEFAULTS_MAX_ROUNDS = 100;

// Sets the window's settings back to their defaults with constraint
// resolution and a group question; the context's sub-dialog result is 0
// failed (settings as before), 1 done, 2 cancelled at the question
// (settings as before).
void CTL_ActionRestoreDefaults(ControlContext* pContext, const CtrlInfo* pItem);
// Of the zero-terminated collected ids, those not reset (not in pwReset) and
// those reset whose value differs from the snapshot: a new zero-terminated
// list (GlobalFree) and its count. FALSE on a missing argument or no memory.
BOOL CTL_FilterChangedIds(const WORD* pwCollected, const WORD* pwReset, const SettingsSet* pSnapshot,
                          const SettingsSet* pCurrent, WORD** ppwOut, INT* pcOut);

// ---- sub-dialogs and sub-pages ---------------------------------------------------

// Actions 4 and 5: 1 done (or nothing opened), 0 refused, -1 the dialog or
// sheet failed.
INT CTL_ActionOpenSubDialog(ControlContext* pContext, const CtrlInfo* pItem, INT nAction, const SubDialogSpec* pSpec);
// The property sheet of sub-pages over pData: 1 OK, 2 cancelled, -1 failed.
INT CTL_OpenPropertySheet(ControlContext* pContext, const SubDialogSpec* pSpec, SheetData* pData);

// ---- file dialogs ------------------------------------------------------------------

// The dialog shown until a path is accepted or the user cancels: 1 stored,
// 2 cancelled, -1 error.
INT CTL_RunFileDialog(HWND hWindow, ControlContext* pContext, const CtrlInfo* pItem, INT nAction,
                      const FileDialogSpec* pSpec);
// 1 built, 0 failed.
BOOL CTL_BuildFileDialog(HWND hWindow, ControlContext* pContext, const CtrlInfo* pItem, const FileDialogSpec* pSpec,
                         FileDialogArea* pArea);
// The path in the area's file buffer with the request's offsets: 0 accepted
// and stored, 1 refused (shown again), -1 storing failed.
INT CTL_AcceptFileDialogResult(HWND hWindow, ControlContext* pContext, const CtrlInfo* pItem,
                               const FileDialogSpec* pSpec, FileDialogArea* pArea);
// A warning box with message nMessageId (PG_NONE shows nothing); 448 and 4716
// are formatted first.
void CTL_ShowFileDialogMessage(HWND hWindow, ControlContext* pContext, const FileDialogSpec* pSpec, INT nMessageId,
                               LPCWSTR pszPath);
// The text with its "%SYSTEM%", "%ICM%" or "%DRIVER%" expanded (what follows
// the placeholder is dropped), as a new text (GlobalFree). 1, 0 failed.
BOOL CTL_ExpandPathPlaceholder(LPCWSTR pszText, LPWSTR* ppszOut);
