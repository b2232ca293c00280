// ANSI <-> wide conversions for the storage A functions, and those functions
// whose only work is the conversion.
#include "ansi.h"

#include "../kernel/text.h"

#include <algorithm>
#include <vector>

namespace platform::storage {

// Serves the ANSI file, module, string and registry calls by converting their text and forwarding
// to the wide calls. Names going in pass through FromAnsi; registry names and strings coming out
// pass through ToAnsi. Registry strings are stored wide, so a read fetches the raw bytes, converts
// them in AnsiValueBytes and only then applies the caller's buffer size in CopyValueOut or
// CopyNameOut. Sizes are therefore checked against the converted text, not the stored form.
WString FromAnsiBytes(const char* bytes, std::size_t length) {
  if (length == 0) return WString();
  return platform::AnsiToWide(bytes, static_cast<int>(length));
}

// Keeps a null pointer apart from empty text: null gives nullopt, "" gives an empty string.
// Registry calls need the difference, since a null name and an empty one are separate arguments.
std::optional<WString> FromAnsi(LPCSTR text) {
  if (text == nullptr) return std::nullopt;
  return platform::AnsiToWide(text);
}

// Empty text returns early, so the converter is not called with a zero length. The length is
// passed explicitly because a view need not end in a terminator.
std::string ToAnsi(WStringView text) {
  if (text.empty()) return std::string();
  return platform::WideToAnsi(text.data(), static_cast<int>(text.size()));
}

}  // namespace platform::storage

using namespace platform::storage;

extern "C" {

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  // The converted name is a temporary that lives until the end of the full expression, so it
  // outlasts the wide call. The other one-line forwards below depend on this too; splitting the
  // pointer into its own statement would leave it dangling.
  return CreateFileW(Ptr(FromAnsi(lpFileName)), dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                     dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  return DeleteFileW(Ptr(FromAnsi(lpFileName)));
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  return CreateDirectoryW(Ptr(FromAnsi(lpPathName)), lpSecurityAttributes);
}

HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  return LoadLibraryExW(Ptr(FromAnsi(lpLibFileName)), hFile, dwFlags);
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  return LoadLibraryExA(lpLibFileName, nullptr, 0);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  return GetModuleHandleW(Ptr(FromAnsi(lpModuleName)));
}

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WCHAR* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself in the
  // buffer argument and returns its length. That text is read-only and need not be terminated, so
  // only the returned length bounds it.
  const int length = LoadStringW(hInstance, uID, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0) {
    // A missing string still leaves the caller with an empty, terminated buffer.
    lpBuffer[0] = 0;
    return 0;
  }
  // Cut on whole characters: a double-byte character that does not fit is left out.
  std::string ansi;
  for (int i = 0; i < length; ++i) {
    const std::string piece = ToAnsi(WStringView(text + i, 1));
    // One byte is held back for the terminator. With a buffer of 4 and pieces of 1, 1 and 2 bytes,
    // the third would make 4, more than 3, so the result is 2 bytes. A buffer of 1 yields just the
    // terminator.
    if (ansi.size() + piece.size() > static_cast<std::size_t>(cchBufferMax - 1)) break;
    ansi += piece;
  }
  std::copy(ansi.begin(), ansi.end(), lpBuffer);
  lpBuffer[ansi.size()] = 0;
  return static_cast<int>(ansi.size());
}

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                             PHKEY phkResult) {
  return RegOpenKeyExW(hKey, Ptr(FromAnsi(lpSubKey)), ulOptions, samDesired, phkResult);
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR /*lpClass*/, DWORD dwOptions,
                               REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                               PHKEY phkResult, LPDWORD lpdwDisposition) {
  // The class argument is dropped and null goes to the wide call, in line with the empty class
  // that the enumeration and query calls report.
  return RegCreateKeyExW(hKey, Ptr(FromAnsi(lpSubKey)), Reserved, nullptr, dwOptions, samDesired,
                         lpSecurityAttributes, phkResult, lpdwDisposition);
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  return RegDeleteValueW(hKey, Ptr(FromAnsi(lpValueName)));
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  return RegDeleteKeyW(hKey, Ptr(FromAnsi(lpSubKey)));
}

// Decides which values are converted on both write and read. The two sides must agree, or a value
// would come back in a different form from the one it was set in.
static bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) {
  // Non-string data is forwarded byte for byte, and so is a null data pointer, which leaves its
  // handling to the wide call.
  if (!IsStringType(dwType) || lpData == nullptr) {
    return RegSetValueExW(hKey, Ptr(FromAnsi(lpValueName)), Reserved, dwType, lpData, cbData);
  }
  // Strings are kept wide, as NT keeps them; the byte count follows the text.
  const WString wide = FromAnsiBytes(reinterpret_cast<const char*>(lpData), cbData);
  // The count is in bytes of wide text: 3 ANSI bytes that become 3 wide characters are stored with
  // a count of 6. No terminator is added here; one is stored only if the caller's count covered
  // it.
  return RegSetValueExW(hKey, Ptr(FromAnsi(lpValueName)), Reserved, dwType,
                        reinterpret_cast<const BYTE*>(wide.data()),
                        static_cast<DWORD>(wide.size() * sizeof(WCHAR)));
}

// The bytes the A functions answer for a value: strings in the ANSI code page,
// everything else as stored.
static std::string AnsiValueBytes(DWORD type, const std::vector<BYTE>& raw) {
  if (!IsStringType(type)) return std::string(raw.begin(), raw.end());
  WString wide;
  // Joins little-endian byte pairs, so 0x41 0x00 becomes 0x0041. The bound i + 1 drops an odd last
  // byte: 5 bytes give 2 characters.
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
    wide.push_back(static_cast<WCHAR>(raw[i] | (raw[i + 1] << 8)));
  return ToAnsi(wide);
}

// Hands value bytes out by the registry's size protocol: the size alone for a
// null buffer, ERROR_MORE_DATA with the needed size for a short one.
static LSTATUS CopyValueOut(const std::string& bytes, LPBYTE lpData, LPDWORD lpcbData) {
  const DWORD needed = static_cast<DWORD>(bytes.size());
  // A null buffer succeeds even without a count pointer, which lets a caller ask only whether the
  // value exists or what type it has.
  if (lpData == nullptr) {
    if (lpcbData != nullptr) *lpcbData = needed;
    return ERROR_SUCCESS;
  }
  if (lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  // For 3 bytes and a count of 2, the count becomes 3 and the buffer is left untouched, so the
  // caller can retry with the right size.
  if (*lpcbData < needed) {
    *lpcbData = needed;
    return ERROR_MORE_DATA;
  }
  std::copy(bytes.begin(), bytes.end(), lpData);
  *lpcbData = needed;
  return ERROR_SUCCESS;
}

// Hands a key or value name out in ANSI: the count is in characters with the
// terminator going in, without it coming back.
static LSTATUS CopyNameOut(WStringView name, LPSTR lpName, LPDWORD lpcchName) {
  if (lpcchName == nullptr) return ERROR_INVALID_PARAMETER;
  const std::string ansi = ToAnsi(name);
  // The name "abc" needs a count of at least 4 and comes back as 3. On ERROR_MORE_DATA neither the
  // buffer nor the count is changed.
  if (lpName == nullptr || *lpcchName < ansi.size() + 1) return ERROR_MORE_DATA;
  std::copy(ansi.begin(), ansi.end(), lpName);
  lpName[ansi.size()] = 0;
  *lpcchName = static_cast<DWORD>(ansi.size());
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
  const std::optional<WString> name = FromAnsi(lpValueName);
  DWORD type = 0, size = 0;
  // The first call gets the type and stored size, the second the data. A value that grows in
  // between makes the second call fail, and that status goes back to the caller.
  LSTATUS status = RegQueryValueExW(hKey, Ptr(name), lpReserved, &type, nullptr, &size);
  if (status != ERROR_SUCCESS) return status;
  // Set before the copy, so the caller learns the type even when its buffer is too short.
  if (lpType != nullptr) *lpType = type;
  std::vector<BYTE> raw(size);
  status = RegQueryValueExW(hKey, Ptr(name), lpReserved, nullptr, raw.data(), &size);
  if (status != ERROR_SUCCESS) return status;
  return CopyValueOut(AnsiValueBytes(type, raw), lpData, lpcbData);
}

// The longest names and data of a key, in wide characters and bytes.
struct KeyLimits {
  DWORD subkeyName = 0;
  DWORD valueName = 0;
  DWORD valueData = 0;
};

// The name lengths exclude the terminator, so callers add 1 when they size a buffer from them.
static LSTATUS QueryLimits(HKEY hKey, KeyLimits& limits) {
  return RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, nullptr, &limits.subkeyName, nullptr, nullptr,
                          &limits.valueName, &limits.valueData, nullptr, nullptr);
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  KeyLimits limits;
  LSTATUS status = QueryLimits(hKey, limits);
  if (status != ERROR_SUCCESS) return status;
  WString name(limits.subkeyName + 1, u'\0');
  // Goes in as the buffer size with the terminator and comes back as the name's length without it,
  // which is the length the view below uses.
  DWORD cch = limits.subkeyName + 1;
  status = RegEnumKeyExW(hKey, dwIndex, name.data(), &cch, lpReserved, nullptr, nullptr, lpftLastWriteTime);
  if (status != ERROR_SUCCESS) return status;
  status = CopyNameOut(WStringView(name.data(), cch), lpName, lpcchName);
  if (status != ERROR_SUCCESS) return status;
  // Keys of this registry carry no class.
  if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = 0;
  if (lpcchClass != nullptr) *lpcchClass = 0;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  KeyLimits limits;
  LSTATUS status = QueryLimits(hKey, limits);
  if (status != ERROR_SUCCESS) return status;
  WString name(limits.valueName + 1, u'\0');
  DWORD cch = limits.valueName + 1;
  std::vector<BYTE> raw(limits.valueData);
  DWORD type = 0;
  DWORD size = limits.valueData;
  status = RegEnumValueW(hKey, dwIndex, name.data(), &cch, lpReserved, &type, raw.data(), &size);
  if (status != ERROR_SUCCESS) return status;
  // The buffer was sized for the key's longest value. Without the trim, a shorter string would be
  // converted together with the unused zero bytes behind it.
  raw.resize(size);
  // The name is handed out first, so a name buffer that is too short fails the call before the
  // type or data is written.
  status = CopyNameOut(WStringView(name.data(), cch), lpValueName, lpcchValueName);
  if (status != ERROR_SUCCESS) return status;
  if (lpType != nullptr) *lpType = type;
  return CopyValueOut(AnsiValueBytes(type, raw), lpData, lpcbData);
}

LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
  DWORD subkeys = 0, values = 0;
  KeyLimits limits;
  LSTATUS status = RegQueryInfoKeyW(hKey, nullptr, nullptr, lpReserved, &subkeys, &limits.subkeyName,
                                    lpcbMaxClassLen, &values, &limits.valueName, &limits.valueData,
                                    lpcbSecurityDescriptor, lpftLastWriteTime);
  if (status != ERROR_SUCCESS) return status;
  // Name lengths count ANSI characters, which a double-byte code page makes
  // differ from the wide ones.
  DWORD longestSubkey = 0, longestValue = 0;
  // One buffer serves both loops, sized for the longer of the two name limits plus the terminator.
  WString name(std::max(limits.subkeyName, limits.valueName) + 1, u'\0');
  for (DWORD i = 0; i < subkeys; ++i) {
    // Reset on each pass because the call overwrites it with the length of the name it returned;
    // otherwise a short name would shrink the room for the next.
    DWORD cch = static_cast<DWORD>(name.size());
    // An entry that can't be read is left out of the maximum and doesn't fail the whole query.
    if (RegEnumKeyExW(hKey, i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
      longestSubkey =
          std::max(longestSubkey, static_cast<DWORD>(ToAnsi(WStringView(name.data(), cch)).size()));
    }
  }
  for (DWORD i = 0; i < values; ++i) {
    DWORD cch = static_cast<DWORD>(name.size());
    if (RegEnumValueW(hKey, i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
      longestValue = std::max(longestValue, static_cast<DWORD>(ToAnsi(WStringView(name.data(), cch)).size()));
    }
  }
  // The class is reported as empty, with a length of 0, whatever the key was created with.
  if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = 0;
  if (lpcchClass != nullptr) *lpcchClass = 0;
  if (lpcSubKeys != nullptr) *lpcSubKeys = subkeys;
  if (lpcbMaxSubKeyLen != nullptr) *lpcbMaxSubKeyLen = longestSubkey;
  if (lpcValues != nullptr) *lpcValues = values;
  if (lpcbMaxValueNameLen != nullptr) *lpcbMaxValueNameLen = longestValue;
  // ANSI text never takes more bytes than its UTF-16 form: the wide size bounds it.
  if (lpcbMaxValueLen != nullptr) *lpcbMaxValueLen = limits.valueData;
  return ERROR_SUCCESS;
}

}  // extern "C"
