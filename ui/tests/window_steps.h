// A window played as a user plays it, step by step: each step acts (a click,
// a pick), then the window is checked for which controls it shows and
// enables, that no control stands live in a hidden group, which boxes are
// ticked, and painted as the step's picture. The shipped sheets' tests of
// controls that follow another choice share it.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing_user.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "property_sheets_env.h"

namespace ui_entry_test {

// How one control looks: shown, and (when shown) enabled.
struct Look {
  int id;
  bool shown;
  bool enabled;
};

inline void ExpectLooks(HWND window, const std::vector<Look>& looks) {
  for (const Look& look : looks) {
    HWND control = GetDlgItem(window, look.id);
    ASSERT_NE(control, nullptr) << look.id;
    EXPECT_EQ(IsWindowVisible(control) != FALSE, look.shown) << "control " << look.id << " shown";
    if (look.shown) {
      EXPECT_EQ(IsWindowEnabled(control) != FALSE, look.enabled) << "control " << look.id << " enabled";
    }
  }
}

// The same look for each of `ids`.
inline std::vector<Look> LooksOf(std::initializer_list<int> ids, bool shown, bool enabled) {
  std::vector<Look> looks;
  for (int id : ids) looks.push_back(Look{id, shown, enabled});
  return looks;
}

// No control standing inside a hidden group box is shown or live: a group
// leaves with everything in it.
inline void ExpectGroupsHoldTogether(HWND window) {
  std::vector<HWND> controls;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    controls.push_back(child);
  for (HWND group : controls) {
    if ((GetWindowLongW(group, GWL_STYLE) & 0xF) != BS_GROUPBOX || pt::WindowClass(group) != u"Button")
      continue;
    RECT frame{};
    GetWindowRect(group, &frame);
    if (IsWindowVisible(group)) continue;
    for (HWND control : controls) {
      RECT r{};
      GetWindowRect(control, &r);
      if (control == group || r.left < frame.left || r.top < frame.top || r.right > frame.right ||
          r.bottom > frame.bottom)
        continue;
      SCOPED_TRACE(::testing::Message()
                   << "control " << GetDlgCtrlID(control) << " in group " << GetDlgCtrlID(group));
      EXPECT_FALSE(IsWindowVisible(control));
      EXPECT_FALSE(IsWindowEnabled(control));
    }
  }
}

// What a user does to a window between two looks at it, and what the window
// then shows, ticked or not for the check boxes named.
struct Step {
  const char* picture;
  std::function<void(HWND window)> act;
  std::vector<Look> looks;
  std::vector<std::pair<int, bool>> ticked;
};

// A step's action: a click on control `id`.
inline std::function<void(HWND window)> Click(int id) {
  return [id](HWND window) { EXPECT_TRUE(pt::ClickDlgItem(window, id)) << id; };
}

// A step's action: entry `entry` of combo `id` picked.
inline std::function<void(HWND window)> PickEntry(int id, int entry) {
  return [id, entry](HWND window) { EXPECT_TRUE(pt::PickComboItem(GetDlgItem(window, id), entry)) << id; };
}

// Runs each step, then checks what the window shows and paints it as the
// step's picture (the whole window painted again, so that a group box shown
// over its controls is painted before them).
inline void RunSteps(HWND window, HWND painted, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.picture);
    if (step.act) step.act(window);
    pt::PumpMessages();
    ExpectLooks(window, step.looks);
    ExpectGroupsHoldTogether(window);
    for (const auto& [id, ticked] : step.ticked)
      EXPECT_EQ(IsDlgButtonChecked(window, id) == BST_CHECKED, ticked) << "check box " << id;
    RedrawWindow(painted, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_TRUE(pt::WriteWindowPng(painted, SheetPicture(step.picture)));
  }
}

}  // namespace ui_entry_test
