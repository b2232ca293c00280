// Paper resolution: user sizes with and without the user-size option, either
// orientation, the code against the size, the field bits of a user size, the
// printer's stored paper, the form name that follows the paper code and the
// custom paper slots.
#include <gtest/gtest.h>

#include "custom_paper.h"
#include "devmode_world.h"

namespace {

using devmode_test::WText;
namespace pt = platform::testing;

using devmode_test::DevmodeWorld;
using devmode_test::kExtraDatabase;
using paper_test::Form;

// The resolution tests write a paper code, size, form name and field mask into the input, call
// DEVM_ResolvePaper and read the chosen paper from the settings, or from the input itself when no
// output block is passed. The remaining tests check the form name that DEVM_SyncFormName derives
// from the code, and the lookup of custom paper slots in the printer settings. Widths and lengths
// are in tenths of a millimetre, so A4 is 2100 by 2970.
class PaperResolve : public DevmodeWorld {
 protected:
  // The input's paper fields and mask.
  void Paper(SHORT code, SHORT width, SHORT length, DWORD fields, const WCHAR* name = TEXT("")) {
    // The cast to WORD keeps a negative SHORT from being sign-extended when it becomes SetOf's
    // DWORD.
    SetOf(input, SETID_PAPER_SIZE, static_cast<WORD>(code));
    SetOf(input, SETID_PAPER_WIDTH, static_cast<WORD>(width));
    SetOf(input, SETID_PAPER_LENGTH, static_cast<WORD>(length));
    SetTextOf(input, SETID_FORM_NAME, name);
    SetOf(input, SETID_FIELDS, fields);
  }
  // A result of 1 doesn't mean that a paper was found: with a separate output, an unmatched paper
  // also gives 1 and leaves the settings as they were.
  INT Resolve(DWORD fields) {
    return DEVM_ResolvePaper(context, settings.data(), input.data(), printer.data(), hPrinter, fields);
  }
};

constexpr DWORD kSizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;

// In the second row 2105 by 2965 is half a millimetre off A4 on each side, so it becomes A4 with
// the form's exact size. In the last row the turned size is found too, and comes back upright as
// 2100 by 2970.
TEST_F(PaperResolve, UserSizesByTheUserSizeOption) {
  struct Case {
    const char* what;
    DWORD option;  // printer setting 5200
    SHORT width, length;
    DWORD fields;
    SHORT code;  // found
    SHORT foundWidth, foundLength;
  };
  const Case cases[] = {
      {"with the option and both size bits: kept as it is", 1, 2100, 2970, DM_PAPERSIZE | kSizeBits, 256, 2100, 2970},
      {"without the option: the A4 form within 1 mm", 0, 2105, 2965, DM_PAPERSIZE | kSizeBits, DMPAPER_A4, 2100,
       2970},
      {"without the option: the size inside the custom range", 0, 1500, 2500, DM_PAPERSIZE, 256, 1500, 2500},
      {"a form turned matches", 0, 2970, 2100, DM_PAPERSIZE | kSizeBits, DMPAPER_A4, 2100, 2970},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilt for each row, because resolving writes into the settings and MakeForeign() renames
    // the model in the input.
    Defaults();
    MakeForeign();
    SetOf(printer, SETID_USER_SIZE_OPTION, c.option);
    Paper(256, c.width, c.length, c.fields, TEXT("Old name"));
    ASSERT_EQ(Resolve(c.fields), 1);
    EXPECT_EQ(ShortOf(settings, SETID_PAPER_SIZE), c.code);
    EXPECT_EQ(ShortOf(settings, SETID_PAPER_WIDTH), c.foundWidth);
    EXPECT_EQ(ShortOf(settings, SETID_PAPER_LENGTH), c.foundLength);
    const DWORD fields = GetOf(settings, SETID_FIELDS);
    if (c.code == 256) {
      EXPECT_EQ(fields & DM_FORMNAME, 0u) << "a user size has no form";
      // Both size bits are expected even in the row whose input mask held only DM_PAPERSIZE.
      EXPECT_EQ(fields & kSizeBits, kSizeBits);
    } else {
      EXPECT_EQ(TextOf(settings, SETID_FORM_NAME), WText(TEXT("A4")));
    }
  }
}

TEST_F(PaperResolve, TheOrderSettingsOfAnOwnDeviceModeLetTheCodeWin) {
  struct Case {
    const char* what;
    bool own;
    WORD setting;  // 1353 or 1331 set to 1, or 0
    SHORT code;
  };
  const Case cases[] = {
      {"own with 1353", true, 1353, DMPAPER_LETTER},
      {"own with 1331", true, 1331, DMPAPER_LETTER},
      {"own without either: the size wins", true, 0, DMPAPER_A4},
      {"foreign with 1353: the size wins", false, 1353, DMPAPER_A4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Defaults();
    // The output decides when the input is foreign: keep its flags off.
    if (!c.own) MakeForeign();
    if (c.setting != 0) SetOf(input, c.setting, 1);
    // The code says Letter but the size is that of A4, so the code that comes out tells which of
    // the two won.
    Paper(DMPAPER_LETTER, 2100, 2970, DM_PAPERSIZE | kSizeBits);
    ASSERT_EQ(Resolve(DM_PAPERSIZE | kSizeBits), 1);
    EXPECT_EQ(ShortOf(settings, SETID_PAPER_SIZE), c.code);
  }
}

TEST_F(PaperResolve, AnUnmatchedPaperLeavesTheOutput) {
  Defaults();
  MakeForeign();
  const std::vector<BYTE> before = settings;
  // No form is 900 mm square, and the mask lacks DM_PAPERSIZE, so the Letter code in the input
  // does not help; the comparison covers the whole settings block.
  Paper(DMPAPER_LETTER, 9000, 9000, kSizeBits);
  EXPECT_EQ(Resolve(kSizeBits), 1);
  EXPECT_EQ(settings, before);
  EXPECT_EQ(Resolve(0x80), 1) << "no paper field at all";
}

TEST_F(PaperResolve, InPlaceFailureTakesThePrinterStoredPaper) {
  Defaults();
  // The printer's stored device mode: Letter, whole.
  std::vector<BYTE> stored = settings;
  SetOf(stored, SETID_PAPER_SIZE, DMPAPER_LETTER);
  // Letter is 8.5 by 11 inches, which is 215.9 by 279.4 mm.
  SetOf(stored, SETID_PAPER_WIDTH, 2159);
  SetOf(stored, SETID_PAPER_LENGTH, 2794);
  SetTextOf(stored, SETID_FORM_NAME, TEXT("Letter"));
  // Keeps only the device mode; the driver's extension follows it in the settings block, from
  // DMA_DEVMODE_SIZE on.
  stored.resize(DMA_DEVMODE_SIZE);
  World(WithSlotForm({}), TEXT("L:\\ZQM5530P.DDD"), stored);
  // The input says A4 with an impossible size, so the Letter read back below can only come from
  // the printer.
  Paper(DMPAPER_A4, 9000, 9000, kSizeBits);
  ASSERT_EQ(DEVM_ResolvePaper(context, nullptr, input.data(), printer.data(), hPrinter, kSizeBits), 1);
  EXPECT_EQ(ShortOf(input, SETID_PAPER_SIZE), DMPAPER_LETTER);
  EXPECT_EQ(ShortOf(input, SETID_PAPER_WIDTH), 2159);
  EXPECT_EQ(ShortOf(input, SETID_PAPER_LENGTH), 2794);
  EXPECT_EQ(TextOf(input, SETID_FORM_NAME), WText(TEXT("Letter")));
  // Without a stored device mode the resolution fails.
  World(WithSlotForm({}));
  // Written again because the successful call above replaced the input's paper with Letter.
  Paper(DMPAPER_A4, 9000, 9000, kSizeBits);
  EXPECT_EQ(DEVM_CopyPaperFromPrinter(context, input.data(), printer.data(), hPrinter), 0);
  // In place there is no earlier output to fall back on, so the failed copy from the printer makes
  // the whole resolution return 0.
  EXPECT_EQ(DEVM_ResolvePaper(context, nullptr, input.data(), printer.data(), hPrinter, kSizeBits), 0);
}

TEST_F(PaperResolve, FormNameFollowsThePaperCode) {
  Defaults(kExtraDatabase, std::string(), {Form(TEXT("Postcard Special"), 100000, 148000)});
  DefaultSlotNames();
  struct Case {
    const char* what;
    SHORT code;
    const WCHAR* name;  // dmFormName after
    SHORT codeAfter;
  };
  const Case cases[] = {
      // The slot form is named like the model's paper 262: the form's own
      // number (the first user form) takes its place.
      {"a custom code: its slot's name", 262, TEXT("Custom Paper1"), DMPAPER_LAST + 1},
      {"a built-in form: resolved by its code, which names it", DMPAPER_A5, TEXT("A5"), DMPAPER_A5},
      // Its form is found by that name; no paper record of the model has it,
      // so its size is taken as a user size.
      {"another code: the option's name", 310, TEXT("Postcard Special"), DMPAPER_USER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetOf(settings, SETID_PAPER_SIZE, static_cast<WORD>(c.code));
    // A marker that no row expects, so the name read back must have been written by the call. The
    // code may change as well: 310 ends as DMPAPER_USER.
    SetTextOf(settings, SETID_FORM_NAME, TEXT("Unchanged"));
    ASSERT_EQ(DEVM_SyncFormName(context, hPrinter, settings.data(), printer.data()), 1);
    EXPECT_EQ(TextOf(settings, SETID_FORM_NAME), WText(c.name));
    EXPECT_EQ(ShortOf(settings, SETID_PAPER_SIZE), c.codeAfter);
  }
}

TEST_F(PaperResolve, FormNameFromThePaperList) {
  Defaults();
  // The old list is released before the context is closed and reopened, and the new list is built
  // only after that.
  PAPER_FreePaperList(context);
  Close();
  OpenForList();
  ASSERT_EQ(PAPER_BuildPaperList(hPrinter, context, printer.data()), PAPER_OK);
  SetOf(settings, SETID_PAPER_SIZE, DMPAPER_LETTER);
  SetTextOf(settings, SETID_FORM_NAME, TEXT("Unchanged"));
  ASSERT_EQ(DEVM_SyncFormName(context, hPrinter, settings.data(), printer.data()), 1);
  EXPECT_EQ(TextOf(settings, SETID_FORM_NAME), WText(TEXT("Letter")));
}

TEST_F(PaperResolve, CustomSlots) {
  Defaults();
  WORD width = 0, length = 0, name = 0;
  WCHAR text[DEVM_CUSTOM_NAME_CHARS] = {};
  EXPECT_EQ(DEVM_FindCustomPaperSlot(287, DMA_TYPE_SHORT, &width, &length, &name, text), 1);
  // Code 287 is the slot at offset 5, and its width, length and name ids lie at that offset from
  // three bases. Code 262, used below, is offset 0. The codes are 25 apart for five slots, so an
  // offset can't be had by subtracting codes.
  EXPECT_EQ(width, 5889 + 5);
  EXPECT_EQ(length, 5909 + 5);
  EXPECT_EQ(name, 5929 + 5);
  EXPECT_EQ(WText(text), WText(TEXT("Custom Paper6")));
  EXPECT_EQ(DEVM_FindCustomPaperSlot(DMPAPER_A4, DMA_TYPE_SHORT, &width, &length, &name, text), 0);

  SetOf(printer, 5889, 1000);
  SetOf(printer, 5909, 1500);
  SetTextOf(printer, 5929, TEXT("Postcard"));
  PaperSizeRecord record{};
  ASSERT_EQ(DEVM_GetCustomPaperSize(settings.data(), printer.data(), 262, DMA_TYPE_SHORT, &record, text), 1);
  EXPECT_EQ(record.wWidth, 1000);
  EXPECT_EQ(record.wLength, 1500);
  EXPECT_EQ(WText(record.pszName), WText(TEXT("Postcard")));
  // 256 is the code of a free user size and belongs to no slot, so the lookup gives 0.
  EXPECT_EQ(DEVM_GetCustomPaperSize(settings.data(), printer.data(), 256, DMA_TYPE_SHORT, &record, text), 0);
}

}  // namespace
