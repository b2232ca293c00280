// A picture static at a control's normal place inside the driver's manifest
// context, and lengths at 96 and 144 DPI.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_pixels.h>
#include <platform/testing_storage.h>

#include "page_engine/window_helpers.h"
#include "page_list_env.h"

namespace window_helpers_test {

namespace pt = platform::testing;

// Checks CTL_CreateStaticAt and PG_ScaleToDpi on real windows and a display whose resolution the
// tests set. The first test makes a picture static from a reference control, then from a given
// point and size, and compares place, styles and activation context counts. The second scales
// lengths for screens of 96 and 144 DPI. It leaves the display at 144 DPI, so TearDown puts 96 DPI
// back before the base class cleans up.
class WindowHelpersTest : public page_list_env::PageListEnv {
 protected:
  void TearDown() override {
    pt::SetDisplay(96, 32);
    PageListEnv::TearDown();
  }
};

TEST_F(WindowHelpersTest, APictureStaticTakesTheReferenceControlsPlace) {
  HWND dialog = CreateWindowExW(0, TEXT("#32770"), TEXT("Dialog"), WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  HWND reference = CreateWindowExW(0, TEXT("STATIC"), TEXT(""), WS_CHILD | WS_VISIBLE, 40, 30, 64, 48, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(3001)), nullptr, nullptr);
  ASSERT_NE(reference, nullptr);
  const pt::ActivationContextCounts before = pt::ActivationContextStats();
  ASSERT_TRUE(CTL_CreateStaticAt(dialog, 3002, 3001, nullptr, nullptr, 0));
  const pt::ActivationContextCounts after = pt::ActivationContextStats();
  // The counters are compared by their growth: the call must leave as many contexts as it enters
  // and release as many as it makes.
  EXPECT_EQ(after.activations - before.activations, after.deactivations - before.deactivations);
  EXPECT_EQ(after.created - before.created, after.released - before.released);
  HWND picture = GetDlgItem(dialog, 3002);
  ASSERT_NE(picture, nullptr);
  RECT r{};
  GetWindowRect(picture, &r);
  // GetWindowRect gives screen coordinates, while the rcNormalPosition of a child is relative to
  // its parent, so both corners are mapped first.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  ASSERT_TRUE(GetWindowPlacement(reference, &placement));
  EXPECT_EQ(r.left, placement.rcNormalPosition.left);
  EXPECT_EQ(r.top, placement.rcNormalPosition.top);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.right - r.left, 64);
  EXPECT_EQ(r.bottom - r.top, 48);
  const LONG style = GetWindowLongW(picture, GWL_STYLE);
  EXPECT_EQ(style & (SS_TYPEMASK | SS_CENTERIMAGE | SS_REALSIZEIMAGE),
            static_cast<LONG>(SS_BITMAP | SS_CENTERIMAGE | SS_REALSIZEIMAGE));
  EXPECT_NE(style & WS_VISIBLE, 0);
  // At a given place without a reference; a missing reference makes nothing.
  const POINT at{5, 6};
  const SIZE size{20, 10};
  ASSERT_TRUE(CTL_CreateStaticAt(dialog, 3003, 0, &at, &size, 0));
  GetWindowRect(GetDlgItem(dialog, 3003), &r);
  EXPECT_EQ(r.right - r.left, 20);
  EXPECT_FALSE(CTL_CreateStaticAt(dialog, 3004, 3999, nullptr, nullptr, 0));
  // Reference id 0 and no point leave the place unknown, and a size alone is not enough.
  EXPECT_FALSE(CTL_CreateStaticAt(dialog, 3004, 0, nullptr, &size, 0));
  EXPECT_EQ(GetDlgItem(dialog, 3004), nullptr);
  DestroyWindow(dialog);
}

TEST_F(WindowHelpersTest, LengthsFollowTheScreensResolution) {
  struct Case {
    int dpi;
    INT value;
    INT scaled;
  };
  // 144 / 96 is 1.5 and halves round away from zero: -7 gives -10.5 and then -11, 33 gives 49.5
  // and then 50.
  for (const Case& c : {Case{96, 100, 100}, Case{144, 100, 150}, Case{144, -7, -11}, Case{144, 33, 50}}) {
    pt::SetDisplay(c.dpi, 32);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(PG_ScaleToDpi(screen, c.value, LOGPIXELSX), c.scaled) << c.dpi;
    EXPECT_EQ(PG_ScaleToDpi(screen, c.value, LOGPIXELSY), c.scaled) << c.dpi;
    ReleaseDC(nullptr, screen);
  }
}

}  // namespace window_helpers_test
