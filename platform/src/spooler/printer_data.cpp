// Printer data: GetPrinterDataW/ExW, SetPrinterDataW/ExW, DeletePrinterDataW and
// EnumPrinterDataW over the printer's map of (key, name) -> (type, bytes). The
// plain calls work on the key "PrinterDriverData". A plain read of a name the
// printer does not store goes to the language monitor of the printer's port
// when its driver names an installed one, else to a test's stand-in for it;
// either runs without the spooler's lock.
#include <algorithm>
#include <cstring>

#include "../failure_injection.h"
#include "monitor_side.h"
#include "spooler_world.h"

namespace platform::spooler {
namespace {

// Each exported call resolves its handle to a printer under the world's lock and then works on
// that printer's p.data, a flat vector searched linearly by key and name. The plain and Ex forms
// of get and set share GetData and SetData, differing in the key they pass and, for reads, in
// whether the port may be asked. Values stored with an empty key count as belonging to the plain
// key, so lookups and enumeration compare through KeyOf rather than v.key.
Text KeyOf(const SpoolerDataValue& v) {
  return v.key.empty() ? Text(kPlainDataKey) : v.key;
}

// The result points into p.data, so it holds only while the world's lock is held and no value is
// added or erased.
SpoolerDataValue* FindValue(SpoolerPrinter& p, const Text& key, const Text& name) {
  for (SpoolerDataValue& v : p.data) {
    if (SameName(KeyOf(v), key) && SameName(v.name, name)) return &v;
  }
  return nullptr;
}

// Reads a stored value into the caller's buffer by the registry's protocol.
DWORD DeliverValue(const SpoolerDataValue& v, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  const DWORD size = static_cast<DWORD>(v.bytes.size());
  // Type and size are written before the space check, so a failed read still tells the caller what
  // to allocate: a 10-byte value read with nSize 4 sets *pcbNeeded to 10 and copies nothing.
  if (pType != nullptr) *pType = v.type;
  *pcbNeeded = size;
  // An empty value succeeds even with a null buffer; a null buffer for a non-empty one gives
  // ERROR_MORE_DATA whatever nSize says.
  if (nSize < size || (pData == nullptr && size > 0)) return ERROR_MORE_DATA;
  if (size > 0) std::memcpy(pData, v.bytes.data(), size);
  return ERROR_SUCCESS;
}

// Works in two phases: a stored value is delivered under the lock; otherwise the lock is used only
// to choose a hook and copy the names it needs, and the hook runs after release.
DWORD GetData(HANDLE hPrinter, const Text& key, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
              LPDWORD pcbNeeded, bool askPort) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (pValueName == nullptr || pcbNeeded == nullptr || key.empty()) return ERROR_INVALID_PARAMETER;
  if (platform::ShouldFail("GetPrinterDataW")) return ERROR_NOT_ENOUGH_MEMORY;
  World& w = TheWorld();
  testing::PrinterDataFromPortHook hook;
  Text printerName, portName;
  {
    std::lock_guard<std::mutex> guard(w.lock);
    SpoolerPrinter* p = FindPrinter(w, handle->printer);
    if (p == nullptr) return ERROR_INVALID_HANDLE;
    if (const SpoolerDataValue* v = FindValue(*p, key, pValueName)) {
      return DeliverValue(*v, pType, pData, nSize, pcbNeeded);
    }
    if (!askPort) return ERROR_FILE_NOT_FOUND;
    if (monitors::AsksLanguageMonitor(w, p->name)) {
      // PrinterDataFromPort takes the printer's name and not the port's, so this adapter drops the
      // second argument to fit the hook's signature.
      hook = [](LPCWSTR printer, LPCWSTR, LPCWSTR valueName, LPBYTE out, DWORD outSize, LPDWORD returned) {
        return monitors::PrinterDataFromPort(printer, valueName, out, outSize, returned);
      };
    } else if (w.hook) {
      hook = w.hook;
    } else {
      return ERROR_FILE_NOT_FOUND;
    }
    // Copies are needed because p may no longer be valid once the lock is released.
    printerName = p->name;
    portName = p->port;
  }
  // The port's answer arrives as binary data; the caller's buffer and size go
  // to the monitor unchanged, and its returned size reaches the caller whatever
  // it answers.
  DWORD returned = 0;
  // Clearing the last error keeps a stale code from being taken for the hook's own; a hook that
  // fails without setting one yields ERROR_FILE_NOT_FOUND.
  SetLastError(ERROR_SUCCESS);
  const BOOL ok =
      hook(printerName.c_str(), portName.c_str(), pValueName, nSize == 0 ? nullptr : pData, nSize, &returned);
  const DWORD error = GetLastError();
  *pcbNeeded = returned;
  if (pType != nullptr) *pType = REG_BINARY;
  if (!ok) return error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND;
  // Success from the hook still becomes ERROR_MORE_DATA when it reports more than fits: nSize 4
  // with returned 10, for example.
  return returned > nSize ? ERROR_MORE_DATA : ERROR_SUCCESS;
}

DWORD SetData(HANDLE hPrinter, const Text& key, LPCWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (pValueName == nullptr || key.empty() || (pData == nullptr && cbData > 0))
    return ERROR_INVALID_PARAMETER;
  // Changing data needs administer access on the handle; GetData makes no such check.
  if (!(handle->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  if (platform::ShouldFail("SetPrinterDataW")) return ERROR_NOT_ENOUGH_MEMORY;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  SpoolerPrinter* p = FindPrinter(w, handle->printer);
  if (p == nullptr) return ERROR_INVALID_HANDLE;
  std::vector<BYTE> bytes(pData, pData + cbData);
  if (SpoolerDataValue* v = FindValue(*p, key, pValueName)) {
    // Overwriting in place keeps the value's position, and so its enumeration index; a new name
    // goes to the end.
    v->type = Type;
    v->bytes = std::move(bytes);
  } else {
    p->data.push_back(SpoolerDataValue{key, pValueName, Type, std::move(bytes)});
  }
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" {

DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded) {
  return GetData(hPrinter, kPlainDataKey, pValueName, pType, pData, nSize, pcbNeeded, true);
}

DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                               LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  return GetData(hPrinter, TextOf(pKeyName), pValueName, pType, pData, nSize, pcbNeeded, false);
}

DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  return SetData(hPrinter, kPlainDataKey, pValueName, Type, pData, cbData);
}

DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                               LPBYTE pData, DWORD cbData) {
  return SetData(hPrinter, TextOf(pKeyName), pValueName, Type, pData, cbData);
}

DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (pValueName == nullptr) return ERROR_INVALID_PARAMETER;
  if (!(handle->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  if (platform::ShouldFail("DeletePrinterDataW")) return ERROR_NOT_ENOUGH_MEMORY;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  SpoolerPrinter* p = FindPrinter(w, handle->printer);
  if (p == nullptr) return ERROR_INVALID_HANDLE;
  SpoolerDataValue* v = FindValue(*p, kPlainDataKey, pValueName);
  if (v == nullptr) return ERROR_FILE_NOT_FOUND;
  // Subtracting the vector's start turns the pointer into an index: the third value gives 2. Later
  // values move down one, so a caller deleting while it enumerates upwards would skip one.
  p->data.erase(p->data.begin() + (v - p->data.data()));
  return ERROR_SUCCESS;
}

DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                              LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                              LPDWORD pcbData) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (pcbValueName == nullptr || pcbData == nullptr) return ERROR_INVALID_PARAMETER;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  SpoolerPrinter* p = FindPrinter(w, handle->printer);
  if (p == nullptr) return ERROR_INVALID_HANDLE;
  // dwIndex counts plain-key values only: with plain A, another key's B and plain C stored, index
  // 1 is C.
  std::vector<const SpoolerDataValue*> values;
  for (const SpoolerDataValue& v : p->data) {
    if (SameName(KeyOf(v), kPlainDataKey)) values.push_back(&v);
  }
  // This comes before the size query, so asking for sizes when the key has no values returns
  // ERROR_NO_MORE_ITEMS, not zeros.
  if (dwIndex >= values.size()) return ERROR_NO_MORE_ITEMS;
  if (cbValueName == 0 && cbData == 0) {
    // Both sizes zero: the sizes that fit every value of the key.
    DWORD nameMax = 0, dataMax = 0;
    for (const SpoolerDataValue* v : values) {
      // Name sizes are in bytes and include the terminator: a two-character name needs (2 + 1) * 2
      // = 6.
      nameMax = std::max(nameMax, static_cast<DWORD>((v->name.size() + 1) * sizeof(WCHAR)));
      dataMax = std::max(dataMax, static_cast<DWORD>(v->bytes.size()));
    }
    *pcbValueName = nameMax;
    *pcbData = dataMax;
    return ERROR_SUCCESS;
  }
  const SpoolerDataValue& v = *values[dwIndex];
  const DWORD nameBytes = static_cast<DWORD>((v.name.size() + 1) * sizeof(WCHAR));
  const DWORD dataBytes = static_cast<DWORD>(v.bytes.size());
  *pcbValueName = nameBytes;
  *pcbData = dataBytes;
  if (pType != nullptr) *pType = v.type;
  // If either buffer is too small, neither is filled, though both sizes and the type have already
  // been reported.
  if (pValueName == nullptr || cbValueName < nameBytes || cbData < dataBytes ||
      (pData == nullptr && dataBytes > 0)) {
    return ERROR_MORE_DATA;
  }
  std::memcpy(pValueName, v.name.c_str(), nameBytes);
  if (dataBytes > 0) std::memcpy(pData, v.bytes.data(), dataBytes);
  return ERROR_SUCCESS;
}

}  // extern "C"
