// Test controls of the storage half of the layer: the drive mapping, free
// space, the registry, modules and fake libraries. Only tests and tools
// include this (through platform/testing.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::testing {

// ---- Files and folders ------------------------------------------------------

// Makes a fresh temporary folder drive C: (removed when the process ends) with
// C:\Windows, C:\Windows\System32, C:\Windows\Temp, the driver folder and the
// user folders in it; answers its Linux path. Every process starts with one.
std::string ResetFileSystem();
// The Linux folder that is drive C:.
std::string FileSystemRoot();
// Maps a drive letter, or \\server\share, onto a Linux folder.
void MapDrive(char letter, const std::string& linuxFolder);
void MapUncShare(const std::string& server, const std::string& share, const std::string& linuxFolder);
// The Linux path a Windows path maps to (empty when no mount covers it).
std::string LinuxPathOf(const WCHAR* windowsPath);
// The Windows folder of the package's drivers (GetModuleFileNameW answers
// library paths in it) and the Linux folder that holds the package's .so files
// and the data files (.xrs) answered for names in that folder.
void SetDriverDirectory(const WCHAR* windowsPath);
void SetLibraryDirectory(const std::string& linuxFolder);

// Caps the free space of every drive: writes that would grow files beyond it
// come up short with ERROR_DISK_FULL. Raising the cap lets the rest through.
void SetFreeSpaceCap(std::uint64_t bytes);
void ClearFreeSpaceCap();

}  // namespace platform::testing

namespace platform::testing {

// ---- Modules ----------------------------------------------------------------

// A library that tests stand in for an outside one: exports by name and by
// ordinal, a string table, raw resources, and an optional entry point called
// at attach and detach like DllMain (FALSE at attach fails the load).
struct FakeModule {
  struct Resource {
    WORD type;
    WORD id;
    WORD language;
    std::vector<BYTE> bytes;
  };
  std::map<std::string, FARPROC> exports;
  std::map<WORD, FARPROC> ordinals;
  std::map<UINT, std::u16string> strings;
  std::vector<Resource> resources;
  std::function<BOOL(HMODULE, DWORD)> entry;
};

// Registers a fake under a file name ("kestsm.dll") or a full Windows path;
// LoadLibraryW of that name (any case, with or without a folder when it was
// registered by file name) loads the fake instead of a file.
void RegisterFakeModule(const std::u16string& fileName, FakeModule module);
void UnregisterFakeModule(const std::u16string& fileName);
void ClearFakeModules();

// The use count of the loaded module of that file name (0 when not loaded).
unsigned ModuleUseCount(const std::u16string& fileName);

// Activation contexts made, released and (de)activated so far in the process.
struct ActivationContextCounts {
  unsigned created = 0;
  unsigned released = 0;
  unsigned activations = 0;
  unsigned deactivations = 0;
};
ActivationContextCounts ActivationContextStats();

}  // namespace platform::testing

namespace platform::testing {

// ---- Registry ---------------------------------------------------------------
//
// The hive text used to seed, snapshot, save and load, one item a line:
//   [HKLM\Software\Vendor\Key]          a key (HKLM, HKCU, HKCR, HKU or the long names)
//   "Name"=sz:text                      REG_SZ stored with its terminator
//   @=sz:text                           the key's default value
//   "Name"=expand:%TEMP%\x              REG_EXPAND_SZ
//   "Name"=multi:one\0two               REG_MULTI_SZ (\0 separates; the final NULs are added)
//   "Name"=dword:0x10                   REG_DWORD
//   "Name"=hex:01,02,ff                 REG_BINARY
//   "Name"=hex(7):61,00,00,00           any type, bytes exactly as stored
// Texts are UTF-8 with the escapes \\ \" \n \t \0; lines starting with ';' are comments.

// Empties both hives (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and the others).
void ResetRegistry();
// Adds the keys and values of a hive text; false (nothing added) for a bad line.
bool SeedRegistry(const std::string& hiveText);
// The whole registry as hive text: keys in enumeration order, values in
// their order, types and bytes exact, so two snapshots compare equal exactly
// when the registries hold the same data.
std::string SnapshotRegistry();
// Saves the registry to a Linux file and replaces it from one (the print host
// keeps its settings between runs this way).
bool SaveRegistry(const std::string& linuxPath);
bool LoadRegistry(const std::string& linuxPath);
// Makes every write at or below a key ("HKCU\Software\X") fail with
// ERROR_ACCESS_DENIED, or lifts that.
void ProtectRegistryKey(const std::string& keyPath, bool protect);
// Windows 95 deletes a key together with its subkeys; NT refuses a key that
// has subkeys. NT by default.
void SetRegistryDeletesSubkeys(bool windows95);
// Keys opened or created and not yet closed (the roots do not count).
std::size_t OpenRegistryKeyCount();

}  // namespace platform::testing
