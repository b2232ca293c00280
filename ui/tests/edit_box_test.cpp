// Edit boxes on a real page of a property sheet over the default database
// (with the ranges of its lengths, numbers and texts added): what a person
// types is read, checked and written, or refused with the old value back;
// values are read back through the data manager.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_comctl.h>
#include <platform/testing_kernel.h>
#include <platform/testing_shell.h>
#include <platform/testing_user.h>

#include <prsht.h>

#include <functional>
#include <string>
#include <vector>

#include "item_values.h"
#include "page_conflict_env.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/item_state.h"
#include "page_engine/keyed_list.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/page_lists.h"
#include "page_engine/slot_table.h"
#include "utilities.h"

namespace edit_box_test {

namespace pt = platform::testing;
using page_conflict_env::W;
using page_conflict_env::WText;

// The label of a box sits one id below it, as 3001 for 3002. The file box is the exception: its id
// is 1539 and its label is 3015.
constexpr INT kShiftBox = 3002;
constexpr INT kWidthBox = 3004;
constexpr INT kMarginBox = 3006;
constexpr INT kTopBox = 3008;
constexpr INT kNumberBox = 3010;
constexpr INT kNoteBox = 3012;
constexpr INT kSecretBox = 3014;
constexpr INT kFileBox = 1539;
constexpr INT kAngleBox = 3018;

constexpr WORD kShift = 268;
constexpr WORD kUserWidth = 1863;
constexpr WORD kLeftMargin = 460;
constexpr WORD kTopMargin = 1825;
constexpr WORD kNumber = 1826;
constexpr WORD kNote = 1817;
constexpr WORD kSecret = 1816;
constexpr WORD kOverlay = 5147;
constexpr WORD kAngle = 311;  // stored in tenths of a degree, shown in degrees

constexpr WORD kBoth = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kShiftSettings[] = {{kShift, kBoth}};
constexpr ItemSetting kWidthSettings[] = {{kUserWidth, kBoth}};
constexpr ItemSetting kMarginSettings[] = {{kLeftMargin, kBoth}};
constexpr ItemSetting kTopSettings[] = {{kTopMargin, kBoth}};
constexpr ItemSetting kNumberSettings[] = {{kNumber, kBoth}};
constexpr ItemSetting kNoteSettings[] = {{kNote, kBoth}};
constexpr ItemSetting kSecretSettings[] = {{kSecret, kBoth}};
constexpr ItemSetting kOverlaySettings[] = {{kOverlay, kBoth}};
constexpr ItemSetting kAngleSettings[] = {{kAngle, kBoth}};

// The three points at which a box checks its text before committing: leaving the page, leaving the
// box and the validation message. The secret box leaves out the focus check and so has its own
// mask.
constexpr BYTE kEveryCheck = PG_EDIT_CHECK_KILLACTIVE | PG_EDIT_CHECK_KILLFOCUS | PG_EDIT_CHECK_VALIDATE;
// PG_EDIT_DECIMALS is absent on purpose: the unit conversion sets it together with the number of
// places, because the same length can be whole in millimetres and fractional in inches.
constexpr WORD kLength = PG_EDIT_NUMERIC | PG_EDIT_UNITS;

// Printable ASCII without '"' and '*'; double-byte characters of the lead
// bytes 0x81-0x9F and 0xE0-0xFC.
constexpr UINT kPrintable[] = {60310, 0};
constexpr UINT kNoQuotes[] = {60311, 0};
constexpr UINT kDoubleBytes[] = {9222, 0};

// The first number is the count of places shown, the second a scale: with scale 1 a stored 450
// appears as 45 and a typed 90 is stored as 900. The length formats start at 0 places because the
// unit conversion fills them in.
NumberFormat g_shiftFormat{0, 0};
NumberFormat g_widthFormat{0, 0};
NumberFormat g_marginFormat{0, 0};
NumberFormat g_topFormat{0, 0};
NumberFormat g_numberFormat{1, 0};
NumberFormat g_angleFormat{0, 1};
// The last number is the id of the message shown for a refused text. These objects are not const
// because RangeMessagesByTheirArgumentsShownOnceAtATime swaps that id while the sheet is open.
TextRules g_noteRules{kPrintable, nullptr, kNoQuotes, nullptr, 447};
TextRules g_secretRules{kPrintable, kDoubleBytes, nullptr, nullptr, 425};
TextRules g_fileRules{kPrintable, nullptr, nullptr, nullptr, 738};

const EditSpec kShiftSpec{kLength | PG_EDIT_SIGNED, 6, nullptr, &g_shiftFormat, kEveryCheck, nullptr};
const EditSpec kWidthSpec{kLength, 7, nullptr, &g_widthFormat, kEveryCheck, nullptr};
const EditSpec kMarginSpec{kLength, 7, nullptr, &g_marginFormat, kEveryCheck, nullptr};
const EditSpec kTopSpec{kLength, 9, nullptr, &g_topFormat, kEveryCheck, nullptr};
// The number box's flags and places change from case to case.
EditSpec g_numberSpec{PG_EDIT_NUMERIC | PG_EDIT_DECIMALS, 16, nullptr, &g_numberFormat, kEveryCheck, nullptr};
// The box takes 20 characters while the setting's range ends at 10, so a typed text can pass the
// range and meet its check instead of being stopped by the box's own length.
const EditSpec kNoteSpec{PG_EDIT_TEXT_STATE | PG_EDIT_EMPTY_OK, 20, &g_noteRules, nullptr, kEveryCheck, nullptr};
// Committed while typed; its focus loss commits without the checks.
const EditSpec kSecretSpec{PG_EDIT_TEXT_STATE | PG_EDIT_UNITS | PG_EDIT_SCRAMBLED | PG_EDIT_EMPTY_OK, 20, &g_secretRules, nullptr,
                           PG_EDIT_CHECK_KILLACTIVE | PG_EDIT_CHECK_VALIDATE, nullptr};
const EditSpec kAngleSpec{PG_EDIT_NUMERIC, 4, nullptr, &g_angleFormat, kEveryCheck, nullptr};
// There is no PG_EDIT_EMPTY_OK here, in line with the setting's range of 1 to 128 characters.
const EditSpec kFileSpec{PG_EDIT_TEXT_STATE, 40, &g_fileRules, nullptr, kEveryCheck, nullptr};

const EditKindData kShiftData{&kShiftSpec};
const EditKindData kWidthData{&kWidthSpec};
const EditKindData kMarginData{&kMarginSpec};
const EditKindData kTopData{&kTopSpec};
// Points at the changeable spec, so new flags or places set by a test take effect on the open page
// without building the items again.
const EditKindData kNumberData{&g_numberSpec};
const EditKindData kNoteData{&kNoteSpec};
const EditKindData kSecretData{&kSecretSpec};
const EditKindData kFileData{&kFileSpec};
const EditKindData kAngleData{&kAngleSpec};

constexpr CtrlInfo Edit(INT nControlId, const ItemSetting* pSettings, const EditKindData* pData, INT nLabel) {
  return CtrlInfo{nControlId, 1, pSettings, PG_KIND_EDIT, nullptr, pData, nLabel, PG_NONE, nullptr};
}

// The order matters to the tests that pick items by index: 4 is the number box, 5 the note and 7
// the file box. Insert new boxes at the end or adjust those indexes.
const CtrlInfo kItems[] = {
    Edit(kShiftBox, kShiftSettings, &kShiftData, 3001),    Edit(kWidthBox, kWidthSettings, &kWidthData, 3003),
    Edit(kMarginBox, kMarginSettings, &kMarginData, 3005), Edit(kTopBox, kTopSettings, &kTopData, 3007),
    Edit(kNumberBox, kNumberSettings, &kNumberData, 3009), Edit(kNoteBox, kNoteSettings, &kNoteData, 3011),
    Edit(kSecretBox, kSecretSettings, &kSecretData, 3013), Edit(kFileBox, kOverlaySettings, &kFileData, 3015),
    Edit(kAngleBox, kAngleSettings, &kAngleData, 3017),
};
constexpr INT kItemCount = static_cast<INT>(sizeof(kItems) / sizeof(kItems[0]));
const WndInfo kEditInfo = {kItems, kItemCount, 6600, nullptr, nullptr, 0};
// A page without items, present so that the sheet has a second tab and the edit page can be left
// and entered again.
const WndInfo kOtherInfo = {nullptr, 0, 6601, nullptr, nullptr, 0};

// A dialog procedure has no parameter for its page number, so the number is baked in as a template
// argument. N has to match the number in the window record and in the page entry.
template <INT N>
INT_PTR CALLBACK PageStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, N, PG_TYPE_PAGE, nullptr, 0);
}
constexpr WindowRecord kEditRecord = {60300, &PageStub<2>, 2, 60301, 0, nullptr, 0};
constexpr WindowRecord kOtherRecord = {60302, &PageStub<3>, 3, 60303, 0, nullptr, 0};
// Page number 2 is repeated in the PG_InitControlContext calls of the fixture and the tests; a
// context made with another number would not describe this page.
const WndInfoEntry kEditPage = {2, &kEditInfo, &kEditRecord};
const WndInfoEntry kOtherPage = {3, &kOtherInfo, &kOtherRecord};

// Run opens a modal sheet and hands control to a callback that types, broadcasts messages and
// reads values. Tests copy what they see into locals inside the callback and mostly check them
// after Run has returned, when the windows are gone but the sheet's records remain.
class EditBoxTest : public page_conflict_env::PageConflictEnv {
 protected:
  // Owned by the fixture: Run creates it and FreeSheet releases it, so Value, Text and SetCurrent
  // need a run to have started.
  SheetData* data = nullptr;
  // Both windows are set when the modal script starts and are of use only until the sheet closes.
  HWND sheetWindow = nullptr;
  HWND editPage = nullptr;

  void SetUp() override {
    // Assigned before the base SetUp so that the name is already in place when that runs.
    resourceFile = u"edittest.xrs";
    PageConflictEnv::SetUp();
    // The database path below lies on drive E, so the drive has to be mapped first.
    pt::MapDrive('E', KEST_EDIT_FIXTURES);
    UseDatabase(u"E:\\EDITBOX.DDD");
    state.hPrinter = hPrinter;
    state.dwPermission = 1;
    state.nSheetKind = PG_SHEET_DEVICE;
    state.nMeasureSystem = 0;
    SetText(kOverlay, u"C:\\forms\\first");  // a file box must not stay empty
    // NumbersAsATable leaves its last row's flags and 0 places in these globals. Without the
    // reset, a later test in the same process that types 9.9 or 4.2 would have it judged by the
    // wrong format.
    g_numberSpec.wFlags = PG_EDIT_NUMERIC | PG_EDIT_DECIMALS;
    g_numberFormat.wDecimals = 1;
    // Turns a failure reported by the simulated user interface into a failure of the running test;
    // TearDown takes the handler away again.
    pt::SetUiFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
  }

  void TearDown() override {
    FreeSheet();
    pt::SetUiFailureHandler(nullptr);
    // One test switches to code page 932, and the setting would otherwise reach the tests after
    // it.
    pt::SetAnsiCodePage(1252);
    PageConflictEnv::TearDown();
  }

  // Runs at the start of Run, in TearDown and between runs, so it must cope with a sheet that is
  // already gone. The slot table pointer is cleared by hand; the sheet data is passed by address.
  void FreeSheet() {
    if (state.pSlotTable != nullptr) PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
    if (data != nullptr) PG_FreeSheetData(&data);
    PG_FreePageTitles(&state);
  }

  // A sheet of the edit page and an empty second page over the test's
  // settings; `act` plays the user on the edit page and must close the sheet.
  // The sheet's records stay for the test to read until the next run.
  void Run(std::function<void(HWND page)> act) {
    FreeSheet();
    const WndInfoEntry* list[] = {&kEditPage, &kOtherPage};
    SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
    data = PG_CreateSheetData(nullptr, &state, &opened, nullptr);
    // A fatal assertion leaves only this function, and the calling test goes on. That is why tests
    // check the size of a collected vector before they index it.
    ASSERT_NE(data, nullptr);
    state.pSlotTable = PG_CreateSlotTable(list, 2);
    ASSERT_NE(state.pSlotTable, nullptr);
    INT count = 0;
    PROPSHEETPAGEW* pages = PG_BuildPropSheetPages(list, &state, 2, &count);
    ASSERT_NE(pages, nullptr);
    for (INT i = 0; i < count; ++i) {
      pages[i].hInstance = UTIL_ResourceModule();
      // Windows hands this value to the page's dialog procedure when the page is created, which is
      // how the page finds the sheet data.
      pages[i].lParam = reinterpret_cast<LPARAM>(data);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof(header);
    // PSH_PROPSHEETPAGE makes the sheet read the ppsp array instead of page handles;
    // PSH_NOAPPLYNOW removes the Apply button.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hInstance = UTIL_ResourceModule();
    header.pszCaption = W(u"Edit Box Printer");
    header.nPages = static_cast<UINT>(count);
    header.ppsp = pages;
    // The script must be queued before PropertySheetW, which does not return while the sheet is
    // open. The window handles are stored before act runs because Box and the other helpers depend
    // on them.
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND s) {
                                      sheetWindow = s;
                                      editPage = pt::ReadPropertySheet(s)->pages[0].window;
                                      act(editPage);
                                      // Closes a sheet that act left open; without it the modal
                                      // call below would not end.
                                      if (IsWindow(s)) pt::ClickSheetButton(s, pt::SheetButton::kCancel);
                                    }});
    PropertySheetW(&header);
    // The page array has to outlive the modal call, so it is released here.
    GlobalFree(pages);
    // A script still pending means that the sheet never opened and act never ran.
    EXPECT_EQ(pt::PendingModals(), 0u);
  }

  HWND Box(INT nId) const { return GetDlgItem(editPage, nId); }
  WText Shown(INT nId) const { return pt::WindowText(Box(nId)); }

  // What a person does: selects the box's text, types over it and leaves
  // the box for another one.
  void TypeOver(INT nId, const char16_t* text, INT nLeaveFor = kMarginBox) {
    ASSERT_TRUE(pt::FocusControl(Box(nId)));
    // Start 0 with end -1 selects the whole text, so the typed characters replace it.
    SendMessageW(Box(nId), EM_SETSEL, 0, -1);
    ASSERT_TRUE(pt::TypeText(Box(nId), W(text)));
    // With nLeaveFor 0 the focus stays and the text remains typed but not left, which the tests of
    // page change and validation need.
    if (nLeaveFor != 0) {
      // A box cannot be left for itself: typing in the margin box, which is the default target,
      // moves the focus to the shift box. The messages are then pumped so that posted work is done
      // before the caller looks.
      ASSERT_TRUE(pt::FocusControl(Box(nLeaveFor == nId ? kShiftBox : nLeaveFor)));
      pt::PumpMessages();
    }
  }

  // Writes a value behind the page's back and lets the items read it again.
  void SetCurrent(WORD wId, WORD wType, INT nValue) {
    // Changes the setting and the loaded bindings but not what the box shows; callers send
    // PG_MSG_RESET afterwards for that.
    ASSERT_EQ(DMAC_SetValue(wId, data->current.pSettings, data->current.pPrinterSettings, wType,
                            ITEM_ValueSize(&nValue, wType, -1), &nValue),
              DMA_OK);
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, editPage, sheetWindow, 2, PG_MSG_RESET, PG_TYPE_PAGE));
    // Reloads the bindings of the whole page, not just of wId. Tests use this to bring in a text
    // written by SetCurrentText, by setting the number as well.
    ASSERT_TRUE(PG_LoadBindingValues(&context, kItems, kItemCount));
  }

  // The sheet's working settings, through the data manager.
  ULONG_PTR Current(WORD wId, WORD* pwType) {
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, data->current.pSettings, data->current.pPrinterSettings, pwType, &size, &value),
              DMA_OK);
    return value;
  }
  INT Value(WORD wId) {
    WORD type = 0;
    const ULONG_PTR value = Current(wId, &type);
    // The raw value is read by the type the data manager reported, so the same helper serves word
    // and long settings.
    return ITEM_ValueAsInt(&value, type);
  }
  WText Text(WORD wId) {
    WORD type = 0;
    const ULONG_PTR value = Current(wId, &type);
    // For a text setting the value is a pointer; it is copied into a string at once, and a null
    // pointer becomes an empty string.
    return value != 0 ? WText(reinterpret_cast<LPCWSTR>(value)) : WText();
  }
  // The size is in bytes with the terminator included, and the data manager receives the address
  // of the pointer. The bindings are not reloaded here, so the page keeps its old text until
  // SetCurrent runs for some setting.
  void SetCurrentText(WORD wId, LPCWSTR pszText) {
    ASSERT_EQ(DMAC_SetValue(wId, data->current.pSettings, data->current.pPrinterSettings, DMA_TYPE_TEXT,
                            (lstrlenW(pszText) + 1) * static_cast<INT>(sizeof(WCHAR)), &pszText),
              DMA_OK);
  }

  // A message to every item of the edit page, as the engine sends it.
  INT_PTR Broadcast(UINT uMessage, INT nAction = 0) {
    ControlContext context{};
    EXPECT_TRUE(PG_InitControlContext(&context, editPage, sheetWindow, 2, uMessage, PG_TYPE_PAGE));
    context.nAction = nAction;
    const INT_PTR answer = PG_CallItemHandlers(&context, uMessage, 0, 0, kItems, kItemCount, 0);
    // A buffer left in the context after the handlers have run belongs to this caller.
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
    return answer;
  }

  WText Scrambled(LPCWSTR pszText) {
    LPWSTR out = nullptr;
    // Expected texts come from the codec itself, so the tests hold no scrambled literals.
    EXPECT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_ENCODE, pszText, &out));
    return page_conflict_env::TakeText(out);
  }

  // Has to be called before Run, since the box appears while the sheet is open.
  void ExpectWarning(const char16_t* textContains) { Expect(IDOK, page_conflict_env::kWarningBox, textContains); }
};

struct NumberCase {
  const char16_t* typed;
  WORD flags;
  WORD decimals;
  INT stored;              // 7 when refused
  const char16_t* shown;  // in the box once it was left
};

TEST_F(EditBoxTest, NumbersAsATable) {
  constexpr WORD kDecimal = PG_EDIT_NUMERIC | PG_EDIT_DECIMALS;
  // With one place, 12.55 is refused, but PG_EDIT_EMPTY_OK drops the extra digit and stores 125.
  // Half steps round down: 3.7 gives 35 and 3.3 gives 30. The two long numbers scale to 4294967296
  // and -2147483649, both outside a 32-bit INT, and are refused.
  const NumberCase cases[] = {
      {u"12.5", kDecimal, 1, 125, u"12.5"},
      {u"12.55", kDecimal, 1, 7, u"0.7"},
      {u"12.55", kDecimal | PG_EDIT_EMPTY_OK, 1, 125, u"12.5"},
      {u"3.7", kDecimal | PG_EDIT_HALF_STEPS, 1, 35, u"3.5"},
      {u"3.3", kDecimal | PG_EDIT_HALF_STEPS, 1, 30, u"3.0"},
      {u"429496729.6", kDecimal, 1, 7, u"0.7"},  // 0 after a 32-bit wrap
      {u"-214748364.9", kDecimal | PG_EDIT_SIGNED, 1, 7, u"0.7"},
      {u"-5", PG_EDIT_NUMERIC | PG_EDIT_SIGNED, 0, -5, u"-5"},  // the sign stripped for the character check
      {u"-5", PG_EDIT_NUMERIC | 0x0020, 0, 7, u"7"},           // refused
      {u"-5", PG_EDIT_NUMERIC, 0, 7, u"7"},                    // no sign among the digits
      {u"12a", PG_EDIT_NUMERIC, 0, 7, u"7"},
  };
  Set(kNumber, 7);
  std::vector<INT> stored;
  std::vector<WText> shownAfter;
  Run([&](HWND) {
    for (const NumberCase& c : cases) {
      g_numberSpec.wFlags = c.flags;
      g_numberFormat.wDecimals = c.decimals;
      // Going back to 7 before each row makes a refusal visible: otherwise the value accepted in
      // the row before could pass for this row's result. The flags are set first because the reset
      // shows the value by them.
      SetCurrent(kNumber, DMA_TYPE_LONG, 7);
      Broadcast(PG_MSG_RESET);  // the box shows the value in this case's format
      TypeOver(kNumberBox, c.typed);
      stored.push_back(Value(kNumber));
      shownAfter.push_back(Shown(kNumberBox));
    }
  });
  // If the sheet failed to open, the vector is empty and the loop below would compare nothing, so
  // the count is checked first.
  ASSERT_EQ(stored.size(), std::size(cases));
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const NumberCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << " flags " << c.flags);
    EXPECT_EQ(stored[i], c.stored);
    EXPECT_EQ(shownAfter[i], WText(W(c.shown)));
  }
  EXPECT_TRUE(pt::ShownMessageBoxes().empty()) << "the number box has no range message of its own";
}


// ---- units -----------------------------------------------------------------------------

struct ShownLengths {
  WText shift, width, margin, top;
};

TEST_F(EditBoxTest, UnitsSwitchPlacesAndConvertTheShownValues) {
  Set(kShift, 12);      // whole millimetres
  Set(kUserWidth, 2100);
  Set(kLeftMargin, 123);
  Set(kTopMargin, 0x00010064);  // a high half beside 10 mm
  std::vector<ShownLengths> shown;
  INT typedWidth = 0;
  INT typedShift = 0;
  Run([&](HWND) {
    // Takes one snapshot of the four length boxes; the calls below give rows 0 to 3 of the
    // expectations.
    auto read = [&] { shown.push_back({Shown(kShiftBox), Shown(kWidthBox), Shown(kMarginBox), Shown(kTopBox)}); };
    read();
    // The unit system alone does not redraw the boxes; the reset that follows makes them show
    // their values in the new unit.
    PG_SetUnitSystem(&state, PG_UNITS_INCH);
    Broadcast(PG_MSG_RESET);
    read();
    // Typed in inches, stored in tenths of a millimetre (the shift in millimetres).
    TypeOver(kWidthBox, u"8.5");
    typedWidth = Value(kUserWidth);
    TypeOver(kShiftBox, u"0.8");
    // The shift is a signed 16-bit setting, so the cast restores the sign of a value read as a
    // plain word.
    typedShift = static_cast<SHORT>(Value(kShift));
    SetCurrent(kShift, DMA_TYPE_WORD, 50);  // beyond the 1.9 inches an inch box can show
    Broadcast(PG_MSG_RESET);
    read();
    PG_SetUnitSystem(&state, PG_UNITS_MM);
    Broadcast(PG_MSG_RESET);
    read();
  });
  ASSERT_EQ(shown.size(), 4u);
  auto expect = [&](std::size_t i, const char16_t* shift, const char16_t* width, const char16_t* margin,
                    const char16_t* top) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].shift, WText(W(shift)));
    EXPECT_EQ(shown[i].width, WText(W(width)));
    EXPECT_EQ(shown[i].margin, WText(W(margin)));
    EXPECT_EQ(shown[i].top, WText(W(top)));
  };
  // The top margin is shown from its whole value: 0x00010064 is 65636 tenths of a millimetre,
  // hence 6563.6.
  expect(0, u"12", u"210.0", u"12.3", u"6563.6");
  // Inch values are rounded: 12 mm is 4.7 tenths, shown as 0.5, and 2100 tenths of a millimetre
  // are 826.8 hundredths, shown as 8.27. For the top margin the low half 100 becomes 39, and 65536
  // + 39 = 65575 gives 655.75.
  expect(1, u"0.5", u"8.27", u"0.48", u"655.75");  // the top margin's low half converted, its high half kept
  expect(2, u"1.9", u"8.50", u"0.48", u"655.75");
  // The stored 50 mm survived being shown as 1.9 inches: the limit applies to the display and is
  // not written back.
  expect(3, u"50", u"215.9", u"12.3", u"6563.6");
  // 8.5 inches are 850 hundredths, times 2.54 gives 2159 tenths of a millimetre. Below, 0.8 inches
  // are 20.32 mm, stored as 20.
  EXPECT_EQ(typedWidth, 2159);
  EXPECT_EQ(typedShift, 20);
}

// Direction 2 turns a stored value into the shown one, direction 1 a shown value into the stored
// one. The answer is 1 for a length setting and 0 for another, whose value comes back unchanged.
struct ConvertCase {
  WORD setting;
  INT units;
  INT direction;
  INT value;
  INT answer;
  INT out;
  WORD places;
  bool decimalFlag;
};

TEST_F(EditBoxTest, LengthConversionByKindOfSetting) {
  // In inches the settings 268, 269 and 324 use tenths and the margins and user sizes hundredths.
  // So 5 tenths are 12.7 mm, stored as 13, while -500 mm would be -197 tenths and is held at -19.
  const ConvertCase cases[] = {
      {268, PG_UNITS_MM, 2, 12, 1, 12, 0, false},
      {268, PG_UNITS_INCH, 2, 12, 1, 5, 1, true},
      {268, PG_UNITS_INCH, 2, -500, 1, -19, 1, true},  // kept within -1.9 .. 1.9 inches
      {324, PG_UNITS_INCH, 2, 500, 1, 19, 1, true},
      {269, PG_UNITS_INCH, 1, 5, 1, 13, 1, true},
      {460, PG_UNITS_INCH, 2, 0x00010064, 1, 25841, 2, true},           // the whole 32-bit value
      {1825, PG_UNITS_INCH, 2, 0x00010064, 1, 0x00010027, 2, true},    // the low 16 bits
      {1864, PG_UNITS_INCH, 1, 850, 1, 2159, 2, true},
      {1863, PG_UNITS_MM, 2, 2100, 1, 2100, 1, true},
      {263, PG_UNITS_INCH, 2, 100, 0, 100, 7, false},  // no length: kept, EditSpec untouched
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << " units " << c.units << " direction " << c.direction);
    state.nUnitSystem = static_cast<SHORT>(c.units);
    // 7 places is a marker that no conversion produces, so finding it afterwards proves that the
    // format was left alone.
    NumberFormat format{7, 0};
    EditSpec spec{kLength, 8, nullptr, &format, 0, nullptr};
    INT out = -1;
    EXPECT_EQ(CTL_ConvertEditUnits(page, c.direction, c.setting, DMA_TYPE_LONG, c.value, &out, &spec), c.answer);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(format.wDecimals, c.places);
    EXPECT_EQ((spec.wFlags & PG_EDIT_DECIMALS) != 0, c.decimalFlag);
  }
}

TEST_F(EditBoxTest, AScaledValueIsShownAndTypedInItsShownForm) {
  Set(kAngle, 450);
  WText shown;
  INT typed = 0;
  Run([&](HWND) {
    shown = Shown(kAngleBox);
    TypeOver(kAngleBox, u"90");
    typed = Value(kAngle);
  });
  EXPECT_EQ(shown, WText(W(u"45")));
  EXPECT_EQ(typed, 900);
}

// ---- texts ------------------------------------------------------------------------------

TEST_F(EditBoxTest, AScrambledTextIsStoredScrambledAndShownClear) {
  WText stored;
  WText shownAfterTyping;
  WText shownFromStore;
  Run([&](HWND) {
    TypeOver(kSecretBox, u"Hello");
    stored = Text(kSecret);
    shownAfterTyping = Shown(kSecretBox);
    // The store receives the scrambled form, as the box itself would write it; showing it has to
    // undo the scrambling.
    SetCurrentText(kSecret, Scrambled(W(u"Other")).c_str());
    SetCurrent(kNumber, DMA_TYPE_LONG, 0);  // reloads the bindings
    Broadcast(PG_MSG_RESET);
    shownFromStore = Shown(kSecretBox);
  });
  EXPECT_EQ(stored, Scrambled(W(u"Hello")));
  // The check above would also pass if the codec returned its input unchanged, so the stored text
  // must differ from the clear one too.
  EXPECT_NE(stored, WText(W(u"Hello")));
  EXPECT_EQ(shownAfterTyping, WText(W(u"Hello")));
  EXPECT_EQ(shownFromStore, WText(W(u"Other")));
}

TEST_F(EditBoxTest, ADoubleByteTextOfTheBoxsLengthKeepsItsWholeScrambledForm) {
  // The code page has to be in place before the text is encoded and the sheet opened, since the
  // scrambled length follows from the byte count.
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  const WText wide(20, static_cast<WCHAR>(0x3042));  // 20 characters, 40 bytes in code page 932
  const WText scrambled = Scrambled(wide.c_str());
  // Room for a single-byte text of 20 characters would not hold it.
  ASSERT_GT(static_cast<INT>(scrambled.size()) + 1, UTIL_Base64Size(20));
  SetText(kSecret, reinterpret_cast<const char16_t*>(scrambled.c_str()));
  WText shown;
  WText kept;
  INT_PTR validated = -1;
  Run([&](HWND) {
    shown = Shown(kSecretBox);
    const EditTextState* text = CTL_FindEditTextState(editPage, kSecretBox);
    // Inside the callback a failed assertion leaves just the callback; Run then cancels the sheet
    // itself.
    ASSERT_NE(text, nullptr);
    // Copied at once because the text state is released with the page.
    kept = WText(text->pszStored);
    // Left without the checks, then validated with them: nothing changes.
    ASSERT_TRUE(pt::FocusControl(Box(kSecretBox)));
    ASSERT_TRUE(pt::FocusControl(Box(kMarginBox)));
    validated = Broadcast(PG_MSG_VALIDATE);
  });
  EXPECT_EQ(shown, wide);
  EXPECT_EQ(kept, scrambled);
  EXPECT_EQ(validated, 0);
  EXPECT_EQ(Text(kSecret), scrambled);
}

TEST_F(EditBoxTest, ATextPastItsRangeIsTakenBackAtOnceWithTheCaretAtTheMaximum) {
  DWORD caret = 0;
  WText stored;
  WText shown;
  Run([&](HWND) {
    // Twelve letters against a range of ten. The focus stays in the box, so the text is taken back
    // by the typing itself and not by a commit on leaving.
    TypeOver(kNoteBox, u"abcdefghijkl", 0);
    SendMessageW(Box(kNoteBox), EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    stored = Text(kNote);
    shown = Shown(kNoteBox);
  });
  EXPECT_EQ(shown, WText(W(u"abcdefghij")));
  EXPECT_EQ(stored, WText(W(u"abcdefghij")));
  EXPECT_EQ(caret, 10u);
}

TEST_F(EditBoxTest, ShowingAValueWritesNothing) {
  // Longer than the note's range allows a typed text: typing would take it
  // back, showing must not.
  const char16_t* kLong = u"ABCDEFGHIJKLMNO";
  WText shown;
  WText stored;
  Run([&](HWND) {
    TypeOver(kNoteBox, u"abc");
    SetCurrentText(kNote, W(kLong));
    // The number is of no interest here: setting it reloads the page's bindings, the note's new
    // text among them.
    SetCurrent(kNumber, DMA_TYPE_LONG, 0);
    Broadcast(PG_MSG_RESET);
    shown = Shown(kNoteBox);
    stored = Text(kNote);
  });
  EXPECT_EQ(shown, WText(W(kLong)));
  EXPECT_EQ(stored, WText(W(kLong)));
}

// ---- commit points -------------------------------------------------------------------------

TEST_F(EditBoxTest, LeavingABoxChecksItsTextAndTakesABadOneBack) {
  SetText(kNote, u"start");
  WText stored;
  WText shown;
  bool backInTheBox = false;
  ExpectWarning(u"Short note must have 0 to 10 single-byte characters.");
  Run([&](HWND) {
    TypeOver(kNoteBox, u"ab\"c");  // '"' is forbidden
    stored = Text(kNote);
    shown = Shown(kNoteBox);
    // TypeOver had moved the focus to the margin box, so finding it here means that the refusal
    // brought it back.
    backInTheBox = GetFocus() == Box(kNoteBox);
  });
  EXPECT_EQ(stored, WText(W(u"start")));
  EXPECT_EQ(shown, WText(W(u"start")));
  EXPECT_TRUE(backInTheBox) << "the focus went back to the box";
}

TEST_F(EditBoxTest, LeavingThePageCommitsAndARefusalKeepsThePage) {
  Set(kNumber, 7);
  INT keptPage = -1;
  INT afterRefusal = 0;
  WText shownAfterRefusal;
  INT movedPage = -1;
  INT afterGood = 0;
  Run([&](HWND) {
    // Typed, not left: the page's deactivation commits it.
    TypeOver(kNumberBox, u"x1", 0);
    // A refused commit stops the page change, so the sheet stays on page 0 with the old 7 shown as
    // 0.7. The good text 4.2 is then stored as 42 and the tab changes.
    pt::ClickSheetTab(sheetWindow, 1);
    keptPage = pt::ReadPropertySheet(sheetWindow)->currentPage;
    afterRefusal = Value(kNumber);
    shownAfterRefusal = Shown(kNumberBox);
    TypeOver(kNumberBox, u"4.2", 0);
    pt::ClickSheetTab(sheetWindow, 1);
    movedPage = pt::ReadPropertySheet(sheetWindow)->currentPage;
    afterGood = Value(kNumber);
  });
  EXPECT_EQ(keptPage, 0);
  EXPECT_EQ(afterRefusal, 7);
  EXPECT_EQ(shownAfterRefusal, WText(W(u"0.7")));
  EXPECT_EQ(movedPage, 1);
  EXPECT_EQ(afterGood, 42);
}

TEST_F(EditBoxTest, TheValidationCommitsButNotWhileCancelRunsNorAtReset) {
  Set(kNumber, 7);
  INT_PTR whileCancelling = -1;
  INT afterCancelling = 0;
  INT atReset = -1;
  INT afterReset = 0;
  INT_PTR good = -1;
  INT afterGood = 0;
  INT_PTR bad = -1;
  INT afterBad = 0;
  Run([&](HWND) {
    // The text stays pending through the next two steps: neither the cancelling validation nor the
    // reset notification may store it.
    TypeOver(kNumberBox, u"9.9", 0);
    whileCancelling = Broadcast(PG_MSG_VALIDATE, PG_ACTION_CANCEL);
    afterCancelling = Value(kNumber);
    ControlContext context{};
    PG_InitControlContext(&context, editPage, sheetWindow, 2, WM_NOTIFY, PG_TYPE_PAGE);
    // Calls the commit routine directly, as if the sheet had sent PSN_RESET; item 4 is the number
    // box, matching g_numberSpec.
    atReset = CTL_CommitEditOnNotify(&context, static_cast<UINT>(PSN_RESET), &kItems[4], &g_numberSpec,
                                     PG_EDIT_CHECK_KILLACTIVE);
    afterReset = Value(kNumber);
    // The same pending 9.9 is committed now, which shows that the two steps before left the typed
    // text in the box.
    good = Broadcast(PG_MSG_VALIDATE);
    afterGood = Value(kNumber);
    // Two places where the format allows one: the validation answers 1 and the stored 99 stays.
    TypeOver(kNumberBox, u"9.99", 0);
    bad = Broadcast(PG_MSG_VALIDATE);
    afterBad = Value(kNumber);
  });
  EXPECT_EQ(whileCancelling, 0);
  EXPECT_EQ(afterCancelling, 7);
  EXPECT_EQ(atReset, 0);
  EXPECT_EQ(afterReset, 7);
  EXPECT_EQ(good, 0);
  EXPECT_EQ(afterGood, 99);
  EXPECT_EQ(bad, 1) << "a refusal answers 1";
  EXPECT_EQ(afterBad, 99);
}

TEST_F(EditBoxTest, AnUnreadableNumberMeetsTheEngineRangeMessageOrIsRefusedByTheBox) {
  Set(kUserWidth, 2100);
  Set(kNumber, 7);
  INT width = 0;
  INT number = 0;
  WText widthShown;
  // The user width has a range rule: the engine speaks of the range.
  Expect(IDOK, page_conflict_env::kWarningBox);
  Run([&](HWND) {
    TypeOver(kWidthBox, u"wide");
    width = Value(kUserWidth);
    widthShown = Shown(kWidthBox);
    // The number has none: the box refuses it itself, silently.
    TypeOver(kNumberBox, u"many");
    number = Value(kNumber);
  });
  EXPECT_EQ(width, 2100);
  EXPECT_EQ(widthShown, WText(W(u"210.0")));
  EXPECT_EQ(number, 7);
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u);
}

struct MessageCase {
  INT id;
  INT item;  // index into kItems
  const char16_t* text;
};

TEST_F(EditBoxTest, RangeMessagesByTheirArgumentsShownOnceAtATime) {
  // The messages take their arguments from the item's setting, so 738 reads 0 to 10 for the note
  // and 1 to 128 for the file. Message 425 also halves the limit for double-byte text, 10 to 5.
  const MessageCase cases[] = {
      {425, 5, u"Short note must have 0 to 10 characters: at most 10 single-byte or 5 double-byte characters."},
      {445, 5, u"Short note must be a number from 0 to 10."},
      {447, 5, u"Short note must have 0 to 10 single-byte characters."},
      {743, 5, u"Short note must have 0 to 10 digits."},
      {737, 5, u"Short note may have at most 10 characters."},
      {738, 5, u"Short note must have 0 to 10 characters, letters and digits only."},
      {738, 7, u"Overlay file must have 1 to 128 characters, letters and digits only."},  // 5147 needs one
  };
  std::vector<BOOL> answers;
  std::vector<BOOL> whileShown;
  std::vector<INT> inMessage;
  Run([&](HWND) {
    ControlContext context{};
    PG_InitControlContext(&context, editPage, sheetWindow, 2, WM_COMMAND, PG_TYPE_PAGE);
    for (const MessageCase& c : cases) {
      const CtrlInfo& item = kItems[c.item];
      const EditSpec* spec = static_cast<const EditKindData*>(item.pKindData)->pSpec;
      // The spec holds its rules as const, but they refer to g_noteRules and g_fileRules, which
      // are not const objects, so writing through the cast is defined.
      const_cast<TextRules*>(spec->pRules)->nMessageId = c.id;
      pt::ExpectedMessageBox box;
      box.style = page_conflict_env::kWarningBox;
      box.caption = WText(W(u"Printer Settings"));
      box.textContains = WText(W(c.text));
      // The callback runs while the message box is up. A second request made then must answer
      // FALSE, since fInMessage is already 1 for that box.
      pt::ExpectMessageBox(box, [&] {
        inMessage.push_back(CTL_FindEditTextState(editPage, item.nControlId)->fInMessage);
        whileShown.push_back(CTL_ShowEditRangeMessage(editPage, &context, &item, item.nControlId, spec));
      });
      answers.push_back(CTL_ShowEditRangeMessage(editPage, &context, &item, item.nControlId, spec));
    }
    g_noteRules.nMessageId = PG_NONE;
    answers.push_back(CTL_ShowEditRangeMessage(editPage, &context, &kItems[5], kNoteBox, &kNoteSpec));
  });
  // SetUp does not restore these ids, and other tests expect the messages they select, so they are
  // put back here.
  g_noteRules.nMessageId = 447;
  g_fileRules.nMessageId = 738;
  std::vector<BOOL> expected(std::size(cases), TRUE);
  expected.push_back(FALSE);  // a box without a message shows none
  EXPECT_EQ(answers, expected);
  EXPECT_EQ(whileShown, std::vector<BOOL>(std::size(cases), FALSE));
  EXPECT_EQ(inMessage, std::vector<INT>(std::size(cases), 1));
}

TEST_F(EditBoxTest, TheFileNameBoxRefusesANameOfMoreThanEightCharacters) {
  SetText(kOverlay, u"C:\\forms\\first");
  std::vector<WText> stored;
  // Three refusals are expected for four entries: a nine-letter name with a folder, one without,
  // and a path ending in a backslash with no name at all.
  Expect(IDOK, page_conflict_env::kWarningBox, u"The file name may have at most 8 characters.");
  Expect(IDOK, page_conflict_env::kWarningBox, u"The file name may have at most 8 characters.");
  Expect(IDOK, page_conflict_env::kWarningBox, u"The file name may have at most 8 characters.");
  Run([&](HWND) {
    // The last name has exactly eight characters and is accepted. The refused ones before it leave
    // the stored path as it was, which is why the first three results are equal.
    for (const char16_t* typed : {u"C:\\forms\\ABCDEFGHI", u"NINECHARS", u"C:\\forms\\", u"C:\\forms\\ABCDEFGH"}) {
      TypeOver(kFileBox, typed);
      stored.push_back(Text(kOverlay));
    }
  });
  const WText first(W(u"C:\\forms\\first"));
  EXPECT_EQ(stored, (std::vector<WText>{first, first, first, WText(W(u"C:\\forms\\ABCDEFGH"))}));
}

TEST_F(EditBoxTest, TheTextStatesGoWithThePageAndLeaveNothingBehind) {
  auto play = [&](HWND) {
    TypeOver(kNoteBox, u"Draft");
    TypeOver(kSecretBox, u"Hello");
    TypeOver(kNumberBox, u"2.5");
    pt::ClickSheetTab(sheetWindow, 1);  // the edit page's states are released on leaving
    pt::ClickSheetTab(sheetWindow, 0);
  };
  Run(play);  // the model reads what it keeps on the first run
  FreeSheet();
  // Counted after a full run has been freed, so blocks that are allocated once and kept do not
  // look like leaks of the second run.
  const std::size_t before = pt::LiveHeapBlockCount();
  bool releasedOnLeaving = false;
  Run([&](HWND page) {
    TypeOver(kNoteBox, u"Draft");
    pt::ClickSheetTab(sheetWindow, 1);
    // Looked up while the second page is active: the edit page's window still exists, but its text
    // state must already be gone.
    releasedOnLeaving = CTL_FindEditTextState(page, kNoteBox) == nullptr;
    pt::ClickSheetTab(sheetWindow, 0);
    TypeOver(kSecretBox, u"Hello");
    TypeOver(kNumberBox, u"2.5");
  });
  // Run leaves its sheet allocated for the test to read, so it has to be freed before the blocks
  // are compared.
  FreeSheet();
  EXPECT_TRUE(releasedOnLeaving);
  EXPECT_EQ(pt::LiveHeapBlockCount(), before);
}

// ---- states and the picture ------------------------------------------------------------------

struct StateCase {
  WORD code;
  bool readOnly;
  bool enabled;
  bool visible;
};

TEST_F(EditBoxTest, StateCodesShowOnTheBox) {
  // The rows share one box, so each state must also undo the one before: read-only after hidden
  // has to show and enable the box again. A hidden box is disabled as well, while
  // PG_STATE_DISABLED_SHOWN leaves it enabled and visible.
  const StateCase cases[] = {
      {PG_STATE_NORMAL, false, true, true},   {PG_STATE_DISABLED, false, false, true},
      {PG_STATE_HIDDEN, false, false, false}, {PG_STATE_READ_ONLY, true, true, true},
      {PG_STATE_DISABLED_SHOWN, false, true, true},
  };
  std::vector<StateCase> seen;
  // Starts at the failing value, so the test cannot pass if the callback stops early.
  bool hiddenWithoutPermission = true;
  Run([&](HWND) {
    for (const StateCase& c : cases) {
      // This records the state only; the reset broadcast applies it to the window.
      ASSERT_TRUE(PG_SetSettingState(editPage, kShift, c.code));
      Broadcast(PG_MSG_RESET);
      HWND box = Box(kShiftBox);
      seen.push_back({c.code, (GetWindowLongPtrW(box, GWL_STYLE) & ES_READONLY) != 0, IsWindowEnabled(box) != FALSE,
                      IsWindowVisible(box) != FALSE});
    }
    // Without permission the show leaves the control as it is.
    ASSERT_TRUE(PG_SetSettingState(editPage, kShift, PG_STATE_NORMAL));
    Broadcast(PG_MSG_RESET);
    // The box was made visible first, so a hide request that is ignored can be told from one that
    // is carried out.
    state.dwPermission = 0;
    ASSERT_TRUE(PG_SetSettingState(editPage, kShift, PG_STATE_HIDDEN));
    Broadcast(PG_MSG_RESET);
    hiddenWithoutPermission = IsWindowVisible(Box(kShiftBox)) == FALSE;
    state.dwPermission = 1;
  });
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(cases[i].code);
    EXPECT_EQ(seen[i].readOnly, cases[i].readOnly);
    EXPECT_EQ(seen[i].enabled, cases[i].enabled);
    EXPECT_EQ(seen[i].visible, cases[i].visible);
  }
  EXPECT_FALSE(hiddenWithoutPermission);
}

TEST_F(EditBoxTest, PicturesOfThePageInMillimetresAndInches) {
  Set(kShift, 12);
  Set(kUserWidth, 2100);
  Set(kLeftMargin, 123);
  Set(kTopMargin, 250);
  Set(kNumber, 125);
  SetText(kNote, u"Printed at home");
  SetText(kOverlay, u"C:\\forms\\letter");
  Run([&](HWND) {
    TypeOver(kSecretBox, u"Hello");
    // Typing replaces the stored 15-character note, which is longer than the range allows for
    // typed text, with one that fits.
    TypeOver(kNoteBox, u"Draft");
    ASSERT_TRUE(PG_SetSettingState(editPage, kLeftMargin, PG_STATE_READ_ONLY));
    ASSERT_TRUE(PG_SetSettingState(editPage, kTopMargin, PG_STATE_DISABLED));
    Broadcast(PG_MSG_RESET);
    // Lets pending painting finish before the window is captured.
    pt::PumpMessages();
    EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, std::string(KEST_UI_PICTURES) + "/page_engine_edit_boxes_mm.png"));
    // The same sheet is captured again in inches, so the two pictures differ in units and not in
    // the settings behind them.
    PG_SetUnitSystem(&state, PG_UNITS_INCH);
    Broadcast(PG_MSG_RESET);
    pt::PumpMessages();
    EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, std::string(KEST_UI_PICTURES) + "/page_engine_edit_boxes_inch.png"));
  });
}

}  // namespace edit_box_test
