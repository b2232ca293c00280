// Paper sizes, printable areas and margins, the output extent with the
// binding margin and pages per sheet, fit scale and zoom, and the main
// page's paper line.
#include <gtest/gtest.h>

#include "config_file.h"
#include "one_printer.h"
#include "page_engine/paper_geometry.h"
#include "paper/paper_list.h"
#include "paper_sheet_env.h"

namespace paper_geometry_test {

namespace pt = platform::testing;
using paper_sheet_env::kCustomSlot0;
using paper_sheet_env::PaperSheetEnv;
using paper_sheet_env::W;
using paper_sheet_env::WText;

constexpr WORD kA4 = 9;
constexpr WORD kLetter = 1;

// The helpers pass the fixture's current settings to the geometry functions, so a test changes a
// setting with Set and sees the effect in the next call.
class PaperGeometry : public PaperSheetEnv {
 protected:
  // Lengths are tenths of a millimetre. For the user and custom papers, printable is size less a
  // and b on the same axis: 1500 - 50 - 70 = 1380 across.
  struct Dimensions {
    SIZEL size;
    SIZEL printable;
    POINTL a;
    POINTL b;
  };

  // EXPECT is used because ASSERT works only in functions returning void. When the lookup fails,
  // the caller goes on with whatever the call left in the zeroed struct.
  Dimensions Of(WORD wPaper) {
    Dimensions d{};
    EXPECT_TRUE(PG_GetPaperDimensions(model, settings.data(), printer.data(), wPaper, DMA_TYPE_WORD, &d.size,
                                      &d.printable, &d.a, &d.b))
        << wPaper;
    return d;
  }

  // Both extents start at -1, which tells a call that stored nothing from a genuine extent of 0.
  std::pair<INT, INT> Output(WORD wPaper, BOOL fWhole) {
    INT across = -1;
    INT along = -1;
    EXPECT_TRUE(PG_GetOutputExtent(model, settings.data(), printer.data(), wPaper, DMA_TYPE_WORD, fWhole,
                                   &across, &along));
    return {across, along};
  }

  // Only the percentage is looked at: 0 means that no scale could be computed, -1 that the call
  // left the variable alone.
  INT Scale(WORD wPaper, WORD wOutput) {
    INT percent = -1;
    PG_ComputeFitScale(model, settings.data(), printer.data(), wPaper, wOutput, DMA_TYPE_WORD, &percent);
    return percent;
  }

  // cchCapacity limits only what the formatter is told; the buffer stays 256 characters, so no
  // larger value may be passed. The 'x' in first place gives the emptiness check its meaning: it
  // passes only if the formatter itself cleared the text. A failure becomes "(none)", so a test
  // can compare one value in both cases.
  WText Summary(INT cchCapacity = 256) {
    WCHAR text[256] = {TEXT('x')};
    if (!CTL_FormatPaperSummary(&context, text, cchCapacity)) {
      EXPECT_EQ(text[0], 0) << "no half-made line";
      return WText(W(u"(none)"));
    }
    return WText(text);
  }
};

TEST_F(PaperGeometry, DimensionsOfFixedUserAndCustomPapers) {
  Dimensions a4 = Of(kA4);
  EXPECT_EQ(a4.size.cx, 2100);
  EXPECT_EQ(a4.size.cy, 2970);
  // Taking 42 off each side would give 2016, so 2000 shows that a fixed paper's area is read and
  // not computed.
  EXPECT_EQ(a4.printable.cx, 2000) << "the record's printable pair";
  EXPECT_EQ(a4.printable.cy, 2900);
  EXPECT_EQ(a4.a.x, 42);
  EXPECT_EQ(a4.b.y, 42);

  // The fixture's user size of 2100 x 2970 equals A4 and could not be told from a fixed record.
  Set(SETID_CUSTOM_WIDTH, 1500);
  Set(SETID_CUSTOM_LENGTH, 2500);
  Dimensions user = Of(PAPER_USER_DEFINED);
  EXPECT_EQ(user.size.cx, 1500) << "settings 1863 and 1864";
  EXPECT_EQ(user.size.cy, 2500);
  EXPECT_EQ(user.printable.cx, 1500 - 50 - 70);
  EXPECT_EQ(user.printable.cy, 2500 - 60 - 80);
  EXPECT_EQ(user.a.x, 50);
  EXPECT_EQ(user.a.y, 60);
  EXPECT_EQ(user.b.x, 70);
  EXPECT_EQ(user.b.y, 80);

  Dimensions slot = Of(kCustomSlot0);
  EXPECT_EQ(slot.size.cx, 2000);
  EXPECT_EQ(slot.printable.cx, 2000 - 10 - 30);
  EXPECT_EQ(slot.printable.cy, 3000 - 20 - 40);
  // Less its margins this slot would be 360 x 8940; both values lie outside the permitted range
  // and come out as its limits.
  SetSlot(0, 400, 9000);
  slot = Of(kCustomSlot0);
  EXPECT_EQ(slot.printable.cx, 500) << "kept above the lower pair";
  EXPECT_EQ(slot.printable.cy, 4000) << "kept below the upper pair";

  // The printable area and both margins are optional outputs, so null is accepted for them.
  SIZEL size{};
  EXPECT_TRUE(PG_GetPaperDimensions(model, settings.data(), printer.data(), kA4, DMA_TYPE_WORD, &size,
                                    nullptr, nullptr, nullptr));
  EXPECT_FALSE(PG_GetPaperDimensions(model, settings.data(), printer.data(), 11, DMA_TYPE_WORD, &size,
                                     nullptr, nullptr, nullptr))
      << "no paper record";
  EXPECT_FALSE(PG_GetPaperDimensions(model, settings.data(), printer.data(), 600, DMA_TYPE_WORD, &size,
                                     nullptr, nullptr, nullptr))
      << "a paper-list id on a model without a list";
}

TEST_F(PaperGeometry, OutputExtentUnderBindingEdgesAndPagesPerSheet) {
  // The user size 2100 x 2970 with margins (50, 60) and (70, 80): printable
  // 1980 x 2830.
  struct Case {
    // The first three values go to settings 1283, 267 and 268. The binding margin counts only with
    // 1283 on and a nonzero edge.
    DWORD bindingOn;
    DWORD edge;
    DWORD margin;
    BOOL whole;
    INT across;
    INT along;
  };
  // The binding margin replaces the paper's own margin at the chosen edge when it is larger; it is
  // not added to it. Edges 1 and 3 act on a.x, 2 and 7 on b.x, 4 and 8 on a.y, 5 and 6 on b.y.
  // Edge 1 with 60 gives 2100 - 70 - 60 = 1970, while edge 2 with 60 keeps b.x at 70 and the
  // extent at 1980.
  const Case cases[] = {
      {0, 1, 100, FALSE, 1980, 2830}, {1, 0, 100, FALSE, 1980, 2830},
      {1, 1, 100, FALSE, 1930, 2830}, {1, 3, 100, FALSE, 1930, 2830},  // 2100 - 70 - 100
      {1, 2, 100, FALSE, 1950, 2830}, {1, 7, 100, FALSE, 1950, 2830},  // 2100 - 50 - 100
      {1, 4, 100, FALSE, 1980, 2790}, {1, 8, 100, FALSE, 1980, 2790},  // 2970 - 80 - 100
      {1, 5, 100, FALSE, 1980, 2810}, {1, 6, 100, FALSE, 1980, 2810},  // 2970 - 60 - 100
      {1, 1, 60, FALSE, 1970, 2830},  {1, 2, 60, FALSE, 1980, 2830},   // B's 70 is not below 60
      {1, 4, 60, FALSE, 1980, 2830},  {1, 5, 80, FALSE, 1980, 2830},   // nor A's 60, nor B's 80
      {0, 1, 100, TRUE, 2100, 2970},  {1, 1, 100, TRUE, 2000, 2970},   // margins count 0
      {1, 6, 100, TRUE, 2100, 2870},
  };
  for (const Case& c : cases) {
    Set(1283, c.bindingOn);
    Set(267, c.edge);
    Set(268, c.margin);
    const auto [across, along] = Output(PAPER_USER_DEFINED, c.whole);
    EXPECT_EQ(across, c.across) << "edge " << c.edge << " margin " << c.margin << " whole " << c.whole;
    EXPECT_EQ(along, c.along) << "edge " << c.edge << " margin " << c.margin << " whole " << c.whole;
  }
  // The last row left the binding margin on; it has to be off for the extents below to be plain
  // multiples of 1980 and 2830.
  Set(1283, 0);
  Set(321, 1);
  // 258 is 0x0102: the high byte counts pages across, the low byte pages along. One by two also
  // swaps the sides of the page; 0x0203 multiplies without a swap.
  Set(296, 258);
  EXPECT_EQ(Output(PAPER_USER_DEFINED, FALSE), std::make_pair(2830, 2 * 1980)) << "two up turns the sheet";
  Set(296, 0x0203);
  EXPECT_EQ(Output(PAPER_USER_DEFINED, FALSE), std::make_pair(2 * 1980, 3 * 2830));
  // 296 still holds 0x0203, so the single-page result comes from 321 alone.
  Set(321, 0);
  EXPECT_EQ(Output(PAPER_USER_DEFINED, FALSE), std::make_pair(1980, 2830))
      << "pages per sheet only for layout 1";
}

TEST_F(PaperGeometry, FitScaleAndZoom) {
  // With 383 at 1 the fit compares whole papers, with 0 printable areas. Each axis is rounded to a
  // percent and the smaller one wins, so the page fits both ways: A4 on Letter gives 103 across
  // and 94 along.
  Set(383, 1);
  EXPECT_EQ(Scale(kA4, kLetter), 94) << "min((2159000 / 2100 + 5) / 10, (2794000 / 2970 + 5) / 10)";
  EXPECT_EQ(Scale(kLetter, kA4), 97);
  Set(383, 0);
  EXPECT_EQ(Scale(kA4, kLetter), 93) << "printable areas: 2059 / 2000 and 2694 / 2900";

  Set(SETID_PAPER_SIZE, kA4);
  // As a value of setting 262, 267 makes the page's own paper the output paper; it is not the
  // setting number 267 used for the binding edge.
  Set(262, 267);
  Set(321, 0);
  INT zoom = -1;
  ASSERT_TRUE(PG_GetZoomPercent(&context, &zoom));
  EXPECT_EQ(zoom, 100) << "the paper onto itself";
  Set(262, kLetter);
  ASSERT_TRUE(PG_GetZoomPercent(&context, &zoom));
  EXPECT_EQ(zoom, 93);
  // Once 1281 is on, the value of 263 is returned and the fit of 93 no longer counts.
  Set(1281, 1);
  Set(263, 150);
  ASSERT_TRUE(PG_GetZoomPercent(&context, &zoom));
  EXPECT_EQ(zoom, 150) << "the own scale";
  ControlContext empty{};
  EXPECT_FALSE(PG_GetZoomPercent(&empty, &zoom));
}

TEST_F(PaperGeometry, NoExtentMeansNoScaleRatherThanADivisionByZero) {
  // Whole papers are compared, so the zero size reaches the scale directly: as the source paper it
  // would be the divisor.
  Set(383, 1);
  Set(SETID_CUSTOM_WIDTH, 0);
  Set(SETID_CUSTOM_LENGTH, 0);
  EXPECT_EQ(Scale(PAPER_USER_DEFINED, kA4), 0) << "a 0 x 0 user size";
  EXPECT_EQ(Scale(kA4, PAPER_USER_DEFINED), 0);

  Set(383, 0);
  Set(1283, 1);
  Set(267, 1);
  // 3000 exceeds A4's width of 2100, so the extent across would turn negative without the clamp.
  Set(268, 3000);
  EXPECT_EQ(Output(kA4, FALSE).first, 0) << "never below 0";
  EXPECT_EQ(Scale(kA4, kA4), 0) << "a binding margin wider than the paper";
  Set(SETID_PAPER_SIZE, kA4);
  Set(262, 267);
  // Starting at -1 shows that the failing call stores the 0 itself.
  INT zoom = -1;
  EXPECT_FALSE(PG_GetZoomPercent(&context, &zoom));
  EXPECT_EQ(zoom, 0);
  Set(295, 1);
  EXPECT_EQ(Summary(), WText(W(u"(none)"))) << "no paper line without a zoom";
}

TEST_F(PaperGeometry, ThePaperLine) {
  Set(SETID_PAPER_SIZE, kA4);
  Set(262, 267);
  Set(295, 1);
  Set(321, 0);
  EXPECT_EQ(Summary(), WText(W(u"A4, zoom 100%")));
  Set(262, kA4);
  EXPECT_EQ(Summary(), WText(W(u"A4 on A4 output, zoom 100%")));
  Set(295, 2);
  EXPECT_EQ(Summary(), WText(W(u"A4 on A4 output, size set by the layout")));
  // Back to 1, so that 321 alone is responsible for the layout wording.
  Set(295, 1);
  Set(321, 2);
  EXPECT_EQ(Summary(), WText(W(u"A4 on A4 output, size set by the layout")));
  Set(321, 0);
  Set(1281, 1);
  Set(263, 25);
  EXPECT_EQ(Summary(), WText(W(u"A4 on A4 output, zoom 25%")));
  // The text has 25 characters, so 26 is the smallest capacity that also holds the terminator.
  EXPECT_EQ(Summary(26), WText(W(u"A4 on A4 output, zoom 25%")));
  EXPECT_EQ(Summary(25), WText(W(u"(none)"))) << "one character short of the terminator";
}

// The package's own database: every fixed paper carries its printable area
// (the size less the 4.2 mm margins), so the layout page finds a fit zoom.
TEST_F(PaperGeometry, TheShippedPapersHaveAPrintableAreaAndTheLayoutAFitZoom) {
  // The drive must be mapped before Use opens the database through it.
  pt::MapDrive('L', KEST_DM_LIBRARY_DIR);
  Use(u"L:\\ZQM5530P.DDD");
  struct Case {
    WORD paper;
    LONG width;
    LONG length;
  };
  const Case cases[] = {{kLetter, 2159, 2794}, {5, 2159, 3556},  {kA4, 2100, 2970}, {11, 1480, 2100},
                        {13, 1820, 2570},      {7, 1842, 2667},  {27, 1100, 2200},  {28, 1620, 2290}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    const Dimensions d = Of(c.paper);
    EXPECT_EQ(d.size.cx, c.width);
    EXPECT_EQ(d.size.cy, c.length);
    EXPECT_EQ(d.printable.cx, c.width - 2 * 42);
    EXPECT_EQ(d.printable.cy, c.length - 2 * 42);
  }
  // The same pair gave 93 with the fixture's records. Here A4's area is 2016 x 2886 instead of
  // 2000 x 2900, and the lengthwise ratio rises to 94.
  Set(383, 0);
  EXPECT_EQ(Scale(kA4, kLetter), 94) << "min((2075000 / 2016 + 5) / 10, (2710000 / 2886 + 5) / 10)";
  EXPECT_EQ(Scale(kLetter, kA4), 97);
  EXPECT_EQ(Scale(kA4, kA4), 100);

  Set(SETID_PAPER_SIZE, kA4);
  Set(262, kLetter);
  Set(321, 0);
  Set(1281, 0);
  INT zoom = -1;
  ASSERT_TRUE(PG_GetZoomPercent(&context, &zoom));
  EXPECT_EQ(zoom, 94);
  Set(262, 267);
  ASSERT_TRUE(PG_GetZoomPercent(&context, &zoom));
  EXPECT_EQ(zoom, 100) << "the paper onto itself";
}

}  // namespace paper_geometry_test

namespace paper_geometry_test {

// The package's default model with its paper list built (the form-database
// mode on, setting 5201 set): ids from 512 up are spooler forms of the list.
class PaperListGeometry : public driver_env::DriverEnv {
 protected:
  // The fixture owns both. They may still be null when an ASSERT ends SetUp early, which is why
  // TearDown checks them.
  HANDLE hPrinter = nullptr;
  ModelContext* model = nullptr;

  void SetUp() override {
    DriverEnv::SetUp();
    pt::MapDrive('L', KEST_DM_LIBRARY_DIR);
    LoadDataManager();
    pt::SpoolerForm slot;
    slot.name = TEXT("Custom Paper1");
    // Spooler forms are measured in thousandths of a millimetre, so this one is 100 x 150 mm.
    slot.width = 100000;
    slot.length = 150000;
    hPrinter = kest_test::OpenOnePrinter(TEXT("List Printer"), TEXT("L:\\ZQM5530P.DDD"), {slot});
    ASSERT_NE(hPrinter, nullptr);
    // Written before the model is opened and its tables attached, so the mode is in place when the
    // list is built.
    driver_env::WriteText(driver_env::DriverFile(u"ZQM5530P.cfg"), "[DME,1]\r\nformdb.mode=1\r\n");
    model = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    ASSERT_NE(model, nullptr);
    WORD status = 0;
    LPWSTR name = DDD_GetModelName(model, &status);
    CFG_AttachContextTables(model, name);
    DDD_FreeMemory(name);
    Set(SETID_PAPER_LIST_SWITCH, 1);
    ASSERT_EQ(PAPER_BuildPaperList(hPrinter, model, printer.data()), PAPER_OK);
    ASSERT_TRUE(PAPER_HasPaperList(model));
  }

  void TearDown() override {
    if (model != nullptr) {
      // The list hangs on the model and so goes first. ThePaperLineKeepsListNamesWhole has freed
      // it by now, so the call must accept a model without a list.
      PAPER_FreePaperList(model);
      DDD_CloseModelContext(model);
    }
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    pt::ResetSpooler();
    DriverEnv::TearDown();
  }
};

TEST_F(PaperListGeometry, IdsFromFiveHundredTwelveComeFromTheList) {
  const PaperList* list = model->paperList;
  WORD formId = 0;
  // The first form the list added after the model's papers.
  ASSERT_GT(list->wFormCount, 0);
  // The model's own papers come first, wModelCount of them, so this index is the first form and is
  // valid only with wFormCount above 0.
  const PaperListEntry& form = list->pEntries[list->wModelCount];
  formId = form.wPaperId;
  ASSERT_GE(formId, 512);
  SIZEL size{}, printable{}, expectedSize{}, expectedPrintable{};
  POINTL a{}, b{}, expectedA{}, expectedB{};
  ASSERT_EQ(PAPER_GetPaperGeometry(model, formId, &expectedSize, &expectedPrintable, &expectedA, &expectedB),
            1);
  ASSERT_TRUE(PG_GetPaperDimensions(model, settings.data(), printer.data(), formId, DMA_TYPE_WORD, &size,
                                    &printable, &a, &b));
  EXPECT_EQ(size.cx, expectedSize.cx);
  EXPECT_EQ(size.cy, expectedSize.cy);
  EXPECT_EQ(size.cx, form.lWidth / 100) << "tenths of a millimetre";
  EXPECT_EQ(printable.cx, expectedPrintable.cx);
  EXPECT_EQ(a.x, expectedA.x);
  EXPECT_EQ(b.y, expectedB.y);
  EXPECT_FALSE(PG_GetPaperDimensions(model, settings.data(), printer.data(), 600, DMA_TYPE_WORD, &size,
                                     nullptr, nullptr, nullptr))
      << "an id the list does not hold";
  ASSERT_TRUE(PG_GetPaperDimensions(model, settings.data(), printer.data(), 9, DMA_TYPE_WORD, &size, nullptr,
                                    nullptr, nullptr));
  EXPECT_EQ(size.cx, 2100) << "below 512 the paper record still serves";
}

}  // namespace paper_geometry_test

namespace paper_geometry_test {

TEST_F(PaperListGeometry, ThePaperLineKeepsListNamesWhole) {
  SheetState state{};
  state.hPrinter = hPrinter;
  state.pModelContext = model;
  SheetData sheet{};
  sheet.pState = &state;
  sheet.current = SettingsSet{settings.data(), printer.data(), 0, nullptr};
  HWND page = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  // The control context reaches the sheet through this slot, which windows of the dialog class
  // #32770 provide, so it is set before PG_InitControlContext runs.
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  Set(SETID_PAPER_SIZE, 13);  // "B5 (JIS)"
  Set(262, 267);
  Set(295, 1);
  Set(321, 0);
  // An own scale of 100 fixes the percentage, so the two lines can differ only in the paper's
  // name.
  Set(1281, 1);
  Set(263, 100);
  WText lines[2];
  for (WText& line : lines) {
    // Each pass gets a new slot table, so nothing kept from the pass with the list can reach the
    // pass without it.
    state.pSlotTable = PG_CreateSlotTable(nullptr, 0);
    ASSERT_NE(state.pSlotTable, nullptr);
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, page, nullptr, 1, WM_COMMAND, PG_TYPE_PAGE));
    WCHAR text[128] = {};
    EXPECT_TRUE(CTL_FormatPaperSummary(&context, text, 128));
    line = text;
    PG_FreeSlotTable(state.pSlotTable);
    PAPER_FreePaperList(model);  // the second line without the list
  }
  DestroyWindow(page);
  EXPECT_EQ(lines[0], WText(W(u"B5 (JIS), zoom 100%"))) << "a list's names stay whole";
  // Dropping "(JIS)" leaves the blank before it, hence the space ahead of the comma.
  EXPECT_EQ(lines[1], WText(W(u"B5 , zoom 100%"))) << "cleaned in mode 1";
}

}  // namespace paper_geometry_test
