// The layout record: which settings keep their defaults when the constraint
// engine hides them, which are read regardless, the effective orientation,
// the 1328 slot under feature bit 45 and the watermark part.
#include <gtest/gtest.h>

#include "page_conflict_env.h"
#include "page_engine/layout_values.h"

namespace {

class LayoutValuesTest : public page_conflict_env::PageConflictEnv {
 protected:
  void SetUp() override {
    PageConflictEnv::SetUp();
    UseDecorations();
  }

  // The record is zeroed for every call, so a field the reader leaves alone shows as 0 and not as
  // a value from an earlier read. A wrong status is reported but the record still comes back.
  LayoutValues Read(WORD expected = ILL_READ_OK) {
    LayoutValues values{};
    EXPECT_EQ(ILL_ReadLayoutValues(settings.data(), page, &values), expected);
    return values;
  }
};

TEST_F(LayoutValuesTest, HiddenSettingsKeepDefaultsUncheckedOnesAreRead) {
  Set(339, 1);
  Set(321, 1);
  Set(1330, 1);
  Set(4359, 1);  // the finisher installed: nothing hidden
  LayoutValues shown = Read();
  EXPECT_EQ(shown.dwSetting339, 1u);
  EXPECT_EQ(shown.wLayoutKind, 1);
  // Setting 339 still holds 1. Only the finisher is gone, so the 0 read next is the default taken
  // for a hidden setting.
  Set(4359, 0);
  LayoutValues hidden = Read();
  EXPECT_EQ(hidden.dwSetting339, 0u);
  EXPECT_EQ(hidden.wLayoutKind, 1) << "321 is read without the check";
  EXPECT_EQ(hidden.dwSetting1330, 1u);
  // The 7 is a marker: a skipped read has to leave it untouched, while the read of 1330 below
  // replaces it with 1.
  ULONG_PTR value = 7;
  EXPECT_EQ(ILL_ReadVisibleSetting(settings.data(), page, 339, &value), ILL_READ_SKIPPED);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(ILL_ReadVisibleSetting(settings.data(), page, 1330, &value), ILL_READ_OK);
  EXPECT_EQ(value, 1u);
}

TEST_F(LayoutValuesTest, BadArgumentsAndUnreadableSettings) {
  LayoutValues values{};
  ULONG_PTR value = 0;
  EXPECT_EQ(ILL_ReadLayoutValues(nullptr, page, &values), ILL_READ_BAD_ARGUMENT);
  EXPECT_EQ(ILL_ReadLayoutValues(settings.data(), page, nullptr), ILL_READ_BAD_ARGUMENT);
  EXPECT_EQ(ILL_ReadVisibleSetting(settings.data(), page, 7, nullptr), ILL_READ_BAD_ARGUMENT);
  HWND bare = CreateWindowExW(0, TEXT("#32770"), TEXT(""), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
  EXPECT_EQ(ILL_ReadLayoutValues(settings.data(), bare, &values), ILL_READ_BAD_ARGUMENT);
  EXPECT_EQ(ILL_ReadVisibleSetting(settings.data(), bare, 7, &value), ILL_READ_BAD_ARGUMENT);
  DestroyWindow(bare);
}

TEST_F(LayoutValuesTest, EffectiveOrientation) {
  struct Case {
    DWORD orientation;
    DWORD pagesPerSheet;
    WORD effective;
  } cases[] = {
      {1, 1, 1}, {1, 4, 1}, {1, 16, 1}, {1, 2, 2}, {1, 6, 2}, {1, 9, 2},
      {2, 1, 2}, {2, 4, 2}, {2, 16, 2}, {2, 2, 1}, {2, 8, 1}, {2, 32, 1},
  };
  for (const Case& c : cases) {
    Set(7, c.orientation);
    Set(295, c.pagesPerSheet);
    EXPECT_EQ(Read().wEffectiveOrientation, c.effective) << c.orientation << " " << c.pagesPerSheet;
  }
}

TEST_F(LayoutValuesTest, CopiesFlagAndWatermarkPart) {
  Set(18, 2);
  EXPECT_EQ(Read().bCopiesSet, 0);
  Set(18, 1);
  EXPECT_EQ(Read().bCopiesSet, 1);
  EXPECT_EQ(Read().dwWatermarkPart, 0u);
  for (WORD id = 1296; id <= 1301; ++id) {
    Set(id, 1);
    EXPECT_EQ(Read().dwWatermarkPart, 1u) << id;
    // Put back to 0 so that the next number has to raise the watermark part by itself.
    Set(id, 0);
  }
}

TEST_F(LayoutValuesTest, FeatureBit45TakesTheSlotFrom465) {
  Set(4359, 1);
  Set(1328, 1);
  Set(465, 1);
  EXPECT_EQ(Read().dwSetting1328, 1u) << "read from 1328 without the feature";
  Set(465, 2);
  // The capabilities are words of 32 bits, so bit 45 is bit 13 of word 1.
  state.adwCapabilities[1] |= 1u << (45 - 32);
  EXPECT_EQ(Read().dwSetting1328, 1u);
  // Setting 1328 still holds 1, so the 0 expected next can come only from 465: there 2 gives 1 and
  // 1 gives 0.
  Set(465, 1);
  EXPECT_EQ(Read().dwSetting1328, 0u);
}

}  // namespace
