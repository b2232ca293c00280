// Binding the job-control string library and writing its four attribute lines.
#include "pjl/pjl_job_control.h"

#include <string>

#include "activation_context.h"
#include "model_db/ddd_internal.h"
#include "model_db/model_queries.h"
#include "module_paths.h"
#include "pjl/pjl_internal.h"

namespace {

constexpr WORD kJclLibrarySelector = 3;  // model string: the library's file name

// The cast goes through void (*)(), which keeps compilers from warning about unlike function
// types. Nothing checks that F fits the export named, so a PFN_ type and its name must change
// together. A null address stays null for the caller to test.
template <typename F>
F JclBind(PjlBuildContext* pBuild, LPCSTR pszName) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(PJL_BindJobControlFunction(pBuild, pszName)));
}

// Writes what a library function answered: the text within the size given,
// from the system code page, cleaned and in the attribute form.
INT JclWriteAnswer(const PjlBuildContext* pBuild, INT nAnswer, const char* pBuffer, WORD wSize, char* pOut,
                INT cbRoom) {
  if (nAnswer == 0) return PJL_ERR_LIBRARY;
  // The scan stops at wSize, so a text that fills its buffer needs no terminator. The callers pass
  // their fixed size here, not the size variable that the library could rewrite.
  INT length = 0;
  while (length < wSize && pBuffer[length] != 0) ++length;
  PjlWideText text;
  // MultiByteToWideChar fails on a length of zero, so an empty answer skips the conversion and
  // goes on as an empty text instead of ending in PJL_ERR_CONVERT.
  if (length > 0) {
    const INT cch = MultiByteToWideChar(CP_ACP, 0, pBuffer, length, nullptr, 0);
    if (cch <= 0) return PJL_ERR_CONVERT;
    text.resize(static_cast<size_t>(cch));
    if (MultiByteToWideChar(CP_ACP, 0, pBuffer, length, text.data(), cch) != cch) return PJL_ERR_CONVERT;
  }
  PjlBlankControls(text, PjlHasBit(pBuild, 18));
  return PjlWriteAttribute(pBuild, text.c_str(), pOut, cbRoom);
}

bool JclSkipsUserInfo(const PjlHeaderContext* pJob) {
  // Both settings have to agree: without user info the host lines are still written unless the
  // prebuilt headers setting is 1.
  return PjlSettingNumber(pJob, PJLSET_USER_INFO) != 1 && PjlSettingNumber(pJob, PJLSET_PREBUILT_HEADERS) == 1;
}

bool JclBookletSuppressed(const PjlBuildContext* pBuild) {
  return PjlHasBit(pBuild, 42) && (PjlSettingNumber(pBuild->pJob, PJLSET_JOB_TYPE) & 0xFFFF) == 3;
}

// The N-up code of the job, -1 for none.
INT JclNupCode(const PjlBuildContext* pBuild) {
  const PjlHeaderContext* job = pBuild->pJob;
  const WORD booklet = static_cast<WORD>(PjlSettingNumber(job, PJLSET_BOOKLET_MODE));
  // Booklet mode 2 gives the same code as an N-up setting of 2. When it is suppressed, or mode 1
  // has a form outside kForms, the N-up setting decides: mode 1 with form 514 gives 8, but with an
  // unlisted form and an N-up of 4 it gives 2.
  if (booklet == 2 && !JclBookletSuppressed(pBuild)) return 1;
  if (booklet == 1) {
    static constexpr WORD kForms[][2] = {{258, 7}, {259, 13}, {260, 8}, {514, 8}, {771, 10}, {1028, 11}};
    const WORD form = static_cast<WORD>(PjlSettingNumber(job, PJLSET_BOOKLET_FORM));
    for (const auto& row : kForms)
      if (row[0] == form) return row[1];
  }
  static constexpr WORD kPages[][2] = {{1, 0}, {2, 1}, {4, 2}, {8, 4}, {16, 6}, {32, 12}};
  const WORD pages = static_cast<WORD>(PjlSettingNumber(job, PJLSET_NUP));
  for (const auto& row : kPages)
    if (row[0] == pages) return row[1];
  return -1;
}

// A wide setting text in the system code page.
std::string JclAnsiText(LPCWSTR pszText) {
  if (pszText == nullptr || pszText[0] == 0) return std::string();
  const INT needed = WideCharToMultiByte(CP_ACP, 0, pszText, -1, nullptr, 0, nullptr, nullptr);
  // The count includes the terminator because the length passed is -1: "abc" needs 4 and is
  // resized to 3 below. A count of 1 is an empty result and 0 a failure; both give an empty text.
  if (needed <= 1) return std::string();
  std::string text(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, pszText, -1, text.data(), needed, nullptr, nullptr);
  text.resize(static_cast<size_t>(needed - 1));
  return text;
}

INT JclOwnerFromInput(PjlBuildContext* pBuild, DWORD dwMode, const std::string& owner, DWORD dwLayout,
                   DWORD dwTray, char* pOut, INT cbRoom) {
  const auto function = JclBind<PFN_JCL_OWNER_FROM_INPUT>(pBuild, PJL_JCL_OWNER_FROM_INPUT);
  if (function == nullptr) return PJL_ERR_LIBRARY;
  // The buffer has one zeroed byte beyond the size the library is told, so a text of the full 47
  // bytes still ends in a zero.
  char buffer[PJL_JCL_OWNER_SIZE + 1] = {};
  WORD size = PJL_JCL_OWNER_SIZE;
  DWORD extra = 0;
  const INT answer = function(dwMode, owner.c_str(), dwLayout, dwTray, buffer, &size, &extra);
  return JclWriteAnswer(pBuild, answer, buffer, PJL_JCL_OWNER_SIZE, pOut, cbRoom);
}

}  // namespace

FARPROC PJL_BindJobControlFunction(PjlBuildContext* pBuild, LPCSTR pszFunction) {
  if (pBuild == nullptr || pszFunction == nullptr) return nullptr;
  // The handle stays in the build after a successful load, so later binds skip the model lookup
  // and go straight to GetProcAddress.
  if (pBuild->hJobControl == nullptr) {
    LPWSTR name = nullptr;
    if (DDD_GetModelString(pBuild->pMain, kJclLibrarySelector, &name) != 0 || name == nullptr) {
      DDD_FreeMemory(name);
      return nullptr;
    }
    WCHAR path[MAX_PATH] = {};
    // The name is joined to the folder with no separator added, so the folder text has to end in
    // one. UTIL_GetDriverDirectory is given the size in bytes, while the lengths below count
    // characters.
    bool ok = DddIsPlainFileName(name) && UTIL_GetDriverDirectory(path, sizeof(path));
    if (ok) {
      const INT folder = lstrlenW(path);
      const INT file = lstrlenW(name);
      // The strict comparison leaves room for the terminator: with MAX_PATH at 260, a folder of
      // 250 characters takes a name of 9 but not one of 10.
      ok = folder + file < MAX_PATH;
      if (ok) lstrcpynW(path + folder, name, MAX_PATH - folder);
    }
    DDD_FreeMemory(name);
    if (!ok) return nullptr;
    pBuild->hJobControl = ACTX_LoadLibrary(UTIL_GetDriverInstance(), path, 0);
    if (pBuild->hJobControl == nullptr) return nullptr;
  }
  return GetProcAddress(pBuild->hJobControl, pszFunction);
}

// Addresses handed out by PJL_BindJobControlFunction must not be called after this. Clearing the
// handle makes a second call do nothing and lets a later bind load the library anew.
void PJL_ReleaseJobControl(PjlBuildContext* pBuild) {
  if (pBuild == nullptr || pBuild->hJobControl == nullptr) return;
  FreeLibrary(pBuild->hJobControl);
  pBuild->hJobControl = nullptr;
}

INT PJL_WriteNupAttribute(PjlBuildContext* pBuild, char* pOut, INT cbRoom) {
  if (pBuild == nullptr) return PJL_ERR_LIBRARY;
  const INT code = JclNupCode(pBuild);
  // A job without a code writes no line, and the library is not loaded for its sake.
  if (code < 0) return 0;
  const auto function = JclBind<PFN_JCL_NUP>(pBuild, PJL_JCL_NUP);
  if (function == nullptr) return PJL_ERR_LIBRARY;
  char buffer[PJL_JCL_NUP_SIZE + 1] = {};
  WORD size = PJL_JCL_NUP_SIZE;
  DWORD extra = 0;
  const INT answer = function(static_cast<DWORD>(code), buffer, &size, &extra);
  return JclWriteAnswer(pBuild, answer, buffer, PJL_JCL_NUP_SIZE, pOut, cbRoom);
}

INT PJL_WriteHostAddressAttribute(PjlBuildContext* pBuild, char* pOut, INT cbRoom) {
  if (pBuild == nullptr) return PJL_ERR_LIBRARY;
  if (JclSkipsUserInfo(pBuild->pJob)) return 0;
  const auto function = JclBind<PFN_JCL_HOST_ADDRESS>(pBuild, PJL_JCL_HOST_ADDRESS);
  if (function == nullptr) return PJL_ERR_LIBRARY;
  char buffer[PJL_JCL_HOST_ADDRESS_SIZE + 1] = {};
  WORD size = PJL_JCL_HOST_ADDRESS_SIZE;
  DWORD extra = 0;
  const INT answer = function(buffer, &size, &extra);
  return JclWriteAnswer(pBuild, answer, buffer, PJL_JCL_HOST_ADDRESS_SIZE, pOut, cbRoom);
}

INT PJL_WriteHostNameAttribute(PjlBuildContext* pBuild, char* pOut, INT cbRoom) {
  if (pBuild == nullptr) return PJL_ERR_LIBRARY;
  if (JclSkipsUserInfo(pBuild->pJob)) return 0;
  const auto function = JclBind<PFN_JCL_HOST_NAME>(pBuild, PJL_JCL_HOST_NAME);
  if (function == nullptr) return PJL_ERR_LIBRARY;
  char buffer[PJL_JCL_HOST_NAME_SIZE + 1] = {};
  WORD size = PJL_JCL_HOST_NAME_SIZE;
  DWORD extra = 0;
  const INT answer = function(32, buffer, &size, nullptr, &extra);
  return JclWriteAnswer(pBuild, answer, buffer, PJL_JCL_HOST_NAME_SIZE, pOut, cbRoom);
}

INT PJL_GetOwnerTrayCode(PjlBuildContext* pBuild) {
  if (pBuild == nullptr) return PJL_ERR_DATA_MANAGER;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR tray = 0;
  ULONG_PTR source = 0;
  INT read = PjlReadSetting(pBuild->pJob, PJLSET_TRAY, &type, &size, &tray);
  if (read < 0) return read;
  read = PjlReadSetting(pBuild->pJob, PJLSET_SOURCE, &type, &size, &source);
  if (read < 0) return read;
  const WORD s265 = static_cast<WORD>(tray);
  const WORD s13 = static_cast<WORD>(source);
  WORD from = 0;
  // With bit 4 the source wins unless it is 15; without it the tray wins unless it is 258. For
  // tray 265 and source 1, bit 4 selects 1 and so code 1, while its absence selects 265 and so
  // code 3.
  if (PjlHasBit(pBuild, 4))
    from = s13 == 15 ? s265 : s13;
  else
    from = s265 == 258 ? s13 : s265;
  // These two values are answered from the output bin alone and do not reach kTrays, which is why
  // codes 8 to 10 are not in that table.
  if (from == 4 || from == 260) {
    const WORD bin = static_cast<WORD>(PjlSettingNumber(pBuild->pJob, PJLSET_OUTPUT_BIN));
    if (bin == 3) return 9;
    if (bin == 1 || bin == 2 || bin == 7 || bin == 8) return 10;
    return 8;
  }
  static constexpr WORD kTrays[][2] = {{7, 0},   {1, 1},   {3, 2}, {265, 3},
                                       {266, 4}, {267, 5}, {2, 6}, {257, 7}};
  for (const auto& row : kTrays)
    if (row[0] == from) return row[1];
  return 11;
}

INT PJL_WriteJobOwnerAttribute(PjlBuildContext* pBuild, char* pOut, INT cbRoom) {
  if (pBuild == nullptr) return PJL_ERR_LIBRARY;
  const PjlHeaderContext* job = pBuild->pJob;
  if (PjlSettingNumber(job, PJLSET_USER_INFO) != 1) return 0;
  const BYTE account = static_cast<BYTE>(PjlSettingNumber(job, PJLSET_ACCOUNT_MODE));

  // A text the user typed in the pop-up, or "UnknownUser".
  bool popupOwner = false;
  std::string popupText;
  if (PjlHasBit(pBuild, 25)) {
    const WORD popup = account != 0 ? PJLSET_POPUP_USER : PJLSET_POPUP_ADMIN;
    if (static_cast<BYTE>(PjlSettingNumber(job, popup)) == 1) {
      popupOwner = true;
      popupText = static_cast<BYTE>(PjlSettingNumber(job, PJLSET_POPUP_UNKNOWN)) == 1
                      ? std::string("UnknownUser")
                      : JclAnsiText(PjlSettingText(job, PJLSET_POPUP_TEXT));
    }
  }
  const WORD ownerSource =
      static_cast<WORD>(PjlSettingNumber(job, account != 0 ? PJLSET_OWNER_SOURCE_ACCOUNT : PJLSET_OWNER_SOURCE));

  DWORD mode = 0;
  DWORD layout = 0;
  DWORD tray = 0;
  // Under bit 2 or 3 the layout and tray stay 0 and the tray settings are not read, so a failed
  // read cannot stop the line. The owner source is not checked here either; an unlisted one is
  // dropped by the last switch unless a pop-up text is used.
  if (PjlHasBit(pBuild, 2) || PjlHasBit(pBuild, 3)) {
    mode = PjlHasBit(pBuild, 21) ? 5 : 1;
  } else {
    layout = static_cast<WORD>(PjlSettingNumber(job, PJLSET_NUP));
    // The booklet mode counts only when the N-up setting is 1; an N-up of 4 is passed as 4
    // whatever the booklet mode.
    if (layout == 1) {
      const WORD booklet = static_cast<WORD>(PjlSettingNumber(job, PJLSET_BOOKLET_MODE));
      if (booklet == 1)
        layout = 100;
      else if (booklet == 2 && !JclBookletSuppressed(pBuild))
        layout = 2;
    }
    const INT trayCode = PJL_GetOwnerTrayCode(pBuild);
    if (trayCode < 0) return trayCode;
    tray = static_cast<DWORD>(trayCode);
    // The mode follows the owner source even when a pop-up text replaces the owner, so source 2
    // writes no line in either case.
    switch (ownerSource) {
      case 0: case 1: case 5: case 7:
        mode = 3;
        break;
      case 3: case 4: case 6:
        mode = 4;
        break;
      default:
        return 0;
    }
  }

  if (popupOwner) return JclOwnerFromInput(pBuild, mode, popupText, layout, tray, pOut, cbRoom);
  switch (ownerSource) {
    case 0:
    case 3: {
      // Sources 0 and 3 hand over no owner text; the library gets only the mode, layout and tray.
      // The other listed sources send the stored owner text through JclOwnerFromInput.
      const auto function = JclBind<PFN_JCL_OWNER_FROM_USER_HOST>(pBuild, PJL_JCL_OWNER_FROM_USER_HOST);
      if (function == nullptr) return PJL_ERR_LIBRARY;
      char buffer[PJL_JCL_OWNER_SIZE + 1] = {};
      WORD size = PJL_JCL_OWNER_SIZE;
      DWORD extra = 0;
      const INT answer = function(mode, layout, tray, buffer, &size, &extra);
      return JclWriteAnswer(pBuild, answer, buffer, PJL_JCL_OWNER_SIZE, pOut, cbRoom);
    }
    case 1: case 4: case 5: case 6: case 7: {
      const WORD textSetting = account != 0 ? PJLSET_OWNER_TEXT_ACCOUNT : PJLSET_OWNER_TEXT_USER;
      return JclOwnerFromInput(pBuild, mode, JclAnsiText(PjlSettingText(job, textSetting)), layout, tray, pOut, cbRoom);
    }
    default:
      return 0;
  }
}
