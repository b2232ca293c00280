// kestrcv's reduction sources in a 64-bit program: a 600 dpi gray image
// reduced to 300 dpi line by line, each reduced line as it becomes ready. And
// the bridge's entry point in an x86_64 DLL: an NT-family system offers no
// flat-thunk service, so the library refuses to load.
#include <windows.h>

#include <vector>

#include "kestrcv.h"
#include "smoke_report.h"

#ifndef _WIN32
#include "platform/testing_thunk.h"
#endif

namespace {

void RcvSmokeEntryRefusesToLoad() {
#ifndef _WIN32
  // The layer offers the service of Windows 95-family systems; here it answers
  // as an NT-family system would, where the connection cannot be made.
  platform::testing::SetThunkConnectAnswer([](const platform::testing::ThunkConnectCall&) { return FALSE; });
#endif
  SetLastError(ERROR_SUCCESS);
  HMODULE bridge = LoadLibraryW(TEXT("kestrcv.dll"));
  const DWORD error = GetLastError();
  kest_smoke::Check(bridge == nullptr && error == ERROR_DLL_INIT_FAILED,
                    "LoadLibraryW(kestrcv.dll) without the thunk service -> %s, last error %u",
                    bridge == nullptr ? "null" : "a module", static_cast<unsigned>(error));
  if (bridge != nullptr) FreeLibrary(bridge);
#ifndef _WIN32
  platform::testing::SetThunkConnectAnswer(nullptr);
#endif
}

}  // namespace

int main() {
  using namespace kest_smoke;
  constexpr WORD kRcvWidth = 8;
  constexpr WORD kRcvHeight = 4;
  ResoConvState* state = ResoConv_GetHandle32();
  Check(state != nullptr, "ResoConv_GetHandle32");
  if (state == nullptr) return Finish();
  const SHORT init = ResoConv_Init32(state, RESO_MODE_AREA_MEAN, 600, 600, 300);
  Check(init == 1, "ResoConv_Init32(area mean, 600 x 600 dpi to 300) -> %d", init);
  WORD width = 0, height = 0;
  const SHORT sized = ResoConv_GetNewSize32(state, kRcvWidth, kRcvHeight, kRcvWidth, kRcvHeight, &width, &height);
  Check(sized == 1 && width == kRcvWidth / 2 && height == kRcvHeight / 2, "ResoConv_GetNewSize32 -> %d: %u x %u",
        sized, width, height);
  const SHORT param = ResoConv_CreateConvParam32(state, kRcvWidth, kRcvHeight, width, height);
  Check(param == 1, "ResoConv_CreateConvParam32(%u x %u to %u x %u) -> %d", kRcvWidth, kRcvHeight, width, height,
        param);
  for (WORD y = 0; y < kRcvHeight; ++y) {
    BYTE line[kRcvWidth];
    for (WORD x = 0; x < kRcvWidth; ++x) line[x] = static_cast<BYTE>(x * 30 + y * 7);
    const LONG ready = ResoConv_ConvertData32(state, line, kRcvWidth, 0, 8);
    if (ready <= 0) {
      Check(ready == 0, "line %u fed: nothing ready (%d)", y, static_cast<int>(ready));
      continue;
    }
    std::vector<BYTE> out(static_cast<size_t>(ready));
    const SHORT got = ResoConv_GetLineData32(state, out.data(), static_cast<WORD>(ready));
    Check(got == 1 && ready == width, "line %u fed: a reduced line of %d bytes: %u %u %u %u", y,
          static_cast<int>(ready), out[0], out[1 % out.size()], out[2 % out.size()], out[3 % out.size()]);
  }
  ResoConv_FreeHandle32(state);
  UsePackageLibraries();
  RcvSmokeEntryRefusesToLoad();
  return Finish();
}
