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

constexpr INT kShiftBox = 3002;
constexpr INT kWidthBox = 3004;
constexpr INT kMarginBox = 3006;
constexpr INT kTopBox = 3008;
constexpr INT kNumberBox = 3010;
constexpr INT kNoteBox = 3012;
constexpr INT kSecretBox = 3014;
constexpr INT kFileBox = 1539;

constexpr WORD kShift = 268;
constexpr WORD kUserWidth = 1863;
constexpr WORD kLeftMargin = 460;
constexpr WORD kTopMargin = 1825;
constexpr WORD kNumber = 1826;
constexpr WORD kNote = 1817;
constexpr WORD kSecret = 1816;
constexpr WORD kOverlay = 5147;

constexpr WORD kBoth = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kShiftSettings[] = {{kShift, kBoth}};
constexpr ItemSetting kWidthSettings[] = {{kUserWidth, kBoth}};
constexpr ItemSetting kMarginSettings[] = {{kLeftMargin, kBoth}};
constexpr ItemSetting kTopSettings[] = {{kTopMargin, kBoth}};
constexpr ItemSetting kNumberSettings[] = {{kNumber, kBoth}};
constexpr ItemSetting kNoteSettings[] = {{kNote, kBoth}};
constexpr ItemSetting kSecretSettings[] = {{kSecret, kBoth}};
constexpr ItemSetting kOverlaySettings[] = {{kOverlay, kBoth}};

constexpr BYTE kEveryCheck = PG_EDIT_CHECK_KILLACTIVE | PG_EDIT_CHECK_KILLFOCUS | PG_EDIT_CHECK_VALIDATE;
constexpr WORD kLength = PG_EDIT_NUMERIC | PG_EDIT_UNITS;

// Printable ASCII without '"' and '*'; double-byte characters of the lead
// bytes 0x81-0x9F and 0xE0-0xFC.
constexpr UINT kPrintable[] = {60310, 0};
constexpr UINT kNoQuotes[] = {60311, 0};
constexpr UINT kDoubleBytes[] = {9222, 0};

NumberFormat g_shiftFormat{0, 0};
NumberFormat g_widthFormat{0, 0};
NumberFormat g_marginFormat{0, 0};
NumberFormat g_topFormat{0, 0};
NumberFormat g_numberFormat{1, 0};
TextRules g_noteRules{kPrintable, nullptr, kNoQuotes, nullptr, 447};
TextRules g_secretRules{kPrintable, kDoubleBytes, nullptr, nullptr, 425};
TextRules g_fileRules{kPrintable, nullptr, nullptr, nullptr, 738};

const EditSpec kShiftSpec{kLength | PG_EDIT_SIGNED, 6, nullptr, &g_shiftFormat, kEveryCheck, nullptr};
const EditSpec kWidthSpec{kLength, 7, nullptr, &g_widthFormat, kEveryCheck, nullptr};
const EditSpec kMarginSpec{kLength, 7, nullptr, &g_marginFormat, kEveryCheck, nullptr};
const EditSpec kTopSpec{kLength, 9, nullptr, &g_topFormat, kEveryCheck, nullptr};
// The number box's flags and places change from case to case.
EditSpec g_numberSpec{PG_EDIT_NUMERIC | PG_EDIT_DECIMALS, 16, nullptr, &g_numberFormat, kEveryCheck, nullptr};
const EditSpec kNoteSpec{PG_EDIT_TEXT_STATE | PG_EDIT_EMPTY_OK, 20, &g_noteRules, nullptr, kEveryCheck, nullptr};
// Committed while typed; its focus loss commits without the checks.
const EditSpec kSecretSpec{PG_EDIT_TEXT_STATE | PG_EDIT_UNITS | PG_EDIT_SCRAMBLED, 20, &g_secretRules, nullptr,
                           PG_EDIT_CHECK_KILLACTIVE | PG_EDIT_CHECK_VALIDATE, nullptr};
const EditSpec kFileSpec{PG_EDIT_TEXT_STATE, 40, &g_fileRules, nullptr, kEveryCheck, nullptr};

const EditKindData kShiftData{&kShiftSpec};
const EditKindData kWidthData{&kWidthSpec};
const EditKindData kMarginData{&kMarginSpec};
const EditKindData kTopData{&kTopSpec};
const EditKindData kNumberData{&g_numberSpec};
const EditKindData kNoteData{&kNoteSpec};
const EditKindData kSecretData{&kSecretSpec};
const EditKindData kFileData{&kFileSpec};

constexpr CtrlInfo Edit(INT nControlId, const ItemSetting* pSettings, const EditKindData* pData, INT nLabel) {
  return CtrlInfo{nControlId, 1, pSettings, PG_KIND_EDIT, nullptr, pData, nLabel, PG_NONE, nullptr};
}

const CtrlInfo kItems[] = {
    Edit(kShiftBox, kShiftSettings, &kShiftData, 3001),    Edit(kWidthBox, kWidthSettings, &kWidthData, 3003),
    Edit(kMarginBox, kMarginSettings, &kMarginData, 3005), Edit(kTopBox, kTopSettings, &kTopData, 3007),
    Edit(kNumberBox, kNumberSettings, &kNumberData, 3009), Edit(kNoteBox, kNoteSettings, &kNoteData, 3011),
    Edit(kSecretBox, kSecretSettings, &kSecretData, 3013), Edit(kFileBox, kOverlaySettings, &kFileData, 3015),
};
constexpr INT kItemCount = static_cast<INT>(sizeof(kItems) / sizeof(kItems[0]));
const WndInfo kEditInfo = {kItems, kItemCount, 6600, nullptr, nullptr, 0};
const WndInfo kOtherInfo = {nullptr, 0, 6601, nullptr, nullptr, 0};

template <INT N>
INT_PTR CALLBACK PageStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, N, PG_TYPE_PAGE, nullptr, 0);
}
constexpr WindowRecord kEditRecord = {60300, &PageStub<2>, 2, 60301, 0, nullptr, 0};
constexpr WindowRecord kOtherRecord = {60302, &PageStub<3>, 3, 60303, 0, nullptr, 0};
const WndInfoEntry kEditPage = {2, &kEditInfo, &kEditRecord};
const WndInfoEntry kOtherPage = {3, &kOtherInfo, &kOtherRecord};

class EditBoxTest : public page_conflict_env::PageConflictEnv {
 protected:
  SheetData* data = nullptr;
  HWND sheetWindow = nullptr;
  HWND editPage = nullptr;

  void SetUp() override {
    resourceFile = u"edittest.xrs";
    PageConflictEnv::SetUp();
    pt::MapDrive('E', KEST_EDIT_FIXTURES);
    UseDatabase(u"E:\\EDITBOX.DDD");
    state.hPrinter = hPrinter;
    state.dwPermission = 1;
    state.nSheetKind = PG_SHEET_DEVICE;
    state.nMeasureSystem = 0;
    g_numberSpec.wFlags = PG_EDIT_NUMERIC | PG_EDIT_DECIMALS;
    g_numberFormat.wDecimals = 1;
    pt::SetUiFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
  }

  void TearDown() override {
    FreeSheet();
    pt::SetUiFailureHandler(nullptr);
    pt::SetAnsiCodePage(1252);
    PageConflictEnv::TearDown();
  }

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
    ASSERT_NE(data, nullptr);
    state.pSlotTable = PG_CreateSlotTable(list, 2);
    ASSERT_NE(state.pSlotTable, nullptr);
    INT count = 0;
    PROPSHEETPAGEW* pages = PG_BuildPropSheetPages(list, &state, 2, &count);
    ASSERT_NE(pages, nullptr);
    for (INT i = 0; i < count; ++i) {
      pages[i].hInstance = UTIL_ResourceModule();
      pages[i].lParam = reinterpret_cast<LPARAM>(data);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hInstance = UTIL_ResourceModule();
    header.pszCaption = W(u"Edit Box Printer");
    header.nPages = static_cast<UINT>(count);
    header.ppsp = pages;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND s) {
                                      sheetWindow = s;
                                      editPage = pt::ReadPropertySheet(s)->pages[0].window;
                                      act(editPage);
                                      if (IsWindow(s)) pt::ClickSheetButton(s, pt::SheetButton::kCancel);
                                    }});
    PropertySheetW(&header);
    GlobalFree(pages);
    EXPECT_EQ(pt::PendingModals(), 0u);
  }

  HWND Box(INT nId) const { return GetDlgItem(editPage, nId); }
  WText Shown(INT nId) const { return pt::WindowText(Box(nId)); }

  // What a person does: selects the box's text, types over it and leaves
  // the box for another one.
  void TypeOver(INT nId, const char16_t* text, INT nLeaveFor = kMarginBox) {
    ASSERT_TRUE(pt::FocusControl(Box(nId)));
    SendMessageW(Box(nId), EM_SETSEL, 0, -1);
    ASSERT_TRUE(pt::TypeText(Box(nId), W(text)));
    if (nLeaveFor != 0) {
      ASSERT_TRUE(pt::FocusControl(Box(nLeaveFor == nId ? kShiftBox : nLeaveFor)));
    }
  }

  // Writes a value behind the page's back and lets the items read it again.
  void SetCurrent(WORD wId, WORD wType, INT nValue) {
    ASSERT_EQ(DMAC_SetValue(wId, data->current.pSettings, data->current.pPrinterSettings, wType, 4, &nValue),
              DMA_OK);
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, editPage, sheetWindow, 2, PG_MSG_RESET, PG_TYPE_PAGE));
    ASSERT_TRUE(PG_LoadBindingValues(&context, kItems, kItemCount));
  }

  // The sheet's working settings, through the data manager.
  INT Value(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, data->current.pSettings, data->current.pPrinterSettings, &type, &size, &value),
              DMA_OK);
    return ITEM_ValueAsInt(&value, type);
  }
  WText Text(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, data->current.pSettings, data->current.pPrinterSettings, &type, &size, &value),
              DMA_OK);
    return value != 0 ? WText(reinterpret_cast<LPCWSTR>(value)) : WText();
  }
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
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
    return answer;
  }

  WText Scrambled(LPCWSTR pszText) {
    LPWSTR out = nullptr;
    EXPECT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_ENCODE, pszText, &out));
    return page_conflict_env::TakeText(out);
  }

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
      SetCurrent(kNumber, DMA_TYPE_LONG, 7);
      Broadcast(PG_MSG_RESET);  // the box shows the value in this case's format
      TypeOver(kNumberBox, c.typed);
      stored.push_back(Value(kNumber));
      shownAfter.push_back(Shown(kNumberBox));
    }
  });
  ASSERT_EQ(stored.size(), std::size(cases));
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const NumberCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << " flags " << c.flags);
    EXPECT_EQ(stored[i], c.stored);
    EXPECT_EQ(shownAfter[i], WText(W(c.shown)));
  }
  EXPECT_TRUE(pt::ShownMessageBoxes().empty()) << "the number box has no range message of its own";
}

}  // namespace edit_box_test
