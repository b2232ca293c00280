// The owner-window test over window trees: the printer folder's printing
// preferences and defaults windows, the printer-interface library's title
// (and its language file), an application's print dialog, and the module
// test of the systems before Windows XP.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include "page_engine/owner_window.h"
#include "ui_entry_env.h"
#include "utilities.h"

namespace ui_entry_test {
namespace {

struct OwnerCase {
  const char* name;
  bool xp;
  const char16_t* topModule;  // the module of the top window; null: the test program
  const char16_t* title;      // the title of the window below the top; null: no window at all
  const char16_t* printer;
  INT kind;
  bool languageFile;  // "MultiUILanguageID" 0x0407 is set
  INT expected;
};

class OwnerWindow : public UiEntryEnv, public ::testing::WithParamInterface<OwnerCase> {
 protected:
  std::vector<HWND> windows;
  HMODULE topModule = nullptr;
  void TearDown() override {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) DestroyWindow(*it);
    if (topModule != nullptr) FreeLibrary(topModule);
    pt::SetWindowsVersion(pt::WindowsVersion::XP);
    UTIL_ResetProcessCaches();
    UiEntryEnv::TearDown();
  }
};

// The printer-interface library in the system folder and its German language
// file in the Windows folder's fallback folder, each with its own text of
// string 15380, registered under those full paths only.
void RegisterPrintUi() {
  WCHAR windows[MAX_PATH] = {}, system[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  GetSystemDirectoryW(system, MAX_PATH);
  pt::FakeModule library;
  library.strings[UIDRV_PRINTUI_PREFERENCES_STRING] = u"Printer Options";
  pt::RegisterFakeModule(std::u16string(system) + u"\\printui.dll", library);
  pt::FakeModule german;
  german.strings[UIDRV_PRINTUI_PREFERENCES_STRING] = u"Druckoptionen";
  pt::RegisterFakeModule(std::u16string(windows) + u"\\MUI\\Fallback\\0407\\printui.dll.mui", german);
  pt::RegisterFakeModule(u"shell32.dll", pt::FakeModule{});
  pt::RegisterFakeModule(u"notepad.exe", pt::FakeModule{});
}

TEST_P(OwnerWindow, Classifies) {
  const OwnerCase& c = GetParam();
  RegisterPrintUi();
  pt::SetWindowsVersion(c.xp ? pt::WindowsVersion::XP : pt::WindowsVersion::Win2000);
  UTIL_ResetProcessCaches();
  if (c.languageFile) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Control Panel\\Desktop"), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD language = 0x0407;
    RegSetValueExW(key, TEXT("MultiUILanguageID"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&language), 4);
    RegCloseKey(key);
  }
  HWND owner = nullptr;
  if (c.title != nullptr) {
    // The top window's module stays loaded while its windows live.
    if (c.topModule != nullptr) topModule = LoadLibraryW(W(c.topModule));
    HMODULE instance = topModule != nullptr ? topModule : GetModuleHandleW(nullptr);
    // The top window, the frame below it with the title, and the sheet's owner inside the frame.
    HWND top = CreateWindowExW(0, TEXT("static"), TEXT("Printers and Faxes"), WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                               nullptr, reinterpret_cast<HINSTANCE>(instance), nullptr);
    HWND frame = CreateWindowExW(0, TEXT("static"), W(c.title), WS_POPUP, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    owner = CreateWindowExW(0, TEXT("static"), TEXT("page"), WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    windows = {top, frame, owner};
  }
  EXPECT_EQ(UIDRV_ClassifyOwnerWindow(owner, W(c.printer), c.kind), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwnerWindow,
    ::testing::Values(
        OwnerCase{"Preferences", true, nullptr, u"Office Printing Preferences", u"Office", 0x11, false, 3},
        OwnerCase{"PrinterNamedLikeTheTitleOnce", true, nullptr, u"Printing Preferences", u"Printing Preferences",
                  0x11, false, 0},
        OwnerCase{"PrinterNamedLikeTheTitleTwice", true, nullptr, u"Printing Preferences Printing Preferences",
                  u"Printing Preferences", 0x11, false, 3},
        OwnerCase{"German", true, nullptr, u"Druckeinstellungen für Büro", u"Büro", 0x11, false, 3},
        OwnerCase{"PrintingDefaults", true, nullptr, u"Office Printing Defaults", u"Office", 0x11, false, 2},
        OwnerCase{"PrintUiTitle", true, nullptr, u"Office Printer Options", u"Office", 0x11, false, 4},
        OwnerCase{"PrintUiLanguageFile", true, nullptr, u"Office Druckoptionen", u"Office", 0x11, true, 4},
        OwnerCase{"PrintUiLibraryNotItsLanguageFile", true, nullptr, u"Office Printer Options", u"Office", 0x11, true,
                  0},
        OwnerCase{"ApplicationDocument", true, nullptr, u"Office Printing Preferences", u"Office", 0x21, false, 1},
        OwnerCase{"OtherFolderWindow", true, nullptr, u"Office Properties", u"Office", 0x11, false, 0},
        OwnerCase{"ShellBeforeXp", false, u"shell32.dll", u"Office Printing Preferences", u"Office", 0x21, false, 3},
        OwnerCase{"NotepadBeforeXp", false, u"notepad.exe", u"Office Printing Preferences", u"Office", 0x11, false,
                  1},
        OwnerCase{"NoWindowBeforeXp", false, nullptr, nullptr, u"Office", 0x11, false, 1}),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ui_entry_test
