// The job-owner record through a recording hook: the user-name rules, printer
// and port, kinds and their texts, and the fax cover file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "job_owner_env.h"
#include "job_owner_recorder.h"
#include "special_files.h"

namespace jown_test {
namespace {

// Fixture for builds that end in the recording hook. Tests change settings, take a Context() and
// pass it to Build, which compares the returned pointer with the marker and hands back the one
// recording.
class JobOwner : public JobOwnerEnv {
 protected:
  void SetUp() override {
    JobOwnerEnv::SetUp();
    // The recorder's list and result are process-wide, so what an earlier test left there must go
    // before this one starts.
    RecordedOwners().clear();
    ResultToGive() = nullptr;
    OpenModel("JOWNMODEL");
  }

  std::string UserName(const JobOwnerContext& owner) {
    char name[65];
    // Filling the buffer with 'x' makes the search below meaningful: a zero byte found in the 65
    // bytes must have been written by the call.
    std::memset(name, 'x', sizeof(name));
    EXPECT_EQ(JOWN_GetUserName(&owner, name), 1);
    EXPECT_NE(std::memchr(name, 0, sizeof(name)), nullptr);
    return name;
  }

  // Builds with the recording hook; the one owner it recorded, or none.
  std::optional<RecordedOwner> Build(const JobOwnerContext& owner) {
    RecordedOwners().clear();
    // The marker's address is a value nothing else would produce, so getting it back shows that
    // the hook's result was passed through unchanged.
    ResultToGive() = &resultMarker;
    const LPVOID result = JOWN_BuildJobOwnerInfo(&owner, hookData);
    // No recording means the build gave up before reaching the hook, and then it must answer null
    // rather than the marker.
    if (RecordedOwners().empty()) {
      EXPECT_EQ(result, nullptr);
      return std::nullopt;
    }
    EXPECT_EQ(result, &resultMarker);
    EXPECT_EQ(RecordedOwners().size(), 1u);
    EXPECT_EQ(RecordedOwners()[0].hookData, hookData);
    return RecordedOwners()[0];
  }

  // Staple: the value is stored even when deriving its position code fails,
  // as it does in a database without staple positions.
  void SetStaple(WORD value) {
    // The call's own status is deliberately not checked; reading the setting back is what proves
    // the value is there.
    DMAC_SetValue(320, settings.data(), printer.data(), DMA_TYPE_WORD, sizeof(value), &value);
    ASSERT_EQ(Get(320), value);
  }

  int resultMarker = 0;
};

// Setting 5127 picks the source: 1 and 4 take setting 5121, 5 and 6 take setting 5150, and the
// other values tried take the context's name. Only a null context name falls back to the thread's
// user; an empty one stays empty, as the last row shows.
TEST_F(JobOwner, UserNameRules) {
  SetText(5121, W(u"Owner Text"));
  SetText(5150, W(u"Account Text"));
  pt::SetUserName(u"alice");
  const struct {
    DWORD source;
    const char16_t* contextName;
    std::string expected;
  } cases[] = {
      {4, u"Context", "Owner Text"},
      {1, nullptr, "Owner Text"},
      {5, u"Context", "Account Text"},
      {6, nullptr, "Account Text"},
      {0, u"Context", "Context"},
      {2, nullptr, "alice"},
      {7, u"", ""},
  };
  for (const auto& c : cases) {
    Set(5127, c.source);
    JobOwnerContext owner = Context();
    owner.pszUserName = c.contextName != nullptr ? W(c.contextName) : nullptr;
    EXPECT_EQ(UserName(owner), c.expected) << c.source;
  }
  EXPECT_EQ(JOWN_GetUserName(nullptr, nullptr), 0);
}

// With source 0 and no context name the name comes from GetUserNameW. "SYSTEM" is asked for four
// times before the answer becomes "UnknownUser"; a name of 64 characters still fits, one of 70
// does not and is not asked for again.
TEST_F(JobOwner, ThreadUserAskedAgainWhileSystem) {
  Set(5127, 0);
  const JobOwnerContext owner = Context();
  const struct {
    std::u16string user;
    std::string expected;
    unsigned calls;  // a pause of 1 ms before each call after the first
  } cases[] = {
      {u"SYSTEM", "UnknownUser", 4},
      {u"System", "System", 1},  // only the exact name is asked again
      {std::u16string(70, u'n'), "UnknownUser", 1},
      {std::u16string(64, u'n'), std::string(64, 'n'), 1},
  };
  for (const auto& c : cases) {
    pt::SetUserName(c.user);
    // The call after the expected ones fails: a later name shows whether
    // exactly those calls were made.
    pt::FailNthCall("GetUserNameW", c.calls + 1);
    const DWORD before = GetTickCount();
    EXPECT_EQ(UserName(owner), c.expected);
    // Four calls have three pauses between them, so at least 3 ms must pass; with one call the
    // bound is 0 and holds trivially.
    EXPECT_GE(GetTickCount() - before, c.calls - 1);
    pt::SetUserName(u"carol");
    // This read must run into the planned failure. For "SYSTEM" that is call 5: had the name been
    // asked for only three times, "carol" would already come back here, and a fifth call would
    // have used the failure up.
    EXPECT_EQ(UserName(owner), "UnknownUser") << c.expected;
    EXPECT_EQ(UserName(owner), "carol");
  }
  pt::SetUserName(u"bob");
  pt::FailNthCall("GetUserNameW", 1);
  // The first call fails and a second would deliver "bob", so this result also shows that a failed
  // call is not repeated.
  EXPECT_EQ(UserName(owner), "UnknownUser");
}

TEST_F(JobOwner, LongNamesCutOnCharacterBoundaries) {
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  Set(5127, 0);
  // One single-byte letter and forty double-byte characters: 63 bytes fit.
  const WText longName = W(u"a") + WText(40, static_cast<WCHAR>(0x65E5));
  JobOwnerContext owner = Context();
  owner.pszUserName = longName.c_str();
  const std::string name = UserName(owner);
  // The name buffer holds 64 bytes and a zero. The letter and 31 characters take 1 + 31 * 2 = 63
  // bytes; a 32nd character would need 65, and cutting at 64 would leave half of it.
  EXPECT_EQ(name.size(), 63u);
  EXPECT_EQ(name.substr(0, 3), "a\x93\xfa");
}

// The spooler is needed only for a name the context lacks: the first row passes with a null handle
// because both names are given. When it is needed and cannot answer, the given name is dropped
// too.
TEST_F(JobOwner, PrinterAndPortFromContextElseSpooler) {
  const struct {
    const char16_t* printer;
    const char16_t* port;
    bool validHandle;
    std::string expectedPrinter, expectedPort;
    INT result;
  } cases[] = {
      {u"Given", u"USB001", false, "Given", "USB001", 1},
      {nullptr, u"USB001", true, "Kest Office", "USB001", 1},
      {u"Given", nullptr, true, "Given", "LPT1:", 1},
      {nullptr, nullptr, true, "Kest Office", "LPT1:", 1},
      {u"Given", nullptr, false, "", "", 0},  // the spooler cannot answer: both empty
  };
  for (const auto& c : cases) {
    JobOwnerContext owner = Context();
    owner.pszPrinterName = c.printer != nullptr ? W(c.printer) : nullptr;
    owner.pszPortName = c.port != nullptr ? W(c.port) : nullptr;
    if (!c.validHandle) owner.hPrinter = nullptr;
    char printerName[257];
    char portName[261];
    EXPECT_EQ(JOWN_GetPrinterAndPort(&owner, printerName, portName), c.result);
    EXPECT_EQ(std::string(printerName), c.expectedPrinter);
    EXPECT_EQ(std::string(portName), c.expectedPort);
    // The same context goes through the whole build: even when the lookup answers 0 the hook is
    // still called, with empty texts rather than null pointers.
    const std::optional<RecordedOwner> built = Build(owner);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->printer, c.expectedPrinter);
    EXPECT_EQ(built->port, c.expectedPort);
  }
}

// Settings 334, 336 and 266 vary per row. The kind text is normally the name of the output option;
// a saved job takes setting 338 and a form job joins its name and setting 435 by template 5144.
TEST_F(JobOwner, KindsAndTheirTexts) {
  SetText(338, W(u"Saved"));
  SetText(435, W(u"0042"));
  SetStaple(1);
  Set(451, 7);
  Set(452, 45);
  // Settings 451 and 452 hold 7 and 45 throughout, yet only job type 4 reports them as hour and
  // minute. Likewise the staple stays set, but the saved job in the fifth row reports 0.
  const struct {
    DWORD jobType, savedJob, output;
    WORD kind;
    std::optional<std::string> kindText;
    DWORD staple;
    BYTE hour, minute;
  } cases[] = {
      {0, 0, 1, 0, "Face down", 1, 0, 0},
      {1, 0, 2, 3, "Face up", 1, 0, 0},
      {2, 0, 1, 4, "Face down", 1, 0, 0},
      {4, 0, 2, 5, "Face up", 1, 7, 45},
      {2, 1, 1, 8, "Saved", 0, 0, 0},
      {3, 0, 1, 9, "Form: 0042", 1, 0, 0},
      {6, 0, 3, 0, "Sorter bin with a name long enough to be cut at the eightieth byte of its text a", 1, 0,
       0},
      {7, 0, 9, 0, "", 1, 0, 0},  // a value without an option: no text
  };
  for (const auto& c : cases) {
    Set(334, c.jobType);
    Set(336, c.savedJob);
    Set(266, c.output);
    const std::optional<RecordedOwner> built = Build(Context());
    ASSERT_TRUE(built.has_value()) << c.jobType;
    EXPECT_EQ(built->kind, c.kind);
    EXPECT_EQ(built->kindText, c.kindText) << c.jobType;
    EXPECT_EQ(built->staple, c.staple) << c.jobType;
    EXPECT_EQ(built->hour, c.hour);
    EXPECT_EQ(built->minute, c.minute);
    EXPECT_EQ(built->fax, 0);
    EXPECT_EQ(built->fax1, std::nullopt);
    EXPECT_EQ(built->fax2, std::nullopt);
    EXPECT_EQ(built->document, "Quarterly report");
    EXPECT_EQ(built->spare, "");
  }
  // Staple off.
  Set(334, 0);
  Set(336, 0);
  SetStaple(0);
  EXPECT_EQ(Build(Context())->staple, 0u);
  // Null hook data: nothing is built.
  RecordedOwners().clear();
  EXPECT_EQ(JOWN_BuildJobOwnerInfo(nullptr, hookData), nullptr);
  const JobOwnerContext owner = Context();
  EXPECT_EQ(JOWN_BuildJobOwnerInfo(&owner, nullptr), nullptr);
  // The null results alone would not show this: the recorder must be empty too, so the hook was
  // not called.
  EXPECT_TRUE(RecordedOwners().empty());
}

// A form job lacking either part of its text gets no record at all, instead of one with a partial
// text.
TEST_F(JobOwner, FormJobNeedsTemplateAndName) {
  Set(334, 3);
  Set(336, 0);
  JobOwnerContext owner = Context();
  // This module has string 12 but not 5144, so the template is the one thing missing while setting
  // 435's record is still there.
  HMODULE bare = RegisterResources(u"kestjownbare.dll", false);
  owner.hResources = bare;
  EXPECT_EQ(Build(owner), std::nullopt);
  FreeLibrary(bare);
  // The same printer without setting 435's record.
  OpenModel("JOWNNOFORM");
  Set(334, 3);
  // Context() brings the full resource module back, so here only the name can be what stops the
  // build.
  EXPECT_EQ(Build(Context()), std::nullopt);
}

TEST_F(JobOwner, FaxJobReadsAndDeletesItsCoverFile) {
  Set(334, 5);
  SetStaple(1);
  // The file is read as two fields of 32 bytes. Filling both without a zero shows that each text
  // is ended by the reader and that the first does not run into the second.
  const std::string full = std::string(32, 'A') + std::string(32, 'B');  // no zero at all
  // Row two has four bytes beyond the 64, which are ignored; row three ends inside the first
  // field, leaving the second text empty. In row four "To" ends at its zero, the 'x' filler is
  // dropped, and "Fax body" starts at byte 4 + 28 = 32.
  const struct {
    std::string bytes;
    DWORD delayed;
    WORD kind;
    std::string text1, text2;
  } cases[] = {
      {full, 0, 1, std::string(32, 'A'), std::string(32, 'B')},
      {full + "CCCC", 1, 6, std::string(32, 'A'), std::string(32, 'B')},
      {"Dept 7", 0, 1, "Dept 7", ""},
      {std::string("To\0\0", 4) + std::string(28, 'x') + "Fax body", 0, 1, "To", "Fax body"},
      {"", 0, 1, "", ""},
  };
  for (const auto& c : cases) {
    Set(1800, c.delayed);
    // Every row needs a file of its own, because a successful build deletes the one it reads.
    const WText fax = CoverFile(c.bytes);
    SetText(1799, fax);
    const std::optional<RecordedOwner> built = Build(Context());
    ASSERT_TRUE(built.has_value()) << c.bytes;
    EXPECT_EQ(built->fax, 1);
    EXPECT_EQ(built->kind, c.kind);
    EXPECT_EQ(built->fax1, c.text1);
    EXPECT_EQ(built->fax2, c.text2);
    EXPECT_EQ(built->kindText, std::nullopt);
    // The staple setting is 1 here, but a fax job reports 0.
    EXPECT_EQ(built->staple, 0u);
    EXPECT_FALSE(std::filesystem::exists(Linux(fax + W(u".cw"))));
    // Read once: the next job finds no cover file and calls no hook.
    EXPECT_EQ(Build(Context()), std::nullopt);
  }
}

TEST_F(JobOwner, CoverFileOutsideTheTemporaryNameRuleIsLeftAlone) {
  Set(334, 5);
  std::filesystem::create_directories(Linux(WText(W(u"C:\\Docs\\"))));
  WCHAR temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  // Each path breaks the rule differently: a fitting name in another folder, a temporary folder
  // with an unfitting name, and a path that climbs out of that folder with "..".
  for (const WText& fax :
       {WText(W(u"C:\\Docs\\ZQF1A.tmp")), WText(temp) + W(u"notes.tmp"), WText(temp) + W(u"..\\ZQF1.tmp")}) {
    WriteText(fax + W(u".cw"), "keep me");
    SetText(1799, fax);
    EXPECT_EQ(Build(Context()), std::nullopt);
    EXPECT_EQ(ReadText(fax + W(u".cw")), "keep me");
  }
  // The loader alone, given a path, reads and deletes it.
  char text1[33];
  char text2[33];
  // The name rule is applied by the build, not by the loader: the same path was refused above.
  // Whoever calls the loader directly must have checked the path first.
  EXPECT_EQ(JOWN_LoadCoverTexts(W(u"C:\\Docs\\ZQF1A.tmp.cw"), text1, text2), 1);
  EXPECT_EQ(std::string(text1), "keep me");
  // The first call deleted the file, so the second finds nothing; the call after it names a
  // directory, which is refused as well.
  EXPECT_EQ(JOWN_LoadCoverTexts(W(u"C:\\Docs\\ZQF1A.tmp.cw"), text1, text2), 0);
  EXPECT_EQ(JOWN_LoadCoverTexts(W(u"C:\\Docs\\"), text1, text2), 0);
}

// The cover file is read and deleted only when it is a regular file.
TEST_F(JobOwner, CoverFileThatIsNotARegularFileIsLeftAlone) {
  WCHAR temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const WText path = WText(temp) + W(u"ZQF2B.tmp.cw");
  for (const special_files::Kind kind : special_files::kAll) {
    SCOPED_TRACE(special_files::NameOf(kind));
    std::string reason;
    if (!special_files::Make(kind, Linux(path), "not for the cover", &reason)) {
      // A device is the one kind that may fail to be created; for the others a failure is an error
      // of the test setup and ends the test.
      ASSERT_EQ(kind, special_files::Kind::Device) << reason;
      continue;  // making a device needs a right this run lacks
    }
    // The "x" is there to be overwritten: an empty text afterwards shows that the loader clears
    // its output even when it refuses the file.
    char text1[33] = "x";
    char text2[33] = "x";
    EXPECT_EQ(JOWN_LoadCoverTexts(path.c_str(), text1, text2), 0);
    EXPECT_EQ(std::string(text1), "");
    EXPECT_TRUE(special_files::Present(Linux(path)));
    std::error_code ec;
    // The next kind is made at the same path, so this one has to go; the error_code form keeps a
    // failed removal from throwing.
    std::filesystem::remove_all(Linux(path), ec);
  }
}

// Builds two fax jobs at once, 40 times over, to catch state shared between builds: a text kept in
// common storage would show up under the other job's hook data.
TEST_F(JobOwner, TwoThreadsEachReadTheirOwnCoverFile) {
  Set(334, 5);
  // Two jobs with settings of their own, built at the same moment.
  std::vector<BYTE> settingsB = settings;
  char hookDataB[64] = {};
  int mismatches = 0;
  for (int round = 0; round < 40; ++round) {
    const WText faxA = CoverFile("Text of A");
    const WText faxB = CoverFile("Text of B");
    SetText(1799, faxA);
    // SetText works on the fixture's own settings, so the second job's are swapped in for the
    // write and swapped back.
    std::swap(settings, settingsB);
    SetText(1799, faxB);
    std::swap(settings, settingsB);
    // The contexts hold raw pointers into the settings, so they are taken after the last swap and
    // write of the round.
    const JobOwnerContext ownerA = Context();
    JobOwnerContext ownerB = Context();
    ownerB.pSettings = settingsB.data();
    RecordedOwners().clear();
    // Both threads spin on this flag, so the builds start together instead of one after the other
    // as the threads are created.
    std::atomic<bool> go{false};
    std::thread a([&] {
      while (!go) {
      }
      JOWN_BuildJobOwnerInfo(&ownerA, hookData);
    });
    std::thread b([&] {
      while (!go) {
      }
      JOWN_BuildJobOwnerInfo(&ownerB, hookDataB);
    });
    go = true;
    a.join();
    b.join();
    // The list is read here without the hook's lock, which is sound only because both threads have
    // been joined.
    ASSERT_EQ(RecordedOwners().size(), 2u);
    for (const RecordedOwner& owner : RecordedOwners()) {
      // The recordings arrive in either order, so the hook data pointer, not the position, tells
      // which job a text belongs to.
      if (owner.fax1 != (owner.hookData == hookData ? "Text of A" : "Text of B")) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace jown_test
