// Reading a ChoiceList: accessors over null lists and out-of-range indexes,
// text prefixes, values compared by type, typed values as text, swatches and
// the paper-extent bits of the field mask.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <vector>

#include "page_engine/choice_access.h"
#include "page_list_env.h"
#include "settings_ids.h"

namespace choice_access_test {

using page_list_env::W;
using page_list_env::WText;

// A list over caller-owned entries; texts point at literals.
struct FixtureList {
  std::vector<ChoiceEntry> entries;
  ChoiceList list{};
  // The entries are moved in first and pEntries is taken from the member afterwards, so the list
  // reads the fixture's own storage. It holds only while the fixture lives and the vector is not
  // resized; a copied fixture would still point at the source's entries.
  FixtureList(SHORT valueType, std::vector<ChoiceEntry> e) : entries(std::move(e)) {
    list.wKind = CHOICE_KIND_LIST;
    list.nValueType = valueType;
    list.cEntries = static_cast<INT>(entries.size());
    list.pEntries = entries.data();
  }
};

// Entries and titles hold LPWSTR, so the const of the literal is cast away here. Nothing may write
// through the result.
LPWSTR Text(const char16_t* text) {
  return const_cast<LPWSTR>(W(text));
}

TEST(ChoiceAccessTest, AccessorsAnswerNullZeroOrMinusOneOutsideTheList) {
  // Value, index and data differ in each entry (entry 1 has value 9 and data 8), so an accessor
  // that returned the wrong field would show.
  FixtureList f(DMA_TYPE_SHORT, {{1, Text(u"Letter"), nullptr, 7}, {9, Text(u"A4"), nullptr, 8}});
  f.list.pszTitle = Text(u"Paper size");
  EXPECT_EQ(CTL_GetChoiceCount(&f.list), 2);
  EXPECT_EQ(CTL_GetChoiceKind(&f.list), CHOICE_KIND_LIST);
  EXPECT_EQ(WText(CTL_GetChoiceTitle(&f.list)), WText(W(u"Paper size")));
  EXPECT_EQ(CTL_GetChoice(&f.list, 1), &f.entries[1]);
  EXPECT_EQ(CTL_GetChoiceEntry(&f.list, 0), &f.entries[0]);
  EXPECT_EQ(CTL_GetChoiceData(&f.list, 1), 8u);
  struct Outside {
    const ChoiceList* list;
    INT i;
  };
  ChoiceList none{};
  // With a count of -1 even index 0 is outside, and pEntries is null here, so the index has to be
  // refused before any entry is read.
  none.cEntries = -1;
  // Index 2 equals the count and is the first one past the end.
  for (const Outside& o : {Outside{&f.list, 2}, Outside{&f.list, -1}, Outside{nullptr, 0}, Outside{&none, 0}}) {
    EXPECT_EQ(CTL_GetChoice(o.list, o.i), nullptr);
    EXPECT_EQ(CTL_GetChoiceText(o.list, o.i), nullptr);
    EXPECT_EQ(CTL_GetChoiceIcon(o.list, o.i), nullptr);
    EXPECT_EQ(CTL_GetChoiceData(o.list, o.i), 0u);
  }
  // A null list has the count -1 but the kind 0, so the two answers cannot be tested alike.
  EXPECT_EQ(CTL_GetChoiceCount(nullptr), -1);
  EXPECT_EQ(CTL_GetChoiceKind(nullptr), 0);
  EXPECT_FALSE(CTL_SetChoiceKind(nullptr, 2));
  EXPECT_TRUE(CTL_SetChoiceKind(&f.list, CHOICE_KIND_SINGLE));
  EXPECT_EQ(CTL_GetChoiceKind(&f.list), CHOICE_KIND_SINGLE);
}

TEST(ChoiceAccessTest, FindByTextMatchesAPrefixAndAnEmptyTextTheFirstEntry) {
  // The entry without text sits between the other two: finding "Leg" at index 2 means the search
  // steps over a null text instead of stopping or reading it.
  FixtureList f(DMA_TYPE_SHORT,
                {{1, Text(u"Letter"), nullptr, 0}, {2, nullptr, nullptr, 0}, {3, Text(u"Legal"), nullptr, 0}});
  EXPECT_EQ(CTL_FindChoiceByText(&f.list, W(u"Leg")), &f.entries[2]);
  // "Le" begins both Letter and Legal; the lower index wins.
  EXPECT_EQ(CTL_FindChoiceByText(&f.list, W(u"Le")), &f.entries[0]);
  EXPECT_EQ(CTL_FindChoiceByText(&f.list, W(u"")), &f.entries[0]);
  // The searched text must be a prefix of the entry's, not the reverse, so "Letters" does not find
  // "Letter". The next line shows that case counts.
  EXPECT_EQ(CTL_FindChoiceByText(&f.list, W(u"Letters")), nullptr);
  EXPECT_EQ(CTL_FindChoiceByText(&f.list, W(u"letter")), nullptr);
  EXPECT_EQ(CTL_FindChoiceByText(nullptr, W(u"L")), nullptr);
  EXPECT_EQ(CTL_FindChoiceByText(&f.list, nullptr), nullptr);
}

TEST(ChoiceAccessTest, FindChoiceIndexComparesByValueType) {
  // Signed 16-bit values: the low 16 bits of the word count.
  FixtureList shorts(DMA_TYPE_SHORT, {{5, nullptr, nullptr, 0}, {0xFFFF, nullptr, nullptr, 0}, {5, nullptr, nullptr, 0}});
  // Cut to 16 bits this is 0xFFFF and equals entry 1. Compared as 32 bits, 0xFFFFFFFF differs from
  // the entry's 0x0000FFFF.
  const ULONG_PTR minusOne = 0xFFFFFFFFu;
  const ULONG_PTR five = 5;
  const ULONG_PTR six = 6;
  EXPECT_EQ(PG_FindChoiceIndex(&shorts.list, &five, DMA_TYPE_SHORT), 0);  // the first equal entry
  EXPECT_EQ(PG_FindChoiceIndex(&shorts.list, &minusOne, DMA_TYPE_SHORT), 1);
  EXPECT_EQ(PG_FindChoiceIndex(&shorts.list, &six, DMA_TYPE_SHORT), -1);
  // The type passed in decides the comparison: the list itself is still marked DMA_TYPE_SHORT.
  EXPECT_EQ(PG_FindChoiceIndex(&shorts.list, &minusOne, DMA_TYPE_LONG), -1);  // 32 bits differ
  // Text values compare the texts the words point at.
  WCHAR a4[] = {u'A', u'4', 0};
  FixtureList texts(DMA_TYPE_TEXT, {{reinterpret_cast<ULONG_PTR>(W(u"Letter")), nullptr, nullptr, 0},
                                    {reinterpret_cast<ULONG_PTR>(W(u"A4")), nullptr, nullptr, 0}});
  // The local array has another address than the literal in the list, so a match can only come
  // from comparing characters. The call takes the address of the word that holds the pointer.
  const ULONG_PTR a4Word = reinterpret_cast<ULONG_PTR>(a4);
  EXPECT_EQ(PG_FindChoiceIndex(&texts.list, &a4Word, DMA_TYPE_TEXT), 1);
  EXPECT_EQ(PG_FindChoiceIndex(nullptr, &five, DMA_TYPE_SHORT), -1);
  EXPECT_EQ(PG_FindChoiceIndex(&shorts.list, nullptr, DMA_TYPE_SHORT), -1);
}

TEST(ChoiceAccessTest, TypedValuesAsText) {
  struct Case {
    WORD type;
    DWORD value;
    const char16_t* text;  // null: no text
  };
  // The type sets both width and sign: 0xFFFE is -2 as a short but 65534 as a word, and 0x1FF as a
  // byte keeps only 0xFF, which is 255.
  const Case cases[] = {
      {DMA_TYPE_FLAG, 1, u"1"},          {DMA_TYPE_SHORT, 0xFFFE, u"-2"},  {DMA_TYPE_WORD, 0xFFFE, u"65534"},
      {DMA_TYPE_BYTE, 0x1FF, u"255"},    {DMA_TYPE_LONG, 0xFFFFFFFF, u"-1"}, {DMA_TYPE_DWORD, 42, u"42"},
      {DMA_TYPE_INT, 0xFFFFFFF6, u"-10"}, {DMA_TYPE_FONT, 1, nullptr},     {DMA_TYPE_NONE, 1, nullptr},
  };
  for (const Case& c : cases) {
    WCHAR out[24] = {};
    LPWSTR answer = CTL_FormatTypedValue(c.type, &c.value, out, 24);
    if (c.text == nullptr) {
      EXPECT_EQ(answer, nullptr) << c.type;
    } else {
      // On success the answer is the caller's own buffer, so this compares pointers; the text is
      // checked next.
      ASSERT_EQ(answer, out) << c.type;
      EXPECT_EQ(WText(out), WText(W(c.text))) << c.type;
    }
  }
  WCHAR out[8] = {};
  // Eight characters of room hold seven and the terminator, so "Draft copy" is cut after the c. A
  // text is passed directly, not through a word that points at it.
  EXPECT_EQ(WText(CTL_FormatTypedValue(DMA_TYPE_TEXT, W(u"Draft copy"), out, 8)), WText(W(u"Draft c")));
  const DWORD one = 1;
  EXPECT_EQ(CTL_FormatTypedValue(DMA_TYPE_LONG, &one, nullptr, 8), nullptr);
}

TEST(ChoiceAccessTest, SwatchColours) {
  struct Case {
    DWORD value;
    INT index;
    BOOL found;
    COLORREF color;
  };
  // Index -1 selects by value, counted from 1 to 7; an index from 0 to 6 selects directly and the
  // value is ignored. So value 1 and index 0 give the same colour, and value 9, which is out of
  // range, still succeeds with index 4. Index -2 fails although the value is 5.
  const Case cases[] = {
      {1, -1, TRUE, RGB(255, 51, 0)}, {7, -1, TRUE, RGB(0, 0, 0)},     {8, -1, FALSE, 0},
      {0, -1, FALSE, 0},              {0, 0, TRUE, RGB(255, 51, 0)},   {0, 3, TRUE, RGB(99, 137, 101)},
      {0, 6, TRUE, RGB(0, 0, 0)},     {0, 7, FALSE, 0},                {5, -2, FALSE, 0},
      {2, -1, TRUE, RGB(255, 153, 51)}, {9, 4, TRUE, RGB(51, 102, 204)}, {0, 5, TRUE, RGB(141, 81, 147)},
  };
  for (const Case& c : cases) {
    // The odd starting colour proves that a failed lookup writes 0. Since 0 is also black, the
    // colour of value 7, only the returned BOOL tells the two apart.
    COLORREF color = 0x123456;
    EXPECT_EQ(CTL_GetSwatchColor(c.value, &color, c.index), c.found) << c.value << "/" << c.index;
    EXPECT_EQ(color, c.color) << c.value << "/" << c.index;
  }
  EXPECT_FALSE(CTL_GetSwatchColor(1, nullptr, -1));
}

class PaperExtentBitsTest : public page_list_env::PageListEnv {};

TEST_F(PaperExtentBitsTest, TheFieldMaskFollowsSetting1331) {
  constexpr WORD kFields = 6;
  // The mask starts without the length and width bits, so the first sync has to add them and the
  // second has to take them away, leaving the other two bits alone.
  Set(kFields, DM_ORIENTATION | DM_PAPERSIZE);
  Set(1331, 1);
  ASSERT_EQ(CTL_SyncPaperExtentBits(settings.data()), 1);
  EXPECT_EQ(Get(kFields), static_cast<DWORD>(DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH));
  Set(1331, 0);
  ASSERT_EQ(CTL_SyncPaperExtentBits(settings.data()), 1);
  EXPECT_EQ(Get(kFields), static_cast<DWORD>(DM_ORIENTATION | DM_PAPERSIZE));
  EXPECT_EQ(CTL_SyncPaperExtentBits(nullptr), 0);
}

}  // namespace choice_access_test
