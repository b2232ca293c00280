// LoadLibrary and friends. "x.dll" in the driver folder (or found by the
// search) opens the package's own libx.so from the library folder; a name a
// test registered opens its fake; LOAD_LIBRARY_AS_DATAFILE reads the file as
// a PE image and keeps only its resources. Entry points run at the first load
// and the last free, under the loader lock, as on Windows.
#include "modules.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <platform/testing.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "../failure_injection.h"
#include "../module_ordinals.h"
#include "paths.h"
#include "pe_image.h"

namespace platform::storage {

using EntryPoint = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

struct Module {
  enum class Kind { kProcess, kLibrary, kDataFile, kFake };
  Kind kind = Kind::kLibrary;
  WString windowsPath;  // full path, as GetModuleFileNameW answers it
  WString baseKey;      // upper-case file name
  void* dl = nullptr;
  EntryPoint entry = nullptr;
  bool attached = false;  // entry point ran at attach
  bool pinned = false;    // linked into the process: never unloaded
  unsigned uses = 0;
  std::vector<std::uint8_t> image;  // the data file's bytes
  std::vector<testing::OrdinalExport> ordinals;
  std::shared_ptr<ResourceSet> resources = std::make_shared<ResourceSet>();
  std::map<std::string, FARPROC> fakeExports;
  std::map<WORD, FARPROC> fakeOrdinals;
  std::function<BOOL(HMODULE, DWORD)> fakeEntry;

  HMODULE handle() const { return reinterpret_cast<HMODULE>(const_cast<Module*>(this)); }
};

namespace {

struct Loader {
  std::recursive_mutex lock;  // the loader lock: entry points may load libraries
  std::map<const Module*, std::shared_ptr<Module>> modules;
  std::map<WString, testing::FakeModule> fakes;  // by upper-case name or path
  // Libraries the layer itself supplies (by upper-case file name); tests that
  // clear their fakes keep them.
  std::map<WString, testing::FakeModule> systemModules;
  std::shared_ptr<Module> process;
};

Loader& TheLoader() {
  static Loader* loader = new Loader;
  return *loader;
}

WString BaseName(const WString& path) {
  const std::size_t cut = path.find_last_of(u"\\/");
  return cut == WString::npos ? path : path.substr(cut + 1);
}

bool HasFolder(const WString& name) {
  return name.find_first_of(u"\\/:") != WString::npos;
}

// Windows adds ".dll" to a name without extension; a trailing dot means none.
WString WithDefaultExtension(WString name) {
  const WString base = BaseName(name);
  if (!base.empty() && base.back() == u'.') {
    name.pop_back();
  } else if (base.find(u'.') == WString::npos) {
    name += u".dll";
  }
  return name;
}

std::shared_ptr<Module> FindLoaded(Loader& s, const WString& fullPath, Module::Kind wanted) {
  for (auto& [key, m] : s.modules) {
    if (m->kind == Module::Kind::kProcess) continue;
    const bool dataWanted = wanted == Module::Kind::kDataFile;
    // A data-file request is answered by a library loaded normally, not the reverse.
    if (!dataWanted && m->kind == Module::Kind::kDataFile) continue;
    if (EqualNoCase(m->windowsPath, fullPath)) return m;
  }
  return nullptr;
}

std::shared_ptr<Module> FindLoadedByBase(Loader& s, const WString& base) {
  const WString key = UpperKey(base);
  for (auto& [k, m] : s.modules) {
    if (m->kind != Module::Kind::kProcess && m->kind != Module::Kind::kDataFile && m->baseKey == key)
      return m;
  }
  return nullptr;
}

// The .so that stands for a Windows library name: "x.dll" -> libx.so.
std::string SharedObjectFor(const WString& base) {
  WString stem = base;
  const std::size_t dot = stem.rfind(u'.');
  if (dot != WString::npos && EqualNoCase(WStringView(stem).substr(dot), u".dll")) stem.erase(dot);
  std::string name = ToUtf8(stem);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return LibraryDirectory() + "/lib" + name + ".so";
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool InDriverOrSystemFolder(const WString& fullPath) {
  const WString folder = fullPath.substr(0, fullPath.find_last_of(u'\\'));
  return EqualNoCase(folder, DriverDirectory()) || EqualNoCase(folder, SystemDirectory());
}

// The Linux file behind a data file name: the mapped path, else (for a name in
// the driver folder) the file of that name in the library folder.
std::optional<std::string> DataFileLocation(const WString& fullPath) {
  DWORD error = 0;
  std::optional<std::string> mapped = MapPath(fullPath.c_str(), &error);
  if (mapped && IsFile(*mapped)) return mapped;
  if (InDriverOrSystemFolder(fullPath)) {
    const std::string lib = LibraryDirectory() + "/" + ToUtf8(BaseName(fullPath));
    if (IsFile(lib)) return lib;
  }
  return std::nullopt;
}

// The full Windows path a name refers to: as given, or found by the search
// (driver folder, system folder, current folder).
WString ResolveName(const WString& name) {
  if (HasFolder(name)) {
    std::optional<WindowsPath> p = ParseWindowsPath(name, nullptr);
    return p ? p->Full() : name;
  }
  const WString packageFolders[] = {DriverDirectory(), SystemDirectory()};
  for (const WString& folder : {packageFolders[0], packageFolders[1], CurrentDirectory()}) {
    const WString candidate = folder + u"\\" + name;
    DWORD error = 0;
    std::optional<std::string> mapped = MapPath(candidate.c_str(), &error);
    if (mapped && IsFile(*mapped)) return candidate;
    const bool package = folder == packageFolders[0] || folder == packageFolders[1];
    if (package && (IsFile(SharedObjectFor(name)) || IsFile(LibraryDirectory() + "/" + ToUtf8(name)))) {
      return DriverDirectory() + u"\\" + name;
    }
  }
  return DriverDirectory() + u"\\" + name;
}

// The strings a package library carries in its "KSTR" note: u32 count, then
// per string u16 identifier, u16 length and that many UTF-16 code units.
void ReadEmbeddedStrings(Module& m) {
  std::map<UINT, WString> strings;
  ReadModuleNotes(m.dl, kStringNoteType, [&](const std::uint8_t* desc, std::size_t size) {
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(desc[at] | (desc[at + 1] << 8)); };
    if (size < 4) return false;
    const std::uint32_t count =
        static_cast<std::uint32_t>(u16(0)) | (static_cast<std::uint32_t>(u16(2)) << 16);
    std::size_t pos = 4;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (size - pos < 4) return false;
      const UINT id = u16(pos);
      const std::size_t length = u16(pos + 2);
      pos += 4;
      if ((size - pos) / 2 < length) return false;
      WString text;
      for (std::size_t k = 0; k < length; ++k) text.push_back(static_cast<WCHAR>(u16(pos + k * 2)));
      pos += length * 2;
      strings[id] = std::move(text);
    }
    return true;
  });
  if (!strings.empty()) m.resources->AddStringTable(strings, 0);
}

EntryPoint FindEntry(void* dl) {
  for (const char* name : {"DllMain", "DllEntryPoint", "DllInitialize"}) {
    if (void* sym = dlsym(dl, name)) return reinterpret_cast<EntryPoint>(sym);
  }
  return nullptr;
}

bool RunEntry(Module& m, DWORD reason) {
  if (m.kind == Module::Kind::kFake) return !m.fakeEntry || m.fakeEntry(m.handle(), reason) != FALSE;
  if (m.entry == nullptr) return true;
  return m.entry(reinterpret_cast<HINSTANCE>(m.handle()), reason, nullptr) != FALSE;
}

const testing::FakeModule* FindFake(Loader& s, const WString& requested, const WString& fullPath) {
  auto it = s.fakes.find(UpperKey(fullPath));
  if (it != s.fakes.end()) return &it->second;
  it = s.fakes.find(UpperKey(BaseName(requested)));
  if (it != s.fakes.end()) return &it->second;
  it = s.systemModules.find(UpperKey(BaseName(requested)));
  if (it != s.systemModules.end()) return &it->second;
  return nullptr;
}

std::shared_ptr<Module> MakeFake(const testing::FakeModule& fake, const WString& fullPath) {
  auto m = std::make_shared<Module>();
  m->kind = Module::Kind::kFake;
  m->windowsPath = fullPath;
  m->baseKey = UpperKey(BaseName(fullPath));
  m->fakeExports = fake.exports;
  m->fakeOrdinals = fake.ordinals;
  m->fakeEntry = fake.entry;
  std::map<UINT, WString> strings;
  for (const auto& [id, text] : fake.strings) strings[id] = WString(text.begin(), text.end());
  m->resources->AddStringTable(strings, 0);
  for (const auto& r : fake.resources) {
    ResourceKey type, name;
    type.id = r.type;
    name.id = r.id;
    m->resources->AddOwned(type, name, r.language, r.bytes);
  }
  return m;
}

std::shared_ptr<Module> LoadDataFile(const WString& fullPath, DWORD* error) {
  std::optional<std::string> where = DataFileLocation(fullPath);
  if (!where) {
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  auto m = std::make_shared<Module>();
  m->kind = Module::Kind::kDataFile;
  m->windowsPath = fullPath;
  m->baseKey = UpperKey(BaseName(fullPath));
  std::ifstream in(*where, std::ios::binary);
  m->image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!ReadPeResources(m->image.data(), m->image.size(), *m->resources).ok) {
    *error = ERROR_BAD_EXE_FORMAT;
    return nullptr;
  }
  return m;
}

// Opens a shared object; with besideFirst, a dependency the standard search
// cannot find is taken from the object's own folder first, as Windows does for
// LOAD_WITH_ALTERED_SEARCH_PATH. glibc names the first dependency it misses in
// dlerror(); that one is opened from the folder (itself the same way) and the
// load is tried again. Once the library holds its dependencies, the extra
// handles are dropped.
void* OpenSharedObject(const std::string& so, bool besideFirst, int depth = 0) {
  void* dl = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (dl != nullptr || !besideFirst) return dl;
  const std::string folder = so.substr(0, so.rfind('/') + 1);
  std::vector<void*> preloaded;
  for (int attempt = 0; dl == nullptr && attempt < 16 && depth < 8; ++attempt) {
    const char* why = dlerror();
    if (why == nullptr) break;
    const std::string message(why);
    const std::size_t colon = message.find(": cannot open shared object file");
    if (colon == std::string::npos) break;
    const std::string missing = message.substr(0, colon);
    if (missing.empty() || missing.find('/') != std::string::npos || !IsFile(folder + missing)) break;
    void* dep = OpenSharedObject(folder + missing, true, depth + 1);
    if (dep == nullptr) break;
    preloaded.push_back(dep);
    dl = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  for (void* dep : preloaded) dlclose(dep);
  return dl;
}

std::shared_ptr<Module> LoadSharedObject(const WString& fullPath, bool besideFirst, DWORD* error) {
  DWORD mapError = 0;
  std::optional<std::string> mapped = MapPath(fullPath.c_str(), &mapError);
  std::string so;
  if (mapped && IsFile(*mapped)) {
    so = *mapped;  // a .so placed under a Windows name
  } else if (InDriverOrSystemFolder(fullPath) && IsFile(SharedObjectFor(BaseName(fullPath)))) {
    so = SharedObjectFor(BaseName(fullPath));
  } else {
    *error = ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  void* dl = OpenSharedObject(so, besideFirst);
  if (dl == nullptr) {
    *error = ERROR_BAD_EXE_FORMAT;
    return nullptr;
  }
  auto m = std::make_shared<Module>();
  m->kind = Module::Kind::kLibrary;
  m->dl = dl;
  m->windowsPath = fullPath;
  m->baseKey = UpperKey(BaseName(fullPath));
  m->entry = FindEntry(dl);
  m->ordinals = ReadModuleOrdinals(dl);
  ReadEmbeddedStrings(*m);
  return m;
}

std::shared_ptr<Module> ProcessModule(Loader& s) {
  if (!s.process) {
    auto m = std::make_shared<Module>();
    m->kind = Module::Kind::kProcess;
    m->pinned = true;
    m->uses = 1;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string name = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string("process");
    name = name.substr(name.rfind('/') + 1);
    m->windowsPath = SystemDirectory() + u"\\" + FromUtf8(name) + u".exe";
    m->baseKey = UpperKey(BaseName(m->windowsPath));
    s.process = m;
    s.modules[m.get()] = m;
  }
  return s.process;
}

// KERNEL32.DLL is the layer itself: GetProcAddress on it finds the layer's
// exports, among them services the SDK does not declare (ThunkConnect32).
std::shared_ptr<Module> KernelModule(Loader& s) {
  for (const auto& [key, m] : s.modules) {
    if (m->pinned && m->baseKey == u"KERNEL32.DLL") return m;
  }
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&GetProcAddress), &self) == 0 || self.dli_fname == nullptr)
    return nullptr;
  void* dl = dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (dl == nullptr) return nullptr;
  auto m = std::make_shared<Module>();
  m->dl = dl;  // the layer stays loaded as long as the process runs
  m->pinned = true;
  m->uses = 1;
  m->windowsPath = SystemDirectory() + u"\\KERNEL32.DLL";
  m->baseKey = u"KERNEL32.DLL";
  s.modules[m.get()] = m;
  return m;
}

std::shared_ptr<Module> ModuleOf(Loader& s, HMODULE h) {
  if (h == nullptr) return ProcessModule(s);
  auto it = s.modules.find(reinterpret_cast<const Module*>(h));
  return it == s.modules.end() ? nullptr : it->second;
}

void Unload(Loader& s, const std::shared_ptr<Module>& m) {
  if (m->attached) RunEntry(*m, DLL_PROCESS_DETACH);
  s.modules.erase(m.get());
  if (m->dl != nullptr) dlclose(m->dl);
}

}  // namespace

std::shared_ptr<const ResourceSet> ResourcesOf(HMODULE module) {
  Loader& s = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  std::shared_ptr<Module> m = ModuleOf(s, module);
  if (!m) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // Shares ownership with the module so the image outlives the caller's use.
  return std::shared_ptr<const ResourceSet>(m, m->resources.get());
}

}  // namespace platform::storage

using namespace platform::storage;

extern "C" {

HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE /*hFile*/, DWORD dwFlags) {
  if (lpLibFileName == nullptr || *lpLibFileName == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (platform::ShouldFail("LoadLibraryExW") || platform::ShouldFail("LoadLibraryW")) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const bool asData = (dwFlags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE |
                                  LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE)) != 0;
  const WString requested = WithDefaultExtension(WString(lpLibFileName));
  Loader& s = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);

  // A name without folder first matches a library already loaded by that name.
  std::shared_ptr<Module> m = HasFolder(requested) ? nullptr : FindLoadedByBase(s, BaseName(requested));
  const WString fullPath = m ? m->windowsPath : ResolveName(requested);
  if (!m) m = FindLoaded(s, fullPath, asData ? Module::Kind::kDataFile : Module::Kind::kLibrary);
  if (m) {
    ++m->uses;
    return m->handle();
  }
  DWORD error = ERROR_MOD_NOT_FOUND;
  if (const platform::testing::FakeModule* fake = FindFake(s, requested, fullPath)) {
    m = MakeFake(*fake, fullPath);
  } else if (asData) {
    m = LoadDataFile(fullPath, &error);
  } else {
    // The library's own folder is searched first only for a load by path.
    const bool besideFirst = (dwFlags & LOAD_WITH_ALTERED_SEARCH_PATH) != 0 && HasFolder(requested);
    m = LoadSharedObject(fullPath, besideFirst, &error);
  }
  if (!m) {
    SetLastError(error);
    return nullptr;
  }
  m->uses = 1;
  s.modules[m.get()] = m;
  const bool runEntry = !asData && !(dwFlags & DONT_RESOLVE_DLL_REFERENCES);
  if (runEntry) {
    if (!RunEntry(*m, DLL_PROCESS_ATTACH)) {
      // A FALSE at attach fails the load; the library sees its detach first.
      RunEntry(*m, DLL_PROCESS_DETACH);
      s.modules.erase(m.get());
      if (m->dl != nullptr) dlclose(m->dl);
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
    m->attached = true;
  }
  SetLastError(ERROR_SUCCESS);
  return m->handle();
}

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
  return LoadLibraryExW(lpLibFileName, nullptr, 0);
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  Loader& s = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (lpModuleName == nullptr) return ProcessModule(s)->handle();
  const WString requested = WithDefaultExtension(WString(lpModuleName));
  std::shared_ptr<Module> m = HasFolder(requested)
                                  ? FindLoaded(s, ResolveName(requested), Module::Kind::kLibrary)
                                  : FindLoadedByBase(s, BaseName(requested));
  if (m) return m->handle();
  if (UpperKey(BaseName(requested)) == u"KERNEL32.DLL") {
    if (std::shared_ptr<Module> kernel = KernelModule(s)) return kernel->handle();
  }
  // A package library linked into the process is a loaded module too.
  const std::string so = SharedObjectFor(BaseName(requested));
  void* dl = dlopen(so.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (dl != nullptr) {
    m = std::make_shared<Module>();
    m->dl = dl;  // holds one reference that the pinned module never drops
    m->pinned = true;
    m->uses = 1;
    m->windowsPath = DriverDirectory() + u"\\" + BaseName(requested);
    m->baseKey = UpperKey(BaseName(requested));
    m->ordinals = platform::ReadModuleOrdinals(dl);
    ReadEmbeddedStrings(*m);
    s.modules[m.get()] = m;
    return m->handle();
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

BOOL WINAPI GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
  constexpr DWORD kKnownFlags = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                                GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
  if (phModule == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phModule = nullptr;
  if ((dwFlags & ~kKnownFlags) != 0 ||
      ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Loader& s = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  std::shared_ptr<Module> m;
  if ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0) {
    HMODULE h = GetModuleHandleW(lpModuleName);
    if (h == nullptr) return FALSE;
    m = ModuleOf(s, h);
  } else {
    // The shared object that holds the address is the module: the loader hands
    // out one handle per object, so its handle names the loaded module.
    Dl_info info{};
    if (lpModuleName == nullptr || dladdr(reinterpret_cast<const void*>(lpModuleName), &info) == 0 ||
        info.dli_fname == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return FALSE;
    }
    void* dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (dl != nullptr) {
      dlclose(dl);
      for (const auto& [key, loaded] : s.modules) {
        if (loaded->dl == dl) {
          m = loaded;
          break;
        }
      }
    }
    if (!m) {
      // Not loaded by name: a package library linked into the process, known
      // by its Windows name ("libx.so" -> "x.dll"), or the process itself.
      std::string file = info.dli_fname;
      file = file.substr(file.rfind('/') + 1);
      const bool library = file.size() > 6 && file.compare(0, 3, "lib") == 0 &&
                           file.compare(file.size() - 3, 3, ".so") == 0;
      if (library) {
        const WString name = FromUtf8(file.substr(3, file.size() - 6)) + u".dll";
        if (HMODULE h = GetModuleHandleW(name.c_str())) m = ModuleOf(s, h);
      }
      if (!m) m = ProcessModule(s);
    }
  }
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) {
    m->pinned = true;
  } else if ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) == 0 && !m->pinned) {
    ++m->uses;
  }
  *phModule = m->handle();
  return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  WString path;
  {
    Loader& s = TheLoader();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    std::shared_ptr<Module> m = ModuleOf(s, hModule);
    if (!m) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = m->windowsPath;
  }
  if (lpFilename == nullptr || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= nSize) {
    // Cut to the buffer, terminated, and reported as too small.
    std::copy(path.begin(), path.begin() + (nSize - 1), lpFilename);
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::copy(path.begin(), path.end(), lpFilename);
  lpFilename[path.size()] = 0;
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  Loader& s = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  std::shared_ptr<Module> m = ModuleOf(s, hModule);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (lpProcName == nullptr || platform::ShouldFail("GetProcAddress")) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  const bool byOrdinal = IS_INTRESOURCE(lpProcName);
  const WORD ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpProcName));
  FARPROC found = nullptr;
  if (m->kind == Module::Kind::kFake) {
    if (byOrdinal) {
      auto it = m->fakeOrdinals.find(ordinal);
      if (it != m->fakeOrdinals.end()) found = it->second;
    } else {
      auto it = m->fakeExports.find(lpProcName);
      if (it != m->fakeExports.end()) found = it->second;
    }
  } else if (m->dl != nullptr) {
    std::string name;
    if (byOrdinal) {
      for (const auto& e : m->ordinals) {
        if (e.ordinal == ordinal) name = e.name;
      }
    } else {
      name = lpProcName;
    }
    if (!name.empty()) found = reinterpret_cast<FARPROC>(dlsym(m->dl, name.c_str()));
  }
  if (found == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return found;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  Loader& s = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (hLibModule == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::shared_ptr<Module> m = ModuleOf(s, hLibModule);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (m->pinned) return TRUE;
  if (--m->uses == 0) Unload(s, m);
  return TRUE;
}

BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule) {
  Loader& s = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!ModuleOf(s, hLibModule)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;  // the layer never calls thread attach and detach
}

}  // extern "C"

namespace platform::storage {

void RegisterSystemModule(const WString& fileName, testing::FakeModule module) {
  auto& s = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.systemModules[UpperKey(WithDefaultExtension(fileName))] = std::move(module);
}

void UnregisterSystemModule(const WString& fileName) {
  auto& s = TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.systemModules.erase(UpperKey(WithDefaultExtension(fileName)));
}

}  // namespace platform::storage

namespace platform::testing {

void RegisterFakeModule(const std::u16string& fileName, FakeModule module) {
  auto& s = platform::storage::TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  WString name(fileName.begin(), fileName.end());
  if (HasFolder(name)) {
    std::optional<WindowsPath> p = ParseWindowsPath(name, nullptr);
    if (p) name = p->Full();
  }
  s.fakes[UpperKey(WithDefaultExtension(name))] = std::move(module);
}

void UnregisterFakeModule(const std::u16string& fileName) {
  auto& s = platform::storage::TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.fakes.erase(UpperKey(WithDefaultExtension(WString(fileName.begin(), fileName.end()))));
}

void ClearFakeModules() {
  auto& s = platform::storage::TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.fakes.clear();
}

unsigned ModuleUseCount(const std::u16string& fileName) {
  auto& s = platform::storage::TheLoader();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  const WString key = UpperKey(BaseName(WithDefaultExtension(WString(fileName.begin(), fileName.end()))));
  unsigned uses = 0;
  for (const auto& [k, m] : s.modules) {
    if (m->baseKey == key && m->kind != platform::storage::Module::Kind::kProcess) uses += m->uses;
  }
  return uses;
}

}  // namespace platform::testing
