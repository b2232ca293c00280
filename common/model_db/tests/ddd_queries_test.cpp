// Queries over the model database: the item map, choices and the choice for a
// value, papers by identifier, size and name, model strings, registry bases,
// value lists and capabilities.
#include <cmath>
#include <cstring>
#include <random>

#include "ddd_query_walk.h"
#include "ddd_test_support.h"
#include "model_queries.h"
#include "utilities.h"

using namespace ddd_test;

namespace {

// Has the same first capability word as kCaps, while its second reads as 0.
constexpr const WCHAR* kLow = TEXT("F:\\queries\\QLOW.DDD");

// Four little-endian bytes of a probe value.
struct Probe {
  // The probe fills four of the eight bytes and the rest stay zero, so a comparison that reads up
  // to eight bytes stays inside the array.
  BYTE bytes[8] = {};
  explicit Probe(DWORD v) { std::memcpy(bytes, &v, 4); }
};

// The name of the record a query found, released after reading.
WText NameOf(ModelRecord* record) {
  // The text is copied before the record goes. The record is used up by this call, so tests check
  // fields such as wId before they call NameOf.
  const WText name = TextOf(DDD_GetRecordName(record));
  DDD_ReleaseRecord(record);
  return name;
}

using DddQueries = DddTest;

// DDD_MapItem turns a setting number, and for some items the value, into the type and identifier
// of the record that describes it. No database is needed, so the map is tested on its own.
TEST_F(DddQueries, ItemMapSendsEachSettingToItsRecord) {
  struct Case {
    WORD setting;
    bool withValue;
    WORD type;
    WORD id;
  };
  // Settings 274 to 285 fold in groups of four onto the first of the group: 277 gives 274, 281
  // gives 278 and 285 gives 282. The pseudo-items take the record's identifier from the value,
  // 0x1234 here, and the paper item without a value gives 0. An ordinary setting such as 8 keeps
  // its own number even when a value is passed.
  const Case cases[] = {
      {1, false, DDD_REC_HEADER, 0},
      {259, false, DDD_REC_HEADER, 0},
      {4097, false, 3, 4097},
      {4128, false, 3, 4128},
      {4129, false, 4, 4129},
      {4130, false, 3, 4130},
      {4362, false, 3, 4362},
      {4363, false, 4, 4363},
      {4365, false, 4, 4365},
      {4366, false, 3, 4366},
      {4368, false, 3, 4368},
      {4369, false, 4, 4369},
      {274, false, 4, 274},
      {277, false, 4, 274},
      {278, false, 4, 278},
      {281, false, 4, 278},
      {285, false, 4, 282},
      {286, false, 4, 286},
      {DDD_ITEM_PAPER, true, 10, 0x1234},
      {DDD_ITEM_PAPER, false, 10, 0},
      {DDD_ITEM_RANGE, true, 5, 0x1234},
      {DDD_ITEM_RANGE2, true, 6, 0x1234},
      {DDD_ITEM_FLAGGED_NAME, true, 19, 0x1234},
      {8, true, 4, 8},
  };
  for (const Case& c : cases) {
    const WORD value = 0x1234;
    WORD type = 0, id = 0;
    DDD_MapItem(c.setting, c.withValue ? &value : nullptr, &type, &id);
    EXPECT_EQ(type, c.type) << c.setting;
    EXPECT_EQ(id, c.id) << c.setting;
  }
}

TEST_F(DddQueries, ItemsAndChoices) {
  OpenContext db(kPlain);
  ASSERT_NE(db.context, nullptr);
  // These two settings map to the header, so the search returns the model name through the record
  // pointer, with type 0. What comes back is a plain string: it is cast before reading and freed
  // with DDD_FreeMemory, not with DDD_ReleaseRecord.
  for (WORD setting : {WORD{1}, WORD{259}}) {
    WORD type = 99;
    ModelRecord* record = nullptr;
    ASSERT_EQ(DDD_FindItemRecord(FALSE, db.main(), db.companion(), setting, nullptr, &type, &record), DDD_OK);
    EXPECT_EQ(type, 0) << "the model name is not a record";
    EXPECT_EQ(TextOf(reinterpret_cast<LPCWSTR>(record)), W(u"Query Printer"));
    DDD_FreeMemory(record);
  }
  {
    // Without a value the search ends at the feature's own record; the searches with a probe
    // further down end at one of its options.
    WORD type = 0;
    ModelRecord* record = nullptr;
    ASSERT_EQ(DDD_FindItemRecord(TRUE, db.main(), db.companion(), 4129, nullptr, &type, &record), DDD_OK);
    EXPECT_EQ(type, DDD_REC_DOCUMENT_FEATURE);
    EXPECT_EQ(NameOf(record), W(u"Document item among printer items"));
    // The four settings of one group all lead to record 274, as in the item map.
    for (WORD setting = 274; setting <= 277; ++setting) {
      ASSERT_EQ(DDD_FindItemRecord(TRUE, db.main(), db.companion(), setting, nullptr, &type, &record),
                DDD_OK);
      EXPECT_EQ(record->wId, 274);
      EXPECT_EQ(NameOf(record), W(u"Watermark position"));
    }
  }

  // Choice 0: the feature itself, with its picture and no value.
  WORD status = 99;
  OptionInfo* info = nullptr;
  ASSERT_TRUE(DDD_GetOption(db.context, 8, 0, &info, &status));
  EXPECT_EQ(status, DDD_MAPPED_OK);
  // The outputs start at values the call must not leave behind, so the null value and the type 0
  // checked below prove that it wrote them.
  LPCVOID value = reinterpret_cast<LPCVOID>(1);
  LPCWSTR name = nullptr;
  SHORT valueType = -1;
  const DddPictureCell* picture = nullptr;
  ASSERT_TRUE(DDD_GetOptionInfoFields(info, &value, &name, &valueType, &picture));
  EXPECT_EQ(TextOf(name), W(u"Paper size"));
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(valueType, 0);
  ASSERT_NE(picture, nullptr);
  // The size is asserted before three bytes are read through the pointer.
  ASSERT_EQ(picture->cbSize, 3);
  EXPECT_EQ(Bytes(picture->pBytes, picture->pBytes + 3), (Bytes{0x0A, 0x0B, 0x0C}));
  // Name, value and picture are read before this call and are not freed on their own. The call
  // takes the address of the pointer so that it can clear it.
  EXPECT_TRUE(DDD_FreeOptionInfo(&info));
  EXPECT_EQ(info, nullptr);

  // Choice n of a feature: its n-th option; of the paper pseudo-item: the n-th
  // paper's identifier as a 16-bit value of type 3.
  ASSERT_TRUE(DDD_GetOption(db.context, 8, 2, &info, &status));
  EXPECT_EQ(TextOf(info->pszName), W(u"Letter"));
  EXPECT_EQ(info->nValueType, 2);
  EXPECT_EQ(*static_cast<const WORD*>(info->pValue), 1);
  EXPECT_EQ(info->pPicture, nullptr);
  DDD_FreeOptionInfo(&info);
  // Choice 2 is Letter both ways, but the values differ: the option of setting 8 holds 1 with type
  // 2, while the pseudo-item gives the paper's own identifier, 2, with type 3.
  ASSERT_TRUE(DDD_GetOption(db.context, DDD_ITEM_PAPER, 2, &info, &status));
  EXPECT_EQ(TextOf(info->pszName), W(u"Letter"));
  EXPECT_EQ(info->nValueType, 3);
  EXPECT_EQ(info->cbValue, 2);
  EXPECT_EQ(*static_cast<const WORD*>(info->pValue), 2);
  DDD_FreeOptionInfo(&info);
  // Setting 8 has two options, so choice 3 is the first number past the end. That is "not found"
  // with info set to null, while the null context below is an error.
  EXPECT_FALSE(DDD_GetOption(db.context, 8, 3, &info, &status));
  EXPECT_EQ(status, DDD_MAPPED_NOT_FOUND);
  EXPECT_EQ(info, nullptr);
  EXPECT_FALSE(DDD_GetOption(nullptr, 8, 1, &info, &status));
  EXPECT_EQ(status, DDD_MAPPED_ERROR);
  EXPECT_TRUE(DDD_FreeOptionInfo(nullptr));

  // The options of a second feature are found by value: its n-th option number
  // is a position in the option section, not n itself.
  WORD type = 0;
  ModelRecord* record = nullptr;
  const Probe greyscale(1);
  ASSERT_EQ(DDD_FindItemRecord(FALSE, db.main(), db.companion(), 270, greyscale.bytes, &type, &record),
            DDD_OK);
  EXPECT_EQ(type, DDD_REC_DOCUMENT_OPTION);
  // Greyscale is choice 2 of setting 270, as the DDD_GetItemChoice call below shows, yet its
  // record number is 4. A choice number must not be used as a record identifier.
  EXPECT_EQ(record->wId, 4);
  EXPECT_EQ(NameOf(record), W(u"Greyscale"));
  LPWSTR text = nullptr;
  const Probe colour(2);
  ASSERT_EQ(DDD_GetItemValueName(db.main(), db.companion(), 270, colour.bytes, &text), DDD_OK);
  EXPECT_EQ(TextOf(text), W(u"Colour"));
  DDD_FreeMemory(text);
  const Probe none(3);
  EXPECT_EQ(DDD_GetItemValueName(db.main(), db.companion(), 270, none.bytes, &text), DDD_NOT_FOUND);
  // The variable still held the freed pointer of "Colour", so null here shows that a failed lookup
  // clears its output.
  EXPECT_EQ(text, nullptr);
  EXPECT_TRUE(DDD_HasItemValue(db.context, 270, colour.bytes));
  EXPECT_FALSE(DDD_HasItemValue(db.context, 270, none.bytes));

  // Choices by number.
  EXPECT_EQ(DDD_ReadItemRecordByIndex(FALSE, db.main(), db.companion(), 8, 0, &type, &record), DDD_ERROR);
  // Number 3 is past the two options and is "not found", while number 0 is an error: this call
  // counts from 1, unlike DDD_GetOption, where choice 0 is the feature itself.
  EXPECT_EQ(DDD_ReadItemRecordByIndex(FALSE, db.main(), db.companion(), 8, 3, &type, &record), DDD_NOT_FOUND);
  EXPECT_EQ(DDD_ReadItemRecordByIndex(FALSE, db.main(), db.companion(), 259, 1, &type, &record),
            DDD_NOT_FOUND);
  ASSERT_EQ(DDD_ReadItemRecordByIndex(FALSE, db.main(), db.companion(), DDD_ITEM_RANGE, 1, &type, &record),
            DDD_OK);
  EXPECT_EQ(type, DDD_REC_RANGE);
  EXPECT_EQ(NameOf(record), W(u"Copies"));
  LPVOID choiceValue = nullptr;
  WORD choiceType = 0;
  // Text and value come back as two separate blocks, and the caller frees both. The value of type
  // 8 is read as a single byte.
  ASSERT_EQ(DDD_GetItemChoice(db.main(), db.companion(), 270, 2, &text, &choiceValue, &choiceType), DDD_OK);
  EXPECT_EQ(TextOf(text), W(u"Greyscale"));
  EXPECT_EQ(choiceType, 8);
  EXPECT_EQ(*static_cast<const BYTE*>(choiceValue), 1);
  DDD_FreeMemory(text);
  DDD_FreeMemory(choiceValue);

  // Names straight from the file.
  struct NameCase {
    WORD type, id, option, status;
    const char16_t* name;
  };
  // Option 0 asks for the name of the record itself and a higher number for that option of the
  // feature, so 4/8/0 is "Paper size" and 4/8/2 is "Letter". An unknown identifier or option is
  // "not found"; type 7 is refused as an error.
  const NameCase names[] = {
      {4, 8, 0, DDD_OK, u"Paper size"},  {4, 8, 2, DDD_OK, u"Letter"},         {10, 1, 0, DDD_OK, u"A4"},
      {4, 8, 3, DDD_NOT_FOUND, nullptr}, {3, 4097, 1, DDD_OK, u"Absent"},      {5, 1, 0, DDD_OK, u"Copies"},
      {7, 1, 0, DDD_ERROR, nullptr},     {4, 9999, 0, DDD_NOT_FOUND, nullptr},
  };
  for (const NameCase& c : names) {
    EXPECT_EQ(DDD_ReadRecordNameDirect(db.main(), db.companion(), c.type, c.id, c.option, &text), c.status)
        << c.type << "/" << c.id << "/" << c.option;
    // The same variable serves all rows and is freed after each one, so a failing call has to
    // replace the previous row's freed pointer.
    EXPECT_EQ(TextOf(text), c.name != nullptr ? W(c.name) : W(u""));
    DDD_FreeMemory(text);
  }
}

// The options of setting 500 hold values of different types. The probe is only a pointer without a
// length, so the type of the option under comparison decides how many bytes are read and how they
// are compared.
TEST_F(DddQueries, ValueMatchingFollowsTheOptionsType) {
  OpenContext db(kPlain);
  ASSERT_NE(db.context, nullptr);
  float half = 1.5f, nan = std::nanf("");
  DWORD halfBits = 0, nanBits = 0;
  std::memcpy(&halfBits, &half, 4);
  std::memcpy(&nanBits, &nan, 4);
  struct Case {
    DWORD probe;
    const char16_t* match;  // null: no option holds the value
  };
  // A 16-bit option looks at the low two bytes, so 0xAAAABEEF matches "word" just as 0x0000BEEF
  // does, and 0x1234FFFE matches "short". A byte option looks at the lowest byte, so 0xFFFFFF7F
  // matches 0x7F. A 32-bit option needs all four bytes: 0x00005678 does not match 0x12345678. A
  // NaN finds nothing, since a NaN is not equal even to itself.
  const Case cases[] = {
      {1, u"flag"},          {0xFFFFFFFB, u"long"},  {0x12345678, u"dword"}, {0x00005678, nullptr},
      {0x00010002, u"int"},  {0x1234FFFE, u"short"}, {0x0000BEEF, u"word"},  {0xAAAABEEF, u"word"},
      {0x0000007F, u"byte"}, {0xFFFFFF7F, u"byte"},  {halfBits, u"float"},   {nanBits, nullptr},
      {0x04030201, nullptr},
  };
  for (const Case& c : cases) {
    const Probe probe(c.probe);
    WORD type = 0;
    ModelRecord* record = nullptr;
    const WORD status =
        DDD_FindItemRecord(FALSE, db.main(), db.companion(), 500, probe.bytes, &type, &record);
    if (c.match == nullptr) {
      EXPECT_EQ(status, DDD_NOT_FOUND) << std::hex << c.probe;
      // A miss must leave the record null, because nothing is released on this branch.
      EXPECT_EQ(record, nullptr);
    } else {
      ASSERT_EQ(status, DDD_OK) << std::hex << c.probe;
      EXPECT_EQ(NameOf(record), W(c.match)) << std::hex << c.probe;
    }
  }
  // Texts compare exactly, letter case included.
  for (const auto& [probe, found] : {std::pair{TEXT("A4"), true}, std::pair{TEXT("a4"), false}}) {
    WORD type = 0;
    ModelRecord* record = nullptr;
    // The value pointer now leads to the characters themselves and not to a Probe.
    EXPECT_EQ(DDD_FindItemRecord(FALSE, db.main(), db.companion(), 500, probe, &type, &record),
              found ? DDD_OK : DDD_NOT_FOUND);
    if (found) {
      EXPECT_EQ(NameOf(record), W(u"text"));
    }
  }
}

TEST_F(DddQueries, PapersBySizeIdentifierAndName) {
  struct SizeCase {
    WORD a, b, c, d;
    BOOL match;
  };
  // Each side may differ by up to 10 and the paper may be turned. 2100x2970 against 2110x2960 is
  // off by 10 on both sides and matches; 2111 is off by 11 and fails. 2975x2105 matches 2100x2970
  // when turned, with 5 left on each side. The sizes are tenths of a millimetre, A4 being
  // 2100x2970.
  const SizeCase sizes[] = {
      {2100, 2970, 2975, 2105, TRUE},  {2100, 2970, 2100, 2985, FALSE}, {2100, 2970, 2110, 2960, TRUE},
      {2100, 2970, 2111, 2970, FALSE}, {2970, 2100, 2105, 2975, TRUE},  {2100, 2100, 2105, 2095, TRUE},
  };
  for (const SizeCase& c : sizes)
    EXPECT_EQ(DDD_SizesMatch(c.a, c.b, c.c, c.d), c.match) << c.a << "x" << c.b << " " << c.c << "x" << c.d;

  OpenContext db(kPlain);
  ASSERT_NE(db.context, nullptr);
  WCHAR letter[] = TEXT("Letter");
  struct FindCase {
    WORD mode;
    PaperMatch probe;
    BOOL found;
    WORD status;
    WORD id;
  };
  // A probe holds identifier, width, length and name, and the mode picks which of them count. The
  // size probe 2975x2105 is A4 turned and slightly off, yet the checks below expect 2100x2970: the
  // answer carries the sizes from the database, not those of the probe. A name search without a
  // name and the unknown mode 4 are errors, not misses.
  const FindCase finds[] = {
      {DDD_PAPER_BY_ID, {2, 0, 0, nullptr}, TRUE, DDD_MAPPED_OK, 2},
      {DDD_PAPER_BY_ID, {7, 0, 0, nullptr}, FALSE, DDD_MAPPED_NOT_FOUND, 0},
      {DDD_PAPER_BY_SIZE, {0, 2975, 2105, nullptr}, TRUE, DDD_MAPPED_OK, 1},
      {DDD_PAPER_BY_SIZE, {0, 2100, 2985, nullptr}, FALSE, DDD_MAPPED_NOT_FOUND, 0},
      {DDD_PAPER_BY_NAME, {0, 0, 0, letter}, TRUE, DDD_MAPPED_OK, 2},
      {DDD_PAPER_BY_NAME, {0, 0, 0, nullptr}, FALSE, DDD_MAPPED_ERROR, 0},
      {4, {1, 0, 0, nullptr}, FALSE, DDD_MAPPED_ERROR, 0},
  };
  for (const FindCase& c : finds) {
    PaperMatch found{};
    WORD status = 99;
    EXPECT_EQ(DDD_FindPaperOption(db.context, 8, c.mode, &c.probe, &found, &status), c.found) << c.mode;
    EXPECT_EQ(status, c.status) << c.mode;
    EXPECT_EQ(found.wPaperId, c.id) << c.mode;
    if (c.found) {
      EXPECT_EQ(TextOf(found.pszName), c.id == 1 ? W(u"A4") : W(u"Letter"));
      EXPECT_EQ(found.wWidth, c.id == 1 ? 2100 : 2159);
      EXPECT_EQ(found.wLength, c.id == 1 ? 2970 : 2794);
    }
    // This runs after misses too, so a failed search must leave the result in a state that can be
    // freed.
    DDD_FreePaperMatch(&found);
  }

  // A value's paper and the default's.
  WORD width = 0, length = 0, status = 99;
  SHORT x = 0, y = 0;
  // Setting 8 stands for A4 with the value 9, whereas A4's paper identifier in this database is 1.
  // The lookup goes from the value to the option and from there to the paper it refers to.
  const Probe a4(9);
  ASSERT_TRUE(DDD_GetValuePaperSize(db.context, 8, a4.bytes, &width, &length, &x, &y, &status));
  EXPECT_EQ(width, 2100);
  EXPECT_EQ(length, 2970);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 7);
  const Probe colour(2);
  EXPECT_FALSE(DDD_GetValuePaperSize(db.context, 270, colour.bytes, &width, &length, &x, &y, &status));
  EXPECT_EQ(status, DDD_MAPPED_ERROR) << "an option that refers to no paper";
  ASSERT_TRUE(DDD_GetDefaultPaperSize(db.context, 8, &width, &length, &status));
  EXPECT_EQ(width, 2100);
  LPWSTR name = DDD_GetDefaultTargetName(db.context, 8, &status);
  EXPECT_EQ(TextOf(name), W(u"A4"));
  DDD_FreeMemory(name);
  EXPECT_EQ(DDD_GetDefaultTargetName(db.context, 30, &status), nullptr);
  EXPECT_EQ(status, DDD_MAPPED_ERROR);
}

// The options of one feature may hold values of different widths: a lookup by
// a 16-bit option's copied value meets a 32-bit option first and must not
// read past the copy.
TEST_F(DddQueries, PaperLookupsAmongOptionsOfMixedValueWidths) {
  OpenContext db(TEXT("F:\\mixedvalues\\MIXEDVALUES.DDD"));
  ASSERT_NE(db.context, nullptr);
  WCHAR a4[] = TEXT("A4");
  // The identifiers differ from those in kPlain: here A4 is paper 9, and the 2159x2794 sheet is
  // paper 1.
  const struct {
    WORD mode;
    PaperMatch probe;
    WORD id;
  } finds[] = {{DDD_PAPER_BY_ID, {9, 0, 0, nullptr}, 9},
               {DDD_PAPER_BY_NAME, {0, 0, 0, a4}, 9},
               {DDD_PAPER_BY_SIZE, {0, 2159, 2794, nullptr}, 1}};
  for (const auto& c : finds) {
    PaperMatch found{};
    WORD status = 99;
    EXPECT_TRUE(DDD_FindPaperOption(db.context, 8, c.mode, &c.probe, &found, &status)) << c.mode;
    EXPECT_EQ(found.wPaperId, c.id) << c.mode;
    DDD_FreePaperMatch(&found);
  }
  // Each option's copied value leads back to its own paper.
  for (WORD choice = 1; choice <= 2; ++choice) {
    OptionInfo* info = nullptr;
    WORD status = 99;
    ASSERT_TRUE(DDD_GetOption(db.context, 8, choice, &info, &status));
    WORD type = 0;
    // The option's own copied value is the search key, so info has to stay alive until this call
    // is done and is freed last.
    ModelRecord* paper = DDD_GetValueTarget(db.context, 8, info->pValue, &type, &status);
    ASSERT_NE(paper, nullptr) << choice;
    EXPECT_EQ(type, DDD_REC_PAPER);
    EXPECT_EQ(paper->wId, choice == 1 ? 1 : 9);
    DDD_ReleaseRecord(paper);
    DDD_FreeOptionInfo(&info);
  }
}

TEST_F(DddQueries, ModelStringsRegistryBasesAndModelValues) {
  OpenContext db(kPlain);
  ASSERT_NE(db.context, nullptr);
  struct Case {
    WORD selector;
    WORD status;
    const char16_t* text;
  };
  // The selectors form two runs with a gap. 6 to 11 give strings 0 to 5 (selector minus 6), and 14
  // to 23 give strings 6 to 15 (selector minus 8). 12 and 13 in the gap and 24 past the end are
  // errors. Selector 0 succeeds but yields no text.
  const Case strings[] = {
      {6, DDD_OK, u"s0"},  {11, DDD_OK, u"s5"},  {12, DDD_ERROR, nullptr}, {13, DDD_ERROR, nullptr},
      {14, DDD_OK, u"s6"}, {23, DDD_OK, u"s15"}, {24, DDD_ERROR, nullptr}, {0, DDD_OK, nullptr},
  };
  for (const Case& c : strings) {
    // The pointer starts at an address that is not valid. A call that failed without setting it
    // would be caught when the text is read or freed.
    LPWSTR text = reinterpret_cast<LPWSTR>(1);
    EXPECT_EQ(DDD_GetModelString(db.main(), c.selector, &text), c.status) << c.selector;
    EXPECT_EQ(TextOf(text), c.text != nullptr ? W(c.text) : W(u"")) << c.selector;
    DDD_FreeMemory(text);
  }
  // Selector 0 gives the base itself, 1 the base with "User\" added, and anything from the tested
  // 2 is refused.
  const Case paths[] = {
      {0, DDD_OK, u"Software\\Corvane\\Query\\"},
      {1, DDD_OK, u"Software\\Corvane\\Query\\User\\"},
      {2, DDD_ERROR, nullptr},
  };
  for (const Case& c : paths) {
    LPWSTR text = nullptr;
    EXPECT_EQ(DDD_GetRegistryPath(db.main(), c.selector, &text), c.status) << c.selector;
    EXPECT_EQ(TextOf(text), c.text != nullptr ? W(c.text) : W(u"")) << c.selector;
    DDD_FreeMemory(text);
  }
  WORD status = 99;
  LPWSTR model = DDD_GetModelName(db.context, &status);
  EXPECT_EQ(status, DDD_MAPPED_OK);
  EXPECT_EQ(TextOf(model), W(u"Query Printer"));
  DDD_FreeMemory(model);
  EXPECT_EQ(DDD_GetModelName(nullptr, &status), nullptr);
  EXPECT_EQ(status, DDD_MAPPED_ERROR);
  EXPECT_EQ(DDD_GetColorKind(db.context), 1) << "3 is monochrome";
  // Without a context each getter has its own failure value: 0xFFFF here, -1 for the flag byte.
  EXPECT_EQ(DDD_GetColorKind(nullptr), 0xFFFF);
  EXPECT_EQ(DDD_GetMaxCopies(db.context), 250);
  EXPECT_EQ(DDD_GetModelFlagByte(db.context), 0x5A);
  EXPECT_EQ(DDD_GetModelFlagByte(nullptr), -1);

  // Availability: bit (id - 4097) mod 32 of property 12 switches an item off.
  EXPECT_FALSE(DDD_IsItemAvailable(db.main(), db.companion(), 4098));
  // 4130 - 4097 is 33, and 33 mod 32 is 1, the same bit as for 4098, so both are switched off
  // together. 4162 would also land on bit 1 (65 mod 32) but stays available, so the rule ends
  // somewhere before it. Without a database an item counts as available.
  EXPECT_FALSE(DDD_IsItemAvailable(db.main(), db.companion(), 4130)) << "bit 1 again";
  EXPECT_TRUE(DDD_IsItemAvailable(db.main(), db.companion(), 4097));
  EXPECT_TRUE(DDD_IsItemAvailable(db.main(), db.companion(), 4162));
  EXPECT_TRUE(DDD_IsItemAvailable(nullptr, nullptr, 4098));
}

TEST_F(DddQueries, ValueListsReplaceTheirReference) {
  OpenContext db(kPlain);
  ASSERT_NE(db.context, nullptr);
  // Each constraint's element refers to value list n, or holds a plain value.
  auto element = [&](WORD constraint, Record& r) -> DddCell& {
    // A plain EXPECT is used because the fatal ASSERT macros work only in functions that return
    // void. The returned cell lies inside the record that r holds, so r has to outlive the
    // reference; each block below therefore declares its own Record first.
    EXPECT_EQ(DDD_ReadRecordByIndex(TRUE, db.main(), db.companion(), DDD_REC_CONSTRAINT, constraint, &r.p),
              DDD_OK);
    return r.as<DddConstraintRecord>()->element;
  };
  {
    Record r;
    DddCell& cell = element(1, r);
    // Resolving a list has to read elsewhere in the database, so a recognisable position is set to
    // show that it is put back.
    db.main()->position = 77;
    ASSERT_EQ(DDD_ResolveValueList(db.main(), &cell), DDD_OK);
    EXPECT_EQ(db.main()->position, 77u) << "the caller's position is kept";
    EXPECT_EQ(cell.value.wType, 1);
    EXPECT_EQ(cell.value.wLength, 4);
    EXPECT_EQ(cell.fHasValue, 3);
    // Type 1 items come back as an array of DWORDs in a block the cell owns, four bytes per item
    // as wLength says. Ownership is asserted before the array is read.
    ASSERT_TRUE(cell.value.fOwned);
    const auto* values = static_cast<const DWORD*>(cell.value.u.pValue);
    EXPECT_EQ(values[0], 0u);
    EXPECT_EQ(values[1], 1u);
    EXPECT_EQ(values[2], 0u);
  }
  {
    Record r;
    DddCell& cell = element(2, r);
    ASSERT_EQ(DDD_ResolveValueList(db.main(), &cell), DDD_OK);
    EXPECT_EQ(cell.value.wType, 10);
    ASSERT_TRUE(cell.value.fOwned);
    // The second item, 0x10000, needs more than 16 bits, so it shows that type 10 items keep their
    // full width.
    EXPECT_EQ(static_cast<const DWORD*>(cell.value.u.pValue)[1], 0x10000u);
  }
  {
    Record r;
    DddCell& cell = element(3, r);
    ASSERT_EQ(DDD_ResolveValueList(db.main(), &cell), DDD_OK);
    EXPECT_EQ(cell.value.wType, 3);
    EXPECT_EQ(cell.value.wLength, 2);
    EXPECT_FALSE(cell.value.fOwned) << "16-bit items stay in the database copy";
    const BYTE* p = static_cast<const BYTE*>(cell.value.u.pValue);
    // The array must lie within the loaded data. Such a cell is valid only as long as the database
    // stays open, unlike the owned arrays above.
    EXPECT_GE(p, db.main()->data);
    EXPECT_LT(p, db.main()->data + db.main()->length);
    // The second 16-bit item is put together from its two bytes, low byte first, so the read needs
    // no alignment.
    EXPECT_EQ(p[2] | (p[3] << 8), 200);
  }
  {
    Record r;
    DddCell& cell = element(4, r);
    // An empty list is still a success. Callers have to look at fHasValue, which is 0 here, before
    // they use the pointer.
    ASSERT_EQ(DDD_ResolveValueList(db.main(), &cell), DDD_OK);
    EXPECT_EQ(cell.fHasValue, 0);
    EXPECT_EQ(cell.value.u.pValue, nullptr) << "an empty list leaves no array";
  }
  {
    Record r;
    DddCell& cell = element(5, r);
    // Resolving a cell that refers to no list succeeds and changes nothing, so callers need not
    // check beforehand; the value 300 is still there.
    ASSERT_EQ(DDD_ResolveValueList(db.main(), &cell), DDD_OK);
    EXPECT_EQ(cell.value.wType, 3) << "a plain value stays as it is";
    EXPECT_EQ(*static_cast<const WORD*>(DDD_TypedValueData(&cell.value)), 300);
  }
}

TEST_F(DddQueries, CapabilityWordsAndTests) {
  struct WordCase {
    const WCHAR* path;
    DWORD first;
    DWORD second;
  };
  for (const WordCase& c :
       {WordCase{kCaps, 0x00400000, 0x883}, WordCase{kLow, 0x00400000, 0}, WordCase{kPlain, 0, 0}}) {
    OpenContext db(c.path);
    ASSERT_NE(db.context, nullptr);
    // Both words start at 9, so an expected 0 has to have been written by the call.
    DWORD words[2] = {9, 9};
    ASSERT_TRUE(DDD_GetCapabilityWords(db.main(), words));
    EXPECT_EQ(words[0], c.first);
    EXPECT_EQ(words[1], c.second) << "the second word exists only from level 5632";
    // Bit 32 is the lowest bit of the second word. It is set in 0x883, so only kCaps has it; where
    // the second word is 0 the test must fail.
    EXPECT_EQ(DDD_HasCapability(db.main(), UTIL_CAPABILITY_BIT(32)), c.second != 0);
  }
  DWORD none[2] = {};
  EXPECT_FALSE(DDD_GetCapabilityWords(nullptr, none));
  EXPECT_FALSE(DDD_HasCapability(nullptr, 0xFFFFFFFF));

  const DWORD words[2] = {0x80000400, 0x00000002};
  struct TestCase {
    DWORD test;
    BOOL set;
  };
  // A test with 0xFFFF in its upper half names a bit by number: 0x21 is bit 33, which is bit 1 of
  // the second word and set, while 0x20 is bit 32 and clear. Other tests are masks on the first
  // word. One shared bit is enough, so 0x401 passes through 0x400. Mask 0x2 fails although the
  // second word holds that bit.
  const TestCase tests[] =
      {
          {0xFFFF0021, TRUE},  {0xFFFF0020, FALSE}, {0xFFFF001F, TRUE}, {0xFFFF000A, TRUE},
          {0xFFFF000B, FALSE}, {0x400, TRUE},       {0x401, TRUE},      {0x2, FALSE},
          {0xFFFF0040, TRUE},  // beyond bit 63: a mask, and bit 31 is in it
      };
  for (const TestCase& c : tests) EXPECT_EQ(UTIL_TestCapability(words, c.test), c.set) << std::hex << c.test;
}

TEST_F(DddQueries, PicturesTurnGrey) {
  // Grey pixels keep their value; others weigh the outer bytes 85 and the
  // middle one 86 out of 256.
  const BYTE rgb[] = {7, 7, 7, 10, 20, 30, 255, 255, 255, 0, 255, 0, 255, 0, 255, 0, 0, 0};
  BYTE grey[6] = {};
  UTIL_RgbToGray(rgb, grey, 3, 2);
  // The result is rounded down. 10, 20, 30 gives (850 + 1720 + 2550) / 256 = 20. Pure middle
  // colour gives 86 * 255 / 256, which is 85, and the two outer ones together give 170 * 255 /
  // 256, which is 169.
  EXPECT_EQ(Bytes(grey, grey + 6), (Bytes{7, 20, 255, 85, 169, 0}));
}

TEST_F(DddQueries, DamagedDatabasesAnswerEveryQueryWithoutLeaks) {
  {
    OpenContext db(kCaps);
    ASSERT_NE(db.context, nullptr);
    // The intact database has to give plenty of answers first; otherwise the damaged runs below
    // could pass without having asked much.
    EXPECT_GT(DddQueryEverything(db.context), 60u);
  }
  const Bytes intact = ReadLinuxFile(FixtureFile("queries/QCAPS.DDD"));
  ASSERT_GT(intact.size(), 1000u);
  CreateDirectoryW(TEXT("C:\\damaged"), nullptr);
  // Counted after the directory is made and before the first damaged file, so the comparison at
  // the end covers just the loops below.
  const std::size_t handles = pt::LiveHandleCount();
  auto queryAll = [&](const Bytes& bytes) {
    WriteWindowsFile(TEXT("C:\\damaged\\QUERIES.DDD"), bytes);
    ModelContext* context = DDD_OpenModelContextFromPath(TEXT("C:\\damaged\\QUERIES.DDD"));
    // A damaged file may be refused or may still open. Both are accepted; what counts is that the
    // queries finish and everything is released.
    if (context != nullptr) {
      DddQueryEverything(context);
      DDD_CloseModelContext(context);
    }
  };
  // Cuts the file at lengths 0, 11, 22 and so on, starting with an empty file and stopping short
  // of the whole one.
  for (std::size_t size = 0; size < intact.size(); size += 11) {
    queryAll(Bytes(intact.begin(), intact.begin() + static_cast<std::ptrdiff_t>(size)));
    // Checked after each cut and not once at the end, so the failure names the length that leaked.
    ASSERT_EQ(pt::LiveHeapBlockCount(), blocksAtStart) << "cut at " << size;
  }
  // The fixed seed makes the damage the same on each run, so a round that fails can be repeated by
  // its number.
  std::mt19937 random(20261214);
  for (int round = 0; round < 300; ++round) {
    Bytes damaged = intact;
    for (int i = 0; i < 2; ++i) {
      const std::size_t at = random() % damaged.size();
      // Flips one of the eight bits of the chosen byte. The flips add up on the same copy, and
      // each round starts again from the intact bytes.
      damaged[at] = static_cast<BYTE>(damaged[at] ^ (1u << (random() % 8)));
    }
    queryAll(damaged);
    ASSERT_EQ(pt::LiveHeapBlockCount(), blocksAtStart) << "round " << round;
  }
  EXPECT_EQ(pt::LiveHandleCount(), handles);
  // Wrong use of the heap is gathered during the run and asked for once here, after the leak
  // checks of the single rounds.
  EXPECT_TRUE(pt::TakeHeapMisuse().empty());
}

}  // namespace
