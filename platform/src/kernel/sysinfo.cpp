// System facts: the Windows version, user and computer names, locales and
// their values. All of them are settings of the layer that tests choose, so a
// test runs the same on every host.
#include <platform/testing.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "../failure_injection.h"
#include "text.h"

namespace platform {
namespace {

struct Version {
  DWORD major, minor, build, platformId;
  WideString csd;
  WORD spMajor;
  BYTE productType;
};

struct LocaleKey {
  LCID lcid;
  LCTYPE type;
  // Orders by locale first and item second, giving the map the strict ordering it needs.
  bool operator<(const LocaleKey& o) const { return lcid != o.lcid ? lcid < o.lcid : type < o.type; }
};

struct SystemFacts {
  // Guards all the fields below. It is not recursive, so code holding it must not call anything
  // that locks it again, such as GetUserDefaultLCID or LocaleValue.
  std::mutex lock;
  // The state until a test changes it: Windows XP with Service Pack 3, and US English for both the
  // locale and the UI language.
  Version version{5, 1, 2600, VER_PLATFORM_WIN32_NT, u"Service Pack 3", 3, VER_NT_WORKSTATION};
  WideString user = u"User";
  WideString computer = u"KESTHOST";
  LCID lcid = 0x0409;
  LANGID uiLanguage = 0x0409;
  // Values set by SetLocaleValue. LocaleValue looks here before the built-in table, so a test can
  // add an item or a locale the table lacks.
  std::map<LocaleKey, WideString> overrides;
};

// Allocated on first use and not destroyed, so queries made during process exit still find it.
SystemFacts& Facts() {
  static auto* facts = new SystemFacts;
  return *facts;
}

// Values of the locales the package is tested under, in the order: ILANGUAGE,
// ICOUNTRY, IMEASURE, IDATE, SDECIMAL, STHOUSAND, SLIST, IDEFAULTANSICODEPAGE,
// IDEFAULTCODEPAGE, SISO639LANGNAME, SISO3166CTRYNAME, SENGLANGUAGE,
// SENGCOUNTRY, SSHORTDATE, STIME, SDATE, ITIME.
struct LocaleData {
  LCID lcid;
  // The position of a value is its only label, so each row must follow the order that LocaleColumn
  // returns. A row with too few entries would compile and leave null pointers at its end, from
  // which LocaleValue would then build a string.
  const char16_t* values[17];
};

const LocaleData kLocales[] = {
    {0x0409,
     {u"0409", u"1", u"1", u"0", u".", u",", u",", u"1252", u"437", u"en", u"US", u"English",
      u"United States", u"M/d/yyyy", u":", u"/", u"0"}},
    {0x0809,
     {u"0809", u"44", u"0", u"1", u".", u",", u",", u"1252", u"850", u"en", u"GB", u"English",
      u"United Kingdom", u"dd/MM/yyyy", u":", u"/", u"1"}},
    {0x0407,
     {u"0407", u"49", u"0", u"1", u",", u".", u";", u"1252", u"850", u"de", u"DE", u"German", u"Germany",
      u"dd.MM.yyyy", u":", u".", u"1"}},
    {0x040C,
     {u"040c", u"33", u"0", u"1", u",", u"\u00A0", u";", u"1252", u"850", u"fr", u"FR", u"French", u"France",
      u"dd/MM/yyyy", u":", u"/", u"1"}},
    {0x0410,
     {u"0410", u"39", u"0", u"1", u",", u".", u";", u"1252", u"850", u"it", u"IT", u"Italian", u"Italy",
      u"dd/MM/yyyy", u".", u"/", u"1"}},
    {0x0C0A,
     {u"0c0a", u"34", u"0", u"1", u",", u".", u";", u"1252", u"850", u"es", u"ES", u"Spanish", u"Spain",
      u"dd/MM/yyyy", u":", u"/", u"1"}},
    {0x0411,
     {u"0411", u"81", u"0", u"2", u".", u",", u",", u"932", u"932", u"ja", u"JP", u"Japanese", u"Japan",
      u"yyyy/MM/dd", u":", u"/", u"1"}},
    {0x0804,
     {u"0804", u"86", u"0", u"2", u".", u",", u",", u"936", u"936", u"zh", u"CN", u"Chinese", u"China",
      u"yyyy/M/d", u":", u"/", u"1"}},
    {0x0404,
     {u"0404", u"886", u"0", u"2", u".", u",", u",", u"950", u"950", u"zh", u"TW", u"Chinese", u"Taiwan",
      u"yyyy/M/d", u":", u"/", u"0"}},
    {0x0412,
     {u"0412", u"82", u"0", u"2", u".", u",", u",", u"949", u"949", u"ko", u"KR", u"Korean", u"Korea",
      u"yyyy-MM-dd", u":", u"-", u"0"}},
};

// Maps an item to its position in LocaleData::values. -1 means the table has no such column, which
// GetLocaleInfoW also uses to choose its error code. A new item needs a case here, a value in
// every row and, if it is a number, a case in IsNumericItem.
int LocaleColumn(LCTYPE type) {
  switch (type) {
    case LOCALE_ILANGUAGE:
      return 0;
    case LOCALE_ICOUNTRY:
    // Both country code items share one column, but an override set for one of them does not
    // affect the other, since overrides are keyed by the item itself.
    case LOCALE_IDEFAULTCOUNTRY:
      return 1;
    case LOCALE_IMEASURE:
      return 2;
    case LOCALE_IDATE:
      return 3;
    case LOCALE_SDECIMAL:
      return 4;
    case LOCALE_STHOUSAND:
      return 5;
    case LOCALE_SLIST:
      return 6;
    case LOCALE_IDEFAULTANSICODEPAGE:
      return 7;
    case LOCALE_IDEFAULTCODEPAGE:
      return 8;
    case LOCALE_SISO639LANGNAME:
      return 9;
    case LOCALE_SISO3166CTRYNAME:
      return 10;
    case LOCALE_SENGLANGUAGE:
      return 11;
    case LOCALE_SENGCOUNTRY:
      return 12;
    case LOCALE_SSHORTDATE:
      return 13;
    case LOCALE_STIME:
      return 14;
    case LOCALE_SDATE:
      return 15;
    case LOCALE_ITIME:
      return 16;
    default:
      return -1;
  }
}

LCID ResolveLocale(LCID lcid) {
  // The default locales, and a language given without its sort order.
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == 0) return GetUserDefaultLCID();
  // Keeps the low 16 bits, so 0x00010407, German with another sort order, finds the row for
  // 0x0407.
  return LANGIDFROMLCID(lcid);
}

// The value of one item, or false when the locale or item is unknown.
bool LocaleValue(LCID lcid, LCTYPE type, WideString& value) {
  {
    // This block ends before the LOCALE_SNAME case below, because that case calls the function
    // again and the lock is not recursive.
    SystemFacts& f = Facts();
    std::lock_guard<std::mutex> guard(f.lock);
    auto it = f.overrides.find({lcid, type});
    if (it != f.overrides.end()) {
      value = it->second;
      // An override with an empty value makes the item count as unknown, which lets a test hide an
      // item that the table does have.
      return !value.empty();
    }
  }
  // The name is composed from two other items, so overriding either of them changes it: "de" and
  // "DE" give "de-DE". It fails if either part is missing.
  if (type == LOCALE_SNAME) {
    WideString lang, country;
    if (!LocaleValue(lcid, LOCALE_SISO639LANGNAME, lang) ||
        !LocaleValue(lcid, LOCALE_SISO3166CTRYNAME, country)) {
      return false;
    }
    value = lang + u"-" + country;
    return true;
  }
  const int column = LocaleColumn(type);
  if (column < 0) return false;
  for (const LocaleData& l : kLocales) {
    if (l.lcid == lcid) {
      value = l.values[column];
      return true;
    }
  }
  return false;
}

// The items that GetLocaleInfoW may return as a DWORD; the others are refused when
// LOCALE_RETURN_NUMBER is given.
bool IsNumericItem(LCTYPE type) {
  switch (type) {
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTCOUNTRY:
    case LOCALE_IMEASURE:
    case LOCALE_IDATE:
    case LOCALE_IDEFAULTANSICODEPAGE:
    case LOCALE_IDEFAULTCODEPAGE:
    case LOCALE_ITIME:
    case LOCALE_ILANGUAGE:
      return true;
    default:
      return false;
  }
}

// The size-query protocol of the name functions: on a short buffer they fail
// with `shortError` and give the size needed including the terminator.
template <class Char>
BOOL CopyName(const std::basic_string<Char>& name, Char* buffer, LPDWORD size, DWORD shortError,
              bool sizeCountsTerminator) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // For a name of 4 characters, 5 are needed. A size of 4 fails and sets *size to 5; a size of 5
  // copies the name and sets *size to 5, or to 4 when the terminator is not counted. A null buffer
  // is treated like a short one, which is how callers ask for the size.
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (buffer == nullptr || *size < needed) {
    *size = needed;
    SetLastError(shortError);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), needed * sizeof(Char));
  *size = sizeCountsTerminator ? needed : needed - 1;
  return TRUE;
}

// Fills the fields common to the plain and extended records and leaves dwOSVersionInfoSize as the
// caller set it. It takes the facts lock itself, so the caller must not hold it.
template <class Info>
void FillVersion(Info* info, bool wide) {
  SystemFacts& f = Facts();
  std::lock_guard<std::mutex> guard(f.lock);
  const Version& v = f.version;
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  // On Windows 9x the build field also carries the version in its upper half: 4.10 build 1998
  // becomes 0x040A07CE. On NT it is the bare build number.
  info->dwBuildNumber =
      v.platformId == VER_PLATFORM_WIN32_WINDOWS ? (v.major << 24 | v.minor << 16 | v.build) : v.build;
  info->dwPlatformId = v.platformId;
  // Clearing the whole array first and copying at most 127 characters leaves the last element of
  // the 128 as the terminator, even for a longer service pack text.
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  if (wide) {
    std::memcpy(info->szCSDVersion, v.csd.c_str(), std::min<std::size_t>(v.csd.size(), 127) * sizeof(WCHAR));
  } else {
    const std::string narrow = WideToAnsi(v.csd.c_str());
    std::memcpy(info->szCSDVersion, narrow.c_str(), std::min<std::size_t>(narrow.size(), 127));
  }
}

// GetVersionEx for both widths: the caller's record is the plain or the
// extended form, told apart by its declared size.
template <class InfoEx, class Info>
BOOL GetVersionInfo(Info* info, const char* function) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The declared size is all that tells how much memory the caller has, so it is checked before
  // anything is written, and a size matching neither form is refused.
  const DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(Info) && size != sizeof(InfoEx)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (ShouldFail(function)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FillVersion(info, sizeof(info->szCSDVersion[0]) == sizeof(WCHAR));
  // The extended record begins with the same fields as the plain one, so the cast adds just the
  // trailing members. They are written only when the declared size covers them.
  if (size == sizeof(InfoEx)) {
    auto* ex = reinterpret_cast<InfoEx*>(info);
    SystemFacts& f = Facts();
    std::lock_guard<std::mutex> guard(f.lock);
    ex->wServicePackMajor = f.version.spMajor;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0;
    ex->wProductType = f.version.productType;
    ex->wReserved = 0;
  }
  return TRUE;
}

// The user and computer name queries, in either width.
template <class Char>
BOOL QueryName(const char* function, WideString SystemFacts::*member, Char* buffer, LPDWORD size,
               DWORD shortError, bool sizeCountsTerminator) {
  if (ShouldFail(function)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  WideString name;
  {
    SystemFacts& f = Facts();
    std::lock_guard<std::mutex> guard(f.lock);
    name = f.*member;
  }
  // The choice is made at compile time because CopyName needs the string and the buffer to have
  // the same character type. The narrow form is measured after conversion, so the size reported is
  // in ANSI bytes.
  if constexpr (sizeof(Char) == sizeof(WCHAR)) {
    return CopyName(name, buffer, size, shortError, sizeCountsTerminator);
  } else {
    return CopyName(WideToAnsi(name.c_str()), buffer, size, shortError, sizeCountsTerminator);
  }
}

}  // namespace

namespace testing {

// Calls the full overload for each preset. The service pack appears both as text and as a number
// because GetVersionEx reports them in separate fields, so the two should be kept in step.
void SetWindowsVersion(WindowsVersion version) {
  switch (version) {
    case WindowsVersion::Win95:
      SetWindowsVersion(4, 0, 950, VER_PLATFORM_WIN32_WINDOWS, u"", 0, 0);
      break;
    case WindowsVersion::Win98:
      SetWindowsVersion(4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS, u" A ", 0, 0);
      break;
    case WindowsVersion::NT4:
      SetWindowsVersion(4, 0, 1381, VER_PLATFORM_WIN32_NT, u"Service Pack 6", 6, VER_NT_WORKSTATION);
      break;
    case WindowsVersion::Win2000:
      SetWindowsVersion(5, 0, 2195, VER_PLATFORM_WIN32_NT, u"Service Pack 4", 4, VER_NT_WORKSTATION);
      break;
    case WindowsVersion::XP:
      SetWindowsVersion(5, 1, 2600, VER_PLATFORM_WIN32_NT, u"Service Pack 3", 3, VER_NT_WORKSTATION);
      break;
    case WindowsVersion::Vista:
      SetWindowsVersion(6, 0, 6002, VER_PLATFORM_WIN32_NT, u"Service Pack 2", 2, VER_NT_WORKSTATION);
      break;
    case WindowsVersion::Win7:
      SetWindowsVersion(6, 1, 7601, VER_PLATFORM_WIN32_NT, u"Service Pack 1", 1, VER_NT_WORKSTATION);
      break;
    case WindowsVersion::Win10:
      // Without a compatibility manifest Windows 10 reports itself as 8.
      SetWindowsVersion(6, 2, 9200, VER_PLATFORM_WIN32_NT, u"", 0, VER_NT_WORKSTATION);
      break;
  }
}

void SetWindowsVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId, const std::u16string& csd,
                       WORD servicePackMajor, BYTE productType) {
  SystemFacts& f = Facts();
  std::lock_guard<std::mutex> guard(f.lock);
  // Replaces the whole record under the lock, so nothing from an earlier preset remains.
  f.version = {major,      minor, build, platformId, WideString(csd.begin(), csd.end()), servicePackMajor,
               productType};
}

void SetUserName(const std::u16string& name) {
  SystemFacts& f = Facts();
  std::lock_guard<std::mutex> guard(f.lock);
  f.user.assign(name.begin(), name.end());
}

void SetComputerName(const std::u16string& name) {
  SystemFacts& f = Facts();
  std::lock_guard<std::mutex> guard(f.lock);
  f.computer.assign(name.begin(), name.end());
}

void SetLocale(LCID lcid) {
  SystemFacts& f = Facts();
  std::lock_guard<std::mutex> guard(f.lock);
  f.lcid = lcid;
  // Changing the locale also resets the UI language. A test that wants them to differ must call
  // SetUILanguage after SetLocale.
  f.uiLanguage = LANGIDFROMLCID(lcid);
}

void SetUILanguage(LANGID langid) {
  SystemFacts& f = Facts();
  std::lock_guard<std::mutex> guard(f.lock);
  f.uiLanguage = langid;
}

void SetLocaleValue(LCID lcid, LCTYPE type, const std::u16string& value) {
  SystemFacts& f = Facts();
  std::lock_guard<std::mutex> guard(f.lock);
  // The key drops the sort order, as ResolveLocale does for an explicit locale, so both arrive at
  // the same entry.
  f.overrides[{LANGIDFROMLCID(lcid), type}] = WideString(value.begin(), value.end());
}

void ClearLocaleValues() {
  SystemFacts& f = Facts();
  std::lock_guard<std::mutex> guard(f.lock);
  f.overrides.clear();
}

}  // namespace testing
}  // namespace platform

using platform::WideString;

extern "C" {

DWORD WINAPI GetVersion(void) {
  platform::SystemFacts& f = platform::Facts();
  std::lock_guard<std::mutex> guard(f.lock);
  const platform::Version& v = f.version;
  // Low word: major, minor; high word: the build on NT, with the top bit set on Windows 9x.
  const DWORD high = v.platformId == VER_PLATFORM_WIN32_NT ? (v.build & 0x7FFF) : 0x8000;
  // XP, 5.1 build 2600, gives 0x0A280105. Windows 98, 4.10, gives 0x80000A04, with no build number
  // in it.
  return (high << 16) | (v.minor << 8) | v.major;
}

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  return platform::GetVersionInfo<OSVERSIONINFOEXW>(lpVersionInformation, "GetVersionExW");
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
  return platform::GetVersionInfo<OSVERSIONINFOEXA>(lpVersionInformation, "GetVersionExA");
}

ULONGLONG WINAPI VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition) {
  // Three bits of condition per type bit, at the type bit's index times 3.
  for (DWORD bit = 0; bit < 8; ++bit) {
    if ((TypeMask & (1u << bit)) != 0) {
      // The old condition is cleared first, so setting the same type twice replaces it instead of
      // mixing the bits. VER_MAJORVERSION is bit 1, so VER_GREATER_EQUAL, which is 3, lands in
      // bits 3 to 5 as 0x18.
      ConditionMask &= ~(ULONGLONG{7} << (bit * 3));
      ConditionMask |= ULONGLONG{Condition & 7u} << (bit * 3);
    }
  }
  return ConditionMask;
}

BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask,
                               DWORDLONG dwlConditionMask) {
  if (lpVersionInformation == nullptr || dwTypeMask == 0 || dwlConditionMask == 0) {
    SetLastError(ERROR_BAD_ARGUMENTS);
    return FALSE;
  }
  // A copy taken under the lock, so all the comparisons below see the same version without holding
  // it.
  platform::Version v;
  {
    platform::SystemFacts& f = platform::Facts();
    std::lock_guard<std::mutex> guard(f.lock);
    v = f.version;
  }
  // Reads back the three bits that VerSetConditionMask stored for one type bit. 0 means that no
  // condition was set, and `holds` answers false for it.
  auto condition = [&](DWORD typeBit) {
    for (DWORD bit = 0; bit < 8; ++bit) {
      if (typeBit == (1u << bit)) return static_cast<int>((dwlConditionMask >> (bit * 3)) & 7);
    }
    return 0;
  };
  auto holds = [](int cond, long long actual, long long wanted) {
    switch (cond) {
      case VER_EQUAL:
        return actual == wanted;
      case VER_GREATER:
        return actual > wanted;
      case VER_GREATER_EQUAL:
        return actual >= wanted;
      case VER_LESS:
        return actual < wanted;
      case VER_LESS_EQUAL:
        return actual <= wanted;
      default:
        return false;
    }
  };
  const OSVERSIONINFOEXW& want = *lpVersionInformation;
  bool ok = true;
  // Major, minor and service pack compare as one number, most significant
  // first, under the condition of the most significant one asked for.
  const DWORD versionBits = VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR;
  if ((dwTypeMask & versionBits) != 0) {
    long long actual = 0, wanted = 0;
    int cond = 0;
    const struct {
      DWORD bit;
      long long actual, wanted;
    } parts[] = {{VER_MAJORVERSION, v.major, want.dwMajorVersion},
                 {VER_MINORVERSION, v.minor, want.dwMinorVersion},
                 {VER_SERVICEPACKMAJOR, v.spMajor, want.wServicePackMajor},
                 {VER_SERVICEPACKMINOR, 0, want.wServicePackMinor}};
    // Each part gets 16 bits, and a part not asked for stays zero on both sides. With major, minor
    // and service pack asked for, 5.1 SP3 satisfies "at least 5.0 SP4", because the minor version
    // decides before the service pack is reached.
    for (const auto& p : parts) {
      actual <<= 16;
      wanted <<= 16;
      if ((dwTypeMask & p.bit) == 0) continue;
      actual |= p.actual;
      wanted |= p.wanted;
      // Takes the first nonzero condition among the parts asked for. The conditions of the less
      // significant parts are then not used.
      if (cond == 0) cond = condition(p.bit);
    }
    ok = holds(cond, actual, wanted);
  }
  // Build, platform and product type are each compared under their own condition, and all those
  // asked for must hold. The first mismatch skips the rest.
  if (ok && (dwTypeMask & VER_BUILDNUMBER) != 0) {
    ok = holds(condition(VER_BUILDNUMBER), v.build, want.dwBuildNumber);
  }
  if (ok && (dwTypeMask & VER_PLATFORMID) != 0) {
    ok = holds(condition(VER_PLATFORMID), v.platformId, want.dwPlatformId);
  }
  if (ok && (dwTypeMask & VER_PRODUCT_TYPE) != 0) {
    ok = holds(condition(VER_PRODUCT_TYPE), v.productType, want.wProductType);
  }
  if (!ok) {
    // This code tells a version that does not match from a call with bad arguments.
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}

// On success the user name functions count the terminator: "User" gives 5. The computer name
// functions below do not, so "KESTHOST" gives 8, though they too ask for 9 when the buffer is
// short.
BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  return platform::QueryName("GetUserNameW", &platform::SystemFacts::user, lpBuffer, pcbBuffer,
                             ERROR_INSUFFICIENT_BUFFER, true);
}

BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  return platform::QueryName("GetUserNameA", &platform::SystemFacts::user, lpBuffer, pcbBuffer,
                             ERROR_INSUFFICIENT_BUFFER, true);
}

BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  return platform::QueryName("GetComputerNameW", &platform::SystemFacts::computer, lpBuffer, nSize,
                             ERROR_BUFFER_OVERFLOW, false);
}

BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  return platform::QueryName("GetComputerNameA", &platform::SystemFacts::computer, lpBuffer, nSize,
                             ERROR_BUFFER_OVERFLOW, false);
}

LCID WINAPI GetUserDefaultLCID(void) {
  platform::SystemFacts& f = platform::Facts();
  std::lock_guard<std::mutex> guard(f.lock);
  return f.lcid;
}
LCID WINAPI GetSystemDefaultLCID(void) {
  // The system, user and thread locales are one setting here, so SetLocale moves them all
  // together.
  return GetUserDefaultLCID();
}
LCID WINAPI GetThreadLocale(void) {
  return GetUserDefaultLCID();
}
LANGID WINAPI GetUserDefaultLangID(void) {
  return LANGIDFROMLCID(GetUserDefaultLCID());
}
LANGID WINAPI GetSystemDefaultLangID(void) {
  return LANGIDFROMLCID(GetUserDefaultLCID());
}
LANGID WINAPI GetUserDefaultUILanguage(void) {
  platform::SystemFacts& f = platform::Facts();
  std::lock_guard<std::mutex> guard(f.lock);
  // Kept apart from the locale, so a test can run, say, German formats under an English interface.
  return f.uiLanguage;
}
LANGID WINAPI GetSystemDefaultUILanguage(void) {
  return GetUserDefaultUILanguage();
}

int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
  // A null buffer is accepted only with a size of 0, which asks for the length needed.
  if (cchData < 0 || (cchData > 0 && lpLCData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (platform::ShouldFail("GetLocaleInfoW")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool asNumber = (LCType & LOCALE_RETURN_NUMBER) != 0;
  // The modifier flags are removed before the lookup, because overrides and columns are keyed by
  // the bare item.
  const LCTYPE type = LCType & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
  WideString value;
  if (!platform::LocaleValue(platform::ResolveLocale(Locale), type, value)) {
    // An item that is not supported gives ERROR_INVALID_FLAGS; a supported item without a value
    // for this locale gives ERROR_INVALID_PARAMETER. LOCALE_SNAME is named separately because it
    // has no column of its own.
    SetLastError(platform::LocaleColumn(type) < 0 && type != LOCALE_SNAME ? ERROR_INVALID_FLAGS
                                                                          : ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (asNumber) {
    // The value as a DWORD, in the space of two characters.
    if (!platform::IsNumericItem(type)) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    // The language identifier is stored as hexadecimal text and the other numeric items as
    // decimal. "040c" is read as 4, then 64, then 1036, which is 0x040C.
    const int base = type == LOCALE_ILANGUAGE ? 16 : 10;
    DWORD number = 0;
    for (WCHAR c : value) {
      const int digit = c >= u'0' && c <= u'9' ? c - u'0' : (c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1);
      // Reading stops at the first character that is not a digit of the base and keeps the number
      // so far, so an override with no leading digit gives 0. Hexadecimal letters must be lower
      // case.
      if (digit < 0 || digit >= base) break;
      number = number * base + static_cast<DWORD>(digit);
    }
    // Sizes are counted in characters even for a number, so a DWORD takes 2 of them.
    const int needed = sizeof(DWORD) / sizeof(WCHAR);
    if (cchData == 0) return needed;
    if (cchData < needed) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(lpLCData, &number, sizeof number);
    return needed;
  }
  // The count includes the terminator, both for a size query and on success: "dd.MM.yyyy" gives
  // 11.
  const int needed = static_cast<int>(value.size() + 1);
  if (cchData == 0) return needed;
  if (cchData < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpLCData, value.c_str(), static_cast<std::size_t>(needed) * sizeof(WCHAR));
  return needed;
}

int WINAPI GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData) {
  // The number form is refused here, so the text conversion below is not handed a binary DWORD.
  if (cchData < 0 || (cchData > 0 && lpLCData == nullptr) || (LCType & LOCALE_RETURN_NUMBER) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WCHAR wide[128];
  const int n = GetLocaleInfoW(Locale, LCType, wide, 128);
  // GetLocaleInfoW has already set the last error, so it is left as it is.
  if (n == 0) return 0;
  const std::string narrow = platform::WideToAnsi(wide);
  // Measured after conversion, since the ANSI text can need a different number of bytes than the
  // wide text has characters.
  const int needed = static_cast<int>(narrow.size() + 1);
  if (cchData == 0) return needed;
  if (cchData < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpLCData, narrow.c_str(), static_cast<std::size_t>(needed));
  return needed;
}

}  // extern "C"
