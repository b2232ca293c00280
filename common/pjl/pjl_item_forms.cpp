// The written forms of the settings that a command record names: the paper
// names, feed edges, the page list, the document and user names, the stored
// text, the scheduled time and the fax values, each behind its prefix.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <string>
#include <vector>

#include "custom_paper.h"
#include "dm_client.h"
#include "model_db/model_db.h"
#include "pjl/pjl_commands.h"
#include "pjl/pjl_internal.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

// Lowest value of setting 8205 that ItemCopiesByPrinter accepts; both sides are compared as
// unsigned numbers.
constexpr DWORD kFirmwareWithCopies = 0x01010903;
// Both name limits count bytes in the ANSI form and display cells in the UTF-8 form, so 24 holds
// twelve double-width characters. Without double-byte support a longer name is refused, with it a
// longer name is cut.
constexpr INT kShortNameBytes = 12;     // a document name without double-byte support
constexpr INT kLongNameBytes = 24;      // with it
constexpr INT kUserNameBytes = 255;
constexpr char kUnknownUser[] = "UnknownUser";

struct ItemPaperRow {
  WORD wCode;
  LPCWSTR pszName;
};
// ItemPaperName searches this table from the top and takes the first row with the code. Custom
// paper codes are answered before the search, and a code without a row fails the item with
// PJL_ERR_JOB.
constexpr ItemPaperRow kPaperNames[] = {
    {8, TEXT("A3")},         {9, TEXT("A4")},          {11, TEXT("A5")},         {70, TEXT("A6")},
    {12, TEXT("B4")},        {13, TEXT("B5")},         {1, TEXT("INCH85_11")},   {14, TEXT("INCH85_13")},
    {5, TEXT("INCH85_14")},  {3, TEXT("INCH11_17")},   {6, TEXT("INCH55_85")},   {259, TEXT("INCH8_10")},
    {260, TEXT("INCH12_18")}, {261, TEXT("SRA3")},     {257, TEXT("8KAI")},      {258, TEXT("16KAI")},
    {43, TEXT("HAGAKI")},
};

// Widens byte by byte without a code page, so it suits only ASCII such as the numbers formatted
// here. The step through unsigned char keeps a byte above 0x7F from being sign-extended.
PjlWideText ItemWiden(const char* pszAscii) {
  PjlWideText text;
  for (; *pszAscii != 0; ++pszAscii) text.push_back(static_cast<WCHAR>(static_cast<unsigned char>(*pszAscii)));
  return text;
}

INT ItemWithPrefix(LPCWSTR pszPrefix, const PjlWideText& value, char* pOut, INT cbRoom) {
  return PJL_AppendWidePair(pszPrefix, value.c_str(), pOut, cbRoom);
}

INT ItemWithPrefixAnsi(LPCWSTR pszPrefix, const std::string& value, char* pOut, INT cbRoom) {
  PjlCursor cursor{pOut, cbRoom};
  // The && skips the value when the prefix did not fit; the cursor keeps that first negative
  // answer and Result returns it instead of a byte count.
  cursor.Wide(pszPrefix) && cursor.Ansi(value.c_str());
  return cursor.Result();
}

// A double quote in the prefix means the value lands inside a quoted attribute, where a quote from
// an outside text would end it early. The text writers pass this answer to the blanking functions;
// a null prefix counts as unquoted.
bool ItemQuotedPrefix(LPCWSTR pszPrefix) {
  return pszPrefix != nullptr && PjlWideText(pszPrefix).find('"') != PjlWideText::npos;
}

// Kind 2 is a fax device for every job, kind 4 only while setting 334 is 5. The special forms of
// settings 1800 and 1865 depend on this answer.
bool ItemFaxDevice(const PjlBuildContext* pBuild, const PjlHeaderContext* pJob) {
  const WORD kind = DDD_GetDeviceKind(pBuild->pMain);
  return kind == 2 || (kind == 4 && PjlSettingNumber(pJob, PJLSET_JOB_TYPE) == 5);
}

// ---- paper ----------------------------------------------------------------------

INT ItemCustomPaper(LPCWSTR pszPrefix, WORD wSlot, PjlHeaderContext* pJob, char* pOut, INT cbRoom) {
  WCHAR form[64] = {};
  if (!PAPER_GetCustomPaperName(wSlot, form)) return PJL_ERR_JOB;
  // The feed code selects which edge setting applies: 4 reads setting 412, 264 reads setting 413.
  // With another code the order of the two sides cannot be decided, so the item fails.
  const DWORD feedCode = PjlSettingNumber(pJob, PJLSET_FEED_CODE_C) & 0xFFFF;
  WORD feed = 0;
  if (feedCode == 4)
    feed = static_cast<WORD>(PjlSettingNumber(pJob, PJLSET_FEED_EDGE));
  else if (feedCode == 264)
    feed = static_cast<WORD>(PjlSettingNumber(pJob, PJLSET_FEED_EDGE_ALT));
  else
    return PJL_ERR_JOB;

  // This call is meant to fail: without a buffer it only reports the bytes needed. If the form
  // does not exist, needed stays too small for the structure and the next check ends the item.
  DWORD needed = 0;
  GetFormW(pJob->hPrinter, form, 1, nullptr, 0, &needed);
  if (needed < sizeof(FORM_INFO_1W)) return PJL_ERR_JOB;
  std::vector<BYTE> buffer(needed);
  if (!GetFormW(pJob->hPrinter, form, 1, buffer.data(), needed, &needed)) return PJL_ERR_JOB;
  // The structure and the strings it points to share the buffer, so info is valid only as long as
  // the vector lives.
  const auto* info = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  // The spooler gives form sizes in thousandths of a millimetre. They are rounded to tenths first
  // and then to whole millimetres: 215900 becomes 2159 tenths and then 216. The order shows at the
  // edges, as 100450 becomes 1005 tenths and then 101.
  const auto millimetres = [](LONG thousandths) {
    const LONG tenths = (thousandths + 50) / 100;
    return static_cast<WORD>((tenths + 5) / 10);
  };
  const WORD width = millimetres(info->Size.cx);
  const WORD length = millimetres(info->Size.cy);
  char value[40] = {};
  // Edge value 2 puts the width first, other values the length. A form of 210 by 297 mm gives
  // "UNFIXED:210:297" for 2 and "UNFIXED:297:210" otherwise.
  wsprintfA(value, "UNFIXED:%hu:%hu", feed == 2 ? width : length, feed == 2 ? length : width);
  return ItemWithPrefix(pszPrefix, ItemWiden(value), pOut, cbRoom);
}

INT ItemPaperName(LPCWSTR pszPrefix, WORD wSetting, PjlHeaderContext* pJob, char* pOut, INT cbRoom) {
  const WORD code = static_cast<WORD>(PjlSettingNumber(pJob, wSetting));
  // Custom codes must be sorted out before the table search, because their text is built from the
  // size of a spooler form rather than from a fixed name.
  const WORD slot = PAPER_CustomSlotOfCode(code);
  if (slot != PAPER_NO_SLOT) return ItemCustomPaper(pszPrefix, slot, pJob, pOut, cbRoom);
  for (const ItemPaperRow& row : kPaperNames)
    if (row.wCode == code) return ItemWithPrefix(pszPrefix, row.pszName, pOut, cbRoom);
  return PJL_ERR_JOB;
}

// Serves settings 412 and 438. For 412 the three slot pairs are looked through first; for 438
// slotFeed stays false, so 438 itself is tested.
INT ItemFeedEdge(LPCWSTR pszPrefix, WORD wSetting, const PjlHeaderContext* pJob, char* pOut, INT cbRoom) {
  bool slotFeed = false;
  if (wSetting == PJLSET_FEED_EDGE) {
    const WORD pairs[3][2] = {{PJLSET_FEED_SLOT_A, PJLSET_FEED_CODE_A},
                              {PJLSET_FEED_SLOT_B, PJLSET_FEED_CODE_B},
                              {PJLSET_FEED_SLOT_C, PJLSET_FEED_CODE_C}};
    // One pair is enough: its slot setting must read 1 and its feed code 4. If 405 is 1 and 408 is
    // 4, setting 412 decides the edge; if no pair matches, setting 438 does, even though 412 was
    // asked for.
    for (const auto& pair : pairs)
      if (PjlSettingNumber(pJob, pair[0]) == 1 && PjlSettingNumber(pJob, pair[1]) == 4) {
        slotFeed = true;
        break;
      }
  }
  const DWORD tested = slotFeed ? (PjlSettingNumber(pJob, PJLSET_FEED_EDGE) & 0xFFFF)
                                : (PjlSettingNumber(pJob, PJLSET_FEED_EDGE_DOC) & 0xFF);
  // Only the value 2 gives SEF. A setting that cannot be read counts as 0 and so gives LEF.
  return ItemWithPrefix(pszPrefix, tested == 2 ? TEXT("SEF") : TEXT("LEF"), pOut, cbRoom);
}

// ---- names ----------------------------------------------------------------------

// The ANSI form of a wide text in the system code page.
std::string ItemToAnsi(LPCWSTR pszText) {
  if (pszText == nullptr || pszText[0] == 0) return std::string();
  // The length -1 makes the count include the terminating zero, so an answer of 1 is an empty text
  // and 0 is a failure. Characters the code page lacks are replaced and do not fail the call.
  const INT needed = WideCharToMultiByte(CP_ACP, 0, pszText, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 1) return std::string();
  std::string text(static_cast<size_t>(needed), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, pszText, -1, text.data(), needed, nullptr, nullptr) != needed)
    return std::string();
  // Drops the terminating zero, since the callers take size() as the number of text bytes.
  text.resize(static_cast<size_t>(needed - 1));
  return text;
}

// The byte length of each character of an ANSI text (1 or 2), empty when a
// lead byte has no trail byte.
std::vector<INT> ItemCharacterLengths(const std::string& text) {
  std::vector<INT> lengths;
  for (size_t i = 0; i < text.size();) {
    const INT length = IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
    // An empty list tells the caller that the text ends in the middle of a character. An empty
    // text gives the same answer.
    if (i + static_cast<size_t>(length) > text.size()) return {};
    lengths.push_back(length);
    i += static_cast<size_t>(length);
  }
  return lengths;
}

// The longest whole-character beginning of a text within cbLimit bytes.
size_t ItemCutOnCharacter(const std::vector<INT>& lengths, size_t cbLimit) {
  size_t cut = 0;
  for (INT length : lengths) {
    // Stops before the character that would cross the limit, so a pair is not split. One single
    // byte followed by twelve pairs is 25 bytes; with a limit of 24 the cut falls at 23.
    if (cut + static_cast<size_t>(length) > cbLimit) break;
    cut += static_cast<size_t>(length);
  }
  return cut;
}

// The width of one character in the printer's name field: 1 for the
// single-width scripts (Latin, Greek, Cyrillic and the like, half-width
// katakana), 2 for the double-width ones, which need double-byte support.
INT ItemCharacterWidth(WCHAR c) {
  // A high surrogate falls in the 2 branch, so a surrogate pair, measured by its first unit,
  // counts as two cells.
  return c < 0x1100 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2;
}

// The document name when the header is UTF-8 text: the printer reads every
// character, so a name in any script is written (the ANSI check below would
// refuse every accented letter). Controls and unpaired surrogates refuse the
// name, as does a name of spaces; the limits count widths as the ANSI form
// counts bytes, and double-width characters need double-byte support.
INT ItemDocumentNameUtf8(LPCWSTR pszPrefix, const PjlHeaderContext* pJob, const PjlBuildContext* pBuild, char* pOut,
                         INT cbRoom) {
  const PjlWideText name(pJob->pszDocumentName);
  const bool doubleByte = PjlHasBit(pBuild, 1);
  const INT limit = doubleByte ? kLongNameBytes : kShortNameBytes;
  bool blank = true;
  INT width = 0;
  size_t cut = 0;
  // The loop runs on past the limit, so a control character or an unpaired surrogate in the part
  // to be cut off still refuses the whole name.
  for (size_t at = 0; at < name.size();) {
    const WCHAR c = name[at];
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return 0;
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    if ((c >= 0xDC00 && c <= 0xDFFF) ||
        (high && (at + 1 >= name.size() || name[at + 1] < 0xDC00 || name[at + 1] > 0xDFFF)))
      return 0;
    const INT cells = ItemCharacterWidth(c);
    if (cells == 2 && !doubleByte) return 0;
    // The ideographic space 0x3000 counts as blank like the ordinary space.
    if (c != 0x20 && c != 0x3000) blank = false;
    width += cells;
    at += high ? 2 : 1;
    // Remembers the last character end that still fits. After 23 narrow characters a wide one
    // brings the width to 25, so with a limit of 24 the cut stays behind the 23rd.
    if (width <= limit) cut = at;
  }
  if (blank || (width > limit && !doubleByte)) return 0;
  PjlWideText written = name.substr(0, cut);
  // Control characters have already refused the name, so what can still change here is a double
  // quote inside a quoted prefix.
  PjlBlankControls(written, ItemQuotedPrefix(pszPrefix));
  return ItemWithPrefix(pszPrefix, written, pOut, cbRoom);
}

// Answers 0, meaning nothing written and no error, for a missing, blank or refused name. The mode
// decides the path: UTF-8 headers are checked by character, others by the bytes of the ANSI form.
INT ItemDocumentName(LPCWSTR pszPrefix, const PjlHeaderContext* pJob, const PjlBuildContext* pBuild, char* pOut,
                 INT cbRoom) {
  if (pJob->pszDocumentName == nullptr || pJob->pszDocumentName[0] == 0) return 0;
  if (PJL_IsUtf8Mode()) return ItemDocumentNameUtf8(pszPrefix, pJob, pBuild, pOut, cbRoom);
  const std::string name = ItemToAnsi(pJob->pszDocumentName);
  const std::vector<INT> lengths = ItemCharacterLengths(name);
  if (name.empty() || lengths.empty()) return 0;
  const bool doubleByte = PjlHasBit(pBuild, 1);
  bool blank = true;
  size_t at = 0;
  for (INT length : lengths) {
    const auto lead = static_cast<unsigned char>(name[at]);
    if (length == 1) {
      // Single bytes must be printable ASCII or lie in 0xA1 to 0xDF, the half-width katakana of
      // the Japanese code page. One other byte, such as 0xE9, refuses the whole name.
      if (!((lead >= 0x20 && lead <= 0x7E) || (lead >= 0xA1 && lead <= 0xDF))) return 0;
      if (lead != 0x20) blank = false;
    } else {
      // Lead and trail are joined into one number for the range check: 0x82 and 0xA0 give 0x82A0,
      // which passes. 0x8140 is the double-byte space and counts as blank.
      const WORD pair = static_cast<WORD>((lead << 8) | static_cast<unsigned char>(name[at + 1]));
      if (!doubleByte || pair < 0x8140 || pair > 0xFCFC) return 0;
      if (pair != 0x8140) blank = false;
    }
    at += static_cast<size_t>(length);
  }
  if (blank) return 0;
  size_t cut = name.size();
  if (!doubleByte) {
    // Without double-byte support an overlong name is dropped, not shortened: 12 bytes are
    // written, 13 give nothing.
    if (name.size() > static_cast<size_t>(kShortNameBytes)) return 0;
  } else if (name.size() > static_cast<size_t>(kLongNameBytes)) {
    cut = ItemCutOnCharacter(lengths, kLongNameBytes);
  }
  std::string written = name.substr(0, cut);
  PjlBlankControlsAnsi(written, ItemQuotedPrefix(pszPrefix));
  return ItemWithPrefixAnsi(pszPrefix, written, pOut, cbRoom);
}

// The user name as written: cut to 255 bytes on a character, "UnknownUser"
// for an empty or refused name.
std::string ItemCheckedUserName(const std::string& name) {
  const std::vector<INT> lengths = ItemCharacterLengths(name);
  if (name.empty() || lengths.empty()) return kUnknownUser;
  const size_t cut = ItemCutOnCharacter(lengths, kUserNameBytes);
  bool blank = true;
  size_t at = 0;
  for (INT length : lengths) {
    // Only the part that will be written is checked. A bad byte beyond the cut does not turn the
    // name into "UnknownUser", and a name whose kept part is all spaces counts as blank.
    if (at >= cut) break;
    const auto lead = static_cast<unsigned char>(name[at]);
    if (length == 1) {
      if (!((lead >= 0x20 && lead <= 0x7E) || (lead >= 0xA1 && lead <= 0xDF))) return kUnknownUser;
      if (lead != 0x20) blank = false;
    } else {
      const auto trail = static_cast<unsigned char>(name[at + 1]);
      if (lead < 0x81 || lead > 0xFC || trail < 0x40 || trail > 0xFC) return kUnknownUser;
      if (!(lead == 0x81 && trail == 0x40)) blank = false;
    }
    at += static_cast<size_t>(length);
  }
  if (blank) return kUnknownUser;
  return name.substr(0, cut);
}

INT ItemUserName(LPCWSTR pszPrefix, const PjlHeaderContext* pJob, char* pOut, INT cbRoom) {
  // The name is left out only when both hold: setting 5203 is not 1 and setting 1333 is 1.
  // Otherwise a name is written, if need be "UnknownUser".
  if (PjlSettingNumber(pJob, PJLSET_USER_INFO) != 1 && PjlSettingNumber(pJob, PJLSET_PREBUILT_HEADERS) == 1)
    return 0;
  WCHAR name[1024] = {};
  DWORD cch = 1024;
  // On failure the buffer is emptied, so that the check below turns it into "UnknownUser" and no
  // partial content is used.
  if (!UTIL_GetUserName(name, &cch)) name[0] = 0;
  std::string checked = ItemCheckedUserName(ItemToAnsi(name));
  PjlBlankControlsAnsi(checked, ItemQuotedPrefix(pszPrefix));
  return ItemWithPrefixAnsi(pszPrefix, checked, pOut, cbRoom);
}

// ---- other forms ------------------------------------------------------------------

INT ItemStoredText(LPCWSTR pszPrefix, const PjlHeaderContext* pJob, char* pOut, INT cbRoom) {
  if (PjlSettingNumber(pJob, PJLSET_STORED_TEXT_OFF) != 0) return 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // Each of these cases means there is no stored text, which is not an error: the item writes
  // nothing and the header goes on.
  if (PjlReadSetting(pJob, PJLSET_STORED_TEXT, &type, &size, &value) < 0 || type != DMA_TYPE_TEXT ||
      value == 0)
    return 0;
  // A single-byte text: read only within its field.
  auto* field = reinterpret_cast<char*>(value);
  INT length = 0;
  while (length < kPjlStoredTextField && field[length] != 0) ++length;
  if (length == 0) return 0;
  std::string text(field, static_cast<size_t>(length));
  PjlBlankControlsAnsi(text, ItemQuotedPrefix(pszPrefix));
  const INT written = ItemWithPrefixAnsi(pszPrefix, text, pOut, cbRoom);
  // Cleared only after a successful write, so a failed attempt leaves the text in place. The next
  // call then finds length 0 and writes nothing.
  if (written > 0) field[0] = 0;  // only the first header of a settings buffer carries it
  return written;
}

// Writes setting 435 without its leading zeros: "0012" becomes "12". A text of zeros only leaves
// an empty value, and then the prefix is written alone.
INT ItemZeroStripped(LPCWSTR pszPrefix, const PjlHeaderContext* pJob, char* pOut, INT cbRoom) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  const INT read = PjlReadSetting(pJob, PJLSET_ZERO_PADDED, &type, &size, &value);
  if (read < 0) return read;
  if (type != DMA_TYPE_TEXT) return PJL_FormatSettingValue(pszPrefix, PJLSET_ZERO_PADDED, pJob, pOut, cbRoom);
  LPCWSTR text = reinterpret_cast<LPCWSTR>(value);
  PjlWideText stripped;
  if (text != nullptr) {
    // The size is in bytes and the text in 16-bit units. Both loops stop at this bound, so a text
    // without a terminating zero is not read past its end.
    const INT units = size / 2;
    INT i = 0;
    while (i < units && text[i] == '0') ++i;
    for (; i < units && text[i] != 0; ++i) stripped.push_back(text[i]);
  }
  PjlBlankControls(stripped, FALSE);
  return ItemWithPrefix(pszPrefix, stripped, pOut, cbRoom);
}

INT ItemPageList(LPCWSTR pszPrefix, const PjlHeaderContext* pJob, char* pOut, INT cbRoom) {
  std::vector<WORD> pages;
  for (WORD id = PJLSET_PAGE_LIST_FIRST; id <= PJLSET_PAGE_LIST_LAST; ++id) {
    const WORD page = static_cast<WORD>(PjlSettingNumber(pJob, id));
    // An unused or unreadable slot reads as 0 and is dropped here, as are page 1 and pages above
    // 9998.
    if (page >= 2 && page <= 9998) pages.push_back(page);
  }
  if (pages.empty()) return 0;
  // Sorting has to come first, because unique removes only neighbouring duplicates. Slots holding
  // 7, 3, 7 and 0 end as "3:7".
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  std::string list;
  for (WORD page : pages) {
    char number[8] = {};
    wsprintfA(number, "%hu", page);
    if (!list.empty()) list += ':';
    list += number;
  }
  return ItemWithPrefix(pszPrefix, ItemWiden(list.c_str()), pOut, cbRoom);
}

INT ItemScheduledTime(LPCWSTR pszPrefix, const PjlHeaderContext* pJob, char* pOut, INT cbRoom) {
  const INT hour = static_cast<BYTE>(PjlSettingNumber(pJob, PJLSET_SCHEDULE_HOUR));
  const INT minute = static_cast<BYTE>(PjlSettingNumber(pJob, PJLSET_SCHEDULE_MINUTE));
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  SYSTEMTIME day = now;
  // Hour and minute are joined into one number that orders like the clock: 08:05 is 805, and at
  // 14:30, or 1430, it has passed, so the job moves to tomorrow. The current minute itself still
  // counts as today.
  if (hour * 100 + minute < now.wHour * 100 + now.wMinute) {
    // Tomorrow, through the calendar.
    FILETIME file = {};
    if (!SystemTimeToFileTime(&now, &file)) return 0;
    ULARGE_INTEGER ticks = {};
    ticks.LowPart = file.dwLowDateTime;
    ticks.HighPart = file.dwHighDateTime;
    // File time counts units of 100 nanoseconds, so this adds 24 hours. Converting there and back
    // carries the day over the end of a month or year, which raising wDay would not.
    ticks.QuadPart += 24ULL * 60 * 60 * 10000000;
    file.dwLowDateTime = ticks.LowPart;
    file.dwHighDateTime = ticks.HighPart;
    if (!FileTimeToSystemTime(&file, &day)) return 0;
  }
  char value[32] = {};
  // Only the date comes from the calendar step; hour and minute are the ones set in the job.
  wsprintfA(value, "%04d:%02d:%02d:%02d:%02d", day.wYear, day.wMonth, day.wDay, hour, minute);
  return ItemWithPrefix(pszPrefix, ItemWiden(value), pOut, cbRoom);
}

bool ItemCopiesByPrinter(const PjlHeaderContext* pJob, const PjlBuildContext* pBuild) {
  // Every condition must hold. A setting that cannot be read counts as 0, which passes the two
  // disk tests but fails the collate test.
  return PjlHasBit(pBuild, 16) && PjlHasBit(pBuild, 17) && PjlSettingNumber(pJob, PJLSET_HARD_DISK) == 0 &&
         PjlSettingNumber(pJob, PJLSET_DISK_OFF) == 0 &&
         static_cast<DWORD>(DMAC_GetEffectiveInt(pJob->pSettings, pJob->pPrinterSettings, PJLSET_FIRMWARE)) >=
             kFirmwareWithCopies &&
         (PjlSettingNumber(pJob, PJLSET_COLLATE) & 0xFFFF) == 1;
}

// Whether the driver makes the collated copies itself, sending every copy's
// pages from its page store: the printer is then asked for one copy, or it
// would repeat the copies it already receives.
bool ItemCopiesByDriver(const PjlHeaderContext* pJob, const PjlBuildContext* pBuild) {
  // With bit 16 and collate 1, setting 1344 decides: at 0 the two disk settings do not matter,
  // otherwise both 4099 and 4123 must be 0.
  return PjlHasBit(pBuild, 16) && (PjlSettingNumber(pJob, PJLSET_COLLATE) & 0xFFFF) == 1 &&
         (PjlSettingNumber(pJob, PJLSET_COLLATE_MODE) == 0 ||
          (PjlSettingNumber(pJob, PJLSET_HARD_DISK) == 0 && PjlSettingNumber(pJob, PJLSET_DISK_OFF) == 0));
}

// The fax forms of 1800 and 1865: bytes, 0 for nothing, or -1 when the
// generic form is to be written.
INT ItemFaxForm(LPCWSTR pszPrefix, WORD wSetting, const PjlHeaderContext* pJob, char* pOut, INT cbRoom) {
  // Only the value 1 in the low word is written as a time of day, with two digits each: 7 and 5
  // give "07:05". Other values fall through to -1 and take the generic form.
  if (wSetting == PJLSET_FAX_DELAY && (PjlSettingNumber(pJob, PJLSET_FAX_DELAY) & 0xFFFF) == 1) {
    const DWORD hours = static_cast<DWORD>(
        DMAC_GetEffectiveInt(pJob->pSettings, pJob->pPrinterSettings, PJLSET_FAX_DELAY_HOUR));
    const DWORD minutes = static_cast<DWORD>(
        DMAC_GetEffectiveInt(pJob->pSettings, pJob->pPrinterSettings, PJLSET_FAX_DELAY_MINUTE));
    char value[32] = {};
    wsprintfA(value, "%02d:%02d", static_cast<INT>(hours), static_cast<INT>(minutes));
    return ItemWithPrefix(pszPrefix, ItemWiden(value), pOut, cbRoom);
  }
  if (wSetting == PJLSET_FAX_SECRET) {
    LPCWSTR text = PjlSettingText(pJob, PJLSET_FAX_SECRET);
    LPWSTR scrambled = nullptr;
    // When encoding fails the answer is 0 and not -1, since -1 would send the caller to the
    // generic form, which starts from the setting as it stands.
    if (text == nullptr || !CODEC_TransformText(CODEC_TRANSFORM_ENCODE, text, &scrambled)) return 0;
    const INT written = ItemWithPrefix(pszPrefix, scrambled, pOut, cbRoom);
    // The encoded text belongs to this function, and it is released before the answer is returned,
    // also when the write failed.
    UTIL_FreeIfSet(scrambled);
    return written;
  }
  return -1;
}

}  // namespace

// Writes one setting behind its prefix and answers the bytes written, 0 for nothing or a negative
// code. Settings with a form of their own return from the switch; a case that breaks out ends in
// the generic PJL_FormatSettingValue.
INT PJL_FormatItemValue(ModelDatabase* pMain, ModelDatabase* pCompanion, LPCWSTR pszPrefix, WORD wSetting,
                        PjlHeaderContext* pJob, PjlBuildContext* pBuild, char* pOut, INT cbRoom) {
  (void)pMain;
  (void)pCompanion;
  if (pJob == nullptr || pBuild == nullptr) return PJL_ERR_DATA_MANAGER;
  switch (wSetting) {
    case PJLSET_COPIES:
      if (ItemCopiesByPrinter(pJob, pBuild) || ItemCopiesByDriver(pJob, pBuild))
        return ItemWithPrefix(pszPrefix, TEXT("1"), pOut, cbRoom);
      // A device mode whose copies field was never filled (its defaults cut
      // short) still asks for one copy, as the spooler reads it; a count
      // below 1 would make the printer drop the job.
      if (static_cast<SHORT>(PjlSettingNumber(pJob, PJLSET_COPIES)) < 1)
        return ItemWithPrefix(pszPrefix, TEXT("1"), pOut, cbRoom);
      // A count of 1 or more that the printer is to make goes through the generic form.
      break;
    case PJLSET_STORED_TEXT:
      return ItemStoredText(pszPrefix, pJob, pOut, cbRoom);
    case PJLSET_PAPER_A:
    case PJLSET_PAPER_B:
      return ItemPaperName(pszPrefix, wSetting, pJob, pOut, cbRoom);
    case PJLSET_FEED_EDGE:
    case PJLSET_FEED_EDGE_DOC:
      return ItemFeedEdge(pszPrefix, wSetting, pJob, pOut, cbRoom);
    case PJLSET_ZERO_PADDED:
      return ItemZeroStripped(pszPrefix, pJob, pOut, cbRoom);
    case PJLSET_JOB_NAME: {
      // Setting 335 picks the source of the job name: 1 takes the document name, 0 the text of
      // setting 1831, and other values are an error.
      const DWORD source = PjlSettingNumber(pJob, PJLSET_NAME_SOURCE);
      if (source == 1) return ItemDocumentName(pszPrefix, pJob, pBuild, pOut, cbRoom);
      if (source != 0) return PJL_ERR_NAME_SOURCE;
      const INT written = PJL_FormatSettingValue(pszPrefix, PJLSET_JOB_NAME, pJob, pOut, cbRoom);
      // A job name that cannot be read is reported as a fault of the job; other answers, including
      // conversion errors, pass through unchanged.
      return written == PJL_ERR_UNKNOWN_SETTING || written == PJL_ERR_DATA_MANAGER ? PJL_ERR_JOB : written;
    }
    case PJLSET_DOCUMENT_NAME:
      return ItemDocumentName(pszPrefix, pJob, pBuild, pOut, cbRoom);
    // The first identifier stands for the whole list: ItemPageList reads all twenty settings from
    // 1834 to 1853 itself.
    case PJLSET_PAGE_LIST_FIRST:
      return ItemPageList(pszPrefix, pJob, pOut, cbRoom);
    case PJLSET_USER_NAME:
      return ItemUserName(pszPrefix, pJob, pOut, cbRoom);
    case PJLSET_OWNER: {
      if (pJob->fOwnerText != 1) return 0;
      // The scan is bounded by the field, so an owner text that fills all 64 bytes without a
      // terminating zero is still read only within it.
      INT length = 0;
      while (length < static_cast<INT>(sizeof(pJob->szOwnerText)) && pJob->szOwnerText[length] != 0) ++length;
      std::string owner(pJob->szOwnerText, static_cast<size_t>(length));
      PjlBlankControlsAnsi(owner, ItemQuotedPrefix(pszPrefix));
      return ItemWithPrefixAnsi(pszPrefix, owner, pOut, cbRoom);
    }
    case PJLSET_SCHEDULED_TIME:
      return ItemScheduledTime(pszPrefix, pJob, pOut, cbRoom);
    default:
      if ((wSetting == PJLSET_FAX_DELAY || wSetting == PJLSET_FAX_SECRET) && ItemFaxDevice(pBuild, pJob)) {
        const INT written = ItemFaxForm(pszPrefix, wSetting, pJob, pOut, cbRoom);
        // Here -1 only means that the fax form does not apply, and the generic form below is used;
        // 0 and byte counts are final.
        if (written != -1) return written;
      }
      break;
  }
  return PJL_FormatSettingValue(pszPrefix, wSetting, pJob, pOut, cbRoom);
}
