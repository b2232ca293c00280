// The face catalogue: DejaVu files found with fontconfig, Windows family
// names mapped onto them, families added by tests; realizing logical fonts;
// EnumFontFamiliesW/ExW and GetTextFaceW.
#include "font_catalogue.h"
#include "printer_dc.h"

#include <fontconfig/fontconfig.h>

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>

#include <platform/testing_pixels.h>

namespace platform::gdi {

namespace {

enum class Design { Sans, Serif, Mono };

struct Family {
  std::u16string name;
  Design design = Design::Sans;
  DWORD fontType = TRUETYPE_FONTTYPE;
  BYTE pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  BYTE charSet = ANSI_CHARSET;
};

struct Catalogue {
  FT_Library library = nullptr;
  std::vector<Family> families;
  std::vector<Family> added;
  // Opened faces by file; never closed, so realized fonts stay valid.
  std::map<std::string, FT_Face> faces;
  // The fontconfig set-up, made once and kept for the process, and the
  // files it found per design, weight and slant.
  FcConfig* config = nullptr;
  std::map<int, std::string> files;
  // Files of other families installed on the machine, by name and style.
  std::map<std::string, std::string> installed;
};

Catalogue& TheCatalogue() {
  static Catalogue* catalogue = [] {
    auto* c = new Catalogue;
    FT_Init_FreeType(&c->library);
    c->config = FcInitLoadConfigAndFonts();
    c->families = {
        {u"Arial", Design::Sans, TRUETYPE_FONTTYPE, VARIABLE_PITCH | FF_SWISS},
        {u"Courier New", Design::Mono, TRUETYPE_FONTTYPE, FIXED_PITCH | FF_MODERN},
        {u"DejaVu Sans", Design::Sans, TRUETYPE_FONTTYPE, VARIABLE_PITCH | FF_SWISS},
        {u"DejaVu Sans Mono", Design::Mono, TRUETYPE_FONTTYPE, FIXED_PITCH | FF_MODERN},
        {u"DejaVu Serif", Design::Serif, TRUETYPE_FONTTYPE, VARIABLE_PITCH | FF_ROMAN},
        {u"Times New Roman", Design::Serif, TRUETYPE_FONTTYPE, VARIABLE_PITCH | FF_ROMAN},
    };
    return c;
  }();
  return *catalogue;
}

bool SameName(const std::u16string& a, const WCHAR* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == 0) return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return b[i] == 0;
}

// Names the system uses for its dialog and GUI fonts, drawn with the sans face.
const char16_t* const kSansAliases[] = {u"MS Shell Dlg", u"MS Shell Dlg 2", u"MS Sans Serif",
                                        u"System",       u"Tahoma",         u"Segoe UI",
                                        u"Helvetica",    u"MS UI Gothic"};

const Family* FindFamily(const WCHAR* name) {
  Catalogue& c = TheCatalogue();
  for (const auto* list : {&c.added, &c.families})
    for (const Family& f : *list)
      if (SameName(f.name, name)) return &f;
  return nullptr;
}

Design DesignOf(const LOGFONTW& lf, std::u16string* family) {
  if (const Family* f = FindFamily(lf.lfFaceName); f != nullptr) {
    *family = f->name;
    return f->design;
  }
  for (const char16_t* alias : kSansAliases) {
    if (SameName(alias, lf.lfFaceName)) {
      *family = alias;
      return Design::Sans;
    }
  }
  // An unknown or empty face falls back on the family the caller hinted at,
  // else on the sans face.
  const int pitchFamily = lf.lfPitchAndFamily & 0xF0;
  if (pitchFamily == FF_ROMAN) {
    *family = u"Times New Roman";
    return Design::Serif;
  }
  if (pitchFamily == FF_MODERN || (lf.lfPitchAndFamily & 3) == FIXED_PITCH) {
    *family = u"Courier New";
    return Design::Mono;
  }
  *family = u"Arial";
  return Design::Sans;
}

// The file of a DejaVu face, as fontconfig finds it.
std::string FaceFile(Design design, bool bold, bool italic) {
  Catalogue& c = TheCatalogue();
  const int key = static_cast<int>(design) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
  auto known = c.files.find(key);
  if (known != c.files.end()) return known->second;
  const char* family = design == Design::Serif  ? "DejaVu Serif"
                       : design == Design::Mono ? "DejaVu Sans Mono"
                                                : "DejaVu Sans";
  std::string file;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcConfigSubstitute(c.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = c.config != nullptr ? FcFontMatch(c.config, pattern, &result) : nullptr;
  if (match != nullptr) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  c.files[key] = file;
  return file;
}

// The file of a family installed on the machine under exactly this name
// (any letter case), as Windows draws every installed family; "" when
// fontconfig knows no such family.
std::string InstalledFamilyFile(const WCHAR* name, bool bold, bool italic) {
  std::string utf8;
  for (std::size_t i = 0; i < LF_FACESIZE && name[i] != 0; ++i) {
    const char16_t c = name[i];
    if (c < 0x80) {
      utf8.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  if (utf8.empty()) return std::string();
  Catalogue& c = TheCatalogue();
  const std::string key = utf8 + (bold ? "\x01" : "\x00") + (italic ? "\x01" : "\x00");
  auto known = c.installed.find(key);
  if (known != c.installed.end()) return known->second;
  std::string file;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(c.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = c.config != nullptr ? FcFontMatch(c.config, pattern, &result) : nullptr;
  if (match != nullptr) {
    // fontconfig always answers some face: it counts only when one of its
    // family names is the one asked for.
    bool named = false;
    FcChar8* family = nullptr;
    for (int i = 0; !named && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
      named = FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(utf8.c_str())) == 0;
    FcChar8* path = nullptr;
    if (named && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  c.installed[key] = file;
  return file;
}

// The file a logical font is drawn with: a family of the catalogue (or its
// aliases), else an installed family of that name, else the fallback the
// pitch and family hint at. Fills `design` and `family` (written).
std::string FileOfFont(const LOGFONTW& lf, Design* design, std::u16string* family) {
  const bool bold = lf.lfWeight >= FW_SEMIBOLD, italic = lf.lfItalic != 0;
  const bool catalogued = FindFamily(lf.lfFaceName) != nullptr ||
                          std::any_of(std::begin(kSansAliases), std::end(kSansAliases),
                                      [&](const char16_t* alias) { return SameName(alias, lf.lfFaceName); });
  if (!catalogued) {
    std::string file = InstalledFamilyFile(lf.lfFaceName, bold, italic);
    if (!file.empty()) {
      *design = (lf.lfPitchAndFamily & 3) == FIXED_PITCH ? Design::Mono : Design::Sans;
      family->clear();
      for (std::size_t i = 0; i < LF_FACESIZE && lf.lfFaceName[i] != 0; ++i) family->push_back(lf.lfFaceName[i]);
      return file;
    }
  }
  *design = DesignOf(lf, family);
  return FaceFile(*design, bold, italic);
}

FT_Face OpenFace(const std::string& file) {
  Catalogue& c = TheCatalogue();
  auto found = c.faces.find(file);
  if (found != c.faces.end()) return found->second;
  FT_Face face = nullptr;
  if (c.library == nullptr || file.empty() || FT_New_Face(c.library, file.c_str(), 0, &face) != 0)
    return nullptr;
  c.faces[file] = face;
  return face;
}

LONG Scale(FT_Long units, int ppem, FT_UShort unitsPerEm, bool up) {
  const double v = static_cast<double>(units) * ppem / unitsPerEm;
  return static_cast<LONG>(up ? std::ceil(v - 1e-9) : std::lround(v));
}

void ApplySize(RealizedFont& font) {
  FT_Set_Pixel_Sizes(font.face, static_cast<FT_UInt>(font.widthPixels), static_cast<FT_UInt>(font.emPixels));
  FT_Matrix matrix{0x10000, 0, 0, 0x10000};
  if (font.angle != 0) {
    const double c = std::cos(font.angle), s = std::sin(font.angle);
    matrix.xx = static_cast<FT_Fixed>(std::lround(c * 0x10000));
    matrix.xy = static_cast<FT_Fixed>(std::lround(-s * 0x10000));
    matrix.yx = static_cast<FT_Fixed>(std::lround(s * 0x10000));
    matrix.yy = static_cast<FT_Fixed>(std::lround(c * 0x10000));
  }
  FT_Set_Transform(font.face, &matrix, nullptr);
}

}  // namespace

std::string FontFileOf(const LOGFONTW& lf) {
  std::u16string family;
  Design design = Design::Sans;
  return FileOfFont(lf, &design, &family);
}

bool RealizeFont(World& w, const LOGFONTW& lf, RealizedFont* out) {
  (void)w;
  RealizedFont font;
  Design design = Design::Sans;
  const bool bold = lf.lfWeight >= FW_SEMIBOLD;
  font.face = OpenFace(FileOfFont(lf, &design, &font.family));
  if (font.face == nullptr) return false;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(font.face, FT_SFNT_OS2));
  const FT_UShort upem = font.face->units_per_EM;
  const FT_Long ascent = os2 != nullptr ? os2->usWinAscent : font.face->ascender;
  const FT_Long descent = os2 != nullptr ? os2->usWinDescent : -font.face->descender;
  // A negative height is the em size, a positive one the cell height; 0 is
  // the default of 12 points at the display's resolution.
  LONG height = lf.lfHeight;
  if (height == 0) height = -MulDiv(12, w.dpi, 72);
  if (height < 0)
    font.emPixels = static_cast<int>(-height);
  else
    font.emPixels =
        std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * upem / (ascent + descent))));
  font.emPixels = std::min(font.emPixels, 2000);
  const LONG avgUnits = os2 != nullptr && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
  const LONG wanted = lf.lfWidth < 0 ? -lf.lfWidth : lf.lfWidth;
  font.widthPixels =
      wanted == 0
          ? font.emPixels
          : std::clamp(static_cast<int>(std::lround(static_cast<double>(wanted) * upem / avgUnits)), 1, 2000);
  font.angle = lf.lfEscapement * 3.14159265358979323846 / 1800.0;
  TEXTMETRICW& tm = font.metrics;
  tm.tmAscent = Scale(ascent, font.emPixels, upem, true);
  tm.tmDescent = Scale(descent, font.emPixels, upem, true);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - font.emPixels);
  const FT_Long lineGap = os2 != nullptr ? os2->sTypoLineGap : 0;
  tm.tmExternalLeading = std::max<LONG>(0, Scale(lineGap, font.emPixels, upem, false));
  tm.tmAveCharWidth = Scale(avgUnits, font.widthPixels, upem, false);
  tm.tmMaxCharWidth = Scale(font.face->max_advance_width, font.widthPixels, upem, true);
  tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
  tm.tmDigitizedAspectX = w.dpi;
  tm.tmDigitizedAspectY = w.dpi;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = lf.lfItalic ? 255 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 255 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 255 : 0;
  // TMPF_FIXED_PITCH set means a variable pitch font.
  tm.tmPitchAndFamily =
      static_cast<BYTE>((design == Design::Mono ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                        (design == Design::Serif  ? FF_ROMAN
                         : design == Design::Mono ? FF_MODERN
                                                  : FF_SWISS));
  tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
  *out = font;
  return true;
}

namespace {

// Hinted advances measured before, per face and pixel size: setting a size
// runs the face's hinting program, far too slow to do for every character.
struct AdvanceKey {
  FT_Face face;
  int width;
  int em;
  bool operator<(const AdvanceKey& o) const {
    return face != o.face ? face < o.face : width != o.width ? width < o.width : em < o.em;
  }
};
std::mutex gAdvanceLock;
std::map<AdvanceKey, std::map<WCHAR, int>> gAdvances;

int MeasureAdvance(RealizedFont& font, WCHAR c) {
  // Advances along the baseline are measured unrotated.
  const double angle = font.angle;
  font.angle = 0;
  ApplySize(font);
  font.angle = angle;
  if (FT_Load_Char(font.face, c, FT_LOAD_TARGET_MONO) != 0) return 0;
  return static_cast<int>((font.face->glyph->advance.x + 32) >> 6);
}

}  // namespace

// The advance of c from the font's table, measured the first time; the
// caller holds gAdvanceLock.
int KnownAdvance(RealizedFont& font, std::map<WCHAR, int>& known, WCHAR c) {
  const auto found = known.find(c);
  if (found != known.end()) return found->second;
  const int advance = MeasureAdvance(font, c);
  known.emplace(c, advance);
  return advance;
}

int AdvanceOf(RealizedFont& font, WCHAR c) {
  std::lock_guard<std::mutex> guard(gAdvanceLock);
  return KnownAdvance(font, gAdvances[AdvanceKey{font.face, font.widthPixels, font.emPixels}], c);
}

void AdvancesOf(RealizedFont& font, const WCHAR* text, std::size_t n, std::vector<LONG>* out) {
  out->reserve(out->size() + n);
  std::lock_guard<std::mutex> guard(gAdvanceLock);
  std::map<WCHAR, int>& known = gAdvances[AdvanceKey{font.face, font.widthPixels, font.emPixels}];
  for (std::size_t i = 0; i < n; ++i) out->push_back(KnownAdvance(font, known, text[i]));
}

namespace {

// Glyphs drawn before, per face, pixel size, angle and character: loading a
// glyph runs the face's hinting programs, which took most of the time a
// dialog spent painting its texts. Faces stay open for the process, so a
// face pointer names one face for good; the store is emptied when it grows
// past its bound (random sizes must not grow it without end).
struct GlyphKey {
  FT_Face face;
  int width;
  int em;
  double angle;
  WCHAR c;
  bool operator<(const GlyphKey& o) const {
    return std::tie(face, width, em, angle, c) < std::tie(o.face, o.width, o.em, o.angle, o.c);
  }
};
constexpr std::size_t kMaxDrawnGlyphs = 16384;
std::mutex gGlyphLock;
std::map<GlyphKey, Glyph> gDrawnGlyphs;

}  // namespace

bool RenderGlyph(RealizedFont& font, WCHAR c, Glyph* out) {
  const GlyphKey key{font.face, font.widthPixels, font.emPixels, font.angle, c};
  {
    std::lock_guard<std::mutex> guard(gGlyphLock);
    const auto found = gDrawnGlyphs.find(key);
    if (found != gDrawnGlyphs.end()) {
      *out = found->second;
      return true;
    }
  }
  // The pen moves by the unrotated hinted advance turned by the angle, so
  // rotated text has the same length as level text.
  const int advance = AdvanceOf(font, c);
  ApplySize(font);
  if (FT_Load_Char(font.face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
    return false;
  const FT_GlyphSlot slot = font.face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  out->width = static_cast<int>(bitmap.width);
  out->rows = static_cast<int>(bitmap.rows);
  out->pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
  out->bits.assign(bitmap.buffer, bitmap.buffer + static_cast<std::size_t>(out->pitch) * out->rows);
  if (bitmap.pitch < 0) {
    // Rows stored bottom-up: turn them over.
    std::vector<BYTE> flipped(out->bits.size());
    for (int y = 0; y < out->rows; ++y)
      std::copy_n(out->bits.begin() + static_cast<std::ptrdiff_t>(y) * out->pitch, out->pitch,
                  flipped.begin() + static_cast<std::ptrdiff_t>(out->rows - 1 - y) * out->pitch);
    out->bits.swap(flipped);
  }
  out->advanceX = advance * std::cos(font.angle);
  out->advanceY = -advance * std::sin(font.angle);
  std::lock_guard<std::mutex> guard(gGlyphLock);
  if (gDrawnGlyphs.size() >= kMaxDrawnGlyphs) gDrawnGlyphs.clear();
  gDrawnGlyphs.emplace(key, *out);
  return true;
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// Fills the enumeration records of one face of a family.
void Describe(const Family& family, bool bold, bool italic, ENUMLOGFONTEXW* elf, NEWTEXTMETRICEXW* ntm) {
  *elf = ENUMLOGFONTEXW{};
  *ntm = NEWTEXTMETRICEXW{};
  LOGFONTW& lf = elf->elfLogFont;
  lf.lfHeight = 16;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = family.charSet;
  lf.lfOutPrecision = family.fontType == TRUETYPE_FONTTYPE ? OUT_TT_PRECIS : OUT_DEFAULT_PRECIS;
  lf.lfPitchAndFamily = family.pitchAndFamily;
  for (std::size_t i = 0; i < family.name.size() && i < LF_FACESIZE - 1; ++i) {
    lf.lfFaceName[i] = family.name[i];
    elf->elfFullName[i] = family.name[i];
  }
  const char16_t* style = bold && italic ? u"Bold Italic" : bold ? u"Bold" : italic ? u"Italic" : u"Regular";
  for (int i = 0; style[i] != 0; ++i) elf->elfStyle[i] = style[i];
  const char16_t* script = u"Western";
  for (int i = 0; script[i] != 0; ++i) elf->elfScript[i] = script[i];
  NEWTEXTMETRICW& tm = ntm->ntmTm;
  tm.tmHeight = 16;
  tm.tmAscent = 13;
  tm.tmDescent = 3;
  tm.tmWeight = lf.lfWeight;
  tm.tmItalic = italic ? 255 : 0;
  tm.tmCharSet = family.charSet;
  tm.tmPitchAndFamily = family.pitchAndFamily & 0xF0;
  if ((family.pitchAndFamily & 3) != FIXED_PITCH) tm.tmPitchAndFamily |= TMPF_FIXED_PITCH;
  if (family.fontType == TRUETYPE_FONTTYPE) tm.tmPitchAndFamily |= TMPF_TRUETYPE | TMPF_VECTOR;
  if (family.fontType == DEVICE_FONTTYPE) tm.tmPitchAndFamily |= TMPF_DEVICE;
  tm.ntmFlags = (bold ? NTM_BOLD : 0) | (italic ? NTM_ITALIC : 0) | (!bold && !italic ? NTM_REGULAR : 0);
  tm.ntmSizeEM = 2048;
  ntm->ntmFontSig.fsCsb[0] = 1;  // Latin 1
}

// Runs the callback over one family (each style when `styles`) or all: a
// printer DC's own faces first, then the catalogue's.
int Enumerate(HDC hdc, const WCHAR* name, bool styles, FONTENUMPROCW proc, LPARAM lParam) {
  std::vector<Family> families;
  for (const platform::engine::DeviceFace& face : PrinterDeviceFaces(hdc)) {
    Family family;
    family.name = face.family.substr(0, LF_FACESIZE - 1);
    family.fontType = DEVICE_FONTTYPE;
    family.pitchAndFamily = face.Metrics().jWinPitchAndFamily;
    family.charSet = face.Metrics().jWinCharSet;
    if (name == nullptr || name[0] == 0 || SameName(family.name, name)) families.push_back(family);
  }
  {
    World& w = TheWorld();
    WorldLock guard(w.mutex);
    Catalogue& c = TheCatalogue();
    for (const auto* list : {&c.added, &c.families})
      for (const Family& f : *list)
        if (name == nullptr || name[0] == 0 || SameName(f.name, name)) families.push_back(f);
  }
  int result = 1;
  // The callback runs without the world's lock: it may draw.
  for (const Family& f : families) {
    const int faces = styles && f.fontType == TRUETYPE_FONTTYPE ? 4 : 1;
    for (int i = 0; i < faces; ++i) {
      ENUMLOGFONTEXW elf;
      NEWTEXTMETRICEXW ntm;
      Describe(f, (i & 1) != 0, (i & 2) != 0, &elf, &ntm);
      result = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&ntm), f.fontType, lParam);
      if (result == 0) return 0;
    }
  }
  return result;
}

}  // namespace

extern "C" {

int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam) {
  if (lpProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Enumerate(hdc, lpLogfont, lpLogfont != nullptr && lpLogfont[0] != 0, lpProc, lParam);
}

int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam,
                               DWORD dwFlags) {
  if (lpProc == nullptr || lpLogfont == nullptr || dwFlags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Enumerate(hdc, lpLogfont->lfFaceName, lpLogfont->lfFaceName[0] != 0, lpProc, lParam);
}

}  // extern "C"

namespace platform::testing {

void AddFontFamily(const std::u16string& name, DWORD fontType) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Family family;
  family.name = name.substr(0, LF_FACESIZE - 1);
  family.fontType = fontType;
  TheCatalogue().added.push_back(family);
}

void RemoveAddedFontFamilies() {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  TheCatalogue().added.clear();
}

}  // namespace platform::testing

// GCC says it builds with AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define KEST_FONT_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEST_FONT_LEAK_CHECKED 1
#endif
#endif

#if defined(KEST_FONT_LEAK_CHECKED)
// fontconfig loses a few bytes while it parses its configuration files, once
// per process; the leak checker is told so that it keeps watching ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
