// Papers, their sizes and names and the extents: from the model's choices
// matched to the spooler's forms, and from the merged paper list.
#include <gtest/gtest.h>

#include <algorithm>

#include "devcaps_world.h"
#include "constraints/conflict_messages.h"
#include "resource_file.h"
#include "setting_names.h"

namespace {

using devcaps_test::ExactOutput;
using devcaps_test::kAllSources;
using devcaps_test::W;
using devcaps_test::WText;
namespace pt = devcaps_test::pt;

constexpr std::size_t kNameBytes = DCAP_PAPER_NAME_CHARS * sizeof(WCHAR);
constexpr WORD kSlotForm = paper_test::kFirstUserForm;  // "Custom Paper1", 100 x 150 mm

class DevCapsPapers : public devcaps_test::CapsWorld {
 protected:
  // ASSERT_EQ needs a function returning void, and its failure leaves only this helper: the
  // calling test would carry on with its next statement.
  void ModelWithSlotName(const WCHAR* name) {
    Model();
    ASSERT_EQ(Prepare(), kAllSources);
    SetText(SETID_SLOT_NAME_FIRST, name);
  }

  // A failed query answers -1, which must not reach the pointer arithmetic below. Failure and an
  // empty answer therefore both come back as an empty vector, so tests that use back() or an index
  // rely on the query having succeeded.
  std::vector<WORD> Codes() {
    std::unique_ptr<ExactOutput> out;
    const INT count = AskBoth(DC_PAPERS, sizeof(WORD), &out);
    if (count <= 0) return {};
    return std::vector<WORD>(out->As<WORD>(), out->As<WORD>() + count);
  }

  std::vector<std::pair<LONG, LONG>> Sizes() {
    std::unique_ptr<ExactOutput> out;
    const INT count = AskBoth(DC_PAPERSIZE, sizeof(POINT), &out);
    std::vector<std::pair<LONG, LONG>> sizes;
    for (INT i = 0; i < count; ++i) sizes.emplace_back(out->As<POINT>()[i].x, out->As<POINT>()[i].y);
    return sizes;
  }

  std::vector<WText> Names() {
    std::unique_ptr<ExactOutput> out;
    const INT count = AskBoth(DC_PAPERNAMES, kNameBytes, &out);
    std::vector<WText> names;
    for (INT i = 0; i < count; ++i) names.push_back(NameAt(*out, i, DCAP_PAPER_NAME_CHARS));
    return names;
  }

  // Sets the three values DcapDevmodeUserSize reads. Width and length are in tenths of a
  // millimetre, so 1000 by 2000 means 100 by 200 mm.
  void UserSizeInDevmode(DWORD width, DWORD length) {
    Set(SETID_PAPER_SIZE, DMPAPER_USER);
    Set(SETID_PAPER_WIDTH, width);
    Set(SETID_PAPER_LENGTH, length);
  }
};

TEST_F(DevCapsPapers, ChoicesGiveCodesSizesAndNamesWithTheUserSizeOnlyWhenItIsOn) {
  ModelWithSlotName(TEXT("Custom Paper1"));
  Set(SETID_USER_SIZE_OPTION, 0);
  // The order is that of the model's choices, not of the codes. The user size sits before the slot
  // in that order, so switching it on moves the slot from index 8 to index 9.
  const std::vector<WORD> without = {1, 5, 9, 11, 13, 7, 27, 28, kSlotForm};
  EXPECT_EQ(Codes(), without);
  // With no output DCAP_EnumPapers only counts, and that count must equal the number of elements
  // written, because an application sizes its array from it.
  EXPECT_EQ(Ask(DC_PAPERS), 9);

  Set(SETID_USER_SIZE_OPTION, 1);
  const std::vector<WORD> with = {1, 5, 9, 11, 13, 7, 27, 28, DMPAPER_USER, kSlotForm};
  EXPECT_EQ(Codes(), with);
  // Forms hold thousandths of a millimetre, and DcapFillCustomEntry divides them by 100: the
  // slot's form of 100 x 150 mm is 100000 by 150000 there and 1000 by 1500 here. A further
  // division by 10 gives the 100 and 150 of its name.
  const std::vector<std::pair<LONG, LONG>> sizes = {{2159, 2794}, {2159, 3556}, {2100, 2970}, {1480, 2100},
                                                    {1820, 2570}, {1842, 2667}, {1100, 2200}, {1620, 2290},
                                                    {2100, 2970}, {1000, 1500}};
  EXPECT_EQ(Sizes(), sizes) << "the user size takes the default paper's size (A4 here); the slot its form's";
  const std::vector<WText> names = {W(u"Letter"),       W(u"Legal"),
                                    W(u"A4"),           W(u"A5"),
                                    W(u"B5 (JIS)"),     W(u"Executive"),
                                    W(u"Envelope DL"),  W(u"Envelope C5"),
                                    W(u"Custom paper"), W(u"Custom Paper1 (100 x 150 mm)")};
  EXPECT_EQ(Names(), names);
}

TEST_F(DevCapsPapers, ACustomSlotWithoutItsFormHasCodeAndSizeZeroAndALongNameIsCut) {
  ModelWithSlotName(TEXT("Nowhere"));
  // DcapFormNumberOfName finds no form called "Nowhere" and returns 0, so the entry keeps the
  // zeros it was cleared to. The slot is still listed, as the earlier count included it.
  EXPECT_EQ(Codes().back(), 0);
  EXPECT_EQ(Sizes().back(), (std::pair<LONG, LONG>{0, 0}));
  EXPECT_EQ(Names().back(), W(u"Nowhere (0 x 0 mm)"));

  // A longer name format (another resource file) and the longest slot name:
  // the entry keeps 63 characters.
  kest_test::ScopedResourceFile longFormat(u"kestcnftexts.xrs");
  const WText longName(31, TEXT('N'));
  SetText(SETID_SLOT_NAME_FIRST, longName.c_str());
  // The filled text has 31 + 57 = 88 characters. The entry keeps the first 63, one fewer than the
  // field holds, which leaves room for the terminator.
  const WText filled = longName + W(u": a custom size of 0 by 0 millimetres kept by this driver");
  EXPECT_EQ(Names().back(), filled.substr(0, 63));
}

TEST_F(DevCapsPapers, TheUserSizeTakesTheDeviceModesSizeOnlyInsideTheCustomRange) {
  const std::string listConfig = paper_test::kFormDbConfig;
  // The two sources put the size in differently: DcapPapersFromList overwrites the element at the
  // marker, while DcapPapersFromChoices replaces the entry that has the user-size code. Both must
  // follow the same range rule.
  for (const bool list : {false, true}) {
    SCOPED_TRACE(list ? "paper list" : "choices");
    if (list) {
      Model(u"L:\\ZQM5530P.DDD", listConfig);
    } else {
      Model();
    }
    ASSERT_EQ(Prepare(), kAllSources);
    if (list) Set(SETID_PAPER_LIST_SWITCH, 1);
    SetText(SETID_SLOT_NAME_FIRST, TEXT("Custom Paper1"));
    Set(SETID_USER_SIZE_OPTION, 1);
    const std::vector<WORD> codes = Codes();
    // The user size has a different place in each source, so its index is looked up among the
    // codes. Using it on Sizes() relies on all paper queries sharing one order.
    const auto at = std::find(codes.begin(), codes.end(), WORD(DMPAPER_USER)) - codes.begin();
    ASSERT_LT(static_cast<std::size_t>(at), codes.size());
    // Read before the device mode is given a user size, this is what the entry must fall back to
    // in each refused case below.
    const std::pair<LONG, LONG> listed = Sizes()[at];

    UserSizeInDevmode(1000, 2000);
    EXPECT_EQ(Sizes()[at], (std::pair<LONG, LONG>{1000, 2000})) << "inside the range";
    // One side is put out of range at a time. Either one makes DcapDevmodeUserSize refuse the
    // whole size, so the side that fits is not taken over either.
    UserSizeInDevmode(3000, 2000);
    EXPECT_EQ(Sizes()[at], listed) << "wider than the range";
    UserSizeInDevmode(1000, 500);
    EXPECT_EQ(Sizes()[at], listed) << "shorter than the range";
    // With any code but the user size DcapDevmodeUserSize returns before it reads width or length,
    // so sides left over from an earlier choice have no effect.
    Set(SETID_PAPER_SIZE, 9);
    Set(SETID_PAPER_WIDTH, 1000);
    EXPECT_EQ(Sizes()[at], listed) << "not the user size";
  }
}

TEST_F(DevCapsPapers, ThePaperListCountsTheUserSizeOnlyWhenItIsOn) {
  Model(u"L:\\ZQM5530P.DDD", paper_test::kFormDbConfig);
  ASSERT_EQ(Prepare(), kAllSources);
  Set(SETID_PAPER_LIST_SWITCH, 1);
  Set(SETID_USER_SIZE_OPTION, 0);
  const std::vector<WORD> without = Codes();
  ASSERT_FALSE(without.empty());
  EXPECT_EQ(std::count(without.begin(), without.end(), WORD(DMPAPER_USER)), 0);
  EXPECT_EQ(Names().size(), without.size());

  Set(SETID_USER_SIZE_OPTION, 1);
  const std::vector<WORD> with = Codes();
  // The option picks the count in DcapPapersFromList: PAPER_COUNT_ALL when it is on,
  // PAPER_COUNT_ALL_BUT_CUSTOM when it is off. Exactly one element may separate the two.
  EXPECT_EQ(with.size(), without.size() + 1);
  EXPECT_EQ(std::count(with.begin(), with.end(), WORD(DMPAPER_USER)), 1) << "the list's code 0 becomes 256";
  EXPECT_EQ(Names().size(), with.size());
  EXPECT_EQ(Sizes().size(), with.size());
  // DcapWithPaperList drops any list the context holds, builds one for the query and frees it
  // after the answer, so that no query sees a list built from earlier settings.
  EXPECT_EQ(context->paperList, nullptr) << "freed before the answer";
}

TEST_F(DevCapsPapers, ExtentsSpanThePapersWithoutTheUserSize) {
  ModelWithSlotName(TEXT("Custom Paper1"));
  Set(SETID_USER_SIZE_OPTION, 1);
  // The slot is smallest on both sides, ahead of the 1100 of Envelope DL and the 2100 of A5. The
  // largest width, 2159, belongs to Letter and Legal, and the largest length, 3556, to Legal
  // alone.
  EXPECT_EQ(Ask(DC_MINEXTENT), static_cast<INT>(MAKELONG(1000, 1500)));
  EXPECT_EQ(Ask(DC_MAXEXTENT), static_cast<INT>(MAKELONG(2159, 3556)));
  // A user size of the device mode never widens them.
  UserSizeInDevmode(2200, 3600);
  EXPECT_EQ(Ask(DC_MAXEXTENT), static_cast<INT>(MAKELONG(2159, 3556)));

  // The list adds the spooler's forms that fit the custom-size range: the
  // extents are those of the sizes the list gives without the user size.
  Model(u"L:\\ZQM5530P.DDD", paper_test::kFormDbConfig);
  ASSERT_EQ(Prepare(), kAllSources);
  Set(SETID_PAPER_LIST_SWITCH, 1);
  // The option is off here so that Sizes() returns the same papers the extents use. It is switched
  // on again before the extents are asked, as DcapAnswerExtent must ignore it.
  Set(SETID_USER_SIZE_OPTION, 0);
  const std::vector<std::pair<LONG, LONG>> sizes = Sizes();
  // The model's choices alone give 9 papers without the user size, so more than 9 shows that the
  // list did add forms.
  ASSERT_GT(sizes.size(), 9u);
  LONG minWidth = sizes[0].first, minLength = sizes[0].second, maxWidth = minWidth, maxLength = minLength;
  // Each side is compared on its own, as in DcapExtentOf: the smallest width and the smallest
  // length may come from different papers.
  for (const auto& [width, length] : sizes) {
    minWidth = std::min(minWidth, width);
    maxWidth = std::max(maxWidth, width);
    minLength = std::min(minLength, length);
    maxLength = std::max(maxLength, length);
  }
  Set(SETID_USER_SIZE_OPTION, 1);
  EXPECT_EQ(Ask(DC_MINEXTENT), static_cast<INT>(MAKELONG(minWidth, minLength)));
  EXPECT_EQ(Ask(DC_MAXEXTENT), static_cast<INT>(MAKELONG(maxWidth, maxLength)));
}

TEST_F(DevCapsPapers, EveryQueryLeavesTheHeapAsItFoundItAlsoWhenItFails) {
  ModelWithSlotName(TEXT("Custom Paper1"));
  Set(SETID_USER_SIZE_OPTION, 1);
  std::vector<BYTE> out(64 * kNameBytes);
  // This first round runs before the blocks are counted, so anything a first query allocates and
  // leaves in place belongs to the baseline and is not taken for a leak.
  for (WORD index : {DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES, DC_MINEXTENT}) Ask(index, out.data());
  const std::size_t blocks = pt::LiveHeapBlockCount();
  for (WORD index : {DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES, DC_MAXEXTENT}) {
    EXPECT_GT(Ask(index, out.data()), 0) << index;
    EXPECT_EQ(pt::LiveHeapBlockCount(), blocks) << index;
  }
  // The spooler's forms cannot be listed: the query fails and keeps nothing.
  for (WORD index : {DC_PAPERS, DC_PAPERNAMES, DC_MINEXTENT}) {
    pt::FailNthCall("EnumFormsW", 1, true);
    EXPECT_EQ(Ask(index, out.data()), -1) << index;
    pt::ClearFailures();
    // DcapEnumeratedPapers allocates its entries before the call that fills them reads the forms,
    // so a failure there must release that block as well.
    EXPECT_EQ(pt::LiveHeapBlockCount(), blocks) << index;
  }
  EXPECT_EQ(Ask(DC_PAPERS), 10) << "the count alone needs no forms";
}

}  // namespace

namespace {

TEST_F(DevCapsPapers, AnApplicationsDeviceModeMergesIntoTheWorkingOne) {
  Model();
  ASSERT_EQ(Prepare(), kAllSources);
  UserSizeInDevmode(1000, 2000);
  const std::vector<BYTE> application = settings;
  // The application's copy is kept and the working device mode cleared, so the user size found
  // below can only have come through the merge.
  std::fill(settings.begin(), settings.end(), BYTE{0});
  ASSERT_EQ(Prepare(&application), kAllSources);
  SetText(SETID_SLOT_NAME_FIRST, TEXT("Custom Paper1"));
  Set(SETID_USER_SIZE_OPTION, 1);
  EXPECT_EQ(DCAP_GetItemWord(settings.data(), SETID_PAPER_SIZE), DMPAPER_USER);
  // Index 8 is the user size in choice order, right after the eight standard papers and before the
  // slot.
  EXPECT_EQ(Sizes()[8], (std::pair<LONG, LONG>{1000, 2000}));
}

TEST_F(DevCapsPapers, AConflictTextNamesAPaperThroughTheListWhenThereIsOne) {
  Model(u"L:\\ZQM5530P.DDD", paper_test::kFormDbConfig);
  ASSERT_EQ(Prepare(), kAllSources);
  Set(SETID_PAPER_LIST_SWITCH, 1);
  // The list is built directly because a capability query would free its own before returning, and
  // the conflict text needs it to be still there.
  ASSERT_EQ(PAPER_BuildPaperList(hPrinter, context, printer.data()), PAPER_OK);
  ASSERT_TRUE(PAPER_HasPaperList(context));
  // A spooler form the list added: the model has no paper choice of its code.
  const PaperList* list = context->paperList;
  ASSERT_GT(list->wFormCount, 0);
  // The model's papers come first in the list, so the entry at wModelCount is the first added
  // form. The assertion above ensures that there is one.
  const DWORD added = list->pEntries[list->wModelCount].wPaperCode;
  LPWSTR formName = PAPER_GetFormName(hPrinter, added);
  ASSERT_NE(formName, nullptr);
  const WText expected(formName);
  GlobalFree(formName);

  const ConflictContext conflict{context, settings.data(), printer.data()};
  WCHAR text[CNF_ITEM_CHARS] = {};
  ASSERT_TRUE(
      CNF_FormatItemText(FALSE, UTIL_ResourceModule(), &conflict, text, SETID_PAPER_SIZE, &added, nullptr));
  EXPECT_EQ(WText(text), expected.substr(0, PAPER_NAME_CHARS));
  // Everything but the list stays the same for the second call, so its failure shows that the name
  // came from the list.
  PAPER_FreePaperList(context);
  EXPECT_FALSE(
      CNF_FormatItemText(FALSE, UTIL_ResourceModule(), &conflict, text, SETID_PAPER_SIZE, &added, nullptr))
      << "without the list: the database has no such choice";
}

}  // namespace
