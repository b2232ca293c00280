// kestnie's enhancement functions over the fake colour-image library.
#include <cstdint>
#include <string>
#include <vector>

#include "nie_test_fixture.h"

namespace {

using testsupport::CilCall;
using testsupport::FakeColourImageLibrary;
// The expected calls below name this value as the first argument of each library function that
// runs after cil_Create_Handle.
constexpr std::uintptr_t kEngine = FakeColourImageLibrary::kEngine;

// The fake logs arguments as integers, so a pointer is compared by its address. A match shows that
// the caller's own buffer reached the library and not a copy of it.
std::uintptr_t Ptr(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

// What one mode runs in the library: its kind of functions and, for modes 3
// to 6, the engine mode chosen at the end.
struct ModeCase {
  BYTE mode;
  std::string kind;  // "YC" or "CB"
  // In the table below this is the mode less 3 for modes 3 to 6, so mode 5 expects 2.
  int engineMode;    // -1: none chosen
};

class NieModes : public NieTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(NieModes, OneImageRunsTheModesFunctionsInOrder) {
  const ModeCase& c = GetParam();
  NieContext* context = Open();
  ASSERT_NE(context, nullptr);
  BYTE parameters[4] = {1, 2, 3, 4};
  BYTE source[6] = {}, target[6] = {};
  EXPECT_EQ(Begin(context, c.mode), 0);
  // 7 and 9 differ so that swapped arguments would show in the log.
  EXPECT_EQ(Param(context, parameters, 7, 9), 0);
  EXPECT_EQ(End(context), 0);
  EXPECT_EQ(Convert(context, source, target, 2, 1), 0);
  EXPECT_EQ(Delete(context), 0);

  // For mode 2 this gives cil_Create_NIE_CB, and the suffixes below complete names such as
  // cil_Create_NIE_CB_Param_Init.
  const std::string prefix = "cil_Create_NIE_" + c.kind;
  std::vector<CilCall> expected = {
      {"cil_Create_Handle", {}},
      {prefix + "_Param_Init", {kEngine}},
      {prefix + "_Param", {kEngine, Ptr(parameters), 7, 9}},
  };
  // The engine mode has to come after the parameters and before the finish call. Modes 1 and 2
  // must not make this call at all.
  if (c.engineMode >= 0) {
    expected.push_back({"cil_SetNIEMode", {kEngine, static_cast<std::uintptr_t>(c.engineMode)}});
  }
  expected.push_back({prefix + "_Param_Finish", {kEngine}});
  expected.push_back({"cil_NIE_" + c.kind + "_Correct", {kEngine, Ptr(source), Ptr(target), 2, 1}});
  expected.push_back({"cil_Delete_Handle", {kEngine}});
  // The whole log is compared, so an extra, missing or reordered call fails the test as surely as
  // a wrong argument.
  EXPECT_EQ(fake_->TakeCalls(), expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, NieModes,
                         ::testing::Values(ModeCase{1, "YC", -1}, ModeCase{2, "CB", -1}, ModeCase{3, "YC", 0},
                                           ModeCase{4, "YC", 1}, ModeCase{5, "YC", 2}, ModeCase{6, "YC", 3}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST_F(NieTest, LibraryAnswersComeBackUnchanged) {
  NieContext* context = Open();
  ASSERT_NE(context, nullptr);
  // As a signed 16-bit number 0xFFFB is 65531 - 65536 = -5, the answer expected from Begin.
  fake_->SetAnswer("cil_Create_NIE_YC_Param_Init", 0xFFFB);
  EXPECT_EQ(Begin(context, 4), -5);
  // A refusal of the engine mode ends the parameter creation at once.
  fake_->SetAnswer("cil_SetNIEMode", 0x0007);
  // Drops the calls Begin logged, so that the next comparison sees only what End does.
  fake_->TakeCalls();
  // End still asks for engine mode 1, which belongs to mode 4: the mode was kept although Begin
  // answered -5. The log below has no finish call after the refusal.
  EXPECT_EQ(End(context), 7);
  EXPECT_EQ(fake_->TakeCalls(), (std::vector<CilCall>{{"cil_SetNIEMode", {kEngine, 1}}}));
  // Both bytes are non-zero, so an answer cut to one byte would not match.
  fake_->SetAnswer("cil_Delete_Handle", 0x0102);
  EXPECT_EQ(Delete(context), 0x0102);
}

TEST_F(NieTest, ModeOutsideTheRangeIsRefusedAfterTheEngineHandleWasMade) {
  NieContext* context = Open();
  ASSERT_NE(context, nullptr);
  // 7 and 0 lie just outside the range 1 to 6, one on each side.
  EXPECT_EQ(Begin(context, 7), -3);
  EXPECT_EQ(Begin(context, 0), -3);
  EXPECT_EQ(fake_->TakeCalls(), (std::vector<CilCall>{{"cil_Create_Handle", {}}, {"cil_Create_Handle", {}}}));
  // No mode was ever stored: the later steps refuse it too.
  BYTE data[1] = {};
  // -3 stands for a bad mode, while a null argument or a missing engine handle gives -1.
  EXPECT_EQ(Param(context, data, 1, 1), -3);
  EXPECT_EQ(End(context), -3);
}

TEST_F(NieTest, RefusalsBeforeTheLibraryIsReached) {
  NieContext* context = Open();
  ASSERT_NE(context, nullptr);
  BYTE data[1] = {};
  // No engine handle yet.
  EXPECT_EQ(Convert(context, data, data, 1, 1), -1);
  // A null context or parameter data.
  EXPECT_EQ(Begin(nullptr, 1), -1);
  EXPECT_EQ(Param(nullptr, data, 1, 1), -1);
  EXPECT_EQ(End(nullptr), -1);
  EXPECT_EQ(Delete(nullptr), -1);
  EXPECT_EQ(Convert(nullptr, data, data, 1, 1), -1);
  // Freeing null counts as success, unlike the other calls with a null context, which answer -1.
  EXPECT_EQ(Free(nullptr), 0);
  // With a handle and a valid mode in place, the null data is the only reason left for Param to
  // refuse.
  ASSERT_EQ(Begin(context, 1), 0);
  fake_->TakeCalls();
  EXPECT_EQ(Param(context, nullptr, 1, 1), -1);
  EXPECT_TRUE(fake_->TakeCalls().empty());
  // An engine handle of 0 from the library is a failure.
  fake_->SetAnswer("cil_Create_Handle", 0);
  // The context already went through a successful Begin, yet the new answer of 0 takes effect:
  // Begin asks the library for a handle on each call.
  EXPECT_EQ(Begin(context, 1), -1);
}

// A library without one function fails exactly the call that needs it.
struct MissingCase {
  std::string missing;
  BYTE mode;
  // Indexes the results array in the test below, so the order of the calls there must match these
  // numbers.
  int failingStep;  // 0 Begin, 1 Param, 2 End, 3 Convert, 4 Delete
};

class NieMissingFunction : public NieTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(NieMissingFunction, FailsOnlyTheCallThatNeedsIt) {
  const MissingCase& c = GetParam();
  // Loading succeeds although a function is absent; its absence shows only when a call needs it.
  NieContext* context = Open({c.missing});
  ASSERT_NE(context, nullptr);
  BYTE data[4] = {};
  // The elements of a braced list are evaluated from left to right, so the five steps run in the
  // order an image needs.
  const SHORT results[] = {Begin(context, c.mode), Param(context, data, 1, 1), End(context),
                           Convert(context, data, data, 1, 1), Delete(context)};
  for (int step = 0; step < 5; ++step) {
    // The steps after a failed one must still answer 0. Without cil_Create_NIE_CB_Param_Init, for
    // example, Begin answers -1, yet the engine handle and mode it leaves behind let the other
    // four succeed.
    EXPECT_EQ(results[step], step == c.failingStep ? -1 : 0) << "step " << step;
  }
}

// Each mode is picked so that it needs the missing function: cil_SetNIEMode is paired with mode 5
// because modes 1 and 2 never call it, and a CB function needs mode 2.
INSTANTIATE_TEST_SUITE_P(Functions, NieMissingFunction,
                         ::testing::Values(MissingCase{"cil_Create_NIE_CB_Param_Init", 2, 0},
                                           MissingCase{"cil_Create_NIE_YC_Param", 1, 1},
                                           MissingCase{"cil_SetNIEMode", 5, 2},
                                           MissingCase{"cil_Create_NIE_CB_Param_Finish", 2, 2},
                                           MissingCase{"cil_NIE_YC_Correct", 3, 3},
                                           MissingCase{"cil_Delete_Handle", 1, 4}));

TEST_F(NieTest, WithoutCreateHandleNothingStarts) {
  NieContext* context = Open({"cil_Create_Handle"});
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Begin(context, 1), -1);
  BYTE data[1] = {};
  // Begin left no engine handle behind, so Convert has nothing to work with and refuses.
  EXPECT_EQ(Convert(context, data, data, 1, 1), -1);
  EXPECT_TRUE(fake_->TakeCalls().empty());
}

TEST_F(NieTest, EachFunctionIsLookedUpOnceAndKept) {
  NieContext* context = Open();
  ASSERT_NE(context, nullptr);
  BYTE data[4] = {};
  auto runImage = [&](BYTE mode) {
    return std::vector<SHORT>{Begin(context, mode), Param(context, data, 1, 1), End(context),
                              Convert(context, data, data, 1, 1), Delete(context)};
  };
  // Mode 3 brings in the YC functions and cil_SetNIEMode, mode 2 the CB ones. Between them they
  // use every function the two later runs need.
  runImage(3);
  runImage(2);
  // From here on every lookup fails: only kept functions can still be called.
  platform::testing::FailNthCall("GetProcAddress", 1, true);
  // Mode 4 uses the same functions as mode 3 with another engine mode, so it needs no lookup of
  // its own.
  EXPECT_EQ(runImage(4), std::vector<SHORT>(5, 0));
  EXPECT_EQ(runImage(2), std::vector<SHORT>(5, 0));
}

TEST_F(NieTest, MissingLibraryLeavesNothingAllocated) {
  const std::size_t blocks = platform::testing::LiveHeapBlockCount();
  const std::size_t handles = platform::testing::LiveHandleCount();
  // No fake is registered in this test, so there is no library to find at this path. The counts
  // below show that the failed load gave back whatever it had taken.
  EXPECT_EQ(Load("C:\\Imaging\\absent.dll"), nullptr);
  EXPECT_EQ(Load(nullptr), nullptr);
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks);
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);
}

TEST_F(NieTest, FreeingTheContextUnloadsTheLibrary) {
  // Taken before Open, so the context's own memory must be gone again at the end.
  const std::size_t blocks = platform::testing::LiveHeapBlockCount();
  NieContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(platform::testing::ModuleUseCount(u"C:\\Imaging\\kestcil.dll"), 1u);
  EXPECT_EQ(Free(context), 0);
  // The context is already freed; without this TearDown would clear and free it a second time.
  opened_ = nullptr;
  EXPECT_EQ(platform::testing::ModuleUseCount(u"C:\\Imaging\\kestcil.dll"), 0u);
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks);
}

}  // namespace
