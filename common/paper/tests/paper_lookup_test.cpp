// Lookups in a built paper list: counts, entries by key and position, arrays
// of one field, and a paper's geometry.
#include <gtest/gtest.h>

#include "paper_world.h"

namespace {

using namespace paper_test;

// Reads one built list through each lookup function and checks the values, the unit conversion and
// the error answers. SetUp builds the list over the wide database with one added form whose
// margins are known, so every test starts with a list in the context. Entries hold thousandths of
// a millimetre, while sizes and geometry come back in tenths. Several tests end by freeing the
// list and asking again, since a context without a list and a missing context have different
// answers.
class PaperLookup : public PaperWorld {
 protected:
  WORD photoId = 0;  // the added form with a margin of 4 mm

  void SetUp() override {
    PaperWorld::SetUp();
    // The area's right and bottom are positions: 210000 - 4000 = 206000 and 297000 - 4000 = 293000
    // make a margin of 4 mm on all four sides.
    World(WithSlotForm({Form(TEXT("Photo A4"), 210000, 297000, RECTL{4000, 4000, 206000, 293000})}));
    OpenForList(u"F:\\wide\\ZQM5530P.DDD");
    ASSERT_EQ(PAPER_BuildPaperList(hPrinter, context, printer.data()), PAPER_OK);
    // The identifier depends on how many fitting forms come earlier, so it is looked up by name
    // and not written down as a number.
    ASSERT_EQ(PAPER_FindPaperEntry(context, PAPER_KEY_NAME, TEXT("Photo A4"), PAPER_FIELD_ID, &photoId), PAPER_OK);
  }

  WORD Count(WORD kind) {
    WORD count = 0;
    EXPECT_EQ(PAPER_GetPaperCount(context, &count, kind), PAPER_OK) << kind;
    return count;
  }
};

TEST_F(PaperLookup, CountsByKind) {
  // The number of added forms depends on how many built-in forms fit the limits, so it is read
  // from the list and the other counts are derived from it.
  const WORD added = context->paperList->wFormCount;
  EXPECT_EQ(Count(PAPER_COUNT_MODEL), 10);
  EXPECT_EQ(Count(PAPER_COUNT_ADDED), added);
  EXPECT_EQ(Count(PAPER_COUNT_ALL), 10 + added);
  // The custom paper (code 0) is not counted by kind 4.
  EXPECT_EQ(Count(PAPER_COUNT_ALL_BUT_CUSTOM), 10 + added - 1);
  WORD count = 0;
  // Kind 5 is no known kind and fails like a null output does; neither is mistaken for a count of
  // zero.
  EXPECT_EQ(PAPER_GetPaperCount(context, &count, 5), PAPER_ERR_FAILED);
  EXPECT_EQ(PAPER_GetPaperCount(context, nullptr, PAPER_COUNT_ALL), PAPER_ERR_FAILED);
  EXPECT_EQ(PAPER_GetPaperCount(nullptr, &count, PAPER_COUNT_ALL), PAPER_ERR_NO_CONTEXT);
  PAPER_FreePaperList(context);
  EXPECT_EQ(PAPER_GetPaperCount(context, &count, PAPER_COUNT_ALL), PAPER_ERR_NO_LIST);
}

TEST_F(PaperLookup, FindsTheFirstEntryByIdentifierCodeOrName) {
  WORD word = 0;
  // Identifier and code keys are passed as the address of a WORD, a name key as the string itself.
  // The field asked for decides what the output must point to: a WORD, a string pointer or a
  // 64-bit size.
  const WORD zero = 0, nine = 9, customId = 256;
  EXPECT_EQ(PAPER_FindPaperEntry(context, PAPER_KEY_CODE, &zero, PAPER_FIELD_ID, &word), PAPER_OK);
  EXPECT_EQ(word, 256);
  LPCWSTR name = nullptr;
  EXPECT_EQ(PAPER_FindPaperEntry(context, PAPER_KEY_ID, &customId, PAPER_FIELD_NAME, &name), PAPER_OK);
  EXPECT_EQ(WText(name), TEXT("Custom paper"));
  EXPECT_EQ(PAPER_FindPaperEntry(context, PAPER_KEY_ID, &nine, PAPER_FIELD_CODE, &word), PAPER_OK);
  EXPECT_EQ(word, 9);
  ULONGLONG size = 0;
  EXPECT_EQ(PAPER_FindPaperEntry(context, PAPER_KEY_NAME, TEXT("A4"), PAPER_FIELD_SIZE, &size), PAPER_OK);
  // The width is in the low 32 bits and the length in the high ones, both in tenths of a
  // millimetre: 210000 / 100 = 2100 and 297000 / 100 = 2970.
  EXPECT_EQ(size, 2100u | (2970ull << 32));
  // Names compare exactly, case included.
  EXPECT_EQ(PAPER_FindPaperEntry(context, PAPER_KEY_NAME, TEXT("a4"), PAPER_FIELD_SIZE, &size), PAPER_ERR_NOT_FOUND);
  // Added identifiers count up from 512, so 600 stays unused only while fewer than 89 forms are
  // added. A fixture with more forms would need another number here.
  const WORD nowhere = 600;
  EXPECT_EQ(PAPER_FindPaperEntry(context, PAPER_KEY_ID, &nowhere, PAPER_FIELD_ID, &word), PAPER_ERR_NOT_FOUND);

  // Each row has exactly one thing wrong: no key, no output, an unknown key kind, an unknown
  // field. These answer PAPER_ERR_FAILED, which keeps a bad call apart from a key that matches
  // nothing.
  struct Bad {
    WORD keyKind;
    LPCVOID key;
    WORD field;
    LPVOID out;
  } const bad[] = {{PAPER_KEY_CODE, nullptr, PAPER_FIELD_ID, &word},
                   {PAPER_KEY_CODE, &nine, PAPER_FIELD_ID, nullptr},
                   {4, &nine, PAPER_FIELD_ID, &word},
                   {PAPER_KEY_CODE, &nine, 5, &word}};
  for (const Bad& b : bad)
    EXPECT_EQ(PAPER_FindPaperEntry(context, b.keyKind, b.key, b.field, b.out), PAPER_ERR_FAILED) << b.keyKind;
  EXPECT_EQ(PAPER_FindPaperEntry(nullptr, PAPER_KEY_CODE, &nine, PAPER_FIELD_ID, &word), PAPER_ERR_NO_CONTEXT);
  PAPER_FreePaperList(context);
  EXPECT_EQ(PAPER_FindPaperEntry(context, PAPER_KEY_CODE, &nine, PAPER_FIELD_ID, &word), PAPER_ERR_NO_LIST);
}

TEST_F(PaperLookup, EntryAtAPositionEndsWithTheList) {
  const WORD all = Count(PAPER_COUNT_ALL);
  LPCWSTR name = nullptr;
  EXPECT_EQ(PAPER_GetPaperEntryAt(context, 0, PAPER_FIELD_NAME, &name), PAPER_OK);
  EXPECT_EQ(WText(name), TEXT("Letter"));
  WORD id = 0;
  EXPECT_EQ(PAPER_GetPaperEntryAt(context, static_cast<WORD>(all - 1), PAPER_FIELD_ID, &id), PAPER_OK);
  // The last added form has index all - 11 among the added ones, after ten model papers. A list of
  // 40 would end with 512 + 40 - 11 = 541.
  EXPECT_EQ(id, 512 + all - 11);
  // Positions run from 0 to all - 1. Going one past the end is reported as not found, so a caller
  // can walk the list until that answer.
  EXPECT_EQ(PAPER_GetPaperEntryAt(context, all, PAPER_FIELD_ID, &id), PAPER_ERR_NOT_FOUND);
  EXPECT_EQ(PAPER_GetPaperEntryAt(context, 0, 9, &id), PAPER_ERR_FAILED);
}

TEST_F(PaperLookup, ArraysLeaveTheCustomPaperOutUnlessAllAreAsked) {
  const WORD all = Count(PAPER_COUNT_ALL);
  LPVOID array = nullptr;
  DWORD cb = 0;
  // The marker starts out non-null, so finding it null afterwards proves that the call wrote it
  // when the custom paper was left out.
  LPVOID marker = &cb;
  ASSERT_EQ(PAPER_GetPaperArray(context, PAPER_FIELD_CODE, &array, &cb, FALSE, &marker), PAPER_OK);
  EXPECT_EQ(cb, (all - 1) * sizeof(WORD));
  EXPECT_EQ(marker, nullptr);
  const auto* codes = static_cast<const WORD*>(array);
  for (WORD i = 0; i < all - 1; ++i) EXPECT_NE(codes[i], 0) << i;
  EXPECT_EQ(codes[8], kFirstUserForm);  // the slot paper follows where the custom one was
  GlobalFree(array);

  ASSERT_EQ(PAPER_GetPaperArray(context, PAPER_FIELD_CODE, &array, &cb, TRUE, &marker), PAPER_OK);
  EXPECT_EQ(cb, all * sizeof(WORD));
  // With the custom paper included, the marker points into the returned array at that paper's
  // element, here 8 WORDs from the start. It is therefore valid only until the array is freed.
  EXPECT_EQ(marker, static_cast<BYTE*>(array) + 8 * sizeof(WORD));
  EXPECT_EQ(*static_cast<const WORD*>(marker), 0);
  GlobalFree(array);

  ASSERT_EQ(PAPER_GetPaperArray(context, PAPER_FIELD_SIZE, &array, &cb, TRUE, &marker), PAPER_OK);
  EXPECT_EQ(cb, all * 2 * sizeof(LONG));
  const auto* sizes = static_cast<const LONG*>(array);
  // Each entry takes two LONGs, width then length, so entry 2 occupies elements 4 and 5.
  EXPECT_EQ(sizes[2 * 2], 2100);  // A4
  EXPECT_EQ(sizes[2 * 2 + 1], 2970);
  // The marker counts in whole pairs for this field: entry 8 starts at element 16.
  EXPECT_EQ(marker, sizes + 8 * 2);
  GlobalFree(array);

  // The marker is optional; with null the array is still made, and slot paper 262 moves up to
  // position 8.
  ASSERT_EQ(PAPER_GetPaperArray(context, PAPER_FIELD_ID, &array, &cb, FALSE, nullptr), PAPER_OK);
  EXPECT_EQ(static_cast<const WORD*>(array)[8], 262);
  GlobalFree(array);

  EXPECT_EQ(PAPER_GetPaperArray(context, 0, &array, &cb, TRUE, nullptr), PAPER_ERR_FAILED);
  EXPECT_EQ(PAPER_GetPaperArray(context, PAPER_FIELD_ID, nullptr, &cb, TRUE, nullptr), PAPER_ERR_FAILED);
  pt::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(PAPER_GetPaperArray(context, PAPER_FIELD_ID, &array, &cb, TRUE, nullptr), PAPER_ERR_FAILED);
  EXPECT_EQ(PAPER_GetPaperArray(nullptr, PAPER_FIELD_ID, &array, &cb, TRUE, nullptr), PAPER_ERR_NO_CONTEXT);
  PAPER_FreePaperList(context);
  EXPECT_EQ(PAPER_GetPaperArray(context, PAPER_FIELD_ID, &array, &cb, TRUE, nullptr), PAPER_ERR_NO_LIST);
}

TEST_F(PaperLookup, GeometryInTenthsOfAMillimetre) {
  SIZEL size{}, printable{};
  POINTL leftBottom{}, rightTop{};
  ASSERT_EQ(PAPER_GetPaperGeometry(context, photoId, &size, &printable, &leftBottom, &rightTop), PAPER_OK);
  EXPECT_EQ(size.cx, 2100);
  EXPECT_EQ(size.cy, 2970);
  // The printable size is the sheet less both margins: 2100 - 40 - 40 = 2020 and 2970 - 40 - 40 =
  // 2890.
  EXPECT_EQ(printable.cx, 2020);
  EXPECT_EQ(printable.cy, 2890);
  EXPECT_EQ(leftBottom.x, 40);
  EXPECT_EQ(leftBottom.y, 40);
  // The right and top values are distances from those edges, not coordinates: (210000 - 206000) /
  // 100 = 40.
  EXPECT_EQ(rightTop.x, 40);
  EXPECT_EQ(rightTop.y, 40);
  // The custom paper: its record's 4.2 mm margins.
  ASSERT_EQ(PAPER_GetPaperGeometry(context, 256, &size, &printable, &leftBottom, &rightTop), PAPER_OK);
  // 84 is twice the margin of 42 tenths, which leaves 2016.
  EXPECT_EQ(printable.cx, 2100 - 84);
  EXPECT_EQ(rightTop.y, 42);
  EXPECT_EQ(PAPER_GetPaperGeometry(context, 600, &size, &printable, &leftBottom, &rightTop), PAPER_ERR_NOT_FOUND);
  EXPECT_EQ(PAPER_GetPaperGeometry(context, 256, &size, nullptr, &leftBottom, &rightTop), PAPER_ERR_FAILED);
  EXPECT_EQ(PAPER_GetPaperGeometry(nullptr, 256, &size, &printable, &leftBottom, &rightTop), PAPER_ERR_NO_CONTEXT);
  PAPER_FreePaperList(context);
  EXPECT_EQ(PAPER_GetPaperGeometry(context, 256, &size, &printable, &leftBottom, &rightTop), PAPER_ERR_NO_LIST);
}

}  // namespace
