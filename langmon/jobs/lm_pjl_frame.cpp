// The monitor's own PJL framing: the job header before the job, the trailer
// after it, and the reading of the driver's header lines in the first buffer
// (job-control identifier and language). Job data is outside input and has
// no terminator: every look stays within the buffer.
#include <cstdio>
#include <cstring>

#include "jobs/lm_jobs.h"

namespace {

constexpr const char* kStatusLines[] = {"@PJL USTATUS DEVICE=ON\r\n", "@PJL USTATUS JOB=ON\r\n",
                                        "@PJL USTATUS PAGE=ON\r\n", "@PJL INFO STATUS\r\n"};
constexpr char kJobIdPrefix[] = "@PJL SET JOBATTR=\"@JCID=";  // 24 bytes
constexpr DWORD kJobIdPrefixLength = 24;
constexpr DWORD kJobIdMarkOffset = 18;  // where "@JCID=" begins in the line
constexpr DWORD kJobIdMarkLength = 6;
constexpr char kEnterPrefix[] = "@PJL ENTER";  // 10 bytes
constexpr DWORD kEnterPrefixLength = 10;
constexpr char kEnterLanguage[] = "@PJL ENTER LANGUAGE=";
constexpr DWORD kEnterLanguageLength = 20;
constexpr char kPostScriptMagic[] = "%!PS-Adobe";
constexpr DWORD kPostScriptMagicLength = 10;

// Appends text to a bounded buffer; a text that does not fit is cut (the
// callers size their buffers for the longest text they build).
class PjlText {
 public:
  PjlText(char* out, DWORD capacity) : out_(out), capacity_(capacity) {
    if (capacity_ > 0) out_[0] = 0;
  }
  void Add(const char* text, DWORD length) {
    for (DWORD i = 0; i < length && used_ + 1 < capacity_; ++i) out_[used_++] = text[i];
    if (capacity_ > 0) out_[used_] = 0;
  }
  void Add(const char* text) { Add(text, static_cast<DWORD>(std::strlen(text))); }
  DWORD Length() const { return used_; }

 private:
  char* out_;
  DWORD capacity_;
  DWORD used_ = 0;
};

void AddName(PjlText& out, const char* identifier) {
  out.Add(" NAME=\"");
  out.Add(identifier, static_cast<DWORD>(strnlen(identifier, LM_ID_CHARS)));
  out.Add("\"");
}

BOOL StartsWith(const BYTE* at, DWORD left, const char* prefix, DWORD length) {
  return left >= length && std::memcmp(at, prefix, length) == 0;
}

void CopyIdentifier(char* to, const char* from) {
  const size_t n = strnlen(from, LM_ID_CHARS);
  std::memcpy(to, from, n);
  to[n] = 0;
}

// "@PJL SET JOBATTR="@JCID=...": the driver's identifier, or, when it is
// empty, the six characters "@JCID=" blanked in the job data.
void OnJobControlIdLine(PortRecord* record, LPBYTE line, DWORD left) {
  const BYTE* value = line + kJobIdPrefixLength;
  const DWORD valueLeft = left - kJobIdPrefixLength;
  if (valueLeft > 0 && value[0] == '"') {
    std::memset(line + kJobIdMarkOffset, ' ', kJobIdMarkLength);
    return;
  }
  DWORD n = 0;
  while (n < valueLeft && value[n] != '"' && value[n] != '\r' && value[n] != '\n') ++n;
  // Without its closing quote in this buffer the value is not taken.
  if (n == valueLeft || value[n] != '"') return;
  const DWORD kept = n > LM_ID_CHARS ? LM_ID_CHARS : n;
  std::memcpy(record->jobControlId, value, kept);
  record->jobControlId[kept] = 0;
  record->driverIdPresent = 1;
}

// "@PJL ENTER LANGUAGE=...": the job's language, and the identifier becomes
// the job's name.
void OnEnterLanguageLine(PortRecord* record, const BYTE* line, DWORD left) {
  record->languageSeen = 1;
  if (left > kEnterLanguageLength && std::memcmp(line, kEnterLanguage, kEnterLanguageLength) == 0) {
    const BYTE* language = line + kEnterLanguageLength;
    const DWORD languageLeft = left - kEnterLanguageLength;
    if (StartsWith(language, languageLeft, "POSTSCRIPT", 10)) {
      record->jobLanguage = LM_LANG_POSTSCRIPT;
      record->postScriptJob = 1;
    } else if (StartsWith(language, languageLeft, "PCLXL", 5)) {
      record->jobLanguage = LM_LANG_PCLXL;
      record->postScriptJob = 0;
    }
  }
  CopyIdentifier(record->jobName, record->jobControlId);
}

}  // namespace

DWORD LM_BuildJobHeader(char* out, DWORD capacity, const HeaderOptions* options, const PortRecord* record) {
  PjlText text(out, capacity);
  if (!options->statusLines && !options->jobLine) return 0;
  text.Add(LM_UEL, LM_UEL_LENGTH);
  if (options->statusLines) {
    for (const char* line : kStatusLines) text.Add(line);
  }
  if (options->jobLine) {
    if (record->kind & LM_KIND_TCPIP) {
      text.Add("@PJL SET JOBATTR=\"@JCID=");
      text.Add(options->identifier, static_cast<DWORD>(strnlen(options->identifier, LM_ID_CHARS)));
      text.Add("\"\r\n");
    } else {
      text.Add("@PJL JOB");
      if (options->nameFlag) AddName(text, options->identifier);
      text.Add("\r\n");
    }
  }
  return text.Length();
}

DWORD LM_BuildJobTrailer(char* out, DWORD capacity, const HeaderOptions* options, const PortRecord* record) {
  PjlText text(out, capacity);
  if (!options->jobLine) return 0;
  if (record->postScriptEndMark) {
    text.Add("\x04", 1);
    text.Add(LM_UEL, LM_UEL_LENGTH);
  }
  text.Add("@PJL EOJ");
  if (options->nameFlag && (record->kind & LM_KIND_BIDI)) AddName(text, options->identifier);
  text.Add("\r\n");
  text.Add(LM_UEL, LM_UEL_LENGTH);
  return text.Length();
}

void LM_SniffJobStream(PortRecord* record, LPBYTE buffer, DWORD length) {
  record->driverIdPresent = 0;
  if (record->jobLanguage == LM_LANG_POSTSCRIPT || record->jobLanguage == LM_LANG_PCLXL) return;
  if (buffer == nullptr) length = 0;
  if (StartsWith(buffer, length, LM_UEL, LM_UEL_LENGTH)) {
    record->beganWithUel = 1;
    record->languageSeen = 0;
    DWORD pos = LM_UEL_LENGTH;
    while (pos < length) {
      LPBYTE line = buffer + pos;
      const DWORD left = length - pos;
      DWORD end = 0;
      while (end < left && line[end] != '\n') ++end;
      if (StartsWith(line, left, kJobIdPrefix, kJobIdPrefixLength)) {
        OnJobControlIdLine(record, line, end < left ? end + 1 : left);
      } else if (StartsWith(line, left, kEnterPrefix, kEnterPrefixLength)) {
        OnEnterLanguageLine(record, line, end < left ? end + 1 : left);
        break;
      }
      pos += end + 1;
    }
    if (record->jobLanguage == LM_LANG_UNKNOWN) record->jobLanguage = LM_LANG_OTHER;
    return;
  }
  if (StartsWith(buffer, length, kPostScriptMagic, kPostScriptMagicLength)) {
    record->jobLanguage = LM_LANG_POSTSCRIPT;
    record->postScriptJob = 1;
    CopyIdentifier(record->jobName, record->jobControlId);
    return;
  }
  record->jobLanguage = LM_LANG_OTHER;
}
