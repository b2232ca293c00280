// Drive-letter and UNC mapping, the system's folders, and their test controls.
#include "paths.h"

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <platform/testing.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace platform::storage {
namespace {

// Maps Windows path names onto Linux folders and back for the whole process. Input text is first
// made absolute and canonical by ParseWindowsPath, then ToLinux picks the mount for its root and
// matches each name against the disk; ToWindows goes the other way. All of this rests on one
// shared PathState behind a mutex, which Ready fills on first use with a private temporary drive
// C:. The mutex is not recursive, so code that holds it must not call the public functions that
// lock it themselves. The testing functions at the end change the same state.
struct Mount {
  WString root;  // "C:" or "\\SERVER\SHARE" as configured
  std::string folder;
};

// The lock guards every other field. Functions take it first and then call Ready, which does no
// locking of its own.
struct PathState {
  std::mutex lock;
  bool ready = false;
  std::vector<Mount> mounts;
  std::vector<std::string> ownedRoots;  // temporary roots removed at exit
  WString windows, system, temp, driver, current, documents, appData, localAppData, commonAppData, personal,
      programFiles;
  std::string libraryDir;
};

PathState& ThePaths() {
  // Allocated once and never destroyed, so RemoveOwnedRoots can still use the lock and the list
  // while static objects are being torn down at exit.
  static PathState* state = new PathState;
  return *state;
}

std::string DirectoryOfThisLibrary() {
  Dl_info info{};
  // dladdr names the loaded object that contains this function's own address, which gives the
  // library's file wherever it was loaded from. When the lookup or the conversion to an absolute
  // path fails, the result is the relative folder ".".
  if (dladdr(reinterpret_cast<void*>(&DirectoryOfThisLibrary), &info) != 0 && info.dli_fname != nullptr) {
    std::filesystem::path p(info.dli_fname);
    std::error_code ec;
    auto abs = std::filesystem::absolute(p, ec);
    if (!ec) return abs.parent_path().string();
  }
  return ".";
}

void RemoveOwnedRoots() {
  PathState& s = ThePaths();
  std::lock_guard<std::mutex> guard(s.lock);
  // The variable only has to exist; even an empty value keeps the folders.
  if (std::getenv("KEST_KEEP_ROOT") != nullptr) return;
  // The list can hold several roots, because each ResetFileSystem adds one and leaves the earlier
  // ones on disk until now. Errors go into `ec` so that a folder that cannot be removed does not
  // throw during exit.
  for (const std::string& root : s.ownedRoots) {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  s.ownedRoots.clear();
}

const WCHAR kDefaultWindows[] = u"C:\\Windows";

// Sets the default folders and makes them exist below the mounts.
void SetDefaultFolders(PathState& s) {
  // Order matters here: system and temp are built from windows, and driver and current from
  // system.
  s.windows = kDefaultWindows;
  s.system = s.windows + u"\\System32";
  s.temp = s.windows + u"\\Temp";
  s.driver = s.system + u"\\spool\\drivers\\x64\\3";
  s.current = s.system;
  s.documents = u"C:\\Users\\Public\\Documents";
  s.appData = u"C:\\Users\\kest\\AppData\\Roaming";
  s.localAppData = u"C:\\Users\\kest\\AppData\\Local";
  s.commonAppData = u"C:\\ProgramData";
  s.personal = u"C:\\Users\\kest\\Documents";
  s.programFiles = u"C:\\Program Files";
}

// The folder the process's roots are made in: $TMPDIR, or /tmp.
std::string RootBase() {
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && *base != 0 ? base : "/tmp";
}

// RemoveOrphanedRoots parses the names that MakeFreshRoot builds from this prefix, so the two must
// keep the same form: prefix, process id, '-', random letters.
constexpr char kRootPrefix[] = "kest-root-";

// Removes the roots that processes which have ended left behind (a crashed
// test never reaches the removal at exit). A root's name carries the id of
// the process that made it; only folders of this user whose process is gone
// are touched.
void RemoveOrphanedRoots(const std::string& base) {
  DIR* dir = opendir(base.c_str());
  if (dir == nullptr) return;
  const std::size_t prefix = sizeof kRootPrefix - 1;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix, kRootPrefix) != 0) continue;
    char* end = nullptr;
    const std::int64_t pid = std::strtoll(name.c_str() + prefix, &end, 10);
    // For "kest-root-4711-ab12CD" the number read is 4711 and `end` stops at the '-'. Names
    // without digits, without the '-' or with an id that is not positive are left alone; a pid of
    // 0 or below would make kill address process groups.
    if (end == name.c_str() + prefix || *end != '-' || pid <= 0 || pid == getpid()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH proves that
    // it is gone; a failure such as EPERM means that it exists under another user, so its folder
    // stays.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string path = base + "/" + name;
    struct stat st {};
    // lstat does not follow links, so a symbolic link with a matching name is skipped and its
    // target is not deleted.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  closedir(dir);
}

// A fresh temporary folder as drive C:, with the standard folders in it. The
// folder is this process's own; a process that cannot make one stops rather
// than share a drive with other processes.
void MakeFreshRoot(PathState& s) {
  const std::string base = RootBase();
  std::string pattern = base + "/" + kRootPrefix + std::to_string(getpid()) + "-XXXXXX";
  // mkdtemp writes the final name over the X characters, so it needs a writable, zero-terminated
  // copy of the pattern.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  const char* made = mkdtemp(buf.data());
  if (made == nullptr) {
    std::fprintf(stderr, "platform: cannot make a private drive C: under %s (%s); set TMPDIR to a writable folder\n",
                 base.c_str(), std::strerror(errno));
    // _Exit skips the atexit handlers. The caller holds the lock, and after the first set-up
    // RemoveOwnedRoots is registered and would wait for that same lock forever.
    std::_Exit(EXIT_FAILURE);
  }
  std::string root = made;
  s.ownedRoots.push_back(root);
  // Drops drives and shares mapped earlier as well, so a reset starts with C: alone.
  s.mounts.clear();
  s.mounts.push_back({u"C:", root + "/c"});
  SetDefaultFolders(s);
  // `current` is not in the list because it starts out equal to `system`.
  for (const WString* folder : {&s.windows, &s.system, &s.temp, &s.driver, &s.documents, &s.appData,
                                &s.localAppData, &s.commonAppData, &s.personal, &s.programFiles}) {
    std::string linux = root + "/c";
    // substr(2) cuts off the "C:", so "C:\Windows\Temp" becomes root + "/c/Windows/Temp".
    for (const char c : ToUtf8(WStringView(*folder).substr(2))) linux.push_back(c == '\\' ? '/' : c);
    std::error_code ec;
    std::filesystem::create_directories(linux, ec);
  }
}

// The caller must hold the lock. The first call does the whole set-up and later calls just return
// the state. Orphans are removed before the new root is made, and the exit handler is registered
// once, however many roots follow.
PathState& Ready() {
  PathState& s = ThePaths();
  if (!s.ready) {
    s.ready = true;
    RemoveOrphanedRoots(RootBase());
    MakeFreshRoot(s);
    s.libraryDir = DirectoryOfThisLibrary();
    std::atexit(RemoveOwnedRoots);
  }
  return s;
}

bool IsBadNameChar(WCHAR c) {
  // The colon is refused too, so "a:b" is no valid component; a drive's colon has been cut off
  // before components are checked. Separators need no test, since the text is already split at
  // them.
  return c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*' || c == u':';
}

// Splits `text` at backslashes into `parts`, applying "." and "..".
bool AppendComponents(WStringView text, std::vector<WString>& parts, DWORD* error) {
  std::size_t pos = 0;
  // `pos` ends at size + 1, so empty text makes one harmless pass with an empty part. Empty parts
  // are skipped, which lets doubled, leading and trailing backslashes through.
  while (pos <= text.size()) {
    std::size_t end = text.find(u'\\', pos);
    if (end == WStringView::npos) end = text.size();
    WStringView part = text.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      // `parts` may already hold the current directory, so ".." climbs through that as well. At
      // the root it has no effect: "..\a" gives just "a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    for (WCHAR c : part) {
      if (IsBadNameChar(c)) {
        *error = ERROR_INVALID_NAME;
        return false;
      }
    }
    // Windows drops trailing dots and blanks of a component.
    std::size_t keep = part.size();
    while (keep > 0 && (part[keep - 1] == u'.' || part[keep - 1] == u' ')) --keep;
    // A component made only of dots and blanks, such as "...", trims to nothing and is dropped.
    if (keep == 0) continue;
    parts.emplace_back(part.substr(0, keep));
  }
  return true;
}

WString Join(const std::vector<WString>& parts) {
  WString out;
  for (const WString& p : parts) {
    if (!out.empty()) out.push_back(u'\\');
    out += p;
  }
  return out;
}

// Finds the entry of `dir` whose name equals `name` without regard to case.
std::optional<std::string> FindNoCase(const std::string& dir, const std::string& name) {
  struct stat st {};
  // The name as written wins when the folder holds several spellings of it. lstat also counts a
  // link whose target is missing, since the entry itself exists.
  if (lstat((dir + "/" + name).c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  const WString wanted = FromUtf8(name);
  std::optional<std::string> found;
  // With several entries that differ only in case, the first one readdir returns is taken, and
  // that order is up to the file system.
  while (dirent* e = readdir(d)) {
    if (EqualNoCase(FromUtf8(e->d_name), wanted)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

WString WindowsPath::Full() const {
  if (rest.empty()) return root + u"\\";
  return root + u"\\" + rest;
}

// A root is its own parent: both "C:\" and "C:\a" give "C:\".
WString WindowsPath::Parent() const {
  const std::size_t cut = rest.rfind(u'\\');
  if (cut == WString::npos) return root + u"\\";
  return root + u"\\" + rest.substr(0, cut);
}

WString WindowsPath::LastComponent() const {
  const std::size_t cut = rest.rfind(u'\\');
  return cut == WString::npos ? rest : rest.substr(cut + 1);
}

// Must be called without the lock held, because relative input reads CurrentDirectory, which takes
// it. The path need not exist; no disk lookup or mount check happens here.
std::optional<WindowsPath> ParseWindowsPath(WStringView input, DWORD* error) {
  DWORD dummy = 0;
  if (error == nullptr) error = &dummy;
  WString text(input);
  for (WCHAR& c : text) {
    if (c == u'/') c = u'\\';
  }
  // Slashes are already turned, so "//?/C:/a" loses its prefix just like "\\?\C:\a". The prefix
  // goes before the UNC test, which would otherwise take "?" for a server name.
  if (text.rfind(u"\\\\?\\", 0) == 0) text.erase(0, 4);
  if (text.empty()) {
    *error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  WindowsPath out;
  std::vector<WString> parts;
  WStringView tail;
  if (text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\') {
    // \\server\share\rest
    const std::size_t serverEnd = text.find(u'\\', 2);
    if (serverEnd == WString::npos || serverEnd == 2) {
      *error = ERROR_BAD_PATHNAME;
      return std::nullopt;
    }
    std::size_t shareEnd = text.find(u'\\', serverEnd + 1);
    if (shareEnd == WString::npos) shareEnd = text.size();
    if (shareEnd == serverEnd + 1) {
      *error = ERROR_BAD_PATHNAME;
      return std::nullopt;
    }
    // In "\\srv\pub\a" the server ends at index 5 and the share at 9, so the root is "\\srv\pub"
    // and the tail "\a". As the share belongs to the root, ".." cannot climb out of it.
    out.root = text.substr(0, shareEnd);
    tail = WStringView(text).substr(shareEnd);
  } else if (text.size() >= 2 && text[1] == u':') {
    const WCHAR drive = FoldUpper(text[0]);
    if (drive < u'A' || drive > u'Z') {
      *error = ERROR_INVALID_NAME;
      return std::nullopt;
    }
    out.root = WString{drive, u':'};
    tail = WStringView(text).substr(2);
    if (tail.empty() || tail[0] != u'\\') {
      // "C:name" is relative to the current directory when that is on C:.
      std::optional<WindowsPath> cur = ParseWindowsPath(CurrentDirectory(), error);
      // When the current directory is on another drive, `parts` stays empty and "D:name" is taken
      // from the root of D:.
      if (cur && EqualNoCase(cur->root, out.root) && !cur->rest.empty()) {
        AppendComponents(cur->rest, parts, error);
      }
    }
  } else {
    std::optional<WindowsPath> cur = ParseWindowsPath(CurrentDirectory(), error);
    if (!cur) return std::nullopt;
    out.root = cur->root;
    // With "C:\Windows\System32" current, "a" becomes "C:\Windows\System32\a", while "\a" keeps
    // only the drive and becomes "C:\a".
    if (text[0] != u'\\') AppendComponents(cur->rest, parts, error);
    tail = text;
  }
  if (!AppendComponents(tail, parts, error)) return std::nullopt;
  out.rest = Join(parts);
  return out;
}

std::optional<std::string> ToLinux(const WindowsPath& path, DWORD* error) {
  std::string folder;
  {
    // The lock covers only the search of the mounts. The folder is copied out, so the disk lookups
    // below run without holding up other threads.
    PathState& s = ThePaths();
    std::lock_guard<std::mutex> guard(s.lock);
    Ready();
    for (const Mount& m : s.mounts) {
      if (EqualNoCase(m.root, path.root)) {
        folder = m.folder;
        break;
      }
    }
  }
  if (folder.empty()) {
    if (error != nullptr) *error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  const WString& rest = path.rest;
  // Most paths are spelled as they are stored: when the whole path, or its
  // folder, exists as written, one lookup answers what the walk below would
  // find component by component (it also takes a name as written first).
  std::string exact = folder;
  if (!rest.empty()) {
    exact.push_back('/');
    for (const char c : ToUtf8(rest)) exact.push_back(c == '\\' ? '/' : c);
  }
  struct stat st {};
  if (lstat(exact.c_str(), &st) == 0) return exact;
  const std::size_t slash = exact.rfind('/');
  // True only when the parent lies below the mount's folder. For a name directly in the root, the
  // walk below makes the same single search.
  if (slash > folder.size()) {
    const std::string parent = exact.substr(0, slash);
    if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      const std::string name = exact.substr(slash + 1);
      const std::optional<std::string> real = FindNoCase(parent, name);
      // A last name that does not exist keeps the caller's spelling, so a new file can be created
      // under this path.
      return parent + "/" + (real ? *real : name);
    }
  }
  std::string linux = folder;
  bool exists = true;
  std::size_t pos = 0;
  while (pos < rest.size()) {
    std::size_t end = rest.find(u'\\', pos);
    if (end == WString::npos) end = rest.size();
    const std::string name = ToUtf8(WStringView(rest).substr(pos, end - pos));
    pos = end + 1;
    if (exists) {
      std::optional<std::string> real = FindNoCase(linux, name);
      if (real) {
        linux += "/" + *real;
        continue;
      }
      // Nothing can exist below a missing component, so the remaining names are added as given
      // without searching. With Windows/Temp on disk, "WINDOWS\temp\New\a" ends in
      // "Windows/Temp/New/a".
      exists = false;
    }
    linux += "/" + name;
  }
  return linux;
}

std::optional<std::string> MapPath(const WCHAR* path, DWORD* error) {
  if (path == nullptr) {
    if (error != nullptr) *error = ERROR_INVALID_PARAMETER;
    return std::nullopt;
  }
  std::optional<WindowsPath> parsed = ParseWindowsPath(WStringView(path, WLen(path)), error);
  if (!parsed) return std::nullopt;
  return ToLinux(*parsed, error);
}

std::optional<WString> ToWindows(const std::string& linuxPath) {
  PathState& s = ThePaths();
  std::lock_guard<std::mutex> guard(s.lock);
  Ready();
  const Mount* best = nullptr;
  for (const Mount& m : s.mounts) {
    const std::string& f = m.folder;
    // The character after the folder must be a slash or the end, so "/r/c2/x" does not count as
    // lying below "/r/c".
    if (linuxPath.compare(0, f.size(), f) == 0 &&
        (linuxPath.size() == f.size() || linuxPath[f.size()] == '/')) {
      // Mounts may be nested, and the longest folder wins: with C: on /r/c and D: on /r/c/data,
      // "/r/c/data/x" is "D:\x" and not "C:\data\x".
      if (best == nullptr || f.size() > best->folder.size()) best = &m;
    }
  }
  if (best == nullptr) return std::nullopt;
  WString out = best->root;
  const WString tail = FromUtf8(std::string_view(linuxPath).substr(best->folder.size()));
  for (WCHAR c : tail) out.push_back(c == u'/' ? u'\\' : c);
  // Two characters mean a bare drive such as "C:", which needs the backslash to name its root.
  if (out.size() == 2) out.push_back(u'\\');
  return out;
}

// Each getter returns a copy made under the lock, so a later change by another thread does not
// touch the caller's string.
#define KEST_FOLDER_GETTER(Name, field)        \
  WString Name() {                             \
    PathState& s = ThePaths();                    \
    std::lock_guard<std::mutex> guard(s.lock); \
    return Ready().field;                      \
  }
KEST_FOLDER_GETTER(WindowsDirectory, windows)
KEST_FOLDER_GETTER(SystemDirectory, system)
KEST_FOLDER_GETTER(TempDirectory, temp)
KEST_FOLDER_GETTER(DriverDirectory, driver)
KEST_FOLDER_GETTER(CurrentDirectory, current)
KEST_FOLDER_GETTER(CommonDocumentsDirectory, documents)
KEST_FOLDER_GETTER(AppDataDirectory, appData)
KEST_FOLDER_GETTER(LocalAppDataDirectory, localAppData)
KEST_FOLDER_GETTER(CommonAppDataDirectory, commonAppData)
KEST_FOLDER_GETTER(PersonalDirectory, personal)
KEST_FOLDER_GETTER(ProgramFilesDirectory, programFiles)
#undef KEST_FOLDER_GETTER

void SetCurrentDirectoryPath(const WString& path) {
  // The path is stored unchecked and must be absolute, because ParseWindowsPath parses it again to
  // resolve relative names.
  PathState& s = ThePaths();
  std::lock_guard<std::mutex> guard(s.lock);
  Ready().current = path;
}

std::string LibraryDirectory() {
  PathState& s = ThePaths();
  std::lock_guard<std::mutex> guard(s.lock);
  return Ready().libraryDir;
}

DWORD CopyOutPath(const WString& text, WCHAR* buffer, DWORD size) {
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  // "C:\Windows" has 10 characters: a size of 11 copies it and returns 10, while a size of 10
  // returns 11 and leaves the buffer untouched.
  if (buffer == nullptr || size < needed) return needed;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

}  // namespace platform::storage

namespace platform::testing {

using platform::storage::FromUtf8;

// Also puts the default folders back, including the current directory, but keeps the library
// folder. The front mount is C:, the only one MakeFreshRoot adds.
std::string ResetFileSystem() {
  auto& s = platform::storage::ThePaths();
  std::lock_guard<std::mutex> guard(s.lock);
  platform::storage::Ready();
  platform::storage::MakeFreshRoot(s);
  return s.mounts.front().folder;
}

std::string FileSystemRoot() {
  auto& s = platform::storage::ThePaths();
  std::lock_guard<std::mutex> guard(s.lock);
  platform::storage::Ready();
  for (const auto& m : s.mounts) {
    if (m.root == u"C:") return m.folder;
  }
  return {};
}

// Mapping a letter again replaces its folder. The standard folders are not created in the new one,
// and the folder should have no trailing slash, since ToWindows looks for a slash right after it.
void MapDrive(char letter, const std::string& linuxFolder) {
  auto& s = platform::storage::ThePaths();
  std::lock_guard<std::mutex> guard(s.lock);
  platform::storage::Ready();
  const platform::storage::WString root{platform::storage::FoldUpper(static_cast<WCHAR>(letter)), u':'};
  for (auto& m : s.mounts) {
    if (m.root == root) {
      m.folder = linuxFolder;
      return;
    }
  }
  s.mounts.push_back({root, linuxFolder});
}

void MapUncShare(const std::string& server, const std::string& share, const std::string& linuxFolder) {
  auto& s = platform::storage::ThePaths();
  std::lock_guard<std::mutex> guard(s.lock);
  platform::storage::Ready();
  const platform::storage::WString root = u"\\\\" + FromUtf8(server) + u"\\" + FromUtf8(share);
  for (auto& m : s.mounts) {
    // A share mapped again under another case keeps its first spelling, which is what ToWindows
    // shows.
    if (platform::storage::EqualNoCase(m.root, root)) {
      m.folder = linuxFolder;
      return;
    }
  }
  s.mounts.push_back({root, linuxFolder});
}

std::string LinuxPathOf(const WCHAR* windowsPath) {
  DWORD error = 0;
  return platform::storage::MapPath(windowsPath, &error).value_or(std::string());
}

void SetDriverDirectory(const WCHAR* windowsPath) {
  // Parsing comes before the lock, because a relative path makes it call CurrentDirectory, which
  // locks too. A path that does not parse leaves the setting as it was.
  std::optional<platform::storage::WindowsPath> p = platform::storage::ParseWindowsPath(windowsPath, nullptr);
  if (!p) return;
  auto& s = platform::storage::ThePaths();
  std::lock_guard<std::mutex> guard(s.lock);
  platform::storage::Ready().driver = p->Full();
}

void SetLibraryDirectory(const std::string& linuxFolder) {
  auto& s = platform::storage::ThePaths();
  std::lock_guard<std::mutex> guard(s.lock);
  platform::storage::Ready().libraryDir = linuxFolder;
}

}  // namespace platform::testing
