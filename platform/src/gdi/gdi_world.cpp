// The world of GDI objects and device contexts, and the pixel formats of
// surfaces.
#include "gdi_world.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "../kernel_objects.h"
#include "window_surface.h"

namespace platform::gdi {

// ---- Surface ---------------------------------------------------------------

int Surface::StrideOf(int width, int bitCount) {
  // The product is formed in 64 bits so that a wide row cannot overflow an int before the
  // rounding. Bits are rounded up to whole 32-bit units: 33 pixels at 1 bit give (33 + 31) / 32 =
  // 2 units, so 8 bytes.
  const long long bitsPerRow = static_cast<long long>(width) * bitCount;
  return static_cast<int>(((bitsPerRow + 31) / 32) * 4);
}

// Negative sizes count as 0 and give an empty surface. Members are initialized in the order the
// class declares them, and storage_ is sized from stride_, so stride_ must stay declared before
// storage_.
Surface::Surface(int width, int height, int bitCount, bool topDown, Start start)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bitCount_(bitCount),
      stride_(StrideOf(std::max(width, 0), bitCount)),
      topDown_(topDown),
      storage_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(std::max(height, 0))) {
  // The empty check keeps memset away from the possibly null data pointer of an empty vector.
  if (start == Start::kZeros && !storage_.empty()) std::memset(storage_.data(), 0, storage_.size());
}

// Neither Raw nor SetRaw checks its coordinates, so the caller must clip first. Row already
// handles bottom-up storage, which leaves just the packing within a row to decode here.
DWORD Surface::Raw(int x, int y) const {
  const BYTE* row = Row(y);
  switch (bitCount_) {
    case 1:
      // The leftmost pixel sits in the highest bit of its byte: x = 10 reads byte 1 and shifts by
      // 7 - 2 = 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8:
      return row[x];
    case 16:
      return static_cast<DWORD>(row[2 * x] | (row[2 * x + 1] << 8));
    case 24:
      return static_cast<DWORD>(row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16));
    default:
      // The top byte is widened to DWORD before its shift, because a value of 128 or more shifted
      // by 24 would not fit a signed int.
      return static_cast<DWORD>(row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16)) |
             (static_cast<DWORD>(row[4 * x + 3]) << 24);
  }
}

// The inverse of Raw. Bits of value beyond the pixel's depth are dropped, and at 1 and 4 bits the
// neighbours in the same byte are kept by reading, masking and writing it back.
void Surface::SetRaw(int x, int y, DWORD value) {
  BYTE* row = Row(y);
  switch (bitCount_) {
    case 1: {
      const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<BYTE>((value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      break;
    }
    case 4: {
      BYTE& b = row[x >> 1];
      // Even x is the high nibble and odd x the low one, so x = 3 changes the low half of byte 1
      // and leaves pixel 2 alone.
      b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (value & 0xF))
                  : static_cast<BYTE>((b & 0x0F) | ((value & 0xF) << 4));
      break;
    }
    case 8:
      row[x] = static_cast<BYTE>(value);
      break;
    case 16:
      row[2 * x] = static_cast<BYTE>(value);
      row[2 * x + 1] = static_cast<BYTE>(value >> 8);
      break;
    case 24:
      row[3 * x] = static_cast<BYTE>(value);
      row[3 * x + 1] = static_cast<BYTE>(value >> 8);
      row[3 * x + 2] = static_cast<BYTE>(value >> 16);
      break;
    default:
      row[4 * x] = static_cast<BYTE>(value);
      row[4 * x + 1] = static_cast<BYTE>(value >> 8);
      row[4 * x + 2] = static_cast<BYTE>(value >> 16);
      row[4 * x + 3] = static_cast<BYTE>(value >> 24);
      break;
  }
}

namespace {

// 5 or 6 bits widened to 8 by repeating the top bits, so that full scale
// stays 255 and 0 stays 0.
BYTE Widen(DWORD value, int bits) {
  // With 5 bits, 16 becomes 128 | 4 = 132 and 31 becomes 248 | 7 = 255. Any count other than 5 is
  // treated as 6, where 32 becomes 128 | 2 = 130.
  return static_cast<BYTE>(bits == 5 ? (value << 3) | (value >> 2) : (value << 2) | (value >> 4));
}

// Squared distance in RGB, which is 0 just for an exact match. The largest result, 3 * 255 * 255 =
// 195075, fits an int easily.
int Distance(const RGBQUAD& q, COLORREF c) {
  const int dr = q.rgbRed - GetRValue(c), dg = q.rgbGreen - GetGValue(c), db = q.rgbBlue - GetBValue(c);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

COLORREF Surface::ColorOf(DWORD raw) const {
  switch (bitCount_) {
    case 1:
    case 4:
    case 8: {
      // A table may hold fewer colours than the depth can index, so a raw value past its end, or a
      // missing table, reads as black.
      if (table && raw < table->size()) {
        const RGBQUAD& q = (*table)[raw];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
      return 0;
    }
    case 16:
      if (green6) return RGB(Widen((raw >> 11) & 31, 5), Widen((raw >> 5) & 63, 6), Widen(raw & 31, 5));
      return RGB(Widen((raw >> 10) & 31, 5), Widen((raw >> 5) & 31, 5), Widen(raw & 31, 5));
    default:
      // Surface pixels keep red in bits 16 to 23 while a COLORREF keeps it in the lowest byte, so
      // the channels swap here. The fourth byte of a 32-bit pixel is ignored.
      return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
  }
}

DWORD Surface::RawOf(COLORREF color) const {
  const DWORD r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  switch (bitCount_) {
    case 1:
    case 4:
    case 8: {
      // An exact entry wins; otherwise the nearest colour of the table.
      if (!table || table->empty()) return 0;
      DWORD best = 0;
      int bestDistance = INT_MAX;
      // The search stops at the number of values the depth can store. A 4-bit surface may share a
      // 256-entry table, and an index above 15 would be cut by SetRaw into a different colour.
      for (std::size_t i = 0; i < table->size() && i < (1u << bitCount_); ++i) {
        const int d = Distance((*table)[i], color);
        // The strict comparison lets the lowest index win when two entries are equally near.
        if (d < bestDistance) {
          bestDistance = d;
          best = static_cast<DWORD>(i);
          if (d == 0) break;
        }
      }
      return best;
    }
    case 16:
      // Low bits are cut, not rounded, so a colour need not survive the trip back: red 200 is
      // stored as 25, which ColorOf widens to 206.
      if (green6) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    default:
      return (r << 16) | (g << 8) | b;
  }
}

// Pixels are copied as raw values, so no colour matching takes place and the table, green6 and dib
// stay as they were. Pointers obtained earlier from bits() or Row() must not be used afterwards,
// because the old storage is released with the temporary surface.
void Surface::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  Surface next(width, height, bitCount_, topDown_);
  for (int y = 0; y < std::min(height, height_); ++y)
    for (int x = 0; x < std::min(width, width_); ++x) next.SetRaw(x, y, Raw(x, y));
  // Size, stride and storage have to change together, since Row computes its address from all of
  // them.
  width_ = width;
  height_ = height;
  stride_ = next.stride_;
  storage_.swap(next.storage_);
}

// ---- Record lines ----------------------------------------------------------

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

std::string Narrow(const WCHAR* text, std::size_t n) {
  // Lines are ASCII; other characters are shown as \uXXXX.
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    const WCHAR c = text[i];
    if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      out += escape;
    }
  }
  return out;
}

std::string FaceName(const LOGFONTW& lf) {
  // The scan is bounded because a face name filling the whole array has no terminator.
  std::size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n] != 0) ++n;
  return Narrow(lf.lfFaceName, n);
}

// Objects belong to no DC; every recording DC shows their creation and deletion.
void RecordEverywhere(World& w, const std::string& line) {
  for (auto& entry : w.dcs)
    if (entry.second->recording) entry.second->record.push_back(line);
}

// ---- Objects ---------------------------------------------------------------

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Font:
      return "font";
    case Kind::Pen:
      return "pen";
    case Kind::Brush:
      return "brush";
    case Kind::Bitmap:
      return "bitmap";
    case Kind::Palette:
      return "palette";
    case Kind::Region:
      return "region";
    case Kind::Icon:
      return "icon";
  }
  return "object";
}

namespace {

// Each call builds a new table, so callers may change theirs freely. Slots 10 to 245 start out
// black.
std::shared_ptr<std::vector<RGBQUAD>> DefaultSystemPalette() {
  // The twenty colours every palette display keeps: ten at the start and ten
  // at the end of the system palette.
  static const BYTE low[10][3] = {{0, 0, 0},       {128, 0, 0},    {0, 128, 0},   {128, 128, 0},
                                  {0, 0, 128},     {128, 0, 128},  {0, 128, 128}, {192, 192, 192},
                                  {192, 220, 192}, {166, 202, 240}};
  static const BYTE high[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                   {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                   {0, 255, 255},   {255, 255, 255}};
  auto palette = std::make_shared<std::vector<RGBQUAD>>(256, RGBQUAD{0, 0, 0, 0});
  // The lists above are in red, green, blue order but RGBQUAD starts with blue, hence the reversed
  // subscripts: {128, 0, 0} is stored as {0, 0, 128, 0}. The second list lands in slots 246 to
  // 255.
  for (int i = 0; i < 10; ++i) {
    (*palette)[i] = RGBQUAD{low[i][2], low[i][1], low[i][0], 0};
    (*palette)[246 + i] = RGBQUAD{high[i][2], high[i][1], high[i][0], 0};
  }
  return palette;
}

}  // namespace

// The world is allocated once and never freed, so it stays usable while other static objects are
// destroyed at exit. This call does not take the mutex; the caller locks it afterwards, as WithDc
// does.
World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    w->systemPalette = DefaultSystemPalette();
    return w;
  }();
  return *world;
}

// Takes ownership and returns the new handle. The kind must be set beforehand because the name is
// built from it. One counter serves all kinds, so a font followed by a pen gives font#1 and pen#2;
// stock objects keep their own name and use up no number.
HGDIOBJ AddObject(World& w, std::unique_ptr<GdiObject> object) {
  if (!object->stock)
    object->name = std::string(KindName(object->kind)) + "#" + std::to_string(w.nextNumber++);
  HGDIOBJ handle = platform::NewObjectHandle();
  w.objects[handle] = std::move(object);
  return handle;
}

// The pointer is borrowed from the map and holds until the object is erased; adding other objects
// does not move it.
GdiObject* FindObject(World& w, HGDIOBJ handle) {
  auto it = w.objects.find(handle);
  return it == w.objects.end() ? nullptr : it->second.get();
}

GdiObject* FindObjectOf(World& w, HGDIOBJ handle, Kind kind) {
  GdiObject* object = FindObject(w, handle);
  return object != nullptr && object->kind == kind ? object : nullptr;
}

namespace {

void StockFont(GdiObject& object, LONG height, LONG weight, BYTE pitch, const char16_t* face) {
  object.kind = Kind::Font;
  object.font.lfHeight = height;
  object.font.lfWeight = weight;
  object.font.lfPitchAndFamily = pitch;
  // At most LF_FACESIZE - 1 characters are copied. The LOGFONTW starts zeroed, so the name stays
  // terminated.
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) object.font.lfFaceName[i] = face[i];
}

}  // namespace

// The stock objects exist from the first use on and are never deleted.
HGDIOBJ Stock(World& w, int index) {
  // Objects are cached by index, so repeated calls return the same handle.
  auto found = w.stock.find(index);
  if (found != w.stock.end()) return found->second;
  auto object = std::make_unique<GdiObject>();
  object->stock = true;
  // The lambda refers to the local object, so it must run before the object is moved into
  // AddObject.
  auto brush = [&](COLORREF color, const char* name) {
    object->kind = Kind::Brush;
    object->brush = {BS_SOLID, color, 0};
    object->name = name;
  };
  switch (index) {
    case WHITE_BRUSH:
      brush(RGB(255, 255, 255), "stock:WHITE_BRUSH");
      break;
    case LTGRAY_BRUSH:
      brush(RGB(192, 192, 192), "stock:LTGRAY_BRUSH");
      break;
    case GRAY_BRUSH:
      brush(RGB(128, 128, 128), "stock:GRAY_BRUSH");
      break;
    case DKGRAY_BRUSH:
      brush(RGB(64, 64, 64), "stock:DKGRAY_BRUSH");
      break;
    case BLACK_BRUSH:
      brush(RGB(0, 0, 0), "stock:BLACK_BRUSH");
      break;
    case NULL_BRUSH:
      object->kind = Kind::Brush;
      object->brush = {BS_NULL, 0, 0};
      object->name = "stock:NULL_BRUSH";
      break;
    case WHITE_PEN:
    case BLACK_PEN:
      object->kind = Kind::Pen;
      object->color = index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
      object->name = index == WHITE_PEN ? "stock:WHITE_PEN" : "stock:BLACK_PEN";
      break;
    case NULL_PEN:
      object->kind = Kind::Pen;
      object->penStyle = PS_NULL;
      object->name = "stock:NULL_PEN";
      break;
    case SYSTEM_FONT:
      StockFont(*object, 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, u"System");
      object->name = "stock:SYSTEM_FONT";
      break;
    case DEFAULT_GUI_FONT:
      StockFont(*object, -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Shell Dlg");
      // The recorder has always shown the GUI font with the system font's cell.
      object->font.lfHeight = 16;
      object->name = "stock:DEFAULT_GUI_FONT";
      break;
    case ANSI_VAR_FONT:
      StockFont(*object, 12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif");
      object->name = "stock:ANSI_VAR_FONT";
      break;
    // The three indexes share a description and a name, but each gets its own object and handle
    // because the cache is keyed by index.
    case ANSI_FIXED_FONT:
    case OEM_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      StockFont(*object, 16, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier");
      object->name = "stock:FIXED_FONT";
      break;
    case DEFAULT_PALETTE: {
      object->kind = Kind::Palette;
      const auto& system = *w.systemPalette;
      // The palette has 20 entries, so its entry 10 comes from system slot 246. The colours are
      // copied at first use and do not follow later changes to the system palette.
      for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255})
        object->entries.push_back(PALETTEENTRY{system[i].rgbRed, system[i].rgbGreen, system[i].rgbBlue, 0});
      object->name = "stock:DEFAULT_PALETTE";
      break;
    }
    default:
      // An unknown index creates no handle and leaves nothing in the cache.
      return nullptr;
  }
  HGDIOBJ handle = AddObject(w, std::move(object));
  w.stock[index] = handle;
  return handle;
}

// The 1x1 monochrome bitmap every fresh memory DC holds.
static HGDIOBJ StockBitmap(World& w) {
  // This key lives in the same map as the indexes of Stock and must differ from all those it
  // handles.
  constexpr int kStockBitmap = 0x7F00;
  auto found = w.stock.find(kStockBitmap);
  if (found != w.stock.end()) return found->second;
  auto object = std::make_unique<GdiObject>();
  object->stock = true;
  object->kind = Kind::Bitmap;
  object->name = "stock:BITMAP";
  object->surface = MakeDeviceSurface(w, 1, 1, 1);
  HGDIOBJ handle = AddObject(w, std::move(object));
  w.stock[kStockBitmap] = handle;
  return handle;
}

Dc* FindDc(World& w, HDC hdc) {
  auto it = w.dcs.find(hdc);
  return it == w.dcs.end() ? nullptr : it->second.get();
}

HDC AddDc(World& w, std::unique_ptr<Dc> dc) {
  HDC handle = reinterpret_cast<HDC>(platform::NewObjectHandle());
  w.dcs[handle] = std::move(dc);
  return handle;
}

std::string NameOf(World& w, HGDIOBJ handle) {
  GdiObject* object = FindObject(w, handle);
  return object == nullptr ? "null" : object->name;
}

// Saved states count too, since restoring one would select the object again. Pass a real handle:
// null would match any DC that has an empty slot.
bool IsSelectedAnywhere(World& w, HGDIOBJ handle) {
  auto holds = [handle](const DcState& s) {
    return s.font == handle || s.pen == handle || s.brush == handle || s.bitmap == handle ||
           s.palette == handle;
  };
  for (auto& [h, dc] : w.dcs) {
    (void)h;
    if (holds(dc->state)) return true;
    for (const DcState& s : dc->saved)
      if (holds(s)) return true;
  }
  return false;
}

void SetDefaultObjects(World& w, Dc& dc) {
  dc.state.font = Stock(w, SYSTEM_FONT);
  dc.state.pen = Stock(w, BLACK_PEN);
  dc.state.brush = Stock(w, WHITE_BRUSH);
  dc.state.palette = Stock(w, DEFAULT_PALETTE);
  // The memory flag must be set before this call, otherwise the DC gets no bitmap and TargetOf
  // finds no pixels.
  if (dc.memory) dc.state.bitmap = StockBitmap(w);
}

// The result is borrowed from the window surface or the selected bitmap and must not outlive it.
// For a memory DC the bitmap is looked up on each call, so selecting another one changes the
// target.
Surface* TargetOf(World& w, Dc& dc) {
  if (dc.recording) return nullptr;
  if (dc.window) return dc.window->pixels().get();
  GdiObject* bitmap = FindObjectOf(w, dc.state.bitmap, Kind::Bitmap);
  return bitmap == nullptr ? nullptr : bitmap->surface.get();
}

// Each field is read before the same field of *out is written, so out may point to a or b;
// DrawableRects relies on this. *out is filled even when the answer is false. Right and bottom are
// exclusive, so rectangles that merely touch do not overlap.
bool IntersectRects(const RECT& a, const RECT& b, RECT* out) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  return out->left < out->right && out->top < out->bottom;
}

RECT BoundsOfRects(const std::vector<RECT>& rects) {
  if (rects.empty()) return RECT{0, 0, 0, 0};
  // Starting from the first rectangle instead of zeros keeps the origin from being pulled into the
  // bounds.
  RECT out = rects.front();
  for (const RECT& r : rects) {
    out.left = std::min(out.left, r.left);
    out.top = std::min(out.top, r.top);
    out.right = std::max(out.right, r.right);
    out.bottom = std::max(out.bottom, r.bottom);
  }
  return out;
}

namespace {

// The parts of `r` outside `hole`: up to four bands.
void AddOutside(const RECT& r, const RECT& hole, std::vector<RECT>* out) {
  RECT inside;
  if (!IntersectRects(r, hole, &inside)) {
    out->push_back(r);
    return;
  }
  // The top and bottom bands take the full width and the side bands just the height of the
  // overlap, so no pixel is covered twice. For r {0,0,10,10} and a hole {2,3,5,6} the bands are
  // {0,0,10,3}, {0,6,10,10}, {0,3,2,6} and {5,3,10,6}, 91 pixels in all. A hole covering r leaves
  // nothing.
  const RECT bands[] = {{r.left, r.top, r.right, inside.top},
                        {r.left, inside.bottom, r.right, r.bottom},
                        {r.left, inside.top, inside.left, inside.bottom},
                        {inside.right, inside.top, r.right, inside.bottom}};
  for (const RECT& band : bands)
    if (band.left < band.right && band.top < band.bottom) out->push_back(band);
}

}  // namespace

// An empty result means there is nothing to draw on: no target, no overlap with the window clip,
// or everything clipped or hidden.
std::vector<RECT> DrawableRects(World& w, Dc& dc) {
  std::vector<RECT> out;
  Surface* target = TargetOf(w, dc);
  if (target == nullptr) return out;
  RECT base{0, 0, target->width(), target->height()};
  if (dc.window && !IntersectRects(base, dc.windowClip, &base)) return out;
  // The flag tells no clip from an empty one: unset allows the whole base, while set with an empty
  // list allows nothing.
  if (!dc.state.clipped) {
    out.push_back(base);
  } else {
    for (const RECT& r : dc.state.clip) {
      RECT cut;
      if (IntersectRects(base, r, &cut)) out.push_back(cut);
    }
  }
  // Each hole is cut from what the earlier holes left, so overlapping holes need no special care.
  for (const RECT& hole : dc.windowHoles) {
    std::vector<RECT> kept;
    for (const RECT& r : out) AddOutside(r, hole, &kept);
    out.swap(kept);
  }
  return out;
}

// Moves the point without scaling; the extents and the mapping mode play no part. With x = 10,
// window origin 4, viewport origin 2 and DC origin 100 the result is 108.
POINT ToDevice(const Dc& dc, int x, int y) {
  return POINT{x - dc.state.windowOrigin.x + dc.state.viewportOrigin.x + dc.origin.x,
               y - dc.state.windowOrigin.y + dc.state.viewportOrigin.y + dc.origin.y};
}

RECT ToDevice(const Dc& dc, const RECT& rect) {
  const POINT a = ToDevice(dc, rect.left, rect.top);
  const POINT b = ToDevice(dc, rect.right, rect.bottom);
  // The corners are put in order, so a rectangle given as {5,0,2,4} comes out as {2,0,5,4} when
  // all origins are 0.
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::shared_ptr<Surface> MakeDeviceSurface(World& w, int width, int height, int bitCount) {
  auto surface = std::make_shared<Surface>(width, height, bitCount, true);
  if (bitCount == 1) {
    surface->table = std::make_shared<std::vector<RGBQUAD>>(
        std::vector<RGBQUAD>{RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
  } else if (bitCount <= 8) {
    // The table is shared, not copied. A 4-bit surface gets it too, though RawOf then searches its
    // first 16 entries.
    surface->table = EightBitTable(w);
  } else if (bitCount == 16) {
    surface->green6 = true;
  }
  return surface;
}

std::shared_ptr<std::vector<RGBQUAD>> EightBitTable(World& w) {
  // Returning the live palette itself makes existing surfaces show new colours as soon as a slot
  // changes.
  if (w.bitsPerPixel <= 8) return w.systemPalette;
  static const std::shared_ptr<std::vector<RGBQUAD>> halftone = [] {
    auto t = std::make_shared<std::vector<RGBQUAD>>(*DefaultSystemPalette());
    // The cube takes slots 10 to 225 in steps of 51, with blue changing fastest: pure red is at 10
    // + 5 * 36 = 190. The loop below continues from the same i and fills 226 to 245 with grays
    // from 12 to 240, leaving the static colours at both ends.
    int i = 10;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          (*t)[i++] =
              RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0};
    for (int k = 1; i < 246; ++i, ++k) {
      const BYTE v = static_cast<BYTE>(k * 12);
      (*t)[i] = RGBQUAD{v, v, v, 0};
    }
    return t;
  }();
  return halftone;
}

COLORREF ResolveColor(World& w, const Dc& dc, COLORREF color) {
  // The top byte tells the form of the colour. 0x01000005 means entry 5 of the DC's palette, and
  // an index past its end gives black.
  const DWORD kind = color >> 24;
  if (kind == 1) {
    const GdiObject* palette = FindObjectOf(w, dc.state.palette, Kind::Palette);
    const DWORD index = color & 0xFFFF;
    if (palette == nullptr || index >= palette->entries.size()) return 0;
    const PALETTEENTRY& e = palette->entries[index];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  // Other forms carry their own RGB, so dropping the top byte is enough: 0x020000FF becomes
  // 0x000000FF, without matching against the palette.
  return color & 0x00FFFFFF;
}

}  // namespace platform::gdi
