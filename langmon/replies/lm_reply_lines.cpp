// The line handlers of the PJL reply parser and the single-line answers:
// each turns one reply line into status variables, options or job reports.
// A handler reads only within its line and the line's terminator.
#include <cstring>

#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "replies/lm_reply_text.h"
#include "status/lm_status.h"

namespace {

// The size counts the terminator, so 127 characters are kept; PjlLineValue still passes over the
// whole line when its value is longer.
constexpr DWORD kPjlValueChars = 128;  // what a handler keeps of a line's value
constexpr DWORD kPanelChars = 32;
constexpr DWORD kPanelHeader = 16;  // the first word of a PrinterDisplay value
// Four bytes of header and 32 two-byte characters fill 68 of these bytes; the rest stay zero.
constexpr DWORD kPanelValueBytes = 132;
constexpr DWORD kPanelIconFrom = 23;  // U+E001 here and U+E002 at 31: a blank run
constexpr DWORD kPanelIconTo = 31;
constexpr DWORD kPjlIdChars = 24;  // the job-control identifier in a NAME value
constexpr DWORD kServiceTagChars = 7;
constexpr DWORD kServiceTagBytes = 32;
constexpr DWORD kLanguageChars = 10;
constexpr DWORD kPageCountSkip = 10;  // "PAGECOUNT="
// Elements follow a leading four-byte count; PjlTrayType uses the first two words of each, the
// feeder code and the tray kind.
constexpr DWORD kBinElementBytes = 12;

constexpr PjlWord kPaperSortWords[] = {{"ON", 1}, {"OFF", 0}};
constexpr PjlWord kBypassDirectionWords[] = {{"SHORT", 0}, {"LONG", 1}};
// Words match by prefix and the first row wins: "COATED2" is already caught by the COATED row,
// which gives the same 17. A longer word with a value of its own must stand before its prefix.
constexpr PjlWord kPaperTypeWords[] = {
    {"NORMAL", 16}, {"HEAVY", 18},  {"OHP", 2},      {"CARD", 3},     {"RECYCLE", 16}, {"COATED", 17}, {"LABEL", 6},
    {"ENVELOPE", 7}, {"MLIGHT", 11}, {"COATED2", 17}, {"SHEAVY", 18}, {"NOSEL", 14},   {"USER", 19},
};
constexpr PjlWord kOutputTrayWords[] = {{"OUTTRAY1", 1}, {"OUTTRAY2", 2}};
constexpr PjlWord kPanelLanguageWords[] = {
    {"ENGLISH", 1}, {"FRENCH", 2},     {"GERMAN", 3},   {"ITALIAN", 4},  {"SPANISH", 5},
    {"DANISH", 6},  {"DUTCH", 7},      {"FINNISH", 8},  {"NORWEGIAN", 9}, {"POLISH", 10},
    {"PORTUGUESE", 11}, {"SWEDISH", 12}, {"CHINESE", 13}, {"JAPANESE", 14},
};
constexpr PjlWord kTrayKindWords[] = {{"LARGE", 3}, {"NORMAL", 2}};

template <DWORD N>
constexpr DWORD WordCount(const PjlWord (&)[N]) {
  return N;
}

// The value only has to begin with a word, so a closing quote or other text behind it does not
// matter. Null when no row fits.
const PjlWord* PjlFindWord(LPCSTR value, const PjlWord* words, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    if (PjlBegins(value, words[i].word)) return &words[i];
  }
  return nullptr;
}

// A decimal number at the start of `text`; FALSE without a digit.
BOOL PjlNumber(LPCSTR text, DWORD* number) {
  DWORD n = 0;
  LPCSTR p = text;
  // Stops at the first character that is not a digit, so "30 MIN" gives 30; a number beyond 32
  // bits wraps.
  for (; *p >= '0' && *p <= '9'; ++p) n = n * 10 + static_cast<DWORD>(*p - '0');
  *number = n;
  // Without a digit *number has been set to 0 all the same, so callers must test the result and
  // not the number.
  return p != text;
}

// Stores a value into a named variable under the port lock, dirty when changed.
BOOL PjlStoreVariable(PortRecord* record, LPCSTR name, const void* value) {
  // PjlActServiceTag and PjlActPanelLanguage call this with the port lock already held, so the
  // lock has to be one its owner can enter again.
  LM_LockEnter(record);
  StatusVariable* row = LM_FindVariable(name, record->statusValues, record, FALSE);
  const BOOL changed = row != nullptr && LM_StoreValue(row, value, FALSE) != 0;
  // The mark is only set here, so storing an equal value does not take away a mark that is still
  // pending.
  if (changed) row->dirty = 1;
  LM_LockLeave(record);
  return changed;
}

// The line's characters before its carriage return or line feed, at most
// capacity - 1 of them.
void PjlLineText(LPCSTR text, char* out, DWORD capacity) {
  DWORD n = 0;
  for (LPCSTR p = text; *p != 0 && *p != '\r' && *p != '\n' && n + 1 < capacity; ++p) out[n++] = *p;
  out[n] = 0;
}

// ---- Lines passed over ---------------------------------------------------------------

INT PjlSkipLine(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord*, INT*) {
  char value[kPjlValueChars];
  BOOL found = FALSE;
  // The value is read and dropped; the call is made for its cursor, which in an INQUIRE answer has
  // to pass the value's line as well as the keyword's.
  return PjlLineValue(text, state, value, sizeof value, out, &found);
}

// ---- Panel text ------------------------------------------------------------------------

void PjlStorePanelText(PortRecord* record, LPCSTR text, DWORD length) {
  BYTE panel[kPanelValueBytes] = {};
  // Starts as zeros so that a short text replaces a longer one completely; an empty text stores a
  // blank panel.
  WCHAR chars[kPanelChars] = {};
  DWORD count = 0;
  if (length > 0) {
    // The first call only measures. The length is given explicitly, so no terminator is counted,
    // and on failure the stored panel text stays as it was.
    const INT wide = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<INT>(length), nullptr, 0);
    if (wide <= 0) return;
    auto* all = static_cast<LPWSTR>(LM_Alloc(static_cast<SIZE_T>(wide) * sizeof(WCHAR)));
    if (all == nullptr) return;
    MultiByteToWideChar(CP_UTF8, 0, text, static_cast<INT>(length), all, wide);
    // The last character is the closing quote.
    const DWORD shown = static_cast<DWORD>(wide) - 1;
    // For Ready" the conversion gives 6 characters and 5 are shown. The count is at least 1 here,
    // so taking off the quote cannot wrap. A check mark becomes V, and text beyond 32 characters
    // is cut.
    for (DWORD i = 0; i < shown && count < kPanelChars; ++i) chars[count++] = all[i] == 0x2713 ? u'V' : all[i];
    LM_Free(all);
  }
  // The count must be 32 for both positions to hold text. The run from 23 to 31 is then blanked
  // with both ends included, nine characters.
  if (count > kPanelIconTo && chars[kPanelIconFrom] == 0xE001 && chars[kPanelIconTo] == 0xE002) {
    for (DWORD i = kPanelIconFrom; i <= kPanelIconTo; ++i) chars[i] = u' ';
  }
  std::memcpy(panel, &kPanelHeader, sizeof kPanelHeader);
  std::memcpy(panel + sizeof kPanelHeader, chars, sizeof chars);
  PjlStoreVariable(record, "PrinterDisplay", panel);
}

INT PjlPanelText(LPCSTR text, LPCSTR* out, PjlReplyState*, PortRecord* record, INT*) {
  // PjlLineEnd also gives null when the line feed is the last byte read, because a tab after it
  // would continue the line. The 0 returned then leaves the line to be handed in again with the
  // next read.
  LPCSTR end = PjlLineEnd(text);
  if (end == nullptr) return 0;
  // Only a value opening with a quote reaches the panel variable; other forms of the line are
  // consumed without changing it.
  if (text[0] == '=' && text[1] == '"') {
    LPCSTR begin = text + 2;
    LPCSTR stop = begin;
    while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
    // The length is in UTF-8 bytes and still includes the closing quote, which PjlStorePanelText
    // takes off. Continuation lines are not part of the text.
    PjlStorePanelText(record, begin, static_cast<DWORD>(stop - begin));
  }
  *out = end + 1;
  return 1;
}

// ---- Cancel reports --------------------------------------------------------------------

INT PjlCancel(LPCSTR text, LPCSTR* out, PjlReplyState*, PortRecord* record, INT*) {
  LPCSTR end = PjlLineEnd(text);
  if (end == nullptr) return 0;
  LM_LockEnter(record);
  // True when no equals sign follows the keyword, or when the line ends right behind it.
  const BOOL noValue = text[0] != '=' || text[1] == '\n' || text[1] == '\r';
  // The mark is left for PjlJobNumber, which lets it use up a later NAME value.
  if (noValue && record->postScriptJob) record->cancelSeen = 1;
  // Both flag and queue are handled under one hold of the lock, so no other holder sees the job
  // end noted with the queue not yet finished.
  if (text[0] == '=' && PjlBegins(text + 1, "HOST_CANCELED")) {
    record->jobEndSeen = 1;
    LM_FinishJobQueue(record, TRUE);
  }
  LM_LockLeave(record);
  *out = end + 1;
  return 1;
}

// ---- Job reports --------------------------------------------------------------------------

INT PjlJobStart(LPCSTR text, LPCSTR* out, PjlReplyState*, PortRecord* record, INT*) {
  LPCSTR end = PjlLineEnd(text);
  if (end == nullptr) return 0;
  // Reported only once the line is whole. An incomplete line comes back with the next read, so
  // acting before the check above would report one start twice.
  LM_JobStart(record);
  *out = end + 1;
  return 1;
}

INT PjlJobEnd(LPCSTR text, LPCSTR* out, PjlReplyState*, PortRecord* record, INT*) {
  LPCSTR end = PjlLineEnd(text);
  if (end == nullptr) return 0;
  // As with the start, this must stay behind the line check, or a line split between two reads
  // would end the job twice.
  LM_JobEnd(record);
  *out = end + 1;
  return 1;
}

// The spooler's job a NAME value stands for: "MSJOB n" names it directly,
// the monitor's 24-character identifier through the job queue. FALSE when the
// value names no job.
BOOL PjlJobNumber(LPCSTR value, PjlReplyState* state, PortRecord* record, DWORD* number) {
  // The quote, the word and the space are 7 characters, so "MSJOB 42" gives 42. This form returns
  // before the cancel mark is looked at and leaves it set.
  if (PjlBegins(value, "\"MSJOB ")) return PjlNumber(value + 7, number);
  LM_LockEnter(record);
  BOOL named = FALSE;
  // A cancel without a value, seen during a PostScript job, makes one NAME value count as naming
  // no job; the mark is cleared so that the next one is looked up again.
  if (record->postScriptJob && record->cancelSeen) {
    record->cancelSeen = 0;
  } else if (value[0] == '"' || PjlBegins(value, "03")) {
    LPCSTR id = value[0] == '"' ? value + 1 : value;
    // The length is checked first so that the copy stays within the value; anything after the 24
    // characters, such as the closing quote, is ignored.
    if (std::strlen(id) >= kPjlIdChars) {
      char key[kPjlIdChars + 1];
      std::memcpy(key, id, kPjlIdChars);
      key[kPjlIdChars] = 0;
      // The parser clears scratchFlags at each reset, so the ended mark selects the second text
      // only until the block is finished or given up.
      const int which = (state->scratchFlags & LM_JOB_ENDED) ? LM_ENTRY_SECOND_TEXT : LM_ENTRY_FIRST_TEXT;
      // The entry belongs to the shared queue, so its job number is copied out before the lock is
      // left.
      if (JobEntry* entry = LM_FindJobEntryByText(key, which, record)) {
        *number = entry->jobId;
        // Emptied so that one NAME line uses up the first text; a match by the second text leaves
        // the entry unchanged.
        if (which == LM_ENTRY_FIRST_TEXT) entry->firstId[0] = 0;
        named = TRUE;
      }
    }
  }
  LM_LockLeave(record);
  return named;
}

INT PjlJobName(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT*) {
  char value[kPjlValueChars];
  BOOL found = FALSE;
  if (!PjlLineValue(text, state, value, sizeof value, out, &found)) return 0;
  DWORD number = 0;
  // Called after PjlJobNumber has left the lock, with the number alone and no pointer into the
  // queue. A value naming no job still consumes the line.
  if (found && PjlJobNumber(value, state, record, &number)) LM_JobName(record, number);
  return 1;
}

// ---- Variables --------------------------------------------------------------------------

INT PjlIntray(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT*) {
  char value[kPjlValueChars];
  BOOL found = FALSE;
  if (!PjlLineValue(text, state, value, sizeof value, out, &found)) return 0;
  // The text begins behind the keyword: "INTRAYMTDIR=LONG" arrives as "MTDIR=LONG" and stores 1.
  // Other INTRAY lines are only passed over.
  if (found && PjlBegins(text, "MTDIR"))
    LM_StoreKeywordValue(value, "OppIntrayMTDir", kBypassDirectionWords, WordCount(kBypassDirectionWords), record);
  return 1;
}

INT PjlPowerSaveTime(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT*) {
  char value[kPjlValueChars];
  BOOL found = FALSE;
  if (!PjlLineValue(text, state, value, sizeof value, out, &found)) return 0;
  DWORD minutes = 0;
  // "POWERSAVETIME2=30" arrives as "2=30", and the leading 2 selects the second variable. A value
  // that does not start with a digit stores nothing.
  if (found && PjlNumber(value, &minutes))
    PjlStoreVariable(record, text[0] == '2' ? "OppPowerSaveTime2" : "OppPowerSaveTime", &minutes);
  return 1;
}

INT PjlPaper(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT*) {
  char value[kPjlValueChars];
  BOOL found = FALSE;
  if (!PjlLineValue(text, state, value, sizeof value, out, &found)) return 0;
  if (!found) return 1;
  if (PjlBegins(text, "SORT")) {
    LM_StoreKeywordValue(value, "OppPaperSort", kPaperSortWords, WordCount(kPaperSortWords), record);
  } else if (PjlBegins(text, "TYPE")) {
    static constexpr LPCSTR kTypeNames[] = {"OppPaperType",  "OppPaperType1", "OppPaperType2",
                                            "OppPaperType3", "OppPaperType4", "OppPaperType5"};
    // The character behind "TYPE": "PAPERTYPE3=LABEL" gives tray 3 and stores 6 in OppPaperType3,
    // while "PAPERTYPE=OHP" has the equals sign here and falls to entry 0, OppPaperType.
    const char digit = text[4];
    const DWORD tray = digit >= '1' && digit <= '5' ? static_cast<DWORD>(digit - '0') : 0;
    LM_StoreKeywordValue(value, kTypeNames[tray], kPaperTypeWords, WordCount(kPaperTypeWords), record);
  }
  return 1;
}

INT PjlOutbin(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT*) {
  char value[kPjlValueChars];
  BOOL found = FALSE;
  if (!PjlLineValue(text, state, value, sizeof value, out, &found)) return 0;
  if (found) LM_StoreKeywordValue(value, "OppOuttray", kOutputTrayWords, WordCount(kOutputTrayWords), record);
  return 1;
}

// ---- Configuration -------------------------------------------------------------------------

// "INTRAYnTYPE=LARGE" or "=NORMAL": the tray kind of the PrinterBinConfig
// element whose feeder code is n.
INT PjlTrayType(LPCSTR text, LPCSTR* out, PjlReplyState*, PortRecord* record, INT*) {
  LPCSTR end = PjlLineEnd(text);
  if (end == nullptr) return 0;
  *out = end + 1;
  // Returns 1 although nothing is stored, because 0 would stop PjlListedLines at this line and
  // hold back the rest of the report.
  if (text[0] < '1' || text[0] > '9' || !PjlBegins(text + 1, "TYPE=")) return 1;
  // One digit and "TYPE=" make 6 characters, so "2TYPE=LARGE" is read from LARGE and gives kind 3
  // for feeder 2.
  const PjlWord* kind = PjlFindWord(text + 6, kTrayKindWords, WordCount(kTrayKindWords));
  if (kind == nullptr) return 1;
  const WORD feeder = static_cast<WORD>(text[0] - '0');
  LM_LockEnter(record);
  StatusVariable* row = LM_FindVariableNoAlloc("PrinterBinConfig", record->statusValues, record);
  // A missing variable or one without data counts as size 0, and the report then changes nothing.
  const INT size = row != nullptr && row->data != nullptr ? LM_VariableSize(row) : 0;
  if (size >= 4) {
    DWORD count = 0;
    std::memcpy(&count, row->data, sizeof count);
    // The stored count is not relied on alone: 28 bytes hold two elements, so a count of 5 still
    // ends after the second.
    for (DWORD i = 0; i < count && 4 + (i + 1) * kBinElementBytes <= static_cast<DWORD>(size); ++i) {
      BYTE* element = row->data + 4 + i * kBinElementBytes;
      WORD code = 0, current = 0;
      std::memcpy(&code, element, sizeof code);
      if (code != feeder) continue;
      std::memcpy(&current, element + 2, sizeof current);
      const WORD wanted = static_cast<WORD>(kind->value);
      // Marked dirty only when the kind differs, so a printer repeating the same configuration
      // does not mark the row again.
      if (current != wanted) {
        std::memcpy(element + 2, &wanted, sizeof wanted);
        row->dirty = 1;
      }
      break;
    }
  }
  LM_LockLeave(record);
  return 1;
}

INT PjlDuplexUnit(LPCSTR text, LPCSTR* out, PjlReplyState*, PortRecord* record, INT*) {
  LPCSTR end = PjlLineEnd(text);
  if (end == nullptr) return 0;
  // The line's value is not looked at. PjlConfigBlock removes this option when a new report
  // begins, so it stays only while reports contain the line.
  LM_AddOption(1, 1, 0, record);
  *out = end + 1;
  return 1;
}

// "OUT TRAYS=OUTTRAY2": the second output tray is fitted. Other values are
// passed over, so the rest of the configuration is still read.
INT PjlOutputTrays(LPCSTR text, LPCSTR* out, PjlReplyState*, PortRecord* record, INT*) {
  LPCSTR end = PjlLineEnd(text);
  if (end == nullptr) return 0;
  LPCSTR value = text[0] == '=' ? text + 1 : text;
  if (PjlBegins(value, "OUTTRAY2")) LM_AddOption(6001, 6001, 0, record);
  *out = end + 1;
  return 1;
}

// A single-line answer: its first line is acted on once it is complete
// (with `needsFormFeed` only when the block's form feed follows it); the
// block is complete when the form feed follows that line.
typedef void (*PjlAnswerAction)(LPCSTR line, LPCSTR end, PortRecord* record);

INT PjlAnswer(LPCSTR text, LPCSTR* out, PortRecord* record, PjlAnswerAction act, BOOL needsFormFeed) {
  LPCSTR end = PjlLineEnd(text);
  if (end == nullptr) {
    *out = text;
    return LM_PJL_MORE;
  }
  // PjlLineEnd never returns a line feed that is the last byte, so the character behind it can be
  // read.
  const BOOL formFeed = end[1] == '\f';
  // Without the form feed the block stays open and its text is handed in again, so an action that
  // does not wait for it can run more than once for one answer. Such actions must give the same
  // result when repeated.
  if (formFeed || !needsFormFeed) act(text, end, record);
  *out = formFeed ? end + 1 : text;
  return formFeed ? LM_PJL_COMPLETE : LM_PJL_MORE;
}

void PjlActPageCount(LPCSTR line, LPCSTR end, PortRecord* record) {
  DWORD count = 0;
  // The prefix is passed by length: "PAGECOUNT=1234" is read from its eleventh character. A
  // shorter line is dropped, which keeps the read within it.
  if (end - line < static_cast<std::ptrdiff_t>(kPageCountSkip) || !PjlNumber(line + kPageCountSkip, &count)) return;
  LM_LockEnter(record);
  if (StatusVariable* row = LM_FindVariable("PageCount", record->statusValues, record, FALSE)) {
    LM_StoreValue(row, &count, FALSE);
    // Set even when the count is unchanged, unlike in PjlStoreVariable, so each answer marks the
    // row.
    row->dirty = 1;
  }
  LM_LockLeave(record);
}

void PjlActServiceTag(LPCSTR line, LPCSTR, PortRecord* record) {
  char tag[kServiceTagChars + 1];
  PjlLineText(line, tag, sizeof tag);
  LM_LockEnter(record);
  // Cleared first so that a shorter tag leaves no characters of the previous one behind it.
  std::memset(record->serviceTag, 0, sizeof record->serviceTag);
  std::memcpy(record->serviceTag, tag, std::strlen(tag));
  // The record keeps the tag in any case; the variable is written only while statusRequest is set,
  // as a full 32-byte value padded with zeros.
  if (record->statusRequest) {
    BYTE value[kServiceTagBytes] = {};
    std::memcpy(value, tag, std::strlen(tag));
    PjlStoreVariable(record, "ServiceTag", value);
  }
  LM_LockLeave(record);
}

void PjlActPanelLanguage(LPCSTR line, LPCSTR, PortRecord* record) {
  // Just large enough for PORTUGUESE, the longest word in the table; a longer word added there
  // would be cut and never match.
  char name[kLanguageChars + 1];
  PjlLineText(line, name, sizeof name);
  const PjlWord* word = PjlFindWord(name, kPanelLanguageWords, WordCount(kPanelLanguageWords));
  // An unknown language gives 0, which no row of the table uses.
  const DWORD language = word != nullptr ? word->value : 0;
  LM_LockEnter(record);
  record->displayLang = static_cast<WORD>(language);
  if (record->statusRequest) PjlStoreVariable(record, "DisplayLang", &language);
  LM_LockLeave(record);
}

void PjlActPages(LPCSTR line, LPCSTR, PortRecord* record) {
  DWORD pages = 0;
  // An answer without a number, or with 0 pages, is not reported to the job.
  if (PjlNumber(line, &pages) && pages != 0) LM_JobPages(record, pages);
}

}  // namespace

// PjlKnownLines stops at a line no row matches, so lines of no interest need a PjlSkipLine row, or
// the block would hang on them until it is given up.
const PjlKeywordRow kPjlStatusLines[] = {{"CODE", PjlSkipLine}, {"DISPLAY", PjlPanelText}, {"ONLINE", PjlSkipLine}};
const DWORD kPjlStatusLineCount = sizeof kPjlStatusLines / sizeof kPjlStatusLines[0];

// END is only passed over here; the job's end is reported by the END row of the job block.
const PjlKeywordRow kPjlEndOfJobLines[] = {{"END", PjlSkipLine}, {"NAME", PjlJobName}, {"PAGE", PjlSkipLine}};
const DWORD kPjlEndOfJobLineCount = sizeof kPjlEndOfJobLines / sizeof kPjlEndOfJobLines[0];

const PjlKeywordRow kPjlJobLines[] = {
    {"START", PjlJobStart},     {"END", PjlJobEnd},        {"NAME", PjlJobName}, {"PAGE", PjlSkipLine},
    {"DISPLAY", PjlPanelText}, {"CANCELED", PjlCancel}, {"RESULT", PjlCancel},
};
const DWORD kPjlJobLineCount = sizeof kPjlJobLines / sizeof kPjlJobLines[0];

// The first matching prefix wins, so POWERSAVETIME has to stand before POWERSAVE, which would
// otherwise swallow its lines. PjlInquireBlock walks the same rows in this order.
const PjlKeywordRow kPjlVariableLines[] = {
    {"COPIES", PjlSkipLine},   {"ORIENTATION", PjlSkipLine},
    {"RET", PjlSkipLine},      {"ECONOMODE", PjlSkipLine},
    {"INTRAY", PjlIntray},     {"POWERSAVETIME", PjlPowerSaveTime},
    {"POWERSAVE", PjlSkipLine}, {"PAPER", PjlPaper},
    {"TIMEOUT", PjlSkipLine},  {"DUPLEX", PjlSkipLine},
    {"BINDPOSITION", PjlSkipLine}, {"OUTBIN", PjlOutbin},
};
const DWORD kPjlVariableLineCount = sizeof kPjlVariableLines / sizeof kPjlVariableLines[0];

// Lines missing from this table are passed over by PjlListedLines and do not stop the block.
const PjlKeywordRow kPjlConfigLines[] = {
    {"INTRAY", PjlTrayType},   {"DUPLEX", PjlDuplexUnit},    {"OUT TRAYS", PjlOutputTrays}, {"PAPER", PjlSkipLine},
    {"LANGUAGES", PjlSkipLine}, {"USTATUS", PjlSkipLine}, {"MEMORY", PjlSkipLine},
};
const DWORD kPjlConfigLineCount = sizeof kPjlConfigLines / sizeof kPjlConfigLines[0];

BOOL LM_StoreKeywordValue(LPCSTR value, LPCSTR name, const PjlWord* words, DWORD count, PortRecord* record) {
  const PjlWord* word = PjlFindWord(value, words, count);
  // FALSE covers an unknown word, which leaves the variable alone, as well as a value that changed
  // nothing.
  return word != nullptr && PjlStoreVariable(record, name, &word->value);
}

// ---- Single-line answers -------------------------------------------------------------------

INT PjlPageCountBlock(LPCSTR text, LPCSTR* out, PjlReplyState*, PortRecord* record, INT*) {
  return PjlAnswer(text, out, record, PjlActPageCount, TRUE);
}

INT PjlServiceTagBlock(LPCSTR text, LPCSTR* out, PjlReplyState*, PortRecord* record, INT*) {
  // The tag is taken as soon as its line is whole; running again when the form feed arrives stores
  // the same tag.
  return PjlAnswer(text, out, record, PjlActServiceTag, FALSE);
}

INT PjlPanelLanguageBlock(LPCSTR text, LPCSTR* out, PjlReplyState*, PortRecord* record, INT*) {
  return PjlAnswer(text, out, record, PjlActPanelLanguage, FALSE);
}

INT PjlPagesBlock(LPCSTR text, LPCSTR* out, PjlReplyState*, PortRecord* record, INT*) {
  // Waits for the form feed so that LM_JobPages gets the pages once, however many reads the block
  // takes.
  return PjlAnswer(text, out, record, PjlActPages, TRUE);
}
