// The paper source dialog (window 53) opened from a host page as the main
// page opens it: its two buttons that offer to switch the paper source
// (setting 265) before they open the manual feed dialog (window 40) or the
// automatic tray dialog (window 41), and the finishing dialog (window 54);
// each dialog painted to a picture.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "dialogs/offer_dialogs.h"
#include "layout_dialogs_env.h"
#include "page_engine/button_actions.h"
#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_parts/main_page.h"
#include "resource_ids.h"

namespace offer_dialogs_test {

using namespace layout_dialogs_env;

constexpr INT kHostWindow = 1;
constexpr WORD kSource = OFFER_SET_PAPER_SOURCE;
// Setting 265's entries in the default database: Automatic (7), Tray 1 (1),
// Tray 2 (3), Manual feed (4).
constexpr INT kAutomaticEntry = 0;
// These are positions in the list, not setting values. Set(kSource, 3) selects Tray 2, whereas
// kManualFeedEntry is also 3 but belongs to the value 4.
constexpr INT kTray1Entry = 1;
constexpr INT kManualFeedEntry = 3;

// The host page: button 3001 opens window 53 and 3002 window 54, as the main
// page's buttons 3855 and 3859 do.
const SubDialogSpec kOpen53Spec = {PG_GetWindowRecord(53, 0), 0, 0, PG_NONE, 0};
const SubDialogSpec kOpen54Spec = {PG_GetWindowRecord(54, 0), 0, 0, PG_NONE, 0};
const ButtonActionData kOpen53Action = {PG_ACTION_DIALOG, &kOpen53Spec};
const ButtonActionData kOpen54Action = {PG_ACTION_DIALOG, &kOpen54Spec};
// The first button runs PG_NoteChangeButton before its dialog action and the second has no such
// handler, so opening window 53 can itself touch the change mark.
const CtrlInfo kHostItems[] = {
    PG_UnboundItem(kOpen10, PG_KIND_BUTTON, &PG_NoteChangeButton, &kOpen53Action),
    PG_UnboundItem(kOpen16, PG_KIND_BUTTON, nullptr, &kOpen54Action),
};
const WndInfo kHostInfo = {kHostItems, 2, 0, nullptr, nullptr, 0};
// Lists more than the two windows the host opens: 40, 41, 21 and 20, which the tests open from
// within windows 53 and 54, are here too. The 10 in kHostRecord must match the number of entries.
const WndInfoEntry* const kHostSubs[] = {
    PG_GetWindowEntry(20, 0), PG_GetWindowEntry(53, 0), PG_GetWindowEntry(40, 0), PG_GetWindowEntry(21, 0),
    PG_GetWindowEntry(37, 0), PG_GetWindowEntry(48, 0), PG_GetWindowEntry(10, 0), PG_GetWindowEntry(41, 0),
    PG_GetWindowEntry(54, 0), PG_GetWindowEntry(55, 0)};
const WindowRecord kHostRecord = {kHostTemplate, &HostStub<kHostWindow>, kHostWindow, PG_NONE, 0, kHostSubs, 10};
const WndInfoEntry kHost = {kHostWindow, &kHostInfo, &kHostRecord};

// Tests open a dialog with OpenDialog and, inside its callback, press a button with
// ClickAndExpect, so the modal windows nest as they do for a user. A message box expected on the
// way is announced before the click.
class OfferDialogsTest : public LayoutDialogsEnv {
 protected:
  void SetUp() override {
    // Set before the base setup runs; afterwards it could not influence what that setup opens.
    databasePath = u"F:\\OFFERS.DDD";
    LayoutDialogsEnv::SetUp();
  }

  // Opens window 53 (or 54) from the host page and plays it with `act`; it
  // is cancelled when `act` leaves it open.
  void OpenDialog(INT nWindow, const std::function<void(HWND dialog)>& act) {
    // Records that the script ran, since a click that opened nothing would otherwise pass
    // unnoticed.
    bool played = false;
    RunPage(&kHost, [&](HWND page) {
      // The script has to be registered before the click, because the modal dialog runs its course
      // inside the click and control returns only once it has closed.
      pt::ExpectModal(pt::ModalScript{static_cast<UINT>(PG_GetWindowRecord(nWindow, 0)->nTemplate), std::nullopt,
                                      [&](HWND dialog) {
                                        played = true;
                                        act(dialog);
                                        // A dialog left open would keep the modal call from
                                        // returning. The test for a live, visible window skips the
                                        // cancel when the callback has closed it already.
                                        if (IsWindow(dialog) && IsWindowVisible(dialog))
                                          pt::ClickDlgItem(dialog, PG_COMMON_CANCEL);
                                      }});
      // Window 53 has its own button and any other number presses the one for 54, so only these
      // two numbers make sense here.
      ASSERT_TRUE(pt::ClickDlgItem(page, nWindow == 53 ? kOpen10 : kOpen16));
    });
    EXPECT_TRUE(played) << "window " << nWindow << " was not opened";
  }

  // Clicks the button of window 53 and expects window nOpened to open; `act`
  // plays it. Whether it opened.
  static bool ClickAndExpect(HWND dialog, INT nButton, INT nOpened, const std::function<void(HWND)>& act) {
    bool opened = false;
    pt::ExpectModal(pt::ModalScript{static_cast<UINT>(PG_GetWindowRecord(nOpened, 0)->nTemplate), std::nullopt,
                                    [&](HWND window) {
                                      opened = true;
                                      // The callback may be empty; passing nullptr just opens the
                                      // window and cancels it.
                                      if (act) act(window);
                                      if (IsWindow(window) && IsWindowVisible(window))
                                        pt::ClickDlgItem(window, PG_COMMON_CANCEL);
                                    }});
    EXPECT_TRUE(pt::ClickDlgItem(dialog, nButton));
    // A script still waiting would mean that the expected window did not open, and it could be
    // taken up by a later dialog.
    EXPECT_EQ(pt::PendingModals(), 0u);
    return opened;
  }

  // A setting of the settings the window shows.
  static DWORD ValueIn(HWND window, WORD wId) {
    LPVOID settings = nullptr;
    LPVOID printer = nullptr;
    // Reads through the settings the given window works on, so a test can compare the opened
    // dialog with the one beneath it.
    EXPECT_TRUE(PG_GetWindowSettings(window, &settings, &printer));
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, settings, printer, &type, &size, &value), DMA_OK) << wId;
    return static_cast<DWORD>(value);
  }

  // Gives the row of the combo box, which equals the entry's position only as long as no entry
  // before it is hidden. Without a selection it is -1.
  static INT ComboRow(HWND dialog) {
    return static_cast<INT>(SendMessageW(GetDlgItem(dialog, OFFER_SOURCE_COMBO), CB_GETCURSEL, 0, 0));
  }

  // Counts the boxes since the last ResetMessageBoxes, so loops reset before each case.
  static std::size_t BoxCount() { return pt::ShownMessageBoxes().size(); }
};

// ---- the question ----------------------------------------------------------------

TEST_F(OfferDialogsTest, AnsweringYesWritesTheSourceAndSelectsItsEntry) {
  struct Case {
    const char* name;
    INT button;
    INT opened;
    DWORD wanted;
    INT entry;
    const char16_t* text;
    UINT message;
  };
  const Case cases[] = {
      {"manual feed", OFFER_MANUAL_FEED_BUTTON, 40, OFFER_SOURCE_MANUAL_FEED, kManualFeedEntry, u"Manual feed",
       IDS_OFFER_MANUAL_FEED},
      {"automatic tray", OFFER_AUTO_TRAY_BUTTON, 41, OFFER_SOURCE_AUTO_TRAY, kAutomaticEntry, u"Automatic",
       IDS_OFFER_AUTO_TRAY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tray 2 is neither of the offered sources, so both cases have to ask and a Yes really changes
    // the value.
    Set(kSource, 3);  // Tray 2
    pt::ResetMessageBoxes();
    OpenDialog(53, [&](HWND dialog) {
      ASSERT_EQ(ValueIn(dialog, kSource), 3u);
      pt::ExpectMessageBox({IDYES, WText(W(c.text)), WText(W(u"Printer Settings")), MB_YESNO | MB_ICONINFORMATION});
      // The checks run while the new window is up, which proves the order: the source is written
      // and the combo box updated before the dialog opens. Checked only afterwards, a late write
      // would pass too.
      EXPECT_TRUE(ClickAndExpect(dialog, c.button, c.opened, [&](HWND opened) {
        // The dialog opens over the settings with the new source.
        EXPECT_EQ(ValueIn(opened, kSource), c.wanted);
        EXPECT_EQ(ValueIn(dialog, kSource), c.wanted);
        EXPECT_EQ(ComboRow(dialog), c.entry);
      }));
      const auto boxes = pt::ShownMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      // List title, then the entry's text twice.
      WCHAR format[256] = {};
      // Proves that the message exists in the resources; the text shown is searched for its parts
      // below rather than compared with this format.
      ASSERT_GT(LoadStringW(UTIL_ResourceModule(), c.message, format, 256), 0);
      const WText title = WText(W(u"Paper tray"));
      const WText entry = WText(W(c.text));
      const WText shown = boxes[0].text;
      const auto first = shown.find(title);
      ASSERT_NE(first, WText::npos);
      // Each search starts behind the previous hit, so one occurrence cannot count twice and the
      // order title, entry, entry is enforced.
      const auto second = shown.find(entry, first + title.size());
      ASSERT_NE(second, WText::npos);
      EXPECT_NE(shown.find(entry, second + entry.size()), WText::npos) << "the entry is named twice";
    });
  }
}

TEST_F(OfferDialogsTest, AnsweringNoLeavesTheSourceAndTheDialogStillOpens) {
  Set(kSource, 1);
  OpenDialog(53, [&](HWND dialog) {
    // Kept to show after the refusal that the selection has not moved; Tray 1 is row 1 because
    // nothing is hidden.
    const INT row = ComboRow(dialog);
    EXPECT_EQ(row, kTray1Entry);
    pt::ExpectMessageBox({IDNO, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_TRUE(ClickAndExpect(dialog, OFFER_MANUAL_FEED_BUTTON, 40, [&](HWND opened) {
      EXPECT_EQ(ValueIn(opened, kSource), 1u);
    }));
    EXPECT_EQ(BoxCount(), 1u);
    EXPECT_EQ(ValueIn(dialog, kSource), 1u);
    EXPECT_EQ(ComboRow(dialog), row);
  });
}

// The source is set to the button's own value beforehand, so there is nothing to switch and no
// message box is announced. The dialog must open all the same.
TEST_F(OfferDialogsTest, TheSourceItHoldsAlreadyOpensTheDialogWithoutAQuestion) {
  for (const auto& row : {std::tuple{OFFER_MANUAL_FEED_BUTTON, 40, OFFER_SOURCE_MANUAL_FEED},
                          std::tuple{OFFER_AUTO_TRAY_BUTTON, 41, OFFER_SOURCE_AUTO_TRAY}}) {
    const auto button = std::get<0>(row);
    const int opened = std::get<1>(row);
    const auto value = std::get<2>(row);
    SCOPED_TRACE(opened);
    Set(kSource, value);
    pt::ResetMessageBoxes();
    OpenDialog(53, [&](HWND dialog) {
      EXPECT_TRUE(ClickAndExpect(dialog, button, opened, nullptr));
      EXPECT_EQ(BoxCount(), 0u);
      EXPECT_EQ(ValueIn(dialog, kSource), value);
    });
  }
}

TEST_F(OfferDialogsTest, AHiddenOrDisabledSourceIsNotOffered) {
  for (const WORD code : {PG_STATE_DISABLED, PG_STATE_HIDDEN}) {
    SCOPED_TRACE(code);
    Set(kSource, 1);
    pt::ResetMessageBoxes();
    OpenDialog(53, [&](HWND dialog) {
      // What the rules would have decided for the automatic tray.
      ASSERT_TRUE(PG_SetChoiceState(dialog, kSource, kAutomaticEntry, code));
      EXPECT_TRUE(ClickAndExpect(dialog, OFFER_AUTO_TRAY_BUTTON, 41, nullptr));
      EXPECT_EQ(BoxCount(), 0u);
      EXPECT_EQ(ValueIn(dialog, kSource), 1u);
      EXPECT_EQ(ComboRow(dialog), kTray1Entry);
    });
  }
}

TEST_F(OfferDialogsTest, TheEntryIsSelectedByItsRowAmongTheEntriesNotHidden) {
  struct Case {
    const char* name;
    INT stateEntry;
    WORD state;
    INT row;
  };
  // Manual feed is entry 3: a hidden entry before it has no row, a disabled
  // one keeps its row.
  const Case cases[] = {
      {"Tray 1 hidden", kTray1Entry, PG_STATE_HIDDEN, 2},
      {"Automatic hidden", kAutomaticEntry, PG_STATE_HIDDEN, 2},
      {"Tray 1 disabled", kTray1Entry, PG_STATE_DISABLED, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(kSource, 3);
    pt::ResetMessageBoxes();
    OpenDialog(53, [&](HWND dialog) {
      ASSERT_TRUE(PG_SetChoiceState(dialog, kSource, c.stateEntry, c.state));
      pt::ExpectMessageBox({IDYES, std::nullopt, std::nullopt, std::nullopt});
      EXPECT_TRUE(ClickAndExpect(dialog, OFFER_MANUAL_FEED_BUTTON, 40, [&](HWND) {
        // The value written is the same in all three cases; only the row to select depends on the
        // hidden entries.
        EXPECT_EQ(ValueIn(dialog, kSource), OFFER_SOURCE_MANUAL_FEED);
        EXPECT_EQ(ComboRow(dialog), c.row);
      }));
    });
  }
}

TEST_F(OfferDialogsTest, AValueNoneOfTheListsIsRefusedWithoutAQuestion) {
  Set(kSource, 3);
  OpenDialog(53, [&](HWND dialog) {
    ControlContext context{};
    // Builds the context a command in window 53 would have, so that the offer can be called
    // directly with values no button passes.
    ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, 53, WM_COMMAND, PG_TYPE_DIALOG));
    // The list holds 7, 1, 3 and 4, so 5 matches no entry: the answer is 0, without a box or a
    // write.
    EXPECT_EQ(PG_OfferSettingChange(&context, nullptr, kSource, OFFER_SOURCE_COMBO, 5, IDS_OFFER_MANUAL_FEED), 0);
    EXPECT_EQ(BoxCount(), 0u);
    EXPECT_EQ(ValueIn(dialog, kSource), 3u);
    // Without its message the question cannot be asked: nothing is written.
    EXPECT_EQ(PG_OfferSettingChange(&context, nullptr, kSource, OFFER_SOURCE_COMBO, 4, 65000), 0);
    EXPECT_EQ(ValueIn(dialog, kSource), 3u);
  });
}

// ---- the favourites' change mark ---------------------------------------------------

TEST_F(OfferDialogsTest, OnlyTheAutomaticTrayButtonNotesTheChangeForFavourites) {
  // A second model with feature bit 46.
  DDD_CloseModelContext(model);
  // The model context is closed before the printer it was opened from, then both are replaced by a
  // pair on the second database.
  ClosePrinter(hPrinter);
  hPrinter = kest_test::OpenOnePrinter(W(u"ZQ Offer Printer"), W(u"F:\\OFFERS46.DDD"), {}, PRINTER_ALL_ACCESS);
  ASSERT_NE(hPrinter, nullptr);
  model = DDD_OpenModelContext(hPrinter);
  ASSERT_NE(model, nullptr);
  // The page state still refers to the closed printer and model. Both fields must be replaced and
  // the features loaded again before a page runs, or it would work with stale handles.
  state.hPrinter = hPrinter;
  state.pModelContext = model;
  ASSERT_TRUE(PG_LoadModelFeatures(&state, model->main));
  // The test rests on this feature; without it neither button could show a difference.
  ASSERT_TRUE(PG_HasModelFeature(&state, MAINP_FEATURE_CHANGE_MARK));
  for (const auto& row : {std::tuple{OFFER_MANUAL_FEED_BUTTON, 40, false}, std::tuple{OFFER_AUTO_TRAY_BUTTON, 41, true}}) {
    const auto button = std::get<0>(row);
    const int opened = std::get<1>(row);
    const bool marked = std::get<2>(row);
    SCOPED_TRACE(opened);
    Set(kSource, 3);
    pt::ResetMessageBoxes();
    OpenDialog(53, [&](HWND dialog) {
      // Cleared inside the open dialog, because the host's button that opened it notes changes as
      // well. A mark seen later then comes from the button under test.
      PG_SetChangeMark(&state, 0);
      // The opened dialog's activation starts a new mark: the note is seen
      // while the question is up.
      pt::ExpectMessageBox({IDNO, std::nullopt, std::nullopt, std::nullopt}, [&] {
        DWORD mark = 0;
        ASSERT_TRUE(PG_GetChangeMark(&state, &mark));
        EXPECT_EQ(mark != 0, marked);
      });
      EXPECT_TRUE(ClickAndExpect(dialog, button, opened, nullptr));
      EXPECT_EQ(BoxCount(), 1u);
    });
  }
}

// ---- the dialogs ------------------------------------------------------------------

TEST_F(OfferDialogsTest, ThePageOptionsButtonOpensTheDialogOfItemSet0) {
  // The default database has no model feature 0x8000000: item set 0, window 21.
  OpenDialog(53, [&](HWND dialog) {
    // This button carries no offer, so window 21 must open without a question.
    EXPECT_TRUE(ClickAndExpect(dialog, MAINP_VARIANT_BUTTON, 21, nullptr));
    EXPECT_EQ(BoxCount(), 0u);
  });
}


TEST_F(OfferDialogsTest, TheDialogsShowTheirSettings) {
  // With manual feed already selected, the first button opens window 40 without asking, while the
  // automatic tray button below has to ask. That is why only the second click announces a message
  // box.
  Set(kSource, 4);
  Set(388, 2);
  Set(438, 1);
  Set(453, 48);
  OpenDialog(53, [&](HWND dialog) {
    EXPECT_EQ(pt::WindowText(GetDlgItem(dialog, OFFER_SOURCE_COMBO)), WText(W(u"Manual feed")));
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("window53.png")));
    // Window 40 is checked and painted inside the callback, as it is cancelled as soon as the
    // callback returns.
    EXPECT_TRUE(ClickAndExpect(dialog, OFFER_MANUAL_FEED_BUTTON, 40, [&](HWND opened) {
      EXPECT_EQ(pt::WindowText(GetDlgItem(opened, 3466)), WText(W(u"Heavy paper")));
      EXPECT_EQ(pt::WindowText(GetDlgItem(opened, 3462)), WText(W(u"Face up")));
      // Setting 438's picture on a model without mask 0x80000000: 1 shows 5649.
      EXPECT_EQ(PaintedNumber(opened, 3465), 5649);
      EXPECT_TRUE(pt::WriteWindowPng(opened, PicturePath("window40.png")));
    }));
    // The answer is No so that the source stays on manual feed; window 41 opens regardless.
    pt::ExpectMessageBox({IDNO, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_TRUE(ClickAndExpect(dialog, OFFER_AUTO_TRAY_BUTTON, 41, [&](HWND opened) {
      EXPECT_EQ(pt::WindowText(GetDlgItem(opened, 3491)), WText(W(u"Any paper")));
      EXPECT_TRUE(pt::WriteWindowPng(opened, PicturePath("window41.png")));
    }));
  });
  // These go in after window 53 has closed and before window 54 opens, so the finishing dialog
  // starts with them.
  Set(320, 1);
  Set(448, 1);
  Set(445, 1);
  OpenDialog(54, [&](HWND dialog) {
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 1769), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(pt::WindowText(GetDlgItem(dialog, 1020)), WText(W(u"Half fold")));
    // The staple, punch and fold pictures follow 320, 341 and 448.
    EXPECT_EQ(PaintedNumber(dialog, 3850), 5364);
    EXPECT_EQ(PaintedNumber(dialog, 3851), 5383);
    EXPECT_EQ(PaintedNumber(dialog, 3772), 5394);
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("window54.png")));
    // Window 20 opens on top of window 54, which is one reason the host's list of windows includes
    // it.
    EXPECT_TRUE(ClickAndExpect(dialog, 1003, 20, nullptr));
  });
}

}  // namespace offer_dialogs_test
