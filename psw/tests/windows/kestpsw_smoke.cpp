// kestpsw.dll loaded by name as its outside callers load it, over the
// kestpmc.dll it imports: the transports and a status export without a status
// object.
#include <windows.h>

#include <cstdint>

#include "smoke_report.h"

namespace {

using PswInitFn = std::int32_t (*)(void**);
using PswUnInitFn = void (*)(void*);
using PswTransportAvailableFn = std::int16_t (*)(std::int32_t);
using PswGetNumberOfTonerInfoFn = std::int32_t (*)(void*, std::int32_t*);

}  // namespace

int main() {
  using namespace kest_smoke;
  UsePackageLibraries();
  HMODULE psw = LoadLibraryW(TEXT("kestpsw.dll"));
  Check(psw != nullptr, "LoadLibraryW(kestpsw.dll)");
  if (psw == nullptr) return Finish();
  const auto init = Bind<PswInitFn>(psw, "PSWInit");
  const auto unInit = Bind<PswUnInitFn>(psw, "PSWUnInit");
  const auto transportAvailable = Bind<PswTransportAvailableFn>(psw, "PSWTransportAvailable");
  const auto tonerCount = Bind<PswGetNumberOfTonerInfoFn>(psw, "PSWGetNumberOfTonerInfo");
  Check(init != nullptr && unInit != nullptr && transportAvailable != nullptr && tonerCount != nullptr,
        "PSWInit, PSWUnInit, PSWTransportAvailable and PSWGetNumberOfTonerInfo bound by name");
  if (init == nullptr || unInit == nullptr || transportAvailable == nullptr || tonerCount == nullptr) {
    return Finish();
  }
  const std::int16_t ip = transportAvailable(1);
  Check(ip == 1, "PSWTransportAvailable(1) -> %d", ip);
  const std::int16_t unknown = transportAvailable(3);
  Check(unknown == 0, "PSWTransportAvailable(3) -> %d", unknown);

  void* session = nullptr;
  const std::int32_t made = init(&session);
  Check(made == 0 && session != nullptr, "PSWInit -> %d", made);
  if (session != nullptr) {
    std::int32_t count = -1;
    const std::int32_t status = tonerCount(session, &count);
    Check(status == -8, "PSWGetNumberOfTonerInfo with no status object -> %d", status);
    unInit(session);
  }
  Check(FreeLibrary(psw) != FALSE, "FreeLibrary(kestpsw.dll)");
  return Finish();
}
