// What the tests of the header-and-footer dialog share: the watermark page
// over the package's model with the dialog opened from its button, and the
// dialog's list, places and settings read back.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing_storage.h>

#include <functional>
#include <string>

#include "dialogs/text_items_dialog.h"
#include "page_engine/control_context.h"
#include "watermark_env.h"

namespace text_items_env {

using namespace watermark_env;

class TextItemsEnv : public WatermarkEnv {
 protected:
  void SetUp() override {
    databasePath = u"L:\\ZQM5530P.DDD";
    WatermarkEnv::SetUp();
  }
  void BeforeResources() override {
    WatermarkEnv::BeforeResources();
    pt::MapDrive('L', KEST_DM_LIBRARY_DIR);
  }
  void TearDown() override {
    pt::ProtectRegistryKey("HKLM\\SOFTWARE", false);
    WatermarkEnv::TearDown();
  }

  // Opens the dialog from the page's button and runs `act` on it; the
  // dialog is cancelled when `act` left it open.
  void RunDialog(const std::function<void(HWND)>& act) {
    RunPage(
        [&](HWND, HWND page) {
          pt::ExpectModal(pt::ModalScript{TXTD_TEMPLATE, std::nullopt, [&](HWND dialog) {
                                            act(dialog);
                                            if (IsWindow(dialog) && IsWindowVisible(dialog))
                                              pt::ClickDlgItem(dialog, IDCANCEL);
                                          }});
          ASSERT_TRUE(pt::ClickDlgItem(page, STAMP_ANNOTATION));
          EXPECT_EQ(pt::PendingModals(), 0u);
        },
        Page());
  }

  static std::u16string Row(HWND dialog, INT row) {
    HWND list = GetDlgItem(dialog, TXTD_LIST);
    WCHAR text[256] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return std::u16string(text);
  }
  static INT Rows(HWND dialog) {
    return static_cast<INT>(SendDlgItemMessageW(dialog, TXTD_LIST, LB_GETCOUNT, 0, 0));
  }
  static INT CheckedPlace(HWND dialog) {
    for (INT id = TXTD_POSITION_FIRST; id <= TXTD_POSITION_LAST; ++id)
      if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id - TXTD_POSITION_FIRST;
    return -1;
  }
  static std::u16string DialogText(HWND dialog, WORD wId) {
    WORD type = 0;
    const ULONG_PTR value = DialogValue(dialog, wId, &type);
    return value != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(value)) : std::u16string();
  }
  static ControlContext DialogContext(HWND dialog) {
    ControlContext context{};
    EXPECT_TRUE(PG_InitControlContext(&context, dialog, GetParent(dialog), TXTD_WINDOW, WM_NULL, PG_TYPE_DIALOG));
    return context;
  }
};

}  // namespace text_items_env
