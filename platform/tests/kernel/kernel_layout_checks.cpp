// Compile-time checks of the kernel records and constants. Compiled against
// the real Windows headers in the mingw build too, so each line holds for both.
#include <process.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Pins record sizes, field offsets, constant values and function signatures, so that a difference
// stops the build instead of corrupting data at run time. The layouts assume 8-byte pointers and
// 2-byte wide characters. The function pointers at the end are checks too: function pointer types
// do not convert implicitly, so a changed parameter or return type does not compile.
static_assert(sizeof(CRITICAL_SECTION) == 40);
// An 8-byte pointer comes first, then two 4-byte counts at 8 and 12, which puts the owner at 16.
static_assert(offsetof(CRITICAL_SECTION, LockCount) == 8 && offsetof(CRITICAL_SECTION, OwningThread) == 16);
// Padding after the 4-byte length aligns the pointer at 8, and padding after the flag at 16 rounds
// the size up to 24.
static_assert(sizeof(SECURITY_ATTRIBUTES) == 24 && offsetof(SECURITY_ATTRIBUTES, bInheritHandle) == 16);
// Five 4-byte fields and 128 wide characters make 20 + 256 = 276; the extended record adds three
// 2-byte and two 1-byte fields.
static_assert(sizeof(OSVERSIONINFOW) == 276 && sizeof(OSVERSIONINFOEXW) == 284);
// The narrow text takes 128 bytes instead of 256, so both sizes are 128 smaller.
static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156);
static_assert(offsetof(OSVERSIONINFOEXW, wServicePackMajor) == 276 &&
              offsetof(OSVERSIONINFOEXW, wProductType) == 282);
// Four bytes of size and two of default character put the lead bytes at 6; twelve of those end at
// 18, rounded up to 20.
static_assert(sizeof(CPINFO) == 20 && offsetof(CPINFO, LeadByte) == 6);
static_assert(sizeof(SID) == 12 && offsetof(SID, SubAuthority) == 8);
// The group count is padded to 8 so that the pointer in the first entry is aligned, and one
// 16-byte entry follows.
static_assert(sizeof(SID_AND_ATTRIBUTES) == 16 && sizeof(TOKEN_GROUPS) == 24);
static_assert(offsetof(TOKEN_GROUPS, Groups) == 8);

// The combined values follow from the single flags: GHND is 2 + 0x40, while GPTR has only the
// zeroing bit.
static_assert(GMEM_MOVEABLE == 2 && GMEM_ZEROINIT == 0x40 && GPTR == 0x40 && GHND == 0x42);
static_assert(LMEM_ZEROINIT == 0x40 && LPTR == 0x40 && HEAP_ZERO_MEMORY == 8 &&
              HEAP_REALLOC_IN_PLACE_ONLY == 0x10);
static_assert(CP_ACP == 0 && CP_OEMCP == 1 && CP_UTF8 == 65001 && MB_ERR_INVALID_CHARS == 8);
static_assert(WC_NO_BEST_FIT_CHARS == 0x400 && WC_ERR_INVALID_CHARS == 0x80);
// Subtracting 2 from a comparison result gives a negative, zero or positive value in the manner of
// strcmp.
static_assert(CSTR_LESS_THAN == 1 && CSTR_EQUAL == 2 && CSTR_GREATER_THAN == 3 && NORM_IGNORECASE == 1);
// A wait on several objects adds the object's index to the base value. With at most 64 objects the
// results are 0 to 63 and 128 to 191, so they overlap neither each other nor 258.
static_assert(WAIT_OBJECT_0 == 0 && WAIT_ABANDONED_0 == 0x80 && WAIT_TIMEOUT == 258 &&
              WAIT_FAILED == 0xFFFFFFFF);
// STILL_ACTIVE is also a possible exit code: a thread that returns 259 looks as if it were still
// running.
static_assert(INFINITE == 0xFFFFFFFF && MAXIMUM_WAIT_OBJECTS == 64 && CREATE_SUSPENDED == 4 &&
              STILL_ACTIVE == 259);
static_assert(TLS_OUT_OF_INDEXES == 0xFFFFFFFF);
static_assert(ERROR_NOT_OWNER == 288 && ERROR_TOO_MANY_POSTS == 298 && ERROR_NO_UNICODE_TRANSLATION == 1113);
static_assert(ERROR_ALREADY_EXISTS == 183 && ERROR_TIMEOUT == 1460 && ERROR_NOT_LOCKED == 158);
static_assert(ERROR_BUFFER_OVERFLOW == 111 && ERROR_OLD_WIN_VERSION == 1150 && ERROR_NO_TOKEN == 1008);
static_assert(ERROR_INVALID_FLAGS == 1004 && ERROR_GEN_FAILURE == 31 && ERROR_CANCELLED == 1223);
static_assert(LOCALE_ICOUNTRY == 5 && LOCALE_IMEASURE == 0xD && LOCALE_IDATE == 0x21 &&
              LOCALE_SDECIMAL == 0xE);
static_assert(LOCALE_USER_DEFAULT == 0x400 && LOCALE_SYSTEM_DEFAULT == 0x800 &&
              LOCALE_RETURN_NUMBER == 0x20000000);
static_assert(VER_PLATFORM_WIN32_WINDOWS == 1 && VER_PLATFORM_WIN32_NT == 2 && VER_GREATER_EQUAL == 3);
// These are single bits that can be joined in one mask to test several version fields at once.
static_assert(VER_MAJORVERSION == 2 && VER_MINORVERSION == 1 && VER_SERVICEPACKMAJOR == 0x20);
static_assert(SECURITY_BUILTIN_DOMAIN_RID == 32 && DOMAIN_ALIAS_RID_ADMINS == 544 && SE_GROUP_ENABLED == 4);
static_assert(SE_GROUP_USE_FOR_DENY_ONLY == 0x10 && TOKEN_QUERY == 8 && TokenGroups == 2 && TokenUser == 1);
static_assert(MAX_COMPUTERNAME_LENGTH == 15);

// The signatures product code calls, checked by taking their addresses.
[[maybe_unused]] static HGLOBAL(WINAPI* const kGlobalAlloc)(UINT, SIZE_T) = GlobalAlloc;
[[maybe_unused]] static int(WINAPI* const kMultiByteToWideChar)(UINT, DWORD, LPCCH, int, LPWSTR,
                                                                int) = MultiByteToWideChar;
[[maybe_unused]] static DWORD(WINAPI* const kWaitForMultipleObjects)(DWORD, const HANDLE*, BOOL,
                                                                     DWORD) = WaitForMultipleObjects;
[[maybe_unused]] static HANDLE(WINAPI* const kCreateThread)(LPSECURITY_ATTRIBUTES, SIZE_T,
                                                            LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                                                            LPDWORD) = CreateThread;
// A function with variable arguments needs WINAPIV, since only the caller knows how many arguments
// it passed.
[[maybe_unused]] static int(WINAPIV* const kWsprintfW)(LPWSTR, LPCWSTR, ...) = wsprintfW;
// Wrapped in a lambda because InterlockedIncrement may be a macro or an intrinsic without an
// address to take.
[[maybe_unused]] static LONG (*const kInterlockedIncrement)(LONG volatile*) = [](LONG volatile* p) {
  return InterlockedIncrement(p);
};
[[maybe_unused]] static std::uintptr_t (*const kBeginThreadEx)(void*, unsigned, _beginthreadex_proc_type,
                                                               void*, unsigned, unsigned*) = _beginthreadex;
