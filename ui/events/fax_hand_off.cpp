// The PC-fax hand-off of a fax job: the outside PC-fax library asks the user
// for the recipients and answers with ANSI text lines. The first two lines
// may stay with the job record; the whole answer goes into a temporary file
// that the job header reads (and deletes), named in setting 1799.
#include <cstring>

#include "event_settings.h"
#include "events/document_events.h"
#include "events/event_record.h"
#include "fax/fax_list.h"
#include "pjl/pjl_fax_file.h"
#include "utilities.h"

namespace {

constexpr WORD kSetFaxKit = 4125;          // the fax kit is installed
constexpr WORD kSetFaxMode = 4113;         // set: the library runs in mode 2
constexpr WORD kSetOneTimeFile = 375;      // text: a ready answer file
constexpr WORD kSetKeepAnswerLines = 8201;  // set: the first two lines stay with the record
constexpr WORD kSetAnswerFile = 1799;      // text: the answer file of the job header
constexpr INT kFaxJobType = 5;
// The PC-fax library is the phone book's library: the same model string.
constexpr WORD kModelFaxLibrary = FAXL_MODEL_PHONE_BOOK_LIBRARY;
constexpr WCHAR kAnswerFilePrefix[] = TEXT("ZQF");
constexpr INT kReadyPathChars = 1024;

// "StartDocFax"(resource file, owner window, answer buffer of 9,600 bytes,
// mode): 0 when the user cancelled or the hand-off failed.
using StartDocFaxEntry = INT(WINAPI*)(HMODULE, HWND, LPSTR, INT);

INT ReadNumber(WORD wId, DocEventRecord* pRecord) {
  INT value = 0;
  return DEVM_ReadNumber(wId, pRecord->settings, pRecord->printerSettings, &value) ? value : 0;
}

// A ready answer file stands for the library's answer: it must be a
// non-empty regular file in a temporary folder, as the job header reads
// only such a file.
INT CheckOneTimeFile(LPCWSTR pszPath) {
  if (!PJL_IsTemporaryFolderPath(pszPath)) return -1;
  HANDLE file = PJL_OpenRegularFile(pszPath, GENERIC_READ, FILE_SHARE_READ, 0);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  return size != INVALID_FILE_SIZE && size > 0 ? 1 : -1;
}

// The end of the line that starts at nStart: the first line feed or NUL, or
// the end of the answer.
DWORD LineEnd(const BYTE* pAnswer, DWORD cbAnswer, DWORD nStart) {
  DWORD end = nStart;
  while (end < cbAnswer && pAnswer[end] != '\n' && pAnswer[end] != 0) ++end;
  return end;
}

// Writes the answer into a new temporary file named in setting 1799 and in
// the record. FALSE (no file left) when any step fails.
BOOL WriteAnswerFile(const BYTE* pAnswer, DocEventRecord* pRecord) {
  WCHAR path[MAX_PATH + 1] = {};
  if (!UTIL_MakeTempFileName(path, kAnswerFilePrefix)) return FALSE;
  const WCHAR* text = path;
  BOOL written = DMAC_SetValue(kSetAnswerFile, pRecord->settings, pRecord->printerSettings, DMA_TYPE_TEXT,
                               sizeof path, &text) == DMA_OK;
  if (written) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD done = 0;
    written = file != INVALID_HANDLE_VALUE && WriteFile(file, pAnswer, DOCEV_FAX_ANSWER_SIZE, &done, nullptr) &&
              done == DOCEV_FAX_ANSWER_SIZE;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  if (!written) {
    DeleteFileW(path);
    return FALSE;
  }
  lstrcpynW(pRecord->szFaxAnswerFile, path, MAX_PATH);
  return TRUE;
}

}  // namespace

void DOCEV_TakeFaxAnswerLines(BYTE* pAnswer, DWORD cbAnswer, CHAR (*pSlots)[DOCEV_FAX_ANSWER_LINE]) {
  if (pAnswer == nullptr || pSlots == nullptr) return;
  DWORD start = 0;
  for (int slot = 0; slot < 2; ++slot) {
    const DWORD end = LineEnd(pAnswer, cbAnswer, start);
    const DWORD length = end - start < DOCEV_FAX_ANSWER_LINE - 1 ? end - start : DOCEV_FAX_ANSWER_LINE - 1;
    std::memcpy(pSlots[slot], pAnswer + start, length);
    std::memset(pSlots[slot] + length, 0, DOCEV_FAX_ANSWER_LINE - length);
    // The line feed goes with its line; at a NUL the text has ended.
    start = end < cbAnswer && pAnswer[end] == '\n' ? end + 1 : end;
  }
  std::memmove(pAnswer, pAnswer + start, cbAnswer - start);
  std::memset(pAnswer + (cbAnswer - start), 0, start);
}

INT DOCEV_RunFaxLibrary(LPCWSTR pszLibrary, HWND hOwner, INT nMode, DocEventRecord* pRecord) {
  if (pRecord == nullptr) return -1;
  if (pszLibrary == nullptr || pszLibrary[0] == 0) return 1;
  // The application's window stays disabled while the library may ask.
  if (hOwner != nullptr) EnableWindow(hOwner, FALSE);
  INT result = 1;
  HMODULE library = LoadLibraryW(pszLibrary);
  auto entry = library != nullptr ? reinterpret_cast<StartDocFaxEntry>(reinterpret_cast<void (*)()>(
                                        GetProcAddress(library, "StartDocFax")))
                                  : nullptr;
  BYTE* answer = nullptr;
  if (entry != nullptr) {
    answer = static_cast<BYTE*>(GlobalAlloc(GPTR, DOCEV_FAX_ANSWER_SIZE));
    result = answer != nullptr && entry(UTIL_ResourceModule(), hOwner, reinterpret_cast<LPSTR>(answer), nMode) != 0
                 ? 1
                 : -1;
  }
  if (library != nullptr) FreeLibrary(library);
  if (hOwner != nullptr) EnableWindow(hOwner, TRUE);
  if (entry != nullptr && result == 1) {
    if (ReadNumber(kSetKeepAnswerLines, pRecord) != 0)
      DOCEV_TakeFaxAnswerLines(answer, DOCEV_FAX_ANSWER_SIZE, pRecord->faxAnswer);
    if (!WriteAnswerFile(answer, pRecord)) result = -1;
  }
  if (answer != nullptr) GlobalFree(answer);
  return result;
}

INT DOCEV_RunFaxHandOff(HDC hdc, HANDLE hPrinter, ModelContext* pContext) {
  (void)pContext;
  if (hdc == nullptr) return -1;
  DocEventRecord* record = DOCEV_FindRecord(hPrinter);
  if (record == nullptr) return 1;
  if ((ReadNumber(DOCEV_SET_JOB_TYPE, record) & 0xFF) != kFaxJobType || ReadNumber(kSetFaxKit, record) == 0) return 1;

  WCHAR folder[FAXL_SHARED_PATH_CHARS];
  WCHAR keyPath[FAXL_SHARED_PATH_CHARS];
  if (!FAXL_PublishSharedFolder(folder, keyPath)) return -1;

  // Read whole, so a long path is refused as it stands, never cut to another.
  WCHAR ready[kReadyPathChars];
  if (DOCEV_ReadText(kSetOneTimeFile, record->settings, record->printerSettings, ready, kReadyPathChars) &&
      ready[0] != 0)
    return CheckOneTimeFile(ready);
  const INT mode = ReadNumber(kSetFaxMode, record) != 0 ? 2 : 0;
  LPWSTR library = UTIL_BuildDriverPlainFilePath(hPrinter, kModelFaxLibrary);
  const INT result = DOCEV_RunFaxLibrary(library, GetActiveWindow(), mode, record);
  UTIL_FreeIfSet(library);
  return result;
}

void DOCEV_RemoveFaxAnswerFile(DocEventRecord* pRecord) {
  if (pRecord == nullptr || pRecord->szFaxAnswerFile[0] == 0) return;
  // Only a file of this driver's own making is deleted.
  if (PJL_IsDriverTempPath(pRecord->szFaxAnswerFile, kAnswerFilePrefix) &&
      PJL_IsRegularFile(pRecord->szFaxAnswerFile))
    DeleteFileW(pRecord->szFaxAnswerFile);
  pRecord->szFaxAnswerFile[0] = 0;
}
