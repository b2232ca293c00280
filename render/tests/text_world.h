// The text tests' world: the image world's device record (colour object,
// detection cell, pending-image queue, output into a file) with a page open,
// the device-font lists of the default model and three added records, and
// builders of the engine's string, font and brush objects.
#pragma once

#include <platform/testing_engine.h>
#include <platform/testing_kernel.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fonts/device_fonts.h"
#include "fonts/font_download.h"
#include "fonts/text_out.h"
#include "image_world.h"
#include "model_db/model_db.h"
#include "sfnt_builder.h"
#include "settings/event_settings_block.h"
#include "setting_names.h"

namespace text_world {

namespace pt = platform::testing;

// Device fonts of the fixture, by iFace: the default model's Courier, CG
// Times and Univers, then Lumen Sans (codes 32-255), Lumen Mincho (charset
// 128) and Lumen Symbol (charset 2).
constexpr ULONG kFaceCourier = 1;
constexpr ULONG kFaceMincho = 5;
constexpr ULONG kFaceSymbol = 6;
constexpr ULONG kDeviceFaces = 6;

constexpr WORD kSetTtOption = SETID_TT_OPTION;
constexpr WORD kSetSubstitution = SETID_FONT_SUBSTITUTION;
constexpr WORD kSetBitmapText = FONT_SETTING_BITMAP_TRUETYPE;

constexpr MIX kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);

// One string: its text, glyphs at `step` device units from (x, y).
struct RunSpec {
  RunSpec(std::u16string t, LONG atX = 100, LONG atY = 200, LONG by = 30, FLONG flags = SO_HORIZONTAL,
          ULONG increment = 0, std::vector<POINTL> at = {})
      : text(std::move(t)), x(atX), y(atY), step(by), accel(flags), charInc(increment), positions(std::move(at)) {}
  std::u16string text;
  LONG x;
  LONG y;
  LONG step;
  FLONG accel;
  ULONG charInc;
  std::vector<POINTL> positions;  // instead of the steps when given
  std::vector<ULONG> runs;        // runs without a position array; empty: one
};

class TextWorld : public image_world::ImageWorld {
 protected:
  void SetUp() override {
    ImageWorld::SetUp();
    context = DDD_OpenModelContextFromPath(TEXT("F:\\nie\\ZQM5530P.DDD"));
    ASSERT_NE(context, nullptr);
    pdev->modelContext = context;
    pdev->mainDatabase = context->main;
    pdev->companionDatabase = context->companion;
    ASSERT_EQ(FONT_BuildDeviceFontList(pdev.get()), 1);
    ASSERT_EQ(pdev->deviceFontCount, kDeviceFaces);
    pdev->jobState.jobFlags |= RJOB_FLAG_LOGICAL_PAGE;
    surface.dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
    FONT_ResetDownloadState(pdev.get());
    XL_ResetFontState(pdev.get());
    objectsAtStart = pt::LiveEngineObjectCount();
  }

  void TearDown() override {
    for (FONTOBJ* font : fonts) pt::DeleteFont(font);
    fonts.clear();
    EXPECT_EQ(pt::LiveEngineObjectCount(), objectsAtStart);
    pt::SetAnsiCodePage(1252);
    FONT_RemoveDownloadedFonts(pdev.get());
    FONT_FreeDeviceFontList(pdev.get());
    if (pdev->fontSubstitutionTable != nullptr) GlobalFree(pdev->fontSubstitutionTable);
    pdev->fontSubstitutionTable = nullptr;
    pdev->modelContext = nullptr;
    pdev->mainDatabase = nullptr;
    pdev->companionDatabase = nullptr;
    DDD_CloseModelContext(context);
    ImageWorld::TearDown();
  }

  // A setting of the record, in its own type.
  void Setting(WORD id, DWORD value) {
    ASSERT_TRUE(kest_test::SetSettingNumber(pdev->settings, pdev->printerSettings, id, value)) << id;
  }

  // TrueType faces print with Univers (17 = 3, the list only).
  void SubstituteWith(const std::u16string& resident) {
    Setting(kSetTtOption, 3);
    Setting(kSetSubstitution, 2);
    const std::u16string list = u"DejaVu Sans" + std::u16string(1, u'\0') + resident + std::u16string(2, u'\0');
    if (pdev->fontSubstitutionTable != nullptr) GlobalFree(pdev->fontSubstitutionTable);
    pdev->fontSubstitutionTable = static_cast<LPWSTR>(GlobalAlloc(GPTR, 2 * list.size()));
    std::memcpy(pdev->fontSubstitutionTable, list.data(), 2 * list.size());
  }

  FONTOBJ* Keep(FONTOBJ* font) {
    EXPECT_NE(font, nullptr);
    if (font != nullptr) fonts.push_back(font);
    return font;
  }

  // DejaVu Sans at a 50-pixel em, or under a font transform.
  FONTOBJ* DejaVu(FLONG flags = FO_TYPE_TRUETYPE, std::optional<XFORML> transform = std::nullopt) {
    pt::FontSpec spec;
    spec.path = pt::DejaVuSansPath();
    spec.flFontType = flags;
    spec.transform = transform;
    return Keep(pt::BuildFont(spec));
  }

  // A TrueType font made from DejaVu Sans's tables.
  FONTOBJ* BuiltFont(const std::vector<BYTE>& file) {
    pt::FontSpec spec;
    spec.bytes = file;
    return Keep(pt::BuildFont(spec));
  }

  // A device font of the list (its glyphs are DejaVu's, as the engine asks
  // only for positions).
  FONTOBJ* Device(ULONG face) {
    pt::FontSpec spec;
    spec.path = pt::DejaVuSansPath();
    spec.flFontType = FO_TYPE_DEVICE;
    spec.iFace = face;
    return Keep(pt::BuildFont(spec));
  }

  STROBJ* String(FONTOBJ* font, const RunSpec& run) {
    pt::StringSpec spec;
    spec.font = font;
    spec.text = run.text;
    spec.flAccel = run.accel;
    spec.charInc = run.charInc;
    spec.runs = run.runs;
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      const POINTL at = i < run.positions.size() ? run.positions[i]
                                                 : POINTL{run.x + run.step * static_cast<LONG>(i), run.y};
      spec.glyphs.push_back({pt::GlyphOf(font, run.text[i]), at});
    }
    return pt::BuildString(spec);
  }

  // DrvTextOut's body on one string in black, with the given optional parts.
  BOOL Out(FONTOBJ* font, const RunSpec& run, CLIPOBJ* clip = nullptr, RECTL* extra = nullptr,
           RECTL* opaque = nullptr, MIX mix = kCopyPen) {
    STROBJ* string = String(font, run);
    const BOOL ok = OutString(string, font, clip, extra, opaque, mix);
    pt::DeleteString(string);
    return ok;
  }

  BOOL OutString(STROBJ* string, FONTOBJ* font, CLIPOBJ* clip = nullptr, RECTL* extra = nullptr,
                 RECTL* opaque = nullptr, MIX mix = kCopyPen, ULONG color = 0) {
    pt::BrushSpec ink;
    ink.solidColor = color;
    BRUSHOBJ* fore = pt::BuildBrush(ink);
    pt::BrushSpec paper;
    paper.solidColor = 0xFFFFFF;
    BRUSHOBJ* back = pt::BuildBrush(paper);
    POINTL origin{0, 0};
    const BOOL ok = FONT_TextOut(&surface, string, font, clip, extra, opaque, fore, opaque ? back : nullptr, &origin, mix);
    pt::DeleteBrush(fore);
    pt::DeleteBrush(back);
    return ok;
  }

  // Operators of a decoded stream by name.
  static std::vector<const pclxl::Operator*> All(const pclxl::DecodeResult& d, std::string_view name) {
    return d.All(name);
  }

  SURFOBJ surface{};
  ModelContext* context = nullptr;
  std::vector<FONTOBJ*> fonts;
  std::size_t objectsAtStart = 0;
};

// DejaVu Sans's file with its name table replaced by one full name.
inline std::vector<BYTE> RenamedDejaVu(const std::u16string& fullName) {
  sfnt::Font font = sfnt::Parse(sfnt::ReadFile(pt::DejaVuSansPath()));
  font.tables[sfnt::Tag("name")] = sfnt::FullNameTable(fullName);
  const sfnt::Bytes file = sfnt::Build(font);
  return std::vector<BYTE>(file.begin(), file.end());
}

}  // namespace text_world
