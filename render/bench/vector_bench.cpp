// Throughput of paths and clips: points through PATH_WritePath beside the
// same points handed straight to XL_LinePath (the peer), and clip requests
// under one complex clip and under changing rectangles beside writing the
// clip rectangle every time; whole fills through DrvFillPath's body under one
// complex clip and under changing rectangles beside writing their path and
// paint bare; brush selection with and without the state cache's hits beside
// the bare brush emitter.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <platform/testing_engine.h>

#include <memory>
#include <vector>

#include "../../common/bench/bench_driver.h"
#include "../../testsupport/settings/event_settings_block.h"
#include "color/color_object.h"
#include "device_record.h"
#include "output/output_channel.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_page_transform.h"
#include "pclxl/xl_state_cache.h"
#include "vector/clip_cache.h"
#include "vector/brushes.h"
#include "vector/path_write.h"
#include "vector/paths.h"

namespace {

class VectorSink {
 public:
  VectorSink() : pdev_(std::make_unique<DeviceRecord>()) {
    pdev_->heap = HeapCreate(0, 0, 0);
    channel_ = OUT_CreateChannel(nullptr);
    ok_ = pdev_->heap != nullptr && channel_ != nullptr &&
          OUT_OpenFile(channel_, TEXT("C:\\Windows\\Temp\\vectorbench.bin"), nullptr, 1) == 0;
    pdev_->outputChannel = channel_;
    XL_MarkStateUnknown(pdev_.get());
    PATH_ResetClipCache(pdev_.get());
  }
  ~VectorSink() {
    PATH_ResetClipCache(pdev_.get());
    OUT_Destroy(channel_);
    if (pdev_->heap != nullptr) HeapDestroy(pdev_->heap);
  }
  DeviceRecord* pdev() { return pdev_.get(); }
  bool ok() const { return ok_; }

 protected:
  std::unique_ptr<DeviceRecord> pdev_;
  OutputChannel* channel_ = nullptr;
  bool ok_ = false;
};

// A record with a page open, the settings of a colour job read through the
// real data manager, a colour object and a page transform, as the drawing
// calls find it, and a surface over it.
class PageSink : public VectorSink {
 public:
  PageSink() {
    driver_ = BENCH_LoadDataManager(u"kestvectorbench.dll", &loaded_);
    DeviceRecord* record = pdev();
    for (auto [id, value] : {std::pair<WORD, DWORD>{293, 2}, {270, 2}, {20, 600}}) {
      kest_test::SetSettingNumber(record->settings, nullptr, id, value);
    }
    record->signature = PDEV_SIGNATURE;
    record->signatureTail = PDEV_SIGNATURE;
    record->documentFlags = PDEV_DOC_STARTED;
    record->jobState.jobFlags =
        RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE | RJOB_FLAG_LOGICAL_PAGE;
    object_ = static_cast<ColorObject*>(GlobalAlloc(GPTR, sizeof(ColorObject)));
    record->colorObject = object_;
    record->colorDetect = &cell_;
    record->pageTransform = XL_CreatePageTransform(record, 1);
    surface_.dhpdev = reinterpret_cast<DHPDEV>(record);
    ok_ = ok_ && loaded_ && object_ != nullptr && record->pageTransform != nullptr;
  }
  ~PageSink() {
    XL_FreePageTransform(pdev()->pageTransform);
    GlobalFree(object_);
    DMAC_UnloadDataManager();
    if (driver_ != nullptr) FreeLibrary(driver_);
  }
  SURFOBJ* surface() { return &surface_; }

 private:
  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  ColorObject* object_ = nullptr;
  INT cell_ = 0;
  SURFOBJ surface_{};
};

// A closed polyline of `count` device points wandering over the page.
std::vector<POINTL> Wander(std::size_t count) {
  std::vector<POINTL> points(count);
  for (std::size_t i = 0; i < count; ++i) {
    points[i] = {static_cast<LONG>(2000 + (i * 37) % 400), static_cast<LONG>(3000 + (i * 53) % 300)};
  }
  return points;
}

// One FlatPath block of a single closed batch.
std::vector<BYTE> FlatOf(const std::vector<POINTL>& points) {
  std::vector<BYTE> block(sizeof(FlatPath) + points.size() * sizeof(POINTFIX));
  auto* batch = reinterpret_cast<FlatPath*>(block.data());
  auto* fix = reinterpret_cast<POINTFIX*>(block.data() + sizeof(FlatPath));
  for (std::size_t i = 0; i < points.size(); ++i) fix[i] = {points[i].x * 16, points[i].y * 16};
  batch->flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
  batch->pointCount = static_cast<DWORD>(points.size());
  batch->points = fix;
  return block;
}

void BM_WritePath(benchmark::State& state) {
  VectorSink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  std::vector<BYTE> block = FlatOf(Wander(static_cast<std::size_t>(state.range(0))));
  const auto* flat = reinterpret_cast<const FlatPath*>(block.data());
  for (auto _ : state) benchmark::DoNotOptimize(PATH_WritePath(sink.pdev(), nullptr, flat, 1));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peer: the encoder alone on device points already converted.
void BM_LinePathPeer(benchmark::State& state) {
  VectorSink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  const std::vector<POINTL> points = Wander(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    POINTL current = points[0];
    benchmark::DoNotOptimize(XL_SetCursor(sink.pdev(), current));
    benchmark::DoNotOptimize(
        XL_LinePath(sink.pdev(), static_cast<DWORD>(points.size() - 1), points.data() + 1, &current));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Fills under one complex clip: each request flattens and compares, writes nothing.
void BM_ClipSameComplex(benchmark::State& state) {
  VectorSink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  platform::testing::PathBatch outline;
  outline.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
  for (const POINTL& p : Wander(static_cast<std::size_t>(state.range(0)))) outline.points.push_back({p.x * 16, p.y * 16});
  CLIPOBJ* clip = platform::testing::BuildPathClip({outline}, {RECTL{2000, 3000, 2400, 3300}});
  for (auto _ : state) benchmark::DoNotOptimize(PATH_ApplyClip(sink.pdev(), clip, nullptr));
  EngDeleteClip(clip);
  state.SetItemsProcessed(state.iterations());
}

// Fills under rectangles that change every time (written every time), beside
// the peer writing SetClipToPage and SetClipRectangle without the cache.
void BM_ClipChangingRectangles(benchmark::State& state) {
  VectorSink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  CLIPOBJ* clips[2] = {platform::testing::BuildRectClip({100, 100, 900, 900}),
                       platform::testing::BuildRectClip({200, 150, 1000, 800})};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(PATH_ApplyClip(sink.pdev(), clips[i++ & 1], nullptr));
  EngDeleteClip(clips[0]);
  EngDeleteClip(clips[1]);
  state.SetItemsProcessed(state.iterations());
}

void BM_ClipRectanglePeer(benchmark::State& state) {
  VectorSink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  const RECTL rects[2] = {{100, 100, 900, 900}, {200, 150, 1000, 800}};
  std::size_t i = 0;
  for (auto _ : state) {
    const RECTL& r = rects[i++ & 1];
    XL_MarkStateUnknown(sink.pdev());
    benchmark::DoNotOptimize(XL_SetClipToPagePending(sink.pdev()));
    benchmark::DoNotOptimize(XL_SetClipRectangle(sink.pdev(), 0, r.left, r.top, r.right, r.bottom));
  }
  state.SetItemsProcessed(state.iterations());
}

// A path of one closed batch over `points`.
PATHOBJ* PathOf(const std::vector<POINTL>& points) {
  platform::testing::PathBatch batch;
  batch.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
  for (const POINTL& p : points) batch.points.push_back({p.x * 16, p.y * 16});
  return platform::testing::BuildPath({batch});
}

constexpr MIX kBenchCopy = R2_COPYPEN | (R2_COPYPEN << 8);

// Fills of a 64-point path through the body: under one complex clip (range 0)
// or under rectangles that change every time (range 1).
void BM_FillPath(benchmark::State& state) {
  PageSink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file or data manager");
    return;
  }
  PATHOBJ* path = PathOf(Wander(64));
  platform::testing::PathBatch outline;
  outline.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
  for (const POINTL& p : Wander(64)) outline.points.push_back({p.x * 16 + 8, p.y * 16 + 8});
  CLIPOBJ* clips[2];
  if (state.range(0) == 0) {
    clips[0] = clips[1] = platform::testing::BuildPathClip({outline}, {RECTL{2000, 3000, 2400, 3300}});
  } else {
    clips[0] = platform::testing::BuildRectClip({2100, 3050, 2300, 3200});
    clips[1] = platform::testing::BuildRectClip({2050, 3100, 2350, 3250});
  }
  platform::testing::BrushSpec spec;
  spec.solidColor = 0;
  BRUSHOBJ* brush = platform::testing::BuildBrush(spec);
  std::size_t i = 0;
  for (auto _ : state) {
    if (!PATH_FillPath(sink.surface(), path, clips[i++ & 1], brush, nullptr, kBenchCopy, FP_WINDINGMODE)) {
      state.SkipWithError("the fill failed");
      break;
    }
  }
  platform::testing::DeleteBrush(brush);
  EngDeleteClip(clips[0]);
  if (clips[1] != clips[0]) EngDeleteClip(clips[1]);
  EngDeletePath(path);
  state.SetItemsProcessed(state.iterations());
}

// The peer: the same path written and painted bare.
void BM_FillPathPeer(benchmark::State& state) {
  VectorSink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  PATHOBJ* path = PathOf(Wander(64));
  for (auto _ : state) {
    benchmark::DoNotOptimize(PATH_WritePath(sink.pdev(), path, nullptr, 0));
    benchmark::DoNotOptimize(XL_PaintPath(sink.pdev()));
  }
  EngDeletePath(path);
  state.SetItemsProcessed(state.iterations());
}

// Solid brushes selected: one colour again and again (the state cache holds
// it: range 0) or two colours in turn (each written: range 1).
void BM_SelectBrush(benchmark::State& state) {
  PageSink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  platform::testing::BrushSpec spec;
  spec.solidColor = 0x203040;
  BRUSHOBJ* first = platform::testing::BuildBrush(spec);
  spec.solidColor = state.range(0) == 0 ? 0x203040 : 0x506070;
  BRUSHOBJ* second = platform::testing::BuildBrush(spec);
  BRUSHOBJ* brushes[2] = {first, second};
  const ROP4 rop = 0xF0F0;
  std::size_t i = 0;
  for (auto _ : state) {
    if (RAS_SelectBrush(sink.pdev(), RAS_TARGET_BRUSH, nullptr, brushes[i++ & 1], &rop) != 1) {
      state.SkipWithError("the selection failed");
      break;
    }
  }
  platform::testing::DeleteBrush(first);
  platform::testing::DeleteBrush(second);
  state.SetItemsProcessed(state.iterations());
}

// The peer: the RGB brush emitter alone, every colour written.
void BM_SelectBrushPeer(benchmark::State& state) {
  VectorSink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const BYTE c = (i++ & 1) != 0 ? 0x50 : 0x20;
    benchmark::DoNotOptimize(XL_SetBrushRgb(sink.pdev(), c, c, c));
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_FillPath)->Arg(0)->Arg(1);
BENCHMARK(BM_FillPathPeer);
BENCHMARK(BM_SelectBrush)->Arg(0)->Arg(1);
BENCHMARK(BM_SelectBrushPeer);
BENCHMARK(BM_WritePath)->Arg(16)->Arg(1024);
BENCHMARK(BM_LinePathPeer)->Arg(16)->Arg(1024);
BENCHMARK(BM_ClipSameComplex)->Arg(16)->Arg(256);
BENCHMARK(BM_ClipChangingRectangles);
BENCHMARK(BM_ClipRectanglePeer);
