// The main page's handlers, run inside the custom size dialog (window 55)
// over the item fixture model: the change mark for favourites, when the
// job-type dialog must be filled in, where the job-type and item-set buttons
// lead, and the posted custom-size request of the paper combo.
#include <gtest/gtest.h>

#include <vector>

#include "config_file.h"
#include "custom_size_env.h"
#include "dma_api.h"
#include "item_values.h"
#include "page_engine/edit_records.h"
#include "page_engine/item_bindings.h"
#include "page_engine/slot_table.h"
#include "page_parts/job_type_warnings.h"
#include "page_parts/main_page.h"
#include "status_monitor/status_monitor.h"

namespace main_page_test {

using namespace custom_size_env;

// The page's handlers are called directly with a context built for an open dialog, and the tests
// look at what they leave behind: posted messages, message boxes, launches, the change mark and
// the call to the next handler. The chain ends in RecordNext, which notes its arguments in g_next
// and returns 7, so 7 means that a message was passed on. Capabilities and the configuration entry
// are set before the dialog opens, while setting values are written once it is open. g_next is
// global, so it is cleared before a count that depends on it.
constexpr DWORD kBit46 = 1u << (46 - 32);
// Bit 38 is bit 6 of adwCapabilities[1], mask 0x40; bit 46 is bit 14 of the same word, mask
// 0x4000.
constexpr DWORD kBit38 = 1u << (38 - 32);
constexpr DWORD kItemSetMask = 0x8000000;

// What the chain's next handler was handed.
struct NextCall {
  // The pointers are kept as they came, and the tests compare addresses: which record was passed
  // on matters, not what it holds.
  UINT uMessage;
  const CtrlInfo* pItem;
  LPCVOID pKindData;
};
std::vector<NextCall> g_next;
// 7 is a marker that differs from the 0 and 1 the handlers answer with themselves, so a return
// value shows whether the chain went on.
INT_PTR RecordNext(ControlContext*, UINT uMessage, WPARAM, LPARAM, const CtrlInfo* pItem, LPCVOID pKindData) {
  g_next.push_back({uMessage, pItem, pKindData});
  return 7;
}

// A context of the open dialog whose chain ends in RecordNext.
struct HandlerContext {
  ControlContext context{};
  // The dialog stands alone here, so no sheet window is given. With the next handler replaced, no
  // dialog or other action further down the chain is started by a test.
  HandlerContext(HWND dialog, UINT uMessage) {
    EXPECT_TRUE(PG_InitControlContext(&context, dialog, nullptr, 55, uMessage, PG_TYPE_DIALOG));
    context.pfnNext = &RecordNext;
  }
  // The context's buffer is released here, so a HandlerContext must not be copied: both copies
  // would free the same block.
  ~HandlerContext() {
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
  }
  // The refresh names these settings.
  void Changed(std::initializer_list<WORD> ids) {
    // One word more than there are ids, and GPTR fills the block with zeros, so the list ends in 0
    // by itself: {8} becomes 8, 0.
    auto* buffer = static_cast<WORD*>(GlobalAlloc(GPTR, (ids.size() + 1) * sizeof(WORD)));
    ASSERT_NE(buffer, nullptr);
    INT i = 0;
    for (WORD id : ids) buffer[i++] = id;
    // The block is not freed here; the destructor frees what pwBuffer holds.
    PG_SetContextBuffer(&context, buffer);
  }
};

// The posted messages of the window with this message number, taken off the
// queue.
std::vector<MSG> TakePosted(HWND window, UINT uMessage) {
  // Equal lower and upper bounds take this one message number. Removing the messages also keeps
  // the dialog's own loop from acting on a button press the test only wants to count.
  std::vector<MSG> taken;
  MSG msg{};
  while (PeekMessageW(&msg, window, uMessage, uMessage, PM_REMOVE)) taken.push_back(msg);
  return taken;
}

// Property sheet codes are negative as an INT, hence the cast back to the unsigned field.
NMHDR Notify(HWND window, INT code) { return NMHDR{window, 0, static_cast<UINT>(code)}; }

// Runs the handlers over the main page's model while window 55 supplies the open dialog. The
// override table and its key are members because the model holds plain pointers to them for as
// long as a test runs.
class MainPageHandlers : public CustomSizeEnv {
 protected:
  CfgOverrideTable overrides{};
  CfgKeyEntry jobTypeKey{MAINP_SET_JOB_TYPE, 1, 0};
  CfgOverrideTable* savedOverrides = nullptr;

  void SetUp() override {
    databasePath = u"F:\\MAINPAGE.DDD";
    CustomSizeEnv::SetUp();
    g_next.clear();
    savedOverrides = model->overrides;
  }
  void TearDown() override {
    // The model's own table is put back before the base class tears down, so the model does not
    // keep a pointer into a fixture that is about to go.
    model->overrides = savedOverrides;
    CustomSizeEnv::TearDown();
  }

  // The configuration file's "JobType" entry with these flags; none for -1.
  void JobTypeEntry(INT nFlags) {
    // With no table at all the model has no "JobType" entry, which is a different case from an
    // entry without the enforced flag.
    if (nFlags < 0) {
      model->overrides = nullptr;
      return;
    }
    jobTypeKey.wFlags = static_cast<WORD>(nFlags);
    // One key and no second list. The table is rebuilt on every call, so flags from an earlier
    // case do not stay.
    overrides = CfgOverrideTable{1, &jobTypeKey, 0, nullptr};
    model->overrides = &overrides;
  }

  // Writes into the open dialog's current settings, as the page's controls
  // would (the sheet's opening checks never see these values).
  void SetNow(WORD wId, DWORD dwValue) {
    // Type and size are taken from the stored value, so the caller gives only the number. It
    // writes through sheet->current and therefore needs the dialog to be open.
    WORD type = 0;
    INT size = 0;
    ULONG_PTR old = 0;
    ASSERT_EQ(DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &old),
              DMA_OK);
    ASSERT_EQ(DMAC_SetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, type, size, &dwValue),
              DMA_OK);
  }
  void SetUserId(const char16_t* text) { SetText(MAINP_SET_USER_ID, text); }
  void SetText(WORD wId, const char16_t* text) {
    LPCWSTR value = W(text);
    // The size is in bytes and includes the closing zero: "kim" counts as 4 characters. The call
    // takes the address of the text pointer, not the text itself.
    ASSERT_EQ(DMAC_SetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK);
  }
};

TEST_F(MainPageHandlers, TheChangeMarkIsSetOnlyOnModelsWithBit46) {
  for (const bool bit46 : {false, true}) {
    SCOPED_TRACE(bit46);
    state.adwCapabilities[1] = bit46 ? kBit46 : 0;
    state.dwChangeMark = 0;
    // The answer is 1 whether or not a mark was set, and for a null state too, so it tells a
    // caller nothing about the mark.
    EXPECT_EQ(FAV_NoteSettingChange(&state), 1);
    // 9 is neither expected result, so a call that left the variable alone would be noticed.
    DWORD mark = 9;
    ASSERT_TRUE(PG_GetChangeMark(&state, &mark));
    EXPECT_EQ(mark, bit46 ? 1u : 0u);
  }
  EXPECT_EQ(FAV_NoteSettingChange(nullptr), 1);
}

// Three conditions have to meet: job type 1 or 2, an empty user and the enforced flag. Cases three
// to seven each break one of them and expect 0.
TEST_F(MainPageHandlers, TheJobTypeDialogIsRequiredOnlyWhenEverythingSaysSo) {
  struct Case {
    const char* what;
    DWORD jobType;
    const char16_t* user;
    INT flags;  // -1: no configuration entry
    INT expected;
  };
  const Case cases[] = {
      {"secure print, no user, enforced", 1, u"", CFG_FLAG_ENFORCED, 1},
      {"sample print, no user, enforced among others", 2, u"", CFG_FLAG_ENFORCED | CFG_FLAG_DEFAULT, 1},
      {"a user is given", 1, u"kim", CFG_FLAG_ENFORCED, 0},
      {"stored print", 3, u"", CFG_FLAG_ENFORCED, 0},
      {"delayed print", 4, u"", CFG_FLAG_ENFORCED, 0},
      {"entry only a default", 1, u"", CFG_FLAG_DEFAULT, 0},
      {"no entry", 1, u"", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The entry is in place before the dialog opens; the job type and user follow once it is open,
    // since they go into the dialog's current settings.
    JobTypeEntry(c.flags);
    RunSizeDialog([&](HWND dialog) {
      SetNow(MAINP_SET_JOB_TYPE, c.jobType);
      SetUserId(c.user);
      HandlerContext call(dialog, WM_NOTIFY);
      // The check is asked directly first and then through the button's handler, so the two cannot
      // drift apart unnoticed.
      EXPECT_EQ(PG_IsJobTypeOptionFlagged(&call.context), c.expected);
      // Entering the page presses the button exactly then.
      const NMHDR hdr = Notify(dialog, PSN_SETACTIVE);
      const CtrlInfo button = PG_UnboundItem(MAINP_JOB_TYPE_BUTTON, PG_KIND_BUTTON, nullptr, nullptr);
      // 7 is expected in every case: the press is posted in addition to passing the notification
      // on, not in its place.
      EXPECT_EQ(PG_HandleJobTypeButton(&call.context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr), &button,
                                       nullptr),
                7);
      const auto pressed = TakePosted(dialog, WM_COMMAND);
      // Exact equality also catches a button pressed twice.
      ASSERT_EQ(pressed.size(), static_cast<size_t>(c.expected));
      if (c.expected == 1) {
        EXPECT_EQ(LOWORD(pressed[0].wParam), MAINP_JOB_TYPE_BUTTON);
      }
    });
  }
}

TEST_F(MainPageHandlers, TheJobTypeButtonLeadsToTheDialogOfTheCurrentJobType) {
  // The specifications stay empty because nothing opens them; their four distinct addresses are
  // what the test compares.
  static const SubDialogSpec kDialogs[4] = {};
  // Job type n leads to kDialogs[n - 1]. There is no entry for 0, the normal job.
  const JobTypeButtonEntry entries[] = {{1, {PG_ACTION_DIALOG, &kDialogs[0]}},
                                        {2, {PG_ACTION_DIALOG, &kDialogs[1]}},
                                        {3, {PG_ACTION_DIALOG, &kDialogs[2]}},
                                        {4, {PG_ACTION_DIALOG, &kDialogs[3]}}};
  const JobTypeButtonData data{entries, 4};
  const CtrlInfo button = PG_UnboundItem(MAINP_JOB_TYPE_BUTTON, PG_KIND_BUTTON, &PG_HandleJobTypeButton, &data);
  for (DWORD jobType = 0; jobType <= 4; ++jobType) {
    SCOPED_TRACE(jobType);
    g_next.clear();
    RunSizeDialog([&](HWND dialog) {
      SetNow(MAINP_SET_JOB_TYPE, jobType);
      HandlerContext call(dialog, WM_COMMAND);
      PG_HandleJobTypeButton(&call.context, WM_COMMAND, MAKEWPARAM(MAINP_JOB_TYPE_BUTTON, BN_CLICKED), 0, &button,
                             &data);
    });
    if (jobType == 0) {
      EXPECT_TRUE(g_next.empty()) << "a normal job has no dialog";
      continue;
    }
    ASSERT_EQ(g_next.size(), 1u);
    // The next handler receives the action picked from the table as its kind data, in place of the
    // button's own JobTypeButtonData.
    const auto* action = static_cast<const ButtonActionData*>(g_next[0].pKindData);
    ASSERT_NE(action, nullptr);
    // Job type 3, for example, must arrive with &kDialogs[2].
    EXPECT_EQ(action->pData, &kDialogs[jobType - 1]);
  }
}

TEST_F(MainPageHandlers, ARefreshNamingTheJobTypePressesTheButtonOnlyWithFeature10000000) {
  struct Case {
    bool feature;
    WORD changed;
    size_t presses;
  };
  // Feature and setting are both needed: the second case has the feature but names setting 8, the
  // third names the job type without the feature.
  for (const Case& c : {Case{true, MAINP_SET_JOB_TYPE, 1}, Case{true, 8, 0}, Case{false, MAINP_SET_JOB_TYPE, 0}}) {
    SCOPED_TRACE(testing::Message() << c.feature << " " << c.changed);
    state.adwCapabilities[0] = c.feature ? MAINP_FEATURE_JOB_TYPE_ON_REFRESH : 0;
    RunSizeDialog([&](HWND dialog) {
      HandlerContext call(dialog, PG_MSG_REFRESH);
      call.Changed({c.changed});
      const CtrlInfo button = PG_UnboundItem(MAINP_JOB_TYPE_BUTTON, PG_KIND_BUTTON, nullptr, nullptr);
      PG_HandleJobTypeButton(&call.context, PG_MSG_REFRESH, 0, 0, &button, nullptr);
      // The posted presses are counted while the dialog is still open, since they belong to its
      // window.
      EXPECT_EQ(TakePosted(dialog, WM_COMMAND).size(), c.presses);
    });
  }
}

TEST_F(MainPageHandlers, TheVariantButtonRunsTheRecordOfTheItemSet) {
  // The numbers only make three separate targets; the test compares their addresses.
  static const int kTargets[3] = {21, 37, 48};
  const CtrlInfo records[3] = {PG_UnboundItem(MAINP_VARIANT_BUTTON, PG_KIND_BUTTON, nullptr, &kTargets[0]),
                               PG_UnboundItem(MAINP_VARIANT_BUTTON, PG_KIND_BUTTON, nullptr, &kTargets[1]),
                               PG_UnboundItem(MAINP_VARIANT_BUTTON, PG_KIND_BUTTON, nullptr, &kTargets[2])};
  const VariantButtonData data{records, 3};
  const CtrlInfo button = PG_UnboundItem(MAINP_VARIANT_BUTTON, PG_KIND_BUTTON, &PG_VariantButtonHandler, &data);
  struct Case {
    DWORD word0;
    DWORD word1;
    INT set;
  };
  // Without the mask in the first word the set is 0, even with bit 38 on. With the mask, bit 38
  // decides between set 1 and set 2.
  for (const Case& c : {Case{0, kBit38, 0}, Case{kItemSetMask, 0, 1}, Case{kItemSetMask, kBit38, 2}}) {
    SCOPED_TRACE(c.set);
    state.adwCapabilities[0] = c.word0;
    // Bit 46 is added in every case because the change mark, checked at the end, is not set
    // without it.
    state.adwCapabilities[1] = c.word1 | kBit46;
    state.dwChangeMark = 0;
    g_next.clear();
    RunSizeDialog([&](HWND dialog) {
      HandlerContext call(dialog, WM_COMMAND);
      EXPECT_EQ(PG_VariantButtonHandler(&call.context, WM_COMMAND, 0, 0, &button, &data), 7);
    });
    ASSERT_EQ(g_next.size(), 1u);
    // The record passed on is the chosen one from the table, not the button that was clicked, and
    // its own kind data goes with it.
    EXPECT_EQ(g_next[0].pItem, &records[c.set]);
    EXPECT_EQ(g_next[0].pKindData, &kTargets[c.set]);
    EXPECT_EQ(state.dwChangeMark, 1u) << "a click is noted for favourites";
  }
}

// A request needs the paper combo, the paper setting among the changed ones and the custom paper
// as the current value. The last three cases each alter one of these and expect nothing posted.
TEST_F(MainPageHandlers, TheCustomSizeIsRequestedAfterARefreshThatChoseIt) {
  struct Case {
    const char* what;
    INT control;
    DWORD paper;
    WORD changed;
    size_t posts;
  };
  const Case cases[] = {
      {"custom size chosen", MAINP_PAPER_COMBO, MAINP_CUSTOM_PAPER, MAINP_SET_PAPER, 1},
      {"another paper", MAINP_PAPER_COMBO, 9, MAINP_SET_PAPER, 0},
      {"refresh for another setting", MAINP_PAPER_COMBO, MAINP_CUSTOM_PAPER, MAINP_SET_JOB_TYPE, 0},
      {"another combo", 1008, MAINP_CUSTOM_PAPER, MAINP_SET_PAPER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSizeDialog([&](HWND dialog) {
      // The combo's choice is already written when its refresh runs.
      SetNow(MAINP_SET_PAPER, c.paper);
      HandlerContext call(dialog, PG_MSG_REFRESH);
      call.Changed({c.changed});
      const CtrlInfo combo = PG_UnboundItem(c.control, PG_KIND_COMBO, &PG_HandlePaperCombo, nullptr);
      // The refresh itself goes on down the chain in all cases, whether or not a request is
      // posted.
      EXPECT_EQ(PG_HandlePaperCombo(&call.context, PG_MSG_REFRESH, 0, 0, &combo, nullptr), 7);
      // The request is posted and not carried out inside the call, so it is still waiting in the
      // queue here.
      const auto posted = TakePosted(dialog, PG_MSG_CUSTOM_SIZE);
      ASSERT_EQ(posted.size(), c.posts);
      if (c.posts == 1) {
        // wParam carries the id of the combo that asked.
        EXPECT_EQ(posted[0].wParam, static_cast<WPARAM>(MAINP_PAPER_COMBO));
      }
    });
  }
}

TEST_F(MainPageHandlers, TheTextRefreshingComboPassesEveryMessageOn) {
  RunSizeDialog([&](HWND dialog) {
    for (const UINT message : {static_cast<UINT>(PG_MSG_REFRESH), static_cast<UINT>(WM_COMMAND)}) {
      HandlerContext call(dialog, message);
      g_next.clear();
      // Item and kind data are null, so neither message may depend on them in this handler.
      EXPECT_EQ(PG_ChoiceTextRefreshHandler(&call.context, message, 0, 0, nullptr, nullptr), 7);
      EXPECT_EQ(g_next.size(), 1u);
    }
  });
}

// ---- job-type warnings --------------------------------------------------------------

TEST_F(MainPageHandlers, LeavingThePageWarnsAboutWhatTheHeldJobLacks) {
  // The first case lacks both user and password and gets only the user's warning, so the user is
  // checked before the password. Stored print looks at the box alone: with box "12" and no user it
  // stays silent.
  constexpr DWORD kAltPassword = JOBW_FEATURE_ALT_PASSWORD;
  // This message is written out in full because it is put together from the job type's and the
  // setting's names, unlike the others, which are compared with a single resource string.
  const WText required = W(u"Job type cannot be set to Secure Print together with:\nPassword: ");
  struct Case {
    const char* what;
    DWORD jobType;
    const char16_t* user;
    const char16_t* password;  // into 5130 and 5159 alike
    const char16_t* box;
    DWORD word0;
    INT textId;  // 0: none; -1: the required-setting message
  };
  const Case cases[] = {
      {"secure print without a user", 1, u"", u"", u"", 0, 4727},
      {"secure print, required password empty", 1, u"kim", u"", u"", 0, -1},
      {"secure print with its password", 1, u"kim", u"1234", u"", 0, 0},
      {"secure print, the other password is not required", 1, u"kim", u"", u"", kAltPassword, 0},
      {"sample print without a user", 2, u"", u"", u"", 0, 4728},
      {"sample print with a user", 2, u"kim", u"", u"", 0, 0},
      {"stored print without a box", 3, u"kim", u"", u"", 0, 4726},
      {"stored print with a box", 3, u"", u"", u"12", 0, 0},
      {"delayed print never warns", 4, u"", u"", u"", 0, 0},
      {"a normal job never warns", 0, u"", u"", u"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.adwCapabilities[0] = c.word0;
    pt::ResetMessageBoxes();
    // The box is announced before the dialog runs, because the call that shows it waits for an
    // answer.
    if (c.textId != 0) {
      WCHAR expected[256] = {};
      if (c.textId > 0) {
        // The expected words come from the resources by id, so a change of wording there does not
        // break the test.
        ASSERT_GT(LoadStringW(UTIL_ResourceModule(), c.textId, expected, 256), 0);
      }
      pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, c.textId > 0 ? WText(expected) : required,
                                                  WText(W(u"Printer Settings")), MB_ICONWARNING});
    }
    RunSizeDialog([&](HWND dialog) {
      SetNow(JOBW_SET_JOB_TYPE, c.jobType);
      SetUserId(c.user);
      SetText(JOBW_SET_PASSWORD, c.password);
      // Both password settings get the same text, so the result depends on the feature bit and not
      // on which of the two was filled.
      SetText(JOBW_SET_PASSWORD_ALT, c.password);
      SetText(JOBW_SET_BOX, c.box);
      HandlerContext call(dialog, WM_NOTIFY);
      EXPECT_EQ(PG_WarnJobTypeChange(&call.context), c.textId != 0 ? 1 : 0);
    });
    // Nothing pending means the announced box did appear; the count of shown boxes then rules out
    // a second one.
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    EXPECT_EQ(pt::ShownMessageBoxes().size(), c.textId != 0 ? 1u : 0u);
  }
}

TEST_F(MainPageHandlers, LeavingThePageClearsASetChangeMarkInsteadOfWarning) {
  struct Case {
    const char* what;
    bool bit46;
    DWORD mark;
    bool warns;
  };
  // Job type 2 without a user would warn in all three cases. What differs is whether bit 46 is on
  // and whether the mark is already set.
  const Case cases[] = {
      {"mark set: cleared, no warning", true, 1, false},
      {"mark clear: the warning, the page stays", true, 0, true},
      {"without bit 46 nothing is checked", false, 0, false},
  };
  const CtrlInfo button = PG_UnboundItem(MAINP_JOB_TYPE_BUTTON, PG_KIND_BUTTON, nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.adwCapabilities[1] = c.bit46 ? kBit46 : 0;
    pt::ResetMessageBoxes();
    // Text and title are left open because the wording is covered by the test above; here it
    // matters only that a warning appears.
    if (c.warns) pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, std::nullopt, std::nullopt, MB_ICONWARNING});
    g_next.clear();
    RunSizeDialog([&](HWND dialog) {
      SetNow(MAINP_SET_JOB_TYPE, 2);
      SetUserId(u"");
      ASSERT_TRUE(PG_SetChangeMark(&state, c.mark));
      HandlerContext call(dialog, WM_NOTIFY);
      const NMHDR hdr = Notify(dialog, PSN_KILLACTIVE);
      // 1 is the handler's own answer and keeps the page active; 7 comes from the next handler and
      // lets the page be left.
      EXPECT_EQ(PG_HandleJobTypeButton(&call.context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr), &button,
                                       nullptr),
                c.warns ? 1 : 7);
      // Together with the warning the job-type button is pressed once, through a posted command.
      EXPECT_EQ(TakePosted(dialog, WM_COMMAND).size(), c.warns ? 1u : 0u);
    });
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    EXPECT_EQ(g_next.size(), c.warns ? 0u : 1u);
    // The mark ends at 0 in every case: cleared in the first, and never set in the other two.
    EXPECT_EQ(state.dwChangeMark, 0u);
  }
}

// ---- links ------------------------------------------------------------------------

TEST_F(MainPageHandlers, TheMonitorButtonIsHiddenWhileTheLinkIsOffAndStartsTheMonitorWhenOn) {
  // Any control of the dialog stands in for button 3831.
  const CtrlInfo button = PG_UnboundItem(CSIZE_WIDTH_EDIT, PG_KIND_BUTTON, nullptr, nullptr);
  for (const DWORD link : {0u, 1u}) {
    SCOPED_TRACE(link);
    pt::ResetLaunches();
    RunSizeDialog([&](HWND dialog) {
      SetNow(SMON_SET_LINK, link);
      HWND control = GetDlgItem(dialog, CSIZE_WIDTH_EDIT);
      // Activation and refresh reach the same decision by different messages, so both are tried.
      for (const bool refresh : {false, true}) {
        // The control is shown and enabled before each message, so a hidden state can only come
        // from this call and not from the round before.
        ShowWindow(control, SW_SHOW);
        EnableWindow(control, TRUE);
        const UINT message = refresh ? static_cast<UINT>(PG_MSG_REFRESH) : static_cast<UINT>(WM_NOTIFY);
        HandlerContext call(dialog, message);
        const NMHDR hdr = Notify(dialog, PSN_SETACTIVE);
        PG_MonitorOrWebButton(&call.context, message, 0,
                              refresh ? 0 : reinterpret_cast<LPARAM>(&hdr), &button, nullptr);
        EXPECT_EQ(IsWindowVisible(control) != FALSE, link == 1) << refresh;
      }
      // Shown again for the click as well: with the link off, the handler itself must refuse to
      // start the monitor, not merely be out of the user's reach.
      ShowWindow(control, SW_SHOW);
      EnableWindow(control, TRUE);
      HandlerContext click(dialog, WM_COMMAND);
      PG_MonitorOrWebButton(&click.context, WM_COMMAND, MAKEWPARAM(CSIZE_WIDTH_EDIT, BN_CLICKED), 0, &button,
                            nullptr);
    });
    const auto runs = pt::ShellExecutions();
    ASSERT_EQ(runs.size(), link == 1 ? 1u : 0u);
    if (link == 1) {
      const WText parameters = runs[0].parameters;
      ASSERT_GE(parameters.size(), 3u);
      EXPECT_EQ(parameters.substr(parameters.size() - 3), W(u" -u"));
    }
  }
}

TEST_F(MainPageHandlers, TheNoteChangeButtonMarksBeforeItsDialogOpens) {
  // Without bit 46 the mark would stay 0 whatever the button did.
  state.adwCapabilities[1] = kBit46;
  const CtrlInfo button = PG_UnboundItem(1003, PG_KIND_BUTTON, &PG_NoteChangeButton, nullptr);
  RunSizeDialog([&](HWND dialog) {
    // Cleared after the dialog has opened, so the 1 found at the end comes from the click.
    ASSERT_TRUE(PG_SetChangeMark(&state, 0));
    HandlerContext call(dialog, WM_COMMAND);
    g_next.clear();
    EXPECT_EQ(PG_NoteChangeButton(&call.context, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0, &button, nullptr), 7);
    EXPECT_EQ(g_next.size(), 1u);
    EXPECT_EQ(state.dwChangeMark, 1u);
  });
}

// ---- copies field ------------------------------------------------------------------

UINT g_changedSent = 0;
// The window named by the last PSM_CHANGED, so the test can check that the right page was reported
// and not only that a message came.
HWND g_changedPage = nullptr;
// Stands in for a sheet's window procedure: PSM_CHANGED carries the changed page in wParam and is
// counted here; other messages get the default treatment.
LRESULT CALLBACK SheetFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED) {
    ++g_changedSent;
    g_changedPage = reinterpret_cast<HWND>(wParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The sign is not counted (-250 gives 3) and 0 still needs one digit. 9 and 10, then 999 and 1000,
// test both sides of a step, and the last case is the largest INT.
TEST_F(MainPageHandlers, TheDigitsOfARangeMaximum) {
  struct Case {
    INT value;
    INT digits;
  };
  for (const Case& c : {Case{9, 1}, Case{10, 2}, Case{999, 3}, Case{1000, 4}, Case{0, 1}, Case{-250, 3},
                        Case{2147483647, 10}}) {
    EXPECT_EQ(PG_DecimalDigits(c.value), c.digits) << c.value;
  }
}

TEST_F(MainPageHandlers, TypingAnotherNumberMarksTheSheetChangedAtOnceAndTheStoredOneDoesNot) {
  // The dialog stands in a frame that records PSM_CHANGED, as a sheet would.
  WNDCLASSW wc{};
  wc.lpfnWndProc = SheetFrameProc;
  wc.lpszClassName = TEXT("MainPageFrame");
  RegisterClassW(&wc);
  HWND frame = CreateWindowExW(0, TEXT("MainPageFrame"), TEXT(""), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  // The fixture's dialog data is dropped and built anew below, because this test opens the dialog
  // itself with the recording frame as its owner.
  FreeDialog();
  const WndInfoEntry* list[] = {PG_GetWindowEntry(55, PG_VARIANT_DEFAULT)};
  // The slot table goes into the state before the sheet data is created from that state.
  state.pSlotTable = PG_CreateSlotTable(list, 1);
  SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
  dialogData = PG_CreateSheetData(nullptr, &state, &opened, nullptr);
  ASSERT_NE(dialogData, nullptr);
  sheet = dialogData;
  const WindowRecord* record = PG_GetWindowRecord(55, PG_VARIANT_DEFAULT);
  // The script has to be announced before DialogBoxParamW, which does not return until the dialog
  // is closed.
  pt::ExpectModal(pt::ModalScript{CSIZE_TEMPLATE, std::nullopt, [&](HWND dialog) {
    const CtrlInfo* width = PG_FindItemByControlId(dialog, 55, CSIZE_WIDTH_EDIT);
    ASSERT_NE(width, nullptr);
    const BindingEntry* bound = PG_GetItemBinding(dialog, width);
    ASSERT_NE(bound, nullptr);
    // Read from the item's binding and not from the field, whose text is in another unit.
    const INT stored = ITEM_ValueAsInt(&bound->value, bound->wValueType);
    // The field shows millimetres; the raw numbers typed here are put back
    // before the dialog closes.
    const WText shown = pt::WindowText(GetDlgItem(dialog, CSIZE_WIDTH_EDIT));
    struct Case {
      INT typed;
      UINT sent;
    };
    // The stored number comes first and must send nothing; one less must send exactly one message.
    for (const Case& c : {Case{stored, 0}, Case{stored - 1, 1}}) {
      SCOPED_TRACE(c.typed);
      // Reset before the typing, so a message sent in the round before is not counted again.
      g_changedSent = 0;
      SetDlgItemInt(dialog, CSIZE_WIDTH_EDIT, static_cast<UINT>(c.typed), TRUE);
      HandlerContext call(dialog, WM_COMMAND);
      // The handler is called as for EN_UPDATE, which an edit control sends before it redraws the
      // altered text.
      PG_CopiesEditHandler(&call.context, WM_COMMAND, MAKEWPARAM(CSIZE_WIDTH_EDIT, EN_UPDATE), 0, width,
                           width->pKindData);
      EXPECT_EQ(g_changedSent, c.sent);
      if (c.sent != 0) {
        EXPECT_EQ(g_changedPage, dialog);
      }
    }
    SetWindowTextW(GetDlgItem(dialog, CSIZE_WIDTH_EDIT), shown.c_str());
    pt::ClickDlgItem(dialog, PG_COMMON_CANCEL);
  }});
  // The frame is passed as the owner, so the dialog's change message has a window that records it.
  DialogBoxParamW(UTIL_ResourceModule(), MAKEINTRESOURCEW(record->nTemplate), frame, record->pfnDlgProc,
                  reinterpret_cast<LPARAM>(dialogData));
  // A script still pending would mean that the dialog never opened and none of the checks inside
  // it ran.
  EXPECT_EQ(pt::PendingModals(), 0u);
  DestroyWindow(frame);
}

}  // namespace main_page_test
