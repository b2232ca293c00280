// kestgr.dll loaded by name as the graphics engine loads it: it declares
// itself a user-mode driver and refuses an engine older than it needs.
#include <windows.h>
#include <winddi.h>

#include "smoke_report.h"

namespace {

using DrvQueryDriverInfoFn = BOOL(APIENTRY*)(DWORD, PVOID, DWORD, PDWORD);
using DrvEnableDriverFn = BOOL(APIENTRY*)(ULONG, ULONG, DRVENABLEDATA*);
using DrvDisableDriverFn = VOID(APIENTRY*)();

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
  Check(queried != FALSE && mode == 1 && needed == sizeof mode, "DrvQueryDriverInfo(DRVQUERY_USERMODE) -> %d: %lu, %lu bytes",
        queried, static_cast<unsigned long>(mode), static_cast<unsigned long>(needed));

  // The enable that succeeds computes the glyph sets through gdi32's
  // EngComputeGlyphSet, which Wine does not implement (it ends the process):
  // here only the refusal of an engine too old, which returns before it. The
  // Linux tests of the renderer's entry cover the table itself.
  DRVENABLEDATA data = {};
  SetLastError(ERROR_SUCCESS);
  const BOOL tooOld = enableDriver(DDI_DRIVER_VERSION_NT4 - 1, sizeof data, &data);
  const DWORD error = GetLastError();
  Check(tooOld == FALSE && error == ERROR_BAD_DRIVER_LEVEL && data.c == 0,
        "DrvEnableDriver(engine 0x%08lX) -> %d, last error %lu", static_cast<unsigned long>(DDI_DRIVER_VERSION_NT4 - 1),
        tooOld, static_cast<unsigned long>(error));
  Check(FreeLibrary(gr) != FALSE, "FreeLibrary(kestgr.dll)");
  return Finish();
}
