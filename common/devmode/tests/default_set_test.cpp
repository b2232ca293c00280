// The default set on change-list fixtures: a database that settles, a setting
// that keeps changing, two settings whose changes undo each other (which once
// alternated for ever), and a list without a kind.
#include <gtest/gtest.h>

#include <string>

#include "devmode_world.h"

namespace {

using devmode_test::DevmodeWorld;
using devmode_test::kExtraDatabase;
using devmode_test::WText;
namespace pt = platform::testing;

constexpr WORD kFirstLinked = 440, kFirstPartner = 443;
constexpr WORD kSecondLinked = 441, kSecondPartner = 444;

class DefaultSet : public DevmodeWorld {
 protected:
  DefaultSetSlot slots[DEVM_DEFAULT_SET_SLOTS] = {};
  WORD lastId = 0;
  WORD* changed = nullptr;
  HWND owner = reinterpret_cast<HWND>(0x1234);

  void TearDown() override {
    if (changed != nullptr) GlobalFree(changed);
    DevmodeWorld::TearDown();
  }

  INT Pass() {
    return DEVM_ResolveAllItems(resources, hPrinter, context, settings.data(), printer.data(), &changed, owner, slots,
                                &lastId);
  }

  std::vector<WORD> Changed() const {
    std::vector<WORD> ids;
    for (const WORD* at = changed; at != nullptr && *at != 0; ++at) ids.push_back(*at);
    return ids;
  }

  // The box the default set shows for a setting that never settles.
  void ExpectErrorBox() {
    pt::ExpectedMessageBox box;
    box.caption = WText(TEXT("Default Set Err"));
    box.style = MB_ICONERROR;
    pt::ExpectMessageBox(box);
  }
  // Its text and owner as shown.
  void ExpectShownFor(WORD id) {
    const std::vector<pt::MessageBoxRecord> shown = pt::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    WCHAR text[64] = {};
    wsprintfW(text, TEXT("DDMID = 0x%x"), static_cast<UINT>(id));
    EXPECT_EQ(shown[0].text, WText(text) + TEXT(": this setting could not be given its default value."));
    EXPECT_EQ(shown[0].owner, owner);
  }
};

TEST_F(DefaultSet, TheDefaultDatabaseSettlesAtOnce) {
  Defaults();
  EXPECT_EQ(Pass(), DEVM_DEFAULT_SET_DONE);
  EXPECT_EQ(changed, nullptr);
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 0u);
}

TEST_F(DefaultSet, ASettlingDatabaseAnswersChangedThenDone) {
  Defaults(kExtraDatabase);
  EXPECT_EQ(Pass(), DEVM_DEFAULT_SET_DONE);
  SetOf(settings, kFirstLinked, 1);
  SetOf(settings, kFirstPartner, 1);
  ASSERT_EQ(Pass(), DEVM_DEFAULT_SET_CHANGED);
  EXPECT_EQ(Changed(), (std::vector<WORD>{kFirstPartner, kFirstLinked}));
  EXPECT_EQ(lastId, kFirstLinked);
  // The page engine resolves the conflict; the next pass settles.
  SetOf(settings, kFirstPartner, 0);
  EXPECT_EQ(Pass(), DEVM_DEFAULT_SET_DONE);
  EXPECT_EQ(changed, nullptr);
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 0u);
}

TEST_F(DefaultSet, ASettingThatKeepsChangingEndsWithTheErrorBox) {
  Defaults(kExtraDatabase);
  SetOf(settings, kFirstLinked, 1);
  SetOf(settings, kFirstPartner, 1);
  ASSERT_EQ(Pass(), DEVM_DEFAULT_SET_CHANGED);
  // Changed in two consecutive calls: it gets a slot.
  ASSERT_EQ(Pass(), DEVM_DEFAULT_SET_CHANGED);
  bool slotted = false;
  for (const DefaultSetSlot& slot : slots) slotted = slotted || (slot.wId == kFirstLinked && slot.dwFlag == 1);
  EXPECT_TRUE(slotted);
  // A third change: the box, owned by the owner window, and -1.
  ExpectErrorBox();
  EXPECT_EQ(Pass(), DEVM_DEFAULT_SET_ERROR);
  EXPECT_EQ(changed, nullptr);
  EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
  ExpectShownFor(kFirstLinked);
}

// Resolving one conflict makes the other and back: the settings alternate.
// Each setting that changes again gets its slot, and the series ends.
TEST_F(DefaultSet, AnAlternatingPairEndsInsteadOfLooping) {
  Defaults(kExtraDatabase);
  SetOf(settings, kFirstLinked, 1);
  SetOf(settings, kSecondLinked, 1);
  SetOf(settings, kFirstPartner, 1);
  ExpectErrorBox();
  INT answer = 0;
  int passes = 0;
  for (; passes < 20; ++passes) {
    answer = Pass();
    if (answer != DEVM_DEFAULT_SET_CHANGED) break;
    // The page engine's resolution of one conflict makes the other.
    const bool first = Changed().back() == kFirstLinked;
    SetOf(settings, kFirstPartner, first ? 0 : 1);
    SetOf(settings, kSecondPartner, first ? 1 : 0);
  }
  EXPECT_EQ(answer, DEVM_DEFAULT_SET_ERROR);
  EXPECT_LT(passes, 6);
  EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
  ExpectShownFor(kFirstLinked);
}

TEST_F(DefaultSet, AListWithoutKindIsAnError) {
  Defaults(u"F:\\kindless\\ZQM5530P.DDD");
  EXPECT_EQ(Pass(), DEVM_DEFAULT_SET_ERROR);
  EXPECT_EQ(changed, nullptr);
  EXPECT_EQ(DEVM_ResolveAllItems(resources, hPrinter, context, settings.data(), printer.data(), nullptr, owner, slots,
                                 &lastId),
            DEVM_DEFAULT_SET_ERROR);
}

}  // namespace
