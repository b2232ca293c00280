// The document settings without a sheet: the size query, the merge of the
// caller's device mode, how much of the result the caller's buffer takes,
// and the trace dumps; through DrvDocumentProperties and
// DrvAdvancedDocumentProperties too.
#include <gtest/gtest.h>

#include <cstring>

#include "dm_client.h"
#include "property_sheets_env.h"
#include "setting_names.h"

namespace ui_entry_test {
namespace {

constexpr WORD kCopies = SETID_COPIES;

// Builds device modes from the printer's defaults and passes them to the merge. The tests fill the
// output with 0xCC beforehand, so that the bytes a call left alone can be counted.
class NoUiMerge : public PropertySheetsEnv {
 protected:
  // The printer settings block that the DMAC calls take beside the device mode; it starts as
  // zeros.
  std::vector<BYTE> scratch = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);

  // The printer's own device mode (1,568 bytes) with some settings changed.
  std::vector<BYTE> OwnDevMode(std::initializer_list<std::pair<WORD, INT>> values) {
    // A sheet created without an input device mode supplies the defaults. They are copied out
    // before the sheet is freed, because pSettings is read through it.
    SheetData* base = UIDRV_CreateSheet(handle, nullptr, 0);
    EXPECT_NE(base, nullptr);
    std::vector<BYTE> mode(DMA_SETTINGS_BUFFER_SIZE, 0);
    // On failure the caller still gets a zeroed buffer, so the test goes on with the failure
    // recorded.
    if (base == nullptr) return mode;
    std::memcpy(mode.data(), base->current.pSettings, DMA_DEVMODE_SIZE);
    UIDRV_FreeSheet(base);
    for (auto [id, value] : values) {
      WORD type = 0;
      INT size = 0;
      ULONG_PTR current = 0;
      // The read is there for the setting's type and size, which the write below needs; the
      // current value is not used.
      EXPECT_EQ(DMAC_GetValue(id, mode.data(), scratch.data(), &type, &size, &current), DMA_OK) << id;
      EXPECT_EQ(DMAC_SetValue(id, mode.data(), scratch.data(), type, size, &value), DMA_OK) << id;
    }
    // The settings are edited in the full settings buffer, then the result is cut to the 1,568
    // bytes of a device mode.
    mode.resize(DMA_DEVMODE_SIZE);
    // Marks dmCopies as a field that the device mode sets.
    reinterpret_cast<DEVMODEW*>(mode.data())->dmFields |= DM_COPIES;
    return mode;
  }

  // The public part alone: dmDriverExtra 0.
  std::vector<BYTE> PublicDevMode(SHORT copies) {
    std::vector<BYTE> mode = OwnDevMode({{kCopies, copies}});
    mode.resize(sizeof(DEVMODEW));
    auto* dm = reinterpret_cast<DEVMODEW*>(mode.data());
    // Must go with the resize above: the old value would still announce 1568 - 220 = 1,348 private
    // bytes behind a vector that now ends at 220.
    dm->dmDriverExtra = 0;
    return mode;
  }

  INT Copies(const BYTE* mode) { return reinterpret_cast<const DEVMODEW*>(mode)->dmCopies; }
};

TEST_F(NoUiMerge, TheMergeAsATable) {
  const std::vector<BYTE> own = OwnDevMode({{kCopies, 5}});
  const std::vector<BYTE> bare = PublicDevMode(3);
  const INT defaultCopies = Copies(OwnDevMode({}).data());
  // The default has to differ from 5 and 3, or a row could not tell a merged copy count from the
  // printer's own.
  ASSERT_NE(defaultCopies, 5);
  ASSERT_NE(defaultCopies, 3);
  struct Case {
    const char* name;
    DWORD fMode;
    const std::vector<BYTE>* input;
    bool output;
    LONG answer;
    // Zero means the whole output must stay as it was filled, and copies is then not compared.
    DWORD written;  // bytes of the output written
    INT copies;
  };
  // The input counts only with DM_IN_BUFFER: the user default row passes a device mode with 5
  // copies but not the flag, and gets the default count. With flags 0 or without an output the
  // answer is the size, 1568; with DM_IN_BUFFER alone it is 1 and nothing is written. An input
  // without private data gets 220 bytes back.
  const Case cases[] = {
      {"size query", 0, nullptr, true, 1568, 0, 0},
      {"no output", DM_COPY, &own, false, 1568, 0, 0},
      {"no copy or update", DM_IN_BUFFER, &own, true, 1, 0, 0},
      {"own device mode merged", DM_COPY | DM_IN_BUFFER, &own, true, 1, 1568, 5},
      {"update", DM_UPDATE | DM_IN_BUFFER, &own, true, 1, 1568, 5},
      {"user default: no merge", DM_COPY | DM_USER_DEFAULT, &own, true, 1, 1568, defaultCopies},
      {"no input: the printer's", DM_COPY, nullptr, true, 1, 1568, defaultCopies},
      {"public part only", DM_COPY | DM_IN_BUFFER, &bare, true, 1, 220, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(output.begin(), output.end(), 0xCC);
    // Each row works on its own copy, so a call that changed its input could not affect the rows
    // after it.
    std::vector<BYTE> input = c.input != nullptr ? *c.input : std::vector<BYTE>();
    DOCUMENTPROPERTYHEADER header =
        DocumentHeader(c.fMode, input.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(input.data()));
    if (!c.output) header.pdmOut = nullptr;
    const SheetCounters before = SheetCounters::Now();
    EXPECT_EQ(UIDRV_DocumentPropertiesNoUI(&header), c.answer);
    // The size is reported in each row, also where only 220 bytes or none are written.
    EXPECT_EQ(header.cbOut, 1568u);
    // Equal counters show that the merge released the sheets it made.
    EXPECT_EQ(SheetCounters::Now(), before);
    const auto untouched = static_cast<std::size_t>(std::count(output.begin(), output.end(), 0xCC));
    if (c.written == 0) {
      EXPECT_EQ(untouched, output.size());
      continue;
    }
    // Only the part behind the written bytes is counted, since the device mode itself might
    // contain 0xCC. For the public part that is 1568 - 220 = 1,348 untouched bytes.
    EXPECT_EQ(std::count(output.begin() + c.written, output.end(), 0xCC), static_cast<std::ptrdiff_t>(1568 - c.written));
    const auto* dm = reinterpret_cast<const DEVMODEW*>(output.data());
    EXPECT_EQ(dm->dmSize, sizeof(DEVMODEW));
    // dmDriverExtra must agree with what was written: 1,348 for the whole device mode, 0 when only
    // the public part went out.
    EXPECT_EQ(dm->dmDriverExtra, c.written == 1568 ? 1568 - sizeof(DEVMODEW) : 0u);
    EXPECT_EQ(Copies(output.data()), c.copies);
  }
}

// Setting 1341 says the output is a global block of its own size: a block
// below 1,568 bytes takes the public part only, even where the memory behind
// it could be written. Without 1341, or for memory that is no global block,
// the block's size is never asked.
TEST_F(NoUiMerge, AGlobalOutputBlockTakesWhatFits) {
  const std::vector<BYTE> marked = OwnDevMode({{kCopies, 4}, {UIDRV_SET_GLOBAL_OUTPUT, 1}});
  const std::vector<BYTE> plain = OwnDevMode({{kCopies, 4}});
  struct Case {
    const char* name;
    const std::vector<BYTE>* input;
    SIZE_T block;  // a global block of this size; 0: memory of 1,568 bytes that is no global block
    bool writable;
    DWORD written;
  };
  // The first three rows differ in block size and in the mark, and the size decides: 2,000 bytes
  // take everything, 1,000 take 220 whether marked or not. The last two rows are marked bad and
  // still receive 1,568 bytes.
  const Case cases[] = {
      {"large enough", &marked, 2000, true, 1568},
      {"small and not writable for 1,568 bytes", &marked, 1000, false, 220},
      {"small but writable past its end", &marked, 1000, true, 220},
      {"no global block", &marked, 0, false, 1568},
      {"1341 off", &plain, 2000, false, 1568},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> plainMemory(c.block == 0 ? 1568 : 0, 0xCC);
    // Exactly one of the two memories is used: plainMemory is empty when the row asks for a global
    // block.
    BYTE* block = c.block != 0 ? static_cast<BYTE*>(GlobalAlloc(GPTR, c.block)) : plainMemory.data();
    ASSERT_NE(block, nullptr);
    const SIZE_T size = c.block != 0 ? c.block : plainMemory.size();
    std::memset(block, 0xCC, size);
    if (!c.writable) pt::MarkBadPointer(block, size);
    std::vector<BYTE> input = *c.input;
    DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_IN_BUFFER, reinterpret_cast<PDEVMODEW>(input.data()));
    header.pdmOut = reinterpret_cast<PDEVMODEW>(block);
    EXPECT_EQ(UIDRV_DocumentPropertiesNoUI(&header), 1);
    // The marks are dropped before the block is read and freed, and before the next row allocates.
    pt::ClearBadPointers();
    const auto* dm = reinterpret_cast<const DEVMODEW*>(block);
    EXPECT_EQ(dm->dmDriverExtra, c.written == 1568 ? 1568 - sizeof(DEVMODEW) : 0u);
    EXPECT_EQ(Copies(block), 4);
    // This counts over the whole block, the written part included, so the device mode written must
    // not contain a 0xCC byte itself. For the 1,000-byte block 780 bytes must remain.
    EXPECT_EQ(std::count(block, block + size, 0xCC), static_cast<std::ptrdiff_t>(size - c.written));
    if (c.block != 0) GlobalFree(block);
  }
}

TEST_F(NoUiMerge, AFailureAnswersMinusOneAndLeavesNothing) {
  std::vector<BYTE> input = OwnDevMode({{kCopies, 6}});
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_IN_BUFFER, reinterpret_cast<PDEVMODEW>(input.data()));
  const SheetCounters before = SheetCounters::Now();
  unsigned failures = 0;
  // Each round makes a later allocation fail. A single success does not end the sweep, because
  // some failed allocations may be survived; it stops after more than 50 successes. With ten
  // failures in all, that is at n = 61.
  for (unsigned n = 1; n < 400; ++n) {
    pt::FailNthCall("GlobalAlloc", n);
    const LONG answer = UIDRV_DocumentPropertiesNoUI(&header);
    // Cleared before anything else runs, so that the armed failure cannot hit the checks.
    pt::ClearFailures();
    ASSERT_TRUE(answer == 1 || answer == -1) << n;
    // The counters must balance after a failure as well as after a success: a merge given up
    // halfway frees what it had built.
    EXPECT_EQ(SheetCounters::Now(), before) << n;
    if (answer == -1) ++failures;
    if (answer == 1 && n > failures + 50) break;
  }
  // Without at least one -1 the sweep would have shown nothing about the failure path.
  EXPECT_GT(failures, 0u);
  // No printer to load from and nothing to merge into.
  pt::FailNthCall("CreateFileW", 1, true);
  EXPECT_EQ(UIDRV_DocumentPropertiesNoUI(&header), -1);
}

TEST_F(NoUiMerge, TheOlderEntryPointsAnswerAsTheSheetOrTheMergeDid) {
  std::vector<BYTE> input = OwnDevMode({{kCopies, 7}});
  auto documentProperties = Fn<LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD)>("DrvDocumentProperties");
  LPWSTR name = const_cast<LPWSTR>(W(kPrinterName));
  auto* out = reinterpret_cast<PDEVMODEW>(output.data());
  auto* in = reinterpret_cast<PDEVMODEW>(input.data());
  EXPECT_EQ(documentProperties(nullptr, handle, name, out, in, 0), 1568);
  EXPECT_EQ(documentProperties(nullptr, handle, name, nullptr, in, DM_COPY), 1568);
  // IDOK is 1, the same number the merge itself answers.
  EXPECT_EQ(documentProperties(nullptr, handle, name, out, in, DM_COPY | DM_IN_BUFFER), IDOK);
  EXPECT_EQ(Copies(output.data()), 7);
  // Without a prompt the advanced entry point still opens the sheet: with no
  // compstui it cannot, and answers FALSE.
  pt::SetCompstuiRegistered(false);
  // DM_PROMPT asks for the sheet, so the missing compstui turns the call into -1, although the
  // same flags without a prompt would merge.
  EXPECT_EQ(documentProperties(nullptr, handle, name, out, in, DM_COPY | DM_PROMPT), -1);
  auto advanced = Fn<LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW)>("DrvAdvancedDocumentProperties");
  EXPECT_EQ(advanced(nullptr, handle, name, out, in), FALSE);
  pt::SetCompstuiRegistered(true);
  EXPECT_EQ(advanced(nullptr, handle, name, nullptr, in), TRUE);  // 1,568 counts
}

TEST_F(NoUiMerge, TheMergeDumpsBothDeviceModes) {
  // The setting must be on disk before the library is loaded again below.
  WriteDriverConfig("Log=0x40033\r\n");
  // The switch is read when the library loads.
  FreeLibrary(kestui);
  kestui = nullptr;
  LoadUi();
  std::vector<BYTE> input = OwnDevMode({{kCopies, 2}});
  // Looked up after the reload, because an address taken from the unloaded library would no longer
  // be valid.
  auto documentProperties = Fn<LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD)>("DrvDocumentProperties");
  EXPECT_EQ(documentProperties(nullptr, handle, const_cast<LPWSTR>(W(kPrinterName)),
                               reinterpret_cast<PDEVMODEW>(output.data()), reinterpret_cast<PDEVMODEW>(input.data()),
                               DM_COPY | DM_IN_BUFFER),
            IDOK);
  const std::string log = driver_env::ReadText(WText(TEXT("C:\\DEBUG_LOG\\WIN2000\\DDI_PRNUI_TRACE_LOG.txt")));
  // The trace must show entry, exit with the answer 1 and both device modes; a missing line prints
  // the first 2,000 characters of the log.
  for (const char* line : {"IN <<DrvDocumentProperties", "OUT>>DrvDocumentProperties RetValue = 1", "<INPUT  DEVMODE>",
                           "<OUTPUT DEVMODE>"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log.substr(0, 2000);
}

}  // namespace
}  // namespace ui_entry_test
