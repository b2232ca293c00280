// kestpsw.dll loaded by name as its outside callers load it, over the
// kestpmc.dll it imports: the transports, a status export without a status
// object, and the printer that net-snmp's snmpd plays on 127.0.0.1:161
// (testsupport/windows/smoke_snmpd.conf) found, bound and asked for its
// options.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "smoke_report.h"

namespace {

using PswInitFn = std::int32_t (*)(void**);
using PswUnInitFn = void (*)(void*);
using PswTransportAvailableFn = std::int16_t (*)(std::int32_t);
using PswGetNumberOfTonerInfoFn = std::int32_t (*)(void*, std::int32_t*);
using PswFindDeviceSnmpFn = std::int32_t (*)(void*, const char*, std::int32_t, std::uint32_t, std::uint32_t,
                                             std::int32_t*);
using PswGetDeviceNextFn = std::int16_t (*)(void*, char*, char*, char*, char*);
using PswInitDeviceFn = std::int32_t (*)(void*, const char*, std::int32_t, std::uint32_t, std::uint32_t);
using PswRefreshOptionsFn = std::int32_t (*)(void*);
using PswGetOptionValueStringFn = std::int32_t (*)(void*, const char*, std::uint16_t, char*);
using PswGetOptionValueIntegerFn = std::int32_t (*)(void*, const char*, std::uint16_t, std::int32_t*);

// Discovery of the agent on 127.0.0.1, then the agent bound and its options read.
void PswSmokeAgent(HMODULE psw, void* session) {
  using kest_smoke::Bind;
  using kest_smoke::Check;
  // The function pointer type given to Bind is all the compiler knows of an export, so a mismatch
  // with the DLL's own signature would build and only go wrong when called.
  const auto find = Bind<PswFindDeviceSnmpFn>(psw, "PSWFindDeviceSNMP");
  const auto next = Bind<PswGetDeviceNextFn>(psw, "PSWGetDeviceNext");
  const auto initDevice = Bind<PswInitDeviceFn>(psw, "PSWInitDevice");
  const auto refresh = Bind<PswRefreshOptionsFn>(psw, "PSWRefreshOptions");
  const auto getString = Bind<PswGetOptionValueStringFn>(psw, "PSWGetOptionValueString");
  const auto getInteger = Bind<PswGetOptionValueIntegerFn>(psw, "PSWGetOptionValueInteger");
  // The six pointers are tested together before the first is called. A missing one is reported as
  // a single failed check, and the caller still releases the session.
  if (find == nullptr || next == nullptr || initDevice == nullptr || refresh == nullptr || getString == nullptr ||
      getInteger == nullptr) {
    Check(false, "the discovery and option exports bound by name");
    return;
  }
  std::int32_t count = -1;
  // The answer and the count are checked separately, because a search that finds nobody need not
  // be an error. The count starts at -1, so an untouched value cannot pass.
  const std::int32_t found = find(session, "127.0.0.1", 1, 500, 0, &count);
  Check(found == 0 && count == 1, "PSWFindDeviceSNMP(\"127.0.0.1\", 1, 500, 0) -> %d: %d printer", found, count);
  // The buffers are zeroed, so comparing and printing them works on terminated texts even if the
  // export answers 0 and writes nothing.
  char address[32] = {}, model[64] = {}, reserved[8] = {}, objectId[64] = {};
  const std::int16_t first = next(session, address, model, reserved, objectId);
  Check(first == 1 && std::strcmp(address, "127.0.0.1") == 0 &&
            std::strcmp(objectId, "1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1") == 0,
        "PSWGetDeviceNext -> %d: \"%s\", \"%s\", \"%s\", %s", first, address, model, reserved, objectId);
  // The list holds one printer and the first call moved past it, so the second call has to answer
  // 0.
  const std::int16_t end = next(session, address, model, reserved, objectId);
  Check(end == 0, "PSWGetDeviceNext again -> %d", end);

  // From here the order matters: the printer is bound to the session, its options are fetched, and
  // only then are single options read by name.
  const std::int32_t bound = initDevice(session, "127.0.0.1", 1, 3000, 1);
  Check(bound == 0, "PSWInitDevice(\"127.0.0.1\", 1, 3000, 1) -> %d", bound);
  const std::int32_t refreshed = refresh(session);
  Check(refreshed == 0, "PSWRefreshOptions -> %d", refreshed);
  char name[256] = {};
  const std::int32_t named = getString(session, "SysName", 0, name);
  Check(named == 0 && std::strcmp(name, "harbor-printer") == 0, "PSWGetOptionValueString(\"SysName\") -> %d: \"%s\"",
        named, name);
  // Both variables start at 0, which neither expected value is, so a read that answers 0 without
  // storing anything still fails the check.
  std::int32_t memory = 0, trays = 0;
  const std::int32_t memoryRead = getInteger(session, "MemorySizeInMByte", 0, &memory);
  const std::int32_t traysRead = getInteger(session, "NumberOfInputTray", 0, &trays);
  Check(memoryRead == 0 && memory == 256 && traysRead == 0 && trays == 3,
        "PSWGetOptionValueInteger: MemorySizeInMByte -> %d: %d, NumberOfInputTray -> %d: %d", memoryRead, memory,
        traysRead, trays);
}

}  // namespace

int main() {
  using namespace kest_smoke;
  UsePackageLibraries();
  HMODULE psw = LoadLibraryW(TEXT("kestpsw.dll"));
  Check(psw != nullptr, "LoadLibraryW(kestpsw.dll)");
  // Without the library there is nothing to bind, so the run ends here with the failed check
  // already recorded.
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
  // Transport 1 has to be there, as the rest of the run uses it; 3 is a number the DLL does not
  // know, which is answered with 0 and not with an error code.
  const std::int16_t ip = transportAvailable(1);
  Check(ip == 1, "PSWTransportAvailable(1) -> %d", ip);
  const std::int16_t unknown = transportAvailable(3);
  Check(unknown == 0, "PSWTransportAvailable(3) -> %d", unknown);

  void* session = nullptr;
  const std::int32_t made = init(&session);
  Check(made == 0 && session != nullptr, "PSWInit -> %d", made);
  if (session != nullptr) {
    std::int32_t count = -1;
    // Asked before PswSmokeAgent, while the session is still as PSWInit left it and has no status
    // object.
    const std::int32_t status = tonerCount(session, &count);
    Check(status == -8, "PSWGetNumberOfTonerInfo with no status object -> %d", status);
    PswSmokeAgent(psw, session);
    // The session has to be released before FreeLibrary: the code behind unInit lives in the DLL,
    // and the pointer is dead once the DLL is unloaded.
    unInit(session);
  }
  Check(FreeLibrary(psw) != FALSE, "FreeLibrary(kestpsw.dll)");
  return Finish();
}
