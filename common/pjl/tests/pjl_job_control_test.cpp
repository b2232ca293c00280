// The job-control string library over the recording fake: the codes each
// attribute passes, what is written of the answers, the failures, and the
// library's life within one header.
#include <gtest/gtest.h>

#include <optional>

#include "fake_jcl.h"
#include "pjl_test_env.h"

namespace pjl_test {
namespace {

using testsupport::FakeJobControlLibrary;
using testsupport::JclCall;

// Checks the attribute writers that ask an external string library for their text and put the
// answer into the header. A recording fake stands in for the library, so a test can compare both
// the bytes written and the arguments passed. Settings and capability words decide the codes; the
// writers keep the library handle in the build context, which has to be released before that
// context is replaced or the fake goes away. The last tests cover failing answers, functions the
// library lacks, a library that cannot be loaded, and loading and freeing within one header.
constexpr DWORD Flag(int n) {
  return 1u << n;
}

class PjlJobControl : public PjlEnv {
 protected:
  // Optional so that a test can swap in a library lacking some functions, or take the library away
  // with reset.
  std::optional<FakeJobControlLibrary> jcl;
  // Members, not locals, because build is made from the address of job and is used after Words
  // returns.
  PjlHeaderContext job = {};
  PjlBuildContext build = {};

  void SetUp() override {
    PjlEnv::SetUp();
    jcl.emplace();
    OpenModel("PJLPLAIN");
    // Without this setting the job owner attribute writes nothing and never reaches the library.
    Set(5203, 1);
  }
  void TearDown() override {
    // The build may still hold the library handle, so it is released while the fake exists.
    PJL_ReleaseJobControl(&build);
    jcl.reset();
    PjlEnv::TearDown();
  }

  // Replaces the whole build, including any library handle in it. Callers that have run a writer
  // release the handle first.
  void Words(DWORD first) {
    job = Job();
    build = Build(&job);
    build.adwCapabilityWords[0] = build.dwCapabilities = first;
  }

  using Writer = INT (*)(PjlBuildContext*, char*, INT);
  std::pair<INT, std::string> Attribute(Writer writer, DWORD first = 0) {
    // Must come before Words, which would otherwise overwrite the handle without freeing the
    // library.
    PJL_ReleaseJobControl(&build);
    Words(first);
    std::vector<char> out(256, kGuard);
    const INT result = writer(&build, out.data(), static_cast<INT>(out.size()));
    return {result, result > 0 ? std::string(out.data(), static_cast<size_t>(result)) : std::string()};
  }
};

// Like Written for the item forms but without a prefix: "NUP:1" gives {5, "NUP:1"}.
std::pair<INT, std::string> Wrote(const std::string& text) {
  return {static_cast<INT>(text.size()), text};
}

TEST_F(PjlJobControl, NupCodes) {
  const struct {
    DWORD booklet;  // 321
    DWORD form;     // 296
    DWORD pages;    // 295
    DWORD jobType;  // 334
    DWORD words;
    INT code;  // -1: nothing
  } cases[] = {
      {2, 0, 1, 0, 0, 1},          {2, 0, 4, 3, Flag(42 - 32), 1},  // bit 42 lives in the second word
      {1, 259, 1, 0, 0, 13},       {1, 1028, 1, 0, 0, 11},          {1, 999, 8, 0, 0, 4},
      {0, 0, 1, 0, 0, 0},          {0, 0, 32, 0, 0, 12},            {0, 0, 3, 0, 0, -1},
  };
  // Booklet 2 gives code 1 before form and pages are looked at. With booklet 1 the form decides,
  // 259 giving 13, and the unknown form 999 falls back to the page count, where 8 pages give 4.
  // Three pages on a sheet have no code.
  for (const auto& c : cases) {
    Set(321, c.booklet);
    Set(296, c.form);
    Set(295, c.pages);
    Set(334, c.jobType);
    const auto written = Attribute(PJL_WriteNupAttribute);
    const auto calls = jcl->TakeCalls();
    if (c.code < 0) {
      EXPECT_EQ(written, std::make_pair(0, std::string()));
      // A layout without a code is settled before the library is asked, so no call may be
      // recorded.
      EXPECT_TRUE(calls.empty());
      continue;
    }
    EXPECT_EQ(written, Wrote("NUP:" + std::to_string(c.code))) << c.booklet << " " << c.form << " " << c.pages;
    ASSERT_EQ(calls.size(), 1u);
    // The writer tells the library that it has 18 bytes for the answer.
    EXPECT_EQ(calls[0].size, 18);
  }
  // Bit 42 with job type 3 turns the booklet code off.
  Set(321, 2);
  Set(295, 4);
  Set(334, 3);
  // Done by hand because Attribute can only set the first capability word and this case needs the
  // second.
  PJL_ReleaseJobControl(&build);
  Words(0);
  build.adwCapabilityWords[1] = Flag(42 - 32);
  std::vector<char> out(64, kGuard);
  // With the booklet code off, the form still at 0 and four pages on a sheet, the page count gives
  // code 2.
  ASSERT_EQ(PJL_WriteNupAttribute(&build, out.data(), 64), 5);
  EXPECT_EQ(std::string(out.data(), 5), "NUP:2");
}

TEST_F(PjlJobControl, TrayCodes) {
  const struct {
    bool bit4;
    DWORD tray;    // 265
    DWORD source;  // 13
    DWORD bin;     // 388
    INT code;
  } cases[] = {
      {false, 7, 1, 0, 0},    {false, 258, 1, 0, 1},  {false, 258, 3, 0, 2},  {false, 265, 0, 0, 3},
      {false, 267, 0, 0, 5},  {false, 2, 0, 0, 6},    {false, 257, 0, 0, 7},  {false, 4, 0, 0, 8},
      {false, 260, 0, 3, 9},  {false, 4, 0, 7, 10},   {false, 999, 0, 0, 11}, {true, 7, 15, 0, 0},
      {true, 7, 266, 0, 4},   {true, 7, 260, 2, 10},
  };
  // Without bit 4 the code follows 265, helped by 13 for tray 258 (source 1 gives 1, source 3
  // gives 2) and by the bin for tray 4 (bin 0 gives 8, bin 7 gives 10). With bit 4 it follows 13:
  // 265 stays at 7, yet 266 gives 4. The unknown tray 999 gives 11.
  for (const auto& c : cases) {
    Set(265, c.tray);
    Set(13, c.source);
    Set(388, c.bin);
    Words(c.bit4 ? Flag(4) : 0);
    EXPECT_EQ(PJL_GetOwnerTrayCode(&build), c.code) << c.bit4 << " " << c.tray << " " << c.source;
  }
}

TEST_F(PjlJobControl, JobOwnerModesAndFunctions) {
  SetText(5121, W(u"user text"));
  SetText(5150, W(u"account text"));
  SetText(5174, W(u"popup text"));
  // One page per sheet, no booklet and tray 7 keep the layout and tray arguments constant, so that
  // the rows differ only in function, mode and owner text.
  Set(295, 1);
  Set(321, 1);
  Set(265, 7);
  // Builds the call a row expects. The size is 47 for both owner functions.
  const auto ownerCall = [](const char* function, DWORD mode, DWORD layout, DWORD tray, const char* owner) {
    return JclCall{function, {mode, layout, tray}, owner, 47};
  };
  const struct {
    DWORD account;  // 5163
    DWORD source;   // 5127 (account 0) or 5178
    DWORD words;
    std::vector<JclCall> calls;
  } cases[] = {
      {0, 0, 0, {ownerCall(FakeJobControlLibrary::kOwnerFromUserHost, 3, 100, 0, "")}},
      {0, 3, 0, {ownerCall(FakeJobControlLibrary::kOwnerFromUserHost, 4, 100, 0, "")}},
      {0, 1, 0, {ownerCall(FakeJobControlLibrary::kOwnerFromInput, 3, 100, 0, "user text")}},
      {0, 6, 0, {ownerCall(FakeJobControlLibrary::kOwnerFromInput, 4, 100, 0, "user text")}},
      {1, 7, 0, {ownerCall(FakeJobControlLibrary::kOwnerFromInput, 3, 100, 0, "account text")}},
      {0, 2, 0, {}},
      {0, 1, Flag(2), {ownerCall(FakeJobControlLibrary::kOwnerFromInput, 1, 0, 0, "user text")}},
      {0, 0, Flag(3) | Flag(21), {ownerCall(FakeJobControlLibrary::kOwnerFromUserHost, 5, 0, 0, "")}},
      {0, 2, Flag(3), {}},
  };
  for (const auto& c : cases) {
    Set(5163, c.account);
    // The account mode selects which setting names the source, so a row fills only the one that is
    // read.
    Set(c.account != 0 ? 5178 : 5127, c.source);
    const auto written = Attribute(PJL_WriteJobOwnerAttribute, c.words);
    EXPECT_EQ(jcl->TakeCalls(), c.calls) << c.account << " " << c.source << " " << c.words;
    // A row without a call must also write nothing: source 2 yields no owner, even with bit 3.
    EXPECT_EQ(written.first > 0, !c.calls.empty());
  }

  // The pop-up text with capability bit 25 (5164 with account mode 0).
  Set(5163, 0);
  Set(5127, 0);
  Set(5164, 1);
  // Only the recorded call matters here, so the written text is ignored.
  Attribute(PJL_WriteJobOwnerAttribute, Flag(25));
  EXPECT_EQ(jcl->TakeCalls(),
            std::vector<JclCall>{ownerCall(FakeJobControlLibrary::kOwnerFromInput, 3, 100, 0, "popup text")});
  // With 5183 set, the pop-up text is replaced by UnknownUser while function and mode stay the
  // same.
  Set(5183, 1);
  Attribute(PJL_WriteJobOwnerAttribute, Flag(25));
  EXPECT_EQ(jcl->TakeCalls(),
            std::vector<JclCall>{ownerCall(FakeJobControlLibrary::kOwnerFromInput, 3, 100, 0, "UnknownUser")});

  // Without the user's information: nothing.
  Set(5203, 0);
  EXPECT_EQ(Attribute(PJL_WriteJobOwnerAttribute), std::make_pair(0, std::string()));
  EXPECT_TRUE(jcl->TakeCalls().empty());
}

TEST_F(PjlJobControl, AnswersAreReadWithinTheirSizeAndCleaned) {
  Set(295, 2);
  // Bit 18 wraps the same answer in a complete SET JOBATTR command.
  EXPECT_EQ(Attribute(PJL_WriteNupAttribute, Flag(18)), Wrote("@PJL SET JOBATTR=\"NUP:1\""));
  jcl->SetText(FakeJobControlLibrary::kNup, std::string(30, 'n'));  // no zero within 18 bytes
  EXPECT_EQ(Attribute(PJL_WriteNupAttribute), Wrote(std::string(18, 'n')));
  // The explicit length of 6 keeps the zero inside the answer. The line feed turns into a space in
  // both forms, but the quote is replaced only in the wrapped form, where it would end the quoted
  // value early.
  jcl->SetText(FakeJobControlLibrary::kNup, std::string("a\nb\"c\0", 6));
  EXPECT_EQ(Attribute(PJL_WriteNupAttribute), Wrote("a b\"c"));
  EXPECT_EQ(Attribute(PJL_WriteNupAttribute, Flag(18)), Wrote("@PJL SET JOBATTR=\"a b c\""));
  EXPECT_EQ(Attribute(PJL_WriteHostAddressAttribute), Wrote("ADDR"));
  EXPECT_EQ(Attribute(PJL_WriteHostNameAttribute), Wrote("HOST"));
  EXPECT_EQ(jcl->TakeCalls().back(), (JclCall{FakeJobControlLibrary::kHostName, {32, 0}, "", 47}));
}

TEST_F(PjlJobControl, FailuresAnswer510) {
  Set(295, 2);
  // An answer of 0 from the library counts as a failure, not as an empty text.
  jcl->SetAnswer(FakeJobControlLibrary::kNup, 0);
  EXPECT_EQ(Attribute(PJL_WriteNupAttribute).first, PJL_ERR_LIBRARY);
  // The new fake lacks just the N-up function. The error stays with that attribute, and the host
  // address next to it still works.
  jcl.emplace(u"kestjcl.dll", std::set<std::string>{FakeJobControlLibrary::kNup});
  EXPECT_EQ(Attribute(PJL_WriteNupAttribute).first, PJL_ERR_LIBRARY);
  EXPECT_EQ(Attribute(PJL_WriteHostAddressAttribute), Wrote("ADDR"));
  jcl.reset();
  EXPECT_EQ(Attribute(PJL_WriteNupAttribute).first, PJL_ERR_LIBRARY);
  // A failed load leaves no handle behind that a later release could act on.
  EXPECT_EQ(build.hJobControl, nullptr);

  // A library name with folder parts is never loaded, even when a file of
  // that name would be found.
  jcl.emplace();
  // The fake is installed again first, so the failure is caused by the library name of this model
  // and not by a missing library.
  OpenModel("PJLBADLB");
  Set(295, 2);
  EXPECT_EQ(Attribute(PJL_WriteNupAttribute).first, PJL_ERR_LIBRARY);
  EXPECT_TRUE(jcl->TakeCalls().empty());
}

TEST_F(PjlJobControl, HeaderLoadsTheLibraryOnceAndFreesIt) {
  OpenModel("PJLLIBS");  // bits 2, 3 and 18
  Set(5203, 1);
  Set(295, 3);  // no N-up code: the line stays empty
  PjlHeaderContext header = Job(W(u"H"));
  BuiltHeader built = Header(header);
  ASSERT_GT(built.result, 0) << built.result;
  // The N-up line stays empty but keeps its line end, hence the two line feeds. The owner mode is
  // 1 although bit 3 is set as well, so bit 2 goes first.
  EXPECT_NE(built.text.find("\n\n@PJL SET JOBATTR=\"ADDR\"\n@PJL SET JOBATTR=\"USERHOST:1:0:0\"\n"),
            std::string::npos)
      << built.text;
  // Address and owner are asked for; N-up has no code and makes no call.
  EXPECT_EQ(jcl->TakeCalls().size(), 2u);
  EXPECT_EQ(jcl->Loads(), 1u);
  // The header releases the library itself, so the caller has nothing to free.
  EXPECT_EQ(pt::ModuleUseCount(u"kestjcl.dll"), 0u);
  Header(header);
  EXPECT_EQ(jcl->Loads(), 2u);  // once per header

  // The host address may fail; the N-up attribute may not.
  jcl.emplace(u"kestjcl.dll", std::set<std::string>{FakeJobControlLibrary::kHostAddress});
  built = Header(header);
  ASSERT_GT(built.result, 0);
  EXPECT_EQ(built.text.find("ADDR"), std::string::npos);
  // Two pages per sheet have a code, so the N-up function is really called and its failure ends
  // the header.
  Set(295, 2);
  jcl->SetAnswer(FakeJobControlLibrary::kNup, 0);
  EXPECT_EQ(Header(header).result, PJL_ERR_LIBRARY);
  // The library is freed on the error path too.
  EXPECT_EQ(pt::ModuleUseCount(u"kestjcl.dll"), 0u);
  jcl.reset();
  EXPECT_EQ(Header(header).result, PJL_ERR_LIBRARY);
}

}  // namespace
}  // namespace pjl_test
