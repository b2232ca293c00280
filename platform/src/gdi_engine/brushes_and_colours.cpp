// Brushes, colour translations and transforms. A pattern brush is realized by
// the driver's DrvRealizeBrush on the first BRUSHOBJ_pvGetRbrush; the engine
// keeps the realization the driver allocated and hands it back from then on.
#include <platform/testing_engine.h>
#include <platform/testing_xlate.h>

#include <atomic>
#include <cmath>

#include "../failure_injection.h"
#include "engine_objects.h"

using platform::engine::Brush;
using platform::engine::Xform;
using platform::engine::Xlate;

namespace {

// Gives drivers the callbacks for brushes, colour translations and coordinate transforms, and
// builds the objects those callbacks work on. A builder puts the public structure inside a larger
// engine object and registers it under the structure's address; the callbacks get back from that
// address to the private data through FindAs, and the delete functions unregister it. A pattern
// brush gets its realization on first request, when the driver calls back into the allocator here.
// Calls to XLATEOBJ_iXlate are counted across threads; the counter is relaxed because no other
// data depends on its order.
std::atomic<std::size_t> g_xlateCalls{0};

// Widens a field of `bits` bits to 8 by repeating its high bits.
ULONG WidenField(ULONG field, int bits) {
  // The repeated high bits make the largest field reach 255: for 5 bits, 31 gives 248 | 7 = 255
  // and 16 gives 128 | 4 = 132. The width must be 4 to 8, as a smaller one would make the right
  // shift negative.
  return ((field << (8 - bits)) | (field >> (2 * bits - 8))) & 0xFF;
}

}  // namespace

extern "C" {

PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  Brush* brush = platform::engine::FindAs<Brush>(pbo);
  if (brush == nullptr || cj == 0 || platform::ShouldFail("BRUSHOBJ_pvAllocRbrush")) return nullptr;
  // The brush owns this zeroed buffer, so the driver does not free it. Another call for the same
  // brush replaces the contents and may move the buffer, so older pointers must not be kept.
  brush->realized.assign(cj, 0);
  pbo->pvRbrush = brush->realized.data();
  return pbo->pvRbrush;
}

PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  Brush* brush = platform::engine::FindAs<Brush>(pbo);
  if (brush == nullptr) return nullptr;
  if (pbo->pvRbrush != nullptr) return pbo->pvRbrush;
  // Only a brush whose iSolidColor is 0xFFFFFFFF has a pattern to realize; a solid one gets null
  // and the driver uses its colour.
  if (pbo->iSolidColor != 0xFFFFFFFF || brush->realize == nullptr) return nullptr;
  // The driver is expected to call BRUSHOBJ_pvAllocRbrush from inside this call, which sets
  // pvRbrush. If it reports success without setting it, the result is null and the next request
  // calls the driver again.
  const BOOL ok = brush->realize(pbo, brush->target, brush->pattern, brush->mask, brush->xlate, brush->hatch);
  if (!ok) {
    // A failed realization leaves nothing behind; the next request tries again.
    brush->realized.clear();
    pbo->pvRbrush = nullptr;
    return nullptr;
  }
  return pbo->pvRbrush;
}

ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) {
  Brush* brush = platform::engine::FindAs<Brush>(pbo);
  if (brush == nullptr) return 0xFFFFFFFF;
  // iSolidColor is only tested here; the value returned is the separately stored rgb.
  return pbo->iSolidColor == 0xFFFFFFFF ? 0xFFFFFFFF : brush->rgb;
}

ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  // Counted before the lookup, so trivial translations and unknown objects count too.
  g_xlateCalls.fetch_add(1, std::memory_order_relaxed);
  Xlate* xlate = platform::engine::FindAs<Xlate>(pxlo);
  // An unknown object passes the colour through unchanged, just as a trivial translation does.
  // After that a function wins over a table, and an index past the table's end gives 0xFFFFFFFF.
  if (xlate == nullptr || (pxlo->flXlate & XO_TRIVIAL)) return iColor;
  if (xlate->function) return xlate->function(iColor);
  if (iColor < xlate->vector.size()) return xlate->vector[iColor];
  return 0xFFFFFFFF;
}

ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  Xlate* xlate = platform::engine::FindAs<Xlate>(pxlo);
  if (xlate == nullptr || (iPal != XO_SRCPALETTE && iPal != XO_DESTPALETTE)) return 0;
  const std::vector<ULONG>& palette = iPal == XO_SRCPALETTE ? xlate->srcPalette : xlate->dstPalette;
  // A null buffer asks for the palette's size. With a buffer, at most cPal entries are copied: 16
  // entries and cPal 4 copy and return 4.
  if (pPal == nullptr) return static_cast<ULONG>(palette.size());
  const ULONG n = std::min<ULONG>(cPal, static_cast<ULONG>(palette.size()));
  for (ULONG i = 0; i < n; ++i) pPal[i] = palette[i];
  return n;
}

ULONG* APIENTRY XLATEOBJ_piVector(XLATEOBJ* pxlo) {
  Xlate* xlate = platform::engine::FindAs<Xlate>(pxlo);
  // Trivial and function translations have no table, so the driver gets null and has to translate
  // colour by colour.
  if (xlate == nullptr || xlate->vector.empty()) return nullptr;
  return xlate->vector.data();
}

ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  Xform* xform = platform::engine::FindAs<Xform>(pxo);
  if (xform == nullptr) return DDI_ERROR;
  if (pxform != nullptr) *pxform = xform->m;
  const XFORML& m = xform->m;
  // Tested from the most general class down, so the first match covers the rest: a matrix with
  // eM11 = 2 and eDx = 5 is GX_SCALE, though it also has an offset.
  if (m.eM12 != 0.0f || m.eM21 != 0.0f) return GX_GENERAL;
  if (m.eM11 != 1.0f || m.eM22 != 1.0f) return GX_SCALE;
  if (m.eDx != 0.0f || m.eDy != 0.0f) return GX_OFFSET;
  return GX_IDENTITY;
}

BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
  Xform* xform = platform::engine::FindAs<Xform>(pxo);
  if (xform == nullptr || pvIn == nullptr || pvOut == nullptr || iMode > XF_INV_FXTOL) return FALSE;
  XFORML m = xform->m;
  if (iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL) {
    const double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
    // A matrix that flattens the plane has no inverse; leaving here also avoids the divisions by
    // zero below.
    if (det == 0.0) return FALSE;
    XFORML inv;
    inv.eM11 = static_cast<FLOAT>(m.eM22 / det);
    inv.eM12 = static_cast<FLOAT>(-m.eM12 / det);
    inv.eM21 = static_cast<FLOAT>(-m.eM21 / det);
    inv.eM22 = static_cast<FLOAT>(m.eM11 / det);
    // The inverse offset is the old one sent through the inverted matrix and negated. For x' = 2x
    // + 10, eM11 becomes 0.5 and eDx -5, so 30 goes back to 10.
    inv.eDx = -(m.eDx * inv.eM11 + m.eDy * inv.eM21);
    inv.eDy = -(m.eDx * inv.eM12 + m.eDy * inv.eM22);
    m = inv;
  }
  const auto* in = static_cast<const POINTL*>(pvIn);
  auto* out = static_cast<POINTL*>(pvOut);
  // Input of XF_INV_FXTOL is in 28.4; output of XF_LTOFX is in 28.4.
  const double inScale = iMode == XF_INV_FXTOL ? 1.0 / 16.0 : 1.0;
  const double outScale = iMode == XF_LTOFX ? 16.0 : 1.0;
  for (ULONG i = 0; i < cPoints; ++i) {
    // Both coordinates are read before either is written, so pvIn and pvOut may be the same array.
    const double x = in[i].x * inScale;
    const double y = in[i].y * inScale;
    const double tx = x * m.eM11 + y * m.eM21 + m.eDx;
    const double ty = x * m.eM12 + y * m.eM22 + m.eDy;
    // Scaling comes before rounding so that 28.4 output keeps its fraction: 1.5 becomes 24. Halves
    // round away from zero, 2.5 to 3 and -2.5 to -3.
    out[i].x = static_cast<LONG>(std::lround(tx * outScale));
    out[i].y = static_cast<LONG>(std::lround(ty * outScale));
  }
  return TRUE;
}

}  // extern "C"

namespace platform::engine {

BRUSHOBJ* BuildBrush(const testing::BrushSpec& spec) {
  auto brush = std::make_unique<Brush>();
  brush->bo.iSolidColor = spec.solidColor;
  brush->rgb = spec.rgb;
  brush->hatch = spec.hatch;
  // The pattern surface stays locked for the brush's whole life; DeleteBrush releases the lock.
  brush->pattern = spec.pattern ? EngLockSurface(reinterpret_cast<HSURF>(spec.pattern)) : nullptr;
  brush->xlate = spec.xlate;
  brush->target = spec.target;
  brush->realize = spec.realize;
  // The address is taken before the move. Moving the owning pointer does not move the brush, so it
  // stays valid.
  BRUSHOBJ* bo = &brush->bo;
  Register(bo, std::move(brush));
  return bo;
}

void DeleteBrush(BRUSHOBJ* brush) {
  Brush* b = FindAs<Brush>(brush);
  if (b == nullptr) return;
  // Unlocking comes before Unregister, because b must not be used once the registry has let go of
  // the brush.
  if (b->pattern != nullptr) EngUnlockSurface(b->pattern);
  Unregister(brush);
}

XLATEOBJ* BuildTrivialXlate() {
  auto xlate = std::make_unique<Xlate>();
  xlate->xo.flXlate = XO_TRIVIAL;
  XLATEOBJ* xo = &xlate->xo;
  Register(xo, std::move(xlate));
  return xo;
}

void DeleteXlate(XLATEOBJ* xlate) {
  if (FindAs<Xlate>(xlate) != nullptr) Unregister(xlate);
}

XFORMOBJ* BuildXform(const XFORML& m) {
  auto xform = std::make_unique<Xform>();
  xform->m = m;
  XFORMOBJ* xo = &xform->xo;
  Register(xo, std::move(xform));
  return xo;
}

void DeleteXform(XFORMOBJ* xform) {
  if (FindAs<Xform>(xform) != nullptr) Unregister(xform);
}

}  // namespace platform::engine

namespace platform::testing {

BRUSHOBJ* BuildBrush(const BrushSpec& spec) {
  return engine::BuildBrush(spec);
}

void DeleteBrush(BRUSHOBJ* brush) {
  engine::DeleteBrush(brush);
}

XLATEOBJ* BuildTrivialXlate() {
  return engine::BuildTrivialXlate();
}

void DeleteXlate(XLATEOBJ* xlate) {
  engine::DeleteXlate(xlate);
}

XFORMOBJ* BuildXform(const XFORML& m) {
  return engine::BuildXform(m);
}

void DeleteXform(XFORMOBJ* xform) {
  engine::DeleteXform(xform);
}




XLATEOBJ* BuildTableXlate(const std::vector<ULONG>& srcPalette, const std::vector<ULONG>& translated,
                          USHORT srcType, USHORT dstType) {
  auto xlate = std::make_unique<Xlate>();
  xlate->srcPalette = srcPalette;
  xlate->dstPalette = translated;
  xlate->vector = translated;
  xlate->xo.flXlate = XO_TABLE;
  xlate->xo.iSrcType = srcType;
  xlate->xo.iDstType = dstType;
  xlate->xo.cEntries = static_cast<ULONG>(translated.size());
  // Points into the object's own vector, so that vector must not be resized while a driver may
  // read pulXlate.
  xlate->xo.pulXlate = xlate->vector.empty() ? nullptr : xlate->vector.data();
  XLATEOBJ* xo = &xlate->xo;
  platform::engine::Register(xo, std::move(xlate));
  return xo;
}

XLATEOBJ* BuildFunctionXlate(std::function<ULONG(ULONG)> translate, USHORT srcType, USHORT dstType) {
  auto xlate = std::make_unique<Xlate>();
  // Neither XO_TABLE nor pulXlate is set here, so colours have to go through XLATEOBJ_iXlate.
  xlate->function = std::move(translate);
  xlate->xo.iSrcType = srcType;
  xlate->xo.iDstType = dstType;
  XLATEOBJ* xo = &xlate->xo;
  platform::engine::Register(xo, std::move(xlate));
  return xo;
}

XLATEOBJ* BuildChannelXlate(ChannelXlate kind) {
  switch (kind) {
    case ChannelXlate::kRedBlueSwap:
      // Swaps the lowest and third bytes and drops the fourth: 0x00112233 becomes 0x00332211.
      return BuildFunctionXlate(
          [](ULONG c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }, PAL_BGR, PAL_RGB);
    case ChannelXlate::kFourthByteDropped:
      return BuildFunctionXlate([](ULONG c) { return c & 0xFFFFFF; }, PAL_RGB, PAL_RGB);
    case ChannelXlate::k555:
      return BuildFunctionXlate([](ULONG c) {
        // Red is in bits 10 to 14, so 0x7C00 becomes 0xFF0000.
        return (WidenField((c >> 10) & 31, 5) << 16) | (WidenField((c >> 5) & 31, 5) << 8) | WidenField(c & 31, 5);
      });
    case ChannelXlate::k565:
      return BuildFunctionXlate([](ULONG c) {
        // Green has six bits here, which moves red up to bit 11: 0x07E0 becomes 0x00FF00.
        return (WidenField((c >> 11) & 31, 5) << 16) | (WidenField((c >> 5) & 63, 6) << 8) | WidenField(c & 31, 5);
      });
  }
  return nullptr;
}

std::size_t XlateCallCount() {
  return g_xlateCalls.load(std::memory_order_relaxed);
}

void ResetXlateCallCount() {
  g_xlateCalls.store(0, std::memory_order_relaxed);
}





}  // namespace platform::testing
