// Composing a layered picture the way the property pages paint their
// illustrations: ten 96x64 layers, each drawn with a magenta key through a
// black-and-white mask (SRCAND, DSTINVERT, SRCAND, SRCPAINT) into an
// off-screen bitmap over a button-face fill, then copied to a window.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <vector>

#include "../src/gdi/window_surface.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kLayers = 10;

// Makes one layer: a magenta field with an ellipse in a colour and position set by the seed. Seed
// 9 gives RGB(225, 75, 40) inside the box (27, 18) to (78, 55). The caller owns the bitmap, which
// is selected out of the DC before return so that it can be selected elsewhere and later deleted.
HBITMAP MakeLayer(HDC screen, int seed) {
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc, &all, key);
  DeleteObject(key);
  HBRUSH ink = CreateSolidBrush(RGB(seed * 25, 255 - seed * 20, 40));
  HGDIOBJ oldBrush = SelectObject(dc, ink);
  Ellipse(dc, seed * 3, seed * 2, kWidth - seed * 2, kHeight - seed);
  SelectObject(dc, oldBrush);
  DeleteObject(ink);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// White where the layer has the key colour, black elsewhere.
void BuildMask(HDC screen, HDC layerDc, HDC maskDc) {
  HDC workDc = CreateCompatibleDC(screen);
  HBITMAP work = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ old = SelectObject(workDc, work);
  HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
  RECT all{0, 0, kWidth, kHeight};
  FillRect(workDc, &all, key);
  DeleteObject(key);
  // Inverting the magenta fill gives green (0, 255, 0). XORed with the layer, a magenta pixel
  // becomes FF00FF ^ 00FF00 = FFFFFF, and any other colour becomes something other than white.
  PatBlt(workDc, 0, 0, kWidth, kHeight, DSTINVERT);
  BitBlt(workDc, 0, 0, kWidth, kHeight, layerDc, 0, 0, SRCINVERT);
  // A copy from colour to monochrome turns pixels equal to the source DC's background colour white
  // and the rest black. That colour is white by default, so workDc must keep its default for the
  // mask to come out right.
  BitBlt(maskDc, 0, 0, kWidth, kHeight, workDc, 0, 0, SRCCOPY);
  SelectObject(workDc, old);
  DeleteDC(workDc);
  DeleteObject(work);
}

void ComposeTenLayers(benchmark::State& state) {
  auto surface = platform::gdi::CreateWindowSurface(kWidth, kHeight);
  HDC screen = platform::gdi::CreateWindowSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, kWidth, kHeight});
  std::vector<HBITMAP> layers;
  for (int i = 0; i < kLayers; ++i) layers.push_back(MakeLayer(screen, i));
  for (auto _ : state) {
    HDC offscreen = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ oldCanvas = SelectObject(offscreen, canvas);
    RECT all{0, 0, kWidth, kHeight};
    // A system colour brush belongs to the system, so it is not deleted here, unlike the brushes
    // in MakeLayer.
    FillRect(offscreen, &all, GetSysColorBrush(COLOR_BTNFACE));
    for (HBITMAP layer : layers) {
      HDC layerDc = CreateCompatibleDC(screen);
      HGDIOBJ oldLayer = SelectObject(layerDc, layer);
      // The mask is one bit per pixel, which is what makes the copy at the end of BuildMask a test
      // against the background colour.
      HDC maskDc = CreateCompatibleDC(nullptr);
      HBITMAP mask = CreateBitmap(kWidth, kHeight, 1, 1, nullptr);
      HGDIOBJ oldMask = SelectObject(maskDc, mask);
      BuildMask(screen, layerDc, maskDc);
      // White mask pixels leave the canvas as it is and black ones clear it to 0, so that the
      // later SRCPAINT puts in the layer's own colour there: 0 | c = c.
      BitBlt(offscreen, 0, 0, kWidth, kHeight, maskDc, 0, 0, SRCAND);
      PatBlt(maskDc, 0, 0, kWidth, kHeight, DSTINVERT);
      BitBlt(layerDc, 0, 0, kWidth, kHeight, maskDc, 0, 0, SRCAND);
      BitBlt(offscreen, 0, 0, kWidth, kHeight, layerDc, 0, 0, SRCPAINT);
      // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
      SelectObject(maskDc, oldMask);
      DeleteDC(maskDc);
      DeleteObject(mask);
      SelectObject(layerDc, oldLayer);
      DeleteDC(layerDc);
    }
    BitBlt(screen, 0, 0, kWidth, kHeight, offscreen, 0, 0, SRCCOPY);
    SelectObject(offscreen, oldCanvas);
    DeleteDC(offscreen);
    DeleteObject(canvas);
  }
  for (HBITMAP layer : layers) DeleteObject(layer);
  platform::gdi::ReleaseWindowSurfaceDC(screen);
  // An item is one layer, so the items per second are layers composed, ten for each picture.
  state.SetItemsProcessed(state.iterations() * kLayers);
}
BENCHMARK(ComposeTenLayers)->Unit(benchmark::kMicrosecond);

}  // namespace
