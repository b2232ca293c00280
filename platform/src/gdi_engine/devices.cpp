// The engine's services that reach outside it: the printer a device prints on
// (output, printer data, the driver's file names) and the files a driver maps
// (modules and their resources). Each is a thin door onto the layer's spooler
// and storage, so a driver sees what the spooler and the files hold.
#include <windows.h>

#include <winddi.h>
#include <winspool.h>

#include <memory>
#include <vector>

#include "../failure_injection.h"
#include "engine_objects.h"

namespace platform::engine {
namespace {

// A module a driver loaded with EngLoadModule: the layer's module (for its
// resources) and the file's bytes (for EngMapModule).
struct MappedModule : EngineObject {
  HMODULE module = nullptr;
  std::vector<BYTE> bytes;
  ~MappedModule() override {
    if (module != nullptr) FreeLibrary(module);
  }
  const char* Kind() const override { return "module"; }
};

bool ReadWholeFile(LPCWSTR path, std::vector<BYTE>* bytes) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  bool ok = size != INVALID_FILE_SIZE;
  if (ok) {
    bytes->resize(size);
    DWORD read = 0;
    ok = size == 0 || (ReadFile(file, bytes->data(), size, &read, nullptr) && read == size);
  }
  CloseHandle(file);
  return ok;
}

// The driver's paths from the spooler's driver record (level 2), kept on the device.
bool FillDriverPaths(Device* device) {
  if (!device->driverPath.empty()) return true;
  DWORD needed = 0;
  GetPrinterDriverW(device->printer, nullptr, 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(device->printer, nullptr, 2, buffer.data(), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (info->pDriverPath == nullptr || info->pDataFile == nullptr) return false;
  device->driverPath = info->pDriverPath;
  device->dataFile = info->pDataFile;
  return true;
}

// One of the driver's file paths of a device; null with ERROR_INVALID_HANDLE
// for an unknown device or a printer whose driver cannot be read.
LPWSTR DriverFileOf(HDEV hdev, std::u16string Device::*path) {
  Device* device = FindAs<Device>(hdev);
  if (device == nullptr || !FillDriverPaths(device)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return reinterpret_cast<LPWSTR>((device->*path).data());
}

}  // namespace

Device* DeviceFromHandle(HDEV hdev) {
  return FindAs<Device>(hdev);
}

PFN DriverFunction(HDEV hdev, ULONG index) {
  Device* device = DeviceFromHandle(hdev);
  if (device == nullptr || index >= device->functions.size()) return nullptr;
  return device->functions[index];
}

}  // namespace platform::engine

using platform::engine::Device;

extern "C" {

BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  return WritePrinter(hPrinter, pBuf, cbBuf, pcWritten);
}

DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                 LPDWORD pcbNeeded) {
  // The engine answers as the spooler does, and leaves the same code as the last error.
  const DWORD status = GetPrinterDataW(hPrinter, pValueName, pType, pData, nSize, pcbNeeded);
  if (status != ERROR_SUCCESS) SetLastError(status);
  return status;
}

DWORD APIENTRY EngSetPrinterData(HANDLE hPrinter, LPWSTR pType, DWORD dwType, LPBYTE lpbPrinterData,
                                 DWORD cjPrinterData) {
  const DWORD status = SetPrinterDataW(hPrinter, pType, dwType, lpbPrinterData, cjPrinterData);
  if (status != ERROR_SUCCESS) SetLastError(status);
  return status;
}

LPWSTR APIENTRY EngGetDriverName(HDEV hdev) {
  return platform::engine::DriverFileOf(hdev, &Device::driverPath);
}

LPWSTR APIENTRY EngGetPrinterDataFileName(HDEV hdev) {
  return platform::engine::DriverFileOf(hdev, &Device::dataFile);
}

HANDLE APIENTRY EngLoadModule(LPWSTR pwsz) {
  if (platform::ShouldFail("EngLoadModule")) return nullptr;
  if (pwsz == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto mapped = std::make_unique<platform::engine::MappedModule>();
  mapped->module = LoadLibraryExW(pwsz, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (mapped->module == nullptr || !platform::engine::ReadWholeFile(pwsz, &mapped->bytes)) return nullptr;
  HANDLE handle = mapped->module;
  platform::engine::Register(handle, std::move(mapped));
  return handle;
}

PVOID APIENTRY EngMapModule(HANDLE h, PULONG pSize) {
  auto* mapped = platform::engine::FindAs<platform::engine::MappedModule>(h);
  if (mapped == nullptr || pSize == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  *pSize = static_cast<ULONG>(mapped->bytes.size());
  return mapped->bytes.data();
}

VOID APIENTRY EngFreeModule(HANDLE h) {
  if (platform::engine::FindAs<platform::engine::MappedModule>(h) != nullptr) platform::engine::Unregister(h);
}

PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
  // Any module the driver holds will do: one from EngLoadModule or its own
  // resource file loaded as data.
  if (pulSize != nullptr) *pulSize = 0;
  HMODULE module = static_cast<HMODULE>(h);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
  if (found == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  PVOID data = loaded == nullptr ? nullptr : LockResource(loaded);
  if (data != nullptr && pulSize != nullptr) *pulSize = SizeofResource(module, found);
  return data;
}

}  // extern "C"
