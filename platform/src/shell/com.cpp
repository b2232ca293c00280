// COM over a registry of test objects: per-thread initialisation counts and
// CoCreateInstance by (class, interface). Only in-process objects exist.
#include <objbase.h>
#include <platform/testing_shell.h>

#include <cstring>
#include <map>
#include <mutex>

namespace platform::shell {
namespace {

struct GuidPairLess {
  bool operator()(const std::pair<GUID, GUID>& a, const std::pair<GUID, GUID>& b) const {
    const int first = std::memcmp(&a.first, &b.first, sizeof(GUID));
    if (first != 0) return first < 0;
    return std::memcmp(&a.second, &b.second, sizeof(GUID)) < 0;
  }
};

struct ComRegistry {
  std::mutex lock;
  std::map<std::pair<GUID, GUID>, testing::ComObjectFactory, GuidPairLess> objects;
};

ComRegistry& TheRegistry() {
  static ComRegistry* registry = new ComRegistry;
  return *registry;
}

// The calling thread's COM state: how many initialisations are open and with
// which concurrency model the first one chose.
thread_local int t_initDepth = 0;
thread_local DWORD t_model = 0;

}  // namespace
}  // namespace platform::shell

using namespace platform::shell;

extern "C" {

HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  if (pvReserved != nullptr) return E_INVALIDARG;
  const DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
  if (t_initDepth > 0) {
    if (model != t_model) return RPC_E_CHANGED_MODE;
    ++t_initDepth;
    return S_FALSE;
  }
  t_model = model;
  t_initDepth = 1;
  return S_OK;
}

HRESULT WINAPI CoInitialize(LPVOID pvReserved) {
  return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void WINAPI CoUninitialize(void) {
  if (t_initDepth > 0) --t_initDepth;
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (t_initDepth == 0) return CO_E_NOTINITIALIZED;
  platform::testing::ComObjectFactory factory;
  bool classKnown = false;
  {
    ComRegistry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const auto& [key, f] : r.objects) {
      if (!IsEqualGUID(key.first, rclsid)) continue;
      classKnown = true;
      if (IsEqualGUID(key.second, riid)) factory = f;
    }
  }
  // The test objects are in-process servers only.
  if (!classKnown || !(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
  if (!factory) return E_NOINTERFACE;
  const HRESULT hr = factory(ppv);
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

}  // extern "C"

namespace platform::testing {

void RegisterComObject(REFCLSID clsid, REFIID iid, ComObjectFactory factory) {
  ComRegistry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.objects[{clsid, iid}] = std::move(factory);
}

void ResetComObjects() {
  ComRegistry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.objects.clear();
}

int ComInitializationDepth() {
  return t_initDepth;
}

}  // namespace platform::testing
