// Push buttons on a fixture dialog played as a user plays it: OK and Cancel
// with what they leave in the settings, the button's state from the
// constraint engine, help, and documents opened with the shell.
#include <gtest/gtest.h>
#include <platform/testing_pixels.h>
#include <platform/testing_shell.h>

#include <filesystem>
#include <string>
#include <vector>

#include "item_kinds_env.h"
#include "page_engine/button_actions.h"
#include "page_engine/item_routing.h"

namespace button_actions_test {

using namespace item_kinds_env;

constexpr INT kButtonsWindow = 10;
constexpr UINT kButtonsTemplate = 60120;
enum : INT {
  kRefuser = 3030,
  kOpenSite = 3040,
  kSupport = 3041,
  kStapleButton = 3042,
  kBrowse = 3045,
};

// Settings the file dialogs write.
enum : WORD {
  kFormName = 338,
  kExportPath = 375,
  kFormPath = 1829,
  kRgbProfile = 1832,
};

// The stand-in check routine of the file dialogs: records the path and its
// offsets and answers g_checkAnswer.
struct CheckCall {
  WText path;
  INT nameOffset;
  INT extOffset;
};
inline std::vector<CheckCall> g_checks;
inline BOOL g_checkAnswer = TRUE;
BOOL StandInCheck(ControlContext*, LPCWSTR pszPath, INT nNameOffset, INT nExtOffset) {
  g_checks.push_back(CheckCall{pszPath, nNameOffset, nExtOffset});
  return g_checkAnswer;
}

// The five file buttons of the package with stand-in check routines.
constexpr FileDialogSpec kImportSpec = {4707, 4708, 1, 128, 128, 128, 4716, PG_NONE, 0, PG_NONE,
                                        PG_SHARED_FOLDER_ITEM, 4709, -1, 4711, &StandInCheck, 0, 0, 0, 0x0C,
                                        nullptr, nullptr};
constexpr FileDialogSpec kExportSpec = {4707, 4708, 1, 128, 128, 128, PG_NONE, PG_NONE, kExportPath, PG_NONE,
                                        PG_SHARED_FOLDER_ITEM, 4710, -1, 4711, nullptr, 0, 0, kExportPath, 0x0C,
                                        nullptr, nullptr};
constexpr FileDialogSpec kFormSpec = {449, 450, 1, 8, 127, 0, 448, PG_NONE, 0, PG_NONE, 0, 726, -1, 451,
                                      nullptr, kFormPath, kFormName, 0, 0x2C, nullptr, nullptr};
constexpr FileDialogSpec kRgbSpec = {467, 468, 1, 0, 0, 128, 380, 0, 0, 470, 0, 386, -1, 469,
                                     &StandInCheck, 0, 0, kRgbProfile, 0x10, nullptr, nullptr};
constexpr FileDialogSpec kCmykSpec = {467, 468, 1, 0, 0, 128, 380, 0, 0, 470, 0, 386, -1, 469,
                                      &StandInCheck, 0, 0, 1833, 0x10, nullptr, nullptr};
inline ButtonActionData g_browseAction = {PG_ACTION_OPEN_FILE, &kFormSpec};

// The refusing item: on 2526 names the toner setting for a refresh and keeps
// the dialog open while g_refuse is set.
inline bool g_refuse = false;
inline bool g_refuseLeave = false;  // the window refuses to be left
inline INT g_validations = 0;
inline INT g_actionSeen = -1;
INT_PTR RefuserHandler(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam, const CtrlInfo* pItem,
                       LPCVOID) {
  if (uMessage == WM_NOTIFY && lParam != 0 &&
      reinterpret_cast<const NMHDR*>(lParam)->code == static_cast<UINT>(PSN_KILLACTIVE))
    return g_refuseLeave ? 1 : 0;
  if (uMessage != PG_MSG_VALIDATE) return 0;
  ++g_validations;
  g_actionSeen = PG_GetContextAction(pContext);
  if (!g_refuse) return 0;
  const WORD ids[] = {kTonerSave};
  PG_AppendContextBuffer(pContext, ids, 1);
  PG_SetContextOutput(pContext, 1, PG_GetContextBuffer(pContext), pItem);
  return 1;
}

constexpr LaunchTextData kSiteText = {60120};
constexpr LaunchTextData kModelText = {PG_NONE};
constexpr LaunchTextData kNoText = {60199};  // no such string
constexpr ButtonActionData kOpenSiteAction = {PG_ACTION_OPEN_DOCUMENT, &kSiteText};
constexpr ButtonActionData kSupportAction = {PG_ACTION_OPEN_DOCUMENT, &kModelText};
constexpr ButtonActionData kNothingAction = {7, nullptr};

// The sub-dialog (window 11, named by the toner feature) and the two
// sub-pages (windows 38 and 39) the buttons open.
constexpr INT kDetailsWindow = 11;
constexpr INT kLayoutWindow = 38;
constexpr INT kFinishingWindow = 39;
enum : INT { kDetails = 3043, kMore = 3044 };
const CtrlInfo kTonerItems[] = {Item(kTonerCheck, kTonerSetting, 1, PG_KIND_CHECK, nullptr)};
INT_PTR CALLBACK DetailsStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kDetailsWindow, PG_TYPE_DIALOG, nullptr, 0);
}
INT_PTR CALLBACK LayoutStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kLayoutWindow, PG_TYPE_NESTED_PAGE, nullptr, 0);
}
INT_PTR CALLBACK FinishingStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kFinishingWindow, PG_TYPE_NESTED_PAGE, nullptr, 0);
}
const WndInfo kTonerInfo = {kTonerItems, 1, 6521, nullptr, nullptr, 0};
const WindowRecord kDetailsRecord = {60121, &DetailsStub, kDetailsWindow, PG_NONE, kTonerSave, nullptr, 0};
const WindowRecord kSheetRecords[] = {
    {60122, &LayoutStub, kLayoutWindow, PG_NONE, 0, nullptr, 0},
    {60123, &FinishingStub, kFinishingWindow, PG_NONE, 0, nullptr, 0},
};
const WndInfoEntry kDetailsEntry = {kDetailsWindow, &kTonerInfo, &kDetailsRecord};
const WndInfoEntry kLayoutEntry = {kLayoutWindow, &kTonerInfo, &kSheetRecords[0]};
const WndInfoEntry kFinishingEntry = {kFinishingWindow, &kTonerInfo, &kSheetRecords[1]};
constexpr SubDialogSpec kDetailsSpec = {&kDetailsRecord, 0, 0, PG_NONE, 0};
// Opens on the finishing page under the caption string.
inline SubDialogSpec g_sheetSpec = {kSheetRecords, 2, 60123, 60121, 0};
constexpr ButtonActionData kDetailsAction = {PG_ACTION_DIALOG, &kDetailsSpec};
constexpr ButtonActionData kMoreAction = {PG_ACTION_NESTED_SHEET, &g_sheetSpec};

// The staple button shows 2-sided printing but is not reset with the window.
constexpr BYTE kNotReset = 0x2;

// The inserter (a printer option of the fixture model): while it is
// installed, the fax resolution fine disables its settings (code 1), super
// fine hides them (code 6) and ultra fine stops with a warning (code 7).
constexpr WORD kInserter = 4124;
constexpr WORD kFaxResolution = 1803;
enum : INT { kInserterButton = 3046, kInserterDetails = 3047 };
constexpr DWORD kResolutionFree = 0;
constexpr DWORD kResolutionDisables = 1;
constexpr DWORD kResolutionHides = 2;
constexpr DWORD kResolutionStops = 3;
constexpr ItemSetting kInserterSetting[] = {{kInserter, kBoth}};
// The details open only after the inserter's setting passed its check.
constexpr SubDialogSpec kInserterDetailsSpec = {&kDetailsRecord, 1, kInserter, PG_NONE, 0};
constexpr ButtonActionData kInserterDetailsAction = {PG_ACTION_DIALOG, &kInserterDetailsSpec};

const CtrlInfo kButtonItems[] = {
    Item(kTonerCheck, kTonerSetting, 1, PG_KIND_CHECK, nullptr),
    CtrlInfo{kRefuser, 0, nullptr, PG_KIND_NONE, &RefuserHandler, nullptr, PG_NONE, PG_NONE, nullptr},
    Item(kOpenSite, nullptr, 0, PG_KIND_BUTTON, &kOpenSiteAction),
    Item(kSupport, nullptr, 0, PG_KIND_BUTTON, &kSupportAction),
    CtrlInfo{kStapleButton, 1, kDuplexSetting, PG_KIND_BUTTON, nullptr, &kNothingAction, PG_NONE, PG_NONE,
             &kNotReset},
    Item(kBrowse, nullptr, 0, PG_KIND_BUTTON, &g_browseAction),
    Item(kDetails, nullptr, 0, PG_KIND_BUTTON, &kDetailsAction),
    Item(kMore, nullptr, 0, PG_KIND_BUTTON, &kMoreAction),
    CtrlInfo{kInserterButton, 1, kInserterSetting, PG_KIND_BUTTON, nullptr, &kNothingAction, PG_NONE, PG_NONE,
             &kNotReset},
    Item(kInserterDetails, nullptr, 0, PG_KIND_BUTTON, &kInserterDetailsAction),
};

INT_PTR CALLBACK ButtonsStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kButtonsWindow, PG_TYPE_DIALOG, nullptr, 0);
}
const WndInfo kButtonsInfo = {kButtonItems, static_cast<WORD>(sizeof(kButtonItems) / sizeof(kButtonItems[0])),
                              6520, nullptr, nullptr, 0};
const WndInfoEntry kButtonsEntry = {kButtonsWindow, &kButtonsInfo, nullptr};

struct LiveCounts {
  std::size_t heap = pt::LiveHeapBlockCount();
  std::size_t windows = pt::LiveWindowCount();
  pt::ActivationContextCounts contexts = pt::ActivationContextStats();

  void ExpectBack() const {
    EXPECT_EQ(pt::LiveHeapBlockCount(), heap);
    EXPECT_EQ(pt::LiveWindowCount(), windows);
    const pt::ActivationContextCounts now = pt::ActivationContextStats();
    EXPECT_EQ(now.created - contexts.created, now.released - contexts.released);
    EXPECT_EQ(now.activations - contexts.activations, now.deactivations - contexts.deactivations);
  }
};

bool Enabled(HWND window, INT id) {
  return IsWindowEnabled(GetDlgItem(window, id)) != FALSE;
}
bool Visible(HWND window, INT id) {
  return IsWindowVisible(GetDlgItem(window, id)) != FALSE;
}

class ButtonActionsTest : public ItemKindsEnv {
 protected:
  SheetData* dialogData = nullptr;
  std::filesystem::path drive;  // drive T: of the file dialogs

  void SetUp() override {
    ItemKindsEnv::SetUp();
    // One folder per test and process: ctest runs the tests side by side,
    // and other build trees of the same machine run them too.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    drive = std::filesystem::path(::testing::TempDir()) /
            (std::string("button_actions_") + test->test_suite_name() + "_" + test->name() + "_" +
             std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(drive);
    std::filesystem::create_directories(drive / "forms");
    pt::MapDrive('T', drive.string());
  }

  void TearDown() override {
    std::filesystem::remove_all(drive);
    g_refuse = false;
    g_refuseLeave = false;
    g_sheetSpec = {kSheetRecords, 2, 60123, 60121, 0};
    g_validations = 0;
    g_actionSeen = -1;
    g_checks.clear();
    g_checkAnswer = TRUE;
    g_browseAction = {PG_ACTION_OPEN_FILE, &kFormSpec};
    pt::ResetLaunches();
    pt::ResetCommonDialogs();
    ItemKindsEnv::TearDown();
  }

  // Current value of a setting in the dialog's SheetData.
  INT DialogValue(WORD wId) {
    return DMAC_GetInt(dialogData->current.pSettings, dialogData->current.pPrinterSettings, wId, DMA_TYPE_SHORT);
  }

  // Writes a number into the dialog's current settings in the setting's type.
  void SetInDialog(WORD wId, DWORD dwValue) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    LPVOID current = dialogData->current.pSettings;
    LPVOID currentPrinter = dialogData->current.pPrinterSettings;
    ASSERT_EQ(DMAC_GetValue(wId, current, currentPrinter, &type, &size, &value), DMA_OK);
    value = dwValue;
    ASSERT_EQ(DMAC_SetValue(wId, current, currentPrinter, type, size, &value), DMA_OK);
  }

  // Writes a text setting of the test's settings (the dialog opens on them).
  void SetText(WORD wId, LPCWSTR pszText) {
    ASSERT_EQ(DMAC_SetValue(wId, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(pszText) + 1) * static_cast<INT>(sizeof(WCHAR)), &pszText),
              DMA_OK)
        << wId;
  }

  // A text setting of the dialog's current settings.
  WText DialogText(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, dialogData->current.pSettings, dialogData->current.pPrinterSettings, &type, &size,
                            &value),
              DMA_OK);
    return value != 0 ? WText(reinterpret_cast<LPCWSTR>(value)) : WText();
  }

  // Creates the folders of a T: path (everything up to its last backslash).
  void MakeFolderOf(const WText& path) {
    std::string linux = drive.string();
    const std::size_t last = path.rfind(u'\\');
    for (std::size_t i = 2; i < last; ++i) linux += path[i] == u'\\' ? '/' : static_cast<char>(path[i]);
    std::filesystem::create_directories(linux);
  }

  // Opens the file dialog of the record from the fixture dialog (window nWindow
  // of the context); the dialog's answer.
  // The dialog is then cancelled: a stored text is read into *pStored
  // (setting wStored) before.
  INT RunBrowse(const FileDialogSpec* pSpec, INT nAction = PG_ACTION_OPEN_FILE, INT nWindow = kButtonsWindow,
                WORD wStored = 0, WText* pStored = nullptr) {
    INT result = 0;
    RunDialog([&](HWND dialog) {
      ControlContext context{};
      ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, nWindow, WM_COMMAND, PG_TYPE_DIALOG));
      result = CTL_RunFileDialog(dialog, &context, &kButtonItems[5], nAction, pSpec);
      if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
      if (pStored != nullptr) *pStored = DialogText(wStored);
    });
    return result;
  }

  // Runs the fixture dialog over the test's settings; `act` plays the user.
  // The dialog is cancelled with its Cancel button when `act` left it open. Answers
  // the dialog's result; the SheetData stays for the test to read until the
  // next run.
  INT_PTR RunDialog(const std::function<void(HWND dialog)>& act) {
    FreeDialog();
    const WndInfoEntry* list[] = {&kButtonsEntry, &kDetailsEntry, &kLayoutEntry, &kFinishingEntry};
    state.pSlotTable = PG_CreateSlotTable(list, 4);
    EXPECT_NE(state.pSlotTable, nullptr);
    SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
    dialogData = PG_CreateSheetData(nullptr, &state, &opened, nullptr);
    EXPECT_NE(dialogData, nullptr);
    pt::ExpectModal(pt::ModalScript{kButtonsTemplate, std::nullopt, [&](HWND dialog) {
                                      act(dialog);
                                      if (IsWindow(dialog) && IsWindowVisible(dialog))
                                        pt::ClickDlgItem(dialog, PG_COMMON_CANCEL);
                                    }});
    const INT_PTR result = DialogBoxParamW(UTIL_ResourceModule(), MAKEINTRESOURCEW(kButtonsTemplate), nullptr,
                                           &ButtonsStub, reinterpret_cast<LPARAM>(dialogData));
    EXPECT_EQ(pt::PendingModals(), 0u);
    return result;
  }

  void FreeDialog() {
    if (dialogData != nullptr) PG_FreeSheetData(&dialogData);
    if (state.pSlotTable != nullptr) PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
  }

  ~ButtonActionsTest() override { FreeDialog(); }
};

// ---- OK and Cancel ------------------------------------------------------------------

TEST_F(ButtonActionsTest, OkWithARefusingItemKeepsTheDialogAndShowsTheSettingItNamed) {
  g_refuse = true;
  bool stillOpen = false;
  bool shownAfterRefusal = false;
  const INT_PTR result = RunDialog([&](HWND dialog) {
    // The setting changes behind the check box's back; the refusal's
    // refresh must show it.
    SetInDialog(kTonerSave, 1);
    EXPECT_FALSE(IsDlgButtonChecked(dialog, kTonerCheck));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_OK));
    stillOpen = IsWindowVisible(dialog) != FALSE;
    shownAfterRefusal = IsDlgButtonChecked(dialog, kTonerCheck) == BST_CHECKED;
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("buttons_dialog.png")));
    // Once the item accepts, OK closes with 1.
    g_refuse = false;
    ASSERT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_OK));
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(shownAfterRefusal);
  EXPECT_EQ(g_validations, 2);
  EXPECT_EQ(g_actionSeen, PG_ACTION_OK);  // the items know which action asks
  EXPECT_EQ(result, 1);
  // A dialog's settings are kept in its current set for the button that
  // opened it.
  EXPECT_EQ(DialogValue(kTonerSave), 1);
}

TEST_F(ButtonActionsTest, OkAppliesTheChangesAndCancelLeavesTheSettingsAsTheDialogOpened) {
  const std::vector<BYTE> opened(settings.begin(), settings.end());
  const std::vector<BYTE> openedPrinter(printer.begin(), printer.end());
  RunDialog([](HWND) {});  // the caches a first dialog fills stay for the process
  FreeDialog();
  const LiveCounts before;
  EXPECT_EQ(RunDialog([&](HWND dialog) {
              ASSERT_TRUE(pt::ClickDlgItem(dialog, kTonerCheck));
              ASSERT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_OK));
            }),
            1);
  EXPECT_EQ(DialogValue(kTonerSave), 1);
  FreeDialog();
  before.ExpectBack();

  for (INT cancelId : {static_cast<INT>(PG_COMMON_CANCEL), static_cast<INT>(IDCANCEL)}) {
    SCOPED_TRACE(cancelId);
    g_validations = 0;
    EXPECT_EQ(RunDialog([&](HWND dialog) {
                ASSERT_TRUE(pt::ClickDlgItem(dialog, kTonerCheck));
                if (cancelId == IDCANCEL) {
                  SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                } else {
                  ASSERT_TRUE(pt::ClickDlgItem(dialog, cancelId));
                }
              }),
              2);
    EXPECT_EQ(g_validations, 0);  // nothing is validated on the way out
    EXPECT_EQ(std::memcmp(dialogData->current.pSettings, opened.data(), opened.size()), 0);
    EXPECT_EQ(std::memcmp(dialogData->current.pPrinterSettings, openedPrinter.data(), openedPrinter.size()), 0);
    FreeDialog();
    before.ExpectBack();
  }
}

// ---- state, help and documents ------------------------------------------------------

TEST_F(ButtonActionsTest, AButtonFollowsItsSettingsStateByPermission) {
  // The check code of the button's setting and the sheet's permission, as
  // the dialog shows the button when it opens (the template shows every
  // button enabled).
  struct Case {
    const char* name;
    INT button;
    DWORD paper;  // the envelope makes 2-sided printing refused (code 15)
    DWORD duplex;
    DWORD inserter;
    DWORD resolution;
    DWORD permission;
    bool enabled;
    bool visible;
  };
  const Case cases[] = {
      {"code 0 with permission", kStapleButton, 1, 1, 0, kResolutionFree, 1, true, true},
      {"code 0 without permission", kStapleButton, 1, 1, 0, kResolutionFree, 0, true, true},
      {"code 15 with permission", kStapleButton, kEnvelopeDl, 2, 0, kResolutionFree, 1, false, true},
      {"code 15 without permission", kStapleButton, kEnvelopeDl, 2, 0, kResolutionFree, 0, false, true},
      {"code 0 of the inserter", kInserterButton, 1, 1, 1, kResolutionFree, 1, true, true},
      {"code 1 with permission", kInserterButton, 1, 1, 1, kResolutionDisables, 1, false, true},
      {"code 1 without permission", kInserterButton, 1, 1, 1, kResolutionDisables, 0, false, true},
      {"code 6 with permission", kInserterButton, 1, 1, 1, kResolutionHides, 1, false, false},
      {"code 6 without permission", kInserterButton, 1, 1, 1, kResolutionHides, 0, false, false},
      // Code 7 disables nothing with permission; without it the user cannot
      // act on the warning, so the button is shown disabled.
      {"code 7 with permission", kInserterButton, 1, 1, 1, kResolutionStops, 1, true, true},
      {"code 7 without permission", kInserterButton, 1, 1, 1, kResolutionStops, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(kPaperSize, c.paper);
    Set(kDuplex, c.duplex);
    Set(kInserter, c.inserter);
    Set(kFaxResolution, c.resolution);
    state.dwPermission = c.permission;
    bool enabled = false;
    bool visible = false;
    RunDialog([&](HWND dialog) {
      enabled = Enabled(dialog, c.button);
      visible = Visible(dialog, c.button);
    });
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(visible, c.visible);
  }
  state.dwPermission = 1;
  // A button without a setting keeps what it shows.
  RunDialog([&](HWND dialog) {
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, kButtonsWindow, PG_MSG_REFRESH, PG_TYPE_DIALOG));
    EXPECT_FALSE(CTL_RefreshButtonState(&context, &kButtonItems[2]));
    EXPECT_TRUE(Enabled(dialog, kOpenSite));
  });
}

TEST_F(ButtonActionsTest, HelpRunsTheWindowsHelpTopic) {
  RunDialog([](HWND) {});  // the caches a first dialog fills stay for the process
  FreeDialog();
  const LiveCounts before;
  lstrcpynW(state.szHelpFile, TEXT("C:\\Drivers\\zqprint.hlp"), PG_HELP_PATH_CHARS);
  HWND shownOn = nullptr;
  RunDialog([&](HWND dialog) {
    shownOn = dialog;
    ASSERT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_HELP));
  });
  const auto requests = pt::HelpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, pt::HelpRequest::kWinHelp);
  EXPECT_EQ(requests[0].owner, shownOn);
  EXPECT_EQ(requests[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(requests[0].data, 6520u);
  FreeDialog();
  before.ExpectBack();
}

TEST_F(ButtonActionsTest, ALaunchButtonOpensItsStringOrTheModelsAddressAndNothingWithoutText) {
  RunDialog([](HWND) {});  // the caches a first dialog fills stay for the process
  FreeDialog();
  const LiveCounts before;
  RunDialog([&](HWND dialog) {
    ASSERT_TRUE(pt::ClickDlgItem(dialog, kOpenSite));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, kSupport));
    // A record naming a missing string opens nothing.
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, kButtonsWindow, WM_COMMAND, PG_TYPE_DIALOG));
    CTL_ActionLaunch(&context, &kNoText);
    CTL_ActionLaunch(&context, nullptr);
  });
  const auto opened = pt::ShellExecutions();
  ASSERT_EQ(opened.size(), 2u);
  const WText site = W(u"https://support.example.test/zq");
  const WText support = W(u"https://zq.example.test/support");
  for (std::size_t i = 0; i < opened.size(); ++i) {
    EXPECT_EQ(opened[i].owner, nullptr);
    EXPECT_EQ(opened[i].verb, WText(W(u"open")));
    EXPECT_EQ(opened[i].file, i == 0 ? site : support);
    EXPECT_TRUE(opened[i].parameters.empty());
    EXPECT_TRUE(opened[i].directory.empty());
    EXPECT_EQ(opened[i].show, SW_SHOW);
  }
  FreeDialog();
  before.ExpectBack();
}

TEST_F(ButtonActionsTest, WithoutItemOrKindDataNothingRunsAndTheActionFieldIsClearedAfter) {
  INT duringAction = -1;
  RunDialog([&](HWND dialog) {
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, kButtonsWindow, WM_COMMAND, PG_TYPE_DIALOG));
    const ButtonActionData launch = {PG_ACTION_OPEN_DOCUMENT, &kSiteText};
    pt::SetShellExecuteResult(42);
    EXPECT_EQ(CTL_RunButtonAction(&context, WM_COMMAND, kOpenSite, 0, nullptr, &launch), 1);
    EXPECT_EQ(CTL_RunButtonAction(&context, WM_COMMAND, kOpenSite, 0, &kButtonItems[2], nullptr), 0);
    EXPECT_EQ(CTL_RunButtonAction(&context, WM_COMMAND, kOpenSite, 0, &kButtonItems[2], &launch), 0);
    duringAction = PG_GetContextAction(&context);
  });
  EXPECT_EQ(duringAction, 0);
  EXPECT_EQ(pt::ShellExecutions().size(), 1u);
}

// One answer of the file dialog: a path, or nothing for Cancel.
void Answer(std::optional<WText> path) {
  pt::FileDialogAnswer answer;
  answer.path = std::move(path);
  pt::AnswerFileDialog(answer);
}

// ---- sub-dialogs and sub-pages --------------------------------------------------------

TEST_F(ButtonActionsTest, ASubDialogWorksOnACopyThatComesBackOnlyWhenConfirmed) {
  RunDialog([](HWND) {});  // the caches a first dialog fills stay for the process
  FreeDialog();
  const LiveCounts before;
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm ? "OK" : "Cancel");
    WText title;
    bool ownerBefore = true;
    bool ownerAfter = false;
    INT ownerValue = -1;
    bool focusBack = false;
    RunDialog([&](HWND dialog) {
      ownerBefore = IsDlgButtonChecked(dialog, kTonerCheck) == BST_CHECKED;
      pt::ExpectModal(pt::ModalScript{60121, std::nullopt, [&](HWND details) {
                                        WCHAR text[64] = {};
                                        GetWindowTextW(details, text, 64);
                                        title = text;
                                        ASSERT_TRUE(pt::ClickDlgItem(details, kTonerCheck));
                                        ASSERT_TRUE(pt::ClickDlgItem(details, confirm ? PG_COMMON_OK
                                                                                      : PG_COMMON_CANCEL));
                                      }});
      ASSERT_TRUE(pt::ClickDlgItem(dialog, kDetails));
      ownerAfter = IsDlgButtonChecked(dialog, kTonerCheck) == BST_CHECKED;
      ownerValue = DialogValue(kTonerSave);
      focusBack = GetFocus() == GetDlgItem(dialog, kDetails);
    });
    EXPECT_EQ(title, WText(W(u"Toner save")));  // the dialog's item names it
    EXPECT_FALSE(ownerBefore);
    EXPECT_EQ(ownerValue, confirm ? 1 : 0);
    EXPECT_EQ(ownerAfter, confirm) << "the owner shows the settings again";
    EXPECT_TRUE(focusBack);
    FreeDialog();
    before.ExpectBack();
  }
}

TEST_F(ButtonActionsTest, ASubDialogsPreCheckOpensItStopsItAfterAWarningOrRefusesIt) {
  // The details button checks the inserter before it opens: a stop after the
  // rule's warning (10) ends with 1, a refusal (1) with 0, both without a
  // dialog; a setting that passes opens it.
  struct Case {
    const char* name;
    DWORD inserter;
    DWORD resolution;
    std::optional<WText> warning;
    bool opens;
    INT result;
  };
  const Case cases[] = {
      {"not installed", 0, kResolutionStops, std::nullopt, true, 1},
      {"installed, no rule fires", 1, kResolutionFree, std::nullopt, true, 1},
      {"a warning that stops (10)", 1, kResolutionStops, W(u"Ultra fine"), false, 1},
      {"a code the rules refuse (1)", 1, kResolutionDisables, std::nullopt, false, 0},
      {"a hidden setting refused too", 1, kResolutionHides, std::nullopt, false, 0},
  };
  // The first pass fills the caches a first dialog and a first message fill
  // for the process; the second also counts what each press leaves.
  for (const bool counted : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Set(kInserter, c.inserter);
      Set(kFaxResolution, c.resolution);
      pt::ResetMessageBoxes();
      const LiveCounts before;
      std::size_t dialogs = 0;
      INT result = -1;
      RunDialog([&](HWND dialog) {
        const std::size_t modalsBefore = pt::ShownModals().size();
        // Pressed as the user presses it, then run once more for its answer.
        for (INT press = 0; press < 2; ++press) {
          if (c.warning)
            pt::ExpectMessageBox(
                pt::ExpectedMessageBox{IDOK, *c.warning, W(u"Printer Settings"), std::nullopt});
          if (c.opens)
            pt::ExpectModal(pt::ModalScript{60121, std::nullopt, [](HWND details) {
                                              ASSERT_TRUE(pt::ClickDlgItem(details, PG_COMMON_CANCEL));
                                            }});
          if (press == 0) {
            ASSERT_TRUE(pt::ClickDlgItem(dialog, kInserterDetails));
          } else {
            ControlContext context{};
            ASSERT_TRUE(
                PG_InitControlContext(&context, dialog, nullptr, kButtonsWindow, WM_COMMAND, PG_TYPE_DIALOG));
            result =
                CTL_ActionOpenSubDialog(&context, &kButtonItems[9], PG_ACTION_DIALOG, &kInserterDetailsSpec);
            if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
          }
        }
        dialogs = pt::ShownModals().size() - modalsBefore;
      });
      EXPECT_EQ(dialogs, c.opens ? 2u : 0u);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(pt::ShownMessageBoxes().size(), c.warning ? 2u : 0u);
      EXPECT_EQ(pt::PendingModals(), 0u);
      FreeDialog();
      if (counted) before.ExpectBack();
    }
}

TEST_F(ButtonActionsTest, ASheetOfOneSubPageOpensWithoutASettingCheck) {
  // The inserter's state refuses the details dialog's check; a sheet of one
  // page whose start template reads as that setting's number still opens.
  Set(kInserter, 1);
  Set(kFaxResolution, kResolutionDisables);
  const SubDialogSpec onePage = {kSheetRecords, 1, kInserter, 60121, 0};
  const ButtonActionData openSheet = {PG_ACTION_NESTED_SHEET, &onePage};
  std::optional<pt::PropertySheetState> shown;
  INT sheetResult = -1;
  INT dialogResult = -1;
  std::size_t dialogs = 0;
  RunDialog([&](HWND dialog) {
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, kButtonsWindow, WM_COMMAND, PG_TYPE_DIALOG));
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                      shown = pt::ReadPropertySheet(sheet);
                                      ASSERT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
                                    }});
    sheetResult = CTL_ActionOpenSubDialog(&context, &kButtonItems[7], openSheet.nAction,
                                          static_cast<const SubDialogSpec*>(openSheet.pData));
    EXPECT_EQ(pt::PendingModals(), 0u);
    // The same state still keeps the sub-dialog of the checked setting shut.
    const std::size_t before = pt::ShownModals().size();
    dialogResult = CTL_ActionOpenSubDialog(&context, &kButtonItems[9], PG_ACTION_DIALOG, &kInserterDetailsSpec);
    dialogs = pt::ShownModals().size() - before;
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->pages.size(), 1u);
  EXPECT_EQ(sheetResult, 1);
  EXPECT_EQ(dialogResult, 0);
  EXPECT_EQ(dialogs, 0u);
}

TEST_F(ButtonActionsTest, AWindowThatRefusesToBeLeftOpensNoSubDialog) {
  g_refuseLeave = true;
  std::size_t modalsBefore = 0;
  std::size_t modalsAfter = 0;
  RunDialog([&](HWND dialog) {
    modalsBefore = pt::ShownModals().size();
    ASSERT_TRUE(pt::ClickDlgItem(dialog, kDetails));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, kMore));
    modalsAfter = pt::ShownModals().size();
    g_refuseLeave = false;
  });
  EXPECT_EQ(modalsAfter, modalsBefore);
}

TEST_F(ButtonActionsTest, SubPagesOpenUnderTheirCaptionOnTheirStartPageAndComeBackOnOk) {
  RunDialog([](HWND) {});  // the caches a first dialog fills stay for the process
  FreeDialog();
  const LiveCounts before;
  std::optional<pt::PropertySheetState> shown;
  INT ownerValue = -1;
  HWND owner = nullptr;
  RunDialog([&](HWND dialog) {
    owner = dialog;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                      shown = pt::ReadPropertySheet(sheet);
                                      EXPECT_TRUE(pt::WriteWindowPng(sheet, PicturePath("buttons_sub_pages.png")));
                                      ASSERT_TRUE(pt::ClickSheetTab(sheet, 0));
                                      HWND layout = pt::ReadPropertySheet(sheet)->pages[0].window;
                                      ASSERT_TRUE(pt::ClickDlgItem(layout, kTonerCheck));
                                      ASSERT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
                                    }});
    ASSERT_TRUE(pt::ClickDlgItem(dialog, kMore));
    ownerValue = DialogValue(kTonerSave);
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->caption, WText(W(u"More Settings")));
  EXPECT_EQ(shown->owner, owner);
  EXPECT_EQ(shown->flags & (PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW), static_cast<DWORD>(PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW));
  ASSERT_EQ(shown->pages.size(), 2u);
  EXPECT_EQ(shown->currentPage, 1) << "the start template's page";
  EXPECT_EQ(ownerValue, 1);
  FreeDialog();
  before.ExpectBack();
}

TEST_F(ButtonActionsTest, TheSubPageSheetsCaptionPagesAndAnswers) {
  struct Case {
    const char* name;
    SubDialogSpec spec;
    bool capability57;
    std::optional<pt::SheetButton> press;  // nothing: no sheet expected
    INT result;
    WText caption;
    std::size_t pages;
    int startPage;
  };
  const Case cases[] = {
      {"caption from a feature, OK", {kSheetRecords, 2, 60122, PG_NONE, kTonerSave}, false, pt::SheetButton::kOk, 1,
       W(u"Toner save"), 2, 0},
      {"a start template not among the pages, Cancel", {kSheetRecords, 2, 60999, 60121, 0}, false,
       pt::SheetButton::kCancel, 2, W(u"More Settings"), 2, 0},
      {"window 39 left out with capability 57", {kSheetRecords, 2, 60123, 60121, 0}, true, pt::SheetButton::kOk, 1,
       W(u"More Settings"), 1, 0},
      {"no caption", {kSheetRecords, 2, 60122, PG_NONE, 0}, false, std::nullopt, -1, WText(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.adwCapabilities[1] = c.capability57 ? (1u << (57 - 32)) : 0u;
    std::optional<pt::PropertySheetState> shown;
    INT result = 0;
    RunDialog([&](HWND dialog) {
      ControlContext context{};
      ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, kButtonsWindow, WM_COMMAND, PG_TYPE_DIALOG));
      if (c.press) {
        pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                          shown = pt::ReadPropertySheet(sheet);
                                          ASSERT_TRUE(pt::ClickSheetButton(sheet, *c.press));
                                        }});
      }
      SettingsSet current{};
      ASSERT_TRUE(PG_GetContextSettingsSet(&context, &current));
      SheetData* copy = PG_CreateSheetData(dialog, &state, &current, nullptr);
      ASSERT_NE(copy, nullptr);
      result = CTL_OpenPropertySheet(&context, &c.spec, copy);
      PG_FreeSheetData(&copy);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(shown.has_value(), c.press.has_value());
    if (shown) {
      EXPECT_EQ(shown->caption, c.caption);
      EXPECT_EQ(shown->pages.size(), c.pages);
      EXPECT_EQ(shown->currentPage, c.startPage);
    }
  }
  state.adwCapabilities[1] = 0;
}

// ---- restore defaults ----------------------------------------------------------------

struct DefaultsOutcome {
  INT dialogResult = -1;
  INT result = -1;
  std::vector<WORD> buffer;
  std::vector<BYTE> settingsBefore;  // as just before the press
  std::vector<BYTE> printerBefore;
  bool sameAsBefore = false;
  std::size_t boxes = 0;
  bool focusOnButton = false;  // the button takes the focus first
};

class RestoreDefaultsTest : public ButtonActionsTest {
 protected:
  // Opens the dialog, ticks toner save (the window's setting, default off)
  // and presses restore defaults through the action; `answer` answers the
  // group question when one comes.
  DefaultsOutcome Press(std::optional<INT> answer) {
    DefaultsOutcome out;
    if (answer) pt::ExpectMessageBox(pt::ExpectedMessageBox{*answer, std::nullopt, W(u"Printer Settings"), std::nullopt});
    RunDialog([&](HWND dialog) {
      ASSERT_TRUE(pt::ClickDlgItem(dialog, kTonerCheck));
      const BYTE* s = static_cast<const BYTE*>(dialogData->current.pSettings);
      const BYTE* p = static_cast<const BYTE*>(dialogData->current.pPrinterSettings);
      out.settingsBefore.assign(s, s + settings.size());
      out.printerBefore.assign(p, p + printer.size());
      ControlContext context{};
      ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, kButtonsWindow, WM_COMMAND, PG_TYPE_DIALOG));
      CTL_ActionRestoreDefaults(&context, &kButtonItems[4]);
      out.dialogResult = context.nDialogResult;
      out.result = context.nResult;
      for (const WORD* w = context.pwBuffer; w != nullptr && *w != 0; ++w) out.buffer.push_back(*w);
      if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
      out.sameAsBefore = std::memcmp(s, out.settingsBefore.data(), settings.size()) == 0 &&
                         std::memcmp(p, out.printerBefore.data(), printer.size()) == 0;
      out.focusOnButton = GetFocus() == GetDlgItem(dialog, kStapleButton);
    });
    out.boxes = pt::ShownMessageBoxes().size();
    return out;
  }
};

TEST_F(RestoreDefaultsTest, NothingForTheResolutionToChangeAsksNothing) {
  const DefaultsOutcome out = Press(std::nullopt);
  EXPECT_EQ(out.dialogResult, 1);
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.buffer, (std::vector<WORD>{kTonerSave}));
  EXPECT_FALSE(out.sameAsBefore);
  EXPECT_EQ(out.boxes, 0u);
  EXPECT_TRUE(out.focusOnButton);
}

TEST_F(RestoreDefaultsTest, TheGroupQuestionConfirmsOrCancelsTheWholeRestore) {
  // 2-sided printing on an envelope, left by the window: the resolution
  // has to change it and asks first.
  Set(kPaperSize, kEnvelopeDl);
  Set(kDuplex, 2);
  const DefaultsOutcome confirmed = Press(IDOK);
  FreeDialog();
  // The first resolution fills the model's caches; every press after it
  // gives back all it took.
  const LiveCounts before;
  EXPECT_EQ(confirmed.dialogResult, 1);
  EXPECT_EQ(confirmed.boxes, 1u);
  ASSERT_GE(confirmed.buffer.size(), 2u);
  EXPECT_EQ(confirmed.buffer.front(), kTonerSave);  // what the window reset, then what followed
  EXPECT_FALSE(confirmed.sameAsBefore);

  pt::ResetMessageBoxes();
  const DefaultsOutcome cancelled = Press(IDCANCEL);
  EXPECT_EQ(cancelled.dialogResult, 2);
  EXPECT_EQ(cancelled.result, 1);
  EXPECT_TRUE(cancelled.buffer.empty());
  EXPECT_TRUE(cancelled.sameAsBefore) << "the toner reset of the window is undone too";
  FreeDialog();
  before.ExpectBack();

  pt::ResetMessageBoxes();
  EXPECT_EQ(Press(IDOK).dialogResult, 1);
  FreeDialog();
  before.ExpectBack();
}

TEST_F(RestoreDefaultsTest, OnlyResetSettingsTheResolutionMovedAgainAreAskedAbout) {
  std::vector<BYTE> snapshot(settings.begin(), settings.end());
  std::vector<BYTE> snapshotPrinter(printer.begin(), printer.end());
  const SettingsSet before{snapshot.data(), snapshotPrinter.data(), 0, nullptr};
  const SettingsSet now{settings.data(), printer.data(), 0, nullptr};
  const WORD collected[] = {kTonerSave, kDuplex, kStackSize, 0};
  const WORD reset[] = {kTonerSave, kStackSize, 0};
  struct Case {
    const char* name;
    DWORD toner;  // now; the snapshot holds the defaults
    std::vector<WORD> kept;
  };
  const Case cases[] = {
      {"reset ones unchanged since the snapshot are left out", ItemKindsEnv::Get(kTonerSave), {kDuplex}},
      {"a reset one moved again is kept", 1 - ItemKindsEnv::Get(kTonerSave), {kTonerSave, kDuplex}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(kTonerSave, c.toner);
    WORD* out = nullptr;
    INT count = -1;
    ASSERT_TRUE(CTL_FilterChangedIds(collected, reset, &before, &now, &out, &count));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<WORD>(out, out + count), c.kept);
    EXPECT_EQ(out[count], 0);
    GlobalFree(out);
  }
}

// The loop model: 50 settings whose defaults conflict while printer option
// 4127 is installed, the 50th only while 4128 is installed too. Each such
// setting takes two rounds of the resolution (the first change, then its
// slot); a third change of a setting holding a slot ends the series with
// the resolution's own error box. The 2-sided envelope of the fixture model
// takes one round more.
class RestoreDefaultsBoundTest : public RestoreDefaultsTest {
 protected:
  void SetUp() override {
    databasePath = u"F:\\ITEMLOOP.DDD";
    RestoreDefaultsTest::SetUp();
  }
};

TEST_F(RestoreDefaultsBoundTest, AResolutionThatNeverSettlesFailsAfter100RoundsWithSnapshotABack) {
  constexpr WORD kLoopTrigger = 4127;
  constexpr WORD kLastLoopTrigger = 4128;
  struct Case {
    const char* name;
    DWORD lastTrigger;
    bool envelope;
    bool errorBox;  // the resolution's own end of the series, in round 100
  };
  const Case cases[] = {
      // 1 + 49 x 2 = 99 changing rounds: the 100th ends with the error box.
      {"49 looping settings and the envelope", 0, true, true},
      // 50 x 2 = 100 changing rounds: the bound ends it before a 101st.
      {"50 looping settings", 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(kLoopTrigger, 1);
    Set(kLastLoopTrigger, c.lastTrigger);
    Set(kPaperSize, c.envelope ? kEnvelopeDl : 1);
    Set(kDuplex, c.envelope ? 2 : 1);
    pt::ResetMessageBoxes();
    if (c.errorBox)
      pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, std::nullopt, W(u"Default Set Err"), std::nullopt});
    const DefaultsOutcome out = Press(std::nullopt);
    EXPECT_EQ(out.boxes, c.errorBox ? 1u : 0u);
    EXPECT_EQ(out.dialogResult, 0) << "a failure";
    EXPECT_EQ(out.result, 1);
    EXPECT_TRUE(out.buffer.empty());
    EXPECT_TRUE(out.sameAsBefore) << "snapshot A back, the window's own reset undone";
    FreeDialog();
  }
}

// ---- placeholders ------------------------------------------------------------------

TEST(PathPlaceholderTest, PlaceholdersExpandToTheSystemFoldersAndEndTheText) {
  WCHAR system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const WText sys = system;
  struct Case {
    const char16_t* text;
    bool ok;
    WText expected;
  };
  const Case cases[] = {
      {u"%SYSTEM%", true, sys},
      {u"%ICM%", true, sys + W(u"\\Spool\\Drivers\\Color")},
      {u"%DRIVER%", true, sys + W(u"\\Spool\\Drivers\\x64\\3")},
      {u"D:\\%ICM%\\profiles", true, W(u"D:\\") + sys + W(u"\\Spool\\Drivers\\Color")},
      {u"C:\\Profiles", true, W(u"C:\\Profiles")},
      {u"", true, WText()},
      {u"%%", false, {}},
      {u"%icm%", false, {}},
      {u"%TEMP%", false, {}},
      {u"C:\\%ICM", false, {}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    LPWSTR out = nullptr;
    ASSERT_EQ(CTL_ExpandPathPlaceholder(W(c.text), &out), c.ok ? TRUE : FALSE);
    if (c.ok) {
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(WText(out), c.expected);
      GlobalFree(out);
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
}

// ---- file dialogs --------------------------------------------------------------------

TEST_F(ButtonActionsTest, TheFileDialogIsAskedForWithTheSpecsFilterTitleExtensionAndDirectory) {
  Answer(std::nullopt);
  EXPECT_EQ(RunBrowse(&kRgbSpec), 2);
  const auto shown = pt::ShownFileDialogs();
  ASSERT_EQ(shown.size(), 1u);
  const pt::FileDialogRecord& dialog = shown[0];
  EXPECT_FALSE(dialog.save);
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].first, WText(W(u"Color Profiles (*.icm, *.icc)")));
  EXPECT_EQ(dialog.filters[0].second, WText(W(u"*.icm;*.icc")));
  EXPECT_EQ(dialog.request.nFilterIndex, 1u);
  EXPECT_EQ(dialog.request.Flags, 0x20805u);
  EXPECT_EQ(dialog.request.nMaxFile, 261u);
  EXPECT_EQ(dialog.request.lStructSize, sizeof(OPENFILENAMEW));
  WCHAR system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(dialog.initialDirectory, WText(system) + W(u"\\Spool\\Drivers\\Color"));
  EXPECT_EQ(dialog.title, WText(W(u"Select a Color Profile")));
  EXPECT_EQ(dialog.defaultExtension, WText(W(u"icm")));
  EXPECT_TRUE(dialog.initialFile.empty());
  EXPECT_TRUE(g_checks.empty());
  // The save dialog of the export starts on the stored file name.
  SetText(kExportPath, W(u"T:\\forms\\mine"));
  Answer(std::nullopt);
  EXPECT_EQ(RunBrowse(&kExportSpec, PG_ACTION_SAVE_FILE), 2);
  ASSERT_EQ(pt::ShownFileDialogs().size(), 2u);
  EXPECT_TRUE(pt::ShownFileDialogs()[1].save);
  EXPECT_EQ(pt::ShownFileDialogs()[1].initialFile, WText(W(u"T:\\forms\\mine")));
  EXPECT_EQ(pt::ShownFileDialogs()[1].title, WText(W(u"Export Favorites")));
}

TEST_F(ButtonActionsTest, TheStoredFolderOpensTheDialogWhileItExistsElseTheSpecsFolder) {
  FileDialogSpec spec = kFormSpec;
  spec.nInitialDirStringId = 470;  // "%ICM%"
  WCHAR system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  WCHAR before[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  SetText(kFormPath, W(u"T:\\forms\\logo"));
  Answer(std::nullopt);
  EXPECT_EQ(RunBrowse(&spec), 2);
  SetText(kFormPath, W(u"T:\\gone\\logo"));
  Answer(std::nullopt);
  EXPECT_EQ(RunBrowse(&spec), 2);
  const auto shown = pt::ShownFileDialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].initialDirectory, WText(W(u"T:\\forms")));
  EXPECT_EQ(shown[1].initialDirectory, WText(system) + W(u"\\Spool\\Drivers\\Color"));
  WCHAR after[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_EQ(WText(after), WText(before));  // the test of the folder puts the current one back
}

TEST_F(ButtonActionsTest, AnAcceptedFormFileStoresItsPathWithoutExtensionAndItsName) {
  // The caches a first dialog and a first file dialog fill stay for the process.
  Answer(W(u"T:\\forms\\b.txt"));
  RunDialog([](HWND dialog) { ASSERT_TRUE(pt::ClickDlgItem(dialog, kBrowse)); });
  FreeDialog();
  Answer(W(u"T:\\forms\\b.txt"));
  const LiveCounts before;
  WText joined;
  WText name;
  std::vector<WORD> refreshed;
  RunDialog([&](HWND dialog) {
    ASSERT_TRUE(pt::ClickDlgItem(dialog, kBrowse));
    joined = DialogText(kFormPath);
    name = DialogText(kFormName);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kBrowse));
  });
  EXPECT_EQ(joined, WText(W(u"T:\\forms\\b")));
  EXPECT_EQ(name, WText(W(u"b")));
  FreeDialog();
  before.ExpectBack();
}

TEST_F(ButtonActionsTest, ARefusedPathShowsItsMessageAndTheDialogAgainWritingNothing) {
  struct Case {
    const char* name;
    const FileDialogSpec* spec;
    WText path;
    BOOL checkAnswer;
    std::optional<WText> message;  // nothing: no box
    WORD setting;
  };
  const WText longName(100, u'n');
  const WText longFolder = W(u"T:\\") + WText(96, u'd') + W(u"\\");
  FileDialogSpec quietProfile = kRgbSpec;
  quietProfile.nRejectMessageId = 0;
  FileDialogSpec loudProfile = kCmykSpec;
  loudProfile.nRejectMessageId = 380;
  const Case cases[] = {
      {"a name without ANSI form, short enough", &kFormSpec, W(u"T:\\forms\\\u4E2D.kfm"), TRUE,
       W(u"The path cannot be used (1)"), kFormName},
      {"a name over 8 characters", &kFormSpec, W(u"T:\\forms\\ninechars.kfm"), TRUE,
       W(u"The path cannot be used (1)"), kFormName},
      {"the check routine refuses, message 0", &quietProfile, W(u"T:\\forms\\p.icm"), FALSE, std::nullopt,
       kRgbProfile},
      {"the check routine refuses with its message", &loudProfile, W(u"T:\\forms\\p.icm"), FALSE,
       W(u"at most 128 single-byte"), 1833},
      // Mended: the export checks name and folder only, but stores the path.
      {"an export path of 200 characters", &kExportSpec, longFolder + longName.substr(0, 96) + W(u".kfv"),
       TRUE, W(u"cannot be used:\n") + longFolder, kExportPath},
      {"a form path of 130 characters joined", &kFormSpec,
       W(u"T:\\") + WText(123, u'f') + W(u"\\abc.kfm"), TRUE, W(u"The path cannot be used (1)"), kFormPath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFolderOf(c.path);
    g_checkAnswer = c.checkAnswer;
    pt::ResetMessageBoxes();
    pt::ResetCommonDialogs();
    if (c.message) pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, *c.message, W(u"Printer Settings"),
                                                               MB_ICONWARNING});
    Answer(c.path);
    Answer(std::nullopt);
    SetText(c.setting, W(u"kept"));
    WText after;
    INT result = 0;
    RunDialog([&](HWND dialog) {
      ControlContext context{};
      ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, kButtonsWindow, WM_COMMAND, PG_TYPE_DIALOG));
      result = CTL_RunFileDialog(dialog, &context, &kButtonItems[5], PG_ACTION_OPEN_FILE, c.spec);
      after = DialogText(c.setting);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(pt::ShownFileDialogs().size(), 2u) << "shown again after the refusal";
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    EXPECT_EQ(pt::ShownMessageBoxes().size(), c.message ? 1u : 0u);
    EXPECT_EQ(after, WText(W(u"kept")));
  }
}

TEST_F(ButtonActionsTest, APathOfExactlyTheLimitIsStoredWholeAndTerminated) {
  // 128 characters: "T:\" + 119 + "\" + "p.kfv" (5) = 3 + 119 + 1 + 5
  const WText path = W(u"T:\\") + WText(119, u'e') + W(u"\\p.kfv");
  ASSERT_EQ(path.size(), 128u);
  MakeFolderOf(path);
  Answer(path);
  WText stored;
  EXPECT_EQ(RunBrowse(&kExportSpec, PG_ACTION_SAVE_FILE, kButtonsWindow, kExportPath, &stored), 1);
  EXPECT_EQ(stored, path);
  // One more character is refused.
  const WText longer = W(u"T:\\") + WText(119, u'e') + W(u"\\pq.kfv");
  pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, longer, std::nullopt, std::nullopt});
  Answer(longer);
  Answer(std::nullopt);
  EXPECT_EQ(RunBrowse(&kExportSpec, PG_ACTION_SAVE_FILE), 2);
}

TEST_F(ButtonActionsTest, TheImportHandsItsCheckThePathAndOffsets) {
  Answer(W(u"T:\\forms\\mine.kfv"));
  EXPECT_EQ(RunBrowse(&kImportSpec), 1);
  ASSERT_EQ(g_checks.size(), 1u);
  EXPECT_EQ(g_checks[0].path, WText(W(u"T:\\forms\\mine.kfv")));
  EXPECT_EQ(g_checks[0].nameOffset, 9);
  EXPECT_EQ(g_checks[0].extOffset, 14);
}

TEST_F(ButtonActionsTest, AnAnswerTooLongForTheBufferIsAnErrorAndWritesNothing) {
  const WText path = W(u"T:\\") + WText(255, u'x') + W(u"\\f.kfm");
  MakeFolderOf(path);
  SetText(kFormPath, W(u"kept"));
  Answer(path);
  WText stored;
  EXPECT_EQ(RunBrowse(&kFormSpec, PG_ACTION_OPEN_FILE, kButtonsWindow, kFormPath, &stored), -1);
  EXPECT_EQ(pt::ShownFileDialogs().at(0).error, static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  EXPECT_EQ(stored, WText(W(u"kept")));
}

TEST_F(ButtonActionsTest, TheLimitsMessageListsItsNumbersInTheWindowsOrder) {
  const struct {
    INT window;
    const char16_t* text;
  } cases[] = {
      {17, u"(1). The path may have at most 127 single-byte characters, the file name at most 8 characters and the "
           u"folder at most 127 single-byte or 63 double-byte characters."},
      {kButtonsWindow, u"(1). The path may have at most 127 single-byte characters, the file name at most 127 "
                       u"characters and the folder at most 63 single-byte or 8 double-byte characters."},
  };
  for (const auto& c : cases) {
    pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, W(c.text), W(u"Printer Settings"), MB_ICONWARNING});
    RunDialog([&](HWND dialog) {
      ControlContext context{};
      ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, c.window, WM_COMMAND, PG_TYPE_DIALOG));
      CTL_ShowFileDialogMessage(dialog, &context, &kFormSpec, 448, W(u"T:\\x"));
      CTL_ShowFileDialogMessage(dialog, &context, &kFormSpec, PG_NONE, W(u"T:\\x"));  // nothing
    });
  }
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 2u);
}

}  // namespace button_actions_test
