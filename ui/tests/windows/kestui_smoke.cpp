// kestui.dll loaded by name, as the spooler loads it: its export table is
// exactly kestui.def (the names come from it when the build is configured),
// its device-mode conversion tells its size before it opens anything, and it
// carries the names of the files it loads.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "kestui_smoke_exports.h"
#include "smoke_report.h"

namespace {

using DrvConvertDevModeFn = BOOL(WINAPI*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);

// Names the library must not export: its entry's worker and internal functions.
constexpr const char* kUiSmokeInternalNames[] = {"UIDRV_ConvertDevMode", "UIDRV_FormatText", "SMON_MakeKeyBase",
                                                 "UIDRV_ClassifyOwnerWindow"};

bool UiSmokeInDef(const char* name) {
  for (const char* exported : kUiSmokeDefExports)
    if (std::strcmp(exported, name) == 0) return true;
  return false;
}

#ifdef _WIN32
// The names of the loaded image's export directory.
std::vector<std::string> UiSmokeExportNames(HMODULE module) {
  std::vector<std::string> names;
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (entry.VirtualAddress == 0) return names;
  const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  const auto* nameRvas = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
  for (DWORD i = 0; i < directory->NumberOfNames; ++i)
    names.emplace_back(reinterpret_cast<const char*>(base + nameRvas[i]));
  return names;
}
#endif

// Every name of the .def binds; nothing else is exported (on Windows the
// export directory is read whole, over the layer the internal names are tried).
void UiSmokeExports(HMODULE ui) {
  bool bound = true;
  for (const char* name : kUiSmokeDefExports) {
    if (GetProcAddress(ui, name) == nullptr) {
      kest_smoke::Check(false, "%s is not exported", name);
      bound = false;
    }
  }
  bool nothingElse = true;
#ifdef _WIN32
  const std::vector<std::string> names = UiSmokeExportNames(ui);
  for (const std::string& name : names) nothingElse = nothingElse && UiSmokeInDef(name.c_str());
  nothingElse = nothingElse && names.size() == sizeof kUiSmokeDefExports / sizeof kUiSmokeDefExports[0];
#endif
  for (const char* name : kUiSmokeInternalNames)
    nothingElse = nothingElse && !UiSmokeInDef(name) && GetProcAddress(ui, name) == nullptr;
  kest_smoke::Check(bound && nothingElse, "exports: the %u names of kestui.def and nothing else",
                    static_cast<unsigned>(sizeof kUiSmokeDefExports / sizeof kUiSmokeDefExports[0]));
}

void UiSmokeOwnStrings(HMODULE ui) {
  const struct {
    UINT id;
    const char* text;
  } strings[] = {{32766, "kestdm.dll"}, {32767, "kestres.xrs"}};
  for (const auto& expected : strings) {
    WCHAR text[64] = {};
    const int length = LoadStringW(ui, expected.id, text, 64);
    std::string ascii;
    for (int i = 0; i < length; ++i) ascii += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    kest_smoke::Check(ascii == expected.text, "LoadStringW(kestui.dll, %u) -> %d \"%s\"", expected.id, length,
                      ascii.c_str());
  }
}

}  // namespace

int main() {
  using namespace kest_smoke;
  UsePackageLibraries();
  HMODULE ui = LoadLibraryW(TEXT("kestui.dll"));
  Check(ui != nullptr, "LoadLibraryW(kestui.dll)");
  if (ui == nullptr) return Finish();
  UiSmokeExports(ui);

  const auto convert = Bind<DrvConvertDevModeFn>(ui, "DrvConvertDevMode");
  if (convert != nullptr) {
    // No printer of that name exists: the size answer comes before any open.
    WCHAR printer[] = TEXT("No Such Printer");
    DEVMODEW in = {};
    in.dmSize = sizeof in;
    LONG size = 100;
    SetLastError(ERROR_SUCCESS);
    const BOOL converted = convert(printer, &in, nullptr, &size, 1);
    const DWORD error = GetLastError();
    Check(converted == FALSE && error == ERROR_INSUFFICIENT_BUFFER && size == 1568,
          "DrvConvertDevMode(size 100) -> %d, last error %u, size %d", converted, static_cast<unsigned>(error),
          static_cast<int>(size));
  }
  UiSmokeOwnStrings(ui);
  Check(FreeLibrary(ui) != FALSE, "FreeLibrary(kestui.dll)");
  return Finish();
}
