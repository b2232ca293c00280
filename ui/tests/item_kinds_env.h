// What the item-kind tests share: the real data manager over the defaults of
// a fixture model (the default database with a toner saver, a font weight
// range, a margin, a watermark angle and a picture choice), a
// SheetState over it, and a property sheet of one page holding every item
// kind (template 60110 of the fixture resource file) played by the test.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_comctl.h>
#include <platform/testing_user.h>
#include <prsht.h>
#include <winspool.h>

#include <functional>
#include <string>
#include <vector>

#include "driver_env.h"
#include "item_table.h"
#include "item_values.h"
#include "model_db/model_queries.h"
#include "one_page_sheet.h"
#include "one_printer.h"
#include "page_engine/bars.h"
#include "page_engine/check_radio.h"
#include "page_engine/control_context.h"
#include "page_engine/choice_icon.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/page_lists.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_engine/statics.h"
#include "page_engine/unit_values.h"
#include "page_engine/window_catalogue.h"
#include "paper/paper_list.h"
#include "utilities.h"

namespace item_kinds_env {

using driver_env::W;
using driver_env::WText;
namespace pt = platform::testing;

// Controls of template 60110.
enum : INT {
  kTonerCheck = 3001,
  kRadioOff = 3003,
  kRadioLong = 3004,
  kRadioShort = 3005,
  kWeightBar = 3007,
  kAngleTrackbar = 3009,
  kStackEdit = 3011,
  kStackUpDown = 3012,
  kMarginEdit = 3014,
  kMarginUpDown = 3015,
  kSourceText = 3017,
  kNoteText = 3018,
  kDuplexStateText = 3019,
  kTonerDescription = 3020,
  kPictureIcon = 3021,
  kStapleNote = 3022,
  kPaperCombo = 3023,
  kSourceList = 3024,
  kPictureFrame = 3025,
  kWeightDescription = 3027,
  kSourceIcon = 3028,
};

// Settings the page shows.
enum : WORD {
  kStackSize = 360,
  kSource = 13,
  kDuplex = 16,
  kTonerSave = 264,
  kMargin = 460,
  kPicture = 272,
  kFontWeight = 307,
  kAngle = 311,
  kStaple = 320,
};
constexpr DWORD kStapleOff = 0;
constexpr DWORD kStapleTopLeft = 1;
constexpr WORD kPaperSize = 8;
constexpr DWORD kEnvelopeDl = 27;

constexpr INT kWindow = 2;
constexpr WORD kBoth = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;

// Inline: the one page table below points at them from every test file.
inline constexpr ItemSetting kTonerSetting[] = {{kTonerSave, kBoth}};
inline constexpr ItemSetting kDuplexSetting[] = {{kDuplex, kBoth}};
inline constexpr ItemSetting kWeightSetting[] = {{kFontWeight, kBoth}};
inline constexpr ItemSetting kAngleSetting[] = {{kAngle, kBoth}};
inline constexpr ItemSetting kStackSetting[] = {{kStackSize, kBoth}};
inline constexpr ItemSetting kMarginSetting[] = {{kMargin, kBoth}};
inline constexpr ItemSetting kSourceSetting[] = {{kSource, kBoth}};
inline constexpr ItemSetting kPictureSetting[] = {{kPicture, kBoth}};
inline constexpr ItemSetting kPaperSetting[] = {{kPaperSize, kBoth}};
inline constexpr ItemSetting kStapleSetting[] = {{kStaple, kBoth}};
// An item without a kind has no choices to check.
inline constexpr ItemSetting kSourceUnchecked[] = {{kSource, 0}};
// The description follows the check box: it may show either setting.
inline constexpr ItemSetting kDescribed[] = {{kDuplex, kBoth}, {kTonerSave, kBoth}};

// Inline, so that the page's items and every test file name the same records.
inline constexpr INT kRadioIds[] = {kRadioOff, kRadioLong, kRadioShort};
inline constexpr RadioGroupSpec kRadioSpec = {3, kRadioIds};
inline constexpr ScrollSpec kWeightSpec = {0, 5};
inline constexpr TrackbarSpec kAngleSpec = {90, 45, 1};
inline constexpr INT kUnscaled = 0;
inline constexpr StaticSpec kChoiceTextSpec = {PG_STATIC_CHOICE_TEXT, 0};
inline constexpr StaticSpec kNoteSpec = {PG_STATIC_STRING, 60111};
inline constexpr StaticSpec kStateOnlySpec = {PG_STATIC_STATE_ONLY, 0};
inline constexpr ChoiceDescriptionSpec kFollowToner = {kTonerCheck};
inline constexpr ChoiceDescriptionSpec kOwnDescription = {PG_NONE};
inline constexpr ChoiceIconSpec kIconSpec = {1, 1, 0};

// The stack size's commit check: runs `g_duringCheck` (what a check that
// shows its own box does to the focus) and answers g_checkAnswer.
inline std::function<void()> g_duringCheck;
inline INT g_checkAnswer = 1;
inline INT StackCommitCheck(ControlContext*, UINT, const CtrlInfo*, const EditSpec*, LPVOID, LPARAM) {
  if (g_duringCheck) g_duringCheck();
  return g_checkAnswer;
}

// The source icon's callback: records what it was asked and answers
// g_iconAnswer with icon g_iconId.
// A context of an open window as the dispatcher makes one, for calling a
// behaviour directly; its buffer is freed with it.
struct WindowContext {
  ControlContext context{};
  WindowContext(HWND window, INT nWindow, UINT uMessage = PG_MSG_REFRESH, INT nType = PG_TYPE_PAGE) {
    EXPECT_TRUE(PG_InitControlContext(&context, window, Owner(window, nType), nWindow, uMessage, nType));
  }
  ~WindowContext() {
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
  }
  WindowContext(const WindowContext&) = delete;
  WindowContext& operator=(const WindowContext&) = delete;
  // A page's owner is its sheet; a dialog's is the window it was opened for.
  static HWND Owner(HWND window, INT nType) {
    if (nType == PG_TYPE_PAGE) return GetParent(window);
    const SheetData* data = PG_GetDialogUserData(window);
    return data != nullptr ? data->hOwner : nullptr;
  }
  // The ids the behaviour asked to be refreshed.
  std::vector<WORD> Buffer() const {
    std::vector<WORD> ids;
    for (const WORD* p = context.pwBuffer; p != nullptr && *p != 0; ++p) ids.push_back(*p);
    return ids;
  }
};

struct IconQuestion {
  WORD wSettingId;
  INT nControlId;
};
inline std::vector<IconQuestion> g_iconQuestions;
inline INT g_iconAnswer = 1;
inline INT g_iconId = 0;
inline INT SourceIconId(ControlContext*, WORD wSettingId, INT nControlId, INT* pnIconId) {
  g_iconQuestions.push_back(IconQuestion{wSettingId, nControlId});
  *pnIconId = g_iconId;
  return g_iconAnswer;
}
// An item with its own handler and no kind: the icon item of the feature pages.
inline INT_PTR SourceIconHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID) {
  return CTL_SetItemIconFromCallback(pContext, uMessage, wParam, lParam, pItem, &SourceIconId);
}

// The edit boxes' records: the stack size a plain number; the margin a length shown
// in millimetres or inches (its places are rewritten with the unit).
inline NumberFormat g_stackFormat = {0, 0};
inline NumberFormat g_marginFormat = {0, 0};
inline const EditSpec kStackEditSpec = {PG_EDIT_NUMERIC, 3, nullptr, &g_stackFormat, PG_EDIT_CHECK_KILLFOCUS,
                                       &StackCommitCheck};
inline const EditSpec kMarginEditSpec = {PG_EDIT_NUMERIC | PG_EDIT_UNITS, 6, nullptr, &g_marginFormat,
                                        PG_EDIT_CHECK_KILLFOCUS, nullptr};
inline const EditKindData kStackEditData = {&kStackEditSpec};
inline const EditKindData kMarginEditData = {&kMarginEditSpec};

inline CtrlInfo Item(INT nControlId, const ItemSetting* pSettings, INT cSettings, SHORT nKind, LPCVOID pKindData) {
  return CtrlInfo{nControlId, cSettings, pSettings, nKind, nullptr, pKindData, PG_NONE, PG_NONE, nullptr};
}

// Every kind of the page, each bound to a setting of the model.
inline const CtrlInfo kPageItems[] = {
    Item(kTonerCheck, kTonerSetting, 1, PG_KIND_CHECK, nullptr),
    Item(kRadioOff, kDuplexSetting, 1, PG_KIND_RADIO, &kRadioSpec),
    Item(kRadioLong, kDuplexSetting, 1, PG_KIND_RADIO, &kRadioSpec),
    Item(kRadioShort, kDuplexSetting, 1, PG_KIND_RADIO, &kRadioSpec),
    Item(kWeightBar, kWeightSetting, 1, PG_KIND_SCROLL, &kWeightSpec),
    Item(kAngleTrackbar, kAngleSetting, 1, PG_KIND_TRACKBAR, &kAngleSpec),
    Item(kStackEdit, kStackSetting, 1, PG_KIND_EDIT, &kStackEditData),
    Item(kStackUpDown, kStackSetting, 1, PG_KIND_UPDOWN, &kUnscaled),
    Item(kMarginEdit, kMarginSetting, 1, PG_KIND_EDIT, &kMarginEditData),
    Item(kMarginUpDown, kMarginSetting, 1, PG_KIND_UPDOWN, &kUnscaled),
    Item(kSourceText, kSourceSetting, 1, PG_KIND_STATIC, &kChoiceTextSpec),
    Item(kNoteText, nullptr, 0, PG_KIND_STATIC, &kNoteSpec),
    Item(kDuplexStateText, kDuplexSetting, 1, PG_KIND_STATIC, &kStateOnlySpec),
    Item(kTonerDescription, kDescribed, 2, PG_KIND_DESCRIPTION, &kFollowToner),
    Item(kPictureIcon, kPictureSetting, 1, PG_KIND_ICON, &kIconSpec),
    Item(kStapleNote, kStapleSetting, 1, PG_KIND_STATE, nullptr),
    Item(kPaperCombo, kPaperSetting, 1, PG_KIND_COMBO, nullptr),
    Item(kSourceList, kSourceSetting, 1, PG_KIND_LIST, nullptr),
    Item(kPictureFrame, nullptr, 0, PG_KIND_PICTURE, nullptr),
    Item(kWeightDescription, kWeightSetting, 1, PG_KIND_DESCRIPTION, &kOwnDescription),
    CtrlInfo{kSourceIcon, 1, kSourceUnchecked, PG_KIND_NONE, &SourceIconHandler, nullptr, PG_NONE, PG_NONE, nullptr},
};
constexpr INT kPageItemCount = static_cast<INT>(sizeof(kPageItems) / sizeof(kPageItems[0]));

inline INT_PTR CALLBACK PageStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kWindow, PG_TYPE_PAGE, nullptr, 0);
}
inline const WndInfo kPageInfo = {kPageItems, static_cast<WORD>(kPageItemCount), 6510, nullptr, nullptr, 0};
inline const WindowRecord kPageRecord = {60110, &PageStub, kWindow, 60110, 0, nullptr, 0};
inline const WndInfoEntry kPageEntry = {kWindow, &kPageInfo, &kPageRecord};

inline std::string PicturePath(const char* name) {
  return std::string(KEST_UI_PICTURES) + "/" + name;
}

class ItemKindsEnv : public driver_env::DriverEnv {
 protected:
  HANDLE hPrinter = nullptr;
  ModelContext* model = nullptr;
  SheetState state{};
  SheetData* sheet = nullptr;
  // The page RunPage opens; a fixture with a page of its own sets it.
  const WndInfoEntry* pageEntry = &kPageEntry;
  // A page of the driver's own resource file keeps kestres.xrs in place of
  // the fixture templates.
  bool driverTemplates = false;
  // The fixture model the printer names; a fixture with a model of its own sets it.
  const char16_t* databasePath = u"F:\\ITEMKIND.DDD";

  void SetUp() override {
    if (resourceFile == u"kestres.xrs" && !driverTemplates) resourceFile = u"pagetest.xrs";
    DriverEnv::SetUp();
    BeforeResources();
    pt::MapDrive('F', KEST_ITEM_KIND_FIXTURES);
    pt::ResetRegistry();
    pt::ResetMessageBoxes();
    LoadDataManager();
    hPrinter = kest_test::OpenOnePrinter(W(u"ZQ Item Printer"), W(databasePath), {}, PRINTER_ALL_ACCESS);
    ASSERT_NE(hPrinter, nullptr);
    model = DDD_OpenModelContext(hPrinter);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(ITEM_BuildDefaults(model, settings.data(), printer.data(), W(u"ZQ Item Printer")), 0);
    ASSERT_NE(PAPER_BuildPaperList(hPrinter, model, printer.data()), 0);
    ASSERT_NE(UTIL_ResourceModule(), nullptr);
    state.hPrinter = hPrinter;
    state.pModelContext = model;
    state.dwPermission = 1;
    state.nSheetKind = PG_SHEET_DEVICE;
    ASSERT_TRUE(PG_LoadModelFeatures(&state, model->main));
  }

  // Runs before the resource file is first loaded: a fixture that names
  // its own registers it here.
  virtual void BeforeResources() {}

  void TearDown() override {
    g_duringCheck = nullptr;
    g_checkAnswer = 1;
    g_iconQuestions.clear();
    g_iconAnswer = 1;
    g_iconId = 0;
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "a scripted box was not shown";
    pt::ResetMessageBoxes();
    PG_FreePageTitles(&state);
    if (model != nullptr) DDD_CloseModelContext(model);
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    DriverEnv::TearDown();
  }

  // A setting of the open sheet's current settings, through the data manager.
  INT Current(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_NE(sheet, nullptr);
    if (sheet == nullptr) return 0;
    EXPECT_EQ(DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &value),
              DMA_OK)
        << wId;
    return ITEM_ValueAsInt(&value, type);
  }

  // Opens a sheet of the page over the test's settings; `act` gets the page
  // window and plays the user; the sheet is then cancelled (unless `act`
  // closed it). Everything the sheet made is freed afterwards.
  void RunPage(const std::function<void(HWND sheetWindow, HWND page)>& act,
               const WndInfoEntry* pEntry = nullptr) {
    one_page_sheet::Run(&state, &sheet, settings.data(), printer.data(), pEntry != nullptr ? pEntry : pageEntry,
                        W(u"ZQ Item Printer Properties"), act, {}, &sheetResult);
  }
  // What PropertySheetW answered for the last RunPage: 1 after OK, 0 after Cancel.
  INT_PTR sheetResult = -1;
};

}  // namespace item_kinds_env
