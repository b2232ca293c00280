// kestgr.dll loaded by name as the graphics engine loads it: it declares
// itself a user-mode driver, refuses an engine older than it needs, hands the
// engine one table row for each of its other Drv exports (the names come from
// kestgr.def when the build is configured, so exports added later count
// without a change here), and carries the names of the files it loads.
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <string>

#include "kestgr_smoke_exports.h"
#include "smoke_report.h"

namespace {

using DrvQueryDriverInfoFn = BOOL(APIENTRY*)(DWORD, PVOID, DWORD, PDWORD);
using DrvEnableDriverFn = BOOL(APIENTRY*)(ULONG, ULONG, DRVENABLEDATA*);
using DrvDisableDriverFn = VOID(APIENTRY*)();

// The driver-level calls: the engine binds them by name, they have no row.
constexpr const char* kGrSmokeDriverCalls[] = {"DrvEnableDriver", "DrvDisableDriver", "DrvQueryDriverInfo"};

struct GrSmokeIndexName {
  ULONG index;
  const char* name;
};

// The engine's function numbers of the rows a printer driver may fill.
constexpr GrSmokeIndexName kGrSmokeIndexNames[] = {
    {INDEX_DrvEnablePDEV, "DrvEnablePDEV"},
    {INDEX_DrvCompletePDEV, "DrvCompletePDEV"},
    {INDEX_DrvDisablePDEV, "DrvDisablePDEV"},
    {INDEX_DrvEnableSurface, "DrvEnableSurface"},
    {INDEX_DrvDisableSurface, "DrvDisableSurface"},
    {INDEX_DrvResetPDEV, "DrvResetPDEV"},
    {INDEX_DrvRealizeBrush, "DrvRealizeBrush"},
    {INDEX_DrvStrokePath, "DrvStrokePath"},
    {INDEX_DrvFillPath, "DrvFillPath"},
    {INDEX_DrvStrokeAndFillPath, "DrvStrokeAndFillPath"},
    {INDEX_DrvBitBlt, "DrvBitBlt"},
    {INDEX_DrvCopyBits, "DrvCopyBits"},
    {INDEX_DrvStretchBlt, "DrvStretchBlt"},
    {INDEX_DrvTextOut, "DrvTextOut"},
    {INDEX_DrvEscape, "DrvEscape"},
    {INDEX_DrvQueryFont, "DrvQueryFont"},
    {INDEX_DrvQueryFontTree, "DrvQueryFontTree"},
    {INDEX_DrvQueryFontData, "DrvQueryFontData"},
    {INDEX_DrvStartDoc, "DrvStartDoc"},
    {INDEX_DrvEndDoc, "DrvEndDoc"},
    {INDEX_DrvStartPage, "DrvStartPage"},
    {INDEX_DrvSendPage, "DrvSendPage"},
    {INDEX_DrvQueryAdvanceWidths, "DrvQueryAdvanceWidths"},
    {INDEX_DrvGetGlyphMode, "DrvGetGlyphMode"},
    {INDEX_DrvStretchBltROP, "DrvStretchBltROP"},
};

const char* GrSmokeNameOfIndex(ULONG index) {
  for (const GrSmokeIndexName& row : kGrSmokeIndexNames) {
    if (row.index == index) return row.name;
  }
  return nullptr;
}

bool GrSmokeIsDriverCall(const char* name) {
  for (const char* call : kGrSmokeDriverCalls) {
    if (std::strcmp(call, name) == 0) return true;
  }
  return false;
}

#ifdef _WIN32
// Wine's graphics library has no EngComputeGlyphSet (a call ends the
// process), and DrvEnableDriver asks it for the code page's glyph set. The
// program stands in for the engine here: the glyph set of the bytes
// nFirstChar .. nFirstChar + cChars - 1 of a single-byte code page, each
// byte's handle the byte itself, runs in Unicode order, in one block from the
// process heap, where the driver's EngFreeMem returns it.
FD_GLYPHSET* APIENTRY GrSmokeComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars) {
  if (nFirstChar < 0 || cChars <= 0 || nFirstChar + cChars > 256) return nullptr;
  WCHAR unicode[256] = {};
  BYTE byteOf[256] = {};
  ULONG count = 0;
  for (INT code = nFirstChar; code < nFirstChar + cChars; ++code) {
    const char byte = static_cast<char>(code);
    WCHAR wide = 0;
    if (MultiByteToWideChar(static_cast<UINT>(nCodePage), MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) != 1) continue;
    // Insertion in Unicode order; a character met again keeps its lower byte.
    ULONG at = count;
    while (at > 0 && unicode[at - 1] > wide) --at;
    if (at > 0 && unicode[at - 1] == wide) continue;
    std::memmove(unicode + at + 1, unicode + at, (count - at) * sizeof(WCHAR));
    std::memmove(byteOf + at + 1, byteOf + at, count - at);
    unicode[at] = wide;
    byteOf[at] = static_cast<BYTE>(code);
    ++count;
  }
  ULONG runs = 0;
  for (ULONG i = 0; i < count; ++i) {
    if (i == 0 || unicode[i] != unicode[i - 1] + 1) ++runs;
  }
  const SIZE_T runBytes = offsetof(FD_GLYPHSET, awcrun) + (runs == 0 ? 1 : runs) * sizeof(WCRUN);
  const SIZE_T size = runBytes + count * sizeof(HGLYPH);
  auto* block = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
  if (block == nullptr) return nullptr;
  auto* set = reinterpret_cast<FD_GLYPHSET*>(block);
  auto* handles = reinterpret_cast<HGLYPH*>(block + runBytes);
  set->cjThis = static_cast<ULONG>(size);
  set->flAccel = GS_8BIT_HANDLES;
  set->cGlyphsSupported = count;
  set->cRuns = runs;
  ULONG run = 0;
  for (ULONG i = 0; i < count; ++i) {
    if (i > 0 && unicode[i] != unicode[i - 1] + 1) ++run;
    if (set->awcrun[run].cGlyphs == 0) {
      set->awcrun[run].wcLow = unicode[i];
      set->awcrun[run].phg = handles + i;
    }
    ++set->awcrun[run].cGlyphs;
    handles[i] = byteOf[i];
  }
  return set;
}

// Points the module's import of dll!name at replacement.
bool GrSmokeReplaceImport(HMODULE module, const char* dll, const char* name, void* replacement) {
  BYTE* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return false;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
      DWORD old = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) return false;
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return true;
    }
  }
  return false;
}
#endif

// Every row of the table is the export of its function's name; every Drv
// export of the .def but the driver-level calls has its row.
void GrSmokeTable(HMODULE gr, const DRVENABLEDATA& data) {
  using kest_smoke::Check;
  bool rowsExported = data.pdrvfn != nullptr;
  for (ULONG i = 0; rowsExported && i < data.c; ++i) {
    const char* name = GrSmokeNameOfIndex(data.pdrvfn[i].iFunc);
    const FARPROC exported = name != nullptr ? GetProcAddress(gr, name) : nullptr;
    if (exported == nullptr || reinterpret_cast<void*>(exported) != reinterpret_cast<void*>(data.pdrvfn[i].pfn)) {
      Check(false, "row %u (function %u, %s) is not the export of its name", static_cast<unsigned>(i),
            static_cast<unsigned>(data.pdrvfn[i].iFunc), name != nullptr ? name : "unknown");
      rowsExported = false;
    }
  }
  ULONG tableExports = 0;
  bool exportsListed = true;
  for (const char* name : kGrSmokeDefExports) {
    if (GrSmokeIsDriverCall(name)) continue;
    ++tableExports;
    bool listed = false;
    for (ULONG i = 0; data.pdrvfn != nullptr && i < data.c; ++i) {
      const char* rowName = GrSmokeNameOfIndex(data.pdrvfn[i].iFunc);
      listed = listed || (rowName != nullptr && std::strcmp(rowName, name) == 0);
    }
    if (!listed) {
      Check(false, "the export %s has no row", name);
      exportsListed = false;
    }
  }
  Check(rowsExported && exportsListed && data.c == tableExports,
        "one row for each Drv export of kestgr.def but DrvEnableDriver, DrvDisableDriver and DrvQueryDriverInfo, "
        "each the export of its name");
}

// The driver's own strings: the files it loads from its folder.
void GrSmokeOwnStrings(HMODULE gr) {
  using kest_smoke::Check;
  const struct {
    UINT id;
    const char* text;
  } strings[] = {{32766, "kestdm.dll"}, {32767, "kestres.xrs"}};
  for (const auto& expected : strings) {
    WCHAR text[64] = {};
    const int length = LoadStringW(gr, expected.id, text, 64);
    std::string ascii;
    for (int i = 0; i < length; ++i) ascii += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    Check(ascii == expected.text, "LoadStringW(kestgr.dll, %u) -> %d \"%s\"", expected.id, length, ascii.c_str());
  }
}

}  // namespace

int main() {
  using namespace kest_smoke;
  UsePackageLibraries();
  HMODULE gr = LoadLibraryW(TEXT("kestgr.dll"));
  Check(gr != nullptr, "LoadLibraryW(kestgr.dll)");
  if (gr == nullptr) return Finish();
  const auto queryDriverInfo = Bind<DrvQueryDriverInfoFn>(gr, "DrvQueryDriverInfo");
  const auto enableDriver = Bind<DrvEnableDriverFn>(gr, "DrvEnableDriver");
  const auto disableDriver = Bind<DrvDisableDriverFn>(gr, "DrvDisableDriver");
  Check(queryDriverInfo != nullptr && enableDriver != nullptr && disableDriver != nullptr,
        "DrvQueryDriverInfo, DrvEnableDriver and DrvDisableDriver bound by name");
  if (queryDriverInfo == nullptr || enableDriver == nullptr || disableDriver == nullptr) return Finish();

  DWORD mode = 0, needed = 0;
  const BOOL queried = queryDriverInfo(DRVQUERY_USERMODE, &mode, sizeof mode, &needed);
  Check(queried != FALSE && mode == 1 && needed == sizeof mode, "DrvQueryDriverInfo(DRVQUERY_USERMODE) -> %d: %u, %u bytes",
        queried, static_cast<unsigned>(mode), static_cast<unsigned>(needed));
  needed = 0;
  SetLastError(ERROR_SUCCESS);
  const BOOL small = queryDriverInfo(DRVQUERY_USERMODE, &mode, sizeof mode - 1, &needed);
  const DWORD smallError = GetLastError();
  Check(small == FALSE && smallError == ERROR_INSUFFICIENT_BUFFER && needed == sizeof mode,
        "DrvQueryDriverInfo with 3 bytes -> %d, last error %u, %u bytes needed", small,
        static_cast<unsigned>(smallError), static_cast<unsigned>(needed));

  DRVENABLEDATA data = {};
  SetLastError(ERROR_SUCCESS);
  const BOOL tooOld = enableDriver(DDI_DRIVER_VERSION_NT4 - 1, sizeof data, &data);
  const DWORD error = GetLastError();
  Check(tooOld == FALSE && error == ERROR_BAD_DRIVER_LEVEL && data.c == 0,
        "DrvEnableDriver(engine 0x%08X) -> %d, last error %u", static_cast<unsigned>(DDI_DRIVER_VERSION_NT4 - 1),
        tooOld, static_cast<unsigned>(error));

#ifdef _WIN32
  if (!GrSmokeReplaceImport(gr, "GDI32.dll", "EngComputeGlyphSet", reinterpret_cast<void*>(&GrSmokeComputeGlyphSet))) {
    Check(false, "kestgr.dll's import of EngComputeGlyphSet given the program's glyph sets");
    return Finish();
  }
#endif
  data = {};
  const BOOL enabled = enableDriver(DDI_DRIVER_VERSION_NT4, sizeof data, &data);
  Check(enabled != FALSE && data.iDriverVersion >= DDI_DRIVER_VERSION_NT4,
        "DrvEnableDriver(engine 0x%08X) -> %d, driver 0x%08X", static_cast<unsigned>(DDI_DRIVER_VERSION_NT4), enabled,
        static_cast<unsigned>(data.iDriverVersion));
  if (enabled != FALSE) {
    GrSmokeTable(gr, data);
    disableDriver();
  }
  GrSmokeOwnStrings(gr);
  Check(FreeLibrary(gr) != FALSE, "FreeLibrary(kestgr.dll)");
  return Finish();
}
