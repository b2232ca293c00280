// The colour-profile page (window 27) over the colour fixture model in the
// driver's template, with profiles built by the test on drive C: and the
// file dialogs and message boxes scripted: a stored profile that is gone or
// no profile, a picked profile that is accepted or refused, the CMYK
// entries, paths the ANSI code page cannot name, and restore defaults.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "colour_adjust.h"
#include "colour_page_env.h"

namespace colour_profiles_test {

using namespace colour_page_env;

// The 128-byte header of an ICC profile and the first bytes of its tag
// count, with the signature, class, colour space and connection space given.
std::vector<BYTE> ProfileBytes(const char* deviceClass, const char* colourSpace, const char* connection,
                               const char* signature = "acsp", size_t cb = 132) {
  // Bytes that are not put below stay zero. With the default of 132 that leaves a whole 128-byte
  // header followed by a tag count of 0.
  std::vector<BYTE> bytes(cb, 0);
  // Copies four tag characters without their terminator. The bounds check lets cb be smaller than
  // the header without writing past the vector; at cb 100 all four tags still fit, the last ending
  // at byte 40.
  auto put = [&](size_t offset, const char* tag) {
    for (size_t i = 0; i < 4 && offset + i < bytes.size(); ++i) bytes[offset + i] = static_cast<BYTE>(tag[i]);
  };
  // The size field is big-endian, so byte 3 is its lowest byte: 132 is stored as 00 00 00 84 hex.
  // One byte is enough only for sizes up to 255.
  if (cb >= 4) bytes[3] = static_cast<BYTE>(cb);
  put(12, deviceClass);
  put(16, colourSpace);
  put(20, connection);
  put(36, signature);
  return bytes;
}

// The user picks pszPath in the file dialog.
pt::FileDialogAnswer Answer(const WText& path) {
  pt::FileDialogAnswer answer{};
  answer.path = path;
  return answer;
}

// Paths and flags are stored in the base fixture's settings before the page opens, while
// CurrentText reads the open sheet's copy. Expectations on the current settings therefore belong
// inside the function given to RunProfiles.
class ColourProfilesTest : public ColourPageEnv {
 protected:
  // Scripted dialogs and the ANSI code page live outside the fixture object, so they are put back
  // here even when a test stops early. Without the return to 1252, a test that switched to 932
  // would change the path checks of the tests after it.
  void TearDown() override {
    pt::ResetCommonDialogs();
    pt::SetAnsiCodePage(1252);
    ColourPageEnv::TearDown();
  }

  // Writes a file on drive C: (its folder made first) and answers its path.
  static WText WriteProfile(const char16_t* path, const std::vector<BYTE>& bytes) {
    const WText full = W(path);
    // Cuts at the last backslash, so C:\Profiles\bad.icm gives C:\Profiles. CreateDirectoryW makes
    // just that last level, which is why the tests keep their files one folder below the root; its
    // failure on an existing folder is ignored.
    WText folder = full.substr(0, full.find_last_of(u'\\'));
    CreateDirectoryW(folder.c_str(), nullptr);
    // CREATE_ALWAYS empties an existing file, so a loop can write the same path again with other
    // contents and no bytes of the earlier ones remain.
    HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // ASSERT_NE cannot be used here because it returns without a value, and this function has to
    // answer a path.
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return full;
  }

  static WText ComboText(HWND page, INT id, INT entry) {
    HWND combo = GetDlgItem(page, id);
    // CB_GETLBTEXT copies the whole entry without being told the buffer size, so these 300
    // characters must hold the longest entry. A bad index, including the -1 of an empty selection,
    // gives CB_ERR and ends as an empty text.
    WCHAR text[300] = {};
    if (SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text)) < 0) return {};
    return text;
  }
  // Answers -1 (CB_ERR) when no entry is selected, which differs from every entry number the tests
  // expect.
  static INT Selected(HWND page, INT id) {
    return static_cast<INT>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
  }
  static INT Count(HWND page, INT id) { return static_cast<INT>(SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0)); }

  // A text setting of the open sheet's current settings.
  WText CurrentText(WORD wId) {
    // For a text setting the value comes back as a pointer carried in an integer. The type is not
    // looked at, so wId must name a text setting. No open sheet, a failed read and a null value
    // all give an empty text.
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    if (sheet == nullptr ||
        DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &value) !=
            DMA_OK ||
        value == 0)
      return {};
    return reinterpret_cast<LPCWSTR>(value);
  }
  // Stores a path in the test's settings before the page opens.
  void SetPath(WORD wId, const WText& path) {
    // The whole zeroed field is handed over, not just the used characters, so sizeof(block) is the
    // size in bytes of the full path field. lstrcpynW keeps room for the terminator and cuts a
    // longer path.
    WCHAR block[CPROF_PATH_CHARS] = {};
    lstrcpynW(block, path.c_str(), CPROF_PATH_CHARS);
    LPCWSTR value = block;
    // The setter takes the address of the pointer to the text, not the text itself. A failed
    // assertion leaves only this helper; the calling test runs on.
    ASSERT_EQ(DMAC_SetValue(wId, settings.data(), printer.data(), DMA_TYPE_TEXT, sizeof(block), &value), DMA_OK);
  }

  void RunProfiles(const std::function<void(HWND sheetWindow, HWND page)>& act) { RunPage(act, &kProfilesEntry); }
};

// The path is stored with its flag on, but no file is written there, so opening the page has to
// find it missing. The box must be scripted before RunProfiles because it appears while the page
// opens.
TEST_F(ColourProfilesTest, AStoredRgbProfileThatIsGoneIsDroppedWithOneMessage) {
  SetPath(CPROF_SET_RGB_PATH, W(u"C:\\Profiles\\gone.icm"));
  Set(CPROF_SET_RGB_FILE, 1);
  pt::ExpectMessageBox(
      pt::ExpectedMessageBox{IDOK, WText(W(u"cannot be opened:\ngone.icm")), WText(W(u"Printer Settings")), kWarning});
  RunProfiles([&](HWND sheetWindow, HWND page) {
    EXPECT_EQ(Selected(page, CPROF_RGB_COMBO), 0);
    EXPECT_EQ(Count(page, CPROF_RGB_COMBO), 1) << "no file entry";
    EXPECT_EQ(ComboText(page, CPROF_RGB_COMBO, 0), W(u"Driver's color profile"));
    EXPECT_EQ(CurrentText(CPROF_SET_RGB_PATH), WText());
    EXPECT_EQ(Current(CPROF_SET_RGB_FILE), 0);
    EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("colour_profiles.png")));
  });
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u) << "shown once, not again at activation";
}

// Each case breaks one thing and leaves the rest valid, so a refusal points to that one check. The
// 100-byte case still carries correct tags within its first 40 bytes and fails on length alone.
TEST_F(ColourProfilesTest, AStoredFileThatIsNoUsableProfileIsRefusedAndNothingIsKept) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {"short", ProfileBytes("mntr", "RGB ", "XYZ ", "acsp", 100)},
      {"no signature", ProfileBytes("mntr", "RGB ", "XYZ ", "abcd")},
      {"printer class", ProfileBytes("prtr", "RGB ", "XYZ ")},
      {"CMYK space", ProfileBytes("mntr", "CMYK", "XYZ ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the boxes of the previous case, so the pending count at the end of the loop speaks
    // for this case only.
    pt::ResetMessageBoxes();
    const WText path = WriteProfile(u"C:\\Profiles\\bad.icm", c.bytes);
    SetPath(CPROF_SET_RGB_PATH, path);
    Set(CPROF_SET_RGB_FILE, 1);
    pt::ExpectMessageBox(
        pt::ExpectedMessageBox{IDOK, WText(W(u"not a color profile")), WText(W(u"Printer Settings")), kWarning});
    RunProfiles([&](HWND, HWND page) {
      EXPECT_EQ(Selected(page, CPROF_RGB_COMBO), 0);
      EXPECT_EQ(Count(page, CPROF_RGB_COMBO), 1);
      EXPECT_EQ(CurrentText(CPROF_SET_RGB_PATH), WText());
      EXPECT_EQ(Current(CPROF_SET_RGB_FILE), 0);
    });
    // The page must really have shown the box: an expectation that was never used would still be
    // pending.
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
  }
}

// Here the connection space is Lab, where most other good profiles of these tests use XYZ, so both
// are shown to be accepted.
TEST_F(ColourProfilesTest, AStoredUsableProfileIsShownByItsFileName) {
  const WText path = WriteProfile(u"C:\\Profiles\\office.icm", ProfileBytes("mntr", "RGB ", "Lab "));
  SetPath(CPROF_SET_RGB_PATH, path);
  Set(CPROF_SET_RGB_FILE, 1);
  RunProfiles([&](HWND, HWND page) {
    EXPECT_EQ(Count(page, CPROF_RGB_COMBO), 2);
    EXPECT_EQ(ComboText(page, CPROF_RGB_COMBO, 1), W(u"office.icm"));
    EXPECT_EQ(Selected(page, CPROF_RGB_COMBO), 1);
    // Back to the driver's choice: the flag follows, the file stays listed.
    ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, CPROF_RGB_COMBO), 0));
    EXPECT_EQ(Current(CPROF_SET_RGB_FILE), 0);
    EXPECT_EQ(CurrentText(CPROF_SET_RGB_PATH), path);
    EXPECT_EQ(Count(page, CPROF_RGB_COMBO), 2);
  });
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());
}

// The good file has the scanner class, so this also covers a class other than the monitor's. The
// bad one is 200 bytes long, enough for a header, and holds x where the signature belongs.
TEST_F(ColourProfilesTest, APickedProfileIsStoredAndShownANonProfileIsRefusedAndAskedAgain) {
  const WText good = WriteProfile(u"C:\\Profiles\\screen.icc", ProfileBytes("scnr", "RGB ", "XYZ "));
  const WText bad = WriteProfile(u"C:\\Profiles\\notes.txt", std::vector<BYTE>(200, 'x'));
  // Answers are used in the order they are queued: the bad file comes first, and its refusal
  // brings the second dialog that takes the good one.
  pt::AnswerFileDialog(Answer(bad));
  pt::AnswerFileDialog(Answer(good));
  pt::ExpectMessageBox(
      pt::ExpectedMessageBox{IDOK, WText(W(u"not a color profile")), WText(W(u"Printer Settings")), kWarning});
  RunProfiles([&](HWND sheetWindow, HWND page) {
    ASSERT_TRUE(pt::ClickDlgItem(page, CPROF_RGB_BROWSE));
    EXPECT_EQ(pt::ShownFileDialogs().size(), 2u) << "the refused file shows the dialog again";
    EXPECT_EQ(Current(CPROF_SET_RGB_FILE), 1);
    EXPECT_EQ(CurrentText(CPROF_SET_RGB_PATH), good);
    EXPECT_EQ(ComboText(page, CPROF_RGB_COMBO, Selected(page, CPROF_RGB_COMBO)), W(u"screen.icc"));
    EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("colour_profiles_picked.png")));
  });
  const auto dialogs = pt::ShownFileDialogs();
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs[0].title, W(u"Select a Color Profile"));
  EXPECT_EQ(dialogs[0].defaultExtension, W(u"icm"));
  EXPECT_EQ(pt::PendingFileDialogAnswers(), 0u);
}

TEST_F(ColourProfilesTest, APickedFileThatCannotBeOpenedIsNamedAndNothingIsStored) {
  // This file is never picked. Writing it creates the folder, so only the file itself is missing
  // when the picked path is opened.
  WriteProfile(u"C:\\Profiles\\other.icm", ProfileBytes("mntr", "RGB ", "XYZ "));
  pt::AnswerFileDialog(Answer(W(u"C:\\Profiles\\missing.icm")));
  pt::AnswerFileDialog(pt::FileDialogAnswer{std::nullopt, false, std::nullopt});  // then Cancel
  pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, WText(W(u"cannot be opened:\nmissing.icm")),
                                              WText(W(u"Printer Settings")), kWarning});
  RunProfiles([&](HWND, HWND page) {
    ASSERT_TRUE(pt::ClickDlgItem(page, CPROF_CMYK_BROWSE));
    EXPECT_EQ(Selected(page, CPROF_CMYK_COMBO), 0) << "the printer's own choice stays";
    // File 1 with printer 1 is the pair of the printer's own entry, so both flags must still be as
    // they were before the click.
    EXPECT_EQ(Current(CPROF_SET_CMYK_FILE), 1);
    EXPECT_EQ(Current(CPROF_SET_CMYK_PRINTER), 1);
    EXPECT_EQ(CurrentText(CPROF_SET_CMYK_PATH), WText());
  });
}

TEST_F(ColourProfilesTest, CmykEntriesSetBothFlags) {
  const WText path = WriteProfile(u"C:\\Profiles\\press.icm", ProfileBytes("mntr", "RGB ", "XYZ "));
  // The third combo entry exists because a path is stored; without it there would be no file entry
  // to pick.
  SetPath(CPROF_SET_CMYK_PATH, path);
  struct Case {
    INT entry;
    INT file;
    INT printer;
  };
  RunProfiles([&](HWND, HWND page) {
    ASSERT_EQ(Count(page, CPROF_CMYK_COMBO), 3);
    EXPECT_EQ(ComboText(page, CPROF_CMYK_COMBO, 0), W(u"Printer's color profile"));
    EXPECT_EQ(ComboText(page, CPROF_CMYK_COMBO, 1), W(u"Driver's color profile"));
    EXPECT_EQ(ComboText(page, CPROF_CMYK_COMBO, 2), W(u"press.icm"));
    // The combo starts on entry 0, so the order 2, 1, 0 makes each pick a real change. File and
    // printer flags become 1 and 0 for the file, 0 and 0 for the driver, 1 and 1 for the printer.
    for (const Case& c : {Case{2, 1, 0}, Case{1, 0, 0}, Case{0, 1, 1}}) {
      SCOPED_TRACE(c.entry);
      ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, CPROF_CMYK_COMBO), c.entry));
      EXPECT_EQ(Current(CPROF_SET_CMYK_FILE), c.file);
      EXPECT_EQ(Current(CPROF_SET_CMYK_PRINTER), c.printer);
      EXPECT_EQ(Selected(page, CPROF_CMYK_COMBO), c.entry);
    }
  });
}

// The reverse of the table above: the stored flags 0 and 0 must select entry 1 when the page
// opens.
TEST_F(ColourProfilesTest, TheCmykComboOpensOnTheDriversChoiceWhenBothFlagsAreOff) {
  Set(CPROF_SET_CMYK_FILE, 0);
  Set(CPROF_SET_CMYK_PRINTER, 0);
  RunProfiles([&](HWND, HWND page) { EXPECT_EQ(Selected(page, CPROF_CMYK_COMBO), 1); });
}

TEST_F(ColourProfilesTest, APathWithoutAnExactAnsiFormIsRefused) {
  struct Case {
    UINT codePage;
    const char16_t* path;
  };
  // Greek is outside 1252 (its best fit would be another name); a Hangul
  // syllable is outside 932.
  const Case cases[] = {{1252, u"C:\\Profiles\\\u03B1.icm"}, {932, u"C:\\Profiles\\\uAC00.icm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    ASSERT_TRUE(pt::SetAnsiCodePage(c.codePage));
    pt::ResetMessageBoxes();
    // The file is a good profile: only its name is refused.
    const WText path = WriteProfile(c.path, ProfileBytes("mntr", "RGB ", "XYZ "));
    pt::ExpectMessageBox(
        pt::ExpectedMessageBox{IDOK, WText(W(u"not a color profile")), WText(W(u"Printer Settings")), kWarning});
    EXPECT_FALSE(PG_CheckProfileFile(nullptr, UTIL_ResourceModule(), path.c_str()));
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
  }
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  pt::ResetMessageBoxes();
  // Katakana has a double-byte form in 932, so the same kind of profile now passes. This shows
  // that the refusals above depend on the code page and not on non-ASCII names in general.
  const WText kana = WriteProfile(u"C:\\Profiles\\\u30AB.icm", ProfileBytes("mntr", "RGB ", "XYZ "));
  EXPECT_TRUE(PG_CheckProfileFile(nullptr, UTIL_ResourceModule(), kana.c_str())) << "in the page it has a form";
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());
}

TEST_F(ColourProfilesTest, APathLongerThanTheStoredBytesIsRefusedNotShortened) {
  // 12 double-byte characters more than 128 bytes hold, under 932.
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  // Under 932 the path takes 5 + 62 * 2 + 4 = 133 bytes before its terminator, but only 71
  // characters. A check that counted characters would let it through.
  std::u16string name(62, u'\u30AB');
  const std::u16string full = u"C:\\P\\" + name + u".icm";
  const WText path = WriteProfile(full.c_str(), ProfileBytes("mntr", "RGB ", "XYZ "));
  pt::ExpectMessageBox(
      pt::ExpectedMessageBox{IDOK, WText(W(u"not a color profile")), WText(W(u"Printer Settings")), kWarning});
  EXPECT_FALSE(PG_CheckProfileFile(nullptr, UTIL_ResourceModule(), path.c_str()));
  EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
}

TEST_F(ColourProfilesTest, RestoreDefaultsPutsBothCombosOnTheirFirstEntry) {
  const WText rgb = WriteProfile(u"C:\\Profiles\\a.icm", ProfileBytes("mntr", "RGB ", "XYZ "));
  const WText cmyk = WriteProfile(u"C:\\Profiles\\b.icm", ProfileBytes("mntr", "RGB ", "XYZ "));
  SetPath(CPROF_SET_RGB_PATH, rgb);
  SetPath(CPROF_SET_CMYK_PATH, cmyk);
  Set(CPROF_SET_RGB_FILE, 1);
  Set(CPROF_SET_CMYK_FILE, 1);
  Set(CPROF_SET_CMYK_PRINTER, 0);
  RunProfiles([&](HWND, HWND page) {
    // Both combos must first stand away from entry 0, RGB on its file and CMYK on its third entry
    // through the flags 1 and 0. Otherwise the button could do nothing and the test would still
    // pass.
    EXPECT_EQ(Selected(page, CPROF_RGB_COMBO), 1);
    EXPECT_EQ(Selected(page, CPROF_CMYK_COMBO), 2);
    ASSERT_TRUE(pt::ClickDlgItem(page, CPROF_DEFAULTS_BUTTON));
    EXPECT_EQ(Selected(page, CPROF_RGB_COMBO), 0);
    EXPECT_EQ(Selected(page, CPROF_CMYK_COMBO), 0);
  });
}

}  // namespace colour_profiles_test
