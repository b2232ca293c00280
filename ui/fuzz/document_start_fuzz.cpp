// The document start's outside inputs: the PC-fax library's answer and the
// application's document name. A fake "StartDocFax" fills its whole
// 9,600-byte buffer (no NUL or line feed unless the input has them, lines of
// any length); the two kept lines must end within their 32-byte slots, the
// answer file must hold 9,600 bytes, and the buffer lies in a block of
// exactly its size, so any read past it stops the run (ASan). The document
// name, of any length, lies in a block of exactly its characters and a
// terminator; the record and the annotation keep at most 260 of them.
//
// Input: a flags byte (bit 0: setting 8201 keeps the first two lines), a u16
// (little-endian) count of name characters taken from the end of the input,
// then the answer's bytes, repeated to fill the buffer.
#include <windows.h>

#include <platform/testing.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devmode/devmode_internal.h"
#include "escape_protocol.h"
#include "event_settings.h"
#include "events/document_events.h"
#include "events/event_record.h"
#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

constexpr WCHAR kPrinter[] = TEXT("Fuzz Printer");
constexpr WCHAR kFaxLibrary[] = TEXT("C:\\Drivers\\fzpcfax.dll");
constexpr WORD kSetKeepAnswerLines = 8201;
constexpr WORD kSetAnswerFile = 1799;
constexpr WORD kSetDocumentNameField = 1298;

struct World {
  HANDLE printer = nullptr;
  DocEventRecord* record = nullptr;
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);     // the renderer's
  std::vector<BYTE> printerSettings = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

std::vector<BYTE> g_answer;  // what the fake library writes

INT WINAPI FuzzStartDocFax(HMODULE, HWND, LPSTR answer, INT) {
  std::memcpy(answer, g_answer.data(), DOCEV_FAX_ANSWER_SIZE);
  return 1;
}

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    // The resource file beside the driver, as the prompt and the annotation
    // read it.
    FUZZ_OpenDriverWorld(u"kestuistartfuzz.dll", KEST_MODEL_DIR, true);
    DOCEV_InitRecordList();
    pt::ConfigureSpooler(pt::OnePrinterWorld(kPrinter, TEXT("Fuzz Driver"), TEXT("L:\\ZQM5530P.DDD")));
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &w->printer, nullptr) || !DOCEV_CreateRecord(w->printer))
      std::abort();
    w->record = DOCEV_FindRecord(w->printer);
    ModelContext* context = DDD_OpenModelContext(w->printer);
    if (w->record == nullptr || context == nullptr ||
        ITEM_BuildDefaults(context, w->settings.data(), w->printerSettings.data(), kPrinter) != 1 ||
        !DEVM_WriteNumber(kSetDocumentNameField, w->settings.data(), nullptr, 1))
      std::abort();
    DDD_CloseModelContext(context);
    pt::FakeModule fax;
    fax.exports["StartDocFax"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FuzzStartDocFax));
    pt::RegisterFakeModule(reinterpret_cast<const char16_t*>(kFaxLibrary), fax);
    g_answer.resize(DOCEV_FAX_ANSWER_SIZE);
    return w;
  }();
  return *world;
}

// The renderer's side of the start: its settings, and 1 for every escape.
int Renderer(const World& w, int code, BYTE* output, int outputSize) {
  if (code == DRVESC_GET_SETTINGS) {
    if (output == nullptr || outputSize != static_cast<int>(w.settings.size())) std::abort();
    std::memcpy(output, w.settings.data(), w.settings.size());
  } else if (output != nullptr) {
    std::memset(output, 0, static_cast<std::size_t>(outputSize));
  }
  return 1;
}

// The first line of an answer from nStart, as the slots keep it.
std::string Line(const std::vector<BYTE>& answer, std::size_t* start) {
  std::size_t end = *start;
  while (end < answer.size() && answer[end] != '\n' && answer[end] != 0) ++end;
  std::string line(answer.begin() + static_cast<std::ptrdiff_t>(*start),
                   answer.begin() + static_cast<std::ptrdiff_t>(std::min(end, *start + 31)));
  *start = end < answer.size() && answer[end] == '\n' ? end + 1 : end;
  return line;
}

void CheckSlot(const CHAR* slot, const std::string& expected) {
  const void* nul = std::memchr(slot, 0, DOCEV_FAX_ANSWER_LINE);
  if (nul == nullptr || std::string(slot) != expected) std::abort();
}

void FuzzAnswer(World& w, bool keepLines, const uint8_t* data, size_t size) {
  for (std::size_t i = 0; i < DOCEV_FAX_ANSWER_SIZE; ++i) g_answer[i] = size > 0 ? data[i % size] : 0;
  std::memcpy(w.record->settings, w.settings.data(), DMA_SETTINGS_BUFFER_SIZE);
  std::memcpy(w.record->printerSettings, w.printerSettings.data(), DMA_PRINTER_SETTINGS_SIZE);
  if (!DEVM_WriteNumber(kSetKeepAnswerLines, w.record->settings, w.record->printerSettings, keepLines ? 1 : 0))
    std::abort();
  std::memset(w.record->faxAnswer, 0x55, sizeof w.record->faxAnswer);
  if (DOCEV_RunFaxLibrary(kFaxLibrary, nullptr, 0, w.record) != 1) std::abort();

  std::size_t start = 0;
  if (keepLines) {
    CheckSlot(w.record->faxAnswer[0], Line(g_answer, &start));
    CheckSlot(w.record->faxAnswer[1], Line(g_answer, &start));
  }
  WCHAR path[MAX_PATH + 1] = {};
  if (!DOCEV_ReadText(kSetAnswerFile, w.record->settings, w.record->printerSettings, path, MAX_PATH + 1) ||
      lstrcmpW(path, w.record->szFaxAnswerFile) != 0)
    std::abort();
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::abort();
  std::vector<BYTE> kept(DOCEV_FAX_ANSWER_SIZE + 1);
  DWORD read = 0;
  ReadFile(file, kept.data(), static_cast<DWORD>(kept.size()), &read, nullptr);
  CloseHandle(file);
  // The file holds the answer without the lines the record kept.
  if (read != DOCEV_FAX_ANSWER_SIZE ||
      !std::equal(g_answer.begin() + static_cast<std::ptrdiff_t>(start), g_answer.end(), kept.begin()) ||
      !std::all_of(kept.begin() + static_cast<std::ptrdiff_t>(DOCEV_FAX_ANSWER_SIZE - start),
                   kept.begin() + DOCEV_FAX_ANSWER_SIZE, [](BYTE b) { return b == 0; }))
    std::abort();
  DOCEV_RemoveFaxAnswerFile(w.record);
  if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) std::abort();
}

void FuzzDocumentName(World& w, const uint8_t* data, std::size_t chars) {
  auto* name = static_cast<WCHAR*>(std::malloc((chars + 1) * sizeof(WCHAR)));
  std::memcpy(name, data, chars * sizeof(WCHAR));
  name[chars] = 0;
  const std::size_t length = static_cast<std::size_t>(lstrlenW(name));
  DOCINFOW info{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
  const DOCINFOW* input = &info;
  HDC dc = pt::CreateRecordingDC([&w](int code, const std::vector<BYTE>&, BYTE* output, int outputSize) {
    return Renderer(w, code, output, outputSize);
  });
  if (DOCEV_StartDocPre(w.printer, dc, &input) != 1) std::abort();
  pt::FinishRecordingDC(dc);
  const std::size_t kept = std::min<std::size_t>(length, 260);
  if (static_cast<std::size_t>(lstrlenW(w.record->szDocumentName)) != kept ||
      std::memcmp(w.record->szDocumentName, name, kept * sizeof(WCHAR)) != 0 ||
      lstrcmpW(w.record->jobDetails.szDocumentName, w.record->szDocumentName) != 0 ||
      lstrcmpW(w.record->annotation.documentName, w.record->szDocumentName) != 0)
    std::abort();
  std::free(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  World& w = TheWorld();
  const bool keepLines = (data[0] & 1) != 0;
  const std::size_t nameChars = std::min<std::size_t>(data[1] | (data[2] << 8), (size - 3) / sizeof(WCHAR));
  const std::size_t nameBytes = nameChars * sizeof(WCHAR);
  FuzzAnswer(w, keepLines, data + 3, size - 3 - nameBytes);
  FuzzDocumentName(w, data + size - nameBytes, nameChars);
  return 0;
}
