// What the PJL writers share inside the common library: typed setting reads,
// the cleaning of outside texts and the byte cursor of a writer.
#pragma once

#include <windows.h>

#include <string>

#include "pjl/pjl_header.h"

using PjlWideText = std::basic_string<WCHAR>;

// Setting identifiers the PJL writers read.
enum : WORD {
  PJLSET_COPIES = 12,
  PJLSET_SOURCE = 13,
  PJLSET_DUPLEX = 16,
  PJLSET_COLLATE = 18,
  PJLSET_TRAY = 265,
  PJLSET_NUP = 295,
  PJLSET_BOOKLET_FORM = 296,
  PJLSET_BOOKLET_MODE = 321,
  PJLSET_BOOKLET_ATTRIBUTE = 446,
  PJLSET_BOOKLET_ENABLE = 1328,
  PJLSET_BOOKLET_ENABLE_ALT = 465,
  PJLSET_STORED_TEXT = 329,
  PJLSET_JOB_TYPE = 334,
  PJLSET_NAME_SOURCE = 335,
  PJLSET_SAVED_JOB = 336,
  PJLSET_FAX_INFO_ONCE = 375,
  PJLSET_FAX_RECIPIENTS = 380,
  PJLSET_OUTPUT_BIN = 388,
  PJLSET_FEED_SLOT_A = 404,
  PJLSET_FEED_SLOT_B = 405,
  PJLSET_FEED_SLOT_C = 406,
  PJLSET_FEED_CODE_A = 407,
  PJLSET_FEED_CODE_B = 408,
  PJLSET_FEED_CODE_C = 409,
  PJLSET_PAPER_A = 410,
  PJLSET_PAPER_B = 411,
  PJLSET_FEED_EDGE = 412,
  PJLSET_FEED_EDGE_ALT = 413,
  PJLSET_ZERO_PADDED = 435,
  PJLSET_FEED_EDGE_DOC = 438,
  PJLSET_SCHEDULE_HOUR = 451,
  PJLSET_SCHEDULE_MINUTE = 452,
  PJLSET_COLLATE_MODE = 1344,
  PJLSET_FAX_INFO_FILE = 1799,
  PJLSET_FAX_DELAY = 1800,
  PJLSET_FAX_DELAY_HOUR = 1801,
  PJLSET_FAX_DELAY_MINUTE = 1802,
  PJLSET_FAX_RESOLUTION = 1803,
  PJLSET_STORED_TEXT_OFF = 1321,
  PJLSET_JOB_NAME = 1831,
  PJLSET_PAGE_LIST_FIRST = 1834,
  PJLSET_PAGE_LIST_LAST = 1853,
  PJLSET_FAX_HEADER = 1859,
  PJLSET_FAX_REPORT = 1860,
  PJLSET_FAX_SECRET = 1865,
  PJLSET_HARD_DISK = 4099,
  PJLSET_FAX_DIAL_FIRST = 4111,
  PJLSET_DISK_OFF = 4123,
  PJLSET_FAX_KIT = 4125,
  PJLSET_OWNER_TEXT_USER = 5121,
  PJLSET_OWNER_SOURCE = 5127,
  PJLSET_FAX_FIRST_PREFIX = 5141,
  PJLSET_FAX_FIRST_PREFIX_FLAG = 5142,
  PJLSET_FAX_SECOND_PREFIX = 5143,
  PJLSET_FAX_SECOND_PREFIX_FLAG = 5144,
  PJLSET_FAX_NO_PREFIX_FLAG = 5145,
  PJLSET_OWNER_TEXT_ACCOUNT = 5150,
  PJLSET_ACCOUNT_MODE = 5163,
  PJLSET_POPUP_ADMIN = 5164,
  PJLSET_POPUP_USER = 5165,
  PJLSET_POPUP_TEXT = 5174,
  PJLSET_OWNER_SOURCE_ACCOUNT = 5178,
  PJLSET_POPUP_UNKNOWN = 5183,
  PJLSET_USER_INFO = 5203,
  PJLSET_PREBUILT_HEADERS = 1333,
  PJLSET_USER_NAME = 8193,
  PJLSET_OWNER = 8201,
  PJLSET_FIRMWARE = 8205,
  PJLSET_SCHEDULED_TIME = 0x8010,
  PJLSET_DOCUMENT_NAME = 0x9026,
};

// Setting 329 holds single-byte text in a field of this many bytes, at an
// offset of any alignment.
constexpr INT kPjlStoredTextField = 49;

// A setting as the data manager delivers it: 0, PJL_ERR_UNKNOWN_SETTING or
// PJL_ERR_DATA_MANAGER.
INT PjlReadSetting(const PjlHeaderContext* pJob, WORD wSetting, WORD* pwType, INT* pnSize, ULONG_PTR* pValue);
// The value of a number or flag setting, 0 when it cannot be read.
DWORD PjlSettingNumber(const PjlHeaderContext* pJob, WORD wSetting);
// The text of a text setting, null when it is not one.
LPCWSTR PjlSettingText(const PjlHeaderContext* pJob, WORD wSetting);

// Blanks every control character (below 0x20, and 0x7F), and with fQuoted a
// double quote too, so that an outside text can neither start a PJL line nor
// end a quoted attribute.
void PjlBlankControls(PjlWideText& text, BOOL fQuoted);
void PjlBlankControlsAnsi(std::string& text, BOOL fQuoted);

// Capability bit n of the build's words.
BOOL PjlHasBit(const PjlBuildContext* pBuild, DWORD dwBit);

// Writes forward into a bounded buffer: each step's count moves the cursor,
// the first negative answer sticks.
struct PjlCursor {
  char* pOut;
  INT cbRoom;
  INT cbWritten = 0;
  INT nFailure = 0;

  // Takes one writer's answer; answers false once something failed.
  bool Take(INT nResult) {
    if (nFailure < 0) return false;
    if (nResult < 0) {
      nFailure = nResult;
      return false;
    }
    pOut += nResult;
    cbRoom -= nResult;
    cbWritten += nResult;
    // A step that wrote nothing may have left bytes behind; the text ends here.
    if (nResult == 0 && cbRoom > 0) pOut[0] = 0;
    return true;
  }
  bool Wide(LPCWSTR pszText) { return Take(PJL_AppendWide(pszText, pOut, cbRoom)); }
  bool Ansi(LPCSTR pszText) { return Take(PJL_AppendAnsi(pszText, pOut, cbRoom)); }
  INT Result() const { return nFailure < 0 ? nFailure : cbWritten; }
};

// The attribute in quoted form ("@PJL SET JOBATTR=" and the attribute in double
// quotes) under capability bit 18, else bare.
INT PjlWriteAttribute(const PjlBuildContext* pBuild, LPCWSTR pszAttribute, char* pOut, INT cbRoom);
