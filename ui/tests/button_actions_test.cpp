// Push buttons on a fixture dialog played as a user plays it: OK and Cancel
// with what they leave in the settings, the button's state from the
// constraint engine, help, and documents opened with the shell.
#include <gtest/gtest.h>
#include <platform/testing_pixels.h>
#include <platform/testing_shell.h>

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
};

// The refusing item: on 2526 names the toner setting for a refresh and keeps
// the dialog open while g_refuse is set.
inline bool g_refuse = false;
inline INT g_validations = 0;
inline INT g_actionSeen = -1;
INT_PTR RefuserHandler(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM, const CtrlInfo* pItem, LPCVOID) {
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

const CtrlInfo kButtonItems[] = {
    Item(kTonerCheck, kTonerSetting, 1, PG_KIND_CHECK, nullptr),
    CtrlInfo{kRefuser, 0, nullptr, PG_KIND_NONE, &RefuserHandler, nullptr, PG_NONE, PG_NONE, nullptr},
    Item(kOpenSite, nullptr, 0, PG_KIND_BUTTON, &kOpenSiteAction),
    Item(kSupport, nullptr, 0, PG_KIND_BUTTON, &kSupportAction),
    Item(kStapleButton, kDuplexSetting, 1, PG_KIND_BUTTON, &kNothingAction),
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

  void TearDown() override {
    g_refuse = false;
    g_validations = 0;
    g_actionSeen = -1;
    pt::ResetLaunches();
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

  // Runs the fixture dialog over the test's settings; `act` plays the user.
  // The dialog is cancelled with EndDialog when `act` left it open. Answers
  // the dialog's result; the SheetData stays for the test to read until the
  // next run.
  INT_PTR RunDialog(const std::function<void(HWND dialog)>& act) {
    FreeDialog();
    const WndInfoEntry* list[] = {&kButtonsEntry};
    state.pSlotTable = PG_CreateSlotTable(list, 1);
    EXPECT_NE(state.pSlotTable, nullptr);
    SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
    dialogData = PG_CreateSheetData(nullptr, &state, &opened, nullptr);
    EXPECT_NE(dialogData, nullptr);
    pt::ExpectModal(pt::ModalScript{kButtonsTemplate, std::nullopt, [&](HWND dialog) {
                                      act(dialog);
                                      if (IsWindow(dialog) && IsWindowVisible(dialog)) EndDialog(dialog, 99);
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
  struct Case {
    const char* name;
    DWORD paper;  // the envelope makes 2-sided printing refused (code 15)
    DWORD duplex;
    DWORD permission;
    bool enabled;
  };
  const Case cases[] = {
      {"code 0 with permission", 1, 1, 1, true},
      {"code 0 without permission", 1, 1, 0, true},
      {"code 15 with permission", kEnvelopeDl, 2, 1, false},
      {"code 15 without permission", kEnvelopeDl, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(kPaperSize, c.paper);
    Set(kDuplex, c.duplex);
    bool shownEnabled = false;
    bool enabled = false;
    bool visible = false;
    BOOL refreshed = FALSE;
    RunDialog([&](HWND dialog) {
      shownEnabled = Enabled(dialog, kStapleButton);  // the dialog opened with permission
      // The same refresh by a sheet without permission, from an enabled button.
      EnableWindow(GetDlgItem(dialog, kStapleButton), TRUE);
      ControlContext context{};
      ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, kButtonsWindow, PG_MSG_REFRESH, PG_TYPE_DIALOG));
      context.dwPermission = c.permission;
      refreshed = CTL_RefreshButtonState(&context, &kButtonItems[4]);
      enabled = Enabled(dialog, kStapleButton);
      visible = Visible(dialog, kStapleButton);
    });
    EXPECT_EQ(shownEnabled, c.enabled);
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_TRUE(visible);
  }
  // A button without a setting keeps what it shows.
  RunDialog([&](HWND dialog) {
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, kButtonsWindow, PG_MSG_REFRESH, PG_TYPE_DIALOG));
    EXPECT_FALSE(CTL_RefreshButtonState(&context, &kButtonItems[2]));
    EXPECT_TRUE(Enabled(dialog, kOpenSite));
  });
}

TEST_F(ButtonActionsTest, HelpRunsTheWindowsHelpTopic) {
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
}

TEST_F(ButtonActionsTest, ALaunchButtonOpensItsStringOrTheModelsAddressAndNothingWithoutText) {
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

}  // namespace button_actions_test
