// Win32 layer for Linux: the fundamental types of winnt.h.
// Only what the package uses, with the Windows sizes: on Linux (LP64) LONG and
// ULONG are 32-bit, WCHAR is the 16-bit char16_t, pointers and the _PTR types
// are 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include <guiddef.h>

#ifndef VOID
#define VOID void
#endif
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;

typedef char CHAR;
typedef unsigned char UCHAR;
typedef std::int16_t SHORT;
typedef std::uint16_t USHORT;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::int64_t LONGLONG;
typedef std::uint64_t ULONGLONG;
typedef std::uint64_t DWORDLONG;
typedef std::int64_t LONG64;
typedef std::uint64_t ULONG64;
typedef std::uint64_t DWORD64;
typedef std::int32_t INT32;
typedef std::uint32_t UINT32;
typedef std::int64_t INT64;
typedef std::uint64_t UINT64;
typedef std::uint8_t BOOLEAN;

typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef std::uintptr_t DWORD_PTR;
typedef std::size_t SIZE_T;
typedef std::ptrdiff_t SSIZE_T;

// Two bytes wide, unlike the four-byte wchar_t of Linux, so L"..." literals and the C library's
// wcs functions do not fit; use u"..." or TEXT.
typedef char16_t WCHAR;
typedef WCHAR* PWCHAR;
typedef WCHAR* LPWCH;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWCH;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef CHAR* PCHAR;
typedef CHAR* LPCH;
typedef CHAR* LPSTR;
typedef CHAR* PSTR;
typedef const CHAR* LPCCH;
typedef const CHAR* LPCSTR;
typedef const CHAR* PCSTR;

#ifdef UNICODE
typedef WCHAR TCHAR;
typedef WCHAR TBYTE;
#define __TEXT(quote) u##quote
#else
typedef char TCHAR;
typedef unsigned char TBYTE;
#define __TEXT(quote) quote
#endif
// The extra step expands a macro argument before u is pasted on. If NAME is "abc", TEXT(NAME)
// gives u"abc", while __TEXT(NAME) would give the identifier uNAME.
#define TEXT(quote) __TEXT(quote)
typedef TCHAR* LPTSTR;
typedef TCHAR* PTSTR;
typedef const TCHAR* LPCTSTR;
typedef const TCHAR* PCTSTR;

typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
// Gives each handle kind its own struct pointer type, so the compiler rejects one kind passed for
// another, while all of them still convert implicitly to HANDLE.
#define DECLARE_HANDLE(name) \
  struct name##__ {          \
    int unused;              \
  };                         \
  typedef struct name##__* name

// Signed, so codes with the top bit set are negative and test as failures.
typedef LONG HRESULT;
typedef std::uint16_t LANGID;
typedef std::uint32_t LCID;
typedef char CCHAR;

// The halves overlay QuadPart with the low one first, which matches little-endian order:
// 0x100000002 reads as HighPart 1 and LowPart 2.
typedef union _LARGE_INTEGER {
  struct {
    ULONG LowPart;
    LONG HighPart;
  };
  struct {
    ULONG LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
  struct {
    ULONG LowPart;
    ULONG HighPart;
  };
  struct {
    ULONG LowPart;
    ULONG HighPart;
  } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

typedef struct _LUID {
  ULONG LowPart;
  LONG HighPart;
} LUID, *PLUID;

// The sublanguage sits above the ten primary bits: MAKELANGID(0x09, 0x01) is 0x0409, and the two
// macros below split it back into 9 and 1.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
// The cast drops the sort identifier in the high word: 0x00010407 becomes 0x0407.
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
