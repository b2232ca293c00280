// The PJL job header: its size bound, the fixed lines, the walk over the
// model's command records with the lines generated in place of a "%" record,
// and the patches of pre-built headers.
#include "pjl/pjl_header.h"

#include <cstring>
#include <string>

#include "dm_client.h"
#include "model_db/model_db.h"
#include "pjl/pjl_commands.h"
#include "pjl/pjl_fax_file.h"
#include "pjl/pjl_internal.h"
#include "pjl/pjl_job_control.h"
#include "stores/fax_records.h"
#include "utilities.h"

namespace {

constexpr char kLineEnd[] = "\n";
constexpr WCHAR kJobModeCommand[] = TEXT("@PJL JOB MODE=");
constexpr WCHAR kSide2Command[] = TEXT("@PJL SET IWASIDE2START=");
constexpr INT kDocumentNameBytes = 640;  // the bound's share for DNAME
constexpr INT kFaxLineBuffer = 512;

// ---- size bound --------------------------------------------------------------------

bool HeaderReadPositive(ModelDatabase* pDatabase, WORD wProperty, WORD cbElement, DWORD* pdwValue) {
  DWORD value = 0;
  if (DDD_ReadProperty(pDatabase, wProperty, cbElement, 0, &value) != DDD_OK) return false;
  if (cbElement == 2) value &= 0xFFFF;
  if (static_cast<INT>(value) <= 0) return false;
  *pdwValue = value;
  return true;
}

// ---- text helpers --------------------------------------------------------------------

INT HeaderByteLength(const PjlWideText& text, UINT uCodePage) {
  // WideCharToMultiByte treats a length of 0 as an error, so the empty text is answered here. The
  // explicit length keeps a terminator out of the count.
  if (text.empty()) return 0;
  return WideCharToMultiByte(uCodePage, 0, text.data(), static_cast<INT>(text.size()), nullptr, 0, nullptr,
                             nullptr);
}

// Cuts a text after its last whole character that keeps it within cbLimit
// bytes of the PJL text mode.
void HeaderCutToBytes(PjlWideText& text, INT cbLimit) {
  const UINT codePage = PJL_IsUtf8Mode() ? CP_UTF8 : CP_ACP;
  // A text that fits is left untouched, and the walk below runs only for one that is too long.
  if (HeaderByteLength(text, codePage) <= cbLimit) return;
  INT bytes = 0;
  size_t keep = 0;
  while (keep < text.size()) {
    // The two halves of a surrogate pair are measured and kept together, since a half alone is not
    // a character and would convert to something else.
    const bool pair = text[keep] >= 0xD800 && text[keep] <= 0xDBFF && keep + 1 < text.size() &&
                      text[keep + 1] >= 0xDC00 && text[keep + 1] <= 0xDFFF;
    const size_t units = pair ? 2 : 1;
    const INT length = HeaderByteLength(text.substr(keep, units), codePage);
    // With 639 bytes kept and a limit of 640, a three-byte character would reach 642, so the text
    // ends before it and stays at 639 bytes.
    if (bytes + length > cbLimit) break;
    bytes += length;
    keep += units;
  }
  text.resize(keep);
}

bool HeaderLineEnd(PjlCursor& cursor) {
  return cursor.Ansi(kLineEnd);
}

// The attribute in quoted form whatever the model's syntax.
bool HeaderQuotedAttribute(PjlCursor& cursor, LPCWSTR pszAttribute, LPCWSTR pszValue) {
  return cursor.Wide(TEXT("@PJL SET JOBATTR=\"")) && cursor.Wide(pszAttribute) && cursor.Wide(pszValue) &&
         cursor.Wide(TEXT("\""));
}

// Takes an optional line: the writer's count, and LF after it when it wrote
// something (or always with fAlwaysEnd).
bool HeaderOptionalLine(PjlCursor& cursor, INT nResult, bool fAlwaysEnd) {
  if (!cursor.Take(nResult)) return false;
  return (nResult > 0 || fAlwaysEnd) ? HeaderLineEnd(cursor) : true;
}

// ---- generated lines ---------------------------------------------------------------------

bool BookletWanted(const PjlBuildContext* pBuild) {
  // All conditions must hold. Capability bit 45 chooses which setting enables the booklet: with it
  // the low byte of one setting must be 2, without it the other setting must be 1. Bit 42 then
  // rules out job type 3.
  const PjlHeaderContext* job = pBuild->pJob;
  if ((PjlSettingNumber(job, PJLSET_BOOKLET_MODE) & 0xFFFF) != 2 || !PjlHasBit(pBuild, 26)) return false;
  if ((PjlSettingNumber(job, PJLSET_BOOKLET_ATTRIBUTE) & 0xFF) != 1) return false;
  const bool enabled = PjlHasBit(pBuild, 45) ? (PjlSettingNumber(job, PJLSET_BOOKLET_ENABLE_ALT) & 0xFF) == 2
                                             : PjlSettingNumber(job, PJLSET_BOOKLET_ENABLE) == 1;
  if (!enabled) return false;
  return !(PjlHasBit(pBuild, 42) && (PjlSettingNumber(job, PJLSET_JOB_TYPE) & 0xFFFF) == 3);
}

// Room for the "@BKTP=" attribute that a placeholder keeps.
constexpr INT kBookletPlaceholder = 38;

// The "@BKTP=" attribute written over a placeholder, or at once; always in
// quoted attribute form, which every model reads as a PJL command.
PjlWideText BookletText(WORD wValue) {
  WCHAR number[8] = {};
  wsprintfW(number, TEXT("%d"), static_cast<INT>(wValue));
  return PjlWideText(TEXT("@PJL SET JOBATTR=\"@BKTP=")) + number + TEXT("\"");
}

bool WriteBooklet(PjlCursor& cursor, PjlBuildContext* pBuild) {
  if (!BookletWanted(pBuild)) return true;
  PjlHeaderContext* job = pBuild->pJob;
  const DWORD at = static_cast<DWORD>(cursor.cbWritten);
  // A known value is written at once, and offset 0 tells PJL_PatchBookletCount that there is
  // nothing to patch. Offset 0 cannot be a real position, because the UEL comes first in the
  // header.
  if (job->wBookletValue != 0) {
    job->dwBookletOffset = 0;
    return cursor.Wide(BookletText(job->wBookletValue).c_str()) && HeaderLineEnd(cursor);
  }
  const PjlWideText placeholder(kBookletPlaceholder, ' ');
  if (!cursor.Wide(placeholder.c_str()) || !HeaderLineEnd(cursor)) return false;
  // The offset is stored only after the blanks and the line end went in, so a failed write leaves
  // no position to patch. It counts from the start of the header.
  job->dwBookletOffset = at;
  return true;
}

bool WriteAttributeLines(PjlCursor& cursor, PjlBuildContext* pBuild) {
  const PjlHeaderContext* job = pBuild->pJob;
  // This line gets its LF even when the writer returns 0 bytes, unlike the other optional
  // attributes here.
  if (PjlHasBit(pBuild, 2) && !HeaderOptionalLine(cursor, PJL_WriteNupAttribute(pBuild, cursor.pOut, cursor.cbRoom), true))
    return false;
  if (PjlHasBit(pBuild, 3)) {
    const INT written = PJL_WriteHostAddressAttribute(pBuild, cursor.pOut, cursor.cbRoom);
    // Only the library's own failure is ignored; a full buffer is not.
    if (written != PJL_ERR_LIBRARY && !HeaderOptionalLine(cursor, written, false)) return false;
  }
  const bool fax = (PjlSettingNumber(job, PJLSET_JOB_TYPE) & 0xFFFF) == 5 && PjlSettingNumber(job, PJLSET_FAX_KIT) != 0;
  if (fax) {
    const DWORD resolution = PjlSettingNumber(job, PJLSET_FAX_RESOLUTION);
    // The same setting picks the dpi and the quality word: 0 gives 200 and NORMAL, 1 gives 200 and
    // FINE, 2 gives 400 and SUPERFINE, 3 gives 600 and ULTRAFINE. A larger value falls back to 200
    // and NORMAL, and the table index stays in range.
    LPCWSTR dpi = resolution == 2 ? TEXT("400") : resolution == 3 ? TEXT("600") : TEXT("200");
    static constexpr LPCWSTR kFine[] = {TEXT("NORMAL"), TEXT("FINE"), TEXT("SUPERFINE"), TEXT("ULTRAFINE")};
    static constexpr LPCWSTR kReport[] = {TEXT("OFF"), TEXT("ONERROR"), TEXT("ON")};
    const DWORD report = PjlSettingNumber(job, PJLSET_FAX_REPORT);
    const bool ok = cursor.Wide(TEXT("@PJL SET RESOLUTION=")) && cursor.Wide(dpi) && HeaderLineEnd(cursor) &&
                    HeaderQuotedAttribute(cursor, TEXT("@FARE="), resolution < 4 ? kFine[resolution] : kFine[0]) &&
                    HeaderLineEnd(cursor) &&
                    HeaderQuotedAttribute(cursor, TEXT("@TRRE="), report < 3 ? kReport[report] : kReport[0]) &&
                    HeaderLineEnd(cursor) &&
                    HeaderQuotedAttribute(cursor, TEXT("@TXHE="),
                                    PjlSettingNumber(job, PJLSET_FAX_HEADER) == 1 ? TEXT("ON") : TEXT("OFF")) &&
                    HeaderLineEnd(cursor);
    if (!ok) return false;
  }
  if (!HeaderOptionalLine(cursor, PJL_WriteJobOwnerAttribute(pBuild, cursor.pOut, cursor.cbRoom), false)) return false;
  // The file's text goes in as it stands, with no LF added after it. Reading deletes the file, so
  // building the header again for the same job finds nothing to add.
  if (fax && !cursor.Take(PJL_AppendFaxInfoFile(job, cursor.pOut, cursor.cbRoom))) return false;
  if (PjlHasBit(pBuild, 21) &&
      !HeaderOptionalLine(cursor, PJL_WriteHostNameAttribute(pBuild, cursor.pOut, cursor.cbRoom), false))
    return false;
  return true;
}

// A setting without text becomes an empty string. The size counts the terminator: with 6,
// "1234567" is cut to "12345".
void CopySettingText(const PjlHeaderContext* pJob, WORD wSetting, LPWSTR pszOut, INT cch) {
  LPCWSTR text = PjlSettingText(pJob, wSetting);
  lstrcpynW(pszOut, text != nullptr ? text : TEXT(""), cch);
}

bool WriteRecipientLines(PjlCursor& cursor, PjlBuildContext* pBuild) {
  const PjlHeaderContext* job = pBuild->pJob;
  const WORD kind = DDD_GetDeviceKind(pBuild->pMain);
  const bool faxJob = (PjlSettingNumber(job, PJLSET_JOB_TYPE) & 0xFFFF) == 5 && PjlSettingNumber(job, PJLSET_FAX_KIT) != 0;
  // Without a range there is nothing to write, which is no error. Device kind 2 gets recipient
  // lines for any job type, kind 4 only for a fax job with the kit setting on.
  if (job->pFaxRange == nullptr || !(kind == 2 || (kind == 4 && faxJob))) return true;
  const FaxRecipientRange& range = *job->pFaxRange;
  const DWORD count = static_cast<DWORD>(DMAC_GetEffectiveInt(job->pSettings, job->pPrinterSettings, PJLSET_FAX_RECIPIENTS));
  // Indexes start at 0, so a count of 3 allows a last index of 2. A range that is reversed,
  // reaches past the count or has no list fails the whole header.
  if (range.wFirst > range.wLast || range.wLast >= count || range.pFaxList == nullptr)
    return cursor.Take(PJL_ERR_JOB);

  FaxDialSettings dial = {};
  dial.wSetting4111 = static_cast<WORD>(PjlSettingNumber(job, PJLSET_FAX_DIAL_FIRST));
  CopySettingText(job, PJLSET_FAX_FIRST_PREFIX, dial.szFirstPrefix, 6);
  dial.wFirstPrefixFlag = static_cast<WORD>(PjlSettingNumber(job, PJLSET_FAX_FIRST_PREFIX_FLAG));
  CopySettingText(job, PJLSET_FAX_SECOND_PREFIX, dial.szSecondPrefix, 6);
  dial.wSecondPrefixFlag = static_cast<WORD>(PjlSettingNumber(job, PJLSET_FAX_SECOND_PREFIX_FLAG));
  dial.wNoPrefixFlag = static_cast<WORD>(PjlSettingNumber(job, PJLSET_FAX_NO_PREFIX_FLAG));

  BYTE header[FAXR_HEADER_SIZE] = {};
  if (!FAXR_CopyHeader(range.pFaxList, header)) return cursor.Take(PJL_ERR_JOB);
  // When the list's own count differs from the setting's, no recipient line is written and the
  // header goes on without failing.
  if (FAXR_ListCount(header) != count) return true;
  // The index is wider than the WORD limits, so a last index of 65535 would still end the loop
  // instead of wrapping to 0.
  for (DWORD index = range.wFirst; index <= range.wLast; ++index) {
    BYTE entry[FAXR_ENTRY_SIZE] = {};
    char line[kFaxLineBuffer] = {};
    INT length = 0;
    if (!FAXR_CopyEntry(range.pFaxList, static_cast<WORD>(index), entry) ||
        !FAXR_BuildJobAttributes(PjlHasBit(pBuild, 30) ? FAXR_MODE_ENCODED : 0, entry, &dial, kFaxLineBuffer,
                                 TRUE, FALSE, line, &length) ||
        length <= 0)
      return cursor.Take(PJL_ERR_JOB);
    const INT appended = PJL_AppendAnsi(line, cursor.pOut, cursor.cbRoom);
    // Whatever negative code the append gives, the header reports it as PJL_ERR_JOB. Lines written
    // for earlier recipients are not taken back.
    if (!cursor.Take(appended < 0 ? PJL_ERR_JOB : appended)) return false;
  }
  return true;
}

// ---- record walk -------------------------------------------------------------------------

// Reads command record wPosition: 1 with a record, 0 past the last one, or
// PJL_ERR_RECORD_READ.
INT HeaderReadCommand(PjlBuildContext* pBuild, WORD wPosition, ModelRecord** ppRecord) {
  const WORD status = DDD_ReadRecordByIndex(TRUE, pBuild->pMain, pBuild->pCompanion, DDD_REC_COMMAND, wPosition, ppRecord);
  if (status == DDD_OK && *ppRecord != nullptr) return 1;
  // A failed read counts as the end only when the record is not found or the position is past the
  // main database's count. With 40 records, position 41 ends the walk, while a failure at 12 is an
  // error.
  if (status == DDD_NOT_FOUND || wPosition > DDD_GetRecordCount(pBuild->pMain, DDD_REC_COMMAND)) return 0;
  return PJL_ERR_RECORD_READ;
}

// Writes the first applicable "@PJL JOB MODE=" record that UTF-8 mode needs.
bool HeaderWriteJobMode(PjlCursor& cursor, PjlBuildContext* pBuild, PjlRecordFilter* pFilter) {
  // Positions start at 1, and the loop also ends when the WORD wraps from 65535 to 0.
  for (WORD position = 1; position != 0; ++position) {
    ModelRecord* record = nullptr;
    const INT read = HeaderReadCommand(pBuild, position, &record);
    // In this walk the end of the records is a failure, since UTF-8 mode cannot go on without its
    // job mode line.
    if (read <= 0) return cursor.Take(read < 0 ? read : PJL_ERR_JOB);
    // Conditions are evaluated only for a record the filter lets through. That call can return a
    // negative code, so decided has three outcomes: write, skip or fail.
    INT decided = PJL_IsRecordFiltered(record, pBuild->pJob, pFilter, pBuild->dwCapabilities) ? 0 : 1;
    if (decided == 1) decided = PJL_EvaluateConditions(record, pBuild->pJob);
    LPCWSTR command = DDD_GetCommandText(record);
    bool done = false;
    if (decided == 1 && command != nullptr && lstrcmpW(command, kJobModeCommand) == 0) {
      done = true;
      const INT written = PJL_WriteCommandRecord(pBuild->pMain, pBuild->pCompanion, record, pBuild->pJob, pBuild,
                                                 cursor.pOut, cursor.cbRoom);
      // The command stays in the filter, which HeaderWriteRecords gets next. That walk starts
      // again at the first record, so its repeat check has to know what was already written.
      lstrcpynW(pFilter->szCommand, command, PJL_FILTER_TEXT);
      pFilter->fRemembered = 1;
      if (cursor.Take(written)) HeaderLineEnd(cursor);
    }
    // The release comes before the checks for failure, so a record that was read is given back on
    // each way out. The command text is not used after it.
    if (!DDD_ReleaseRecord(record)) return cursor.Take(PJL_ERR_RECORD_READ);
    if (decided < 0) return cursor.Take(decided);
    // A failed write also ends the search, and the cursor's result tells the caller which it was.
    if (done) return cursor.Result() >= 0;
  }
  return cursor.Take(PJL_ERR_JOB);
}

bool HeaderWriteRecords(PjlCursor& cursor, PjlBuildContext* pBuild, PjlRecordFilter* pFilter) {
  for (WORD position = 1; position != 0; ++position) {
    ModelRecord* record = nullptr;
    const INT read = HeaderReadCommand(pBuild, position, &record);
    if (read < 0) return cursor.Take(read);
    // Unlike in HeaderWriteJobMode, running out of records is the normal end here.
    if (read == 0) return true;
    INT decided = PJL_IsRecordFiltered(record, pBuild->pJob, pFilter, pBuild->dwCapabilities) ? 0 : 1;
    if (decided == 1) decided = PJL_EvaluateConditions(record, pBuild->pJob);
    if (decided == 1) {
      LPCWSTR command = DDD_GetCommandText(record);
      if (command != nullptr && command[0] == '%') {
        // The order is fixed: booklet, attributes, recipients, and a failure skips the rest. The
        // chain's value is dropped because the cursor keeps the failure, which is tested after the
        // record is released.
        WriteBooklet(cursor, pBuild) && (pBuild->pJob->fAttributeLines == 0 || WriteAttributeLines(cursor, pBuild)) &&
            WriteRecipientLines(cursor, pBuild);
      } else {
        const INT written = PJL_WriteCommandRecord(pBuild->pMain, pBuild->pCompanion, record, pBuild->pJob, pBuild,
                                                   cursor.pOut, cursor.cbRoom);
        // A record that writes 0 bytes leaves no empty line behind.
        HeaderOptionalLine(cursor, written, false);
      }
    }
    if (!DDD_ReleaseRecord(record)) return cursor.Take(PJL_ERR_RECORD_READ);
    if (decided < 0) return cursor.Take(decided);
    if (cursor.nFailure < 0) return false;
  }
  return true;
}

bool HeaderWriteComment(PjlCursor& cursor, LPCWSTR pszName, LPCWSTR pszValue) {
  return cursor.Wide(TEXT("@PJL COMMENT ")) && cursor.Wide(pszName) && cursor.Wide(pszValue) && HeaderLineEnd(cursor);
}

// ---- patches ------------------------------------------------------------------------------

INT HeaderPatchAt(const PjlWideText& text, DWORD dwOffset, char* pHeader, DWORD cbHeader) {
  // Offset 0 means the header has no such place, which counts as success even without a buffer.
  if (dwOffset == 0) return 1;
  if (pHeader == nullptr) return 0;
  std::string bytes;
  for (WCHAR c : text) bytes.push_back(static_cast<char>(c));  // ASCII only
  // The offset is compared first so that the unsigned subtraction cannot wrap. With a header of
  // 100 bytes and an offset of 80, a text of 30 bytes exceeds the 20 that are left and nothing is
  // written.
  if (dwOffset > cbHeader || bytes.size() > cbHeader - dwOffset) return 0;
  std::memcpy(pHeader + dwOffset, bytes.data(), bytes.size());
  return 1;
}

}  // namespace

// The bound depends on the model alone, not on the job, so it takes the room of optional lines
// that a job may leave out. PJL_WriteJobHeader uses it as the cursor's room: a line added there
// needs its bytes added here.
INT PJL_GetHeaderSize(ModelDatabase* pMain, ModelDatabase* pCompanion) {
  (void)pCompanion;
  DWORD p2 = 0;
  if (pMain == nullptr || !HeaderReadPositive(pMain, 2, 4, &p2)) return PJL_ERR_HEADER_BOUND;
  DWORD words[2] = {};
  DDD_GetCapabilityWords(pMain, words);
  const auto bit = [&](DWORD n) { return UTIL_TestCapability(words, UTIL_CAPABILITY_BIT(n)) != FALSE; };
  const bool quoted = bit(18);
  // The sum is kept in 64 bits, so that large properties cannot overflow before the check against
  // the INT limit at the end.
  LONGLONG size = static_cast<LONGLONG>(p2) + PJL_UEL_LENGTH;
  if (quoted) size += 20;
  // The "@BKTP=" attribute and the fax recipient lines are always written in
  // quoted form: their room is that form's.
  size += !bit(26) ? 84 : 125;
  // These amounts follow the capability bits that WriteAttributeLines tests for the same lines.
  // The quoted form takes 19 bytes more in each case.
  if (bit(2)) size += quoted ? 37 : 18;
  if (bit(3)) size += quoted ? 47 : 28;
  if (bit(21)) size += quoted ? 66 : 47;
  size += quoted ? 66 : 47;
  size += 178;
  const WORD kind = DDD_GetDeviceKind(pMain);
  // The two kinds are those WriteRecipientLines can write for. Values of 100 and 20 add 100 * 20 +
  // 40 = 2040 bytes, and a missing or zero property fails the bound.
  if (kind == 2 || kind == 4) {
    DWORD p24 = 0;
    DWORD p25 = 0;
    if (!HeaderReadPositive(pMain, 24, 2, &p24) || !HeaderReadPositive(pMain, 25, 2, &p25)) return PJL_ERR_HEADER_BOUND;
    size += static_cast<LONGLONG>(p24) * p25 + 40;
  }
  // The constant part is the same for each model: 39 + 6 + 5 + 5 + 10263 = 10318 bytes.
  size += 3 * 13 + 6 + 5 + 5 + 10263;
  if (size > 0x7FFFFFFF) return PJL_ERR_HEADER_BOUND;
  return static_cast<INT>(size);
}

// No buffer size is passed, so pOut must hold at least what PJL_GetHeaderSize returns for the same
// model. The result is the cursor's: the bytes written, or a negative code when a step failed.
INT PJL_WriteJobHeader(ModelDatabase* pMain, ModelDatabase* pCompanion, PjlHeaderContext* pJob, char* pOut) {
  if (pMain == nullptr || pJob == nullptr || pOut == nullptr) return PJL_ERR_COPY;
  const INT bound = PJL_GetHeaderSize(pMain, pCompanion);
  if (bound < 0) return bound;

  PjlBuildContext build = {};
  build.pJob = pJob;
  build.pMain = pMain;
  build.pCompanion = pCompanion;
  DDD_GetCapabilityWords(pMain, build.adwCapabilityWords);
  build.dwCapabilities = build.adwCapabilityWords[0];
  WORD platform = 0;
  // The mode has to be set before any text is written, because it decides on the job mode and code
  // set lines and on how the document name is measured.
  if (UTIL_GetPlatformCode(&platform) == 1 && platform != UTIL_PLATFORM_WIN95_4) PJL_SetUtf8Mode();

  PjlRecordFilter filter = {};
  if ((PjlSettingNumber(pJob, PJLSET_SAVED_JOB) & 0xFFFF) == 1) filter.dwMode |= PJL_FILTER_SAVED_JOB;
  // Both offsets are cleared first, so values from an earlier build of the same context cannot
  // direct a patch into this header.
  pJob->dwBookletOffset = 0;
  pJob->dwSide2Offset = 0;

  PjlCursor cursor{pOut, bound};
  pOut[0] = 0;
  bool ok = cursor.Take(PJL_WriteUel(cursor.pOut, cursor.cbRoom));
  if (ok && PJL_IsUtf8Mode()) {
    // The job mode line must come before the code set line. If the model has no record for it, the
    // header fails here.
    ok = HeaderWriteJobMode(cursor, &build, &filter) && cursor.Wide(TEXT("@PJL SET STRINGCODESET=")) &&
         cursor.Wide(TEXT("UTF8")) && HeaderLineEnd(cursor);
  }
  if (ok) {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    WCHAR date[16] = {};
    WCHAR time[16] = {};
    wsprintfW(date, TEXT("%02d/%02d/%04d"), now.wMonth, now.wDay, now.wYear);
    wsprintfW(time, TEXT("%02d:%02d:%02d"), now.wHour, now.wMinute, now.wSecond);
    // The document name is the application's: it may neither start a line
    // nor take more than its share of the bound.
    PjlWideText name(pJob->pszDocumentName != nullptr ? pJob->pszDocumentName : TEXT(""));
    PjlBlankControls(name, FALSE);
    HeaderCutToBytes(name, kDocumentNameBytes);
    ok = HeaderWriteComment(cursor, TEXT("DATE="), date) && HeaderWriteComment(cursor, TEXT("TIME="), time) &&
         HeaderWriteComment(cursor, TEXT("DNAME="), name.c_str());
  }
  if (ok && PjlHasBit(&build, 55) && (PjlSettingNumber(pJob, PJLSET_DUPLEX) & 0xFFFF) != 1) {
    const DWORD at = static_cast<DWORD>(cursor.cbWritten);
    WCHAR value[8] = {};
    // The number is padded to five characters, so 3 becomes four blanks and a 3. Any WORD fits
    // that width, and a later patch covers exactly the same bytes.
    wsprintfW(value, TEXT("%5d"), static_cast<INT>(pJob->wSide2Start));
    ok = cursor.Wide(kSide2Command) && cursor.Wide(value) && HeaderLineEnd(cursor);
    // The offset marks the start of the whole line, since PJL_PatchSide2Start writes the command
    // again along with the number.
    if (ok) pJob->dwSide2Offset = at;
  }
  if (ok) HeaderWriteRecords(cursor, &build, &filter);
  // Runs after success and failure alike, because a record written earlier may have left job
  // control data in the build context.
  PJL_ReleaseJobControl(&build);
  return cursor.Result();
}

// The value goes over the blanks that WriteBooklet left. The offset must be the one stored in
// dwBookletOffset for this header, as the bytes found there are not checked.
INT PJL_PatchBookletCount(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wValue, DWORD dwOffset,
                          char* pHeader, DWORD cbHeader) {
  (void)pCompanion;
  (void)pMain;
  return HeaderPatchAt(BookletText(wValue), dwOffset, pHeader, cbHeader);
}

INT PJL_PatchSide2Start(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wValue, DWORD dwOffset,
                        char* pHeader, DWORD cbHeader) {
  (void)pMain;
  (void)pCompanion;
  // The format must stay the one PJL_WriteJobHeader uses: a wider number would run into the line
  // end, a narrower one would leave old digits behind.
  WCHAR value[8] = {};
  wsprintfW(value, TEXT("%5d"), static_cast<INT>(wValue));
  return HeaderPatchAt(PjlWideText(kSide2Command) + value, dwOffset, pHeader, cbHeader);
}
