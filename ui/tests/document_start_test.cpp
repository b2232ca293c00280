// The document start: the escapes in their order and what stops them, the
// job details and the job's user, the source of the extension block, the
// feature and TMBINFO blocks, the PC-fax hand-off with a fake library, the
// job-type check, the annotation block and the whole start through
// StartDocW into the real renderer.
#include <algorithm>
#include <span>

#include "document_start_env.h"
#include "fax/fax_list.h"
#include "pclxl_decoder.h"
#include "pjl/pjl_fax_file.h"
#include "utilities.h"

namespace ui_entry_test {
namespace {

// Setting numbers as the settings functions take them. Number settings such as 334 go through
// RecordSettings or SetRecordNumber, while text settings such as 374, 375 and 1799 need
// SetRecordText, which passes a byte count and a pointer to the text.
constexpr WORD kSetJobType = 334;
constexpr WORD kSetQuickPrint = 1333;
// Switches the annotation on without filling any of its texts, so the tests of the start use it to
// see whether the annotation block was built.
constexpr WORD kSetPageNumber = 1299;
constexpr WORD kSetPrinterQuery = 1339;
constexpr WORD kSetExchangeFile = 374;
constexpr WORD kSetPerUserStore = 439;
constexpr WORD kSetWatermarkBitmap = 1857;
constexpr WORD kSetFaxKit = 4125;
constexpr WORD kSetFaxMode = 4113;
constexpr WORD kSetOneTimeFile = 375;
constexpr WORD kSetKeepAnswerLines = 8201;
constexpr WORD kSetAnswerFile = 1799;
constexpr WORD kSetUserIdentifier = 5129;
// The default database with capability 0x2000000 in its first word.
constexpr const char16_t* kHostlessModel = u"F:\\UIHOST.DDD";

// DRVESC_GET_FEATURE_BLOCK stands twice: the first call fetches the four-byte size, the second the
// bytes. The whole vector is compared, so a moved, missing or extra escape fails the test.
const std::vector<int> kFullStart = {DRVESC_BEGIN_DOCUMENT,    DRVESC_GET_SETTINGS,      DRVESC_GET_FEATURE_STATE,
                                     DRVESC_GET_FEATURE_BLOCK, DRVESC_GET_FEATURE_BLOCK, DRVESC_QUERY_HEADER_MODE,
                                     DRVESC_SET_SETTINGS};
// The same without a feature block: its size alone is asked.
const std::vector<int> kStartWithoutFeatureBlock = {DRVESC_BEGIN_DOCUMENT,    DRVESC_GET_SETTINGS,
                                                    DRVESC_GET_FEATURE_STATE, DRVESC_GET_FEATURE_BLOCK,
                                                    DRVESC_QUERY_HEADER_MODE, DRVESC_SET_SETTINGS};

// ---- the escapes ----

TEST_F(DocumentStart, TheEscapesGoInTheirOrderAndTheRecordKeepsWhatTheyAnswer) {
  // Any size but 0 makes the start send the second feature-block escape; ten bytes also tell this
  // block from the twelve of the identity.
  renderer.feature = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  renderer.headerMode = 1;
  DOCINFOW info{sizeof(DOCINFOW), TEXT("Quarterly report"), nullptr, nullptr, 0};
  std::vector<int> codes;
  ASSERT_EQ(Start(&info, &codes), 1);
  EXPECT_EQ(codes, kFullStart);

  ASSERT_EQ(renderer.calls.size(), kFullStart.size());
  // The flag is a DWORD of value 1 in little-endian order, hence four bytes.
  EXPECT_EQ(renderer.calls[0].second, (std::vector<BYTE>{1, 0, 0, 0})) << "the document-started flag";
  // The scripted renderer tells the two calls apart by the first input byte: 0 returns the size,
  // anything else the bytes.
  EXPECT_EQ(renderer.calls[3].second, (std::vector<BYTE>{0, 0})) << "the feature block's size";
  EXPECT_EQ(renderer.calls[4].second, (std::vector<BYTE>{1, 0})) << "then its bytes";
  EXPECT_EQ(renderer.sentSettings.size(), DMA_SETTINGS_BUFFER_SIZE);

  EXPECT_EQ(record->fDocumentStarted, 1u);
  // The answer to the header-mode escape lands in dwFaxModel; it is the 1 put into headerMode
  // above.
  EXPECT_EQ(record->dwFaxModel, 1u);
  // The identity is compared over the 12 bytes the scripted renderer hands out, which refuses a
  // buffer of any other size.
  EXPECT_EQ(std::memcmp(&record->jobIdentity, renderer.identity.data(), 12), 0);
  ASSERT_EQ(record->cbFeatureBlock, 10u);
  EXPECT_EQ(std::memcmp(record->pFeatureBlock, renderer.feature.data(), 10), 0);
  EXPECT_EQ(WText(record->szDocumentName), WText(TEXT("Quarterly report")));
  EXPECT_EQ(WText(record->szUserName), WText(TEXT("Alice")));
}

TEST_F(DocumentStart, AFailingEscapeBeforeTheHeaderModeStopsTheStartWithoutHandingTheSettingsBack) {
  // Two escapes are left out because they fail differently: a failing feature-block copy lets the
  // start go on, and a failing DRVESC_SET_SETTINGS comes after everything else was sent.
  for (int code : {DRVESC_BEGIN_DOCUMENT, DRVESC_GET_SETTINGS, DRVESC_GET_FEATURE_STATE, DRVESC_QUERY_HEADER_MODE}) {
    for (int answer : {0, -1}) {
      SCOPED_TRACE(testing::Message() << std::hex << code << std::dec << " answering " << answer);
      renderer.calls.clear();
      // The assignment replaces the whole map, so the escape that failed in the round before
      // answers 1 again.
      renderer.answers = {{code, answer}};
      std::vector<int> codes;
      EXPECT_EQ(Start(nullptr, &codes), -1);
      const std::vector<int>& all = kStartWithoutFeatureBlock;
      const auto stop = std::find(all.begin(), all.end(), code);
      // The expected codes are the prefix up to and including the failing one. For
      // DRVESC_GET_FEATURE_STATE at index 2 that is three codes; for DRVESC_QUERY_HEADER_MODE at
      // index 4 it is five, and DRVESC_SET_SETTINGS stays unsent.
      EXPECT_EQ(codes, std::vector<int>(all.begin(), stop + 1)) << "nothing after the failing escape";
    }
  }
  // Without a device context or without a record for the handle.
  renderer.answers.clear();
  // The start takes the address of a DOCINFOW pointer, so "no document information" is a valid
  // address holding a null pointer.
  const DOCINFOW* none = nullptr;
  EXPECT_EQ(DOCEV_StartDocPre(handle, nullptr, &none), -1);
  kest::testing::RecordingDc dc(renderer.Handler());
  // No record was created for handle 0x7777. The empty log below shows that the record is looked
  // up before the first escape goes out.
  EXPECT_EQ(DOCEV_StartDocPre(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777)), dc.get(), &none), -1);
  EXPECT_TRUE(EscapeCodes(dc.TakeRecord()).empty());
}

// ---- job details and the job's user ----

WText DetailsText(const DocJobDetailsBlock& block, std::size_t offset) {
  // Reads 16-bit little-endian characters from a byte offset until a zero. The bound i + 1 <
  // sizeof block keeps both bytes of a character inside the block, so a field without a terminator
  // cannot lead the read past the end.
  const auto* bytes = reinterpret_cast<const BYTE*>(&block);
  WText text;
  for (std::size_t i = offset; i + 1 < sizeof block; i += 2) {
    const WCHAR c = static_cast<WCHAR>(LE_ReadWord(bytes + i));
    if (c == 0) break;
    text += c;
  }
  return text;
}

TEST_F(DocumentStart, TheJobDetailsHoldTheFourNamesAtTheirOffsets) {
  DOCINFOW info{sizeof(DOCINFOW), TEXT("Quarterly report"), nullptr, nullptr, 0};
  ASSERT_EQ(Start(&info), 1);
  // The offsets count bytes and are written as numbers, not taken from the members, so a changed
  // layout fails here. From 1076 to 1590 there are 514 bytes, room for 256 characters of a user
  // name and the terminator.
  EXPECT_EQ(DetailsText(record->jobDetails, 0), WText(TEXT("WORKSTATION7")));
  EXPECT_EQ(DetailsText(record->jobDetails, 522), WText(TEXT("Quarterly report")));
  EXPECT_EQ(DetailsText(record->jobDetails, 1076), WText(TEXT("Alice")));
  EXPECT_EQ(DetailsText(record->jobDetails, 1590), W(kPrinterName));

  // A record without a document name: that field empty, the others filled.
  DOCINFOW unnamed{sizeof(DOCINFOW), nullptr, nullptr, nullptr, 0};
  // The same record is started again, so the name of the first document has to be cleared and not
  // just left unwritten.
  ASSERT_EQ(Start(&unnamed), 1);
  EXPECT_EQ(DetailsText(record->jobDetails, 522), WText());
  EXPECT_EQ(DetailsText(record->jobDetails, 0), WText(TEXT("WORKSTATION7")));
  EXPECT_EQ(DetailsText(record->jobDetails, 1076), WText(TEXT("Alice")));
  EXPECT_EQ(DetailsText(record->jobDetails, 1590), W(kPrinterName));
  EXPECT_EQ(record->szDocumentName[0], 0);

  // No document-information record: the block stays all zero.
  ASSERT_EQ(Start(nullptr), 1);
  // The start before this one filled three of the fields; all zeros now prove that the block is
  // cleared at each start and not kept from the last job.
  const auto* bytes = reinterpret_cast<const BYTE*>(&record->jobDetails);
  EXPECT_TRUE(std::all_of(bytes, bytes + DOCEV_JOB_DETAILS_SIZE, [](BYTE b) { return b == 0; }));

  // A name of 300 characters keeps 260, in the record and the block.
  const WText longName(300, TEXT('d'));
  DOCINFOW named{sizeof(DOCINFOW), longName.c_str(), nullptr, nullptr, 0};
  ASSERT_EQ(Start(&named), 1);
  EXPECT_EQ(WText(record->szDocumentName), WText(260, TEXT('d')));
  EXPECT_EQ(DetailsText(record->jobDetails, 522), WText(260, TEXT('d')));
}

TEST_F(DocumentStart, TheJobsUserName) {
  // The answer and the name are separate results: a failed lookup still writes a usable name, and
  // a blank name is replaced while the answer stays 1.
  struct Case {
    const char16_t* user;
    std::optional<WText> defaultUser;
    INT answer;
    WText expected;
  };
  // U+3000 is the ideographic space. A name made of it counts as blank, just like one of ordinary
  // spaces.
  const WText ideographic = {0x3000, 0x3000};
  const WText long600(299, TEXT('b'));   // 598 bytes and the terminator: 600, read and cut
  // Too long to be read, so it counts as a missing default user and answers 0; the 600-byte value
  // is read and cut to 256 characters with answer 1.
  const WText long1026(512, TEXT('c'));  // 1,026 bytes with the terminator
  const Case cases[] = {
      {u"Alice", std::nullopt, 1, WText(TEXT("Alice"))},
      {u"SYSTEM", WText(TEXT("Bob")), 1, WText(TEXT("Bob"))},
      {u"SYSTEM", std::nullopt, 0, WText(TEXT("UnknownUser"))},
      {u"System", WText(TEXT("Bob")), 1, WText(TEXT("System"))},  // only the exact spelling is a service
      {u"   ", std::nullopt, 1, WText(TEXT("UnknownUser"))},
      {ideographic.c_str(), std::nullopt, 1, WText(TEXT("UnknownUser"))},
      {u"SYSTEM", WText(TEXT("  ")), 1, WText(TEXT("UnknownUser"))},
      {u"SYSTEM", long600, 1, WText(256, TEXT('b'))},
      {u"SYSTEM", long1026, 0, WText(TEXT("UnknownUser"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "user of " << WText(c.user).size() << " chars, default "
                                    << (c.defaultUser ? c.defaultUser->size() : 0));
    pt::SetUserName(c.user);
    SetDefaultUser(c.defaultUser);
    WCHAR name[DOCEV_USER_NAME_CHARS] = {};
    // Passed by address, so it is set to the full capacity again in each round.
    DWORD chars = DOCEV_USER_NAME_CHARS;
    EXPECT_EQ(DOCEV_GetJobUserName(name, &chars), c.answer);
    EXPECT_EQ(WText(name), c.expected);
  }
  pt::SetUserName(u"SYSTEM");
  // A service account without a default user fails the document start.
  SetDefaultUser(std::nullopt);
  // The 0 that DOCEV_GetJobUserName answers here becomes -1 for the whole start, although a name
  // was written.
  EXPECT_EQ(Start(nullptr), -1);
}

// ---- the extension block ----

class ExtensionSource : public DocumentStart {
 protected:
  // Extension blocks told apart by their bytes after the block's version
  // word, which the stores keep as the model has it.
  std::vector<BYTE> Block(BYTE seed) {
    // Starting from the model's defaults keeps bytes 0 and 1, the version word, as the stores have
    // them; a made-up version would not come back unchanged.
    std::vector<BYTE> block = ModelDefaults();
    // The cast wraps at 256: with seed 1, byte 2 is 1 + 14 = 15 and byte 40 is 281 - 256 = 25.
    // Blocks of different seeds differ in each byte from the third on.
    for (std::size_t i = 2; i < block.size(); ++i) block[i] = static_cast<BYTE>(seed + i * 7);
    return block;
  }
  std::vector<BYTE> RecordBlock() {
    // The extension block lies behind the DEVMODE part and runs to the end of the settings buffer.
    return std::vector<BYTE>(record->settings + DMA_DEVMODE_SIZE, record->settings + DMA_SETTINGS_BUFFER_SIZE);
  }
  std::vector<BYTE> ModelDefaults() {
    std::vector<BYTE> block(DMA_EXTENSION_SIZE);
    EXPECT_TRUE(PRND_GetDefaultExtensionBlock(handle, block.data()));
    return block;
  }
  void Load(const WText& exchangeFile, INT perUser, BOOL wantTmbInfo = FALSE) {
    // This comes first because it copies a whole settings buffer over the record and would wipe a
    // file name written before it. The load then reads both settings from the record and replaces
    // its extension part.
    RecordSettings({{kSetPerUserStore, static_cast<DWORD>(perUser)}});
    SetRecordText(kSetExchangeFile, exchangeFile);
    DOCEV_LoadExtensionBlock(handle, context, record, wantTmbInfo);
  }
};

TEST_F(ExtensionSource, TheFileTheStoreOrTheModelDefault) {
  // Nothing stored: the model's defaults, from either store.
  for (INT perUser : {0, 1}) {
    // With no file named and nothing stored, both values of setting 439 have to end at the same
    // defaults.
    Load(WText(), perUser);
    EXPECT_EQ(RecordBlock(), ModelDefaults());
  }

  // One seed for each source, so the bytes in the record tell which source was read.
  const std::vector<BYTE> sheet = Block(1), user = Block(2), printerData = Block(3);
  const WText file = WText(TEXT("C:\\sheet.tmp"));
  driver_env::WriteText(file, "");
  // The target depends on the arguments: a path without a printer handle writes the file, while
  // the two calls below pass the handle, no path and the store to use.
  ASSERT_TRUE(PRND_SaveSettingsBlocks(nullptr, context, file.c_str(), 0, nullptr, 0, sheet.data(), nullptr, 0));
  ASSERT_TRUE(PRND_SaveSettingsBlocks(Admin(), context, nullptr, PRND_STORE_USER, nullptr, 0, user.data(), nullptr, 0));
  ASSERT_TRUE(PRND_SaveSettingsBlocks(Admin(), context, nullptr, PRND_STORE_PRINTER_DATA, nullptr, 0, printerData.data(),
                                      nullptr, 0));
  struct Case {
    const char16_t* path;
    INT perUser;
    const std::vector<BYTE>* expected;
  };
  // A file that can be read wins whatever setting 439 says. Otherwise 1 leads to the user's store
  // and 0 to the printer data, and the load goes on without an error.
  const Case cases[] = {
      {u"C:\\sheet.tmp", 1, &sheet},
      {u"C:\\sheet.tmp", 0, &sheet},
      {u"\\\\.\\PIPE\\x", 1, &user},  // a pipe in any letter case is no file
      {u"\\\\.\\pipe\\x", 0, &printerData},
      {u"\\\\server\\share\\sheet.tmp", 0, &printerData},  // refused like a missing file
      {u"C:\\missing.tmp", 1, &user},
      {u"", 0, &printerData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path of " << WText(c.path).size() << " chars, per-user " << c.perUser);
    Load(W(c.path), c.perUser);
    EXPECT_EQ(RecordBlock(), *c.expected);
  }
}

TEST_F(ExtensionSource, TheTmbInfoBlockComesOnlyWhenWanted) {
  const std::vector<BYTE> stored = Block(4);
  const std::vector<BYTE> tmb = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  ASSERT_TRUE(PRND_SaveSettingsBlocks(Admin(), context, nullptr, PRND_STORE_PRINTER_DATA, nullptr, 0, stored.data(),
                                      tmb.data(), static_cast<DWORD>(tmb.size())));
  // The TMBINFO block is already stored at this point, so the null pointer comes from the FALSE
  // and not from an empty store.
  Load(WText(), 0, FALSE);
  EXPECT_EQ(record->pTmbInfo, nullptr);
  Load(WText(), 0, TRUE);
  ASSERT_EQ(record->cbTmbInfo, tmb.size());
  EXPECT_EQ(std::memcmp(record->pTmbInfo, tmb.data(), tmb.size()), 0);
}

// ---- the feature block and the TMBINFO block through the start ----

TEST_F(DocumentStart, TheFeatureBlockAndTheTmbInfoItStandsFor) {
  // Size 0: none; the copy failing: none.
  ASSERT_EQ(Start(nullptr), 1);
  EXPECT_EQ(record->pFeatureBlock, nullptr);
  EXPECT_EQ(record->pTmbInfo, nullptr) << "not wanted";
  renderer.feature = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The size call still answers 1 and reports 10 bytes; the second call alone fails. The start
  // carries on and answers 1, unlike with the escapes that stop it.
  renderer.featureCopyAnswer = 0;
  ASSERT_EQ(Start(nullptr), 1);
  EXPECT_EQ(record->pFeatureBlock, nullptr);
  // The size already reported must not stay behind without a block: the count and the pointer go
  // back to empty together.
  EXPECT_EQ(record->cbFeatureBlock, 0u);

  // A feature block wants TMBINFO; none stored: the feature block's copy.
  renderer.featureCopyAnswer = 1;
  ASSERT_EQ(Start(nullptr), 1);
  ASSERT_EQ(record->cbFeatureBlock, 10u);
  ASSERT_EQ(record->cbTmbInfo, 10u);
  // The TMBINFO is a copy in memory of its own, so releasing or replacing one block leaves the
  // other intact.
  EXPECT_NE(record->pTmbInfo, record->pFeatureBlock);
  EXPECT_EQ(std::memcmp(record->pTmbInfo, renderer.feature.data(), 10), 0);
  EXPECT_EQ(record->dwQueryValue, 0u);
  EXPECT_EQ(record->dwQueryCount, 0u);

  // Setting 1339 wants it too: the stored block, not the feature block.
  const std::vector<BYTE> tmb = {0xB1, 0xB2, 0xB3};
  // Saving takes an extension block along with the TMBINFO. The model's defaults are used, so the
  // TMBINFO is what this store adds.
  std::vector<BYTE> block(DMA_EXTENSION_SIZE);
  ASSERT_TRUE(PRND_GetDefaultExtensionBlock(handle, block.data()));
  ASSERT_TRUE(PRND_SaveSettingsBlocks(Admin(), context, nullptr, PRND_STORE_PRINTER_DATA, nullptr, 0, block.data(),
                                      tmb.data(), static_cast<DWORD>(tmb.size())));
  // Without a feature block, setting 1339 is the one remaining reason to load the TMBINFO. Three
  // bytes coming back instead of ten show that it is the stored block.
  renderer.feature.clear();
  RendererSettings({{kSetPrinterQuery, 1}});
  ASSERT_EQ(Start(nullptr), 1);
  ASSERT_EQ(record->cbTmbInfo, tmb.size());
  EXPECT_EQ(std::memcmp(record->pTmbInfo, tmb.data(), tmb.size()), 0);
  EXPECT_EQ(record->dwQueryValue, 0u);
}

// ---- the PC-fax hand-off ----

// The fake PC-fax library's script and what it saw.
struct FakeFax {
  // 1 accepts the job; 0 stands for a cancelled dialog and makes the hand-off answer -1.
  INT result = 1;
  std::string answer;  // written into the buffer, at most its size
  int calls = 0;
  HMODULE resources = nullptr;
  HWND owner = nullptr;
  // The library is called with 0 or 2, so -1 means that no call took place.
  INT mode = -1;
  // Starts as TRUE so that a call that did not happen cannot look like a disabled window.
  BOOL ownerEnabledDuringCall = TRUE;
};
// The exported function has a fixed signature with no room for a context, so it finds its script
// here. The fixture sets the pointer before a test and clears it afterwards; a call in between
// needs it to be non-null.
FakeFax* g_fax = nullptr;

INT WINAPI FakeStartDocFax(HMODULE resources, HWND owner, LPSTR answer, INT mode) {
  ++g_fax->calls;
  g_fax->resources = resources;
  g_fax->owner = owner;
  g_fax->mode = mode;
  // Sampled inside the call, because the window is enabled again by the time the caller gets
  // control back.
  g_fax->ownerEnabledDuringCall = owner != nullptr ? IsWindowEnabled(owner) : TRUE;
  // No terminator is added and the bytes behind the answer stay untouched. The zeros the tests
  // find there come from the caller's buffer.
  std::memcpy(answer, g_fax->answer.data(), std::min<std::size_t>(g_fax->answer.size(), DOCEV_FAX_ANSWER_SIZE));
  return g_fax->result;
}

// The fake module is registered, loaded and counted under this path, so all three have to use the
// same string.
constexpr const char16_t* kFaxLibrary = u"C:\\Drivers\\x64\\3\\kestpcfax.dll";

class FaxHandOff : public DocumentStart {
 protected:
  FakeFax fax;
  HWND application = nullptr;

  void SetUp() override {
    DocumentStart::SetUp();
    // Points into the fixture, so a test may assign a new FakeFax to fax but must not replace the
    // object itself.
    g_fax = &fax;
    pt::FakeModule module;
    // The step over void (*)() is the neutral function pointer type that compilers accept without
    // a warning about mismatched function casts.
    module.exports["StartDocFax"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeStartDocFax));
    pt::RegisterFakeModule(kFaxLibrary, module);
    // This module loads but exports nothing, which separates "library found, function missing"
    // from "library missing".
    pt::RegisterFakeModule(u"C:\\Drivers\\x64\\3\\noentry.dll", pt::FakeModule{});
    // "#32770" is the system's dialog class, so no window class has to be registered first.
    application = CreateWindowExW(0, TEXT("#32770"), TEXT("Application"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(application, nullptr);
    SetActiveWindow(application);
  }
  void TearDown() override {
    if (application != nullptr) DestroyWindow(application);
    // The script is a member of the fixture and ends with it; the global pointer must not outlive
    // it.
    g_fax = nullptr;
    DocumentStart::TearDown();
  }
  // A fax job on a printer with the fax kit, the rest as given.
  void FaxJob(std::initializer_list<std::pair<WORD, DWORD>> more = {}) {
    // Rewrites all of the record's settings first, which also drops the answer file and the
    // switches of an earlier job in the same test. The kit and the extra settings have to follow.
    RecordSettings({{kSetJobType, 5}});
    SetRecordNumber(kSetFaxKit, 1);
    for (const auto& [id, value] : more) SetRecordNumber(id, static_cast<INT>(value));
  }
  INT RunLibrary(const char16_t* library) {
    // A null library stays null, to test the missing path. The mode comes from setting 4113: 0
    // gives mode 0, any other value mode 2.
    return DOCEV_RunFaxLibrary(library != nullptr ? W(library) : nullptr, application,
                               RecordNumber(kSetFaxMode) != 0 ? 2 : 0, record);
  }
};

TEST_F(FaxHandOff, WhenTheHandOffActsAndWhatAReadyFileAnswers) {
  kest::testing::RecordingDc dc;
  const WText temp = TempFolder();
  const WText full = temp + TEXT("ready.txt"), empty = temp + TEXT("empty.txt");
  driver_env::WriteText(full, "555\n");
  driver_env::WriteText(empty, "");
  // A directory that already exists is as good as a new one, so both outcomes count as success.
  ASSERT_EQ(CreateDirectoryW(TEXT("C:\\Data"), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS, TRUE);
  // The content equals that of the accepted file, so the folder alone explains the refusal.
  driver_env::WriteText(WText(TEXT("C:\\Data\\ready.txt")), "555\n");

  struct Case {
    const char* what;
    DWORD jobType;
    INT kit;
    WText readyFile;
    INT expected;
  };
  // An answer of 1 lets the start go on, also when the hand-off has nothing to do; -1 stops the
  // job. A named ready file is used in place of the library, and it must exist, hold data and lie
  // in a temporary folder.
  const Case cases[] = {
      {"no kit", 5, 0, WText(), 1},
      {"another job type", 1, 1, WText(), 1},
      {"a ready file", 5, 1, full, 1},
      {"an empty ready file", 5, 1, empty, -1},
      {"a missing ready file", 5, 1, temp + TEXT("missing.txt"), -1},
      {"a ready file outside the temporary folders", 5, 1, WText(TEXT("C:\\Data\\ready.txt")), -1},
      {"the library's name the model cannot answer", 5, 1, WText(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before the two writes below, since it overwrites the kit and the file name with
    // the defaults.
    RecordSettings({{kSetJobType, c.jobType}});
    SetRecordNumber(kSetFaxKit, c.kit);
    SetRecordText(kSetOneTimeFile, c.readyFile);
    EXPECT_EQ(DOCEV_RunFaxHandOff(dc.get(), handle, context), c.expected);
    // The counter is not reset between the cases, so 0 holds for all the rounds so far.
    EXPECT_EQ(fax.calls, 0) << "nothing loaded";
    EXPECT_EQ(RecordText(kSetAnswerFile), WText());
  }
  EXPECT_EQ(DOCEV_RunFaxHandOff(nullptr, handle, context), -1);
  // An unknown handle counts as nothing to do and answers 1, whereas DOCEV_StartDocPre answers -1
  // for the same handle.
  EXPECT_EQ(DOCEV_RunFaxHandOff(dc.get(), reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777)), context), 1);

  // The hand-off names the shared folder in the user's key of string 9368.
  WCHAR folder[MAX_PATH + 1] = {};
  ASSERT_TRUE(UTIL_GetSharedFolder(FAXL_PHONE_BOOK_FOLDER_KIND, folder, MAX_PATH + 1));
  EXPECT_NE(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
  HKEY key = nullptr;
  // Opened and not created, so the test fails if the hand-off did not write the key.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Corvane\\ZQ KBN Printer Driver\\Phone Book"), 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  WCHAR value[MAX_PATH + 1] = {};
  DWORD cb = sizeof value;
  // A null value name reads the key's default value, which is where the folder is kept.
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &cb), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(WText(value), WText(folder));
}

TEST_F(FaxHandOff, TheLibrarysAnswerGoesToTheRecordAndAZqfFile) {
  // The first line fits its slot; the second, at 40 characters, is longer than the 31 that a slot
  // holds beside its terminator.
  const std::string first(10, 'a');
  const std::string second(40, 'b');
  fax.answer = first + "\n" + second + "\nto=5551234\n";
  // Setting 8201 moves the first two lines into the record and takes them out of what goes to the
  // file.
  FaxJob({{kSetKeepAnswerLines, 1}});
  ASSERT_EQ(RunLibrary(kFaxLibrary), 1);
  EXPECT_EQ(fax.calls, 1);
  EXPECT_EQ(fax.owner, application);
  EXPECT_EQ(fax.mode, 0);
  EXPECT_EQ(fax.resources, UTIL_ResourceModule());
  EXPECT_EQ(pt::ModuleUseCount(kFaxLibrary), 0u) << "the library is freed";

  EXPECT_EQ(std::string(record->faxAnswer[0]), first);
  EXPECT_EQ(std::string(record->faxAnswer[1]), second.substr(0, 31));
  EXPECT_EQ(record->faxAnswer[1][31], 0);

  const WText path = RecordText(kSetAnswerFile);
  EXPECT_TRUE(PJL_IsDriverTempPath(path.c_str(), TEXT("ZQF"))) << "a ZQF temporary file";
  EXPECT_EQ(WText(record->szFaxAnswerFile), path);
  const std::string bytes = driver_env::ReadText(path);
  // The file is written at the full buffer size, whatever the length of the answer.
  ASSERT_EQ(bytes.size(), DOCEV_FAX_ANSWER_SIZE);
  const std::string rest = "to=5551234\n";
  // The two lines with their line feeds take 11 + 41 = 52 bytes. They are removed and the
  // remaining 11 bytes move to the front, with zeros behind them.
  EXPECT_EQ(bytes.substr(0, rest.size()), rest) << "both lines gone";
  EXPECT_TRUE(std::all_of(bytes.begin() + rest.size(), bytes.end(), [](char b) { return b == 0; }));

  // Without setting 8201 the answer goes into the file whole; mode 2 with
  // setting 4113.
  std::memset(record->faxAnswer, 0, sizeof record->faxAnswer);
  // Resets setting 8201 as well. The slots were cleared just before, so an empty first slot shows
  // that no line was taken this time.
  FaxJob({{kSetFaxMode, 1}});
  ASSERT_EQ(RunLibrary(kFaxLibrary), 1);
  EXPECT_EQ(fax.mode, 2);
  EXPECT_EQ(record->faxAnswer[0][0], 0);
  const std::string whole = driver_env::ReadText(RecordText(kSetAnswerFile));
  ASSERT_EQ(whole.size(), DOCEV_FAX_ANSWER_SIZE);
  EXPECT_EQ(whole.substr(0, fax.answer.size()), fax.answer);
}

TEST_F(FaxHandOff, TheWindowIsDisabledOnlyDuringTheCallAndTheLibraryFreedOnEveryPath) {
  struct Case {
    const char* what;
    const char16_t* library;
    INT result;
    INT expected;
    int calls;
  };
  // A library that cannot be loaded or lacks the function does not hold up the job: the answer is
  // 1 without a call. A cancelled dialog alone gives -1.
  const Case cases[] = {
      {"answered", kFaxLibrary, 1, 1, 1},
      {"cancelled", kFaxLibrary, 0, -1, 1},
      {"no entry", u"C:\\Drivers\\x64\\3\\noentry.dll", 1, 1, 0},
      {"no library", u"C:\\Drivers\\x64\\3\\missing.dll", 1, 1, 0},
      {"no path", nullptr, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaxJob();
    // Assigned in place, so g_fax stays valid while the counter and the recorded arguments start
    // afresh.
    fax = FakeFax{};
    fax.result = c.result;
    fax.answer = "line\n";
    EXPECT_EQ(RunLibrary(c.library), c.expected);
    EXPECT_EQ(fax.calls, c.calls);
    if (c.calls > 0) {
      EXPECT_FALSE(fax.ownerEnabledDuringCall);
    }
    // Checked on each path, because a window left disabled after a cancelled dialog would lock the
    // user out of the application.
    EXPECT_TRUE(IsWindowEnabled(application));
    if (c.library != nullptr) {
      EXPECT_EQ(pt::ModuleUseCount(c.library), 0u);
    }
    if (c.expected == -1) {
      // FaxJob emptied the setting at the start of the round, so a name here could come from this
      // call alone.
      EXPECT_EQ(RecordText(kSetAnswerFile), WText()) << "no answer file";
    }
  }
}

TEST_F(FaxHandOff, TheAnswerLinesStayWithinTheirSlotsAndTheBuffer) {
  struct Case {
    const char* what;
    std::string answer;
    std::string first, second, rest;
  };
  // A line ends at a line feed, at a NUL or at the end of the buffer. The line feed is removed
  // with its line but the NUL stays: "ab", NUL, "cd" gives "ab" and an empty second line, and the
  // rest begins with the NUL. An overlong line is consumed whole although its slot keeps 31
  // characters.
  const Case cases[] = {
      {"two short lines", "ab\ncd\nef", "ab", "cd", "ef"},
      {"one line and a NUL", std::string("ab\0cd\n", 6), "ab", "", std::string("\0cd\n", 4)},
      {"no line feed at all", std::string(DOCEV_FAX_ANSWER_SIZE, 'x'), std::string(31, 'x'), "", ""},
      {"a last line without line feed", std::string(DOCEV_FAX_ANSWER_SIZE - 3, 'y') + "\nzz",
       std::string(31, 'y'), "zz", ""},
      {"empty lines", "\n\nrest", "", "", "rest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Exactly the size passed on, so the two cases that fill it have no spare zero behind the last
    // byte to stop at.
    std::vector<BYTE> buffer(DOCEV_FAX_ANSWER_SIZE, 0);
    std::copy(c.answer.begin(), c.answer.end(), buffer.begin());
    CHAR slots[2][DOCEV_FAX_ANSWER_LINE];
    // Filled with a byte other than zero, so the terminators must come from the function.
    std::memset(slots, 0x55, sizeof slots);
    DOCEV_TakeFaxAnswerLines(buffer.data(), DOCEV_FAX_ANSWER_SIZE, slots);
    EXPECT_EQ(std::string(slots[0]), c.first);
    EXPECT_EQ(std::string(slots[1]), c.second);
    // Compared by length and not as a C string, because the rest may itself begin with a NUL.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), c.rest.size()), c.rest);
    // The bytes freed by moving the rest to the front must be zeroed, or parts of the removed
    // lines would end up in the answer file.
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(c.rest.size()), buffer.end(),
                            [](BYTE b) { return b == 0; }));
  }
}

// The answer file a job leaves goes at DELETEDC, or at the next start.
TEST_F(FaxHandOff, AnAnswerFileTheJobLeftIsDeletedAtDeleteDcAndAtTheNextStart) {
  fax.answer = "to=5551234\n";
  FaxJob();
  ASSERT_EQ(RunLibrary(kFaxLibrary), 1);
  // Copied out, because the start below empties the field in the record.
  const WText first = record->szFaxAnswerFile;
  ASSERT_NE(GetFileAttributesW(first.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(Start(nullptr), 1);
  EXPECT_EQ(GetFileAttributesW(first.c_str()), INVALID_FILE_ATTRIBUTES) << "the next start";
  EXPECT_EQ(record->szFaxAnswerFile[0], 0);

  FaxJob();
  ASSERT_EQ(RunLibrary(kFaxLibrary), 1);
  const WText second = record->szFaxAnswerFile;
  ASSERT_NE(GetFileAttributesW(second.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(DOCEV_DeleteRecord(handle));
  // The record is gone and the pointer with it. TearDown deletes by handle and stops at the first
  // FALSE, so a record already deleted does no harm.
  record = nullptr;
  EXPECT_EQ(GetFileAttributesW(second.c_str()), INVALID_FILE_ATTRIBUTES) << "DELETEDC";
}

// ---- the job-type check and the order of the three questions ----

TEST_F(DocumentStart, SecureAndStoredJobsNeedTheUserIdentifier) {
  kest::testing::RecordingDc dc;
  struct Case {
    DWORD jobType;
    const char16_t* identifier;
    INT expected;
  };
  // Job types 1 and 2 are refused while setting 5129 is empty; 0 and 3 pass without it.
  const Case cases[] = {{1, u"", -1}, {2, u"", -1}, {1, u"kim", 1}, {2, u"kim", 1}, {0, u"", 1}, {3, u"", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "job type " << c.jobType << ", identifier of " << WText(c.identifier).size());
    // Forgets the boxes of the round before, so the count below belongs to this case.
    pt::ResetMessageBoxes();
    RecordSettings({{kSetJobType, c.jobType}});
    SetRecordText(kSetUserIdentifier, W(c.identifier));
    // The reply has to be queued before the check runs, since the box is answered during the call.
    if (c.expected == -1) pt::ExpectMessageBox({IDOK, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(DOCEV_CheckJobTypeText(dc.get(), handle), c.expected);
    const auto shown = pt::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), c.expected == -1 ? 1u : 0u);
    if (shown.empty()) continue;
    EXPECT_EQ(shown[0].owner, nullptr);
    EXPECT_NE(shown[0].style & MB_SYSTEMMODAL, 0u);
    EXPECT_EQ(shown[0].caption, WText(TEXT("Printer Driver")));
    WCHAR text[512] = {};
    // The expected text is loaded from the same string resource, so a reworded string does not
    // break the test.
    ASSERT_GT(LoadStringW(UTIL_ResourceModule(), 9328, text, 512), 0);
    EXPECT_EQ(shown[0].text, WText(text));
  }
  EXPECT_EQ(DOCEV_CheckJobTypeText(nullptr, handle), -1);
  EXPECT_EQ(DOCEV_CheckJobTypeText(dc.get(), reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777))), 1);
}

TEST_F(DocumentStart, TheFirstQuestionNotAnsweringOneDecidesAndTheSettingsStillGoBack) {
  // The job-type check refuses: the settings go back, tidied, and the
  // annotation block is built.
  RendererSettings({{kSetJobType, 1}, {kSetQuickPrint, 1}, {kSetPageNumber, 1}});
  pt::ExpectMessageBox({IDOK, std::nullopt, std::nullopt, std::nullopt});
  std::vector<int> codes;
  EXPECT_EQ(Start(nullptr, &codes), -1);
  // The refusal is held back until the end: DRVESC_SET_SETTINGS still goes out as the last escape
  // before the start answers -1.
  EXPECT_EQ(codes, kStartWithoutFeatureBlock);
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u);
  INT quick = -1;
  // Read from the bytes the renderer received, not from the record, to show that the fix-ups ran
  // before the settings were sent.
  ASSERT_TRUE(DEVM_ReadNumber(kSetQuickPrint, renderer.sentSettings.data(), record->printerSettings, &quick));
  EXPECT_EQ(quick, 0) << "the fix-ups ran";
  EXPECT_EQ(record->annotation.annotationOn, 1u);

  // A refused hand-off decides before the check: no box.
  pt::ResetMessageBoxes();
  // The start loads the record itself, so the kit has to be in the printer's stored settings;
  // writing it to the record beforehand, as the hand-off tests do, would not reach the question.
  StorePrinterSettings({{kSetFaxKit, 1}});
  RendererSettings({{kSetJobType, 5}});
  const WText empty = TempFolder() + TEXT("empty.txt");
  driver_env::WriteText(empty, "");
  {
    std::vector<BYTE> with = renderer.settings;
    const WCHAR* text = empty.c_str();
    // The text is passed by the address of its pointer, and the length counts bytes with the
    // terminator: a path of 20 characters gives 42.
    ASSERT_EQ(DMAC_SetValue(kSetOneTimeFile, with.data(), printer.data(), DMA_TYPE_TEXT,
                            static_cast<INT>((empty.size() + 1) * sizeof(WCHAR)), &text),
              DMA_OK);
    renderer.settings = with;
  }
  EXPECT_EQ(Start(nullptr, &codes), -1);
  EXPECT_EQ(codes, kStartWithoutFeatureBlock);
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());

  // A setting 5005 that fails makes the answer -1, the annotation block
  // still built.
  RendererSettings({{kSetPageNumber, 1}});
  renderer.answers = {{DRVESC_SET_SETTINGS, 0}};
  // The first start of this test left a 1 here; without the reset the check below would pass on
  // the old value.
  record->annotation.annotationOn = 0;
  EXPECT_EQ(Start(nullptr), -1);
  EXPECT_EQ(record->annotation.annotationOn, 1u);
}

// ---- the annotation block ----

class AnnotationBlock : public DocumentStart {
 protected:
  EscAnnotationBlock block{};

  void Build(std::initializer_list<std::pair<WORD, DWORD>> on, LPCWSTR document = TEXT("Minutes")) {
    SettingsWith(on);
    // The fill leaves no field zero by chance, so each text and switch expected to be empty must
    // have been written by the builder.
    std::memset(&block, 0x55, sizeof block);
    ASSERT_EQ(DOCEV_BuildAnnotationBlock(&block, handle, nullptr, settings.data(), printer.data(), document, context),
              1);
  }
};

TEST_F(AnnotationBlock, EachFieldBySetting) {
  SYSTEMTIME when{};
  when.wYear = 2026;
  when.wMonth = 3;
  // Day, month, hour and minute have one digit each, to show that dates and times are padded with
  // zeros.
  when.wDay = 7;
  when.wHour = 9;
  when.wMinute = 5;
  pt::SetLocalTime(when);
  pt::SetLocaleValue(0x0409, LOCALE_IDATE, u"0");
  struct Case {
    WORD setting;
    DWORD first;
    WText user, host, document, date, time;
  };
  // Each row switches on one setting and expects the other texts to stay empty. Setting 1299 has
  // no text of its own yet turns annotationOn to 1, and setting 1297 puts the user before the
  // host.
  const Case cases[] = {
      {0, 0, WText(), WText(), WText(), WText(), WText()},
      {1296, 1, WText(TEXT("Alice")), WText(), WText(), WText(), WText()},
      {1297, 1, WText(), WText(TEXT("Alice\\WORKSTATION7")), WText(), WText(), WText()},
      {1298, 1, WText(), WText(), WText(TEXT("Minutes")), WText(), WText()},
      {1299, 1, WText(), WText(), WText(), WText(), WText()},
      {1300, 1, WText(), WText(), WText(), WText(TEXT("03/07/2026")), WText()},
      {1301, 1, WText(), WText(), WText(), WText(), WText(TEXT("09:05"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    if (c.setting != 0) {
      Build({{c.setting, 1}});
    } else {
      Build({});
    }
    EXPECT_EQ(block.annotationOn, c.first);
    EXPECT_EQ(WText(block.userName), c.user);
    EXPECT_EQ(WText(block.userAndHost), c.host);
    EXPECT_EQ(WText(block.documentName), c.document);
    EXPECT_EQ(WText(block.date), c.date);
    EXPECT_EQ(WText(block.time), c.time);
    EXPECT_TRUE(std::all_of(std::begin(block.switches), std::end(block.switches), [](SHORT s) { return s == 0; }));
  }
}

TEST_F(AnnotationBlock, TheDateFollowsTheLocalesOrder) {
  SYSTEMTIME when{};
  when.wYear = 2026;
  // The day is below 13 and differs from the month, so exchanged fields give another date that
  // still looks valid: 11/04 against 04/11.
  when.wMonth = 11;
  when.wDay = 4;
  pt::SetLocalTime(when);
  // Orders 0 and 1 put the month or the day first. Order 2 puts the year first, and so does a
  // value that is none of the three.
  const std::pair<const char16_t*, WText> cases[] = {
      {u"0", WText(TEXT("11/04/2026"))},
      {u"1", WText(TEXT("04/11/2026"))},
      {u"2", WText(TEXT("2026/11/04"))},
      {u"3", WText(TEXT("2026/11/04"))},
      {u"", WText(TEXT("2026/11/04"))},  // unreadable
  };
  for (const auto& [order, expected] : cases) {
    SCOPED_TRACE(testing::Message() << "order of " << WText(order).size() << " chars");
    pt::SetLocaleValue(0x0409, LOCALE_IDATE, order);
    Build({{1300, 1}});
    EXPECT_EQ(WText(block.date), expected);
  }
}

TEST_F(AnnotationBlock, UserTextsSurviveTheAnsiCodePageOrGoEmpty) {
  // 63 ANSI bytes and the terminator fit the user name; 64 do not.
  pt::SetUserName(std::u16string(63, u'u'));
  Build({{1296, 1}});
  EXPECT_EQ(WText(block.userName), WText(63, TEXT('u')));
  pt::SetUserName(std::u16string(64, u'u'));
  Build({{1296, 1}});
  EXPECT_EQ(WText(block.userName), WText());
  // An overlong name empties the text but does not switch the annotation off.
  EXPECT_EQ(block.annotationOn, 1u);

  // Under 932 the limit counts bytes: 32 double-byte characters are 64.
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  const char16_t kana = 0x30A2;
  pt::SetUserName(std::u16string(31, kana));
  Build({{1296, 1}});
  // 31 characters take 62 bytes and fit in 64 with the terminator; 32 take 64 and leave no room
  // for it. Counting characters would let both pass.
  EXPECT_EQ(WText(block.userName), WText(31, kana));
  pt::SetUserName(std::u16string(32, kana));
  Build({{1296, 1}});
  EXPECT_EQ(WText(block.userName), WText());
  // Back to one byte for each character, which the lengths below rely on.
  ASSERT_TRUE(pt::SetAnsiCodePage(1252));

  // User and host in 32 bytes; "UnknownHost" when the computer has no name
  // to give.
  pt::SetUserName(u"Alice");
  pt::FailNthCall("GetComputerNameW", 1, true);
  Build({{1297, 1}});
  // Cleared right after the build, so the later calls get the computer name set for them.
  pt::ClearFailures();
  EXPECT_EQ(WText(block.userAndHost), WText(TEXT("Alice\\UnknownHost")));
  pt::SetComputerName(std::u16string(25, u'H'));
  Build({{1297, 1}});
  // "Alice\" takes 6 bytes, so 25 more make 31 and the terminator fills the 32. With one more
  // character the whole text is emptied, not cut.
  EXPECT_EQ(WText(block.userAndHost), WText(TEXT("Alice\\")) + WText(25, TEXT('H'))) << "31 bytes fit";
  pt::SetComputerName(std::u16string(26, u'H'));
  Build({{1297, 1}});
  EXPECT_EQ(WText(block.userAndHost), WText()) << "32 do not";

  // A model with capability 0x2000000 shows the user alone.
  Open(kHostlessModel);
  Build({{1297, 1}});
  // The computer name still has the 26 characters that were too long just before, so the host is
  // neither shown nor counted against the limit.
  EXPECT_EQ(WText(block.userAndHost), WText(TEXT("Alice")));
}

// The whole start through StartDocW into the real renderer: the settings it
// holds afterwards carry the extension block stored in "N_Dev", tidied by
// the fix-ups (quick print on, no watermark text: the watermark bitmap goes).
TEST_F(DocumentEvents, ThroughStartDocTheRendererHoldsTheStoredExtensionBlockAndTheFixUps) {
  // This test uses the base fixture: there is no record made by hand and no scripted renderer, so
  // the whole chain runs from StartDocW on.
  constexpr WORD kQuickPrint = 1333;
  constexpr WORD kWatermarkBitmap = 1857;
  constexpr WORD kAnswerFile = 1799;
  auto setText = [&](std::vector<BYTE>& buffer, WORD id, const WText& text) {
    const WCHAR* value = text.c_str();
    ASSERT_EQ(DMAC_SetValue(id, buffer.data(), printer.data(), DMA_TYPE_TEXT,
                            static_cast<INT>((text.size() + 1) * sizeof(WCHAR)), &value),
              DMA_OK);
  };
  std::vector<BYTE> stored = SettingsWith({});
  setText(stored, kWatermarkBitmap, WText(TEXT("C:\\seal.bmp")));
  // A text the fix-ups leave alone. It must arrive unchanged and so proves that the block came
  // from the store and not from the model's defaults.
  setText(stored, kAnswerFile, WText(TEXT("C:\\marker.tmp")));
  HANDLE admin = OpenPrinter();
  // The store takes the extension part alone, so the pointer skips the DEVMODE at the front of the
  // buffer.
  ASSERT_TRUE(PRND_SaveSettingsBlocks(admin, context, nullptr, PRND_STORE_PRINTER_DATA, nullptr, 0,
                                      stored.data() + DMA_DEVMODE_SIZE, nullptr, 0));
  ClosePrinter(admin);
  std::vector<BYTE> expected = stored;
  setText(expected, kWatermarkBitmap, WText());

  // Quick print comes from the application's DEVMODE while the watermark bitmap comes from the
  // store. The fix-up can act on the pair only after both were brought together.
  const std::vector<BYTE> devmode = OwnDevmode({{kQuickPrint, 1}});
  HDC dc = CreateDCW(nullptr, W(kPrinterName), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW info{sizeof(DOCINFOW), TEXT("Stored block"), nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  std::vector<BYTE> held(DMA_SETTINGS_BUFFER_SIZE);
  // Asked after StartDocW, so the answer is what the renderer holds once the start has handed the
  // settings back.
  ASSERT_GT(ExtEscape(dc, DRVESC_GET_SETTINGS, 0, nullptr, static_cast<int>(held.size()),
                      reinterpret_cast<LPSTR>(held.data())),
            0);
  // The comparison begins behind the DEVMODE part, which holds the application's values and not
  // the stored ones.
  EXPECT_TRUE(std::equal(held.begin() + DMA_DEVMODE_SIZE, held.end(), expected.begin() + DMA_DEVMODE_SIZE))
      << "the stored block, its watermark bitmap emptied";
  INT quick = 0;
  EXPECT_TRUE(DEVM_ReadNumber(kQuickPrint, held.data(), nullptr, &quick));
  EXPECT_EQ(quick, 1);
  // A page with a shape on it takes the job to its end, so that the spooled bytes can be checked
  // as well.
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_TRUE(Rectangle(dc, 100, 100, 900, 600));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));

  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(W(kPrinterName));
  // Makes sure there is a job before the first one is read, and that the start did not produce a
  // second.
  ASSERT_EQ(jobs.size(), 1u);
  CheckedJobBytes(jobs[0]);
}

}  // namespace
}  // namespace ui_entry_test
