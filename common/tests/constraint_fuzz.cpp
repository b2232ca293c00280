// libFuzzer target: checks of settings over a model database of any bytes,
// with stored and proposed values taken from the input. Every check answers
// one of its statuses, reads stay inside what they were given (run under
// ASan), and an unreadable constraint record ends a walk with 1.
//
// Input: a control block of kFuzzControlBytes, then the database. The control
// block gives the mode, the flag, the proposed values and the stored value of
// every setting (16 u16 words chosen by identifier, taken modulo 512); a stored
// word of 0xFFFF reads as a setting outside every range, 0xFFF0-0xFFFE as a
// failed read. Each check that fired forward records also has its question,
// code-5 and notice texts built, in the unit mode flags 8 and 16 choose; a
// text comes back exactly when a builder answers TRUE.
#include <platform/testing.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "constraints/conflict_messages.h"
#include "constraints/constraint_engine.h"
#include "dm_client.h"
#include "module_paths.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

constexpr std::size_t kFuzzControlBytes = 40;
constexpr std::size_t kFuzzStoredWords = 16;
constexpr WORD kFuzzMaxFeatures = 48;
// Stored values are small: paper and source codes, options, flags.
constexpr WORD kFuzzStoredRange = 512;

// The control block of the input being run.
struct FuzzControl {
  BYTE mode;
  BYTE flags;  // 1 flag of the check, 2 propose values, 4 filter on the first setting
  WORD proposed[2];
  WORD stored[kFuzzStoredWords];
  BYTE text;  // 0 the stored texts are empty
};
FuzzControl g_control;

WORD FuzzTypeOf(WORD wId) {
  switch (wId) {
    case 297:
    case 298:
    case 299:
    case 1857:
      return DMA_TYPE_TEXT;
    case 8:
    case 13:
    case 16:
    case 1863:
    case 1864:
      return DMA_TYPE_SHORT;
    default:
      if (SETID_IsFlagRangeId(wId) || wId == 5186) return DMA_TYPE_FLAG;
      return DMA_TYPE_WORD;
  }
}

// A settings block with one wide text at its start.
WCHAR g_fuzzSettings[DMA_SETTINGS_BUFFER_SIZE / sizeof(WCHAR)];
BYTE g_fuzzPrinterSettings[DMA_PRINTER_SETTINGS_SIZE];

WORD WINAPI FuzzGetStored(WORD wId, LPVOID, LPVOID, WORD* pwType, DWORD* pdwSize, ULONG_PTR* pValue,
                          WORD* pwBlock) {
  const WORD word = g_control.stored[(wId * 7u) % kFuzzStoredWords];
  if (word == 0xFFFF) return DMA_ERR_NO_RANGE;
  if (word >= 0xFFF0) return DMA_ERR_FAILED;
  *pwType = FuzzTypeOf(wId);
  *pwBlock = DMA_BLOCK_DEVMODE;
  if (*pwType == DMA_TYPE_TEXT) {
    *pdwSize = sizeof(ULONG_PTR);
    *pValue = 0;  // the text at the block's start
    return DMA_OK;
  }
  *pdwSize = SETID_TypeWidth(*pwType);
  *pValue = word % kFuzzStoredRange;
  return DMA_OK;
}

WORD WINAPI FuzzSetStored(WORD, LPVOID, LPVOID, WORD, INT, LPCVOID) {
  return DMA_OK;
}

// The templates the message builders fill, in a module of strings.
HMODULE g_fuzzTexts = nullptr;

HMODULE FuzzTexts() {
  pt::FakeModule texts;
  texts.strings[CNF_IDS_SETTING_LINE] = u"%s: %s";
  texts.strings[CNF_IDS_SIZE_MM] = u"%s x %s mm";
  texts.strings[CNF_IDS_SIZE_INCH] = u"%s x %s in";
  texts.strings[CNF_IDS_RANGE_MM] = u"%s - %s x %s - %s";
  texts.strings[CNF_IDS_QUESTION_VALUE] = u"%1s %2s\n%3s\n%4s";
  texts.strings[CNF_IDS_QUESTION_NO_VALUE] = u"%1s\n%2s\n%3s";
  texts.strings[CNF_IDS_QUESTION_1333] = u"%1s\n%2s";
  texts.strings[CNF_IDS_STORED_VALUE] = u"%1s %2s %3s\n%4s";
  texts.strings[CNF_IDS_NOTICE] = u"%1s";
  for (UINT id : {CNF_IDS_WATERMARK_NAME, CNF_IDS_OUTPUT_SUFFIX, CNF_IDS_EMPTY_TEXT, CNF_IDS_SEPARATION_NAME,
                  CNF_IDS_SEPARATION_ON, CNF_IDS_SEPARATION_OFF, CNF_IDS_MATCHING_NAME})
    texts.strings[id] = u"T";
  pt::RegisterFakeModule(u"kestcnftexts.dll", texts);
  return LoadLibraryW(TEXT("kestcnftexts.dll"));
}

// The texts of a check that fired forward records.
void FuzzMessages(const ConflictContext* pContext, const ConflictResult* pResult, const ChangedSetting* pChanged) {
  const ChoiceUnitMode units{(g_control.flags & 8) != 0 ? 1u : 0u, (g_control.flags & 16) != 0 ? 1u : 0u};
  const ConflictSubject subject{pChanged, nullptr, nullptr};
  LPWSTR texts[3] = {};
  const BOOL made[3] = {
      CNF_BuildConflictMessage(g_fuzzTexts, pContext, pResult, 3, &subject, nullptr, nullptr, &units, 0, &texts[0]),
      CNF_BuildCode5Message(g_fuzzTexts, pContext, pResult, &subject, &units, 0, &texts[1]),
      CNF_BuildNoticeMessage(g_fuzzTexts, pContext, pResult, &units, 0, &texts[2])};
  for (int i = 0; i < 3; ++i) {
    if (made[i] != (texts[i] != nullptr)) std::abort();
    if (texts[i] != nullptr) GlobalFree(texts[i]);
  }
}

// A printer whose driver's data file is the input, and the fake data manager.
HANDLE FuzzWorld() {
  pt::ConfigureSpooler(
      pt::OnePrinterWorld(TEXT("Constraint Fuzz"), TEXT("Constraint Fuzz Driver"), TEXT("C:\\CNFFUZZ.DDD")));
  pt::FakeModule dataManager;
  dataManager.exports["dma_GetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FuzzGetStored));
  dataManager.exports["dma_SetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FuzzSetStored));
  pt::RegisterFakeModule(u"kestdmcnf.dll", dataManager);
  pt::FakeModule driverModule;
  driverModule.strings[DMAC_IDS_DATA_MANAGER] = u"kestdmcnf.dll";
  pt::RegisterFakeModule(u"kestcnfdrv.dll", driverModule);
  HMODULE module = LoadLibraryW(TEXT("kestcnfdrv.dll"));
  UTIL_InitModulePaths(module, nullptr);
  DMAC_LoadDataManager(module);
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(TEXT("Constraint Fuzz")), &handle, &access)) std::abort();
  return handle;
}

// One check; any answer outside the check's statuses is a fault.
void FuzzCheck(HANDLE hPrinter, ModelContext* pModel, WORD wId, BOOL fPropose, ConflictResult* pResult) {
  LPCWSTR text = g_fuzzSettings;
  DWORD number = g_control.proposed[wId & 1];
  const WORD type = FuzzTypeOf(wId);
  LPCVOID value = nullptr;
  if (fPropose) value = type == DMA_TYPE_TEXT ? static_cast<LPCVOID>(&text) : &number;
  const WORD filter[] = {wId, 0};
  WORD* out = nullptr;
  const WORD answer = CNF_CheckSetting(g_control.mode, hPrinter, pModel, g_fuzzSettings, g_fuzzPrinterSettings,
                                       (g_control.flags & 4) != 0 ? filter : nullptr, wId, type, value, pResult,
                                       &out, g_control.flags & 1);
  if (answer > 2) std::abort();
  if (out != nullptr) {
    if (answer != 0) std::abort();  // no list comes with a failure
    GlobalFree(out);
  }
  if (answer == 0 && pResult->wForwardCount != 0) {
    const ConflictContext context{pModel, g_fuzzSettings, g_fuzzPrinterSettings};
    const ChangedSetting changed{wId, type, value};
    FuzzMessages(&context, pResult, &changed);
    const WORD applied = CNF_CheckRecordList(TRUE, &context, nullptr, nullptr, pResult->wForwardCount,
                                             pResult->pwForward);
    if (applied != 1 && applied != CNF_NOTHING_CHANGED && applied != CNF_SOMETHING_CHANGED) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = pt::LinuxPathOf(TEXT("C:\\CNFFUZZ.DDD"));
  static const HANDLE printer = FuzzWorld();
  if (g_fuzzTexts == nullptr) g_fuzzTexts = FuzzTexts();
  if (size < kFuzzControlBytes) return 0;
  g_control = FuzzControl{};
  g_control.mode = data[0] % 5;
  g_control.flags = data[1];
  std::memcpy(g_control.proposed, data + 2, sizeof(g_control.proposed));
  std::memcpy(g_control.stored, data + 6, sizeof(g_control.stored));
  g_control.text = data[38];
  std::memset(g_fuzzSettings, 0, sizeof(g_fuzzSettings));
  if (g_control.text != 0) lstrcpyW(g_fuzzSettings, TEXT("Fuzz"));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + kFuzzControlBytes),
              static_cast<std::streamsize>(size - kFuzzControlBytes));
  }
  ModelContext* model = DDD_OpenModelContextFromPath(TEXT("C:\\CNFFUZZ.DDD"));
  if (model == nullptr) return 0;
  ConflictResult* result = CNF_CreateConflictResult();
  const BOOL propose = (g_control.flags & 2) != 0;
  // The settings of the built-in rules and the paper checks, then every
  // feature the database describes.
  for (WORD id : {8, 13, 16, 262, 265, 293, 297, 298, 321, 1284, 1286, 1333, 5138, 5163, 5186, 0x9001, 0x9002,
                  0x9003}) {
    FuzzCheck(printer, model, id, propose, result);
  }
  for (WORD type : {DDD_REC_PRINTER_FEATURE, DDD_REC_DOCUMENT_FEATURE}) {
    const WORD count = DDD_GetRecordCount(model->main, type);
    for (WORD position = 1; position <= count && position <= kFuzzMaxFeatures; ++position) {
      ModelRecord* feature = nullptr;
      if (DDD_ReadRecordByIndex(FALSE, model->main, model->companion, type, position, &feature) != DDD_OK) continue;
      const WORD id = feature->wId;
      DDD_ReleaseRecord(feature);
      FuzzCheck(printer, model, id, propose, result);
      FuzzCheck(printer, model, id, !propose, result);
    }
  }
  const WORD rangeIds[] = {1, 4, 7, 264, g_control.proposed[0]};
  for (WORD id : rangeIds) {
    WORD limits[4];
    CNF_GetRangeLimits(model, DDD_REC_RANGE, id, &limits[0], &limits[1], &limits[2], &limits[3]);
    const ConflictContext context{model, g_fuzzSettings, g_fuzzPrinterSettings};
    CNF_GetPaperSize(&context, id, &limits[0], &limits[1]);
  }
  CNF_FreeConflictResult(result);
  DDD_CloseModelContext(model);
  return 0;
}
