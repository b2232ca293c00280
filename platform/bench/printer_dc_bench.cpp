// DDI calls per second through a printer DC for a page of 10,000 small
// rectangles and 2,000 text runs, beside the same calls made directly
// through the engine player (the engine objects built by hand and the
// driver's functions called): the difference is the layer's own cost of a
// printer DC (mapping, the DC's state, the device's lock, the objects). The
// driver is a quiet one linked into the benchmark: it walks each path and
// string it gets and counts the calls.
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <windows.h>

#include <winddi.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace pt = platform::testing;

constexpr int kRectangles = 10000;
constexpr int kTextRuns = 2000;
constexpr int kDpi = 100;
const WCHAR kBenchPrinter[] = TEXT("Kest Bench Printer");
const WCHAR kRunText[] = TEXT("Invoice!");
// Characters in kRunText without its terminator; both benchmarks pass this length, so it must
// follow the text.
constexpr int kRunLength = 8;

// ---- the quiet driver -----------------------------------------------------

struct QuietPdev {
  // Filled in by QuietCompletePdev and needed by QuietEnableSurface to tie the surface to its
  // device.
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
};

// Counts fills and text calls only, not the page and document calls. Both benchmarks share it, so
// each sets it to zero before its loop.
ULONG g_ddiCalls = 0;
LONG g_sink = 0;

DHPDEV APIENTRY QuietEnablePdev(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo,
                                DEVINFO* info, HDEV, LPWSTR, HANDLE) {
  // Both structures are written whole below, so smaller buffers are refused with a null handle.
  if (cjCaps < sizeof(GDIINFO) || cjDevInfo < sizeof(DEVINFO)) return nullptr;
  GDIINFO gdi{};
  gdi.ulVersion = 0x5000;
  gdi.ulTechnology = DT_RASPRINTER;
  // The page is 8 by 10 inches, 800 by 1000 pixels at 100 dpi. The bitmap made in
  // QuietEnableSurface has to keep the same size and the same 24 bits per pixel.
  gdi.ulHorzRes = kDpi * 8;
  gdi.ulVertRes = kDpi * 10;
  gdi.cBitsPixel = 24;
  gdi.cPlanes = 1;
  gdi.ulLogPixelsX = kDpi;
  gdi.ulLogPixelsY = kDpi;
  std::memcpy(caps, &gdi, sizeof gdi);
  *info = DEVINFO{};
  info->iDitherFormat = BMF_24BPP;
  // The pointer serves as the device handle that the later calls get back; QuietDisablePdev
  // deletes it.
  return reinterpret_cast<DHPDEV>(new QuietPdev);
}

// The engine's own device handle arrives only here, after the device has been enabled, and must be
// stored before the surface is made.
VOID APIENTRY QuietCompletePdev(DHPDEV dhpdev, HDEV hdev) {
  reinterpret_cast<QuietPdev*>(dhpdev)->hdev = hdev;
}

VOID APIENTRY QuietDisablePdev(DHPDEV dhpdev) {
  delete reinterpret_cast<QuietPdev*>(dhpdev);
}

HSURF APIENTRY QuietEnableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<QuietPdev*>(dhpdev);
  // A width of 0 bytes and null bits leave the scan line length and the pixel memory to the
  // engine.
  HBITMAP bitmap = EngCreateBitmap(SIZEL{kDpi * 8, kDpi * 10}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
  pdev->surface = reinterpret_cast<HSURF>(bitmap);
  // HOOK_FILLPATH and HOOK_TEXTOUT send those calls to the driver; without them the engine would
  // draw into the bitmap itself and nothing would be counted.
  EngAssociateSurface(pdev->surface, pdev->hdev, HOOK_FILLPATH | HOOK_STROKEPATH | HOOK_TEXTOUT);
  return pdev->surface;
}

VOID APIENTRY QuietDisableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<QuietPdev*>(dhpdev);
  // Releases the surface only; the QuietPdev lives on until QuietDisablePdev.
  EngDeleteSurface(pdev->surface);
}

BOOL APIENTRY QuietStartDoc(SURFOBJ*, LPWSTR, DWORD) {
  return TRUE;
}
BOOL APIENTRY QuietPage(SURFOBJ*) {
  return TRUE;
}
BOOL APIENTRY QuietEndDoc(SURFOBJ*, FLONG) {
  return TRUE;
}

BOOL APIENTRY QuietFillPath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ*, BRUSHOBJ* pbo, POINTL*, MIX, FLONG) {
  ++g_ddiCalls;
  PATHDATA pd{};
  PATHOBJ_vEnumStart(ppo);
  BOOL more = TRUE;
  while (more) {
    // The call can return FALSE together with the last batch of points, so the batch is read
    // before the result ends the loop.
    more = PATHOBJ_bEnum(ppo, &pd);
    for (ULONG i = 0; i < pd.count; ++i) g_sink += pd.pptfx[i].x;
  }
  g_sink += static_cast<LONG>(pbo->iSolidColor);
  return TRUE;
}

BOOL APIENTRY QuietTextOut(SURFOBJ*, STROBJ* pstro, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                           POINTL*, MIX) {
  ++g_ddiCalls;
  ULONG count = 0;
  GLYPHPOS* glyphs = nullptr;
  STROBJ_vEnumStart(pstro);
  BOOL more = TRUE;
  while (more) {
    // Only the positions are asked for, not the glyph images. As with paths, the last batch can
    // come with FALSE and is still read.
    more = STROBJ_bEnumPositionsOnly(pstro, &count, &glyphs);
    for (ULONG i = 0; i < count; ++i) g_sink += glyphs[i].ptl.x;
  }
  return TRUE;
}

// Casts by way of void (*)(), the generic function type, since the driver's functions have unlike
// signatures and the table holds them all as PFN.
template <class F>
PFN Entry(F* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// Pairs each DDI index with its function. QuietPage serves for both starting and sending a page,
// as the two have the same signature. The driver hands out this array by pointer, so it must
// outlive the driver's use.
DRVFN g_quietFunctions[] = {
    {INDEX_DrvEnablePDEV, Entry(QuietEnablePdev)},       {INDEX_DrvCompletePDEV, Entry(QuietCompletePdev)},
    {INDEX_DrvDisablePDEV, Entry(QuietDisablePdev)},     {INDEX_DrvEnableSurface, Entry(QuietEnableSurface)},
    {INDEX_DrvDisableSurface, Entry(QuietDisableSurface)}, {INDEX_DrvStartDoc, Entry(QuietStartDoc)},
    {INDEX_DrvStartPage, Entry(QuietPage)},              {INDEX_DrvSendPage, Entry(QuietPage)},
    {INDEX_DrvEndDoc, Entry(QuietEndDoc)},               {INDEX_DrvFillPath, Entry(QuietFillPath)},
    {INDEX_DrvTextOut, Entry(QuietTextOut)},
};

BOOL APIENTRY QuietEnableDriver(ULONG, ULONG cj, DRVENABLEDATA* pded) {
  if (pded == nullptr || cj < sizeof(DRVENABLEDATA)) return FALSE;
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
  pded->c = sizeof g_quietFunctions / sizeof g_quietFunctions[0];
  pded->pdrvfn = g_quietFunctions;
  return TRUE;
}

// The quiet driver under "kestquiet.dll" and a printer that uses it.
void SetUpWorld() {
  // The initializer of a local static runs once, so the later benchmark runs reuse the first one's
  // module and spooler set-up.
  static const bool ready = [] {
    pt::FakeModule renderer;
    renderer.exports["DrvEnableDriver"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(QuietEnableDriver));
    pt::RegisterFakeModule(u"kestquiet.dll", renderer);
    pt::SpoolerDescription world;
    pt::SpoolerDriver driver;
    driver.name = u"Kest Quiet Driver";
    // Must be the name the fake module was registered under; the printer in turn refers to the
    // driver and the port by their names.
    driver.driverPath = u"kestquiet.dll";
    world.drivers.push_back(driver);
    pt::SpoolerPort port;
    port.name = u"LPT1:";
    world.ports.push_back(port);
    pt::SpoolerPrinter printer;
    printer.name = kBenchPrinter;
    printer.port = u"LPT1:";
    printer.driver = driver.name;
    world.printers.push_back(printer);
    pt::ConfigureSpooler(world);
    return true;
  }();
  (void)ready;
}

// Where the page's pieces go: a grid of 10 x 10 rectangles, runs in rows.
RECT RectangleAt(int i) {
  // A hundred to a row: i = 105 is column 5 of row 1, giving (40, 10) to (46, 18). The last, i =
  // 9999, ends at (798, 998), still inside the 800 by 1000 page.
  const int x = (i % 100) * 8, y = (i / 100) * 10;
  return RECT{x, y, x + 6, y + 8};
}
POINT RunAt(int i) {
  // Twenty to a row: i = 25 starts at (200, 10), and the last run, i = 1999, at (760, 990).
  return POINT{(i % 20) * 40, (i / 20) * 10};
}

// The page's part a run measures: 0 the rectangles, 1 the text runs, 2 both.
int RectanglesOf(const benchmark::State& state) {
  return state.range(0) == 1 ? 0 : kRectangles;
}
int RunsOf(const benchmark::State& state) {
  return state.range(0) == 0 ? 0 : kTextRuns;
}

void PageThroughPrinterDc(benchmark::State& state) {
  SetUpWorld();
  const int rectangles = RectanglesOf(state), runs = RunsOf(state);
  HDC dc = CreateDCW(nullptr, kBenchPrinter, nullptr, nullptr);
  DOCINFOW info{sizeof(DOCINFOW), TEXT("Bench"), nullptr, nullptr, 0};
  if (dc == nullptr || StartDocW(dc, &info) <= 0) {
    state.SkipWithError("the printer DC could not be made");
    return;
  }
  // With no pen a rectangle is only filled, to match the single fill call made for it in the
  // engine player. The DC's default brush is white, the 0xFFFFFF used there.
  SelectObject(dc, GetStockObject(NULL_PEN));
  // A negative height asks for an em height of 9 pixels rather than a cell height, the same size
  // as fontSpec.emHeight below.
  HFONT font = CreateFontW(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TEXT("DejaVu Sans"));
  SelectObject(dc, font);
  g_ddiCalls = 0;
  for (auto _ : state) {
    StartPage(dc);
    for (int i = 0; i < rectangles; ++i) {
      const RECT r = RectangleAt(i);
      Rectangle(dc, r.left, r.top, r.right, r.bottom);
    }
    for (int i = 0; i < runs; ++i) {
      const POINT at = RunAt(i);
      TextOutW(dc, at.x, at.y, kRunText, kRunLength);
    }
    EndPage(dc);
  }
  // kIsRate divides the total by the run's time, so the count must cover just the loop.
  state.counters["DDI calls/s"] = benchmark::Counter(g_ddiCalls, benchmark::Counter::kIsRate);
  EndDoc(dc);
  DeleteDC(dc);
  // The font is still selected into the DC until DeleteDC, so it is deleted after it.
  DeleteObject(font);
}

void PageThroughEnginePlayer(benchmark::State& state) {
  SetUpWorld();
  const int rectangles = RectanglesOf(state), runs = RunsOf(state);
  pt::EnginePlayer player;
  // The order matters: the driver is loaded, then its device enabled, then the document started,
  // and the first failure stops the chain.
  if (!player.LoadDriver(u"kestquiet.dll") || !player.EnableDevice(kBenchPrinter, {}) ||
      !player.StartDoc(u"Bench")) {
    state.SkipWithError(player.Error().c_str());
    return;
  }
  auto fill = player.FunctionAs<PFN_DrvFillPath>(INDEX_DrvFillPath);
  auto text = player.FunctionAs<PFN_DrvTextOut>(INDEX_DrvTextOut);
  SURFOBJ* surface = player.Surface();
  // The clip covers the whole surface, so it cuts nothing off.
  const RECTL page{0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
  const std::u16string runText(reinterpret_cast<const char16_t*>(kRunText), kRunLength);
  g_ddiCalls = 0;
  for (auto _ : state) {
    player.StartPage();
    for (int i = 0; i < rectangles; ++i) {
      const RECT r = RectangleAt(i);
      // The path, clip and brush are built and deleted for each rectangle inside the timed loop,
      // so their cost is part of this benchmark's figure.
      PATHOBJ* path = pt::BuildPolygonPath({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}});
      CLIPOBJ* clip = pt::BuildTrivialClip(page);
      pt::BrushSpec spec;
      spec.solidColor = 0xFFFFFF;
      spec.rgb = 0xFFFFFF;
      BRUSHOBJ* brush = pt::BuildBrush(spec);
      POINTL origin{0, 0};
      // A MIX holds the foreground operation in its low byte and the background one in the next;
      // with R2_COPYPEN in both it is 0x0D0D.
      fill(surface, path, clip, brush, &origin, R2_COPYPEN | (R2_COPYPEN << 8), FP_ALTERNATEMODE);
      pt::DeleteBrush(brush);
      EngDeleteClip(clip);
      EngDeletePath(path);
    }
    for (int i = 0; i < runs; ++i) {
      pt::FontSpec fontSpec;
      fontSpec.path = pt::DejaVuSansPath();
      fontSpec.emHeight = 9;
      fontSpec.dpi = kDpi;
      FONTOBJ* font = pt::BuildFont(fontSpec);
      const POINT at = RunAt(i);
      pt::StringSpec spec;
      // Glyphs are placed on the baseline, 8 pixels below the run's top, and 5 pixels apart. The
      // run at (200, 10) has its eight glyphs at x = 200, 205 and so on to 235, with y = 18.
      LONG pen = at.x;
      for (char16_t c : runText) {
        spec.glyphs.push_back({pt::GlyphOf(font, c), POINTL{pen, at.y + 8}});
        pen += 5;
      }
      spec.text = runText;
      spec.font = font;
      STROBJ* string = pt::BuildString(spec);
      CLIPOBJ* clip = pt::BuildTrivialClip(page);
      pt::BrushSpec black;
      black.solidColor = 0;
      BRUSHOBJ* fore = pt::BuildBrush(black);
      POINTL origin{0, 0};
      text(surface, string, font, clip, nullptr, nullptr, fore, nullptr, &origin, R2_COPYPEN | (R2_COPYPEN << 8));
      pt::DeleteBrush(fore);
      EngDeleteClip(clip);
      // The string was built with the font, so it goes first.
      pt::DeleteString(string);
      pt::DeleteFont(font);
    }
    player.SendPage();
  }
  state.counters["DDI calls/s"] = benchmark::Counter(g_ddiCalls, benchmark::Counter::kIsRate);
  player.EndDoc();
}

// Each text run builds its TrueType font from the file on both sides, which
// outweighs the rest of a run; the parts are measured apart as well.
BENCHMARK(PageThroughEnginePlayer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(PageThroughPrinterDc)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
