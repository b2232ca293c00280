// String and font objects. Fonts are real TrueType files read with FreeType,
// so glyph bitmaps, metrics and the font file a driver downloads are those of
// the face.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H

#include <platform/testing_engine.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine_objects.h"

namespace platform::engine {
namespace {

// A realized font, backed either by a FreeType face or, when face is null, by metrics and a glyph
// list given for a device font. The object owns everything that the FONTOBJ calls return as
// pointers, so those pointers last no longer than the font. Other functions tell the two kinds
// apart by testing face.
struct Font : EngineObject {
  FONTOBJ fo{};
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // FreeType reads the face from these bytes without copying them, so they must not change or move
  // while face is open.
  std::vector<BYTE> file;
  std::vector<BYTE> ifi;  // IFIMETRICS followed by its names
  XFORMOBJ* xformObject = nullptr;
  std::map<HGLYPH, std::vector<BYTE>> bitmaps;  // GLYPHBITS blocks
  // Each pgb points into the matching block in bitmaps. Map nodes do not move when others are
  // inserted, and a block is not refilled once its def exists, so pointers handed out stay good.
  std::map<HGLYPH, std::unique_ptr<GLYPHDEF>> defs;
  // Bytes of one FD_GLYPHSET whose runs point into glyphSetHandles; the two vectors have to be
  // rebuilt together.
  std::vector<BYTE> glyphSet;
  std::vector<HGLYPH> glyphSetHandles;
  // The single result slot of FONTOBJ_cGetGlyphs, overwritten by the next successful call on the
  // same font.
  GLYPHDATA lastData{};
  ~Font() override {
    if (xformObject != nullptr) Unregister(xformObject);
    // The face goes before the library that created it, and both go before the file bytes, which
    // are destroyed as a member after this body ends.
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
  const char* Kind() const override { return "font"; }
};

// A string with its placed glyphs and an enumeration cursor. The STROBJ points into text and
// sometimes into glyphs, so neither vector nor text may be resized after BuildString has set those
// pointers.
struct String : EngineObject {
  STROBJ so{};
  std::vector<GLYPHPOS> glyphs;
  std::u16string text;
  DWORD codePage = 0;
  // Not owned. It is looked up again on each enumeration instead of being kept as a Font pointer.
  FONTOBJ* font = nullptr;
  std::vector<ULONG> runs;  // empty: one run
  // nextRun and nextGlyph advance together: nextGlyph is the index of the first glyph of the run
  // that nextRun names.
  std::size_t nextRun = 0;
  std::size_t nextGlyph = 0;
  const char* Kind() const override { return "string"; }
};

// Renders a glyph as a 1-bit GLYPHBITS block (rows padded to bytes) and keeps it.
GLYPHDEF* GlyphBits(Font* font, HGLYPH hg) {
  // A device font's glyphs live in the printer.
  if (font->face == nullptr) return nullptr;
  // A glyph is rendered once per font; later requests get the same GLYPHDEF pointer.
  auto found = font->defs.find(hg);
  if (found != font->defs.end()) return found->second.get();
  if (FT_Load_Glyph(font->face, hg, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return nullptr;
  const FT_Bitmap& bm = font->face->glyph->bitmap;
  const LONG width = static_cast<LONG>(bm.width);
  const LONG height = static_cast<LONG>(bm.rows);
  // Bytes per row, rounded up: a glyph 10 pixels wide takes (10 + 7) / 8 = 2 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<BYTE>& block = font->bitmaps[hg];
  // A blank glyph such as a space has no rows, and still gets one byte of aj so the block is never
  // just a header.
  block.assign(offsetof(GLYPHBITS, aj) + std::max<std::size_t>(stride * height, 1), 0);
  GLYPHBITS header{};
  // FreeType measures bitmap_top upward from the baseline while device y grows downward, hence the
  // sign change: a top of 12 becomes y = -12.
  header.ptlOrigin = {font->face->glyph->bitmap_left, -font->face->glyph->bitmap_top};
  header.sizlBitmap = {width, height};
  std::memcpy(block.data(), &header, offsetof(GLYPHBITS, aj));
  // Rows are copied one by one because FreeType may pad its rows wider than stride, so source and
  // target advance by different amounts.
  for (LONG y = 0; y < height; ++y) {
    const BYTE* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    std::memcpy(block.data() + offsetof(GLYPHBITS, aj) + y * stride, src, stride);
  }
  auto def = std::make_unique<GLYPHDEF>();
  def->pgb = reinterpret_cast<GLYPHBITS*>(block.data());
  GLYPHDEF* raw = def.get();
  font->defs[hg] = std::move(def);
  return raw;
}

// Fills the font's lastData from the glyph's definition and measures, clearing what the previous
// glyph left there.
void FillGlyphData(Font* font, HGLYPH hg, GLYPHDEF* def) {
  GLYPHDATA& gd = font->lastData;
  gd = GLYPHDATA{};
  gd.gdf = *def;
  gd.hg = hg;
  const FT_GlyphSlot slot = font->face->glyph;
  // Dividing by 4 drops two fraction bits: an advance of 10 pixels is 640 in 26.6 and 160 in 28.4.
  gd.fxD = static_cast<FIX>(slot->advance.x / 4);  // 26.6 to 28.4
  gd.fxA = static_cast<FIX>(slot->metrics.horiBearingX / 4);
  gd.fxAB = static_cast<FIX>((slot->metrics.horiBearingX + slot->metrics.width) / 4);
  gd.fxInkTop = static_cast<FIX>(slot->metrics.horiBearingY / 4);
  gd.fxInkBottom = static_cast<FIX>((slot->metrics.horiBearingY - slot->metrics.height) / 4);
  // Ink box in pixels with y downward: a bitmap_top of 12 and 15 rows give a top of -12 and a
  // bottom of 3.
  gd.rclInk = {slot->bitmap_left, -slot->bitmap_top,
               slot->bitmap_left + static_cast<LONG>(slot->bitmap.width),
               -slot->bitmap_top + static_cast<LONG>(slot->bitmap.rows)};
  gd.ptqD.x.QuadPart = static_cast<LONGLONG>(slot->advance.x) << 26;
}

// A number no other realized font has had (FONTOBJ iUniq).
ULONG NextFontUniq() {
  // Counting starts at 1, and the atomic increment keeps two threads from getting the same number.
  static std::atomic<ULONG> next{1};
  return next++;
}

// The font's FD_GLYPHSET from characters in ascending order and their
// glyph handles: one run per stretch of consecutive characters.
void SetGlyphSet(Font* font, const std::vector<std::pair<char16_t, HGLYPH>>& mapped) {
  std::vector<WCRUN> runs;
  font->glyphSetHandles.clear();
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    // A run also ends at 0xFFFF glyphs, the most its 16-bit count can hold. Characters 0x41, 0x42,
    // 0x61 give two runs: 0x41 with 2 glyphs and 0x61 with 1.
    if (runs.empty() || mapped[i].first != runs.back().wcLow + runs.back().cGlyphs || runs.back().cGlyphs == 0xFFFF) {
      runs.push_back({mapped[i].first, 0, nullptr});
    }
    ++runs.back().cGlyphs;
    font->glyphSetHandles.push_back(mapped[i].second);
  }
  // Room for at least one WCRUN even when nothing is mapped. The block is therefore never empty,
  // which FONTOBJ_pfdg relies on to see that the set has been built.
  const std::size_t size = offsetof(FD_GLYPHSET, awcrun) + std::max<std::size_t>(runs.size(), 1) * sizeof(WCRUN);
  font->glyphSet.assign(size, 0);
  auto* set = reinterpret_cast<FD_GLYPHSET*>(font->glyphSet.data());
  set->cjThis = static_cast<ULONG>(size);
  set->cGlyphsSupported = static_cast<ULONG>(mapped.size());
  set->cRuns = static_cast<ULONG>(runs.size());
  std::size_t at = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    set->awcrun[r] = runs[r];
    // The handle pointers are set only now, after the last push_back, since growing
    // glyphSetHandles could have moved its storage. In the example above the runs start at handles
    // 0 and 2.
    set->awcrun[r].phg = font->glyphSetHandles.data() + at;
    at += runs[r].cGlyphs;
  }
}

// Appends the name as little-endian UTF-16 with a two-byte terminator and stores its byte offset
// from the start of the block. The block must already begin with room for the IFIMETRICS, or the
// offsets would be too small.
void PutName(std::vector<BYTE>* block, PTRDIFF* offset, const std::u16string& name) {
  *offset = static_cast<PTRDIFF>(block->size());
  for (char16_t c : name) {
    block->push_back(static_cast<BYTE>(c & 0xFF));
    block->push_back(static_cast<BYTE>(c >> 8));
  }
  block->push_back(0);
  block->push_back(0);
}

// Turns each byte into one UTF-16 unit; null gives an empty string. The unsigned cast keeps 0xE9
// as 0x00E9 instead of sign-extending it to 0xFFE9.
std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* p = text ? text : ""; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
  return out;
}

// The face's full name as Windows names it: the first Windows-platform
// name record 4 (UTF-16 big-endian); family and style when the font has none.
std::u16string FullName(FT_Face face) {
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name{};
    if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
    if (name.platform_id != 3 || name.name_id != 4 || name.string_len < 2) continue;
    std::u16string text;
    // string_len counts bytes and the record has no terminator. Two bytes make one unit, high byte
    // first, so 00 41 becomes 0x0041, and an odd last byte is dropped.
    for (FT_UInt at = 0; at + 1 < name.string_len; at += 2)
      text.push_back(static_cast<char16_t>((name.string[at] << 8) | name.string[at + 1]));
    return text;
  }
  return Widen(face->family_name) + u" " + Widen(face->style_name);
}

// IFIMETRICS of the face, with the family, style, face and unique names after it.
void BuildIfi(Font* font) {
  FT_Face face = font->face;
  // The names go behind a zeroed space for the structure, which is filled in a local and copied in
  // at the end, because appending names can move the block's storage.
  std::vector<BYTE> block(sizeof(IFIMETRICS), 0);
  IFIMETRICS ifi{};
  const std::u16string family = Widen(face->family_name);
  const std::u16string style = Widen(face->style_name);
  PutName(&block, &ifi.dpwszFamilyName, family);
  PutName(&block, &ifi.dpwszStyleName, style);
  PutName(&block, &ifi.dpwszFaceName, FullName(face));
  PutName(&block, &ifi.dpwszUniqueName, family + u" " + style);
  while (block.size() % 8) block.push_back(0);
  // The size covers the names and the padding to a multiple of 8, not just the structure.
  ifi.cjThis = static_cast<ULONG>(block.size());
  ifi.jWinCharSet = 0;
  ifi.jWinPitchAndFamily = static_cast<BYTE>(FT_IS_FIXED_WIDTH(face) ? 0x31 : 0x22);
  ifi.usWinWeight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
  ifi.flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_BITMAPS | FM_INFO_1BPP;
  ifi.fsSelection = static_cast<USHORT>(((face->style_flags & FT_STYLE_FLAG_ITALIC) ? FM_SEL_ITALIC : 0) |
                                        ((face->style_flags & FT_STYLE_FLAG_BOLD) ? FM_SEL_BOLD : 0));
  // Regular is set only when the face is neither bold nor italic.
  if (ifi.fsSelection == 0) ifi.fsSelection = FM_SEL_REGULAR;
  ifi.fwdUnitsPerEm = static_cast<FWORD>(face->units_per_EM);
  ifi.fwdWinAscender = static_cast<FWORD>(face->ascender);
  // FreeType gives descender as negative below the baseline. The Win field takes it as a positive
  // distance while the Mac field keeps the sign: -500 becomes 500 here and stays -500 there.
  ifi.fwdWinDescender = static_cast<FWORD>(-face->descender);
  ifi.fwdMacAscender = static_cast<FWORD>(face->ascender);
  ifi.fwdMacDescender = static_cast<FWORD>(face->descender);
  // What the line height leaves over ascent and descent: height 2500, ascender 1900 and descender
  // -500 give 2500 - 1900 - 500 = 100.
  ifi.fwdMacLineGap = static_cast<FWORD>(face->height - face->ascender + face->descender);
  ifi.fwdTypoAscender = ifi.fwdMacAscender;
  ifi.fwdTypoDescender = ifi.fwdMacDescender;
  ifi.fwdTypoLineGap = ifi.fwdMacLineGap;
  // The OS/2 table is optional. When present, its weight class replaces the 700 or 400 guessed
  // from the style flags; when absent, the fields set here stay zero apart from that weight.
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    ifi.fwdAveCharWidth = os2->xAvgCharWidth;
    ifi.fwdCapHeight = os2->sCapHeight;
    ifi.fwdXHeight = os2->sxHeight;
    ifi.fwdStrikeoutSize = os2->yStrikeoutSize;
    ifi.fwdStrikeoutPosition = os2->yStrikeoutPosition;
    ifi.usWinWeight = os2->usWeightClass;
    std::memcpy(ifi.achVendId, os2->achVendID, 4);
    std::memcpy(&ifi.panose, os2->panose, sizeof ifi.panose);
  }
  ifi.fwdMaxCharInc = static_cast<FWORD>(face->max_advance_width);
  ifi.fwdUnderscoreSize = static_cast<FWORD>(face->underline_thickness);
  ifi.fwdUnderscorePosition = static_cast<FWORD>(face->underline_position);
  ifi.chFirstChar = 0x20;
  ifi.chLastChar = 0xFF;
  ifi.chDefaultChar = 0x1F;
  ifi.chBreakChar = 0x20;
  ifi.wcFirstChar = 0x20;
  ifi.wcLastChar = 0xFFFD;
  ifi.wcDefaultChar = 0x20;
  ifi.wcBreakChar = 0x20;
  ifi.ptlBaseline = {1, 0};
  ifi.ptlAspect = {1, 1};
  ifi.ptlCaret = {0, 1};
  // Font units with y upward, so the top is yMax and the bottom is yMin.
  ifi.rclFontBox = {static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                    static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
  std::memcpy(block.data(), &ifi, sizeof ifi);
  font->ifi = std::move(block);
}

}  // namespace
}  // namespace platform::engine

using platform::engine::Font;
using platform::engine::String;

extern "C" {

// Rewinds the enumeration to the first run. Without it, a string that has been enumerated to the
// end yields nothing more.
VOID APIENTRY STROBJ_vEnumStart(STROBJ* pstro) {
  String* s = platform::engine::FindAs<String>(pstro);
  if (s != nullptr) {
    s->nextRun = 0;
    s->nextGlyph = 0;
  }
}

// The string's runs in order (one run holding every glyph unless runs were
// given); TRUE while more follow. Positions are always filled in.
static BOOL EnumString(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos, bool withGlyphs) {
  String* s = platform::engine::FindAs<String>(pstro);
  if (s == nullptr || pc == nullptr || ppgpos == nullptr) return FALSE;
  const std::size_t left = s->glyphs.size() - s->nextGlyph;
  const std::size_t runCount = s->runs.empty() ? 1 : s->runs.size();
  if (left == 0 || s->nextRun >= runCount) {
    *pc = 0;
    *ppgpos = nullptr;
    return FALSE;
  }
  // The run length is cut to the glyphs that are left: runs of 4 and 4 over 5 glyphs give 4, then
  // 1.
  const std::size_t take = s->runs.empty() ? left : std::min<std::size_t>(s->runs[s->nextRun], left);
  Font* font = platform::engine::FindAs<Font>(s->font);
  GLYPHPOS* first = s->glyphs.data() + s->nextGlyph;
  for (std::size_t i = 0; i < take; ++i) {
    // The glyphs are the string's own array, so a positions-only pass also clears definitions
    // stored by an earlier full pass. Glyphs of a device font get null in either mode.
    first[i].pgdf = (withGlyphs && font != nullptr) ? platform::engine::GlyphBits(font, first[i].hg) : nullptr;
  }
  ++s->nextRun;
  s->nextGlyph += take;
  *pc = static_cast<ULONG>(take);
  *ppgpos = first;
  return s->nextRun < runCount && s->nextGlyph < s->glyphs.size() ? TRUE : FALSE;
}

BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  return EnumString(pstro, pc, ppgpos, true);
}

BOOL APIENTRY STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  return EnumString(pstro, pc, ppgpos, false);
}

DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ* pstro) {
  String* s = platform::engine::FindAs<String>(pstro);
  return s == nullptr ? 0 : s->codePage;
}

// Returns 1 even when cGlyph is larger, so a caller wanting several glyphs has to loop, and must
// use or copy each result before asking for the next. A glyph that cannot be rendered, or a device
// font, gives 0.
ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  Font* font = platform::engine::FindAs<Font>(pfo);
  // The engine answers one glyph per call, as bitmaps only.
  if (font == nullptr || iMode != FO_GLYPHBITS || cGlyph == 0 || phg == nullptr || ppvGlyph == nullptr)
    return 0;
  GLYPHDEF* def = platform::engine::GlyphBits(font, phg[0]);
  if (def == nullptr) return 0;
  platform::engine::FillGlyphData(font, phg[0], def);
  *ppvGlyph = &font->lastData;
  return 1;
}

// Returns the font's own block, not a copy; the name offsets inside count from this pointer.
IFIMETRICS* APIENTRY FONTOBJ_pifi(FONTOBJ* pfo) {
  Font* font = platform::engine::FindAs<Font>(pfo);
  return font == nullptr ? nullptr : reinterpret_cast<IFIMETRICS*>(font->ifi.data());
}

XFORMOBJ* APIENTRY FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  Font* font = platform::engine::FindAs<Font>(pfo);
  return font == nullptr ? nullptr : font->xformObject;
}

// Hands out the same bytes that the open face reads, so a caller must not write to them. Without
// the TrueType flag, the result is null and the size 0.
PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
  Font* font = platform::engine::FindAs<Font>(pfo);
  if (font == nullptr || !(pfo->flFontType & FO_TYPE_TRUETYPE)) {
    if (pcjFile != nullptr) *pcjFile = 0;
    return nullptr;
  }
  if (pcjFile != nullptr) *pcjFile = static_cast<ULONG>(font->file.size());
  return font->file.data();
}

// With a null phg only the count is returned, letting a caller size its buffer before a second
// call.
ULONG APIENTRY FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) {
  Font* font = platform::engine::FindAs<Font>(pfo);
  if (font == nullptr) return 0;
  if (font->face == nullptr) {
    // A device font has the glyphs its driver listed.
    if (phg != nullptr) std::copy(font->glyphSetHandles.begin(), font->glyphSetHandles.end(), phg);
    return static_cast<ULONG>(font->glyphSetHandles.size());
  }
  const ULONG count = static_cast<ULONG>(font->face->num_glyphs);
  if (phg != nullptr) {
    // FreeType glyph indexes serve directly as handles, numbered from 0 to count - 1, which is why
    // GlyphBits can pass a handle to FT_Load_Glyph unchanged.
    for (ULONG i = 0; i < count; ++i) phg[i] = i;
  }
  return count;
}

PFD_GLYPHATTR APIENTRY FONTOBJ_pQueryGlyphAttrs(FONTOBJ* pfo, ULONG iMode) {
  (void)pfo;
  (void)iMode;
  // No glyph of these horizontal faces needs rotating.
  return nullptr;
}

FD_GLYPHSET* APIENTRY FONTOBJ_pfdg(FONTOBJ* pfo) {
  Font* font = platform::engine::FindAs<Font>(pfo);
  if (font == nullptr) return nullptr;
  // Built on first request and then kept. A device font gets its set in NewDeviceFont, so it does
  // not reach the FreeType calls with a null face.
  if (font->glyphSet.empty()) {
    // The face's Unicode map, in character order.
    std::vector<std::pair<char16_t, HGLYPH>> mapped;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(font->face, &index); index != 0;
         c = FT_Get_Next_Char(font->face, c, &index)) {
      // WCRUN holds 16-bit characters. FreeType walks the map in ascending order, so nothing after
      // this point would fit either.
      if (c > 0xFFFF) break;
      mapped.push_back({static_cast<char16_t>(c), index});
    }
    platform::engine::SetGlyphSet(font, mapped);
  }
  return reinterpret_cast<FD_GLYPHSET*>(font->glyphSet.data());
}

}  // extern "C"

namespace platform::engine {

// Copies the spec into a new String and registers it under the address of its STROBJ, the key by
// which the STROBJ calls find it again.
STROBJ* BuildString(const testing::StringSpec& spec) {
  auto s = std::make_unique<String>();
  for (const testing::GlyphPlacement& g : spec.glyphs) s->glyphs.push_back({g.glyph, nullptr, g.position});
  s->text = spec.text;
  s->codePage = spec.codePage;
  s->font = spec.font;
  s->runs = spec.runs;
  s->so.cGlyphs = static_cast<ULONG>(s->glyphs.size());
  s->so.flAccel = spec.flAccel;
  s->so.ulCharInc = spec.charInc;
  s->so.rclBkGround = spec.background;
  // Glyphs are exposed directly only when they form a single run; with explicit runs the null
  // tells a driver to enumerate through STROBJ_bEnum.
  s->so.pgp = s->glyphs.empty() || !s->runs.empty() ? nullptr : s->glyphs.data();
  s->so.pwszOrg = reinterpret_cast<LPWSTR>(s->text.data());
  // Taken before the move empties s. Moving the unique_ptr leaves the String where it is, so this
  // pointer and the ones stored in so remain valid.
  STROBJ* so = &s->so;
  Register(so, std::move(s));
  return so;
}

// Does nothing for a pointer that is not registered as a String.
void DeleteString(STROBJ* string) {
  if (FindAs<String>(string) != nullptr) Unregister(string);
}

// Opens the face from the path, or from spec.bytes when the path is empty. Any failure returns
// null before registration, and the unique_ptr then releases whatever had been opened.
FONTOBJ* BuildFont(const testing::FontSpec& spec) {
  auto font = std::make_unique<Font>();
  if (spec.path.empty()) {
    font->file.assign(spec.bytes.begin(), spec.bytes.end());
  } else {
    std::ifstream in(spec.path, std::ios::binary);
    if (!in) return nullptr;
    font->file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (font->file.empty() || FT_Init_FreeType(&font->library) != 0) return nullptr;
  if (FT_New_Memory_Face(font->library, font->file.data(), static_cast<FT_Long>(font->file.size()),
                         static_cast<FT_Long>(spec.faceIndex), &font->face) != 0) {
    return nullptr;
  }
  // A width of 0 makes FreeType use the height for both directions.
  if (FT_Set_Pixel_Sizes(font->face, 0, spec.emHeight) != 0) return nullptr;
  BuildIfi(font.get());
  // Pixels per font unit: an em of 64 pixels over 2048 units gives 0.03125. It becomes the
  // transform when the spec brings none.
  const float scale = static_cast<float>(spec.emHeight) / static_cast<float>(font->face->units_per_EM);
  font->xformObject = BuildXform(spec.transform.value_or(XFORML{scale, 0.0f, 0.0f, scale, 0.0f, 0.0f}));
  font->fo.iFace = spec.iFace;
  font->fo.flFontType = spec.flFontType;
  // max_advance is in 26.6, so dividing by 64 gives whole pixels.
  font->fo.cxMax = static_cast<ULONG>(font->face->size->metrics.max_advance / 64);
  font->fo.sizLogResPpi = {static_cast<LONG>(spec.dpi), static_cast<LONG>(spec.dpi)};
  // Em height in points, rounded down: 50 pixels at 600 dpi give 50 * 72 / 600 = 6.
  font->fo.ulStyleSize = spec.emHeight * 72 / spec.dpi;
  font->fo.iUniq = NextFontUniq();
  // The object's address identifies the face and its file. It is distinct among live fonts but can
  // recur after a font is deleted, which iUniq does not.
  font->fo.iTTUniq = reinterpret_cast<ULONG_PTR>(font.get());
  font->fo.iFile = reinterpret_cast<ULONG_PTR>(font.get());
  FONTOBJ* fo = &font->fo;
  Register(fo, std::move(font));
  return fo;
}

void DeleteFont(FONTOBJ* font) {
  if (FindAs<Font>(font) != nullptr) Unregister(font);
}

namespace {

// Both kinds of font answer 0 for a character they do not map.
HGLYPH GlyphIn(const Font& font, char32_t ch) {
  if (font.face != nullptr) return FT_Get_Char_Index(font.face, ch);
  // A device font: its glyph set's run holding the character.
  const auto* set = reinterpret_cast<const FD_GLYPHSET*>(font.glyphSet.data());
  for (ULONG r = 0; set != nullptr && r < set->cRuns; ++r) {
    const WCRUN& run = set->awcrun[r];
    // The offset into the run selects the handle: in a run from 0x41 with 3 glyphs, 0x43 gives
    // phg[2].
    if (ch >= run.wcLow && ch < static_cast<char32_t>(run.wcLow) + run.cGlyphs) return run.phg[ch - run.wcLow];
  }
  return 0;
}

}  // namespace

HGLYPH GlyphOf(FONTOBJ* fo, char32_t ch) {
  Font* font = FindAs<Font>(fo);
  return font == nullptr ? 0 : GlyphIn(*font, ch);
}

// Writes one handle per UTF-16 unit, so out needs room for n. If fo is not a registered font, all
// n are 0.
void GlyphsOf(FONTOBJ* fo, const char16_t* text, std::size_t n, HGLYPH* out) {
  Font* font = FindAs<Font>(fo);
  for (std::size_t i = 0; i < n; ++i) out[i] = font == nullptr ? 0 : GlyphIn(*font, text[i]);
}

}  // namespace platform::engine

namespace platform::testing {

STROBJ* BuildString(const StringSpec& spec) {
  return engine::BuildString(spec);
}

void DeleteString(STROBJ* string) {
  engine::DeleteString(string);
}

FONTOBJ* BuildFont(const FontSpec& spec) {
  return engine::BuildFont(spec);
}

void DeleteFont(FONTOBJ* font) {
  engine::DeleteFont(font);
}

HGLYPH GlyphOf(FONTOBJ* font, char32_t ch) {
  return engine::GlyphOf(font, ch);
}







// BuildFont returns null for this path on a system where the font is not installed there.
std::string DejaVuSansPath() {
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

}  // namespace platform::testing

namespace platform::engine {

// Makes a font without a FreeType face: face stays null and file empty, so glyph bitmaps and the
// font file are unavailable. The ifi bytes must hold at least a whole IFIMETRICS, and glyphs must
// be in ascending character order for SetGlyphSet to form its runs.
FONTOBJ* NewDeviceFont(ULONG iFace, ULONG emHeight, ULONG dpi, const std::vector<BYTE>& ifi,
                       const std::vector<std::pair<char16_t, HGLYPH>>& glyphs) {
  auto font = std::make_unique<Font>();
  font->ifi = ifi;
  SetGlyphSet(font.get(), glyphs);
  const auto* metrics = reinterpret_cast<const IFIMETRICS*>(font->ifi.data());
  // Metrics without a positive em size fall back to a scale of 1, avoiding a division by zero.
  const float scale = metrics->fwdUnitsPerEm > 0 ? static_cast<float>(emHeight) / metrics->fwdUnitsPerEm : 1.0f;
  font->xformObject = BuildXform(XFORML{scale, 0.0f, 0.0f, scale, 0.0f, 0.0f});
  font->fo.iFace = iFace;
  font->fo.flFontType = FO_TYPE_DEVICE;
  // The widest advance goes from font units to pixels: 2000 units at a scale of 0.05 give 100.
  font->fo.cxMax = static_cast<ULONG>(metrics->fwdMaxCharInc * scale);
  font->fo.sizLogResPpi = {static_cast<LONG>(dpi), static_cast<LONG>(dpi)};
  // A dpi of 0 counts as 1 here, which keeps the division defined.
  font->fo.ulStyleSize = emHeight * 72 / std::max<ULONG>(dpi, 1);
  font->fo.iUniq = NextFontUniq();
  FONTOBJ* fo = &font->fo;
  Register(fo, std::move(font));
  return fo;
}

}  // namespace platform::engine
