// The printer address of a Standard TCP/IP port: from Windows Vista on the
// port monitor's "IPAddress" answer through its Xcv face, before that the
// port's key in the registry ("IPAddress", else "HostName").
#include <cstring>

#include "lm_helpers.h"
#include "network/lm_network.h"

namespace {

constexpr DWORD kPaAnswerBytes = 260;
constexpr WCHAR kPaPortsKey[] = TEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports");
constexpr WCHAR kPaXcvPrefix[] = TEXT(",XcvPort ");

// Wide text of `bytes` bytes (terminated or not) as heap ANSI text; null
// when it is empty.
LPSTR PaAnsiOf(const BYTE* bytes, DWORD size) {
  const DWORD chars = size / sizeof(WCHAR);
  auto* wide = static_cast<LPWSTR>(LM_Alloc((chars + 1) * sizeof(WCHAR)));
  if (wide == nullptr) return nullptr;
  std::memcpy(wide, bytes, chars * sizeof(WCHAR));
  wide[chars] = 0;
  LPSTR ansi = wide[0] != 0 ? LM_WideToAnsi(wide) : nullptr;
  LM_FreeW(wide);
  return ansi;
}

LPSTR PaFromXcv(LPCWSTR portName) {
  const DWORD prefixChars = sizeof kPaXcvPrefix / sizeof(WCHAR) - 1;
  DWORD nameChars = 0;
  while (portName[nameChars] != 0) ++nameChars;
  auto* object = static_cast<LPWSTR>(LM_Alloc((prefixChars + nameChars + 1) * sizeof(WCHAR)));
  if (object == nullptr) return nullptr;
  std::memcpy(object, kPaXcvPrefix, prefixChars * sizeof(WCHAR));
  std::memcpy(object + prefixChars, portName, nameChars * sizeof(WCHAR));
  HANDLE xcv = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  const BOOL opened = OpenPrinterW(object, &xcv, &defaults);
  LM_FreeW(object);
  if (!opened) return nullptr;
  BYTE answer[kPaAnswerBytes] = {};
  DWORD needed = 0, status = 0;
  const BOOL ok = XcvDataW(xcv, TEXT("IPAddress"), nullptr, 0, answer, sizeof(answer), &needed, &status);
  ClosePrinter(xcv);
  if (!ok || status != ERROR_SUCCESS) return nullptr;
  return PaAnsiOf(answer, needed < sizeof(answer) ? needed : sizeof(answer));
}

// A string value of the port's key, or null when it cannot be read or is empty.
LPSTR PaRegistryValue(HKEY key, LPCWSTR name) {
  BYTE data[kPaAnswerBytes] = {};
  DWORD size = sizeof(data), type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS || type != REG_SZ) return nullptr;
  return PaAnsiOf(data, size);
}

LPSTR PaFromRegistry(LPCWSTR portName) {
  HKEY ports = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPaPortsKey, 0, KEY_READ, &ports) != ERROR_SUCCESS) return nullptr;
  HKEY port = nullptr;
  const LONG rc = RegOpenKeyExW(ports, portName, 0, KEY_READ, &port);
  RegCloseKey(ports);
  if (rc != ERROR_SUCCESS) return nullptr;
  LPSTR address = PaRegistryValue(port, TEXT("IPAddress"));
  if (address == nullptr) address = PaRegistryValue(port, TEXT("HostName"));
  RegCloseKey(port);
  return address;
}

}  // namespace

LPSTR LM_GetPortAddress(LPCWSTR portName) {
  if (portName == nullptr) return nullptr;
  return LM_IsVistaOrLater() ? PaFromXcv(portName) : PaFromRegistry(portName);
}
