// GetOpenFileNameW and GetSaveFileNameW over a script of answers: the dialog
// checks the caller's record as the real one does, takes the user's choice
// from the script, applies the same rules to it (default extension, paths
// that must exist, the overwrite question) and hands back the path with its
// name and extension offsets, or the error of a buffer that is too small.
#include <commdlg.h>
#include <platform/testing_comctl.h>
#include <windows.h>

#include <string>

#include "../kernel/text.h"
#include "../storage/paths.h"
#include "../user/window_internal.h"
#include "common_dialogs.h"

namespace platform::comdlg {
namespace {

using testing::FileDialogAnswer;
using testing::FileDialogRecord;
using WString = std::basic_string<WCHAR>;

using FileDialogs = Script<FileDialogAnswer, FileDialogRecord>;

FileDialogs& TheFileDialogs() {
  static FileDialogs* d = new FileDialogs;
  return *d;
}

WString TextOf(LPCWSTR s) {
  return s == nullptr ? WString() : WString(s);
}

// The filter is pairs of texts, each ended by a NUL, the list by a second NUL.
std::vector<std::pair<WString, WString>> ReadFilters(LPCWSTR filter) {
  std::vector<std::pair<WString, WString>> pairs;
  if (filter == nullptr) return pairs;
  const WCHAR* p = filter;
  while (*p != 0) {
    WString description(p);
    p += description.size() + 1;
    if (*p == 0) break;  // a description without its pattern ends the list
    WString pattern(p);
    p += pattern.size() + 1;
    pairs.emplace_back(std::move(description), std::move(pattern));
  }
  return pairs;
}

bool EqualNoCase(const WString& a, const WString& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToUpperUnit(a[i]) != ToUpperUnit(b[i])) return false;
  }
  return true;
}

// Why the dialog would not take `path`, or empty when it would. The dialog
// itself refuses such a choice and stays open; a person then tries again.
std::string Refusal(const OPENFILENAMEW& ofn, bool save, const WString& path, bool replaceExisting) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it names a folder";
  const NameOffsets offsets = SplitPath(path);
  const WString folder = path.substr(0, offsets.name);
  if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0) {
    const DWORD folderAttributes = GetFileAttributesW(folder.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES || (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return "its folder does not exist";
    }
  }
  if ((ofn.Flags & OFN_FILEMUSTEXIST) != 0 && !exists) return "the file does not exist";
  if (save && exists && (ofn.Flags & OFN_OVERWRITEPROMPT) != 0 && !replaceExisting) {
    return "the user would not replace it";
  }
  return std::string();
}

// Hands the chosen path to the caller's record.
BOOL DeliverPath(OPENFILENAMEW* ofn, const WString& path, const FileDialogAnswer& answer,
                 FileDialogRecord& record) {
  const NameOffsets offsets = SplitPath(path);
  const std::size_t needed = path.size() + 1;
  if (needed > ofn->nMaxFile || path.size() > 0xFFFF) {
    // The first character of the buffer tells the size that was needed.
    ofn->lpstrFile[0] = static_cast<WCHAR>(needed > 0xFFFF ? 0xFFFF : needed);
    SetExtendedError(FNERR_BUFFERTOOSMALL);
    return FALSE;
  }
  path.copy(ofn->lpstrFile, path.size());
  ofn->lpstrFile[path.size()] = 0;
  ofn->nFileOffset = static_cast<WORD>(offsets.name);
  ofn->nFileExtension = static_cast<WORD>(offsets.extension);
  if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
    const WString name = path.substr(offsets.name);
    const std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1);
    name.copy(ofn->lpstrFileTitle, n);
    ofn->lpstrFileTitle[n] = 0;
  }
  if ((ofn->Flags & OFN_HIDEREADONLY) == 0) {
    ofn->Flags =
        answer.readOnly ? (ofn->Flags | OFN_READONLY) : (ofn->Flags & ~static_cast<DWORD>(OFN_READONLY));
  }
  ofn->Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
  if (ofn->lpstrDefExt != nullptr) {
    const WString extension = offsets.extension == 0 ? WString() : path.substr(offsets.extension);
    if (!EqualNoCase(extension, ofn->lpstrDefExt)) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  }
  if (answer.filterIndex) ofn->nFilterIndex = *answer.filterIndex;
  record.result = TRUE;
  return TRUE;
}

BOOL RunFileDialog(OPENFILENAMEW* ofn, bool save) {
  SetExtendedError(0);
  const char* kind = save ? "save-file dialog" : "open-file dialog";
  if (ofn == nullptr) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W) {
    SetExtendedError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLEHOOK) != 0 && ofn->lpfnHook == nullptr) {
    SetExtendedError(CDERR_NOHOOK);
    return FALSE;
  }

  FileDialogRecord record;
  record.save = save;
  record.request = *ofn;
  record.title = TextOf(ofn->lpstrTitle);
  record.initialDirectory = TextOf(ofn->lpstrInitialDir);
  record.defaultExtension = TextOf(ofn->lpstrDefExt);
  record.filters = ReadFilters(ofn->lpstrFilter);
  for (DWORD i = 0; i < ofn->nMaxFile && ofn->lpstrFile[i] != 0; ++i)
    record.initialFile.push_back(ofn->lpstrFile[i]);

  if ((ofn->Flags &
       (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE | OFN_ALLOWMULTISELECT)) != 0) {
    // Hooks, custom templates and multiple selection need a real dialog
    // window; nothing in the package asks for them.
    user::ReportUiFailure(std::string(kind) + ": hooks, templates and multiple selection are not supported");
    SetExtendedError(CDERR_DIALOGFAILURE);
    record.error = CDERR_DIALOGFAILURE;
    TheFileDialogs().Record(std::move(record));
    return FALSE;
  }

  const HWND owner = ofn->hwndOwner;
  const user::ModalFrame frame = user::EnterModal(owner);
  BOOL result = FALSE;
  std::string refusal;
  for (;;) {
    std::optional<FileDialogAnswer> answer = TheFileDialogs().Next();
    if (!answer) {
      std::string what =
          std::string(kind) + " \"" + WideToAnsi(record.title.c_str()) + "\" has no scripted answer";
      if (!refusal.empty()) what += " after refusing the last one: " + refusal;
      user::ReportUiFailure(what);
      break;
    }
    if (!answer->path) break;  // Cancel
    record.tries.push_back(*answer->path);
    DWORD error = 0;
    std::optional<storage::WindowsPath> parsed = storage::ParseWindowsPath(*answer->path, &error);
    if (!parsed || parsed->rest.empty()) {
      user::ReportUiFailure(std::string(kind) + ": the scripted answer \"" +
                            WideToAnsi(answer->path->c_str()) + "\" is not a file path");
      break;
    }
    WString path = parsed->Full();
    // A name typed without extension gets the default one.
    if (ofn->lpstrDefExt != nullptr && ofn->lpstrDefExt[0] != 0 && SplitPath(path).extension == 0 &&
        path.back() != u'.') {
      path += u'.';
      path += ofn->lpstrDefExt;
    }
    refusal = Refusal(*ofn, save, path, answer->replaceExisting);
    if (!refusal.empty()) continue;  // the dialog stays open for the next try
    result = DeliverPath(ofn, path, *answer, record);
    if (result && (!save || (ofn->Flags & OFN_NOCHANGEDIR) == 0)) {
      // The dialog leaves the process in the chosen folder.
      const WString folder = path.substr(0, SplitPath(path).name);
      SetCurrentDirectoryW(folder.c_str());
    }
    break;
  }
  user::LeaveModal(frame);
  record.result = result;
  record.error = CommDlgExtendedError();
  TheFileDialogs().Record(std::move(record));
  return result;
}

}  // namespace

NameOffsets SplitPath(const std::basic_string<WCHAR>& path) {
  NameOffsets offsets;
  const std::size_t separator = path.find_last_of(u"\\/:");
  offsets.name = separator == WString::npos ? 0 : separator + 1;
  const std::size_t dot = path.find_last_of(u'.');
  if (dot != WString::npos && dot >= offsets.name) offsets.extension = dot + 1;
  return offsets;
}

}  // namespace platform::comdlg

extern "C" {

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) {
  return platform::comdlg::RunFileDialog(lpofn, false);
}

BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) {
  return platform::comdlg::RunFileDialog(lpofn, true);
}

}  // extern "C"

namespace platform::testing {

void AnswerFileDialog(const FileDialogAnswer& answer) {
  platform::comdlg::TheFileDialogs().Push(answer);
}

std::vector<FileDialogRecord> ShownFileDialogs() {
  return platform::comdlg::TheFileDialogs().Shown();
}

std::size_t PendingFileDialogAnswers() {
  return platform::comdlg::TheFileDialogs().Pending();
}

}  // namespace platform::testing

namespace platform::comdlg {

void ResetFileDialogs() {
  TheFileDialogs().Reset();
}

}  // namespace platform::comdlg
