// The document commit of kestui (STARTDOCPOST) and the settings push, on a
// job record of the test's own and a recording device context standing in
// for the renderer: the escapes in their order with their inputs, the
// shared-printer warning, the job-owner tool's command line and the
// pre-built header table.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document_events_env.h"
#include "events/document_events.h"
#include "events/event_record.h"
#include "fax_list_builder.h"
#include "pjl/pjl_header.h"
#include "stores/chunked_data.h"
#include "utilities.h"

namespace ui_entry_test {
namespace {

// Calls the commit functions on a prepared job record and compares the escapes they send, or what
// they leave in the record, with the values put in. UseModel installs a printer, opens its model
// and fills the record; the handler from Renderer() logs what arrives in sent and answers from the
// fixture's fields. Those fields are read as each escape arrives, so they may change after the
// device context is made, but must be set before the call they should affect. The header table
// test also hands its tables to the real kestgr.
inline constexpr const char16_t* kFaxVariant = u"F:\\UIFAXJ.DDD";
inline constexpr const char16_t* kToolVariant = u"F:\\UITOOL.DDD";
inline constexpr const char16_t* kCountryUnitsVariant = u"F:\\UIINCH.DDD";

constexpr WORD kPrebuiltHeaders = 1333;
constexpr WORD kFormJob = 336;
// Nonzero puts all recipients into one job with one header; zero gives each recipient a job and a
// header.
constexpr WORD kFaxOneJob = 379;
// The number of recipients the settings ask for, which may differ from the number in the stored
// list.
constexpr WORD kFaxRecipients = 380;
constexpr DWORD kJobId = 42;

// An escape as the renderer received it.
struct SentEscape {
  int code;
  std::vector<BYTE> input;
};

class DocumentCommit : public DocumentEvents {
 protected:
  // Found again through DOCEV_FindRecord after each DOCEV_CreateRecord; the fixture does not free
  // it itself.
  DocEventRecord* record = nullptr;
  // Handed out only to a caller whose output buffer has exactly this size.
  std::vector<BYTE> rendererSettings;  // what DRVESC_GET_SETTINGS hands out
  DWORD headerMode = 0;                // DRVESC_QUERY_HEADER_MODE's output: 1 a fax model
  // The default 1 means not yet started, which the shared-printer warning needs; with 0 no box is
  // shown.
  DWORD notStarted = 1;                // DRVESC_QUERY_DOCUMENT_STATE's output
  std::set<int> failing;               // escapes that answer 0
  std::vector<SentEscape> sent;

  void SetUp() override {
    DocumentEvents::SetUp();
    // The record list has to exist before UseModel creates a record in it.
    DOCEV_InitRecordList();
    UseModel(kDefaultDatabase);
  }
  void TearDown() override {
    DOCEV_TermRecordList();
    // Launches, message boxes, locale values and caches are not fixture members, so they are reset
    // here to keep one test's leftovers out of the next.
    pt::ResetLaunches();
    pt::ResetMessageBoxes();
    pt::ClearLocaleValues();
    UTIL_ResetProcessCaches();
    DocumentEvents::TearDown();
  }

  // The printer of a database with a job record of a started document whose
  // renderer holds the model's defaults with the overrides.
  void UseModel(const char16_t* database, std::initializer_list<std::pair<WORD, DWORD>> overrides = {}) {
    Install(database);
    Open(database);
    // Built after Open, since the overrides are laid over the defaults of the model that is open.
    rendererSettings = SettingsWith(overrides);
    // A fatal failure in this helper ends the helper only; the test that called it goes on.
    ASSERT_TRUE(DOCEV_CreateRecord(handle));
    record = DOCEV_FindRecord(handle);
    ASSERT_NE(record, nullptr);
    // Copies the size of the record's field, so printer must hold at least that many bytes.
    std::memcpy(record->printerSettings, printer.data(), sizeof record->printerSettings);
    record->fDocumentStarted = 1;
    const char16_t name[] = u"Quarterly report";
    // sizeof counts the terminator too: 17 characters of 2 bytes, 34 bytes in all.
    std::memcpy(record->szDocumentName, name, sizeof name);
    // The three blocks get different fill bytes, so a push that mixes them up or sends one short
    // shows in the comparison.
    std::memset(&record->annotation, 0xA5, sizeof record->annotation);
    std::memset(&record->jobIdentity, 0x3C, sizeof record->jobIdentity);
    std::memset(&record->jobDetails, 0x5A, sizeof record->jobDetails);
    // Several tests call UseModel once per row, and each row must see only its own escapes.
    sent.clear();
  }

  static std::vector<BYTE> Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + n);
  }

  pt::EscapeHandler Renderer() {
    return [this](int code, const std::vector<BYTE>& input, BYTE* output, int outputSize) {
      // Logged before the answer is chosen, so an escape that is made to fail still appears in the
      // log.
      sent.push_back({code, input});
      if (failing.count(code) != 0) return 0;
      auto answer = [&](const void* value, size_t size) {
        // An output buffer that is missing or too small gives -1, apart from the 0 of an escape
        // listed in failing; a larger buffer is accepted here.
        if (output == nullptr || outputSize < static_cast<int>(size)) return -1;
        std::memcpy(output, value, size);
        return 1;
      };
      if (code == static_cast<int>(DRVESC_GET_SETTINGS)) {
        // Stricter than the check in answer: a buffer larger than the settings is refused as well.
        if (outputSize != static_cast<int>(rendererSettings.size())) return -1;
        return answer(rendererSettings.data(), rendererSettings.size());
      }
      if (code == static_cast<int>(DRVESC_QUERY_HEADER_MODE)) return answer(&headerMode, sizeof headerMode);
      if (code == static_cast<int>(DRVESC_QUERY_DOCUMENT_STATE)) return answer(&notStarted, sizeof notStarted);
      // Escapes that only carry input to the renderer succeed without further checks.
      return 1;
    };
  }

  // Codes and input sizes of what was sent, in order.
  std::vector<std::pair<int, size_t>> SentLog() const {
    // Leaves out the contents, so order and lengths can be compared in a single expectation.
    std::vector<std::pair<int, size_t>> log;
    for (const SentEscape& e : sent) log.emplace_back(e.code, e.input.size());
    return log;
  }
  // Returns the first match, so for DRVESC_SETTINGS_TRANSFER, which a push sends twice, it is the
  // opening one. The pointer goes into sent and is good only until sent changes; null means the
  // escape was not sent.
  const SentEscape* Find(int code) const {
    for (const SentEscape& e : sent)
      if (e.code == code) return &e;
    return nullptr;
  }

  // The printer's stored recipient list ("FaxSendList").
  void StoreFaxList(WORD count) { StoreFaxList(pjl_test::MakeFaxList(count)); }
  // Has to run after UseModel, which installs the printer the list is written to. The bytes are
  // stored as given, so a test can also store a list with a bad entry.
  void StoreFaxList(const std::vector<BYTE>& list) {
    HANDLE admin = OpenPrinter();
    ASSERT_TRUE(PRND_WriteChunkedData(admin, list.data(), static_cast<DWORD>(list.size()), TEXT("FaxSendList"),
                                      TEXT("FaxSendListSize")));
    ClosePrinter(admin);
  }

  // The size limit of one header for the open model. A table entry is 4 bytes larger, as the
  // text's length stands before the text.
  INT Bound() { return PJL_GetHeaderSize(context->main, context->companion); }
};

using EscapeLog = std::vector<std::pair<int, size_t>>;

// The push's escapes around the optional ones.
EscapeLog PushLog(const EscapeLog& optionalBeforeDetails, bool headerMode, const EscapeLog& formTarget = {}) {
  // A plain push is 10 escapes: this read, the seven in the middle, the job details and the
  // closing transfer. Headers built in advance add the mode query here and the header table later,
  // which makes 12.
  EscapeLog log = {{DRVESC_GET_SETTINGS, 0}};
  if (headerMode) log.emplace_back(DRVESC_QUERY_HEADER_MODE, 0);
  const EscapeLog middle = {{DRVESC_SETTINGS_TRANSFER, 2},     {DRVESC_SET_UNIT_SYSTEM, 2},
                      {DRVESC_SET_DOCUMENT_NAME, 522},   {DRVESC_SET_SETTINGS, 5456},
                      {DRVESC_SET_PRINTER_SETTINGS, 5312}, {DRVESC_SET_ANNOTATION, 768},
                      {DRVESC_SET_FEATURE_STATE, 12}};
  log.insert(log.end(), middle.begin(), middle.end());
  // The form target goes before the fax data and the header table, although it is the last
  // parameter.
  log.insert(log.end(), formTarget.begin(), formTarget.end());
  log.insert(log.end(), optionalBeforeDetails.begin(), optionalBeforeDetails.end());
  log.emplace_back(DRVESC_SET_JOB_DETAILS, 2112);
  log.emplace_back(DRVESC_SETTINGS_TRANSFER, 2);
  return log;
}

TEST_F(DocumentCommit, ThePushSendsTheRecordInOrder) {
  struct Row {
    const char* name;
    const char16_t* database;
    std::initializer_list<std::pair<WORD, DWORD>> overrides;
    DWORD warningShown;
    DWORD faxModel;
    WORD storedRecipients;  // 0: no stored list
    INT result;
  };
  const Row rows[] = {
      {"headers not built in advance", kDefaultDatabase, {{kPrebuiltHeaders, 0}}, 0, 0, 0, 1},
      {"headers built in advance", kDefaultDatabase, {{kPrebuiltHeaders, 1}}, 0, 0, 0, 1},
      {"after the shared-printer warning", kDefaultDatabase, {{kPrebuiltHeaders, 0}}, 1, 0, 0, 1},
      {"a fax model with three stored recipients", kFaxVariant, {{kPrebuiltHeaders, 0}}, 0, 1, 3, 1},
      {"a fax model without a stored list", kFaxVariant, {{kPrebuiltHeaders, 0}}, 0, 1, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UseModel(row.database, row.overrides);
    // The last row uses the same fax model without a list, so it relies on UseModel's install not
    // keeping the one stored here.
    if (row.storedRecipients != 0) StoreFaxList(row.storedRecipients);
    // Set after UseModel, which creates the record anew and would lose earlier changes.
    record->fSharedWarningShown = row.warningShown;
    record->dwFaxModel = row.faxModel;
    // The fax model is known in two places, the record and the renderer's answer; the row sets
    // both alike.
    headerMode = row.faxModel;
    kest::testing::RecordingDc dc(Renderer());
    ASSERT_EQ(DOCEV_PushSettings(handle, dc.get()), row.result);
    const bool prebuilt = Get(kPrebuiltHeaders) != 0;
    EscapeLog extra;
    if (row.storedRecipients != 0) extra.emplace_back(DRVESC_SET_FAX_DATA, FAXR_ListSize(row.storedRecipients));
    // No row that builds headers is a fax row, so the table has one entry: the header's bound plus
    // 4 bytes for its length.
    if (prebuilt) extra.emplace_back(DRVESC_SET_JOB_HEADERS, DOCEV_JobHeaderTableSize(1, Bound() + 4));
    const EscapeLog formTarget = row.warningShown != 0 ? EscapeLog{{DRVESC_SET_FORM_TARGET, 4}} : EscapeLog{};
    EXPECT_EQ(SentLog(), PushLog(extra, prebuilt, formTarget));
    // The two transfer escapes open and close; the blocks are the record's,
    // its settings as the renderer handed them out.
    EXPECT_EQ(sent[prebuilt ? 2 : 1].input, (std::vector<BYTE>{0, 0}));
    // The input is a little-endian WORD: 0 opens the transfer and 1 closes it.
    EXPECT_EQ(sent.back().input, (std::vector<BYTE>{1, 0}));
    EXPECT_EQ(Find(DRVESC_SET_DOCUMENT_NAME)->input, Bytes(record->szDocumentName, 522));
    if (!prebuilt) {
      EXPECT_EQ(Find(DRVESC_SET_SETTINGS)->input, rendererSettings);
    }
    EXPECT_EQ(Find(DRVESC_SET_PRINTER_SETTINGS)->input, printer);
    EXPECT_EQ(Find(DRVESC_SET_ANNOTATION)->input, std::vector<BYTE>(768, 0xA5));
    // The feature state escape carries the record's jobIdentity block, the one filled with 0x3C.
    EXPECT_EQ(Find(DRVESC_SET_FEATURE_STATE)->input, std::vector<BYTE>(12, 0x3C));
    EXPECT_EQ(Find(DRVESC_SET_JOB_DETAILS)->input, std::vector<BYTE>(2112, 0x5A));
    if (row.warningShown != 0) {
      EXPECT_EQ(Find(DRVESC_SET_FORM_TARGET)->input, (std::vector<BYTE>{1, 0, 0, 0}));
    }
    if (row.storedRecipients != 0) {
      EXPECT_EQ(Find(DRVESC_SET_FAX_DATA)->input, pjl_test::MakeFaxList(row.storedRecipients));
    }
  }
}

TEST_F(DocumentCommit, AFailingEscapeFailsThePushButTheRestAreStillSent) {
  // The expected log also serves as the list of codes to fail. The transfer escape stands in it
  // twice, so its case runs twice, each time with both the opening and the closing one failing.
  const EscapeLog whole = PushLog({}, false);
  for (const auto& [code, size] : whole) {
    SCOPED_TRACE(code);
    UseModel(kDefaultDatabase, {{kPrebuiltHeaders, 0}});
    failing = {code};
    kest::testing::RecordingDc dc(Renderer());
    // The settings' read may fail: the record's settings are sent as they are.
    EXPECT_EQ(DOCEV_PushSettings(handle, dc.get()), code == DRVESC_GET_SETTINGS ? 1 : -1);
    // The log is the same whichever escape fails, so a failure changes the result but never cuts
    // the push short.
    EXPECT_EQ(SentLog(), whole);
    failing.clear();
  }
}

TEST_F(DocumentCommit, NothingIsPushedBeforeTheDocumentStarts) {
  // UseModel marks the document as started, so this takes it back. A push before the start is a
  // success that sends nothing, not an error.
  record->fDocumentStarted = 0;
  {
    kest::testing::RecordingDc dc(Renderer());
    EXPECT_EQ(DOCEV_PushSettings(handle, dc.get()), 1);
  }
  EXPECT_TRUE(sent.empty());
  kest::testing::RecordingDc dc(Renderer());
  // This is a second handle without a record; records are found by handle.
  HANDLE other = OpenPrinter(PRINTER_ACCESS_USE);
  EXPECT_EQ(DOCEV_PushSettings(other, dc.get()), -1) << "a handle without a record";
  ClosePrinter(other);
  EXPECT_TRUE(sent.empty());
}

TEST_F(DocumentCommit, TheUnitSystemIsMetricUnlessTheModelLetsTheCountryDecide) {
  struct Row {
    const char16_t* database;
    LCID locale;
    WORD units;
  };
  const Row rows[] = {
      {kDefaultDatabase, 0x0409, 2},      // United States, but the model is metric
      {kCountryUnitsVariant, 0x0409, 1},  // United States: inches
      {kCountryUnitsVariant, 0x0407, 2},  // Germany
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale);
    // Clears cached values before the locale changes, so that no row can get an answer kept from
    // the one before.
    UTIL_ResetProcessCaches();
    pt::SetLocale(row.locale);
    UseModel(row.database, {{kPrebuiltHeaders, 0}});
    kest::testing::RecordingDc dc(Renderer());
    ASSERT_EQ(DOCEV_PushSettings(handle, dc.get()), 1);
    ASSERT_NE(Find(DRVESC_SET_UNIT_SYSTEM), nullptr);
    // The unit is a little-endian WORD: inches arrive as {1, 0} and metric as {2, 0}.
    EXPECT_EQ(Find(DRVESC_SET_UNIT_SYSTEM)->input, (std::vector<BYTE>{static_cast<BYTE>(row.units), 0}));
  }
}

TEST_F(DocumentCommit, SharedNetworkPrintersWarnBeforeAFormIsRegistered) {
  struct Row {
    const char* name;
    DWORD attributes;
    DWORD formJob;
    DWORD notStartedAnswer;
    // An empty value means that no box may appear, which the counts after the call check.
    std::optional<int> answer;  // the box's answer; none: no box
    INT result;
  };
  // The warning needs both attributes at once; two rows below set just one of them and expect no
  // box.
  const DWORD sharedNetwork = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
  const Row rows[] = {
      {"shared network printer, OK", sharedNetwork, 1, 1, IDOK, 1},
      {"shared network printer, Cancel", sharedNetwork, 1, 1, IDCANCEL, -1},
      {"shared only", PRINTER_ATTRIBUTE_SHARED, 1, 1, std::nullopt, 1},
      {"network only", PRINTER_ATTRIBUTE_NETWORK, 1, 1, std::nullopt, 1},
      {"no form job", sharedNetwork, 0, 1, std::nullopt, 1},
      {"the renderer started the document", sharedNetwork, 1, 0, std::nullopt, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pt::SpoolerDescription world = Describe(kDefaultDatabase);
    world.printers[0].attributes = row.attributes;
    pt::ConfigureSpooler(world);
    if (handle != nullptr) ClosePrinter(handle);
    // Reopened after the spooler is configured anew, so that the record made next belongs to the
    // printer with this row's attributes.
    handle = OpenPrinter(PRINTER_ACCESS_USE);
    rendererSettings = SettingsWith({{kFormJob, row.formJob}, {kPrebuiltHeaders, 0}});
    ASSERT_TRUE(DOCEV_CreateRecord(handle));
    record = DOCEV_FindRecord(handle);
    // This test does not go through UseModel, so it fills the record's settings and its started
    // flag by hand.
    std::memcpy(record->settings, rendererSettings.data(), rendererSettings.size());
    record->fDocumentStarted = 1;
    notStarted = row.notStartedAnswer;
    pt::ResetMessageBoxes();
    // The box has to be queued before the call, because its answer is needed while
    // DOCEV_StartDocPost is still running.
    if (row.answer) {
      pt::ExpectedMessageBox box;
      box.answer = *row.answer;
      box.textContains = WText(TEXT("shared over the network"));
      // The expected caption is the device name inside the settings block, which begins with a
      // DEVMODEW.
      box.caption = WText(reinterpret_cast<const WCHAR*>(rendererSettings.data() + offsetof(DEVMODEW, dmDeviceName)));
      box.style = MB_ICONWARNING | MB_OKCANCEL;
      pt::ExpectMessageBox(box);
    }
    sent.clear();
    kest::testing::RecordingDc dc(Renderer());
    EXPECT_EQ(DOCEV_StartDocPost(handle, dc.get(), kJobId), row.result);
    EXPECT_EQ(pt::ShownMessageBoxes().size(), row.answer ? 1u : 0u);
    // Nothing pending means that the queued box was really used, with its text, caption and style.
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    // The flag tells that the box was shown, not how it was answered: Cancel sets it too.
    EXPECT_EQ(record->fSharedWarningShown, row.answer ? 1u : 0u);
    // Cancel pushes nothing; OK sends the warning's flag with the push.
    EXPECT_EQ(Find(DRVESC_SETTINGS_TRANSFER) != nullptr, row.result == 1);
    // An empty optional never equals IDOK, so the rows without a box skip this check.
    if (row.answer == IDOK) {
      EXPECT_EQ(Find(DRVESC_SET_FORM_TARGET)->input, (std::vector<BYTE>{1, 0, 0, 0}));
    }
  }
  // No started document, or the renderer's state unreadable: -1 and no box.
  record->fDocumentStarted = 0;
  // Goes on with the handle and the record of the last row.
  kest::testing::RecordingDc dc(Renderer());
  EXPECT_EQ(DOCEV_CheckSharedPrinter(handle, dc.get()), -1);
  record->fDocumentStarted = 1;
  failing = {DRVESC_QUERY_DOCUMENT_STATE};
  EXPECT_EQ(DOCEV_CheckSharedPrinter(handle, dc.get()), -1);
  EXPECT_EQ(DOCEV_StartDocPost(handle, nullptr, kJobId), -1) << "no device context";
}

TEST_F(DocumentCommit, TheJobOwnerToolStartsWithAQuotedCommandLine) {
  // Setting 265 = 3 becomes /TRAY:3 and setting 16 = DMDUP_VERTICAL, which is 2, becomes /DUPLEX:2
  // in the command line below.
  UseModel(kToolVariant, {{kPrebuiltHeaders, 0}, {265, 3}, {16, DMDUP_VERTICAL}});
  {
    kest::testing::RecordingDc dc(Renderer());
    EXPECT_EQ(DOCEV_LaunchJobOwnerTool(handle, dc.get(), kJobId), 1);
  }
  const std::vector<pt::ProcessLaunch> launched = pt::LaunchedProcesses();
  ASSERT_EQ(launched.size(), 1u);
  const WText tool = WText(TEXT("C:\\Drivers\\x64\\3\\kestowner.exe"));
  EXPECT_EQ(launched[0].application, tool);
  // The tool's path and the printer's name are quoted because either may hold spaces. The locale
  // is written in decimal: 1033 is 0x0409.
  EXPECT_EQ(launched[0].commandLine, TEXT("\"") + tool + TEXT("\" /ID:42 /LOCALE:1033 /TRAY:3 /PNAME:\"") +
                                         WText(W(kPrinterName)) + TEXT("\" /DUPLEX:2"));
  EXPECT_FALSE(launched[0].inheritHandles);

  // A failing start, or a model without the tool: 1, the job goes on.
  pt::ResetLaunches();
  pt::SetProcessLaunchResult(FALSE);
  kest::testing::RecordingDc dc(Renderer());
  EXPECT_EQ(DOCEV_LaunchJobOwnerTool(handle, dc.get(), kJobId), 1);
  pt::SetProcessLaunchResult(TRUE);
  UseModel(kDefaultDatabase, {{kPrebuiltHeaders, 0}});
  // Drops what the failing start left in the log, so that an empty log speaks for this model
  // alone.
  pt::ResetLaunches();
  EXPECT_EQ(DOCEV_LaunchJobOwnerTool(handle, dc.get(), kJobId), 1);
  EXPECT_TRUE(pt::LaunchedProcesses().empty());
  // The renderer's settings unreadable: -1.
  failing = {DRVESC_GET_SETTINGS};
  // The earlier device context still serves, since its handler looks into failing at each escape.
  EXPECT_EQ(DOCEV_LaunchJobOwnerTool(handle, dc.get(), kJobId), -1);
}

TEST_F(DocumentCommit, TheOwnerTableNeverGetsEntries) {
  // With 1333, 8201 and 1321 set the owner step runs; its hook gives no owner
  // text, so the table is refused and the headers carry none.
  UseModel(kDefaultDatabase, {{kPrebuiltHeaders, 1}, {8201, 1}, {1321, 1}});
  // DOCEV_BuildJobOwnerTable gets no device context to ask the renderer with, so the settings must
  // already be in the record.
  std::memcpy(record->settings, rendererSettings.data(), rendererSettings.size());
  EXPECT_EQ(DOCEV_BuildJobOwnerTable(handle), -1);
  EXPECT_EQ(record->pOwnerTable, nullptr);
  // Any of them off: nothing to do.
  UseModel(kDefaultDatabase, {{kPrebuiltHeaders, 1}, {8201, 0}, {1321, 1}});
  std::memcpy(record->settings, rendererSettings.data(), rendererSettings.size());
  // The table pointer is null in both cases; only the result tells nothing to do (1) from refused
  // (-1).
  EXPECT_EQ(DOCEV_BuildJobOwnerTable(handle), 1);
  EXPECT_EQ(record->pOwnerTable, nullptr);
}

// The table's entries: {text length, text}, and the offsets of the two patch
// tables.
struct TableEntry {
  std::string text;
  // Offsets into the text of the lines that the renderer patches when it writes the job; 0 means
  // there is nothing to patch.
  DWORD booklet;
  DWORD side2;
};
// Reads a table: five DWORDs (count, entry size and the offsets of the entries, the booklet
// offsets and the side-2 offsets), then those three parts back to back. For example, 3 entries of
// 104 bytes start at 20, the booklet offsets at 20 + 312 = 332, the side-2 offsets at 332 + 12 =
// 344, and the table ends at 356.
std::vector<TableEntry> Entries(const BYTE* table) {
  const DWORD count = LE_ReadDword(table);
  const DWORD size = LE_ReadDword(table + 4);
  EXPECT_EQ(LE_ReadDword(table + 8), 20u);
  EXPECT_EQ(LE_ReadDword(table + 12), 20 + count * size);
  EXPECT_EQ(LE_ReadDword(table + 16), 20 + count * size + 4 * count);
  std::vector<TableEntry> entries;
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* entry = table + 20 + i * size;
    const DWORD length = LE_ReadDword(entry);
    // The entry's first 4 bytes hold the length, which leaves size - 4 for the text.
    EXPECT_LE(length, size - 4);
    entries.push_back({std::string(reinterpret_cast<const char*>(entry + 4), length),
                       LE_ReadDword(table + 20 + count * size + 4 * i),
                       LE_ReadDword(table + 20 + count * size + 4 * count + 4 * i)});
  }
  return entries;
}

TEST_F(DocumentCommit, TheHeaderTableHoldsOneHeaderPerCopyOrRecipient) {
  struct Row {
    const char* name;
    const char16_t* database;
    std::initializer_list<std::pair<WORD, DWORD>> overrides;
    WORD stored;
    // Both ends count: {0, 2} is one header for three recipients, while {1, 1} is a header for the
    // second one alone.
    std::vector<std::pair<WORD, WORD>> ranges;  // per header; empty: no table
  };
  const Row rows[] = {
      {"not a fax model", kDefaultDatabase, {{kPrebuiltHeaders, 1}}, 0, {{0, 0}}},
      {"fax, one job for three recipients", kFaxVariant, {{kPrebuiltHeaders, 1}, {kFaxOneJob, 1}, {kFaxRecipients, 3}},
       3, {{0, 2}}},
      {"fax, a job per recipient", kFaxVariant, {{kPrebuiltHeaders, 1}, {kFaxOneJob, 0}, {kFaxRecipients, 3}}, 3,
       {{0, 0}, {1, 1}, {2, 2}}},
      {"fax, no recipients", kFaxVariant, {{kPrebuiltHeaders, 1}, {kFaxOneJob, 0}, {kFaxRecipients, 0}}, 3, {}},
      {"fax, more recipients than stored", kFaxVariant,
       {{kPrebuiltHeaders, 1}, {kFaxOneJob, 0}, {kFaxRecipients, 4}}, 3, {}},
      {"fax, one job, more than stored", kFaxVariant,
       {{kPrebuiltHeaders, 1}, {kFaxOneJob, 1}, {kFaxRecipients, 65535}}, 3, {}},
      {"headers not built in advance", kDefaultDatabase, {{kPrebuiltHeaders, 0}}, 0, {}},
  };
  std::vector<std::vector<BYTE>> built;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Holds the clock still, so that a time in the header text comes out alike in the table and in
    // the header built for comparison.
    pt::SetLocalTime(SYSTEMTIME{2026, 3, 2, 10, 9, 30, 0, 0});
    UseModel(row.database, row.overrides);
    if (row.stored != 0) StoreFaxList(row.stored);
    // Compares pointers, not texts, which works because the rows use the constant itself.
    headerMode = row.database == kFaxVariant ? 1 : 0;
    std::memcpy(record->settings, rendererSettings.data(), rendererSettings.size());
    const std::vector<BYTE> before = rendererSettings;
    kest::testing::RecordingDc dc(Renderer());
    // Having no table to build is a success as well, as with 4 recipients asked for and 3 stored,
    // so the rows without ranges check the pointer and not just the result.
    ASSERT_EQ(DOCEV_BuildJobHeaderTable(handle, dc.get()), 1);
    if (row.ranges.empty()) {
      EXPECT_EQ(record->pJobHeaders, nullptr);
      continue;
    }
    ASSERT_NE(record->pJobHeaders, nullptr);
    const auto* table = static_cast<const BYTE*>(record->pJobHeaders);
    EXPECT_EQ(LE_ReadDword(table + 4), static_cast<DWORD>(Bound()) + 4) << "each entry holds a header of the bound";
    const std::vector<TableEntry> entries = Entries(table);
    ASSERT_EQ(entries.size(), row.ranges.size());
    // Each entry is the header the builder writes for its recipients, with
    // the builder's two offsets.
    const std::vector<BYTE> list = pjl_test::MakeFaxList(row.stored);
    // A copy taken from before the call, so the expected headers start from the settings the table
    // was built with.
    std::vector<BYTE> settingsCopy = before;
    for (size_t i = 0; i < entries.size(); ++i) {
      FaxRecipientRange range = {row.ranges[i].first, row.ranges[i].second, list.data()};
      PjlHeaderContext job = {};
      job.pSettings = settingsCopy.data();
      job.pPrinterSettings = printer.data();
      job.pszDocumentName = record->szDocumentName;
      job.fAttributeLines = 1;
      job.hPrinter = handle;
      // Without a stored list the header is built with no recipient range at all, and the row's
      // {0, 0} only stands for one header.
      job.pFaxRange = row.stored != 0 ? &range : nullptr;
      std::vector<char> text(static_cast<size_t>(Bound()), 0);
      // The writer also leaves its two patch offsets in job, so they are compared only after this
      // call.
      const INT length = PJL_WriteJobHeader(context->main, context->companion, &job, text.data());
      ASSERT_GT(length, 0);
      EXPECT_EQ(entries[i].text, std::string(text.data(), static_cast<size_t>(length)));
      // A fax header names its recipients' numbers, and only theirs.
      for (WORD r = 0; r < row.stored; ++r) {
        // For the range {1, 1} the header must hold 5550001 but neither 5550000 nor 5550002.
        const bool named = r >= row.ranges[i].first && r <= row.ranges[i].second;
        EXPECT_EQ(entries[i].text.find(std::to_string(5550000 + r)) != std::string::npos, named) << r;
      }
      EXPECT_EQ(entries[i].booklet, job.dwBookletOffset);
      EXPECT_EQ(entries[i].side2, job.dwSide2Offset);
    }
    const auto* bytes = static_cast<const BYTE*>(record->pJobHeaders);
    // Copied out before the record's resources are released, because the renderer check below
    // needs the tables after their records are gone. The length follows from the table's own count
    // and entry size.
    built.emplace_back(bytes, bytes + DOCEV_JobHeaderTableSize(LE_ReadDword(bytes), LE_ReadDword(bytes + 4)));
    DOCEV_ReleaseJobResources(record);
  }
  // The renderer takes every table whole.
  UseModel(kDefaultDatabase);
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, OwnBlock())) << player.Error();
  for (const std::vector<BYTE>& table : built) {
    std::vector<BYTE> none;
    // The cast lets a refusal read as -1, as in the last check of this test.
    EXPECT_EQ(static_cast<INT>(player.Escape(DRVESC_SET_JOB_HEADERS, table, &none)), 1);
  }
  // ... and refuses one whose entries do not hold their texts.
  ASSERT_FALSE(built.empty());
  std::vector<BYTE> broken = built.front();
  // Offset 4 holds the entry size; 3 bytes cannot even hold an entry's 4-byte length.
  LE_WriteDword(broken.data() + 4, 3);
  std::vector<BYTE> none;
  EXPECT_EQ(static_cast<INT>(player.Escape(DRVESC_SET_JOB_HEADERS, broken, &none)), -1);
}

TEST_F(DocumentCommit, ABuilderErrorDropsTheTable) {
  UseModel(kFaxVariant, {{kPrebuiltHeaders, 1}, {kFaxOneJob, 0}, {kFaxRecipients, 3}});
  headerMode = 1;
  record->dwFaxModel = 1;
  StoreFaxList(3);
  {
    kest::testing::RecordingDc dc(Renderer());
    ASSERT_EQ(DOCEV_PushSettings(handle, dc.get()), 1);
  }
  // There must be a table first, or the null pointer after the second push would not show that one
  // was dropped.
  ASSERT_NE(record->pJobHeaders, nullptr);
  // The second stored recipient's number holds a quote, which no PJL line
  // may carry: its header cannot be built, so the earlier table goes too; the
  // push still sends the rest without headers and reports the failure.
  std::vector<BYTE> list = pjl_test::MakeFaxList(3);
  // The first recipient follows the list's header directly, so one entry size further is the
  // second.
  pjl_test::PutWideText(list.data() + FAXR_HEADER_SIZE + FAXR_ENTRY_SIZE + offsetof(FaxListEntry, szNumber),
                        u"555\"1");
  StoreFaxList(list);
  // The first push did send a header table; without this, Find would return that one.
  sent.clear();
  kest::testing::RecordingDc dc(Renderer());
  EXPECT_EQ(DOCEV_PushSettings(handle, dc.get()), -1);
  EXPECT_EQ(record->pJobHeaders, nullptr);
  EXPECT_EQ(Find(DRVESC_SET_JOB_HEADERS), nullptr);
  // The fax data are still sent although this same list stopped the headers from being built.
  EXPECT_NE(Find(DRVESC_SET_FAX_DATA), nullptr);
  EXPECT_NE(Find(DRVESC_SET_JOB_DETAILS), nullptr);
  EXPECT_EQ(sent.back().input, (std::vector<BYTE>{1, 0}));
}

}  // namespace
}  // namespace ui_entry_test
