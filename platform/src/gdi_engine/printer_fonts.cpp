// A printer device's own fonts: the faces the driver reports through
// DrvQueryFont, their characters through DrvQueryFontTree and their widths
// through DrvQueryAdvanceWidths, and the FONTOBJ a run of such a face reaches
// DrvTextOut with. What the driver hands back is copied and checked: a face
// whose metrics block is shorter than IFIMETRICS or whose family name runs
// outside it is left out.
#include <windows.h>

#include <winddi.h>

#include <algorithm>

#include <platform/testing_engine.h>

#include "engine_objects.h"
#include "printer_device.h"

namespace platform::engine {
namespace {

// The most faces and characters per face taken from a driver.
constexpr ULONG kMaxDeviceFaces = 1024;
constexpr ULONG kMaxFaceGlyphs = 0x10000;

// The name at `offset` inside a metrics block, or false when it does not
// end inside the block.
bool NameInBlock(const std::vector<BYTE>& block, PTRDIFF offset, Text16* out) {
  out->clear();
  // Names lie behind the fixed structure, so an offset into it, a negative one or one past the end
  // is refused before any byte is read.
  if (offset < static_cast<PTRDIFF>(sizeof(IFIMETRICS)) || static_cast<std::size_t>(offset) >= block.size())
    return false;
  // Both bytes of a character must lie inside the block, hence the test on at + 1. They are joined
  // low byte first, with no demand on alignment.
  for (std::size_t at = static_cast<std::size_t>(offset); at + 1 < block.size(); at += 2) {
    const WCHAR c = static_cast<WCHAR>(block[at] | (block[at + 1] << 8));
    // An empty name counts as no name, so such a face is left out.
    if (c == 0) return !out->empty();
    out->push_back(c);
  }
  return false;
}

// Only the ASCII letters A to Z are folded. Any other character has to match exactly.
bool SameFamily(const Text16& a, const Text16& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// Fills the face list on first use, and later calls return at once. It takes no lock itself, so
// callers must hold lock_.
void PrinterDevice::LoadDeviceFaces() {
  if (pdev_.facesLoaded) return;
  // Set before the work, so a driver without fonts or with a failing query is not asked again.
  pdev_.facesLoaded = true;
  auto query = Fn<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
  auto release = Fn<PFN_DrvFree>(INDEX_DrvFree);
  if (query == nullptr || pdev_.dhpdev == nullptr || pdev_.devInfo.cFonts == 0) return;
  ULONG count = pdev_.devInfo.cFonts;
  // A cFonts of -1 is the driver's way of saying that it counts its fonts on request.
  if (count == static_cast<ULONG>(-1)) {
    // The driver tells the number when asked for face 0.
    ULONG_PTR id = 0;
    count = static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(query(pdev_.dhpdev, 0, 0, &id)));
  }
  count = std::min(count, kMaxDeviceFaces);
  for (ULONG index = 1; index <= count; ++index) {
    ULONG_PTR id = 0;
    const IFIMETRICS* ifi = query(pdev_.dhpdev, 0, index, &id);
    if (ifi == nullptr || ifi->cjThis < sizeof(IFIMETRICS) || ifi->cjThis > 0x10000) continue;
    DeviceFace face;
    face.index = index;
    const auto* bytes = reinterpret_cast<const BYTE*>(ifi);
    // The whole block is copied, not just the structure, because the names follow it at offsets.
    // This has to happen before DrvFree gives the memory back.
    face.ifi.assign(bytes, bytes + ifi->cjThis);
    if (release != nullptr && id != 0) release(const_cast<IFIMETRICS*>(ifi), id);
    if (!NameInBlock(face.ifi, face.Metrics().dpwszFamilyName, &face.family)) continue;
    // A skipped face leaves a gap in the numbers, so faces are looked up by their index and not by
    // their place in the vector.
    pdev_.faces.push_back(std::move(face));
  }
  // One slot more than the count lets face numbers 1 to count index directly. Slot 0 stays unused.
  pdev_.glyphs.resize(count + 1);
  pdev_.glyphsLoaded.assign(count + 1, false);
}

// Returns a copy, which the caller can read after the lock is released.
std::vector<DeviceFace> PrinterDevice::DeviceFaces() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  LoadDeviceFaces();
  return pdev_.faces;
}

// The first face with the name wins. 0 means that there is none, which works because real faces
// start at 1.
ULONG PrinterDevice::FindDeviceFace(const Text16& name) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  LoadDeviceFaces();
  for (const DeviceFace& face : pdev_.faces)
    if (SameFamily(face.family, name)) return face.index;
  return 0;
}

// Loads a face's characters once and keeps them in ascending order. The face number indexes
// without a check, so LoadDeviceFaces must have run and the face must be in its list. The list
// stays empty when the driver supplies no glyph set.
const std::vector<std::pair<char16_t, HGLYPH>>& PrinterDevice::DeviceGlyphs(ULONG face) {
  std::vector<std::pair<char16_t, HGLYPH>>& glyphs = pdev_.glyphs[face];
  if (pdev_.glyphsLoaded[face]) return glyphs;
  pdev_.glyphsLoaded[face] = true;
  auto tree = Fn<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree);
  if (tree == nullptr) return glyphs;
  ULONG_PTR id = 0;
  const auto* set = static_cast<const FD_GLYPHSET*>(tree(pdev_.dhpdev, 0, face, QFT_GLYPHSET, &id));
  if (set == nullptr) return glyphs;
  // Runs in ascending order, each character once.
  const ULONG runs = std::min<ULONG>(set->cRuns, kMaxFaceGlyphs);
  for (ULONG r = 0; r < runs; ++r) {
    const WCRUN& run = set->awcrun[r];
    // The second test stops a run at the last 16-bit character, so the cast below cannot wrap to a
    // low code.
    for (ULONG i = 0; i < run.cGlyphs && run.wcLow + i <= 0xFFFF; ++i) {
      const char16_t ch = static_cast<char16_t>(run.wcLow + i);
      // Skips what is not above the last stored character, which keeps the list sorted and free of
      // duplicates. After a run from A to F, one that starts at D adds characters from G on.
      if (!glyphs.empty() && glyphs.back().first >= ch) continue;
      // A run without a handle table uses the character code itself as glyph handle.
      glyphs.push_back({ch, run.phg != nullptr ? run.phg[i] : static_cast<HGLYPH>(ch)});
    }
  }
  if (auto release = Fn<PFN_DrvFree>(INDEX_DrvFree); release != nullptr && id != 0)
    release(const_cast<FD_GLYPHSET*>(set), id);
  return glyphs;
}

// Returns a cached font for the same file, height and resolution, or builds one. The device keeps
// ownership: callers must not delete it, nor hold it across a later call, which may evict it.
FONTOBJ* PrinterDevice::RealizedTrueType(const std::string& file, ULONG emHeight) {
  emHeight = std::max<ULONG>(emHeight, 1);
  const ULONG dpi = std::max<ULONG>(pdev_.gdiInfo.ulLogPixelsY, 1);
  // A hit does not move the entry, so the one evicted is the oldest built, not the least recently
  // used.
  for (const RealizedFont& r : realized_)
    if (r.emHeight == emHeight && r.dpi == dpi && r.file == file) return r.font;
  testing::FontSpec spec;
  spec.path = file;
  spec.emHeight = emHeight;
  spec.dpi = dpi;
  FONTOBJ* font = engine::BuildFont(spec);
  if (font == nullptr) return nullptr;
  // The oldest realisation makes room: no call holds it any more.
  if (realized_.size() == kMaxRealizedFonts) {
    engine::DeleteFont(realized_.front().font);
    realized_.erase(realized_.begin());
  }
  realized_.push_back(RealizedFont{file, emHeight, dpi, font});
  return font;
}

// Font pointers handed out by RealizedTrueType are invalid after this.
void PrinterDevice::FreeRealizedFonts() {
  for (const RealizedFont& r : realized_) engine::DeleteFont(r.font);
  realized_.clear();
}

// Builds a new font on each call, and the caller deletes it, unlike one from RealizedTrueType. The
// face is looked up first, so DeviceGlyphs is not reached with an unknown number. Returns null for
// such a face.
FONTOBJ* PrinterDevice::DeviceFont(ULONG face, ULONG emHeight) {
  LoadDeviceFaces();
  for (const DeviceFace& f : pdev_.faces) {
    if (f.index != face) continue;
    return NewDeviceFont(face, std::max<ULONG>(emHeight, 1), std::max<ULONG>(pdev_.gdiInfo.ulLogPixelsY, 1), f.ifi,
                         DeviceGlyphs(face));
  }
  return nullptr;
}

bool PrinterDevice::MeasureDeviceText(ULONG face, LONG height, const std::u16string& text, DeviceTextMetrics* out) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  LoadDeviceFaces();
  const auto found = std::find_if(pdev_.faces.begin(), pdev_.faces.end(),
                                  [face](const DeviceFace& f) { return f.index == face; });
  if (found == pdev_.faces.end()) return false;
  const IFIMETRICS& design = found->Metrics();
  const LONG units = std::max<LONG>(design.fwdUnitsPerEm, 1);
  const LONG cell = std::max<LONG>(design.fwdWinAscender + design.fwdWinDescender, 1);
  // A negative height is the em height itself, a positive one the cell height, which is scaled by
  // em units over cell units. With 1000 units and a cell of 1200, both -100 and 120 give an em of
  // 100. Height 0 ends up as 1.
  const LONG em = std::max<LONG>(1, height < 0 ? -height : MulDiv(height, units, cell));
  out->emHeight = static_cast<ULONG>(em);
  out->ascent = MulDiv(design.fwdWinAscender, em, units);
  out->descent = MulDiv(design.fwdWinDescender, em, units);
  // Every character starts with the face's average width, which stands if the driver has no width
  // call or refuses it.
  out->advances.assign(text.size(), MulDiv(design.fwdAveCharWidth, em, units));
  if (text.empty()) return true;
  FONTOBJ* font = DeviceFont(face, out->emHeight);
  if (font == nullptr) return false;
  std::vector<HGLYPH> glyphs;
  for (char16_t c : text) glyphs.push_back(engine::GlyphOf(font, c));
  std::vector<USHORT> widths(text.size(), 0);
  auto query = Fn<PFN_DrvQueryAdvanceWidths>(INDEX_DrvQueryAdvanceWidths);
  // The widths come in device pixels with four fraction bits.
  if (query != nullptr &&
      query(pdev_.dhpdev, font, QAW_GETWIDTHS, glyphs.data(), widths.data(), static_cast<ULONG>(glyphs.size()))) {
    // Adding 8 before dividing by 16 rounds to the nearest pixel: 100 (6.25) gives 6, and 104
    // (6.5) gives 7.
    for (std::size_t i = 0; i < widths.size(); ++i) out->advances[i] = (widths[i] + 8) / 16;
  }
  engine::DeleteFont(font);
  return true;
}

}  // namespace platform::engine
