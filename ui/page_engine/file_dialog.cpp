// The file-open and file-save buttons: the common file dialog built from a
// FileDialogSpec, shown until the user picks a path that passes its limits,
// character rules and check routine or cancels, and the path or its parts
// written into settings.

#include <climits>
#include <cstring>

#include "dm_client.h"
#include "model_db/model_queries.h"
#include "page_engine/button_actions.h"
#include "page_engine/file_helpers.h"
#include "page_engine/text_rules.h"
#include "page_engine/text_services.h"
#include "page_engine/window_helpers.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

constexpr INT kMessageCaptionId = 265;
// The length message formatted with the limits.
constexpr INT kLimitsMessageId = 448;
// The message formatted with the refused path; also what a path too long
// for its setting shows when the dialog record names no length message.
constexpr INT kPathMessageId = 4716;
// The window whose length message lists its limits in its own order.
constexpr INT kPictureWindow = 17;
// The setting whose stored text names a file: its directory is the part up
// to the last backslash.
constexpr WORD kPictureFileSetting = 1829;
constexpr INT kSharedFolderKind = 2;
constexpr INT kMessageChars = 512;
constexpr INT kNameChars = 127;
// The flags a path part is checked with: not blank, and 0x2.
constexpr DWORD kPartRulesFlags = 0x102;

// A text setting of the context's current settings copied into the buffer;
// FALSE when it cannot be read or is no text.
BOOL ReadTextSetting(ControlContext* pContext, WORD wId, LPWSTR pszOut, INT cchOut) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer)) return FALSE;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, settings, printer, &type, &size, &value) != DMA_OK || type != DMA_TYPE_TEXT) return FALSE;
  pszOut[0] = 0;
  if (value != 0) lstrcpynW(pszOut, reinterpret_cast<LPCWSTR>(value), cchOut);
  return TRUE;
}

// Writes the text as a wide string of limit × 2 + 2 bytes: a zero-filled
// block that always ends in a terminator. The caller has checked that the
// text fits.
BOOL WriteTextSetting(ControlContext* pContext, WORD wId, LPCWSTR pszText, INT cchLength, INT nLimit) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || cchLength > nLimit) return FALSE;
  const INT cb = nLimit * 2 + 2;
  auto* block = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(cb)));
  if (block == nullptr) return FALSE;
  std::memcpy(block, pszText, static_cast<SIZE_T>(cchLength) * sizeof(WCHAR));
  LPCWSTR value = block;
  const BOOL written = DMAC_SetValue(wId, settings, printer, DMA_TYPE_TEXT, cb, &value) == DMA_OK;
  GlobalFree(block);
  return written;
}

BOOL LoadText(INT nId, LPWSTR pszOut, INT cchOut) {
  if (nId == PG_NONE || nId <= 0) return FALSE;
  return LoadStringW(UTIL_ResourceModule(), static_cast<UINT>(nId), pszOut, cchOut) > 0;
}

// The directory the dialog opens in when no stored one is usable: the model
// default or the dialog record's string, the shared folder for its marker.
BOOL SpecDirectory(ControlContext* pContext, const FileDialogSpec* pSpec, LPCWSTR pszShared, LPWSTR pszOut) {
  pszOut[0] = 0;
  if (pSpec->nInitialDirStringId == PG_NONE && pSpec->sInitialDirDefaultId != 0) {
    if (pSpec->sInitialDirDefaultId == PG_SHARED_FOLDER_ITEM) {
      lstrcpynW(pszOut, pszShared, PG_FILE_BUFFER_CHARS);
      return TRUE;
    }
    ULONG_PTR value = 0;
    WORD type = 0;
    WORD status = 0;
    ModelContext* model = PG_GetContextModel(pContext);
    if (model == nullptr ||
        !DDD_GetDefaultValue(model, static_cast<WORD>(pSpec->sInitialDirDefaultId), &value, &type, &status))
      return FALSE;
    if (type == DMA_TYPE_TEXT && value != 0)
      lstrcpynW(pszOut, reinterpret_cast<LPCWSTR>(value), PG_FILE_BUFFER_CHARS);
    DDD_FreeDefaultValue(value, type);
    return TRUE;
  }
  LoadText(pSpec->nInitialDirStringId, pszOut, PG_FILE_BUFFER_CHARS);
  if (pSpec->sInitialDirDefaultId == PG_SHARED_FOLDER_ITEM) lstrcpynW(pszOut, pszShared, PG_FILE_BUFFER_CHARS);
  return TRUE;
}

// Length of the text within the buffer; a text without terminator in it
// counts as the whole buffer.
INT BoundedLength(LPCWSTR pszText, INT cchBuffer) {
  INT length = 0;
  while (length < cchBuffer && pszText[length] != 0) ++length;
  return length;
}

BOOL BreaksRules(LPCWSTR pszText, const TextRules* pRules) {
  return pRules != nullptr &&
         !CTL_ValidateText(pszText, pRules->puAllowedSingle, pRules->puAllowedDouble, pRules->puForbiddenSingle,
                           pRules->puForbiddenDouble, kPartRulesFlags, 0);
}

// Whether the text has an ANSI form of at most cbLimit bytes.
BOOL FitsAnsi(LPCWSTR pszText, INT cbLimit) {
  if (pszText[0] == 0) return TRUE;
  const INT bytes = PG_GetAnsiLength(pszText);
  return bytes > 0 && bytes <= cbLimit;
}

}  // namespace

void CTL_ShowFileDialogMessage(HWND hWindow, ControlContext* pContext, const FileDialogSpec* pSpec, INT nMessageId,
                               LPCWSTR pszPath) {
  if (pSpec == nullptr || nMessageId == PG_NONE || nMessageId <= 0) return;
  LPWSTR text = nullptr;
  if (nMessageId == kLimitsMessageId) {
    const INT name = pSpec->nMaxNameChars;
    const INT dir = pSpec->nMaxDirBytes;
    if (pContext != nullptr && pContext->nWindow == kPictureWindow)
      PG_FormatResourceString(hWindow, &text, kMessageChars, kLimitsMessageId, 1, dir, name, dir, dir / 2);
    else
      PG_FormatResourceString(hWindow, &text, kMessageChars, kLimitsMessageId, 1, dir, dir, dir / 2, name);
  } else if (nMessageId == kPathMessageId) {
    PG_FormatResourceString(hWindow, &text, kMessageChars, kPathMessageId, pszPath != nullptr ? pszPath : TEXT(""));
  }
  if (text != nullptr) {
    PG_ShowResourceMessage(hWindow, kMessageCaptionId, nullptr, MB_ICONWARNING, PG_NONE, text);
    GlobalFree(text);
  } else {
    PG_ShowResourceMessage(hWindow, kMessageCaptionId, nullptr, MB_ICONWARNING, nMessageId, nullptr);
  }
}

BOOL CTL_BuildFileDialog(HWND hWindow, ControlContext* pContext, const CtrlInfo*, const FileDialogSpec* pSpec,
                         FileDialogArea* pArea) {
  if (pSpec == nullptr || pArea == nullptr) return FALSE;
  WCHAR stored[PG_FILE_BUFFER_CHARS] = {};
  WCHAR initialName[PG_FILE_BUFFER_CHARS] = {};
  WCHAR shared[PG_FILE_BUFFER_CHARS] = {};
  if (pSpec->wJoinedSettingId != 0 &&
      !ReadTextSetting(pContext, pSpec->wJoinedSettingId, stored, PG_FILE_BUFFER_CHARS))
    return FALSE;
  if (pSpec->wInitialNameSettingId != 0 &&
      !ReadTextSetting(pContext, pSpec->wInitialNameSettingId, initialName, PG_FILE_BUFFER_CHARS))
    return FALSE;
  if (pSpec->sInitialDirDefaultId == PG_SHARED_FOLDER_ITEM &&
      !UTIL_GetSharedFolder(kSharedFolderKind, shared, PG_FILE_BUFFER_CHARS))
    return FALSE;

  if (pSpec->sInitialDirDefaultId == PG_SHARED_FOLDER_ITEM) lstrcpynW(stored, shared, PG_FILE_BUFFER_CHARS);
  if (pSpec->wJoinedSettingId == kPictureFileSetting) {
    INT cut = lstrlenW(stored);
    while (cut > 0 && stored[cut - 1] != TEXT('\\')) --cut;
    stored[cut > 0 ? cut - 1 : 0] = 0;
  }
  if (PG_IsDirectory(stored)) {
    lstrcpynW(pArea->szInitialDir, stored, PG_FILE_BUFFER_CHARS);
  } else {
    WCHAR fromSpec[PG_FILE_BUFFER_CHARS] = {};
    if (!SpecDirectory(pContext, pSpec, shared, fromSpec)) return FALSE;
    if (!CTL_ExpandPathPlaceholder(fromSpec, &pArea->pszExpandedDir)) return FALSE;
  }
  lstrcpynW(pArea->szFile, initialName, PG_FILE_BUFFER_CHARS);

  const BOOL title = LoadText(pSpec->nTitleStringId, pArea->szTitle, kNameChars);
  const BOOL extension = LoadText(pSpec->nDefaultExtStringId, pArea->szDefaultExt, kNameChars);
  WCHAR description[128] = {};
  WCHAR pattern[128] = {};
  BOOL filter = LoadText(pSpec->nFilterNameId, description, 128) && LoadText(pSpec->nFilterPatternId, pattern, 128);
  if (filter) {
    // description, its terminator, pattern, two terminators
    const INT cchDescription = lstrlenW(description);
    std::memcpy(pArea->szFilter, description, static_cast<SIZE_T>(cchDescription) * sizeof(WCHAR));
    std::memcpy(pArea->szFilter + cchDescription + 1, pattern, static_cast<SIZE_T>(lstrlenW(pattern)) * sizeof(WCHAR));
  }

  OPENFILENAMEW& request = pArea->request;
  request.lStructSize = sizeof(OPENFILENAMEW);
  request.hwndOwner = hWindow;
  request.hInstance = UTIL_ResourceModule();
  request.lpstrFilter = filter ? pArea->szFilter : nullptr;
  request.nFilterIndex = static_cast<DWORD>(pSpec->nFilterIndex);
  request.lpstrFile = pArea->szFile;
  request.nMaxFile = PG_FILE_BUFFER_CHARS;
  if (pArea->szInitialDir[0] != 0)
    request.lpstrInitialDir = pArea->szInitialDir;
  else if (pArea->pszExpandedDir != nullptr && pArea->pszExpandedDir[0] != 0)
    request.lpstrInitialDir = pArea->pszExpandedDir;
  request.lpstrTitle = title ? pArea->szTitle : nullptr;
  request.lpstrDefExt = extension ? pArea->szDefaultExt : nullptr;
  request.Flags = pSpec->nDialogFlags == -1 ? PG_FILE_DIALOG_FLAGS : static_cast<DWORD>(pSpec->nDialogFlags);
  return TRUE;
}

INT CTL_AcceptFileDialogResult(HWND hWindow, ControlContext* pContext, const CtrlInfo*, const FileDialogSpec* pSpec,
                               FileDialogArea* pArea) {
  if (pSpec == nullptr || pArea == nullptr) return -1;
  LPWSTR path = pArea->szFile;
  path[PG_FILE_BUFFER_CHARS - 1] = 0;
  const INT length = BoundedLength(path, PG_FILE_BUFFER_CHARS);
  const INT nameOffset = pArea->request.nFileOffset;
  INT extOffset = pArea->request.nFileExtension;
  // An answer whose offsets lie outside its own text names no file.
  if (nameOffset > length) return -1;
  if (extOffset <= nameOffset || extOffset > length || path[extOffset - 1] != TEXT('.')) extOffset = 0;

  if ((pSpec->wFlags & PG_FILE_CUT_EXTENSION) != 0 && extOffset > 0) path[extOffset - 1] = 0;
  const INT pathLength = lstrlenW(path);
  LPCWSTR name = path + nameOffset;
  const INT nameLength = lstrlenW(name);
  WCHAR directory[PG_FILE_BUFFER_CHARS] = {};
  std::memcpy(directory, path, static_cast<SIZE_T>(nameOffset) * sizeof(WCHAR));
  // Directory and name joined: the path itself once its extension is cut.
  LPCWSTR joined = path;
  const INT joinedLength = pathLength;

  BOOL tooLong = FALSE;
  if ((pSpec->wFlags & PG_FILE_NAME_LIMIT) != 0)
    tooLong = !FitsAnsi(name, INT_MAX) || nameLength > pSpec->nMaxNameChars;
  if (!tooLong && (pSpec->wFlags & PG_FILE_DIR_LIMIT) != 0) tooLong = !FitsAnsi(directory, pSpec->nMaxDirBytes);
  if (!tooLong && (pSpec->wFlags & PG_FILE_PATH_LIMIT) != 0) tooLong = !FitsAnsi(path, pSpec->nMaxPathBytes);
  if (tooLong) {
    CTL_ShowFileDialogMessage(hWindow, pContext, pSpec, pSpec->nLengthMessageId, path);
    return 1;
  }
  // Every part stored must fit its setting whole: a cut path would name
  // another file.
  const bool nameStored = pSpec->wNameSettingId != 0 && pSpec->nMaxNameChars > 0;
  const bool joinedStored = pSpec->wJoinedSettingId != 0 && pSpec->nMaxDirBytes > 0;
  const bool pathStored = pSpec->wPathSettingId != 0 && pSpec->nMaxPathBytes > 0;
  if ((nameStored && nameLength > pSpec->nMaxNameChars) || (joinedStored && joinedLength > pSpec->nMaxDirBytes) ||
      (pathStored && pathLength > pSpec->nMaxPathBytes)) {
    const INT message = pSpec->nLengthMessageId != PG_NONE ? pSpec->nLengthMessageId : kPathMessageId;
    CTL_ShowFileDialogMessage(hWindow, pContext, pSpec, message, path);
    return 1;
  }
  if ((pSpec->wFlags & PG_FILE_NAME_RULES) != 0 && BreaksRules(name, pSpec->pNameRules)) {
    CTL_ShowFileDialogMessage(hWindow, pContext, pSpec, pSpec->pNameRules->nMessageId, path);
    return 1;
  }
  if ((pSpec->wFlags & PG_FILE_DIR_RULES) != 0 && BreaksRules(directory, pSpec->pDirRules)) {
    CTL_ShowFileDialogMessage(hWindow, pContext, pSpec, pSpec->pDirRules->nMessageId, path);
    return 1;
  }
  if (pSpec->pfnCheckPath != nullptr && !pSpec->pfnCheckPath(pContext, path, nameOffset, extOffset)) {
    if (pSpec->nRejectMessageId != 0) CTL_ShowFileDialogMessage(hWindow, pContext, pSpec, pSpec->nRejectMessageId, path);
    return 1;
  }
  if (nameStored && !WriteTextSetting(pContext, pSpec->wNameSettingId, name, nameLength, pSpec->nMaxNameChars))
    return -1;
  if (joinedStored && !WriteTextSetting(pContext, pSpec->wJoinedSettingId, joined, joinedLength, pSpec->nMaxDirBytes))
    return -1;
  if (pathStored && !WriteTextSetting(pContext, pSpec->wPathSettingId, path, pathLength, pSpec->nMaxPathBytes))
    return -1;
  return 0;
}

INT CTL_RunFileDialog(HWND hWindow, ControlContext* pContext, const CtrlInfo* pItem, INT nAction,
                      const FileDialogSpec* pSpec) {
  if (pSpec == nullptr) return -1;
  for (;;) {
    auto* area = static_cast<FileDialogArea*>(GlobalAlloc(GPTR, sizeof(FileDialogArea)));
    if (area == nullptr) return -1;
    if (!CTL_BuildFileDialog(hWindow, pContext, pItem, pSpec, area)) {
      if (area->pszExpandedDir != nullptr) GlobalFree(area->pszExpandedDir);
      GlobalFree(area);
      return -1;
    }
    BOOL chosen = FALSE;
    {
      ManifestContextScope scope;
      chosen = nAction == PG_ACTION_SAVE_FILE ? GetSaveFileNameW(&area->request) : GetOpenFileNameW(&area->request);
    }
    if (area->pszExpandedDir != nullptr) GlobalFree(area->pszExpandedDir);
    area->pszExpandedDir = nullptr;
    area->request.lpstrInitialDir = nullptr;
    INT result = 0;
    if (!chosen) {
      result = CommDlgExtendedError() != 0 ? -1 : 2;
    } else {
      const INT accepted = CTL_AcceptFileDialogResult(hWindow, pContext, pItem, pSpec, area);
      result = accepted == 0 ? 1 : (accepted < 0 ? -1 : 0);
    }
    GlobalFree(area);
    if (result != 0) return result;
  }
}
