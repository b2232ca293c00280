// The pass a sheet runs when it applies: known paper, the range rules with
// the finishing positions, the job type, setting 266 and the text of what
// changed, with the configuration file's enforced values written last.
#include "custom_paper.h"
#include "finish_positions.h"
#include "page_conflict_env.h"
#include "page_engine/item_bindings.h"
#include "page_engine/setting_rules.h"
#include "paper/paper_list.h"

namespace {

using page_conflict_env::kQuestionBox;
using page_conflict_env::PageConflictEnv;
using page_conflict_env::TakeIds;
using page_conflict_env::TakeText;
using page_conflict_env::W;
using page_conflict_env::WText;

// Fixture for the whole pass: each test writes settings into the base fixture's two buffers, runs
// the pass or one of its steps on them, and reads the result back from the same buffers.
class ApplyChecks : public PageConflictEnv {
 protected:
  const ChoiceUnitMode units{0, 0};

  void SetUp() override {
    // The job text must not be empty here. An empty one makes the pass reset the job type, which
    // would add a change to the answer and text that the other tests expect.
    PageConflictEnv::SetUp();
    SetText(5129, u"Job");
  }

  // Writes the model's configuration file and opens the database again.
  void Configure(const char* section) {
    // The file is written before the database is opened again, so that the model is opened with
    // the new section in place.
    driver_env::WriteText(driver_env::DriverFile(u"PGCONF.cfg"), std::string("[default]\r\n") + section);
    UseDatabase(u"F:\\PGCONF.DDD");
  }

  WORD Apply(WText* pText, WORD wFlags = 0) {
    // The pointer starts null, so a pass that returns without setting a text still hands TakeText
    // a defined value.
    LPWSTR text = nullptr;
    const WORD answer = CNF_CheckOnApply(wFlags, UTIL_GetResourceModule(), hPrinter, model, settings.data(),
                                         printer.data(), CNF_LINES_ONLY, &units, &text);
    *pText = TakeText(text);
    return answer;
  }
};

// Writing an enforced value does not count as a change: colour mode goes from 0 to 1, yet the
// answer is CNF_NOTHING_CHANGED and the text stays empty.
TEST_F(ApplyChecks, NothingChangedAnswersThreeAndStillWritesTheEnforcedValues) {
  Configure("ColorMode.enforced=gray\r\n");
  Set(SETID_COLOR_MODE, 0);
  WText text;
  EXPECT_EQ(Apply(&text), CNF_NOTHING_CHANGED);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(Get(SETID_COLOR_MODE), 1u) << "the enforced value is written last";
}

TEST_F(ApplyChecks, AnUnknownPaperBecomesTheDefaultAndIsListed) {
  // Paper 11 is DMPAPER_A5. Under Apply's flags of 0 it ends as the default 9, while
  // CNF_CheckPaperOnApply called with 1 turns the same number into 310 through the form's name, as
  // the PaperFromForm tests show.
  Set(SETID_PAPER_SIZE, 11);
  WText text;
  EXPECT_EQ(Apply(&text), CNF_SOMETHING_CHANGED);
  EXPECT_EQ(Get(SETID_PAPER_SIZE), 9u);
  EXPECT_EQ(text, WText(W(u"Paper size: A4")));
}

TEST_F(ApplyChecks, AUserSizeOfTheDeviceModeIsKeptAndCopied) {
  Set(SETID_PAPER_SIZE, PAPER_USER_DEFINED);
  Set(SETID_FIELDS, DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
  Set(SETID_PAPER_LENGTH, 2970);
  Set(SETID_PAPER_WIDTH, 2100);
  Set(SETID_USER_SIZE_OPTION, 1);
  // The context holds raw pointers into the two vectors, so the Set calls further down are visible
  // through it without building it again.
  const ConflictContext applied{model, settings.data(), printer.data()};
  ChangedIdList changed;
  CNF_InitChangedList(&changed);
  EXPECT_EQ(CNF_CheckPaperOnApply(1, hPrinter, &applied, &changed), 0);
  EXPECT_EQ(changed.wCount, 0);
  EXPECT_EQ(Get(SETID_PAPER_SIZE), PAPER_USER_DEFINED);
  // The lengths are carried over unscaled, 2100 and 2970 in the device mode's tenths of a
  // millimetre, and the copy is not listed as a change.
  EXPECT_EQ(Get(SETID_CUSTOM_WIDTH), 2100u);
  EXPECT_EQ(Get(SETID_CUSTOM_LENGTH), 2970u);

  // Without DM_PAPERWIDTH the device mode no longer names a full size, and the first argument is 0
  // this time. The paper number still stays, because the model itself has that paper.
  Set(SETID_FIELDS, DM_PAPERSIZE | DM_PAPERLENGTH);
  EXPECT_EQ(CNF_CheckPaperOnApply(0, hPrinter, &applied, &changed), 0);
  EXPECT_EQ(Get(SETID_PAPER_SIZE), PAPER_USER_DEFINED) << "the model knows the user size";
  CNF_FreeChangedList(&changed);
}

TEST_F(ApplyChecks, AnEmptyJobTextResetsTheJobTypeUnlessEnforced) {
  SetText(5129, u"");
  Set(SETID_JOB_TYPE, 2);
  WText text;
  EXPECT_EQ(Apply(&text), CNF_SOMETHING_CHANGED);
  EXPECT_EQ(Get(SETID_JOB_TYPE), 0u);
  EXPECT_EQ(text, WText(W(u"Job type: Normal")));

  // An enforced job type conflicts with the reset and ends the pass early with CNF_GO_ON. Paper 11
  // has already become 9 by then, but the text is empty, so the caller is not told of it, and the
  // enforced grey is not written.
  Configure("JobType.enforced=2\r\nColorMode.enforced=gray\r\n");
  Set(SETID_JOB_TYPE, 2);
  Set(SETID_COLOR_MODE, 0);
  Set(SETID_PAPER_SIZE, 11);
  EXPECT_EQ(Apply(&text), CNF_GO_ON);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(Get(SETID_PAPER_SIZE), 9u) << "the steps before it stay done";
  EXPECT_EQ(Get(SETID_JOB_TYPE), 2u);
  EXPECT_EQ(Get(SETID_COLOR_MODE), 0u) << "no enforced values after an early end";
}

// Only what the rule wrote is listed: source 7 makes it set 263 to 150, and the text names the
// scale but not the source that caused it.
TEST_F(ApplyChecks, RangeRulesApplyChangeListsAndListThem) {
  Set(SETID_DEFAULT_SOURCE, 7);
  WText text;
  EXPECT_EQ(Apply(&text), CNF_SOMETHING_CHANGED);
  EXPECT_EQ(Get(263), 150u);
  EXPECT_EQ(text, WText(W(u"Scale: 150")));
}

// A failing pass does not undo its work: 263 keeps the 300 written before the failure. This
// differs from PG_CheckChangeWithPaperRule further down, which restores both buffers.
TEST_F(ApplyChecks, AFailingWalkOnTheOrientationLeavesItAsItWas) {
  Set(SETID_ORIENTATION, 1);
  WText text;
  EXPECT_EQ(Apply(&text), CNF_FAILED);
  EXPECT_EQ(Get(SETID_ORIENTATION), 1u);
  EXPECT_EQ(Get(263), 300u) << "what was written before the failure stays";
}

TEST_F(ApplyChecks, FinishingSettingsFollowTheirPositions) {
  Set(SETID_FINISH_EDGE, 1);
  Set(SETID_FINISH_POSITION, 1);
  const ConflictContext applied{model, settings.data(), printer.data()};
  ChangedIdList changed;
  CNF_InitChangedList(&changed);
  // The table holds nothing but a {0, 0} entry, so the change looked for below comes from the
  // finishing positions and not from a range.
  const SettingRange none[] = {{0, 0}};
  EXPECT_EQ(CNF_ApplyRangeRules(hPrinter, &applied, &changed, none), 0);
  FinishPositionKey key{2, 1, 0, 1};
  WORD expected = 0;
  // The wanted choice is asked of the mapping function instead of being fixed here, so the test
  // checks that the rule agrees with the mapping and keeps holding when the mapping's numbers
  // change.
  ASSERT_EQ(UTIL_MapFinishPosition(&key, &expected), 0);
  EXPECT_EQ(Get(SETID_FINISH_CHOICE), expected);
  ASSERT_EQ(changed.wCount, expected != 0 ? 1 : 0);
  EXPECT_EQ(changed.pwIds[0], SETID_FINISH_CHOICE);
  CNF_FreeChangedList(&changed);
}

// This needs no printer or model, because CNF_ChooseSetting266 decides from the finishing state
// alone.
TEST(OutputTrayRule, TheFinishingStateChoosesSetting266) {
  struct Case {
    DWORD f0, f1, f4, f8, f9, f10, f12, f17, f20;
    WORD expected;
  };
  // Rows are filled by position, in the order of the struct's fields. The first has f0 = 3, f10 =
  // 2 and f12 = 1 and wants 21; the second differs only in f12 = 0 and wants 23. Likewise f1 = 13
  // with f20 = 1 wants 25, but only 1 once f0 is 1 as well.
  const Case cases[] = {
      {3, 0, 0, 0, 0, 2, 1, 0, 0, 21},  {3, 0, 0, 0, 0, 2, 0, 0, 0, 23}, {3, 0, 0, 0, 0, 0, 0, 5, 0, 21},
      {3, 0, 0, 0, 11, 0, 0, 0, 0, 21}, {3, 0, 0, 0, 5, 0, 0, 0, 0, 12}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 26},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 1},   {1, 0, 0, 0, 3, 0, 0, 0, 0, 12}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {1, 0, 0, 1, 0, 0, 0, 0, 0, 12},  {1, 0, 1, 1, 11, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 0, 0, 0, 24},
      {2, 0, 0, 1, 0, 0, 0, 0, 0, 12},  {4, 0, 0, 0, 0, 2, 1, 0, 0, 21}, {4, 0, 0, 0, 0, 0, 0, 3, 0, 20},
      {4, 0, 0, 1, 0, 0, 0, 0, 0, 12},  {4, 0, 0, 0, 0, 0, 0, 0, 0, 1},  {4, 0, 0, 0, 11, 0, 0, 0, 0, 21},
      {4, 0, 0, 0, 7, 0, 0, 0, 0, 12},  {5, 0, 0, 0, 0, 0, 0, 0, 0, 1},  {0, 1, 0, 0, 0, 0, 0, 0, 0, 12},
      {0, 2, 0, 0, 0, 0, 0, 0, 0, 15},  {0, 3, 0, 0, 0, 0, 0, 0, 0, 2},  {0, 12, 0, 0, 0, 0, 0, 0, 0, 11},
      {0, 13, 0, 0, 0, 0, 0, 0, 1, 25}, {1, 13, 0, 0, 0, 0, 0, 0, 1, 1}, {0, 14, 0, 0, 0, 0, 0, 0, 0, 23},
      {0, 15, 0, 0, 0, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // Value-initialising the state sets the entries that have no column in the table to 0, so a
    // row depends on nothing but its own numbers.
    FinishingState state{};
    state.adwValue[0] = c.f0;
    state.adwValue[1] = c.f1;
    state.adwValue[4] = c.f4;
    state.adwValue[8] = c.f8;
    state.adwValue[9] = c.f9;
    state.adwValue[10] = c.f10;
    state.adwValue[12] = c.f12;
    state.adwValue[17] = c.f17;
    state.adwValue[20] = c.f20;
    EXPECT_EQ(CNF_ChooseSetting266(&state), c.expected)
        << "f0 " << c.f0 << " f1 " << c.f1 << " f9 " << c.f9 << " f17 " << c.f17;
  }
}

// The answer 1 means that the rule ran or had nothing to do, so tray 266 has to be read to tell
// the two apart; 0 is the answer for a missing model.
TEST_F(ApplyChecks, Setting266FollowsTheFinisherOnModelsWithTheRule) {
  Set(4359, 3);
  Set(321, 2);
  Set(1328, 1);
  Set(266, 1);
  EXPECT_EQ(CNF_CheckCustomPaperRule(model, settings.data(), printer.data()), 1);
  EXPECT_EQ(Get(266), 1u) << "no capability bit 40: left alone";

  UseDatabase(u"F:\\PGCAPS.DDD");
  EXPECT_EQ(CNF_CheckCustomPaperRule(model, settings.data(), printer.data()), 1);
  // The values 3, 2 and 1 set above lead to tray 21, as they do in the first row of OutputTrayRule
  // for f0, f10 and f12.
  EXPECT_EQ(Get(266), 21u);
  EXPECT_EQ(Get(263), 150u) << "the stapler option's record applied its change";

  Set(4359, 15);
  // The tray is put back to 1 first; otherwise the 21 from the step before would remain and the
  // check could not show that finisher 15 leaves it alone.
  Set(266, 1);
  EXPECT_EQ(CNF_CheckCustomPaperRule(model, settings.data(), printer.data()), 1);
  EXPECT_EQ(Get(266), 1u) << "finisher 15 has no rule";
  EXPECT_EQ(CNF_CheckCustomPaperRule(nullptr, settings.data(), printer.data()), 0);
}

TEST_F(ApplyChecks, AChangeTheCustomPaperRuleCannotFollowWritesNothing) {
  // On a model with the output-tray rule the mailbox unit (444 = 2) asks for
  // tray 15, whose option's constraint cannot be applied: the rule fails
  // after the source was written, and the whole change goes. Without the
  // unit the same change is kept with what the rules wrote along with it.
  UseDatabase(u"F:\\PGCAPS.DDD");
  state.hPrinter = hPrinter;
  // Every setting the case depends on is written again in each round, because the round without
  // the unit leaves 13 at 4.
  for (const DWORD unit : {0u, 2u}) {
    SCOPED_TRACE(unit);
    Set(4359, 0);
    Set(444, unit);
    Set(266, 1);
    Set(13, 7);
    Set(1281, 1);
    Set(296, 257);
    // Whole copies of both buffers are kept, so the comparison after the failure also catches a
    // byte changed in a setting that the test does not name.
    const std::vector<BYTE> settingsBefore = settings;
    const std::vector<BYTE> printerBefore = printer;
    WORD type = 0;
    INT size = 0;
    ULONG_PTR stored = 0;
    ASSERT_EQ(DMAC_GetValue(13, settings.data(), printer.data(), &type, &size, &stored), DMA_OK);
    const ULONG_PTR value = 4;
    // The plain check has to pass first. It fills the result that the next call takes, and its 0
    // shows that the later error comes from the tray rule and not from setting 13 going from 7 to
    // 4.
    ASSERT_EQ(CNF_CheckSetting(0, hPrinter, model, settings.data(), printer.data(), nullptr, 13, type,
                               PG_CheckValueOf(type, &value), result, nullptr, 0),
              0);
    // The answer to the question box is prepared before the call that shows it, and both rounds
    // get IDOK, so the error in the second is not a refusal by the user.
    Expect(IDOK, kQuestionBox);
    WORD* ids = nullptr;
    const WORD answer = PG_CheckChangeWithPaperRule(page, hPrinter, PG_CHANGE_FROM_CONTROL, model, settings.data(),
                                                    printer.data(), 13, type, &value, &ids, result);
    const std::vector<WORD> listed = TakeIds(ids);
    if (unit == 0) {
      EXPECT_EQ(answer, PG_CHANGE_WRITTEN);
      // The changed setting comes first, followed by those the rules wrote along with it.
      EXPECT_EQ(listed, (std::vector<WORD>{13, 1281, 296}));
      EXPECT_EQ(Get(13), 4u);
      EXPECT_EQ(Get(266), 1u) << "no unit: the plain tray stays";
    } else {
      EXPECT_EQ(answer, PG_CHANGE_ERROR);
      EXPECT_TRUE(listed.empty());
      EXPECT_EQ(settings, settingsBefore) << "the source, what the rules changed and the tray are taken back";
      EXPECT_EQ(printer, printerBefore);
    }
  }
}

}  // namespace

namespace {

using PaperFromForm = ApplyChecks;

// The alias gives these tests their own suite name on the ApplyChecks fixture. The function
// answers 0 when the paper is settled and 2 when it finds none, and then leaves the number as it
// was.
TEST_F(PaperFromForm, AFormOfTheModelStaysAndAnotherFindsItsPaperByName) {
  const ConflictContext applied{model, settings.data(), printer.data()};
  EXPECT_EQ(CNF_ResolvePaperFromForm(hPrinter, &applied), 0);
  EXPECT_EQ(Get(SETID_PAPER_SIZE), 9u) << "A4 is a built-in form and a paper of the model";

  Set(SETID_PAPER_SIZE, DMPAPER_A5);
  EXPECT_EQ(CNF_ResolvePaperFromForm(hPrinter, &applied), 0);
  EXPECT_EQ(Get(SETID_PAPER_SIZE), 310u) << "the option whose paper is named like the form";

  Set(SETID_PAPER_SIZE, 4711);
  EXPECT_EQ(CNF_ResolvePaperFromForm(hPrinter, &applied), 2) << "no form of that number";
  EXPECT_EQ(Get(SETID_PAPER_SIZE), 4711u);

  Set(SETID_PAPER_SIZE, DMPAPER_LETTER);
  EXPECT_EQ(CNF_ResolvePaperFromForm(hPrinter, &applied), 2) << "no paper named like the form";

  // The pass resolves the form first; a paper it cannot resolve becomes the default.
  ChangedIdList changed;
  CNF_InitChangedList(&changed);
  Set(SETID_PAPER_SIZE, DMPAPER_A5);
  // Resolving to 310 is not listed as a change, while falling back to the default is. Both calls
  // answer 0, so the list is what tells the caller that the paper was replaced.
  EXPECT_EQ(CNF_CheckPaperOnApply(1, hPrinter, &applied, &changed), 0);
  EXPECT_EQ(Get(SETID_PAPER_SIZE), 310u);
  EXPECT_EQ(changed.wCount, 0);
  Set(SETID_PAPER_SIZE, DMPAPER_LETTER);
  EXPECT_EQ(CNF_CheckPaperOnApply(1, hPrinter, &applied, &changed), 0);
  EXPECT_EQ(Get(SETID_PAPER_SIZE), 9u);
  ASSERT_EQ(changed.wCount, 1);
  EXPECT_EQ(changed.pwIds[0], SETID_PAPER_SIZE);
  CNF_FreeChangedList(&changed);
}

TEST_F(PaperFromForm, WithAPaperListAFormBecomesItsEntrysIdentifier) {
  // The default database in the form-database mode, on a printer with the
  // slot form (the first custom slot's own).
  Close();
  pt::MapDrive('L', KEST_DM_LIBRARY_DIR);
  // The mode is read from the model's configuration file, so the file is written before the model
  // context is opened.
  driver_env::WriteText(driver_env::DriverFile(u"ZQM5530P.cfg"), "[DME,1]\r\nformdb.mode=1\r\n");
  pt::SpoolerForm slot;
  slot.name = TEXT("Custom Paper1");
  // Spooler forms are measured in thousandths of a millimetre, so the slot is 100 x 150 mm.
  slot.width = 100000;
  slot.length = 150000;
  hPrinter = kest_test::OpenOnePrinter(W(u"ZQ List Printer"), W(u"L:\\ZQM5530P.DDD"), {slot},
                                       PRINTER_ALL_ACCESS);
  ASSERT_NE(hPrinter, nullptr);
  model = DDD_OpenModelContext(hPrinter);
  ASSERT_NE(model, nullptr);
  // The switch is set before the list is built, since PAPER_BuildPaperList works from these
  // printer settings.
  Set(SETID_PAPER_LIST_SWITCH, 1);
  ASSERT_EQ(PAPER_BuildPaperList(hPrinter, model, printer.data()), 1);
  ASSERT_TRUE(PAPER_HasPaperList(model));
  // The context is made only now because it keeps the model pointer, which was replaced above.
  const ConflictContext listed{model, settings.data(), printer.data()};

  // A built-in form that is no model paper but fits the custom range was
  // added to the list: it resolves to its entry's identifier.
  Set(SETID_PAPER_SIZE, DMPAPER_STATEMENT);
  EXPECT_EQ(CNF_ResolvePaperFromForm(hPrinter, &listed), 0);
  const WORD id = static_cast<WORD>(Get(SETID_PAPER_SIZE));
  EXPECT_GE(id, 512) << "added entries are numbered from 512";
  LPCWSTR name = nullptr;
  // Looking the identifier up again by key shows that the number belongs to the Statement entry
  // and not just to some added one.
  ASSERT_EQ(PAPER_FindPaperEntry(model, PAPER_KEY_ID, &id, PAPER_FIELD_NAME, &name), 1);
  EXPECT_EQ(WText(name), WText(TEXT("Statement")));

  // The slot form (the first user form) is the model's custom paper 262.
  Set(SETID_PAPER_SIZE, DMPAPER_LAST + 1);
  EXPECT_EQ(CNF_ResolvePaperFromForm(hPrinter, &listed), 0);
  EXPECT_EQ(Get(SETID_PAPER_SIZE), 262u);

  // A built-in form of a model paper stays; a number without an entry fails.
  Set(SETID_PAPER_SIZE, DMPAPER_A4);
  EXPECT_EQ(CNF_ResolvePaperFromForm(hPrinter, &listed), 0);
  EXPECT_EQ(Get(SETID_PAPER_SIZE), 9u);
  Set(SETID_PAPER_SIZE, 4711);
  // With a paper list an unknown number answers 1, where the path without a list answers 2; the
  // paper is left alone in both.
  EXPECT_EQ(CNF_ResolvePaperFromForm(hPrinter, &listed), 1);
  EXPECT_EQ(Get(SETID_PAPER_SIZE), 4711u);
  PAPER_FreePaperList(model);
}

}  // namespace
