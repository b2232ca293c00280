// The version dialog (window 8) opened from the settings-list page's button
// over the page's fixture model: the notes by the settings and the model's
// configuration file, the version block and its trailing "." by the sheet's
// owner, a 2.6 database's build, the two fonts with their character sets and
// overrides (varied by a resource file of the tests), their lifetime, and
// the model document button.
#include <gtest/gtest.h>
#include <platform/testing_pixels.h>
#include <platform/testing_shell.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "dialogs/version_dialog.h"
#include "item_kinds_env.h"
#include "page_engine/item_routing.h"
#include "pages/settings_list_page.h"
#include "utilities.h"

namespace version_dialog_test {

using namespace item_kinds_env;

WText Text(HWND window, INT id) {
  return pt::WindowText(GetDlgItem(window, id));
}

WText ResourceText(UINT id) {
  WCHAR text[1024] = {};
  const INT length = LoadStringW(UTIL_ResourceModule(), id, text, 1024);
  return WText(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// The font a control was given.
LOGFONTW FontOf(HWND dialog, INT id) {
  LOGFONTW font{};
  auto handle = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0));
  EXPECT_NE(handle, nullptr) << id;
  if (handle != nullptr) {
    EXPECT_NE(GetObjectW(handle, sizeof(font), &font), 0);
  }
  return font;
}

class VersionDialog : public ItemKindsEnv {
 protected:
  // The printer-folder windows above the sheet (top, titled frame, owner).
  std::vector<HWND> ownerWindows;

  void SetUp() override {
    driverTemplates = true;
    if (std::u16string_view(databasePath) == u"F:\\ITEMKIND.DDD") databasePath = u"F:\\SETLIST.DDD";
    ItemKindsEnv::SetUp();
    pt::ResetLaunches();
  }

  void TearDown() override {
    for (auto it = ownerWindows.rbegin(); it != ownerWindows.rend(); ++it) DestroyWindow(*it);
    ItemKindsEnv::TearDown();
  }

  // A printer-folder window titled `title` that owns the sheet.
  HWND FolderOwner(const char16_t* title) {
    HWND top = CreateWindowExW(0, TEXT("static"), TEXT("Printers and Faxes"), WS_OVERLAPPED, 0, 0, 10, 10,
                               nullptr, nullptr, nullptr, nullptr);
    HWND frame =
        CreateWindowExW(0, TEXT("static"), W(title), WS_POPUP, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND owner = CreateWindowExW(0, TEXT("static"), TEXT("owner"), WS_CHILD, 0, 0, 10, 10, frame, nullptr,
                                 nullptr, nullptr);
    ownerWindows = {top, frame, owner};
    return owner;
  }

  // Opens window 8 from the page's button, painted once; `act` plays it.
  void OpenVersionDialog(const std::function<void(HWND dialog)>& act, HWND owner = nullptr) {
    RunPage(
        [&](HWND, HWND page) {
          sheet->hOwner = owner;
          pt::ExpectModal(pt::ModalScript{ABOUT_TEMPLATE, std::nullopt, [&](HWND dialog) {
                                            UpdateWindow(dialog);
                                            pt::PumpMessages();
                                            act(dialog);
                                            if (IsWindow(dialog) && IsWindowVisible(dialog))
                                              pt::ClickDlgItem(dialog, PG_COMMON_OK);
                                          }});
          ASSERT_TRUE(pt::ClickDlgItem(page, SLIST_VERSION_BUTTON));
          EXPECT_EQ(pt::PendingModals(), 0u);
          sheet->hOwner = nullptr;
        },
        PG_GetWindowEntry(13, PG_VARIANT_DEFAULT));
  }

  // The model's configuration file in the driver folder with these lines.
  void WriteModelConfig(const std::string& lines) {
    WCHAR folder[MAX_PATH] = {};
    ASSERT_TRUE(UTIL_GetDriverDirectory(folder, sizeof(folder)));
    const std::u16string path = std::u16string(reinterpret_cast<const char16_t*>(folder)) + u"SETLIST.cfg";
    std::ofstream(driver_env::Linux(W(path.c_str())), std::ios::binary) << lines;
  }

  WText VersionLine(const char16_t* tail) { return ResourceText(ABOUT_IDS_VERSION_LINE) + W(tail); }
};

TEST_F(VersionDialog, TheBlockHoldsProductVersionLineAndTheDatabasesVersionText) {
  OpenVersionDialog([&](HWND dialog) {
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("version_dialog.png")));
    EXPECT_EQ(Text(dialog, ABOUT_TITLE), W(u"ZQ Lumora M5530 Series"));
    // The database's version 1.2.0 (packed 0x01020000) and language 1033 as
    // a person reads them; a device sheet without an application's window
    // above it counts as another printer-folder window.
    EXPECT_EQ(Text(dialog, ABOUT_VERSION_TEXT),
              W(u"ZQ Lumora M5530 PCL 6 printer driver\nDriver version 2.6.6.0\nModel database version 1.2.0\n"
                u"Display language: English (United States).\n") +
                  ResourceText(ABOUT_IDS_VERSION_LINE) +
                  W(u"\n\nFor the ZQ Lumora M5530 color laser printer and its options."));
    // The model's own picture (the cyan toner of its drawing).
    EXPECT_EQ(pt::WindowPixel(GetDlgItem(dialog, ABOUT_PICTURE), 14, 22), RGB(0x1F, 0xA7, 0xD9));
    // Only the second note: the first needs both settings, the file has no comment.
    EXPECT_EQ(Text(dialog, ABOUT_NOTES), ResourceText(ABOUT_IDS_SECOND_NOTE));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, ABOUT_NOTES)));
  });
}

TEST_F(VersionDialog, StringFourNinetyTakesFourNumbersTheVersionAndTheLanguage) {
  WCHAR expected[256] = {};
  UTIL_FormatMessage(expected, 256, ResourceText(ABOUT_IDS_VERSION_FORMAT).c_str(), 2, 6, 6, 0, 0x01020000,
                     ResourceText(ABOUT_IDS_LANGUAGE).c_str(), W(u"1.2.0"), W(u"English (United States)"));
  // The packed number and the language number are taken but not shown.
  EXPECT_EQ(WText(expected), W(u"printer driver\nDriver version 2.6.6.0\nModel database version 1.2.0\n"
                                 u"Display language: English (United States)"));
}

// Each number of the block says what it is, and stands in it once: the
// driver's and the database's versions follow their words.
TEST_F(VersionDialog, EachNumberOfTheBlockSaysWhatItIsOnce) {
  OpenVersionDialog([&](HWND dialog) {
    const WText text = Text(dialog, ABOUT_VERSION_TEXT);
    std::vector<WText> numbers;
    for (size_t at = 0; at < text.size();) {
      if (text[at] < u'0' || text[at] > u'9') {
        ++at;
        continue;
      }
      size_t end = at;
      while (end < text.size() && ((text[end] >= u'0' && text[end] <= u'9') || text[end] == u'.')) ++end;
      while (end > at && text[end - 1] == u'.') --end;  // a sentence's point
      const WText number = text.substr(at, end - at);
      if (number.find(u'.') != WText::npos) {
        SCOPED_TRACE(std::string(number.begin(), number.end()));
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), number), 0) << "shown twice";
        numbers.push_back(number);
        const WText before = text.substr(0, at);
        EXPECT_TRUE(before.size() >= 8 && before.substr(before.size() - 8) == W(u"version ")) << "says nothing";
      }
      at = end + 1;
    }
    EXPECT_EQ(numbers, (std::vector<WText>{W(u"2.6.6.0"), W(u"1.2.0")}));
  });
}

TEST_F(VersionDialog, TheVersionEndsWithAPointOnlyUnderAnotherPrinterFolderWindow) {
  struct Case {
    const char* what;
    SHORT kind;
    const char16_t* title;
    bool point;
  };
  const Case cases[] = {
      {"an application's document", PG_SHEET_DOCUMENT, u"Office Properties", false},
      {"another folder window", PG_SHEET_DEVICE, u"Office Properties", true},
      {"the printing preferences", PG_SHEET_DEVICE, u"Office Printing Preferences", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.nSheetKind = c.kind;
    HWND owner = FolderOwner(c.title);
    OpenVersionDialog(
        [&](HWND dialog) {
          const WText text = Text(dialog, ABOUT_VERSION_TEXT);
          const size_t end = text.find(W(u"\n") + ResourceText(ABOUT_IDS_VERSION_LINE));
          ASSERT_NE(end, WText::npos);
          const WText tail = c.point ? W(u"(United States).") : W(u"(United States)");
          ASSERT_GE(end, tail.size());
          EXPECT_EQ(text.substr(end - tail.size(), tail.size()), tail);
        },
        owner);
    for (auto it = ownerWindows.rbegin(); it != ownerWindows.rend(); ++it) DestroyWindow(*it);
    ownerWindows.clear();
  }
}

TEST_F(VersionDialog, NotesFollowTheSettingsAndTheModelsCommentAndAreCut) {
  struct Case {
    const char* what;
    DWORD first;   // setting 4129
    DWORD second;  // setting 5153
    std::string config;
    std::function<WText()> expected;
  };
  const WText one = ResourceText(ABOUT_IDS_FIRST_NOTE);
  const WText two = ResourceText(ABOUT_IDS_SECOND_NOTE);
  const std::string longComment(500, 'x');
  const Case cases[] = {
      {"both settings on", 1, 1, "", [&] { return one + W(u"\r\n") + two; }},
      {"one setting off", 1, 0, "", [&] { return two; }},
      {"the model's comment", 0, 0,
       "[ZQ_Lumora_M5530_PCL_6]\r\nCOMMENT=Serviced in May\r\n[default]\r\nCOMMENT=Not this one\r\n",
       [&] { return two + W(u"\r\nServiced in May"); }},
      {"the default section's comment", 0, 0, "[default]\r\nCOMMENT=Shared note\r\n",
       [&] { return two + W(u"\r\nShared note"); }},
      {"a joined text over 392 characters", 1, 1, "[default]\r\nCOMMENT=" + longComment + "\r\n",
       [&] {
         const WText joined = one + W(u"\r\n") + two + W(u"\r\n") + WText(500, TEXT('x'));
         return joined.substr(0, ABOUT_NOTES_CHARS);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set(ABOUT_SET_FIRST_NOTE_A, c.first);
    Set(ABOUT_SET_FIRST_NOTE_B, c.second);
    WriteModelConfig(c.config);
    OpenVersionDialog([&](HWND dialog) {
      EXPECT_EQ(Text(dialog, ABOUT_NOTES), c.expected());
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, ABOUT_NOTES)));
    });
  }
}

TEST_F(VersionDialog, TheDocumentButtonOpensTheModelsAddress) {
  OpenVersionDialog([&](HWND dialog) {
    ASSERT_TRUE(pt::ClickDlgItem(dialog, ABOUT_DOCUMENT_BUTTON));
    const auto runs = pt::ShellExecutions();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].verb, W(u"open"));
    EXPECT_EQ(runs[0].file, W(u"https://zq.example.test/models/m5530"));
  });
}

TEST_F(VersionDialog, TheFontsAreEighteenPointBoldAndNinePointAndLiveWhileTheDialogDoes) {
  pt::SetDisplay(120, 32);
  // A first opening loads what the process keeps (icons, the dialog font).
  OpenVersionDialog([](HWND) {});
  const std::size_t before = pt::LiveGdiObjectCount();
  std::size_t whileOpen = 0;
  for (int opening = 0; opening < 2; ++opening) {
    OpenVersionDialog([&](HWND dialog) {
      const LOGFONTW title = FontOf(dialog, ABOUT_TITLE);
      const LOGFONTW body = FontOf(dialog, ABOUT_VERSION_TEXT);
      EXPECT_EQ(title.lfHeight, -MulDiv(18, 120, 72));
      EXPECT_EQ(title.lfWeight, FW_BOLD);
      EXPECT_EQ(body.lfHeight, -MulDiv(9, 120, 72));
      EXPECT_EQ(body.lfWeight, FW_NORMAL);
      EXPECT_EQ(WText(title.lfFaceName), W(u"Arial"));
      // String 1790 of the driver's resource file is "1".
      EXPECT_EQ(title.lfCharSet, 1);
      EXPECT_EQ(body.lfCharSet, 1);
      // A second paint makes no new fonts.
      const std::size_t painted = pt::LiveGdiObjectCount();
      InvalidateRect(dialog, nullptr, TRUE);
      UpdateWindow(dialog);
      EXPECT_EQ(pt::LiveGdiObjectCount(), painted);
      if (opening == 0) {
        whileOpen = painted;
      } else {
        EXPECT_EQ(painted, whileOpen) << "the next opening makes them again";
      }
    });
    EXPECT_EQ(pt::LiveGdiObjectCount(), before) << "WM_DESTROY deletes both fonts";
  }
  pt::SetDisplay(96, 32);
}

class VersionDialogTexts : public VersionDialog {
 protected:
  void SetUp() override {
    resourceFile = u"listtest.xrs";
    VersionDialog::SetUp();
  }
};

TEST_F(VersionDialogTexts, AShiftJisDialogFontKeepsTheTemplatesCharsetAndTheOverridesApply) {
  OpenVersionDialog([&](HWND dialog) {
    const LOGFONTW title = FontOf(dialog, ABOUT_TITLE);
    const LOGFONTW body = FontOf(dialog, ABOUT_VERSION_TEXT);
    // Dialog charset 128 keeps 0; string 1790 naming 128 changes nothing.
    EXPECT_EQ(title.lfCharSet, 0);
    EXPECT_EQ(body.lfCharSet, 0);
    EXPECT_EQ(WText(title.lfFaceName), W(u"Courier New"));
    EXPECT_EQ(WText(body.lfFaceName), W(u"Times New Roman"));
    EXPECT_EQ(title.lfHeight, -MulDiv(20, 96, 72));
    EXPECT_EQ(body.lfHeight, -MulDiv(11, 96, 72));
    EXPECT_EQ(title.lfWeight, FW_BOLD);
    // An empty second note and no comment: no line, the notes are hidden.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, ABOUT_NOTES)));
    // The larger faces need more lines than the template's rectangles hold:
    // each text gets the height it needs, and nothing below overlaps it.
    for (const INT id : {ABOUT_TITLE, ABOUT_VERSION_TEXT}) {
      SCOPED_TRACE(id);
      HWND control = GetDlgItem(dialog, id);
      const WText text = Text(dialog, id);
      HDC dc = GetDC(control);
      HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
      RECT client{};
      GetClientRect(control, &client);
      RECT needed{0, 0, client.right, 0};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
      SelectObject(dc, previous);
      ReleaseDC(control, dc);
      EXPECT_GE(client.bottom, needed.bottom);
    }
    RECT titleBox{}, bodyBox{}, okBox{}, frame{};
    GetWindowRect(GetDlgItem(dialog, ABOUT_TITLE), &titleBox);
    GetWindowRect(GetDlgItem(dialog, ABOUT_VERSION_TEXT), &bodyBox);
    GetWindowRect(GetDlgItem(dialog, PG_COMMON_OK), &okBox);
    GetClientRect(dialog, &frame);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&frame), 2);
    EXPECT_LE(titleBox.bottom, bodyBox.top);
    EXPECT_LE(bodyBox.bottom, okBox.top);
    EXPECT_LE(okBox.bottom, frame.bottom) << "the dialog grew with its texts";
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("version_dialog_overrides.png")));
  });
}

class VersionDialogBaltic : public VersionDialog {
 protected:
  void SetUp() override {
    resourceFile = u"listtest186.xrs";
    VersionDialog::SetUp();
  }
};

TEST_F(VersionDialogBaltic, StringSeventeenNinetyNamesTheCharsetInPlaceOfTheDialogs) {
  OpenVersionDialog([&](HWND dialog) {
    EXPECT_EQ(FontOf(dialog, ABOUT_TITLE).lfCharSet, 186);
    EXPECT_EQ(FontOf(dialog, ABOUT_VERSION_TEXT).lfCharSet, 186);
  });
}

class VersionDialogBuildOnly : public VersionDialog {
 protected:
  void SetUp() override {
    databasePath = u"F:\\SETLST26.DDD";
    VersionDialog::SetUp();
  }
};

TEST_F(VersionDialogBuildOnly, ATwoSixDatabaseShowsOnlyItsBuild) {
  OpenVersionDialog([&](HWND dialog) {
    const WText text = Text(dialog, ABOUT_VERSION_TEXT);
    EXPECT_NE(text.find(W(u"\nModel database version 7\nDisplay language: English (United States)")), WText::npos);
  });
}

}  // namespace version_dialog_test
