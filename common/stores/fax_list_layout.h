// The fax recipient list of a PC-fax job (FaxAddressList): a 1,442-byte header
// with the "QRLN001" signature and the entry count, followed by count entries
// of 742 bytes. Little-endian; texts are UTF-16, NUL-terminated in their field.
// Every length that carries a list is 16 bits wide, so at most 86 entries.
#pragma once

#include <windows.h>

#include <cstddef>

struct FaxListHeader {
  WCHAR szSignature[8];   // "QRLN001" and its NUL
  WORD wCount;            // entries that follow
  WCHAR szFirstText[41];  // first header text
  WCHAR szSecondText[671];
};
static_assert(sizeof(FaxListHeader) == 1442);
static_assert(offsetof(FaxListHeader, wCount) == 16);
static_assert(offsetof(FaxListHeader, szFirstText) == 18);
static_assert(offsetof(FaxListHeader, szSecondText) == 100);

// One recipient; each field holds the extension-block setting in its comment.
struct FaxListEntry {
  WORD wKind;               // 1794: 1 sends the number quoted and alone
  WCHAR szNumber[129];      // 1795
  WORD wPrefix;             // 1796: 2 the first prefix, 1 the second, else none
  WCHAR szName[41];         // 1797
  WCHAR szCompany[83];      // 1798
  WORD wField3;             // 1810: 0, 1 or 2
  WORD wFieldChoice;        // 1811: 2 adds field 1, 1 adds field 4
  WORD wField4Number;       // 1812
  WCHAR szField4Text[9];    // 1813
  WORD wField1Number;       // 1814
  WORD wField1Switch;       // 1815
  WCHAR szField1List[60];   // 1816
  WCHAR szField5Text[21];   // 1817
  WCHAR szField6Text[21];   // 1818
};
static_assert(sizeof(FaxListEntry) == 742);
static_assert(offsetof(FaxListEntry, szNumber) == 2);
static_assert(offsetof(FaxListEntry, wPrefix) == 260);
static_assert(offsetof(FaxListEntry, szName) == 262);
static_assert(offsetof(FaxListEntry, szCompany) == 344);
static_assert(offsetof(FaxListEntry, wField3) == 510);
static_assert(offsetof(FaxListEntry, wFieldChoice) == 512);
static_assert(offsetof(FaxListEntry, wField4Number) == 514);
static_assert(offsetof(FaxListEntry, szField4Text) == 516);
static_assert(offsetof(FaxListEntry, wField1Number) == 534);
static_assert(offsetof(FaxListEntry, wField1Switch) == 536);
static_assert(offsetof(FaxListEntry, szField1List) == 538);
static_assert(offsetof(FaxListEntry, szField5Text) == 658);
static_assert(offsetof(FaxListEntry, szField6Text) == 700);

constexpr DWORD FAXR_HEADER_SIZE = sizeof(FaxListHeader);
constexpr DWORD FAXR_ENTRY_SIZE = sizeof(FaxListEntry);
constexpr DWORD FAXR_MAX_ENTRIES = (0xFFFF - FAXR_HEADER_SIZE) / FAXR_ENTRY_SIZE;  // 86

// The byte length of a list of wCount entries.
constexpr DWORD FAXR_ListSize(DWORD dwCount) { return FAXR_HEADER_SIZE + FAXR_ENTRY_SIZE * dwCount; }

// The 16 bytes at p are the signature "QRLN001" with its NUL (the caller
// checked that 16 bytes are there).
BOOL FAXR_HasListSignature(const BYTE* p);
// The entry count of a list whose header is at p.
WORD FAXR_ListCount(const BYTE* p);
