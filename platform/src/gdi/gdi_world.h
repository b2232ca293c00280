// The one world of GDI objects and device contexts of the layer. Fonts, pens,
// brushes, bitmaps, palettes and regions are made once and work in every
// kind of DC: the recording DC of print-time drawing keeps readable lines,
// memory and window DCs draw real pixels into a Surface. Everything here is
// guarded by the world's one mutex; the functions below expect it held.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <platform/testing_gdi.h>

#include "../uncleared_vector.h"

#include "../gdi_engine/device_path.h"

namespace platform::engine {
class PrinterDevice;
}

namespace platform::gdi {

// Pixels in one of the formats a bitmap or a window can have: 1, 4 or 8 bits
// through a colour table, 16 bits 5-5-5 or 5-6-5, 24 bits B-G-R, 32 bits
// B-G-R-x. Rows are padded to 4 bytes, as in a DIB.
class Surface {
 public:
  // What new storage holds: zeros, or nothing defined, for a caller that
  // writes every byte before anything reads one.
  enum class Start { kZeros, kUnwritten };
  // A surface owning its storage. A table is needed for 1 to 8 bits.
  Surface(int width, int height, int bitCount, bool topDown, Start start = Start::kZeros);
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int bitCount() const { return bitCount_; }
  int stride() const { return stride_; }
  bool topDown() const { return topDown_; }
  BYTE* bits() { return storage_.data(); }
  const BYTE* bits() const { return storage_.data(); }
  std::size_t byteSize() const { return storage_.size(); }
  // The bytes of row y counted from the top (which must lie inside), for
  // loops that walk a row of a known depth themselves.
  BYTE* Row(int y) { return storage_.data() + static_cast<std::size_t>(topDown_ ? y : height_ - 1 - y) * stride_; }
  const BYTE* Row(int y) const {
    return storage_.data() + static_cast<std::size_t>(topDown_ ? y : height_ - 1 - y) * stride_;
  }

  // Stride of a DIB row of `width` pixels at `bitCount`, padded to 4 bytes.
  static int StrideOf(int width, int bitCount);

  // The raw value of a pixel (an index, or packed colour bits); (x, y) counts
  // from the top-left and must lie inside.
  DWORD Raw(int x, int y) const;
  void SetRaw(int x, int y, DWORD value);

  // Colour of a raw value and the raw value nearest a colour.
  COLORREF ColorOf(DWORD raw) const;
  DWORD RawOf(COLORREF color) const;

  COLORREF Pixel(int x, int y) const { return ColorOf(Raw(x, y)); }

  // Colour table of 1-8 bit surfaces; shared by all 8-bit device bitmaps of
  // a palette display, whose colours follow the system palette.
  std::shared_ptr<std::vector<RGBQUAD>> table;
  // 16 bits: 5-6-5 when set, 5-5-5 otherwise.
  bool green6 = false;
  // A device-independent bitmap (DIB section) rather than a device bitmap.
  bool dib = false;
  // A 1-bit device bitmap: colours go through the DC's text and background
  // colours when blitted to or from colour.
  bool monochrome() const { return bitCount_ == 1; }

  // Changes the size, keeping the pixels both sizes share; new ones are 0.
  void Resize(int width, int height);

 private:
  int width_;
  int height_;
  int bitCount_;
  int stride_;
  bool topDown_;
  UnclearedVector<BYTE> storage_;  // cleared by the constructor when asked
};

enum class Kind { Font, Pen, Brush, Bitmap, Palette, Region, Icon };

const char* KindName(Kind kind);

struct GdiObject {
  Kind kind = Kind::Font;
  bool stock = false;
  // A shared image (LR_SHARED) belongs to the system once loaded: never a
  // leak of the code that loaded it.
  bool shared = false;
  std::string name;  // "font#3", or "stock:BLACK_PEN"
  LOGFONTW font{};
  int penStyle = PS_SOLID;
  int penWidth = 0;
  COLORREF color = 0;
  LOGBRUSH brush{};
  // A pattern brush's own copy of its bitmap.
  std::shared_ptr<Surface> pattern;
  // A bitmap's pixels, and the DIB section's caller-visible bits.
  std::shared_ptr<Surface> surface;
  // Palette entries.
  std::vector<PALETTEENTRY> entries;
  // A region: rectangles in device pixels, not overlapping.
  std::vector<RECT> rects;
  // An icon: its AND mask (monochrome, 1 = keep the destination) and its
  // colour (XOR) image; a monochrome icon has no colour image.
  std::shared_ptr<Surface> iconMask;
  std::shared_ptr<Surface> iconColor;
  bool isIcon = true;
  POINT hotspot{0, 0};
  // The memory DC a bitmap is selected into (a bitmap is in one DC at most).
  HDC selectedInto = nullptr;
};

struct DcState {
  int mapMode = MM_TEXT;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT viewportOrigin{0, 0};
  POINT windowOrigin{0, 0};
  // Extents of the scaling mapping modes (printer DCs honour them).
  SIZE windowExtent{1, 1};
  SIZE viewportExtent{1, 1};
  int bkMode = OPAQUE;
  COLORREF textColor = 0;
  COLORREF bkColor = RGB(255, 255, 255);
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  POINT position{0, 0};
  POINT brushOrigin{0, 0};
  HGDIOBJ font = nullptr;
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ palette = nullptr;
  // The clip of SelectClipRgn/IntersectClipRect in device pixels, or none.
  bool clipped = false;
  std::vector<RECT> clip;
};

class WindowSurface;

struct Dc {
  bool recording = false;
  DcState state;
  std::vector<DcState> saved;
  // Recording DCs.
  std::vector<std::string> record;
  std::vector<std::string> problems;
  platform::testing::EscapeHandler escape;
  // Pixel DCs: a window surface (with its origin and clip), or a memory DC
  // whose pixels are those of the selected bitmap.
  std::shared_ptr<WindowSurface> window;
  POINT origin{0, 0};
  RECT windowClip{0, 0, 0, 0};
  // Surface pixels inside windowClip that another window shows above this
  // one: nothing is drawn there.
  std::vector<RECT> windowHoles;
  // The DC is for the display (GetDC of a window or screen) or compatible.
  bool memory = false;
  // A printer DC (or information context): the driver side that draws.
  std::shared_ptr<platform::engine::PrinterDevice> printer;
  // Printer DCs: the path of a path bracket in device pixels, from BeginPath
  // (open) through EndPath (closed) until a call uses or drops it.
  bool pathOpen = false;
  bool pathClosed = false;
  bool figureOpen = false;  // the last figure goes on with LineTo's segment
  platform::engine::DevicePath path;
};

struct World {
  std::mutex mutex;
  std::map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
  std::map<HDC, std::unique_ptr<Dc>> dcs;
  std::map<int, HGDIOBJ> stock;
  unsigned nextNumber = 1;
  // The display the layer pretends to have.
  int dpi = 96;
  int bitsPerPixel = 32;
  // The system palette of an 8-bit display: 20 static colours at both ends,
  // the rest filled by realized palettes.
  std::shared_ptr<std::vector<RGBQUAD>> systemPalette;
  int nextFreePaletteSlot = 10;
};

World& TheWorld();

// Locks the world for the calling scope.
using WorldLock = std::lock_guard<std::mutex>;

HGDIOBJ AddObject(World& w, std::unique_ptr<GdiObject> object);
GdiObject* FindObject(World& w, HGDIOBJ handle);
GdiObject* FindObjectOf(World& w, HGDIOBJ handle, Kind kind);
HGDIOBJ Stock(World& w, int index);
Dc* FindDc(World& w, HDC hdc);
HDC AddDc(World& w, std::unique_ptr<Dc> dc);
std::string NameOf(World& w, HGDIOBJ handle);

// True when a DC has the object selected, now or in a saved state.
bool IsSelectedAnywhere(World& w, HGDIOBJ handle);

// Puts the stock font, pen, brush, palette (and for memory DCs the stock
// 1x1 monochrome bitmap) into a fresh DC's state.
void SetDefaultObjects(World& w, Dc& dc);

// The pixels a pixel DC draws into, or null (a recording DC, a memory DC
// with nothing drawable).
Surface* TargetOf(World& w, Dc& dc);

// The device rectangle a pixel DC may touch: its surface (and for window
// DCs the window clip), cut by the DC's own clip. Several rectangles when
// the clip is a complex region.
std::vector<RECT> DrawableRects(World& w, Dc& dc);

// The overlap of two rectangles; false when they do not overlap.
bool IntersectRects(const RECT& a, const RECT& b, RECT* out);

// The smallest rectangle holding all of `rects` (empty for none).
RECT BoundsOfRects(const std::vector<RECT>& rects);

// Logical to device coordinates.
POINT ToDevice(const Dc& dc, int x, int y);
RECT ToDevice(const Dc& dc, const RECT& rect);

// A bitmap of the display's format (or monochrome) of the given size.
std::shared_ptr<Surface> MakeDeviceSurface(World& w, int width, int height, int bitCount);

// The colour table of 8-bit device bitmaps: the system palette on a palette
// display, else a fixed table of the static colours, a 6x6x6 colour cube
// and grays.
std::shared_ptr<std::vector<RGBQUAD>> EightBitTable(World& w);

// Resolves PALETTEINDEX and PALETTERGB colours through the DC's palette.
COLORREF ResolveColor(World& w, const Dc& dc, COLORREF color);

// Pieces of the recording DC's lines: "0x000000FF", ASCII text with other
// characters as \uXXXX, a logical font's face name.
std::string Hex(DWORD value);
std::string Narrow(const WCHAR* text, std::size_t n);
std::string FaceName(const LOGFONTW& lf);
void RecordEverywhere(World& w, const std::string& line);

// Runs `body` with the world locked and the DC found; an unknown DC fails the
// call with ERROR_INVALID_HANDLE and answers `failure`.
template <class R, class F>
R WithDc(HDC hdc, R failure, F body) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = FindDc(w, hdc);
  if (dc == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  return body(w, *dc);
}

}  // namespace platform::gdi
