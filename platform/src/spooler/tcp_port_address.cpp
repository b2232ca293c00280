// Reading a Standard TCP/IP port's address and port number from the registry,
// as the port monitor keeps them.
#include "tcp_port_address.h"

#include <winreg.h>

namespace platform::spooler::tcpmon {
namespace {

using Text = std::basic_string<WCHAR>;

// The wide text in the code page at the network boundary.
std::string Ansi(const Text& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// A REG_SZ value of an open key; empty when absent, of another type or empty.
Text TextValue(HKEY key, const WCHAR* name) {
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ ||
      bytes < sizeof(WCHAR))
    return Text();
  Text value(bytes / sizeof(WCHAR), 0);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) !=
      ERROR_SUCCESS)
    return Text();
  value.resize(bytes / sizeof(WCHAR));
  while (!value.empty() && value.back() == 0) value.pop_back();
  return value;
}

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

bool ReadPortTarget(const Text& portName, PortTarget* target) {
  if (portName.empty() || target == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  HKEY key = nullptr;
  const Text path = Text(kPortsKey) + TEXT("\\") + portName;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    Text host = TextValue(key, TEXT("IPAddress"));
    if (host.empty()) host = TextValue(key, TEXT("HostName"));
    DWORD number = kRawPrintPort;
    DWORD type = 0;
    DWORD bytes = sizeof number;
    const bool numbered = RegQueryValueExW(key, TEXT("PortNumber"), nullptr, &type,
                                           reinterpret_cast<BYTE*>(&number), &bytes) == ERROR_SUCCESS &&
                          type == REG_DWORD && bytes == sizeof number;
    RegCloseKey(key);
    if (host.empty()) return Fail(ERROR_UNKNOWN_PORT);
    if (!numbered) number = kRawPrintPort;
    if (number == 0 || number > 0xFFFF) return Fail(ERROR_INVALID_DATA);
    target->host = Ansi(host);
    target->port = static_cast<WORD>(number);
    return true;
  }
  // "IP_a.b.c.d", or "IP_a.b.c.d_2" as a second port to the same address is named.
  const Text prefix = TEXT("IP_");
  if (portName.size() <= prefix.size()) return Fail(ERROR_UNKNOWN_PORT);
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    WCHAR c = portName[i];
    if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - u'a' + u'A');
    if (c != prefix[i]) return Fail(ERROR_UNKNOWN_PORT);
  }
  Text address = portName.substr(prefix.size());
  address = address.substr(0, address.find(u'_'));
  for (WCHAR c : address) {
    if (!(c == u'.' || (c >= u'0' && c <= u'9'))) return Fail(ERROR_UNKNOWN_PORT);
  }
  if (address.empty()) return Fail(ERROR_UNKNOWN_PORT);
  target->host = Ansi(address);
  target->port = kRawPrintPort;
  return true;
}

}  // namespace platform::spooler::tcpmon
