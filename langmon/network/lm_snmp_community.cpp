// Which communities an SNMP request carries: the status-monitor
// application's stored communities when it selects them, otherwise the
// default community; each record in use gets a request identifier of its own.
// Communities and the key are never logged or written anywhere.
#include <cstring>

#include "lm_helpers.h"
#include "network/lm_network.h"

namespace {

constexpr WCHAR kStatusMonitorKey[] = TEXT("SOFTWARE\\Harwick\\Status Monitor");
constexpr DWORD kStoredValueLimit = 256;  // bytes of "SelectCN" and of a stored community
constexpr char kBuiltinCommunity[] = "harbor";

// A request identifier in 1 .. 2^30: a mixed tick count, thread and call
// number, so that two requests in one tick differ.
DWORD PseudoRandomId() {
  static LONG calls = 0;
  DWORD x = GetTickCount() ^ (GetCurrentThreadId() << 11) ^
            (static_cast<DWORD>(InterlockedIncrement(&calls)) * 0x9E3779B9u);
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return (x & 0x3FFFFFFFu) + 1;
}

// The community the default record carries: the monitor's "DefaultCommunity"
// setting when it is a text of 1 to 31 bytes in the system code page, else
// the built-in one.
void DefaultCommunity(char out[LM_SNMP_COMMUNITY_CHARS + 1]) {
  WCHAR text[LM_SNMP_COMMUNITY_CHARS + 2] = {};
  DWORD type = 0, size = sizeof text - sizeof(WCHAR);
  std::memcpy(out, kBuiltinCommunity, sizeof kBuiltinCommunity);
  if (LM_QueryMonitorValue(TEXT("DefaultCommunity"), &type, reinterpret_cast<BYTE*>(text), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ || text[0] == 0)
    return;
  char converted[LM_SNMP_COMMUNITY_CHARS + 1] = {};
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, converted, sizeof converted, nullptr, &lossy);
  if (n <= 1 || lossy) return;
  std::memcpy(out, converted, static_cast<SIZE_T>(n));
}

// A stored community without its scramble, or FALSE when the value is
// missing, unreadable or longer than a community may be.
BOOL ReadStoredCommunity(HKEY key, LPCWSTR name, const BYTE* scramble, char* out) {
  BYTE stored[kStoredValueLimit];
  DWORD size = sizeof stored;
  if (RegQueryValueExW(key, name, nullptr, nullptr, stored, &size) != ERROR_SUCCESS) return FALSE;
  if (size > LM_SNMP_COMMUNITY_CHARS) return FALSE;
  for (DWORD i = 0; i < size; ++i) out[i] = static_cast<char>(static_cast<BYTE>(stored[i] - scramble[i]));
  out[size] = '\0';
  return TRUE;
}

// Whether a record's value name begins with the "SelectCN" text.
BYTE MarkOf(LPCWSTR name, const WCHAR* select, DWORD selectChars) {
  if (selectChars == 0) return 0;
  for (DWORD i = 0; i < selectChars; ++i) {
    if (name[i] != select[i]) return 0;
  }
  return 1;
}

}  // namespace

// The built-in key; a deployment may replace it with the "CommunityKey" setting.
const BYTE LM_SNMP_BUILTIN_KEY[LM_SNMP_KEY_BYTES] = {
    0x5A, 0x11, 0x3C, 0x77, 0x08, 0x6E, 0x21, 0x4B, 0x19, 0x62, 0x0D, 0x35, 0x70, 0x2A, 0x44, 0x13,
    0x58, 0x06, 0x3F, 0x29, 0x64, 0x1E, 0x4D, 0x02, 0x37, 0x6B, 0x15, 0x40, 0x0A, 0x5F, 0x23, 0x31};

void LM_SnmpCommunityKey(BYTE key[LM_SNMP_KEY_BYTES]) {
  BYTE setting[LM_SNMP_KEY_BYTES + 1];
  DWORD type = 0, size = sizeof setting;
  if (LM_QueryMonitorValue(TEXT("CommunityKey"), &type, setting, &size) == ERROR_SUCCESS && type == REG_BINARY &&
      size == LM_SNMP_KEY_BYTES) {
    std::memcpy(key, setting, LM_SNMP_KEY_BYTES);
  } else {
    std::memcpy(key, LM_SNMP_BUILTIN_KEY, LM_SNMP_KEY_BYTES);
  }
}

void LM_SnmpSelectCommunities(SnmpCommunity communities[2]) {
  std::memset(communities, 0, 2 * sizeof(SnmpCommunity));
  DWORD nextId = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStatusMonitorKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    WCHAR select[kStoredValueLimit / sizeof(WCHAR) + 1] = {};
    DWORD type = 0, size = kStoredValueLimit;
    if (RegQueryValueExW(key, TEXT("SelectCN"), nullptr, &type, reinterpret_cast<BYTE*>(select), &size) ==
        ERROR_SUCCESS) {
      DWORD selectChars = 0;
      if (type == REG_SZ) {
        while (selectChars < size / sizeof(WCHAR) && select[selectChars] != 0) ++selectChars;
      }
      nextId = PseudoRandomId();
      BYTE scramble[LM_SNMP_KEY_BYTES];
      LM_SnmpCommunityKey(scramble);
      const LPCWSTR names[2] = {TEXT("DefaultCN"), TEXT("ChangeCN00")};
      for (int i = 0; i < 2; ++i) {
        if (!ReadStoredCommunity(key, names[i], scramble, communities[i].text)) continue;
        communities[i].mark = MarkOf(names[i], select, selectChars);
        communities[i].requestId = nextId++;
      }
    }
    RegCloseKey(key);
  }
  if (communities[0].requestId == 0) {
    DefaultCommunity(communities[0].text);
    communities[0].mark = 0;
    if (nextId == 0) nextId = PseudoRandomId();
    communities[0].requestId = nextId;
  }
}
