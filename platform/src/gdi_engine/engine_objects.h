// The graphics engine's objects as the layer keeps them: each public record a
// driver sees (SURFOBJ, PATHOBJ, CLIPOBJ, ...) is the first member of an
// engine-side object that holds what the record only points at. Objects live
// in one registry, so a pointer the engine did not hand out is refused rather
// than read.
#pragma once

#include <windows.h>

#include <winddi.h>

// The plain values the builders take (the brush, string and font records).
#include <platform/testing_engine.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::engine {

struct EngineObject {
  virtual ~EngineObject() = default;
  virtual const char* Kind() const = 0;
};

// Registers an object under the address of its public record.
void Register(const void* record, std::unique_ptr<EngineObject> object);
// The object registered under a record address, if it is of type T.
EngineObject* Find(const void* record);
template <class T>
T* FindAs(const void* record) {
  return dynamic_cast<T*>(Find(record));
}
// Removes and destroys the object; false when the address is unknown.
bool Unregister(const void* record);
std::size_t LiveObjectCount();

struct Surface : EngineObject {
  SURFOBJ so{};
  std::vector<BYTE> ownBits;
  FLONG hooks = 0;
  bool associated = false;
  int locks = 0;
  const char* Kind() const override { return "surface"; }
};

// Surfaces are named by their HSURF / HBITMAP; the SURFOBJ is also registered.
Surface* SurfaceFromHandle(HSURF hsurf);
Surface* SurfaceFromObject(const SURFOBJ* so);

struct Palette : EngineObject {
  ULONG mode = 0;
  std::vector<ULONG> colors;
  FLONG masks[3] = {0, 0, 0};
  const char* Kind() const override { return "palette"; }
};

struct Path : EngineObject {
  PATHOBJ po{};
  struct Batch {
    FLONG flags;
    std::vector<POINTFIX> points;
  };
  std::vector<Batch> batches;
  std::size_t next = 0;  // the batch PATHOBJ_bEnum hands out next
  const char* Kind() const override { return "path"; }
};

struct Clip : EngineObject {
  CLIPOBJ co{};
  std::vector<RECTL> rects;        // a complex clip's rectangles as built
  std::vector<RECTL> enumeration;  // in the order of the running enumeration
  std::size_t next = 0;
  bool fromPath = false;
  std::vector<Path::Batch> outline;  // the path a path clip was built from
  const char* Kind() const override { return "clip"; }
};

struct Brush : EngineObject {
  BRUSHOBJ bo{};
  ULONG hatch = 0;
  SURFOBJ* target = nullptr;
  SURFOBJ* pattern = nullptr;
  SURFOBJ* mask = nullptr;
  XLATEOBJ* xlate = nullptr;
  PFN_DrvRealizeBrush realize = nullptr;
  std::vector<BYTE> realized;
  ULONG rgb = 0;  // the colour as the application chose it
  const char* Kind() const override { return "brush"; }
};

struct Xlate : EngineObject {
  XLATEOBJ xo{};
  std::vector<ULONG> vector;      // source index -> destination colour
  std::vector<ULONG> srcPalette;  // colours of the source palette
  std::vector<ULONG> dstPalette;
  std::function<ULONG(ULONG)> function;  // a translation computed per colour, or empty
  const char* Kind() const override { return "xlate"; }
};

struct Xform : EngineObject {
  XFORMOBJ xo{};
  XFORML m{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  const char* Kind() const override { return "xform"; }
};

// A device the engine enabled for a driver: the printer it prints on and the
// driver's function table, so that services can call back into the driver.
struct Device : EngineObject {
  HANDLE printer = nullptr;
  std::vector<PFN> functions;  // by INDEX_Drv* number; null where not given
  std::u16string driverPath;   // kept while the device lives, for the name services
  std::u16string dataFile;
  DHPDEV dhpdev = nullptr;  // the driver's device record, once enabled
  // The job's own abort state (a printer DC's abort procedure); without one
  // EngCheckAbort answers the process-wide test setting.
  std::function<bool()> checkAbort;
  const char* Kind() const override { return "device"; }
};

// A driver function under its own type. Function tables hold every entry as
// one generic pointer type; the cast goes through void(*)() as the compiler
// expects of a deliberate change of function type.
template <class F, class G>
F FunctionAs(G* pointer) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(pointer));
}

// The device behind an HDEV, or null.
Device* DeviceFromHandle(HDEV hdev);
// The driver function a device registered under an INDEX_Drv* number, or null.
PFN DriverFunction(HDEV hdev, ULONG index);

// The operands of a bit-block transfer apart from its target.
struct Blit {
  SURFOBJ* source;
  SURFOBJ* mask;
  CLIPOBJ* clip;
  XLATEOBJ* xlate;
  POINTL* sourcePoint;
  POINTL* maskPoint;
  BRUSHOBJ* brush;
  POINTL* brushOrigin;
  ROP4 rop4;
};
// Whether a three-operand raster operation reads the source, the pattern
// or the destination.
bool RopUsesSource(BYTE rop3);
bool RopUsesPattern(BYTE rop3);
bool RopUsesDestination(BYTE rop3);
// The device colour a brush paints at (x, y): its solid colour, or its
// pattern tiled from `origin` through the brush's translation.
ULONG BrushPixel(BRUSHOBJ* pbo, const POINTL& origin, LONG x, LONG y);
BOOL BlitToBitmap(SURFOBJ* target, const RECTL& rect, const Blit& blit);
BOOL BlitToDevice(Surface* target, const RECTL& rect, const Blit& blit);

// Writes one pixel value into a bitmap surface; the caller has checked the
// coordinates.
void PutPixel(SURFOBJ* so, LONG x, LONG y, ULONG value);
// The parts of a rectangle a clip lets through.
std::vector<RECTL> ClipPieces(CLIPOBJ* pco, const RECTL& rect);

PATHOBJ* NewPath(std::vector<Path::Batch> batches, FLONG fl);
// A device font's FONTOBJ: the driver's face `iFace` at an em height in
// device pixels, with a copy of its IFIMETRICS (at least sizeof(IFIMETRICS)
// bytes) and its characters' glyph handles in ascending order; the printer
// draws the glyphs, so the engine has no bitmaps of them.
FONTOBJ* NewDeviceFont(ULONG iFace, ULONG emHeight, ULONG dpi, const std::vector<BYTE>& ifi,
                       const std::vector<std::pair<char16_t, HGLYPH>>& glyphs);
// The pixels inside a path (every figure closed) in rows [firstRow, lastRow)
// as rectangles, top to bottom, rows with the same runs joined into bands.
std::vector<RECTL> FilledRows(PATHOBJ* ppo, bool winding, LONG firstRow, LONG lastRow);

// The engine objects the layer's own drawing hands a driver, built from plain
// values; the test builders of the same names call these.
constexpr FIX ToFix(LONG deviceUnits) {
  return deviceUnits * 16;
}
CLIPOBJ* BuildTrivialClip(const RECTL& bounds);
CLIPOBJ* BuildRectClip(const RECTL& rect);
CLIPOBJ* BuildComplexClip(const std::vector<RECTL>& rects);
XLATEOBJ* BuildTrivialXlate();
void DeleteXlate(XLATEOBJ* xlate);
XFORMOBJ* BuildXform(const XFORML& m);
void DeleteXform(XFORMOBJ* xform);
BRUSHOBJ* BuildBrush(const testing::BrushSpec& spec);
void DeleteBrush(BRUSHOBJ* brush);
STROBJ* BuildString(const testing::StringSpec& spec);
void DeleteString(STROBJ* string);
FONTOBJ* BuildFont(const testing::FontSpec& spec);
void DeleteFont(FONTOBJ* font);
HGLYPH GlyphOf(FONTOBJ* font, char32_t ch);
// The glyphs of n UTF-16 units, each as GlyphOf answers it, into out[0..n);
// the font is looked up once for the run.
void GlyphsOf(FONTOBJ* font, const char16_t* text, std::size_t n, HGLYPH* out);

// Serialises access to the registry and to objects that enumerate.
std::recursive_mutex& EngineLock();

// A call of an engine drawing service, as the test log keeps it.
void RecordCall(std::string text);
std::vector<std::string> TakeCalls();

}  // namespace platform::engine
