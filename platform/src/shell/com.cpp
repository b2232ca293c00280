// COM over a registry of test objects: per-thread initialisation counts and
// CoCreateInstance by (class, interface). Only in-process objects exist.
// CoCreateGuid makes random (version 4) GUIDs, or a fixed one a test set.
#include <objbase.h>
#include <platform/testing_shell.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <random>

namespace platform::shell {
namespace {

// Orders by class, then by interface, comparing raw bytes. The map needs only a consistent order,
// so it does not matter that this is not the numeric order of the fields.
struct GuidPairLess {
  bool operator()(const std::pair<GUID, GUID>& a, const std::pair<GUID, GUID>& b) const {
    const int first = std::memcmp(&a.first, &b.first, sizeof(GUID));
    if (first != 0) return first < 0;
    return std::memcmp(&a.second, &b.second, sizeof(GUID)) < 0;
  }
};

// Shared by all threads; `lock` guards every member, including the generator, whose state changes
// with each draw.
struct ComRegistry {
  std::mutex lock;
  std::map<std::pair<GUID, GUID>, testing::ComObjectFactory, GuidPairLess> objects;
  std::optional<GUID> fixedGuid;
  std::mt19937_64 guidSource{std::random_device{}()};
};

// Built on first use and never destroyed, so it stays usable during static destruction.
ComRegistry& TheRegistry() {
  static ComRegistry* registry = new ComRegistry;
  return *registry;
}

// The calling thread's COM state: how many initialisations are open and with
// which concurrency model the first one chose.
thread_local int t_initDepth = 0;
// Meaningful only while t_initDepth is above zero; the next first initialisation overwrites it.
thread_local DWORD t_model = 0;

}  // namespace
}  // namespace platform::shell

using namespace platform::shell;

extern "C" {

HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  if (pvReserved != nullptr) return E_INVALIDARG;
  // Only the apartment bit is compared; other flags are ignored.
  const DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
  if (t_initDepth > 0) {
    // A refused change of model leaves the depth alone, so it needs no matching CoUninitialize,
    // whereas the S_FALSE below does count and needs one.
    if (model != t_model) return RPC_E_CHANGED_MODE;
    ++t_initDepth;
    return S_FALSE;
  }
  t_model = model;
  t_initDepth = 1;
  return S_OK;
}

HRESULT WINAPI CoCreateGuid(GUID* pguid) {
  if (pguid == nullptr) return E_INVALIDARG;
  ComRegistry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // A fixed GUID is returned unaltered on each call until it is cleared, and draws nothing from
  // the generator.
  if (r.fixedGuid) {
    *pguid = *r.fixedGuid;
    return S_OK;
  }
  BYTE bytes[16];
  for (int i = 0; i < 16; i += 8) {
    const std::uint64_t v = r.guidSource();
    for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<BYTE>(v >> (8 * k));
  }
  // Byte 7 becomes the high byte of Data3 below, so its upper nibble carries the version: 0xB7
  // turns into 0x47.
  bytes[7] = static_cast<BYTE>((bytes[7] & 0x0F) | 0x40);  // version 4 in Data3's high nibble
  bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  pguid->Data1 = static_cast<DWORD>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) |
                 (static_cast<DWORD>(bytes[3]) << 24);
  pguid->Data2 = static_cast<WORD>(bytes[4] | (bytes[5] << 8));
  pguid->Data3 = static_cast<WORD>(bytes[6] | (bytes[7] << 8));
  std::memcpy(pguid->Data4, bytes + 8, 8);
  return S_OK;
}

HRESULT WINAPI CoInitialize(LPVOID pvReserved) {
  return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void WINAPI CoUninitialize(void) {
  // A surplus call at depth zero is ignored, so the count cannot go negative.
  if (t_initDepth > 0) --t_initDepth;
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (t_initDepth == 0) return CO_E_NOTINITIALIZED;
  // The factory is copied out and called after the lock is released; it can then call back into
  // the registry without deadlocking on the non-recursive mutex.
  platform::testing::ComObjectFactory factory;
  bool classKnown = false;
  {
    ComRegistry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const auto& [key, f] : r.objects) {
      if (!IsEqualGUID(key.first, rclsid)) continue;
      // Noted apart from the factory so that a known class lacking the interface gives
      // E_NOINTERFACE, while an unknown class gives REGDB_E_CLASSNOTREG. The scan goes on because
      // one class may have several interfaces.
      classKnown = true;
      if (IsEqualGUID(key.second, riid)) factory = f;
    }
  }
  // The test objects are in-process servers only.
  if (!classKnown || !(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
  if (!factory) return E_NOINTERFACE;
  const HRESULT hr = factory(ppv);
  // Clears whatever a failing factory stored, so the caller sees null with every failure.
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

}  // extern "C"

namespace platform::testing {

void RegisterComObject(REFCLSID clsid, REFIID iid, ComObjectFactory factory) {
  ComRegistry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Registering the same pair again replaces its factory.
  r.objects[{clsid, iid}] = std::move(factory);
}

void ResetComObjects() {
  ComRegistry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Drops the factories only; a fixed GUID and the threads' initialisation depths stay as they
  // are.
  r.objects.clear();
}

// Counts the calling thread's open initialisations, not those of the process.
int ComInitializationDepth() {
  return t_initDepth;
}

// Keeps a copy, so the caller's GUID need not outlive the call; null brings back random GUIDs.
void SetFixedGuid(const GUID* guid) {
  ComRegistry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  if (guid == nullptr) {
    r.fixedGuid.reset();
  } else {
    r.fixedGuid = *guid;
  }
}

}  // namespace platform::testing
