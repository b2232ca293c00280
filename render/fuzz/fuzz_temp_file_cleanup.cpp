// Feeds the temporary files' clean-up record names of any shape (one per line:
// long ones, runs of "/", relative ones, names with "\" that make nested keys)
// over a scratch tree, and stops when anything but a print file of ours that a
// record named went away.
#include <windows.h>

#include <platform/testing.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/temp_print_file.h"

namespace {

using WText = std::basic_string<WCHAR>;

struct ScratchFile {
  const WCHAR* path;
  bool ours;    // "ZQP", hex digits, ".tmp" in an absolute path
  bool folder;  // a folder with such a name is never ours
};

const ScratchFile kTree[] = {
    {TEXT("C:\\Windows\\Temp\\ZQP1.tmp"), true, false},
    {TEXT("C:\\Windows\\Temp\\ZQPAB.tmp"), true, false},
    {TEXT("C:\\Windows\\Temp\\sub\\ZQP2.tmp"), true, false},
    {TEXT("C:\\Windows\\Temp\\ZQP12345.tmp"), false, false},
    {TEXT("C:\\Windows\\Temp\\keep.txt"), false, false},
    {TEXT("C:\\Windows\\win.ini"), false, false},
    {TEXT("C:\\Windows\\Temp\\ZQPD.tmp"), false, true},
};

void MakeTree() {
  CreateDirectoryW(TEXT("C:\\Windows\\Temp\\sub"), nullptr);
  for (const ScratchFile& f : kTree) {
    if (f.folder) {
      CreateDirectoryW(f.path, nullptr);
      continue;
    }
    const HANDLE h = CreateFileW(f.path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) std::abort();
    DWORD written = 0;
    WriteFile(h, "kept", 4, &written, nullptr);
    CloseHandle(h);
  }
}

WCHAR Lower(WCHAR c) {
  return c >= TEXT('A') && c <= TEXT('Z') ? static_cast<WCHAR>(c + 32) : c;
}

// Whether a record made from `line`, read back as a path, names the file. A
// "\" in the line makes nested keys and runs of "\" make no empty ones, so the
// walk sees the first non-empty part.
bool Names(const WText& line, const WCHAR* path) {
  const std::size_t start = line.find_first_not_of(TEXT('\\'));
  if (start == WText::npos) return false;
  const std::size_t end = line.find(TEXT('\\'), start);
  const WText name = line.substr(start, end == WText::npos ? WText::npos : end - start);
  const int length = lstrlenW(path);
  if (static_cast<int>(name.size()) != length) return false;
  for (int i = 0; i < length; ++i) {
    const WCHAR c = name[static_cast<std::size_t>(i)] == TEXT('/') ? TEXT('\\') : name[static_cast<std::size_t>(i)];
    if (Lower(c) != Lower(path[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  platform::testing::ResetRegistry();
  OUT_SetRegistryBase(OUT_DEFAULT_REGISTRY_BASE);
  MakeTree();

  std::vector<WText> names(1);
  for (std::size_t i = 0; i < size && names.size() <= 32; ++i) {
    if (data[i] == '\n') {
      names.emplace_back();
    } else if (data[i] != 0) {
      names.back().push_back(static_cast<WCHAR>(data[i]));
    }
  }
  const WText list = WText(OUT_DEFAULT_REGISTRY_BASE) + OUT_TEMP_FILE_SUBKEY;
  HKEY key = nullptr;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, (list.substr(0, list.size() - 1)).c_str(), &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
  }
  for (const WText& name : names) {
    if (name.empty() || name.size() > 400) continue;
    if (RegCreateKeyW(HKEY_LOCAL_MACHINE, (list + name).c_str(), &key) == ERROR_SUCCESS) RegCloseKey(key);
  }

  const INT answer = OUT_CleanStaleTempFiles();
  if (answer != 0 && answer != -1) std::abort();
  for (const ScratchFile& f : kTree) {
    const DWORD attributes = GetFileAttributesW(f.path);
    if (attributes != INVALID_FILE_ATTRIBUTES) continue;
    bool named = false;
    for (const WText& name : names) named = named || Names(name, f.path);
    if (!f.ours || !named) std::abort();  // only a named print file of ours may go
  }
  if (platform::testing::OpenRegistryKeyCount() != 0) std::abort();
  return 0;
}
