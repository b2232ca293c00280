// Text output as the printer reads it: the method each run takes, its
// character codes, transform and spacing, the order of the character
// operators, the page around the text and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "job/overlay_modes.h"
#include "text_world.h"

namespace {

using namespace text_world;

using TextOutTest = TextWorld;

// Reads the first Text operator alone, so a run split into several Text operators shows just its
// first part here. Without a Text operator the result is an empty list, which fails a comparison
// with expected codes instead of dereferencing null.
std::vector<std::int64_t> Codes(const pclxl::DecodeResult& d) {
  const pclxl::Operator* text = d.First("Text");
  return text != nullptr ? text->At("TextData").integers : std::vector<std::int64_t>{};
}

// Gives an empty string when no SetFont was written. Resident names keep their padding: "Univers"
// comes back with nine trailing spaces, 16 characters in all, so expected names must carry the
// spaces too.
std::string FontName(const pclxl::DecodeResult& d) {
  const pclxl::Operator* font = d.First("SetFont");
  return font != nullptr ? font->At("FontName").Text() : std::string();
}

// The length is compared first because the sizes are unsigned: with a shorter `s` the subtraction
// would wrap round to a huge offset. An empty font name therefore fails against any expected
// ending that is not empty.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// ---- Methods ---------------------------------------------------------------

TEST_F(TextOutTest, EachFontTakesItsMethod) {
  struct Case {
    const char* name;
    // A function and not a ready font, because several rows change settings while making the font,
    // and that must happen after the loop has put the settings back.
    std::function<FONTOBJ*()> setUp;
    std::u16string text;
    FLONG accel;
    std::string font;  // the SetFont name, or its ending for soft fonts
    bool download;
  };
  const Case cases[] = {
      {"substitute covers every character", [&] { SubstituteWith(u"Univers"); return DejaVu(); }, u"Hello",
       SO_HORIZONTAL, "Univers         ", false},
      {"one character without a width", [&] { SubstituteWith(u"Univers"); return DejaVu(); }, u"H\u00e9llo",
       SO_HORIZONTAL, "DejaVu Sans:OL", true},
      {"no substitution", [&] { return DejaVu(); }, u"Hello", SO_HORIZONTAL, "DejaVu Sans:OL", true},
      {"bitmap TrueType", [&] { Setting(kSetBitmapText, 1); return DejaVu(); }, u"Hello", SO_HORIZONTAL, ":BM",
       true},
      {"glyph indices as outlines", [&] { SubstituteWith(u"Univers"); return DejaVu(); }, u"Hello",
       SO_HORIZONTAL | SO_GLYPHINDEX_TEXTOUT, "DejaVu Sans:OL", true},
      {"glyph indices as bitmaps", [&] { Setting(kSetBitmapText, 1); return DejaVu(); }, u"Hello",
       SO_HORIZONTAL | SO_GLYPHINDEX_TEXTOUT, ":BM", true},
      {"vertical face", [&] { return BuiltFont(RenamedDejaVu(u"@DejaVu Sans")); }, u"Hello", SO_HORIZONTAL, ":BM",
       true},
      {"first device font", [&] { return Device(kFaceCourier); }, u"Hello", SO_HORIZONTAL, "Courier         ",
       false},
      {"last device font", [&] { return Device(kDeviceFaces); }, u"Hello", SO_HORIZONTAL, "LumenSymbol     ",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from the same two settings. The row "no substitution" follows two rows that
    // substitute Univers, and the glyph index row follows one that turned bitmap text on, so
    // without this reset a row would inherit the method of an earlier one.
    Setting(kSetTtOption, 1);
    Setting(kSetBitmapText, 0);
    FONTOBJ* font = c.setUp();
    ASSERT_TRUE(Out(font, {c.text, 100, 200, 30, c.accel}));
    const pclxl::DecodeResult d = Written();
    // Compares endings because a soft font's name has a part in front that varies with the font.
    // The font name is printed on failure, since it tells which method the run really took.
    EXPECT_TRUE(EndsWith(FontName(d), c.font)) << FontName(d);
    // BeginFontHeader appears when a soft font is defined in the printer, so its presence
    // separates downloaded fonts from resident ones independently of the name.
    EXPECT_EQ(d.First("BeginFontHeader") != nullptr, c.download);
    // The codes are compared with the text for resident fonts alone. The iterator pair widens each
    // UTF-16 unit to 64 bits, so "Hello" is expected as 72, 101, 108, 108, 111.
    if (!c.download) {
      EXPECT_EQ(Codes(d), std::vector<std::int64_t>(c.text.begin(), c.text.end()));
    }
    // Several rows end in the same soft font. If it stayed in the printer, the next such row would
    // find it there and write no BeginFontHeader. The Written call after it takes the operators of
    // the removal, so they do not show up in the next row's result.
    FONT_RemoveDownloadedFonts(pdev.get());
    Written();
  }
}

TEST_F(TextOutTest, ResidentFontSetsItsNameSizeAndSymbolSet) {
  // The substitution makes a TrueType font print as a resident one, so the size checked below has
  // to be worked out from the TrueType font's own transform.
  SubstituteWith(u"Univers");
  ASSERT_TRUE(Out(DejaVu(), {u"Hi"}));
  const pclxl::DecodeResult d = Written();
  const pclxl::Operator* font = d.First("SetFont");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->At("FontName").Bytes().size(), 16u);
  EXPECT_EQ(font->At("SymbolSet").Integer(), 629);
  // DejaVu's 2048 units per em at 50 pixels an em.
  EXPECT_FLOAT_EQ(static_cast<float>(font->At("CharSize").Number()), 50.0f);
}

// A collection holds several fonts in one file, so the right member has to be found by name. When
// that fails the run must still print, with the glyphs taken as bitmaps.
TEST_F(TextOutTest, CollectionMemberWithoutItsNamePrintsAsBitmaps) {
  sfnt::Font member = sfnt::Parse(sfnt::ReadFile(pt::DejaVuSansPath()));
  // Only a Macintosh name: the member cannot be found by the face's name.
  sfnt::Bytes name = sfnt::FullNameTable(u"Member");
  // The name table starts with three 16-bit fields, 6 bytes in all, so offset 6 is the platform ID
  // of the first name record. The value 1 marks that record as Macintosh.
  sfnt::Put16(name, 6, 1);
  member.tables[sfnt::Tag("name")] = name;
  const sfnt::Bytes file = sfnt::BuildCollection({member});
  FONTOBJ* font = BuiltFont(std::vector<BYTE>(file.begin(), file.end()));
  ASSERT_TRUE(Out(font, {u"Hello"}));
  EXPECT_TRUE(EndsWith(FontName(Written()), ":BM"));
}

TEST_F(TextOutTest, DeviceFontOutsideTheListFails) {
  // Face numbers count from 1, so these are the values just past each end of the list;
  // kDeviceFaces itself is printed as the last device font in the first test.
  for (ULONG face : {ULONG{0}, kDeviceFaces + 1}) {
    SCOPED_TRACE(face);
    EXPECT_FALSE(Out(Device(face), {u"Hello"}));
  }
}

// ---- Characters --------------------------------------------------------------

TEST_F(TextOutTest, ResidentCharacterSetsTakeTheirCodes) {
  // For this face the yen sign U+00A5 becomes 0x5C and the no-break space U+00A0 becomes a plain
  // space, while the letter A keeps its code.
  ASSERT_TRUE(Out(Device(kFaceMincho), {u"\u00a5\u00a0A"}));
  EXPECT_EQ(Codes(Written()), (std::vector<std::int64_t>{0x5C, 0x20, 0x41}));
  // Symbol characters from the private range U+F000 to U+F0FF are sent as their low byte: U+F041
  // becomes 0x41 and U+F0FF becomes 0xFF. A character outside that range, such as B, passes
  // through as it is.
  ASSERT_TRUE(Out(Device(kFaceSymbol), {u"\uf041\uf0ffB"}));
  EXPECT_EQ(Codes(Written()), (std::vector<std::int64_t>{0x41, 0xFF, 0x42}));
  // A Latin record keeps them.
  ASSERT_TRUE(Out(Device(kFaceCourier), {u"\u00a5\uf041"}));
  EXPECT_EQ(Codes(Written()), (std::vector<std::int64_t>{0xA5, 0xF041}));
}

TEST_F(TextOutTest, CharacterMissingFromTheCodePageSendsTheRunAsDownload) {
  SubstituteWith(u"Lumen Sans");
  ASSERT_TRUE(Out(DejaVu(), {u"5 \u20ac"}));
  EXPECT_EQ(FontName(Written()), "LumenSans       ");
  // Code page 932 has no euro sign: it becomes "?".
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  // One character that the code page lacks moves the whole run to the downloaded font, although
  // "5" and the space could have been printed with the resident one.
  ASSERT_TRUE(Out(DejaVu(), {u"5 \u20ac"}));
  EXPECT_EQ(FontName(Written()), "DejaVu Sans:OL");
  // A real question mark is a character like any other.
  ASSERT_TRUE(Out(DejaVu(), {u"why?"}));
  // Code page 932 is still in force here. Finding "?" in the converted text is therefore not
  // enough to call a character missing; a question mark that was in the text must stay with the
  // resident font.
  EXPECT_EQ(FontName(Written()), "LumenSans       ");
}

// ---- Character transform ---------------------------------------------------

TEST_F(TextOutTest, FontTransformGivesAngleScaleShearAndSize) {
  const float s = 50.0f / 2048.0f;  // DejaVu's em at 50 pixels
  // Builds a rotation scaled by `s`, in the order eM11, eM12, eM21, eM22. Both axes keep the
  // length `s`, so the expected scale stays 1 and the size 50 at every angle. The minus sign in
  // eM12 makes the baseline rise to the right for positive angles, as device y grows downwards.
  const auto turned = [s](double degrees) {
    const float c = static_cast<float>(std::cos(degrees * M_PI / 180.0));
    const float n = static_cast<float>(std::sin(degrees * M_PI / 180.0));
    return XFORML{s * c, -s * n, s * n, s * c, 0, 0};
  };
  struct Case {
    const char* name;
    XFORML transform;
    FLONG flags;
    std::int64_t angle;
    float scaleX, scaleY, shearX, bold, size;
    // Whole degrees: a turned font's two axes may come out a degree apart,
    // a shear of at most tan(1 degree).
    float shearTolerance = 1e-3f;
  };
  // The rows for 60 and 120 degrees expect 59 and 121, since angles are whole degrees and may land
  // one off; the difference between the axes then shows as a small shear. The size follows the
  // height: the row twice as wide keeps 50 and carries the 2 in scaleX.
  const Case cases[] = {
      {"upright", {s, 0, 0, s, 0, 0}, FO_TYPE_TRUETYPE, 0, 1, 1, 0, 0, 50},
      {"turned 30", turned(30), FO_TYPE_TRUETYPE, 30, 1, 1, 0, 0, 50, 0.0175f},
      {"turned 60", turned(60), FO_TYPE_TRUETYPE, 59, 1, 1, 0, 0, 50, 0.0175f},
      {"turned 90", turned(90), FO_TYPE_TRUETYPE, 90, 1, 1, 0, 0, 50, 0.0175f},
      {"turned 120", turned(120), FO_TYPE_TRUETYPE, 121, 1, 1, 0, 0, 50, 0.0175f},
      {"twice as wide", {2 * s, 0, 0, s, 0, 0}, FO_TYPE_TRUETYPE, 0, 2, 1, 0, 0, 50},
      // The y axis leans by 45 degrees: shear -cos(45) x sqrt(2) = -1.
      {"sheared", {s, 0, s, s, 0, 0}, FO_TYPE_TRUETYPE, 0, 1, 1, -1, 0, 50},
      {"simulated italic", {s, 0, 0, s, 0, 0}, FO_TYPE_TRUETYPE | FO_SIM_ITALIC, 0, 1, 1, 0.3162f, 0, 50},
      {"simulated bold", {s, 0, 0, s, 0, 0}, FO_TYPE_TRUETYPE | FO_SIM_BOLD, 0, 1, 1, 0, 0.015f, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Character operators are written when their value changes. Most rows share an angle, scale or
    // shear with the row before, so without this reset those operators would be missing and First
    // would give null for them.
    XL_ResetFontState(pdev.get());
    ASSERT_TRUE(Out(DejaVu(c.flags, c.transform), {u"Ab"}));
    const pclxl::DecodeResult d = Written();
    ASSERT_NE(d.First("SetCharAngle"), nullptr);
    EXPECT_EQ(d.First("SetCharAngle")->At("CharAngle").Integer(), c.angle);
    // CharScale and CharShear hold an x and a y value, read by index 0 and 1. The y shear is
    // expected to be exactly zero in every row, because a slant is expressed through the x value
    // alone.
    const pclxl::Value& scale = d.First("SetCharScale")->At("CharScale");
    EXPECT_NEAR(scale.Number(0), c.scaleX, 1e-3);
    EXPECT_NEAR(scale.Number(1), c.scaleY, 1e-3);
    const pclxl::Value& shear = d.First("SetCharShear")->At("CharShear");
    EXPECT_NEAR(shear.Number(0), c.shearX, c.shearTolerance);
    EXPECT_EQ(shear.Number(1), 0.0);
    EXPECT_NEAR(d.First("SetCharBoldValue")->At("CharBoldValue").Number(), c.bold, 1e-6);
    EXPECT_NEAR(d.First("SetFont")->At("CharSize").Number(), c.size, 1e-2);
    // The rows use the same typeface, so the soft font is removed to make each row begin with none
    // in the printer; the following Written call discards what the removal wrote.
    FONT_RemoveDownloadedFonts(pdev.get());
    Written();
  }
}

// The engine has already turned, slanted and thickened the glyph bitmaps. If the printer received
// the angle, shear or bold value as well, the effects would be applied twice, so each operator
// must carry its neutral value.
TEST_F(TextOutTest, BitmapGlyphsAreSentUprightAndPlain) {
  const float s = 50.0f / 2048.0f;
  Setting(kSetBitmapText, 1);
  // The same rotation by 60 degrees as in the outline test, with cosine 0.5 and sine 0.8660254
  // written out.
  const XFORML turned{s * 0.5f, -s * 0.8660254f, s * 0.8660254f, s * 0.5f, 0, 0};
  ASSERT_TRUE(Out(DejaVu(FO_TYPE_TRUETYPE | FO_SIM_ITALIC | FO_SIM_BOLD, turned), {u"Ab"}));
  const pclxl::DecodeResult d = Written();
  EXPECT_EQ(d.First("SetCharAngle")->At("CharAngle").Integer(), 0);
  EXPECT_EQ(d.First("SetCharScale")->At("CharScale").Number(0), 1.0);
  EXPECT_EQ(d.First("SetCharShear")->At("CharShear").Number(0), 0.0);
  EXPECT_EQ(d.First("SetCharBoldValue")->At("CharBoldValue").Number(), 0.0);
  // The name keeps what the engine rendered: its size, angle 59 and x scale.
  EXPECT_NE(FontName(d).find(":003B:"), std::string::npos) << FontName(d);
  // The style stays in the name, so a bold italic bitmap font cannot be taken for the plain one
  // ending in ":BM". The 003B checked above is hexadecimal: 3 x 16 + 11 = 59, the angle that the
  // outline test also gets for 60 degrees.
  EXPECT_TRUE(EndsWith(FontName(d), ":BM:B:I")) << FontName(d);
}

TEST_F(TextOutTest, TransformFunctionsFollowTheirSeries) {
  EXPECT_NEAR(FONT_Sine(0.5235987f), 0.5f, 1e-6);
  // 4.0 here and 5.0 for the cosine lie beyond pi, where a short series around zero would be far
  // off, so these check the larger angles too, with a wider tolerance.
  EXPECT_NEAR(FONT_Sine(4.0f), std::sin(4.0), 1e-5);
  EXPECT_NEAR(FONT_Cosine(1.0471975f), 0.5f, 1e-6);
  EXPECT_NEAR(FONT_Cosine(5.0f), std::cos(5.0), 1e-5);
  EXPECT_NEAR(FONT_SquareRoot(2.0f), 1.4142135f, 1e-6);
  EXPECT_EQ(FONT_SquareRoot(0.0f), 0.0f);
  // A negative argument gives zero and not a NaN, which would otherwise spread through the sizes
  // and angles calculated from it.
  EXPECT_EQ(FONT_SquareRoot(-4.0f), 0.0f);
  EXPECT_NEAR(FONT_SquareRoot(0.25f), 0.5f, 1e-6);
  // With one component zero the length must be exact and positive, whatever the sign of the other;
  // the general case below is allowed a rounding error.
  EXPECT_EQ(FONT_VectorLength(0.0f, -3.0f), 3.0f);
  EXPECT_NEAR(FONT_VectorLength(3.0f, 4.0f), 5.0f, 1e-6);
  EXPECT_FLOAT_EQ(FONT_Arcsine(1.0f), 1.570796f);
  // Arguments outside -1 to 1 are clamped to the nearest end, so -2 gives minus half pi. Rounding
  // can push a ratio of lengths slightly past 1, and this keeps the result defined.
  EXPECT_FLOAT_EQ(FONT_Arcsine(-2.0f), -1.570796f);
  EXPECT_NEAR(FONT_Arcsine(0.5f), 0.5235987f, 1e-5);
  struct AngleCase {
    float a, b;
    SHORT angle;
  };
  // The signs of both components pick the quadrant: (1, 1) is 45 degrees, (-1, 1) is 135, (-1, -1)
  // is 225 and (1, -1) is 315. The length does not matter, as (0, 2) gives 90. Negative angles do
  // not occur; straight down is 270.
  for (const AngleCase c : {AngleCase{1, 0, 0}, AngleCase{0, 2, 90}, AngleCase{-1, 0, 180}, AngleCase{0, -1, 270},
                            AngleCase{1, 1, 45}, AngleCase{-1, 1, 135}, AngleCase{1, -1, 315},
                            AngleCase{-1, -1, 225}}) {
    EXPECT_EQ(FONT_VectorAngle(c.a, c.b), c.angle) << c.a << "," << c.b;
  }
}

// ---- Spacing ------------------------------------------------------------------

TEST_F(TextOutTest, SpacingArraysFollowTheGlyphs) {
  struct Case {
    const char* name;
    RunSpec run;
    std::vector<std::int64_t> x;  // empty: no XSpacingData
    std::vector<std::int64_t> y;
  };
  // Each entry is the step from one glyph to the next. Positions 100, 130, 175 give 30 and 45, and
  // the last entry is 0 because no glyph follows. With a fixed increment the last glyph gets the
  // increment as well, so three glyphs give 50, 50, 50. When all glyphs share one point, the x
  // array is still sent, filled with zeros.
  const Case cases[] = {
      {"one glyph", {u"A"}, {0}, {}},
      {"one baseline", {u"Abc", 100, 200, 0, SO_HORIZONTAL, 0, {{100, 200}, {130, 200}, {175, 200}}},
       {30, 45, 0}, {}},
      {"fixed increment", {u"Abc", 100, 200, 50, SO_HORIZONTAL, 50}, {50, 50, 50}, {}},
      {"reversed", {u"Abc", 300, 200, -50, SO_HORIZONTAL | SO_REVERSED, 50}, {-50, -50, -50}, {}},
      {"vertical", {u"Abc", 100, 200, 0, SO_VERTICAL, 50}, {}, {50, 50, 50}},
      {"both directions", {u"Abc", 0, 0, 0, SO_HORIZONTAL, 0, {{100, 200}, {130, 190}, {160, 170}}},
       {30, 30, 0}, {-10, -20, 0}},
      {"all at one point", {u"Ab", 100, 200, 0}, {0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Out(Device(kFaceCourier), c.run));
    const pclxl::DecodeResult d = Written();
    const pclxl::Operator* text = d.First("Text");
    ASSERT_NE(text, nullptr);
    // Presence is compared both ways, so an array that is not needed, such as y steps on a level
    // baseline, fails just like a missing one.
    EXPECT_EQ(text->Has("XSpacingData"), !c.x.empty());
    EXPECT_EQ(text->Has("YSpacingData"), !c.y.empty());
    if (!c.x.empty()) {
      EXPECT_EQ(text->At("XSpacingData").integers, c.x);
      // The steps are signed because reversed text moves left, as in the row with -50. The type is
      // the same for rows whose steps are all positive.
      EXPECT_EQ(text->At("XSpacingData").TypeName(), "sint16_array");
    }
    if (!c.y.empty()) {
      EXPECT_EQ(text->At("YSpacingData").integers, c.y);
    }
  }
}

// ---- Order and cache ---------------------------------------------------------

TEST_F(TextOutTest, CharacterOperatorsComeInOrderAndOnlyWhenChanged) {
  FONTOBJ* courier = Device(kFaceCourier);
  ASSERT_TRUE(Out(courier, {u"Abc"}));
  std::vector<std::string> names;
  for (std::string_view n : Written().Names()) {
    // Keeps the character operators together with font, cursor and text. Brush and page operators
    // also written for the first run are left out, so the expected list shows the order of text
    // output alone.
    if (n.substr(0, 7) == "SetChar" || n == "SetFont" || n == "SetCursor" || n == "Text") names.emplace_back(n);
  }
  // The angle comes after the font and cursor, while the other character operators come before the
  // font.
  EXPECT_EQ(names, (std::vector<std::string>{"SetCharBoldValue", "SetCharShear", "SetCharScale", "SetCharSubMode",
                                             "SetCharAttributes", "SetFont", "SetCursor", "SetCharAngle", "Text"}));
  // Same font and style at a new place: the values sent for the first run still hold in the
  // printer, so nothing but the position and the text may be written again.
  ASSERT_TRUE(Out(courier, {u"Abc", 100, 400}));
  const pclxl::DecodeResult again = Written();
  EXPECT_EQ(NamesOf(again), (std::vector<std::string>{"SetCursor", "Text"}));
  EXPECT_EQ(again.First("SetCursor")->At("Point").integers, (std::vector<std::int64_t>{100, 400}));
}

TEST_F(TextOutTest, RunsWithoutPositionArrayAdvanceThroughTheText) {
  FONTOBJ* courier = Device(kFaceCourier);
  RunSpec run{u"Hello"};
  // The glyphs arrive in three batches of 2, 0 and 3, which together cover the five letters. The
  // empty batch must produce no Text operator, hence two in the result, and must not disturb the
  // place of the next batch in the string.
  run.runs = {2, 0, 3};
  ASSERT_TRUE(Out(courier, run));
  const pclxl::DecodeResult d = Written();
  const auto texts = d.All("Text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->At("TextData").integers, (std::vector<std::int64_t>{'H', 'e'}));
  EXPECT_EQ(texts[1]->At("TextData").integers, (std::vector<std::int64_t>{'l', 'l', 'o'}));
  // The second cursor has to start where the first batch ended. Without a position array that
  // point comes from the widths of the glyphs already drawn, here "H" and "e".
  EXPECT_EQ(d.All("SetCursor")[1]->At("Point").integers, (std::vector<std::int64_t>{160, 200}));
}

// ---- The page ------------------------------------------------------------------

TEST_F(TextOutTest, OpaqueBackgroundThenTextThenExtraRectangles) {
  RECTL opaque{500, 260, 90, 180};  // given corner to corner, reversed
  // A rectangle of four zeros ends the list. The one after it is there to show that reading stops:
  // if it were drawn, there would be four Rectangle operators and not three.
  RECTL extra[] = {{100, 210, 190, 214}, {100, 195, 190, 199}, {0, 0, 0, 0}, {1, 1, 1, 1}};
  ASSERT_TRUE(Out(Device(kFaceCourier), {u"Abc"}, nullptr, extra, &opaque));
  const pclxl::DecodeResult d = Written();
  const auto rects = d.All("Rectangle");
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0]->At("BoundingBox").integers, (std::vector<std::int64_t>{90, 180, 500, 260}));
  EXPECT_EQ(rects[1]->At("BoundingBox").integers, (std::vector<std::int64_t>{100, 210, 190, 214}));
  EXPECT_EQ(rects[2]->At("BoundingBox").integers, (std::vector<std::int64_t>{100, 195, 190, 199}));
  const std::vector<std::string> names = NamesOf(d);
  // Gives the index of the first such name at or after `from`, or the size of the list when there
  // is none. A missing pen or fill mode therefore comes out larger than the index of Rectangle and
  // fails the comparison.
  const auto at = [&names](const std::string& n, std::size_t from = 0) {
    return std::find(names.begin() + static_cast<std::ptrdiff_t>(from), names.end(), n) - names.begin();
  };
  // Background: the opaque brush (white), a null pen and even-odd fill first.
  EXPECT_LT(at("SetPenSource"), at("Rectangle"));
  EXPECT_LT(at("SetFillMode"), at("Rectangle"));
  EXPECT_LT(at("Rectangle"), at("Text"));
  const auto brushes = d.All("SetBrushSource");
  ASSERT_GE(brushes.size(), 2u);
  // A brush may be written as a grey level or as RGB. The first number, grey or red, is enough to
  // tell white, 255, from black, 0.
  const auto level = [](const pclxl::Operator* brush) {
    return brush->Has("GrayLevel") ? brush->At("GrayLevel").integers : brush->At("RGBColor").integers;
  };
  EXPECT_EQ(level(brushes[0]).front(), 255);  // the white background
  EXPECT_EQ(level(brushes[1]).front(), 0);    // the black text
  EXPECT_EQ(d.First("SetPenSource")->At("NullPen").Integer(), 0);
  EXPECT_EQ(d.First("SetFillMode")->At("FillMode").Integer(), 1);
  // The underline rectangles come after the text, in the text's colour.
  EXPECT_GT(at("Rectangle", at("Text")), at("Text"));
}

TEST_F(TextOutTest, QueuedImageIsWrittenBeforeTheText) {
  // 4 x 2 pixels of 3 bytes each make 24 bytes; a row of 12 bytes is already a multiple of four
  // and needs no padding. The image is held back until something else is drawn, and if the text
  // went first the image would land on top of it.
  QueuePixels(image_world::Pixels(4 * 2 * 3, 0x40), 4, 2, RECTL{0, 0, 40, 20}, nullptr);
  ASSERT_TRUE(Out(Device(kFaceCourier), {u"Abc"}));
  const std::vector<std::string> names = NamesOf(Written());
  const auto image = std::find(names.begin(), names.end(), "BeginImage");
  const auto text = std::find(names.begin(), names.end(), "Text");
  ASSERT_NE(image, names.end());
  EXPECT_LT(image, text);
}

TEST_F(TextOutTest, ClipIsTheApplicationsExceptDuringOverlays) {
  CLIPOBJ* clip = pt::BuildRectClip({50, 50, 600, 600});
  ASSERT_TRUE(Out(Device(kFaceCourier), {u"Abc"}, clip));
  EXPECT_NE(Written().First("SetClipRectangle"), nullptr);
  // The annotation is drawn unclipped: no clip is set at all.
  PATH_ResetClipCache(pdev.get());
  // The clip cache and the known printer state are both dropped. Otherwise a missing clip operator
  // could just mean that the same clip was already set, and the checks below would prove nothing.
  XL_MarkStateUnknown(pdev.get());
  pdev->jobState.annotationMode = 1;
  ASSERT_TRUE(Out(Device(kFaceCourier), {u"Abc"}, clip));
  pclxl::DecodeResult d = Written();
  EXPECT_EQ(d.First("SetClipRectangle"), nullptr);
  EXPECT_EQ(d.First("SetClipToPage"), nullptr);
  // A clipped watermark drops the application's clip: the page clip is set.
  pdev->jobState.annotationMode = 0;
  pdev->jobState.watermarkMode = 1;
  pdev->jobSettings.watermarkClipped = 1;
  PATH_ResetClipCache(pdev.get());
  XL_MarkStateUnknown(pdev.get());
  // Confirms that this combination of settings counts as a clipped overlay before the result is
  // checked; an unclipped one would follow the annotation's path and set no clip at all.
  ASSERT_EQ(RJOB_IsOverlayUnclipped(pdev.get()), 0);
  ASSERT_TRUE(Out(Device(kFaceCourier), {u"Abc"}, clip));
  d = Written();
  EXPECT_EQ(d.First("SetClipRectangle"), nullptr);
  EXPECT_NE(d.First("SetClipToPage"), nullptr);
  // The clip is passed to all three calls, so it is released after the last of them.
  EngDeleteClip(clip);
}

TEST_F(TextOutTest, WatermarkOverlayDrawsEachRunTwiceThroughTheScreen) {
  pdev->jobState.watermarkMode = 1;
  pdev->jobSettings.watermarkClipped = 1;
  pdev->jobSettings.watermarkTreatment2 = 1;
  ASSERT_TRUE(Out(DejaVu(), {u"Abc"}));
  const pclxl::DecodeResult d = Written();
  const auto texts = d.All("Text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->At("TextData").integers, texts[1]->At("TextData").integers);
  std::vector<std::int64_t> rops;
  // Collected in the order written, because the sequence matters: in ROP3 codes 0xA0 combines
  // pattern and destination with AND, and 0xFA combines them with OR, so the two passes do
  // different work with the same text.
  for (const pclxl::Operator* op : d.All("SetROP")) rops.push_back(op->At("ROP3").Integer());
  // Each pass: the mix's ROP, then the screen's own.
  EXPECT_EQ(rops, (std::vector<std::int64_t>{0xF0, 0xA0, 0xF0, 0xFA}));
  // The glyphs were sent once.
  EXPECT_EQ(d.All("BeginChar").size(), 1u);
}

// ---- Failures -------------------------------------------------------------------

TEST_F(TextOutTest, MissingObjectsAndInvalidRecordsAreRefused) {
  FONTOBJ* font = Device(kFaceCourier);
  STROBJ* string = String(font, {u"Abc"});
  pt::BrushSpec ink;
  ink.solidColor = 0;
  BRUSHOBJ* brush = pt::BuildBrush(ink);
  RECTL opaque{0, 0, 10, 10};
  SURFOBJ invalid{};
  // A zeroed record does not pass the check for a valid device record. The surface points to it,
  // so this row has every object present and still must be refused.
  DeviceRecord broken{};
  invalid.dhpdev = reinterpret_cast<DHPDEV>(&broken);
  struct Case {
    const char* name;
    SURFOBJ* surface;
    STROBJ* string;
    FONTOBJ* font;
    BRUSHOBJ* fore;
    RECTL* opaque;
  };
  // Each row spoils one argument and keeps the others valid, so a refusal can be traced to that
  // argument. The background brush is null in all rows, which matters just where an opaque
  // rectangle is given.
  for (const Case& c : {Case{"no surface", nullptr, string, font, brush, nullptr},
                        Case{"no string", &surface, nullptr, font, brush, nullptr},
                        Case{"no font", &surface, string, nullptr, brush, nullptr},
                        Case{"no foreground brush", &surface, string, font, nullptr, nullptr},
                        Case{"opaque rectangle without its brush", &surface, string, font, brush, &opaque},
                        Case{"invalid record", &invalid, string, font, brush, nullptr}}) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so the error code left by the previous one cannot satisfy the check.
    SetLastError(0);
    POINTL origin{0, 0};
    EXPECT_FALSE(FONT_TextOut(c.surface, c.string, c.font, nullptr, nullptr, c.opaque, c.fore, nullptr, &origin,
                              kCopyPen));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // Checked after all rows: a refused call must not leave even a state operator in the output.
  EXPECT_TRUE(Written().operators.empty());
  // A page that failed to start fails every drawing call.
  pdev->documentFlags |= PDEV_DOC_FAILED;
  EXPECT_FALSE(OutString(string, font));
  pdev->documentFlags &= ~PDEV_DOC_FAILED;
  // A run without its text fails; an empty string succeeds.
  LPWSTR text = string->pwszOrg;
  // The pointer is taken away and put back two lines later, because the same string object is
  // released at the end of the test.
  string->pwszOrg = nullptr;
  EXPECT_FALSE(OutString(string, font));
  string->pwszOrg = text;
  STROBJ* empty = String(font, {u""});
  EXPECT_TRUE(OutString(empty, font));
  pt::DeleteString(empty);
  pt::DeleteString(string);
  pt::DeleteBrush(brush);
}

TEST_F(TextOutTest, OutputFailingPartWayFailsTheCallAndKeepsWhatWasWritten) {
  // Enough new glyphs that the download passes the channel's buffer.
  std::u16string text;
  // From "A" to "z" there are 58 different characters, including the six signs between "Z" and
  // "a", and each needs its own glyph in the download.
  for (char16_t c = u'A'; c <= u'z'; ++c) text += c;
  FONTOBJ* font = DejaVu();
  ASSERT_TRUE(Out(font, {text}));
  const std::size_t whole = Written().operators.size();
  // The second run must send the whole font again, so the printer's fonts and state are forgotten
  // first. The flush empties the channel's buffer into the file; otherwise bytes from before the
  // limit would be counted against it and `before` would be incomplete.
  FONT_RemoveDownloadedFonts(pdev.get());
  XL_MarkStateUnknown(pdev.get());
  ASSERT_EQ(OUT_Flush(channel), 0);
  Written();
  const Bytes before = ReadHostFile(kImagePath);
  // The disk takes 3,000 more bytes, then it is full.
  pt::SetFreeSpaceCap(3000);
  EXPECT_FALSE(Out(font, {text}));
  // The limit is lifted before the file is read or anything else is checked, so it does not reach
  // later steps.
  pt::ClearFreeSpaceCap();
  const Bytes after = ReadHostFile(kImagePath);
  ASSERT_GT(after.size(), before.size());
  // What was in the file before the failed call must still be its beginning, byte for byte; the
  // failed call may add to it but not rewrite it.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  EXPECT_GT(whole, 10u);
}

}  // namespace
