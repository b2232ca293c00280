// The warnings collected when a sheet opens: the apply-time changes, the
// user papers whose margins were reset, the paper size that does not fit,
// and whose margins are checked (per user or the printer's) by owner window.
#include <gtest/gtest.h>

#include "page_engine/change_messages.h"
#include "page_engine/margin_checks.h"
#include "paper_sheet_env.h"
#include "stores/margin_store.h"

namespace change_messages_test {

using paper_sheet_env::kCustomSlot1;
using paper_sheet_env::PaperSheetEnv;
using paper_sheet_env::W;
using paper_sheet_env::WText;

constexpr DWORD kBoth = PG_CHECK_CONFLICTS | PG_CHECK_PAPER_SIZE;
const WText kChanged(W(u"These settings were changed:\n"));
const WText kSlotLine(W(u"Custom Paper 2 (100 x 150mm) margins: 4.6 mm"));

class ChangeMessagesTest : public PaperSheetEnv {
 protected:
  ChangeMessages* messages = nullptr;
  HWND owner = nullptr;

  void SetUp() override {
    PaperSheetEnv::SetUp();
    SetText(5129, u"Job");
    // Landscape: the fixture's constraint walk fails for portrait.
    Set(SETID_ORIENTATION, 2);
    SetText(static_cast<WORD>(SETID_SLOT_NAME_FIRST + 1), u"Custom Paper 2");
  }

  void TearDown() override {
    PG_FreeChangeMessages(&messages);
    if (owner != nullptr) DestroyWindow(owner);
    PaperSheetEnv::TearDown();
  }

  BOOL Collect(DWORD dwSelection, INT nSheetKind, HWND hOwner = nullptr,
               INT nMessageId = PG_IDS_MARGINS_RESET) {
    PG_FreeChangeMessages(&messages);
    const ChoiceUnitMode units{0, 0};
    return PG_CollectChangeMessages(UTIL_ResourceModule(), hPrinter, W(u"ZQ Page Printer"), model,
                                    settings.data(), printer.data(), 1, dwSelection, nSheetKind, nMessageId,
                                    &units, hOwner, &messages);
  }

  // A stored job without a job text: the apply-time checks make it a normal job.
  void ChangeJobType() {
    SetText(5129, u"");
    Set(SETID_JOB_TYPE, 2);
  }

  WText Text(INT nIndex) {
    INT status = -1;
    LPCWSTR text = PG_GetChangeMessage(messages, nIndex, &status);
    EXPECT_EQ(status, PG_MESSAGE_FOUND);
    return text != nullptr ? WText(text) : WText(W(u"(none)"));
  }

  // Margins of slot 1 that no longer fit it, per user or in the printer's set.
  void SpoilSlotMargins(BOOL fPerUser) { StoreMargins(kCustomSlot1, fPerUser, 600, 2); }
  LONG SlotMargin(BOOL fPerUser) { return StoredMargin(kCustomSlot1, fPerUser, 2); }

  HWND Owner(const char16_t* title) {
    if (owner != nullptr) DestroyWindow(owner);
    owner = CreateWindowExW(0, TEXT("#32770"), W(title), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr);
    return owner;
  }
};

TEST_F(ChangeMessagesTest, ACleanSheetGivesNoRecord) {
  ASSERT_TRUE(Collect(kBoth, PG_SHEET_DOCUMENT, Owner(u"Word")));
  EXPECT_EQ(messages, nullptr);
  ChangeJobType();
  ASSERT_TRUE(Collect(kBoth, PG_SHEET_DOCUMENT, Owner(u"Word")));
  EXPECT_NE(messages, nullptr) << "the same sheet with a change to report";
  INT status = -1;
  EXPECT_EQ(PG_GetChangeMessage(nullptr, 0, &status), nullptr);
  EXPECT_EQ(status, PG_MESSAGE_FOUND) << "a null record";
}

TEST_F(ChangeMessagesTest, ChangedSettingsResetMarginsAndThePaperSize) {
  ChangeJobType();
  ASSERT_TRUE(Collect(PG_CHECK_CONFLICTS, PG_SHEET_DOCUMENT));
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(Text(0), kChanged + W(u"Job type: Normal"));
  EXPECT_EQ(Text(1), WText(W(u"(none)")));
  INT status = -1;
  EXPECT_EQ(PG_GetChangeMessage(messages, 2, &status), nullptr);
  EXPECT_EQ(status, PG_MESSAGE_NONE);

  // Reset margins go after the changed settings, as one text.
  ChangeJobType();
  SpoilSlotMargins(TRUE);
  ASSERT_TRUE(Collect(PG_CHECK_CONFLICTS, PG_SHEET_DOCUMENT, Owner(u"Word")));
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(Text(0), kChanged + W(u"Job type: Normal\n") + kSlotLine);
  EXPECT_EQ(SlotMargin(TRUE), 46);

  // Alone they become text 0; the paper size then is text 1.
  SpoilSlotMargins(TRUE);
  Set(321, 1);
  Set(1281, 1);
  Set(296, 0x0203);
  Set(263, 400);  // six pages of A4 at 400% do not fit on A4
  ASSERT_TRUE(Collect(PG_CHECK_PAPER_SIZE, PG_SHEET_DOCUMENT, Owner(u"Word")));
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(Text(0), kChanged + kSlotLine);
  EXPECT_EQ(Text(1).rfind(W(u"The paper size does not fit these settings:"), 0), 0u);

  ASSERT_TRUE(Collect(PG_CHECK_PAPER_SIZE, PG_SHEET_DEVICE));
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(Text(0).rfind(W(u"The paper size does not fit these settings:"), 0), 0u)
      << "paper size alone: text 0";
  EXPECT_EQ(Text(1), WText(W(u"(none)")));

  SpoilSlotMargins(TRUE);
  ASSERT_TRUE(Collect(0, PG_SHEET_DOCUMENT, Owner(u"Word"), PG_MESSAGE_LINES_ONLY));
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(Text(0), kSlotLine) << "message id -3: the lines alone";
}

TEST_F(ChangeMessagesTest, WhoseMarginsAreCheckedFollowsTheOwnerWindow) {
  struct Case {
    const char* name;
    INT kind;
    bool window;
    DWORD setting463;
    BOOL perUserSpoilt;  // which store holds the margins that no longer fit
    bool reported;
  };
  const Case cases[] = {
      {"application owner: per user", PG_SHEET_DOCUMENT, true, 0, TRUE, true},
      {"application owner: the printer's set is not read", PG_SHEET_DOCUMENT, true, 0, FALSE, false},
      {"printer-folder owner (class 0): the printer's set", PG_SHEET_USER_DEFAULT, true, 1, FALSE, true},
      {"printer-folder owner: per-user values are not read", PG_SHEET_USER_DEFAULT, true, 1, TRUE, false},
      {"no window, 463 = 1: per user", PG_SHEET_DOCUMENT, false, 1, TRUE, true},
      {"no window, 463 = 0: no margin check", PG_SHEET_DOCUMENT, false, 0, TRUE, false},
      {"device sheet: no margin check", PG_SHEET_DEVICE, true, 0, TRUE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both stores start clean, then one holds margins that do not fit.
    StoreMargins(kCustomSlot1, TRUE, 46, 2);
    StoreMargins(kCustomSlot1, FALSE, 46, 2);
    SpoilSlotMargins(c.perUserSpoilt);
    Set(463, c.setting463);
    ASSERT_TRUE(Collect(0, c.kind, c.window ? Owner(u"Properties") : nullptr));
    EXPECT_EQ(messages != nullptr, c.reported);
    EXPECT_EQ(SlotMargin(c.perUserSpoilt), c.reported ? 46 : 600);
    if (c.reported) {
      EXPECT_EQ(Get(463), c.perUserSpoilt ? 1u : 0u) << "463 records where the defaults went";
    }
  }
}

TEST_F(ChangeMessagesTest, FailuresAnswerZeroWithoutARecord) {
  SpoilSlotMargins(TRUE);
  Set(SETID_ORIENTATION, 5);  // no layout kind: the margin check fails
  EXPECT_FALSE(Collect(0, PG_SHEET_DOCUMENT, Owner(u"Word")));
  EXPECT_EQ(messages, nullptr);
  EXPECT_FALSE(PG_CollectChangeMessages(UTIL_ResourceModule(), hPrinter, nullptr, nullptr, settings.data(),
                                        printer.data(), 1, kBoth, PG_SHEET_DOCUMENT, PG_IDS_MARGINS_RESET,
                                        nullptr, nullptr, &messages));
  PG_FreeChangeMessages(nullptr);
  PG_FreeChangeMessages(&messages);

  // Without the data manager setting 463 cannot be read.
  Set(SETID_ORIENTATION, 2);
  DMAC_UnloadDataManager();
  dataManager = false;
  EXPECT_FALSE(Collect(0, PG_SHEET_DEVICE));
  EXPECT_EQ(messages, nullptr);
  LoadDataManager();
  EXPECT_TRUE(Collect(0, PG_SHEET_DEVICE));
}

}  // namespace change_messages_test
