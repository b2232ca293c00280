// Form paths and the form file of a form-creation job.
#include "form/form_paths.h"

#include "device_record.h"
#include "module_paths.h"
#include "output/create_directory.h"
#include "output/output_channel.h"
#include "utilities.h"

namespace {

constexpr WORD kFormPathSetName = 1829;
constexpr UINT kFormPathIdsExtension = 451;
// Characters of setting 1829's text.
constexpr int kFormPathNameChars = 128;
// The extension takes at most three characters, then the terminator.
constexpr int kFormPathExtensionUnits = 4;

bool FormPathSeparator(WCHAR c) {
  return c == TEXT('\\') || c == TEXT('/') || c == 0x00A5;
}

// A relative name whose components include "." or "..", which would climb
// out of the default folder.
bool FormPathClimbs(LPCWSTR name) {
  for (int start = 0;;) {
    int end = start;
    while (name[end] != 0 && !FormPathSeparator(name[end])) ++end;
    const int length = end - start;
    if ((length == 1 && name[start] == TEXT('.')) ||
        (length == 2 && name[start] == TEXT('.') && name[start + 1] == TEXT('.')))
      return true;
    if (name[end] == 0) return false;
    start = end + 1;
  }
}

// A name used as it stands: a network path ("\\" anywhere) or one whose
// first backslash follows a ":" that is not its first character.
bool FormPathIsFull(LPCWSTR name) {
  for (int i = 0; name[i] != 0; ++i) {
    if (name[i] == TEXT('\\') && name[i + 1] == TEXT('\\')) return true;
  }
  for (int i = 0; name[i] != 0; ++i) {
    if (name[i] == TEXT('\\')) return i > 1 && name[i - 1] == TEXT(':');
  }
  return false;
}

// Appends `tail` (read) to `path` (MAX_PATH units); false when it does not fit.
bool FormPathAppend(LPWSTR path, LPCWSTR tail) {
  const int used = lstrlenW(path);
  const int more = lstrlenW(tail);
  if (used + more >= MAX_PATH) return false;
  lstrcpynW(path + used, tail, MAX_PATH - used);
  return true;
}

// "." and the form file extension into `suffix` (5 units); false without it.
bool FormPathSuffix(LPWSTR suffix) {
  WCHAR extension[kFormPathExtensionUnits] = {};
  if (LoadStringW(UTIL_GetResourceModule(), kFormPathIdsExtension, extension, kFormPathExtensionUnits) <= 0)
    return false;
  suffix[0] = TEXT('.');
  lstrcpynW(suffix + 1, extension, kFormPathExtensionUnits);
  return true;
}

}  // namespace

BOOL FORM_ResolvePath(DeviceRecord* pdev, LPWSTR path) {
  if (pdev == nullptr || path == nullptr) return FALSE;
  path[0] = 0;
  LPCWSTR setting = PDEV_GetSettingString(pdev, kFormPathSetName);
  if (setting == nullptr || setting[0] == 0) return FALSE;
  WCHAR name[kFormPathNameChars + 1];
  lstrcpynW(name, setting, kFormPathNameChars + 1);
  if (FormPathIsFull(name)) return FormPathAppend(path, name) ? TRUE : FALSE;
  if (FormPathClimbs(name)) return FALSE;
  LPWSTR folder = UTIL_GetDefaultFolder();
  if (folder == nullptr) return FALSE;
  const bool fits = FormPathAppend(path, folder) && FormPathAppend(path, name);
  UTIL_FreeIfSet(folder);
  if (!fits) path[0] = 0;
  return fits ? TRUE : FALSE;
}

LPWSTR FORM_GetOverlayPath(DeviceRecord* pdev) {
  WCHAR path[MAX_PATH];
  WCHAR suffix[kFormPathExtensionUnits + 1];
  if (!FORM_ResolvePath(pdev, path) || !FormPathSuffix(suffix) || !FormPathAppend(path, suffix)) return nullptr;
  auto* shortPath = static_cast<LPWSTR>(GlobalAlloc(GPTR, MAX_PATH * sizeof(WCHAR)));
  if (shortPath == nullptr) return nullptr;
  const DWORD length = GetShortPathNameW(path, shortPath, MAX_PATH);
  // A missing file, or a short form that does not fit, leaves the text empty.
  if (length == 0 || length >= MAX_PATH) shortPath[0] = 0;
  return shortPath;
}

INT FORM_OpenRegistrationFile(DeviceRecord* pdev, LPWSTR opened) {
  if (opened != nullptr) opened[0] = 0;
  WCHAR path[MAX_PATH];
  WCHAR suffix[kFormPathExtensionUnits + 1];
  if (!FORM_ResolvePath(pdev, path) || !FormPathSuffix(suffix)) return -1;
  int cut = -1;
  for (int i = 0; path[i] != 0; ++i) {
    if (path[i] == TEXT('\\')) cut = i;
  }
  if (cut <= 0) return -1;
  path[cut] = 0;
  // A folder the user was told could not be made leaves no place for the form:
  // the job ends there rather than sending the form to the printer.
  if (UTIL_CreateDirectoryPath(UTIL_GetResourceModule(), path) != 0) return -1;
  WCHAR file[MAX_PATH];
  const DWORD length = GetShortPathNameW(path, file, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return -1;
  if (!FormPathAppend(file, TEXT("\\")) || !FormPathAppend(file, path + cut + 1) || !FormPathAppend(file, suffix))
    return -1;
  if (OUT_SwitchToFile(pdev->outputChannel, file) != 0) return -1;
  if (opened != nullptr) lstrcpynW(opened, file, MAX_PATH);
  return 0;
}
