// Directory searches with Windows wildcards: FindFirstFileW / FindNextFileW.
// Entries come in the order of a case-insensitive sort of their names, as an
// NTFS folder lists them, so results are the same on every run.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "../failure_injection.h"
#include "../kernel_objects.h"
#include "files.h"
#include "paths.h"

namespace platform::storage {
namespace {

// One search, taken as a snapshot: FindFirstFileW reads, sorts and stores the matching entries
// before it returns a handle, so files made or deleted later do not change what FindNextFileW
// reports. Entry 0 goes out with the handle and next then walks the rest. The lock guards next,
// because two threads may step the same handle.
class FindSearchObject : public KernelObject {
 public:
  const char* Kind() const override { return "find"; }
  std::mutex lock;
  std::vector<WIN32_FIND_DATAW> entries;
  std::size_t next = 0;
};

// Windows wildcard match without regard to case: '*' any run, '?' one
// character; "*.*" matches every name, dot or none.
bool WildcardMatch(WStringView pattern, WStringView name) {
  // Taken literally, "*.*" would need a dot and miss a name such as "README".
  if (pattern == u"*.*" || pattern == u"*") return true;
  std::size_t p = 0, n = 0, starP = WStringView::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || FoldUpper(pattern[p]) == FoldUpper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      // Remembers the star and first lets it match nothing. On a later mismatch the star takes one
      // more character and matching resumes behind it: for "*ab" and "aab", the 'b' fails on the
      // second 'a', n goes back to 1, and "ab" then matches.
      starP = p++;
      starN = n;
    } else if (starP != WStringView::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // Pattern left over after trailing stars means no match: "a*" accepts "a", but "a?" does not.
  return p == pattern.size();
}

// False tells the caller to leave the name out; out is then untouched.
bool FillEntry(const std::string& dir, const std::string& name, WIN32_FIND_DATAW& out) {
  struct stat st {};
  DWORD attributes = 0;
  if (!StatAttributes(dir + "/" + name, &st, &attributes)) return false;
  const WString wide = FromUtf8(name);
  // cFileName holds MAX_PATH units including the terminator, so 259 is the longest name that fits.
  if (wide.size() >= MAX_PATH) return false;
  // The zeros also terminate cFileName, since the copy below writes none, and give folders their
  // size of 0.
  std::memset(&out, 0, sizeof(out));
  // Names are listed as they are; hidden is what GetFileAttributesW adds.
  out.dwFileAttributes = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
  out.ftCreationTime = ToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  out.ftLastAccessTime = ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  out.ftLastWriteTime = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (!S_ISDIR(st.st_mode)) {
    // The size is split into two 32-bit halves: 5 GiB (0x140000000) becomes high 1, low
    // 0x40000000.
    const auto size = static_cast<std::uint64_t>(st.st_size);
    out.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    out.nFileSizeLow = static_cast<DWORD>(size);
  }
  std::copy(wide.begin(), wide.end(), out.cFileName);
  return true;
}

}  // namespace
}  // namespace platform::storage

using namespace platform::storage;

extern "C" {

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (platform::ShouldFail("FindFirstFileW")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (lpFileName == nullptr || lpFindFileData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // The pattern is the last component; the rest names the folder.
  WString text(lpFileName);
  // With one kind of separator left, a single rfind finds the last component.
  for (WCHAR& c : text) {
    if (c == u'/') c = u'\\';
  }
  // "C:\dir\*.txt" splits into "C:\dir\" and "*.txt", "C:*.txt" into "C:" and "*.txt", and a bare
  // "*.txt" searches ".". The folder keeps its backslash so that "C:\" stays distinct from "C:".
  const std::size_t cut = text.rfind(u'\\');
  const WString pattern = cut == WString::npos ? (text.size() >= 2 && text[1] == u':' ? text.substr(2) : text)
                                               : text.substr(cut + 1);
  WString folder = cut == WString::npos
                       ? (text.size() >= 2 && text[1] == u':' ? text.substr(0, 2) : WString(u"."))
                       : text.substr(0, cut + 1);
  // A name ending in a separator, such as "C:\dir\", leaves nothing to search for.
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DWORD error = 0;
  std::optional<WindowsPath> parsed = ParseWindowsPath(folder, &error);
  std::optional<std::string> dir = parsed ? ToLinux(*parsed, &error) : std::nullopt;
  if (!dir) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  DIR* d = opendir(dir->c_str());
  if (d == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if ((name == "." || name == "..") && parsed->rest.empty()) continue;  // a drive root has neither
    if (WildcardMatch(pattern, FromUtf8(name))) names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareNoCase(FromUtf8(a), FromUtf8(b)) < 0;
  });
  auto find = std::make_shared<FindSearchObject>();
  for (const std::string& name : names) {
    WIN32_FIND_DATAW entry;
    if (FillEntry(*dir, name, entry)) find->entries.push_back(entry);
  }
  // Tests the entries and not the names, since FillEntry may have dropped every match.
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *lpFindFileData = find->entries[0];
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  // The handle is made last, so no failure above leaves one behind.
  return platform::InsertHandle(find);
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  auto find = platform::LookupHandleAs<FindSearchObject>(hFindFile);
  if (!find) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpFindFileData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(find->lock);
  // next stays at the end, so further calls keep giving the same answer.
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *lpFindFileData = find->entries[find->next++];
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  // The typed lookup comes first so that a handle of another kind is refused before RemoveHandle
  // could take it away.
  if (!platform::LookupHandleAs<FindSearchObject>(hFindFile) || !platform::RemoveHandle(hFindFile)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
