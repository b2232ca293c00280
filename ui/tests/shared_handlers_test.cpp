// The shared handlers and helpers of the feature pages, run inside the
// custom size dialog (window 55) over the item fixture model: range and
// composed labels, the font selection written into the watermark and second
// font settings, the preview fonts, the restricted restore-defaults button,
// controls shown by a trigger item, rebuilt choice lists and the
// placeholder handler.
#include <gtest/gtest.h>
#include <platform/testing_pixels.h>

#include <vector>

#include "custom_size_env.h"
#include "dma_api.h"
#include "page_engine/choice_cache.h"
#include "page_engine/font_list.h"
#include "page_engine/keyed_list.h"
#include "page_parts/choice_reload.h"
#include "page_parts/font_selection.h"
#include "page_parts/label_helpers.h"
#include "page_parts/shared_handlers.h"

namespace shared_handlers_test {

using namespace custom_size_env;

// A context of the open dialog for calling handlers and helpers directly.
struct DialogContext {
  // Zeroed first, so the destructor finds a null buffer if the initialisation below never gets as
  // far as allocating one.
  ControlContext context{};
  explicit DialogContext(HWND dialog, UINT uMessage = WM_COMMAND) {
    // An EXPECT rather than an ASSERT, because a fatal gtest assertion returns from its function
    // and cannot be used in a constructor. A failed initialisation is reported and the test body
    // still runs.
    EXPECT_TRUE(PG_InitControlContext(&context, dialog, nullptr, 55, uMessage, PG_TYPE_DIALOG));
  }
  ~DialogContext() {
    // The calls made through the context can leave an allocated id buffer in it, and this object
    // owns that buffer. Checks with PG_ContextBufferHasId therefore have to run while the
    // DialogContext is still alive.
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
  }
};

// Takes over a GlobalAlloc'ed string: the text is copied before the block is freed, so the caller
// must not use or free the pointer afterwards. Null gives an empty text, which lets a failed
// formatting show up as a plain mismatch.
WText TakeText(LPWSTR pszText) {
  WText text = pszText != nullptr ? WText(pszText) : WText();
  if (pszText != nullptr) GlobalFree(pszText);
  return text;
}

// Adds text access on two sides of the dialog: SetText writes the fixture's own settings before a
// dialog is opened, while CurrentText reads the settings the open sheet works on. CurrentText
// therefore needs a running dialog.
class SharedHandlersTest : public CustomSizeEnv {
 protected:
  // The dialog's current settings as text (face names).
  WText CurrentText(WORD wId) {
    // The zero start values make a failed read end in the empty text below instead of a cast of
    // garbage.
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(
        DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &value),
        DMA_OK);
    // A text setting comes back as a pointer inside the integer value, so the type is checked
    // before the cast. The text is copied, and the result does not depend on later writes to the
    // setting.
    return type == DMA_TYPE_TEXT && value != 0 ? WText(reinterpret_cast<LPCWSTR>(value)) : WText();
  }

  void SetText(WORD wId, const char16_t* text) {
    LPCWSTR value = W(text);
    // For a text the data manager expects the address of the string pointer, not the string
    // itself. The ASSERT ends only this helper; the calling test goes on.
    ASSERT_EQ(DMAC_SetValue(wId, settings.data(), printer.data(), DMA_TYPE_TEXT, 64, &value), DMA_OK);
  }
};

// ---- labels --------------------------------------------------------------------------

TEST_F(SharedHandlersTest, RangeTextsConvertAndRoundOnlyWhereTheRulesSay) {
  // Capability bits are numbered across the 32-bit words, so bit 35 is bit 3 of the second word: 1
  // << 3 = 8.
  constexpr DWORD kShortInch = 1u << (35 - 32);
  struct Case {
    const char* what;
    WORD setting;
    INT minimum;
    INT maximum;
    INT units;
    bool roundingFlag;
    const char16_t* expected;
  };
  // The slot and width limits are tenths of a millimetre: 1000 / 254 = 3.94 in and 2200 / 254 =
  // 8.66 in, which the rounding flag turns into 3.90 and 8.70. The shift limits are whole
  // millimetres: 50 / 25.4 = 1.97, and the expected text cuts this to 1.9 instead of rounding it
  // to 2.0.
  const Case cases[] = {
      {"slot width, inches, rounded to tens", 5889, 1000, 2200, 1, true, u"3.90 to 8.70 in"},
      {"slot width, inches, without the flag", 5889, 1000, 2200, 1, false, u"3.94 to 8.66 in"},
      {"slot length, inches, rounded", 5928, 1230, 3556, 1, true, u"4.80 to 14.00 in"},
      {"document width is not a slot", 1863, 1000, 2200, 1, true, u"3.94 to 8.66 in"},
      {"a shift is never rounded", 268, -50, 50, 1, true, u"-1.9 to 1.9 in"},
      {"millimetres keep one decimal", 5889, 1000, 2159, 0, true, u"100.0 to 215.9 mm"},
  };
  RunSizeDialog([&](HWND dialog) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The flag is switched while the dialog stays open, so the formatter has to look at the
      // sheet state on each call and may not remember an earlier answer.
      state.adwCapabilities[1] = c.roundingFlag ? kShortInch : 0;
      LPWSTR text = nullptr;
      // The formatter allocates the text and hands it over; TakeText below frees it for each case.
      EXPECT_TRUE(CTL_FormatItemRange(dialog, c.setting, c.minimum, c.maximum, c.units, &text));
      EXPECT_EQ(TakeText(text), W(c.expected));
    }
  });
}

// The mnemonic marker goes before the first matching letter whatever its case. Only when the text
// has no such letter is the whole prefix appended, after the extra text and before the colon. A
// missing prefix is allowed, a missing text is a failure.
TEST_F(SharedHandlersTest, ComposedLabelsPlaceTheMnemonicOrKeepThePrefix) {
  HMODULE resources = UTIL_ResourceModule();
  struct UnitCase {
    INT textId;
    INT prefixId;
    const char16_t* extra;
    const char16_t* expected;  // null: fails
  };
  // 9310 "(&W)": "Watermark" has a w; "Printer Settings" has none and keeps
  // the prefix with its marker.
  const UnitCase unitCases[] = {
      {302, 9310, nullptr, u"&Watermark:"},
      {302, 9310, u" 2", u"&Watermark 2:"},
      {265, 9310, u" 2", u"Printer Settings 2(&W):"},
      {265, PG_NONE, nullptr, u"Printer Settings:"},
      {PG_NONE, 9310, nullptr, nullptr},
  };
  for (const UnitCase& c : unitCases) {
    SCOPED_TRACE(c.textId);
    // Cleared for each case, so that a label left over from the previous one cannot pass for a new
    // result.
    WCHAR out[PG_LABEL_CHARS] = {};
    // Needs only the resource module, which is why these cases run without a dialog, unlike the
    // feature labels further down.
    const BOOL made = CTL_ComposeUnitText(resources, out, PG_LABEL_CHARS, c.textId, c.prefixId, 466,
                                          c.extra != nullptr ? W(c.extra) : nullptr);
    EXPECT_EQ(made != FALSE, c.expected != nullptr);
    if (c.expected != nullptr) {
      // Compared only after a success; what the buffer holds after a failure is left open.
      EXPECT_EQ(WText(out), W(c.expected));
    }
  }
  RunSizeDialog([&](HWND dialog) {
    struct FeatureCase {
      WORD setting;
      const char16_t* expected;  // null: fails
    };
    // \"Width\" contains the letter and takes the marker in place. \"Length (x)\" has no w and
    // gets \"(&W)\" behind the extra text. Setting 9999 has no name to build a label from, so the
    // call has to fail.
    for (const FeatureCase& c : {FeatureCase{1863, u"&Width (x):"}, FeatureCase{1864, u"Length (x)(&W):"},
                                 FeatureCase{9999, nullptr}}) {
      SCOPED_TRACE(c.setting);
      WCHAR out[PG_LABEL_CHARS] = {};
      EXPECT_EQ(
          CTL_ComposeFeatureLabel(dialog, out, PG_LABEL_CHARS, c.setting, 9310, 466, W(u" (x)")) != FALSE,
          c.expected != nullptr);
      if (c.expected != nullptr) {
        EXPECT_EQ(WText(out), W(c.expected));
      }
    }
    // The zero ends the list, so a control id of 0 cannot be part of it.
    const INT ids[] = {CSIZE_WIDTH_UNIT, CSIZE_LENGTH_UNIT, 0};
    // Unit 1 is inches here as in the range cases above. The label of the second id is the one
    // read back, which shows that the walk goes past the first entry.
    EXPECT_TRUE(CTL_SetUnitLabels(dialog, 1, ids));
    EXPECT_EQ(Text(dialog, CSIZE_LENGTH_UNIT), W(u"in"));
    EXPECT_FALSE(CTL_SetUnitLabels(dialog, 0, nullptr));
  });
}

// ---- the font selection --------------------------------------------------------------

LOGFONTW Font(const char16_t* face, BYTE bFirst, BYTE bCharSet, BYTE bPitch, LONG nWidth) {
  // bFirst seeds five neighbouring values, so a field that ends up in the wrong setting is
  // noticed. With bFirst 10, underline is 10, strikeout 11, output precision 12, clip precision 13
  // and quality 14. They are markers for the comparison, not sensible font attributes.
  LOGFONTW font{};
  // Copies at most LF_FACESIZE - 1 characters and always terminates, so a longer face name would
  // be cut.
  lstrcpynW(font.lfFaceName, W(face), LF_FACESIZE);
  font.lfUnderline = bFirst;
  font.lfStrikeOut = static_cast<BYTE>(bFirst + 1);
  font.lfCharSet = bCharSet;
  font.lfOutPrecision = static_cast<BYTE>(bFirst + 2);
  font.lfClipPrecision = static_cast<BYTE>(bFirst + 3);
  font.lfQuality = static_cast<BYTE>(bFirst + 4);
  font.lfPitchAndFamily = bPitch;
  font.lfWidth = nWidth;
  return font;
}

// Lends the fixture's font array to the sheet state. The state only points at it, so
// UseSheetFonts(0) has to take the pointer back before the environment is torn down.
class FontSelectionTest : public SharedHandlersTest {
 protected:
  // The sheet's screen fonts: the first is its default.
  LOGFONTW fonts[2] = {Font(u"Times New Roman", 1, 77, 0x55, 11), Font(u"Arial", 10, 0, 0x22, 13)};

  void UseSheetFonts(WORD cFonts) {
    // At most 2, the size of the array. A count of 1 offers only Times New Roman, which makes
    // Arial unknown to the sheet; a count of 0 goes with a null pointer.
    state.cSheetFonts = cFonts;
    state.pSheetFonts = cFonts != 0 ? fonts : nullptr;
  }
  void TearDown() override {
    // Must come before the base teardown: the array is a member of this fixture and not a heap
    // block the state could own.
    UseSheetFonts(0);
    SharedHandlersTest::TearDown();
  }
};

// Two groups of origins behave differently. For sheet, unknown and unresolved faces the face name
// is written first and all eight attributes come from the sheet font. For device and fallback
// faces the stored name stays, and character set and pitch come from the resolver instead.
TEST_F(FontSelectionTest, EachOriginWritesItsRowsInTableOrder) {
  struct Case {
    const char* what;
    INT kind;
    const char16_t* face;
    WORD sheetFonts;
    INT origin;            // what the face resolves to; 0: not resolved
    const LOGFONTW* from;  // the font whose fields are written
    const char16_t* faceAfter;
  };
  // The fonts differ in every attribute, so fonts[0] and fonts[1] cannot be confused in the
  // results. In the last case the sheet has one font only, and both name and attributes fall back
  // to it.
  const Case cases[] = {
      {"a sheet font", 1, u"Arial", 2, PG_FONT_KIND_SHEET, &fonts[1], u"Arial"},
      {"an unknown face shown in the fallback", 2, u"Zapf Chancery", 2, PG_FONT_KIND_UNKNOWN, &fonts[1],
       u"Arial"},
      {"a device font", 1, u"CG Times", 2, PG_FONT_KIND_DEVICE, &fonts[0], u"CG Times"},
      {"a device font shown in the fallback", 2, u"Courier", 2, PG_FONT_KIND_FALLBACK, &fonts[1], u"Courier"},
      {"nothing resolves: the sheet's default", 1, u"Zapf Chancery", 1, PG_FONT_KIND_NONE, &fonts[0],
       u"Times New Roman"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Font kind 1 keeps its face in 305 and its attributes in 312 to 319, kind 2 in 358 and 365 to
    // 372.
    const WORD faceSetting = c.kind == 1 ? 305 : 358;
    const WORD first = c.kind == 1 ? 312 : 365;
    // Face and sheet fonts are both in place before the dialog opens, because everything inside
    // works on the sheet's current settings and state.
    SetText(faceSetting, c.face);
    UseSheetFonts(c.sheetFonts);
    RunSizeDialog([&](HWND dialog) {
      INT origin = 0;
      BYTE charSet = 0;
      BYTE pitch = 0;
      // Resolved separately to establish the origin and to get the character set and pitch the
      // selection should write for a model font. This has to happen before the selection, which
      // may replace the stored face.
      const LOGFONTW* resolved = PG_ResolveFontName(dialog, &state, faceSetting, &origin, &charSet, &pitch);
      // Ends the lambda for this case only; the loop continues with the next one.
      ASSERT_EQ(origin, c.origin);
      // A null result is accepted, since the font written may be the sheet's default even though
      // the face resolved to nothing.
      if (resolved != nullptr) {
        EXPECT_EQ(resolved, c.from);
      }
      const bool modelFont = origin == PG_FONT_KIND_DEVICE || origin == PG_FONT_KIND_FALLBACK;
      DialogContext call(dialog);
      WORD* ids = nullptr;
      // Starts at -1, so a count that was never written is not mistaken for an empty list.
      INT count = -1;
      EXPECT_TRUE(PG_ApplyFontSelection(&call.context, &ids, &count, call.context.pSettings,
                                        call.context.pPrinterSettings, c.kind));
      std::vector<WORD> expected;
      // A sheet font of kind 1 gives nine ids, 305 and then 312 to 319; a device font gives the
      // eight attribute ids alone.
      if (!modelFont) expected.push_back(faceSetting);
      for (WORD i = 0; i < 8; ++i) expected.push_back(static_cast<WORD>(first + i));
      // Fatal, because the vector below is built by reading through the pointer.
      ASSERT_NE(ids, nullptr);
      EXPECT_EQ(std::vector<WORD>(ids, ids + count), expected);
      // The id list is allocated by the call and belongs to the caller.
      GlobalFree(ids);
      EXPECT_EQ(CurrentText(faceSetting), W(c.faceAfter));
      const LOGFONTW& f = *c.from;
      // The position in this array is the offset from the first attribute setting. For the sheet
      // font Arial the settings 312 to 319 hold 10, 11, 0, 12, 13, 14, 34 (0x22) and 13.
      const INT values[8] = {
          f.lfUnderline,     f.lfStrikeOut, modelFont ? charSet : f.lfCharSet,      f.lfOutPrecision,
          f.lfClipPrecision, f.lfQuality,   modelFont ? pitch : f.lfPitchAndFamily, f.lfWidth};
      for (WORD i = 0; i < 8; ++i) EXPECT_EQ(Current(static_cast<WORD>(first + i)), values[i]) << first + i;
      if (modelFont) {
        // Guards the check above: if the model font had the same character set and pitch as the
        // sheet font, the test could not tell whose values were written. Multiplying by 256 joins
        // the two bytes into one number without overlap.
        EXPECT_NE(charSet * 256 + pitch, f.lfCharSet * 256 + f.lfPitchAndFamily);
      }
    });
  }
}

// Having no font to offer is not an error: the call succeeds with a null list and count 0. An
// unknown font kind is refused instead.
TEST_F(FontSelectionTest, NoFontAtAllWritesNothingAndAnswersOne) {
  // Arial is known only through the sheet's fonts, so with none of them it resolves to nothing and
  // there is no default to fall back to.
  SetText(305, u"Arial");
  UseSheetFonts(0);
  RunSizeDialog([&](HWND dialog) {
    DialogContext call(dialog);
    // A non-null start value, never dereferenced, shows that the call itself sets the list to
    // null.
    WORD* ids = reinterpret_cast<WORD*>(1);
    INT count = -1;
    EXPECT_TRUE(PG_ApplyFontSelection(&call.context, &ids, &count, call.context.pSettings,
                                      call.context.pPrinterSettings, 1));
    EXPECT_EQ(ids, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(PG_ApplyFontSelection(&call.context, &ids, &count, call.context.pSettings,
                                       call.context.pPrinterSettings, 3))
        << "no font kind 3";
  });
}

// The data manager with a write that fails on request: its two entry points
// forward to the real kestdm.
PFN_DMA_GETVALUE g_realGet = nullptr;
// Both pointers are filled in BeforeResources and used by the two wrappers below, which are plain
// exported functions and have no fixture to reach.
PFN_DMA_SETVALUE g_realSet = nullptr;
INT g_failWrite = 0;  // the n-th write from now fails; 0 none
// Reads are forwarded uncounted, so the number in g_failWrite refers to writes alone, however
// often the code reads in between.
WORD WINAPI CountedGet(WORD wId, LPVOID pSettings, LPVOID pPrinter, WORD* pwType, DWORD* pdwSize,
                       ULONG_PTR* pValue, WORD* pwBlock) {
  return g_realGet(wId, pSettings, pPrinter, pwType, pdwSize, pValue, pwBlock);
}
WORD WINAPI CountedSet(WORD wId, LPVOID pSettings, LPVOID pPrinter, WORD wType, INT nSize, LPCVOID pValue) {
  // With 2, the first write lowers the counter to 1 and is forwarded, the second lowers it to 0
  // and fails without reaching the real data manager. At 0 the first condition stops the
  // countdown, so one arming fails one write.
  if (g_failWrite > 0 && --g_failWrite == 0) return DMA_ERR_FAILED;
  return g_realSet(wId, pSettings, pPrinter, wType, nSize, pValue);
}

// Puts the counting wrappers between the driver code and the data manager. The order matters at
// both ends: the real library is loaded before the wrappers are registered and released only after
// the environment has been torn down.
class FontWriteFailureTest : public FontSelectionTest {
 protected:
  HMODULE realDataManager = nullptr;

  // The driver must be registered under the wrapper module's name before the environment goes on,
  // otherwise its calls would go straight to the real library.
  void BeforeResources() override {
    realDataManager = LoadLibraryW(W(u"kestdm.dll"));
    ASSERT_NE(realDataManager, nullptr);
    // The detour through void (*)() avoids the compiler warning about a cast between unrelated
    // function types. The names are the library's export names and have to match exactly.
    g_realGet = reinterpret_cast<PFN_DMA_GETVALUE>(
        reinterpret_cast<void (*)()>(GetProcAddress(realDataManager, "dma_GetValue")));
    g_realSet = reinterpret_cast<PFN_DMA_SETVALUE>(
        reinterpret_cast<void (*)()>(GetProcAddress(realDataManager, "dma_SetValue")));
    // Checked here because the wrappers call these pointers without a test of their own.
    ASSERT_NE(g_realGet, nullptr);
    ASSERT_NE(g_realSet, nullptr);
    pt::FakeModule counted;
    counted.exports["dma_GetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CountedGet));
    counted.exports["dma_SetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CountedSet));
    // Registered first, so the name given to RegisterDriver on the next line can be resolved.
    pt::RegisterFakeModule(u"kestdmcount.dll", counted);
    RegisterDriver(u"kestdmcount.dll");
  }
  void TearDown() override {
    // Disarmed before the base teardown, so that a failure left pending by an aborted test hits
    // neither the teardown nor the next test.
    g_failWrite = 0;
    FontSelectionTest::TearDown();
    // Last, since the wrappers may still forward calls while the environment shuts down. The
    // handle is null when loading it failed in BeforeResources.
    if (realDataManager != nullptr) FreeLibrary(realDataManager);
  }
};

// Arial is a sheet font here, so the face row is written as well and the n-th write is the n-th
// row of the table. A failure in row 3 must give FALSE, no id list and a count of 2.
TEST_F(FontWriteFailureTest, AFailingWriteStopsWithTheRowsWrittenSoFar) {
  SetText(305, u"Arial");
  UseSheetFonts(2);
  RunSizeDialog([&](HWND dialog) {
    DialogContext call(dialog);
    for (INT row = 1; row <= PG_FONT_SELECTION_ROWS; ++row) {
      SCOPED_TRACE(row);
      WORD* ids = reinterpret_cast<WORD*>(1);
      INT count = -1;
      // Armed anew for each row, directly before the call, so that no other write uses up the
      // count.
      g_failWrite = row;
      EXPECT_FALSE(PG_ApplyFontSelection(&call.context, &ids, &count, call.context.pSettings,
                                         call.context.pPrinterSettings, 1));
      EXPECT_EQ(ids, nullptr);
      EXPECT_EQ(count, row - 1);
      EXPECT_EQ(g_failWrite, 0) << "no write after the failing one";
    }
  });
}

// Both heights correspond to ten points: 10 * 96 / 72 = 13.3, which gives 13, and 10 * 144 / 72 =
// 20. The minus sign asks GDI for character height rather than cell height.
TEST_F(SharedHandlersTest, PreviewFontsFollowTheDisplayResolution) {
  struct Case {
    INT dpi;
    LONG height;
  };
  for (const Case& c : {Case{96, -13}, Case{144, -20}}) {
    SCOPED_TRACE(c.dpi);
    // Set before the dialog is opened, so that dialog and fonts see the same resolution.
    pt::SetDisplay(c.dpi, 32);
    RunSizeDialog([&](HWND dialog) {
      // Counted with the dialog already open, which keeps the dialog's own objects out of the
      // comparison.
      const std::size_t before = pt::LiveGdiObjectCount();
      ASSERT_TRUE(CTL_SetPreviewFonts(dialog, &state, CSIZE_WIDTH_RANGE, CSIZE_LENGTH_RANGE));
      // A second call replaces the pair and keeps no old font.
      ASSERT_TRUE(CTL_SetPreviewFonts(dialog, &state, CSIZE_WIDTH_RANGE, CSIZE_LENGTH_RANGE));
      EXPECT_EQ(pt::LiveGdiObjectCount(), before + 2);
      const INT controls[2] = {CSIZE_WIDTH_RANGE, CSIZE_LENGTH_RANGE};
      for (INT i = 0; i < 2; ++i) {
        LOGFONTW font{};
        // GetObjectW answers the number of bytes it copied, so a stale or null handle fails here
        // before the fields are compared.
        ASSERT_EQ(GetObjectW(state.ahPreviewFonts[i], sizeof(font), &font), static_cast<INT>(sizeof(font)));
        EXPECT_EQ(font.lfHeight, c.height);
        EXPECT_EQ(font.lfWeight, 700);
        // The pair differs in this one attribute: the first control gets the upright font, the
        // second the italic one.
        EXPECT_EQ(font.lfItalic, i == 1 ? 1 : 0);
        EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
        EXPECT_EQ(WText(font.lfFaceName), W(u"Times New Roman"));
        // The controls use the very handles kept in the state, not copies, so the state's fonts
        // have to outlive their use by the controls.
        EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, controls[i], WM_GETFONT, 0, 0)),
                  state.ahPreviewFonts[i]);
      }
      if (c.dpi == 144) {
      }
      for (HFONT& font : state.ahPreviewFonts) {
        DeleteObject(font);
        // Nulled together with the deletion, so that nothing later finds a dead handle in the
        // state and deletes it again.
        font = nullptr;
      }
      EXPECT_EQ(pt::LiveGdiObjectCount(), before);
    });
  }
  // The display setting outlives this test's dialogs, so the usual 96 dpi are put back for the
  // tests that follow.
  pt::SetDisplay(96, 32);
  EXPECT_FALSE(CTL_SetPreviewFonts(nullptr, nullptr, 1, 2));
}

// ---- buttons, triggers and the placeholder -------------------------------------------

INT_PTR RestrictedDefaults(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  // The settings a user without permission may reset, ended by 0. The wrapper exists because an
  // item's handler has a fixed signature with no room for the list.
  static const WORD kResetOnly[] = {5146, 5147, 0};
  return PG_RestrictedResetButton(pContext, uMessage, wParam, lParam, pItem, pKindData, kResetOnly);
}
// The item below keeps the address of this action, so it has to be an object with static lifetime.
constexpr ButtonActionData kDefaultsAction = {PG_ACTION_DEFAULTS, nullptr};
// A restore-defaults button as window 13 has it (its control here is the
// dialog's Cancel button, which the test never clicks).
constexpr CtrlInfo kDefaultsButton = {PG_COMMON_CANCEL, 0,       nullptr, PG_KIND_BUTTON, &RestrictedDefaults,
                                      &kDefaultsAction, PG_NONE, PG_NONE, nullptr};

// Two settings tell the two kinds of reset apart. Without permission 5146 goes from 1 to 0 and
// 1863 keeps 1500; with permission 1863 returns to 2100 and 5146 keeps its 1.
TEST_F(SharedHandlersTest, WithoutPermissionTheResetButtonResetsOnlyItsList) {
  struct Case {
    DWORD permission;
    INT width;  // 1863 after the click: the full restore resets the window's settings
    INT group;  // 5146 after the click: only the restricted reset touches it
  };
  for (const Case& c : {Case{0, 1500, 0}, Case{1, 2100, 1}}) {
    SCOPED_TRACE(c.permission);
    // Both start values differ from what a reset would give, so an untouched setting and a reset
    // one cannot look alike.
    Set(1863, 1500);
    Set(5146, 1);
    state.dwPermission = c.permission;
    RunSizeDialog([&](HWND dialog) {
      DialogContext call(dialog);
      // The focus is taken away first; otherwise the later check that the handler gave it to the
      // button could pass by itself.
      SetFocus(nullptr);
      ASSERT_NE(GetFocus(), GetDlgItem(dialog, PG_COMMON_CANCEL));
      EXPECT_EQ(PG_RunItemHandler(&call.context, WM_COMMAND, MAKEWPARAM(PG_COMMON_CANCEL, BN_CLICKED), 0,
                                  &kDefaultsButton, nullptr),
                0);
      EXPECT_EQ(Current(1863), c.width);
      EXPECT_EQ(Current(5146), c.group);
      if (c.permission == 0) {
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, PG_COMMON_CANCEL));
        EXPECT_EQ(call.context.nResult, 1) << "the window is refreshed";
        // The context's buffer names the settings that were reset, both entries of the list and
        // not 1863, which the restricted path leaves alone.
        EXPECT_TRUE(PG_ContextBufferHasId(&call.context, 5146));
        EXPECT_TRUE(PG_ContextBufferHasId(&call.context, 5147));
        EXPECT_FALSE(PG_ContextBufferHasId(&call.context, 1863));
      }
      // Other messages are the button's generic behaviour.
      EXPECT_EQ(PG_RunItemHandler(&call.context, PG_MSG_REFRESH, 0, 0, &kDefaultsButton, nullptr), 0);
    });
  }
}

TEST_F(SharedHandlersTest, ATriggerShowsOrHidesTheControlPair) {
  // The item is picked by its position in the window's table; the assertion below catches a change
  // of that order.
  const CtrlInfo* range = &CSIZE_WindowInfo.pItems[2];
  ASSERT_EQ(range->nControlId, CSIZE_WIDTH_RANGE);
  struct Case {
    WORD setting;
    INT checkValue;
    INT value;
    bool shown;
  };
  // The second number switches the value comparison on; with 0 the value is ignored. The dialog's
  // 1863 holds 2100. Shown and hidden alternate, so each call has to change what the previous one
  // left.
  const Case cases[] = {
      {1863, 0, 0, true},     // bound to the setting
      {1864, 0, 0, false},    // another setting
      {1863, 1, 2100, true},  // and holding the value
      {1863, 1, 1500, false},
  };
  RunSizeDialog([&](HWND dialog) {
    DialogContext call(dialog);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.setting << " " << c.value);
      // The trigger is the width edit, an item bound to 1863. The last member names the label that
      // is shown or hidden together with the range control.
      const TriggerSpec spec = {CSIZE_WIDTH_EDIT, c.setting, c.checkValue, c.value, CSIZE_WIDTH_UNIT};
      ASSERT_TRUE(CTL_ShowByTrigger(&call.context, dialog, range, &spec));
      for (INT id : {CSIZE_WIDTH_RANGE, CSIZE_WIDTH_UNIT}) {
        // IsWindowVisible also looks at the parents, so the shown cases depend on the dialog
        // itself being visible.
        EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, id)) != FALSE, c.shown) << id;
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE, c.shown) << id;
      }
    }
    // An id that no control has is an error for the label as well as for the trigger. PG_NONE in
    // the second spec keeps the label from being the reason there.
    const TriggerSpec noLabel = {CSIZE_WIDTH_EDIT, 1863, 0, 0, 4242};
    EXPECT_FALSE(CTL_ShowByTrigger(&call.context, dialog, range, &noLabel));
    const TriggerSpec noTrigger = {4242, 1863, 0, 0, PG_NONE};
    EXPECT_FALSE(CTL_ShowByTrigger(&call.context, dialog, range, &noTrigger));
  });
}

INT g_nextCalls = 0;
// Answers 5, a value the placeholder must not return, so a forwarded call would show in the result
// as well as in the counter.
INT_PTR CountNext(ControlContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, LPCVOID) {
  ++g_nextCalls;
  return 5;
}

TEST_F(SharedHandlersTest, ThePlaceholderAnswersZeroAndCallsNothingElse) {
  RunSizeDialog([&](HWND dialog) {
    DialogContext call(dialog);
    call.context.pfnNext = &CountNext;
    g_nextCalls = 0;
    // The context names a next handler, and one message of each sort is sent: setup, command,
    // refresh and validation.
    for (UINT message : {static_cast<UINT>(WM_INITDIALOG), static_cast<UINT>(WM_COMMAND),
                         static_cast<UINT>(PG_MSG_REFRESH), static_cast<UINT>(PG_MSG_VALIDATE)})
      EXPECT_EQ(DOCEV_QueryModelHook(&call.context, message, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(g_nextCalls, 0);
  });
}

// ---- choice lists --------------------------------------------------------------------

const CachedChoiceList* Cached(HWND dialog, WORD wSetting) {
  // Only looks the node up and takes no reference, so the counts compared in the tests stay as
  // they are. The result is null when nothing is cached, and a rebuild can make an earlier result
  // outdated.
  return static_cast<const CachedChoiceList*>(
      PG_FindListData(PG_GetChoiceListCache(dialog), wSetting, PG_ANY_SUBKEY));
}

TEST_F(SharedHandlersTest, ARebuiltListKeepsItsReferencesAndAFailedOneKeepsTheOld) {
  RunSizeDialog([&](HWND dialog) {
    DialogContext call(dialog);
    ChoiceList* list = nullptr;
    // The three calls share one cached node and raise its count to 3 instead of building three
    // lists.
    for (INT i = 0; i < 3; ++i)
      ASSERT_EQ(PG_AcquireChoiceList(dialog, UTIL_ResourceModule(), model, kTonerSave, 0, nullptr, &list), 0);
    ASSERT_NE(Cached(dialog, kTonerSave), nullptr);
    ASSERT_EQ(Cached(dialog, kTonerSave)->cReferences, 3);

    EXPECT_TRUE(CTL_RequireChoiceLists(&call.context, kTonerSave));
    // Looked up again rather than kept from before, because a rebuild is free to replace the node.
    const CachedChoiceList* node = Cached(dialog, kTonerSave);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->cReferences, 3);
    // From here on the old pointer serves for comparison by address only; the list behind it may
    // be gone.
    EXPECT_NE(node->pList, list) << "built again";
    ChoiceList* rebuilt = node->pList;

    // Out of memory in the rebuild: every holder keeps the list it has.
    pt::FailNthCall("GlobalAlloc", 1, true);
    // The answer is stored so the injected failure can be cleared before any check runs, and it
    // covers the rebuild alone.
    const BOOL answered = CTL_RequireChoiceLists(&call.context, kTonerSave);
    pt::ClearFailures();
    EXPECT_FALSE(answered);
    node = Cached(dialog, kTonerSave);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->pList, rebuilt);
    EXPECT_EQ(node->cReferences, 3);
    // Reading the entry count also shows that the old list is still intact, not just that its
    // address was kept.
    EXPECT_EQ(node->pList->cEntries, 2);

    // Nothing cached: nothing to rebuild.
    EXPECT_TRUE(CTL_RequireChoiceLists(&call.context, kStaple));
    EXPECT_EQ(Cached(dialog, kStaple), nullptr);
    // The three references are the ones taken above.
    for (INT i = 0; i < 3; ++i) EXPECT_TRUE(PG_ReleaseChoiceList(dialog, kTonerSave));
    // The node disappears with the third release, which proves that the rebuilds neither lost nor
    // added a reference.
    EXPECT_EQ(Cached(dialog, kTonerSave), nullptr);
  });
}

TEST_F(SharedHandlersTest, AReloadedListResizesTheSettingsStateRecords) {
  RunSizeDialog([&](HWND dialog) {
    // No list is acquired here: the open dialog already holds the one for 1863.
    const CachedChoiceList* node = Cached(dialog, 1863);
    ASSERT_NE(node, nullptr);
    // Count and list address are copied out, since the node may not be read after the reload.
    const INT references = node->cReferences;
    const ChoiceList* before = node->pList;
    // Fetched once and read again after the reload, so the record has to be updated in place. A
    // stale cChoices would no longer fit the new list.
    SettingStateRecord* record = PG_FindSettingRecord(dialog, 1863);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(CTL_ReloadChoiceList(dialog, 55, 1863));
    node = Cached(dialog, 1863);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->pList, before);
    EXPECT_EQ(node->cReferences, references);
    EXPECT_EQ(record->cChoices, node->pList->cEntries);
    // A window slot without a window, or a setting without a state record.
    EXPECT_FALSE(CTL_ReloadChoiceList(dialog, 7, 1863));
    // Window 55 is open, but this setting has no state record in it, which is enough to refuse the
    // reload.
    EXPECT_FALSE(CTL_ReloadChoiceList(dialog, 55, kStaple));
  });
}

}  // namespace shared_handlers_test
