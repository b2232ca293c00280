// The font list of the watermark pages over the page-list fixture model and
// the layer's font catalogue, the sheet's screen-font table, and a font
// setting resolved to the screen font it is shown with.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_pixels.h>

#include <algorithm>
#include <string>
#include <vector>

#include "page_engine/font_list.h"
#include "page_list_env.h"
#include "setting_names.h"

namespace font_list_test {

namespace pt = platform::testing;
using page_list_env::W;
using page_list_env::WText;

// Zeroing the structure leaves each attribute but the face name at 0. The bounded copy cuts a name
// longer than LF_FACESIZE - 1 characters and still terminates it.
LOGFONTW Face(const char16_t* name) {
  LOGFONTW font{};
  lstrcpynW(font.lfFaceName, W(name), LF_FACESIZE);
  return font;
}

// Ties three things together: the sheet state, its screen-font table, and a page window whose
// DWLP_USER holds the SheetData. That SheetData points at the same settings and printer buffers
// SetFace writes to, so a face stored there is the one a lookup through the page can find.
class FontListTest : public page_list_env::PageListEnv {
 protected:
  SheetData data{};
  HWND page = nullptr;
  // Backs state.pSheetFonts, so it has to stay alive and unchanged while the state points at it.
  std::vector<LOGFONTW> fonts;

  void SetUp() override {
    PageListEnv::SetUp();
    UseDatabase(u"PGKIND1");
    data.pState = &state;
    data.current = SettingsSet{settings.data(), printer.data(), 0, nullptr};
    // The dialog class is needed because it reserves the window bytes that DWLP_USER addresses;
    // the window is never shown.
    page = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(page, nullptr);
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&data));
  }
  void TearDown() override {
    DestroyWindow(page);
    pt::RemoveAddedFontFamilies();
    PageListEnv::TearDown();
  }
  void UseSheetFonts(std::vector<const char16_t*> names) {
    fonts.clear();
    for (const char16_t* n : names) fonts.push_back(Face(n));
    // Count and pointer are taken after the loop, since push_back may move the elements.
    state.cSheetFonts = static_cast<WORD>(fonts.size());
    state.pSheetFonts = fonts.data();
  }
  void SetFace(const char16_t* face) {
    LPCWSTR value = W(face);
    // The size is in bytes and includes the terminator: "Arial" counts as 6 characters times
    // sizeof(WCHAR). The text goes in as the address of a pointer to it. A failed assertion leaves
    // only this helper, not the calling test.
    ASSERT_EQ(DMAC_SetValue(SETID_WATERMARK_FACE, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK);
  }
};

TEST_F(FontListTest, TrueTypeFamiliesAndDistinctDeviceFontNames) {
  pt::AddFontFamily(u"Fixture Raster", RASTER_FONTTYPE);
  pt::AddFontFamily(u"Fixture TrueType", TRUETYPE_FONTTYPE);
  // The model reads its record index of device fonts once and keeps it.
  PG_FreeFontList(PG_BuildFontList(model));
  // Taken after one build and free, so the index the model keeps is already in the baseline and
  // does not look like a leak.
  const std::size_t heapBefore = pt::LiveHeapBlockCount();
  FontNameList* list = PG_BuildFontList(model);
  ASSERT_NE(list, nullptr);
  std::vector<WText> families;
  WORD counted = 0;
  for (FontFamilyNode* node = list->pFamilies; node != nullptr; node = node->pNext, ++counted) {
    families.push_back(WText(node->pszName));
    EXPECT_EQ(WText(node->pLogFont->lfFaceName), WText(node->pszName));
    // A width of 0 lets the font mapper choose the width that suits the height.
    EXPECT_EQ(node->pLogFont->lfWidth, 0);
  }
  EXPECT_EQ(counted, list->cFamilies);
  EXPECT_NE(std::find(families.begin(), families.end(), WText(W(u"Fixture TrueType"))), families.end());
  EXPECT_EQ(std::find(families.begin(), families.end(), WText(W(u"Fixture Raster"))), families.end());
  // The names are checked by position, so their order counts as well as the absence of repeats.
  ASSERT_EQ(list->cDeviceNames, 3);
  EXPECT_EQ(WText(list->pDeviceNames[0]), WText(W(u"Courier")));
  EXPECT_EQ(WText(list->pDeviceNames[1]), WText(W(u"Line Printer")));
  EXPECT_EQ(WText(list->pDeviceNames[2]), WText(W(u"Brush Script")));
  PG_FreeFontList(list);
  EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
  EXPECT_EQ(PG_BuildFontList(nullptr), nullptr);
}

TEST_F(FontListTest, TheSheetsScreenFontTable) {
  INT status = -1;
  EXPECT_EQ(PG_FindSheetFont(nullptr, W(u"Arial"), &status), nullptr);
  EXPECT_EQ(status, PG_FONT_BAD_ARGUMENT);
  // No test font table has been set yet, so the state is valid but has nothing to search. The
  // status is what tells the three null results apart.
  EXPECT_EQ(PG_FindSheetFont(&state, W(u"Arial"), &status), nullptr);
  EXPECT_EQ(status, PG_FONT_NO_TABLE);
  UseSheetFonts({u"Arial", u"Courier New"});
  EXPECT_EQ(PG_FindSheetFont(&state, W(u"Verdana"), &status), nullptr);
  EXPECT_EQ(status, PG_FONT_NOT_FOUND);
  // The result must point into the table itself, not at a copy. Asking for the second entry also
  // proves the search goes past the first.
  EXPECT_EQ(PG_FindSheetFont(&state, W(u"Courier New"), &status), &fonts[1]);
  EXPECT_EQ(status, PG_FONT_FOUND);
}

TEST_F(FontListTest, AFontSettingResolvesToAScreenFont) {
  // One lookup: the faces the sheet holds, the face stored in the setting, and what should come
  // back. With only Arial in the sheet, "Courier" cannot reach Courier New and falls back to
  // Arial; with neither the wanted face nor Arial there is no font at all.
  struct Case {
    const char* what;
    std::vector<const char16_t*> sheet;
    const char16_t* face;
    INT kind;
    const char16_t* shown;  // null: none
    BYTE charSet;
    // Family in the high four bits, pitch in the low ones: 0x30 | FIXED_PITCH is 0x31. The
    // fallback case expects the same value as plain "Courier", so it describes the device font and
    // not the Arial shown for it.
    BYTE pitch;
  };
  const std::vector<const char16_t*> all = {u"Sheet Face", u"Courier New", u"Lucida Console", u"Arial"};
  const Case cases[] = {
      {"a face of the sheet", all, u"Sheet Face", PG_FONT_KIND_SHEET, u"Sheet Face", 0, 0},
      {"a device font", all, u"Courier", PG_FONT_KIND_DEVICE, u"Courier New", 0, 0x30 | FIXED_PITCH},
      {"a device font with an alias", all, u"Line Printer", PG_FONT_KIND_DEVICE, u"Lucida Console", 0,
       0x30 | VARIABLE_PITCH},
      {"another device font", all, u"Brush Script", PG_FONT_KIND_DEVICE, u"Arial", 2, 0x40 | VARIABLE_PITCH},
      {"an unknown face", all, u"Nowhere", PG_FONT_KIND_UNKNOWN, u"Arial", 0, 0},
      {"the mapped face missing", {u"Arial"}, u"Courier", PG_FONT_KIND_FALLBACK, u"Arial", 0, 0x30 | FIXED_PITCH},
      {"nothing to show", {u"Sheet Face"}, u"Nowhere", PG_FONT_KIND_NONE, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseSheetFonts(c.sheet);
    SetFace(c.face);
    INT kind = -1;
    BYTE charSet = 0;
    BYTE pitch = 0;
    LOGFONTW* font = PG_ResolveFontName(page, &state, SETID_WATERMARK_FACE, &kind, &charSet, &pitch);
    EXPECT_EQ(kind, c.kind);
    if (c.shown == nullptr) {
      EXPECT_EQ(font, nullptr);
      continue;
    }
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(WText(font->lfFaceName), WText(W(c.shown)));
    // The other kinds name no device font, so their zeros in the table are placeholders and are
    // not compared.
    if (c.kind == PG_FONT_KIND_DEVICE || c.kind == PG_FONT_KIND_FALLBACK) {
      EXPECT_EQ(charSet, c.charSet);
      EXPECT_EQ(pitch, c.pitch);
    }
  }
  // Without a table nothing resolves.
  state.pSheetFonts = nullptr;
  INT kind = -1;
  BYTE charSet = 0;
  BYTE pitch = 0;
  // The count is still 1 from the last case while the pointer is null, so the lookup must test the
  // pointer and not rely on the count.
  EXPECT_EQ(PG_ResolveFontName(page, &state, SETID_WATERMARK_FACE, &kind, &charSet, &pitch), nullptr);
  EXPECT_EQ(kind, PG_FONT_KIND_NONE);
}

TEST_F(FontListTest, DeviceFontNamesMapToScreenFonts) {
  HMODULE resources = UTIL_ResourceModule();
  WCHAR name[PG_FONT_NAME_CHARS] = {};
  struct Case {
    const char16_t* device;
    const char16_t* alias;
    const char16_t* screen;
  };
  // An alias wins over the built-in mapping: "Univers" alone gives Arial, but with an alias the
  // alias is used. The long alias is cut to 31 characters, which leaves room for a terminator in
  // 32 and keeps the blank after "Black".
  const Case cases[] = {
      {u"Courier", nullptr, u"Courier New"},
      {u"CG Times", nullptr, u"Times New Roman"},
      {u"Univers", nullptr, u"Arial"},
      {u"Univers", u"Helvetica Neue Condensed Black Extra Long", u"Helvetica Neue Condensed Black "},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(PG_MapDeviceFontName(resources, name, W(c.device), c.alias != nullptr ? W(c.alias) : nullptr));
    EXPECT_EQ(WText(name), WText(W(c.screen)));
  }
}

}  // namespace font_list_test
