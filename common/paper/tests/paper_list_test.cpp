// Building the merged paper list: when it is wanted, the model papers bound to
// their forms, the custom paper, the forms added inside the custom-paper
// limits, bad forms from other programs and failures at every step; and
// setting 8's choice list over it.
#include <gtest/gtest.h>

#include "choice_label.h"
#include "item_handlers.h"
#include "paper_world.h"

namespace {

using namespace paper_test;

// Runs PAPER_BuildPaperList against a spooler whose user forms each test picks, then reads the
// result through the context, which holds the list until PAPER_FreePaperList. World has to come
// first, because the build enumerates the forms of the printer it opens, and the database is
// opened next, with its switch set. The finished list puts the model papers first, in record
// order, and the added forms after them, so the tests address entries by position. Tests that
// watch for leaks take their heap count after one trial build, so that buffers kept by the context
// do not count as lost blocks.
class PaperListBuild : public PaperWorld {};

// Each row takes away one condition and leaves the others in place. An unwanted list is not an
// error: the build answers PAPER_OK and the context simply holds no list, so callers have to ask
// PAPER_HasPaperList and cannot go by the answer alone.
TEST_F(PaperListBuild, IsNotWantedWithoutTheFormDatabaseModeOrTheSwitch) {
  World(WithSlotForm({}));
  struct Case {
    const char* what;
    std::string config;
    DWORD paperListSwitch;
  } const cases[] = {{"no configuration file", "", 1},
                     {"form-database mode 0", "[DME,1]\r\nformdb.mode=0\r\n", 1},
                     {"setting 5201 = 0", kFormDbConfig, 0}};
  for (const Case& c : cases) {
    Open(u"L:\\ZQM5530P.DDD", c.config);
    Set(SETID_PAPER_LIST_SWITCH, c.paperListSwitch);
    EXPECT_EQ(PAPER_IsPaperListEnabled(context, printer.data()), 0u) << c.what;
    EXPECT_EQ(PAPER_BuildPaperList(hPrinter, context, printer.data()), PAPER_OK) << c.what;
    EXPECT_FALSE(PAPER_HasPaperList(context)) << c.what;
  }
  EXPECT_EQ(PAPER_BuildPaperList(hPrinter, nullptr, printer.data()), PAPER_ERR_NO_CONTEXT);
  // The null printer and null DEVMODE are tried only once the list is wanted, since an unwanted
  // build answers PAPER_OK and would hide what these arguments do.
  OpenForList();
  EXPECT_EQ(PAPER_IsPaperListEnabled(context, printer.data()), 1u);
  EXPECT_EQ(PAPER_BuildPaperList(nullptr, context, printer.data()), PAPER_ERR_FAILED);
  EXPECT_EQ(PAPER_BuildPaperList(hPrinter, context, nullptr), PAPER_ERR_FAILED);
  EXPECT_FALSE(PAPER_HasPaperList(context));
  EXPECT_EQ(PAPER_FreePaperList(nullptr), PAPER_ERR_NO_CONTEXT);
}

TEST_F(PaperListBuild, BindsTheModelPapersAndFillsTheRestUpToTheCapacity) {
  World(WithSlotForm({}));
  OpenForList();
  // The count has to be taken before the build under test and after the trial one; otherwise the
  // string buffers made on first use would look like a leak at the end.
  const std::size_t blocks = BlocksAfterOneBuild();
  ASSERT_EQ(PAPER_BuildPaperList(hPrinter, context, printer.data()), PAPER_OK);
  ASSERT_TRUE(PAPER_HasPaperList(context));
  const PaperList* list = context->paperList;
  // Property 41 is 40: ten paper records, then thirty forms.
  ASSERT_EQ(list->wModelCount, 10);
  EXPECT_EQ(list->wFormCount, 30);

  // The rows stand in the order of the model's records, which is also the order of the entries.
  // Sizes are in thousandths of a millimetre, so A4 is 210000 by 297000. The code and the
  // identifier agree for standard papers but differ for the custom paper (0 and 256) and the slot
  // paper (119 and 262).
  struct Expected {
    WORD code;
    const WCHAR* name;
    WORD id;
    LONG width, length;
  } const model[] = {{1, TEXT("Letter"), 1, 215900, 279400},
                     {5, TEXT("Legal"), 5, 215900, 355600},
                     {9, TEXT("A4"), 9, 210000, 297000},
                     {11, TEXT("A5"), 11, 148000, 210000},
                     {13, TEXT("B5 (JIS)"), 13, 182000, 257000},
                     {7, TEXT("Executive"), 7, 184150, 266700},
                     {27, TEXT("Envelope DL"), 27, 110000, 220000},
                     {28, TEXT("Envelope C5"), 28, 162000, 229000},
                     // The custom paper: the default paper's size (A4) and the
                     // record's own 4.2 mm margins.
                     {0, TEXT("Custom paper"), 256, 210000, 297000},
                     // The slot record, bound to the user form named like it.
                     {static_cast<WORD>(kFirstUserForm), TEXT("Custom Paper1"), 262, 100000, 150000}};
  for (WORD i = 0; i < 10; ++i) {
    const PaperListEntry& e = list->pEntries[i];
    EXPECT_EQ(e.wPaperCode, model[i].code) << i;
    EXPECT_EQ(WText(e.szName), model[i].name) << i;
    EXPECT_EQ(e.wPaperId, model[i].id) << i;
    EXPECT_EQ(e.lWidth, model[i].width) << i;
    EXPECT_EQ(e.lLength, model[i].length) << i;
  }
  const PaperListEntry& custom = list->pEntries[8];
  EXPECT_EQ(custom.lLeft, 4200);
  EXPECT_EQ(custom.lTop, 4200);
  // Right and bottom are positions measured from the left and top edges, not margin widths: 210000
  // - 4200 = 205800 and 297000 - 4200 = 292800.
  EXPECT_EQ(custom.lRight, 210000 - 4200);
  EXPECT_EQ(custom.lBottom, 297000 - 4200);
  // A bound form keeps the form's own area (a standard form: the whole sheet).
  EXPECT_EQ(list->pEntries[2].lRight, 210000);

  // Added forms: in form order, numbered from 512, inside the limits, never a
  // form a model paper is named like.
  WORD previousCode = 0;
  for (WORD n = 0; n < list->wFormCount; ++n) {
    const PaperListEntry& e = list->pEntries[10 + n];
    // With thirty added forms the identifiers run from 512 to 541, without gaps even where forms
    // were passed over.
    EXPECT_EQ(e.wPaperId, 512 + n);
    // Strictly rising codes show both that form order is kept and that no form is taken twice.
    // Starting from 0 also rules out an added form with the custom paper's code.
    EXPECT_GT(e.wPaperCode, previousCode);
    previousCode = e.wPaperCode;
    // The limits are in tenths of a millimetre and the entries in thousandths, hence the factor
    // 100: 762 becomes 76200.
    EXPECT_GE(e.lWidth, static_cast<LONG>(kMinWidth * 100)) << n;
    EXPECT_LE(e.lWidth, static_cast<LONG>(kMaxWidth * 100)) << n;
    EXPECT_GE(e.lLength, static_cast<LONG>(kMinLength * 100)) << n;
    EXPECT_LE(e.lLength, static_cast<LONG>(kMaxLength * 100)) << n;
    for (WORD m = 0; m < 10; ++m) EXPECT_NE(WText(e.szName), WText(list->pEntries[m].szName)) << n;
  }
  EXPECT_EQ(WText(list->pEntries[10].szName), TEXT("Letter Small"));  // form 2, Letter itself is a model paper
  EXPECT_EQ(PAPER_FreePaperList(context), PAPER_OK);
  EXPECT_FALSE(PAPER_HasPaperList(context));
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

// Both rows fail on the model papers, before added forms matter: ten records do not fit into nine
// places, and record 262 has no form to bind to. Such a build has to give back what it allocated
// and leave the context without a list, not with a shorter one.
TEST_F(PaperListBuild, FailsWithoutAHalfMadeList) {
  struct Case {
    const char* what;
    const char16_t* database;
    bool slotForm;
  } const cases[] = {{"capacity 9 below the 10 paper records", u"F:\\short\\ZQM5530P.DDD", true},
                     {"paper record 262 without its form", u"L:\\ZQM5530P.DDD", false}};
  for (const Case& c : cases) {
    // The empty vector leaves out even the slot form, which WithSlotForm would otherwise put in
    // front.
    World(c.slotForm ? WithSlotForm({}) : std::vector<pt::SpoolerForm>{});
    OpenForList(c.database);
    // The trial build fails here as well. Its answer is ignored, because it only has to bring the
    // reusable buffers into being.
    const std::size_t blocks = BlocksAfterOneBuild();
    EXPECT_EQ(PAPER_BuildPaperList(hPrinter, context, printer.data()), PAPER_ERR_FAILED) << c.what;
    EXPECT_FALSE(PAPER_HasPaperList(context)) << c.what;
    EXPECT_EQ(pt::LiveHeapBlockCount(), blocks) << c.what;
  }
}

TEST_F(PaperListBuild, TakesFormsInsideTheLimitsWithTheBoundsIncluded) {
  // Both values lie well inside the limits (76200 to 215900 wide, 127000 to 355600 long), so each
  // row tests one bound of one dimension. At the maximum width, 215900 is taken and 215901 is not.
  const LONG inWidth = 200000, inLength = 300000;
  const LONG minW = kMinWidth * 100, maxW = kMaxWidth * 100, minL = kMinLength * 100, maxL = kMaxLength * 100;
  struct Case {
    const WCHAR* name;
    LONG width, length;
    bool added;
  } const cases[] = {{TEXT("at the maximum width"), maxW, inLength, true},
                     {TEXT("1 um wider"), maxW + 1, inLength, false},
                     {TEXT("at the minimum width"), minW, inLength, true},
                     {TEXT("1 um narrower"), minW - 1, inLength, false},
                     {TEXT("at the maximum length"), inWidth, maxL, true},
                     {TEXT("1 um longer"), inWidth, maxL + 1, false},
                     {TEXT("at the minimum length"), inWidth, minL, true},
                     {TEXT("1 um shorter"), inWidth, minL - 1, false}};
  std::vector<pt::SpoolerForm> forms;
  for (const Case& c : cases) forms.push_back(Form(c.name, c.width, c.length));
  // Inside the limits but named like a model paper: never a second time.
  forms.push_back(Form(TEXT("Custom paper"), inWidth, inLength));
  World(WithSlotForm(forms));
  // The wide variant is needed because built-in forms come before user forms. With the default
  // capacity only thirty places are left for added forms, and a user form could be missing for
  // lack of room instead of for its size.
  OpenForList(u"F:\\wide\\ZQM5530P.DDD");
  ASSERT_EQ(PAPER_BuildPaperList(hPrinter, context, printer.data()), PAPER_OK);
  for (const Case& c : cases) EXPECT_EQ(Entry(c.name) != nullptr, c.added) << std::string(c.name, c.name + lstrlenW(c.name));
  // The model's custom paper is the only entry of that name.
  WORD named = 0;
  // Each comparison adds 1 or 0, so the sum is the number of entries with that name across model
  // papers and added forms.
  for (WORD i = 0; i < context->paperList->wModelCount + context->paperList->wFormCount; ++i)
    named += WText(context->paperList->pEntries[i].szName) == TEXT("Custom paper");
  EXPECT_EQ(named, 1);
}

TEST_F(PaperListBuild, SurvivesBadFormsFromOtherPrograms) {
  // Seventy characters are six more than an entry's name keeps, so this form shows the cut. The
  // two forms after it have sizes below the minimum and must be passed over without stopping the
  // build.
  const WText longName(70, TEXT('L'));
  std::vector<pt::SpoolerForm> forms = {Form(longName.c_str(), 200000, 300000), Form(TEXT("Nothing"), 0, 0),
                                        Form(TEXT("Backwards"), -5, -5)};
  // 2,000 forms inside the limits: more than the room the capacity leaves.
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "Sheet " + std::to_string(i);
    forms.push_back(Form(WText(name.begin(), name.end()).c_str(), 150000, 200000));
  }
  World(WithSlotForm(forms));
  OpenForList(u"F:\\wide\\ZQM5530P.DDD");
  const std::size_t blocks = BlocksAfterOneBuild();
  ASSERT_EQ(PAPER_BuildPaperList(hPrinter, context, printer.data()), PAPER_OK);
  const PaperList* list = context->paperList;
  // The wide variant holds 2,000 entries: the forms stop at C - M.
  EXPECT_EQ(list->wModelCount + list->wFormCount, 2000);
  const PaperListEntry* cut = Entry(longName.substr(0, 64).c_str());
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->szName[64], 0);
  // The slot form is user form 119, so the long-named form right after it is 120.
  EXPECT_EQ(cut->wPaperCode, kFirstUserForm + 1);
  // Matching by name compares the cut name.
  WORD code = 0;
  // The key is not cut before the comparison, so the full seventy characters match nothing
  // although the entry was made from that very name.
  EXPECT_EQ(PAPER_FindPaperEntry(context, PAPER_KEY_NAME, longName.c_str(), PAPER_FIELD_CODE, &code),
            PAPER_ERR_NOT_FOUND);
  EXPECT_EQ(PAPER_FindPaperEntry(context, PAPER_KEY_NAME, longName.substr(0, 64).c_str(), PAPER_FIELD_CODE, &code),
            PAPER_OK);
  EXPECT_EQ(Entry(TEXT("Nothing")), nullptr);
  EXPECT_EQ(Entry(TEXT("Backwards")), nullptr);
  // The array of names: 64 characters each, the long one without terminator.
  LPVOID array = nullptr;
  DWORD cb = 0;
  ASSERT_EQ(PAPER_GetPaperArray(context, PAPER_FIELD_NAME, &array, &cb, TRUE, nullptr), PAPER_OK);
  ASSERT_EQ(cb, 2000 * PAPER_ARRAY_NAME_BYTES);
  const auto* names = static_cast<const WCHAR*>(array);
  // The position in the list also serves as the position in the array, because the array was asked
  // for with the custom paper included and so skips nothing.
  const WORD at = static_cast<WORD>(cut - list->pEntries);
  // The length is given explicitly because a name that fills all 64 characters has no terminator;
  // reading it as a plain string would run on into the next name.
  EXPECT_EQ(WText(names + at * PAPER_NAME_CHARS, PAPER_NAME_CHARS), longName.substr(0, 64));
  // The following name starts exactly 64 characters later, which shows that the long one did not
  // spill over.
  EXPECT_EQ(WText(names + (at + 1) * PAPER_NAME_CHARS), list->pEntries[at + 1].szName);
  GlobalFree(array);
  PAPER_FreePaperList(context);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

TEST_F(PaperListBuild, AFailureAtAnyStepLeavesNoListAndNoBlocks) {
  World(WithSlotForm({Form(TEXT("Sheet"), 150000, 200000)}));
  OpenForList();
  const std::size_t blocks = BlocksAfterOneBuild();
  pt::FailNthCall("EnumFormsW", 1);
  EXPECT_EQ(PAPER_BuildPaperList(hPrinter, context, printer.data()), PAPER_ERR_FAILED);
  EXPECT_FALSE(PAPER_HasPaperList(context));
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
  bool built = false;
  // Fails the first allocation, then the second, and so on, until n is larger than the number of
  // allocations a build makes and the build succeeds. Every step in between must leave neither a
  // list nor a block. The bound of 1000 only keeps a build that never succeeds from looping
  // forever.
  for (unsigned n = 1; n < 1000 && !built; ++n) {
    pt::FailNthCall("GlobalAlloc", n);
    const INT answer = PAPER_BuildPaperList(hPrinter, context, printer.data());
    // On the successful round the planned failure was never reached, so it has to be cleared
    // before it can strike a later allocation.
    pt::ClearFailures();
    built = PAPER_HasPaperList(context);
    if (built) {
      EXPECT_EQ(answer, PAPER_OK) << n;
      EXPECT_EQ(context->paperList->wModelCount + context->paperList->wFormCount, 40) << n;
      // The good list is freed here so that the block count below holds for both outcomes.
      PAPER_FreePaperList(context);
    } else {
      EXPECT_EQ(answer, PAPER_ERR_FAILED) << n;
    }
    EXPECT_EQ(pt::LiveHeapBlockCount(), blocks) << n;
  }
  EXPECT_TRUE(built);
}

// Setting 8's choices: the list's papers when the context holds one, else
// the database's options.
TEST_F(PaperListBuild, PaperSizeChoicesComeFromTheListWhenThereIsOne) {
  World(WithSlotForm({}));
  OpenForList();
  // One request record serves all the calls: wIndex goes in, while the count, title, label and
  // value come back in it.
  ChoiceListRequest request{};
  ASSERT_EQ(ITEM_PaperSizeHandler(context, ITEM_MODE_LIST_LAYOUT, SETID_PAPER_SIZE, &request), 1);
  EXPECT_EQ(request.wCount, 10);
  request.wIndex = 2;
  ASSERT_EQ(ITEM_PaperSizeHandler(context, ITEM_MODE_LIST_ENTRY, SETID_PAPER_SIZE, &request), 1);
  EXPECT_EQ(WText(request.pszLabel), TEXT("A4"));
  EXPECT_EQ(*static_cast<const ULONG_PTR*>(request.pValue), 9u);

  // Nothing but the context changes here; the same handler call now reports 40 choices in place of
  // 10.
  ASSERT_EQ(PAPER_BuildPaperList(hPrinter, context, printer.data()), PAPER_OK);
  ASSERT_EQ(ITEM_PaperSizeHandler(context, ITEM_MODE_LIST_LAYOUT, SETID_PAPER_SIZE, &request), 1);
  EXPECT_EQ(request.wCount, 40);
  EXPECT_EQ(WText(request.pszTitle), TEXT("Paper size"));
  struct Case {
    // Choice indexes equal list positions, and the value is the entry's paper code, not its
    // identifier: 0 for the custom paper instead of 256. Index 10 is the first added form.
    WORD index;
    const WCHAR* label;
    ULONG_PTR value;
  } const cases[] = {{8, TEXT("Custom paper"), 0},
                     {9, TEXT("Custom Paper1"), kFirstUserForm},
                     {10, TEXT("Letter Small"), 2}};
  for (const Case& c : cases) {
    request.wIndex = c.index;
    ASSERT_EQ(ITEM_PaperSizeHandler(context, ITEM_MODE_LIST_ENTRY, SETID_PAPER_SIZE, &request), 1) << c.index;
    EXPECT_EQ(WText(request.pszLabel), c.label) << c.index;
    EXPECT_EQ(*static_cast<const ULONG_PTR*>(request.pValue), c.value) << c.index;
  }
  // Forty choices have indexes 0 to 39, so 40 is the first one refused.
  request.wIndex = 40;
  EXPECT_EQ(ITEM_PaperSizeHandler(context, ITEM_MODE_LIST_ENTRY, SETID_PAPER_SIZE, &request), 0);
}

}  // namespace
