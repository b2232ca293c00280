// The face fallback of the text listing, through fontconfig.
#include "text_faces.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace printhost {
namespace {

// The listing's face, as the layer draws "Courier New".
constexpr const char* kListingFamily = "DejaVu Sans Mono";
// A LOGFONT's lfFaceName has 32 units and the last is the terminating null, which leaves 31 for
// the name.
constexpr std::size_t kFaceNameUnits = 31;

// UTF-16 units of a UTF-8 family name.
std::size_t Utf16Units(const std::string& utf8) {
  // Counts lead bytes and skips continuation bytes (10xxxxxx). A lead byte of 0xF0 or more starts
  // a character past U+FFFF, a surrogate pair: C3 A9 gives 1, F0 9F 98 80 gives 2.
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace

struct TextFaces::State {
  FcConfig* config = nullptr;
  FcCharSet* listing = nullptr;  // the listing face's characters (owned by `match`)
  FcPattern* match = nullptr;
  FcFontSet* ranked = nullptr;  // every face, best for a monospace request first
};

TextFaces::TextFaces() : state_(new State) {
  State& s = *state_;
  s.config = FcInitLoadConfigAndFonts();
  // With every pointer left null, FamilyOf still works: it finds no face and records each code
  // above 0x20 as missing.
  if (s.config == nullptr) return;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kListingFamily));
  // fontconfig expects both substitutions, the configuration's rules and then the defaults, before
  // a pattern is matched or sorted.
  FcConfigSubstitute(s.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  s.match = FcFontMatch(s.config, pattern, &result);
  if (s.match != nullptr) FcPatternGetCharSet(s.match, FC_CHARSET, 0, &s.listing);
  FcPatternDestroy(pattern);
  pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
  FcConfigSubstitute(s.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  // FcFalse keeps faces that add no new characters, so FamilyOf still has a lower-ranked one to
  // try when it passes over a name that is too long.
  s.ranked = FcFontSort(s.config, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
}

TextFaces::~TextFaces() {
  if (state_->ranked != nullptr) FcFontSetDestroy(state_->ranked);
  if (state_->match != nullptr) FcPatternDestroy(state_->match);
  if (state_->config != nullptr) FcConfigDestroy(state_->config);
  delete state_;
}

const std::string& TextFaces::FamilyOf(char32_t code) {
  // Static because the function returns a reference to it.
  static const std::string kListing;
  const State& s = *state_;
  // Spaces and controls need no glyph.
  if (code <= 0x20 || (s.listing != nullptr && FcCharSetHasChar(s.listing, code))) return kListing;
  auto known = known_.find(code);
  if (known != known_.end()) {
    // An empty cached name marks a missing character. Three lookups of one such code leave one
    // entry in missing_ and a count of 3.
    if (known->second.empty()) ++missingCount_;
    return known->second;
  }
  std::string family;
  for (int i = 0; s.ranked != nullptr && i < s.ranked->nfont && family.empty(); ++i) {
    FcCharSet* chars = nullptr;
    FcChar8* name = nullptr;
    if (FcPatternGetCharSet(s.ranked->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
        !FcCharSetHasChar(chars, code) || FcPatternGetString(s.ranked->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch)
      continue;
    const std::string candidate = reinterpret_cast<const char*>(name);
    if (!candidate.empty() && Utf16Units(candidate) <= kFaceNameUnits) family = candidate;
  }
  if (family.empty()) {
    missing_.push_back(code);
    ++missingCount_;
  }
  // Failures are cached too, so the ranked faces are searched once per code. Map nodes do not
  // move, so returned references survive later insertions.
  return known_.emplace(code, family).first->second;
}

std::string MissingGlyphWarning(const std::vector<char32_t>& missing, std::uint64_t count) {
  if (missing.empty()) return std::string();
  std::string line = std::to_string(count) +
                     (count == 1 ? " character has no glyph in any installed font and prints as a box:"
                                 : " characters have no glyph in any installed font and print as boxes:");
  // `count` totals the lookups while `missing` holds distinct codes: ten of those print as eight
  // and " and 2 more".
  const std::size_t shown = std::min<std::size_t>(missing.size(), 8);
  for (std::size_t i = 0; i < shown; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(missing[i]));
    line += code;
    if (i + 1 < shown) line += ",";
  }
  if (missing.size() > shown) line += " and " + std::to_string(missing.size() - shown) + " more";
  return line;
}

int ColumnsOf(char32_t c) {
  // Pager wraps by these widths and DrawLine spaces glyphs by them, so both must use this
  // function. U+4E2D takes 2; half-width U+FF71 lies outside the ranges and takes 1.
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
                    (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                    (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                    (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

}  // namespace printhost
