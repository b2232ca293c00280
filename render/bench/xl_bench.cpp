// Throughput of the PCL XL output path: points through XL_LinePath and state
// setters with and without cache hits, all through the output channel into a
// file on the test drive.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "device_record.h"
#include "output/output_channel.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_page_transform.h"
#include "pclxl/xl_state_cache.h"

namespace {

class Sink {
 public:
  Sink() : pdev_(std::make_unique<DeviceRecord>()) {
    channel_ = OUT_CreateChannel(nullptr);
    if (channel_ == nullptr ||
        OUT_OpenFile(channel_, TEXT("C:\\Windows\\Temp\\xlbench.bin"), nullptr, 1) != 0) {
      ok_ = false;
    }
    pdev_->outputChannel = channel_;
    XL_MarkStateUnknown(pdev_.get());
  }
  ~Sink() { OUT_Destroy(channel_); }
  DeviceRecord* pdev() { return pdev_.get(); }
  bool ok() const { return ok_; }

 private:
  std::unique_ptr<DeviceRecord> pdev_;
  OutputChannel* channel_ = nullptr;
  bool ok_ = true;
};

// A polyline of short steps far from 0: relative runs of signed bytes.
void BM_LinePathRelative(benchmark::State& state) {
  Sink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  std::vector<POINTL> points(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i] = {static_cast<LONG>(100000 + (i % 100)), static_cast<LONG>(50000 + (i % 37))};
  }
  for (auto _ : state) {
    POINTL current{100000, 50000};
    benchmark::DoNotOptimize(
        XL_LinePath(sink.pdev(), static_cast<DWORD>(points.size()), points.data(), &current));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A polyline jumping across the page: absolute runs of 16-bit points.
void BM_LinePathAbsolute(benchmark::State& state) {
  Sink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  std::vector<POINTL> points(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i] = {static_cast<LONG>((i * 7919) % 9000), static_cast<LONG>((i * 104729) % 13000)};
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        XL_LinePath(sink.pdev(), static_cast<DWORD>(points.size()), points.data(), nullptr));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Five state setters whose values the printer already holds.
void BM_StateSettersCached(benchmark::State& state) {
  Sink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  DeviceRecord* p = sink.pdev();
  for (auto _ : state) {
    XL_SetRop(p, 0xCC);
    XL_SetFillMode(p, 1);
    XL_SetPenWidth(p, 4);
    XL_SetBrushRgb(p, 10, 20, 30);
    XL_SetLineSolid(p);
  }
  state.SetItemsProcessed(state.iterations() * 5);
}

// The same five setters with values that change every time.
void BM_StateSettersWritten(benchmark::State& state) {
  Sink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  DeviceRecord* p = sink.pdev();
  static const WORD kDash[] = {4, 4};
  BYTE n = 0;
  for (auto _ : state) {
    ++n;
    XL_SetRop(p, n);
    XL_SetFillMode(p, n & 1);
    XL_SetPenWidth(p, n);
    XL_SetBrushRgb(p, n, 20, 30);
    if (n & 1) {
      XL_SetLineSolid(p);
    } else {
      XL_SetLineDash(p, 2, kDash, 0);
    }
  }
  state.SetItemsProcessed(state.iterations() * 5);
}

// The encoder's typical write: a few bytes at a time through OUT_Write, the
// buffer emptied into the file every 2,048 bytes.
void BM_OutWriteSmall(benchmark::State& state) {
  Sink sink;
  if (!sink.ok()) {
    state.SkipWithError("no output file");
    return;
  }
  OutputChannel* channel = sink.pdev()->outputChannel;
  const BYTE field[4] = {0xC1, 0x10, 0x00, 0xF8};
  const DWORD length = static_cast<DWORD>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(OUT_Write(channel, length, field));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The peer of BM_OutWriteSmall: the same bytes appended to a 2,048-byte
// buffer with memcpy, emptied (not written anywhere) when full.
void BM_MemcpySmall(benchmark::State& state) {
  static BYTE buffer[OUT_BUFFER_SIZE];
  const BYTE field[4] = {0xC1, 0x10, 0x00, 0xF8};
  const DWORD length = static_cast<DWORD>(state.range(0));
  DWORD used = 0;
  for (auto _ : state) {
    if (length > OUT_BUFFER_SIZE - used) {
      used = 0;
    }
    std::memcpy(buffer + used, field, length);
    used += length;
    benchmark::DoNotOptimize(buffer);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_OutWriteSmall)->Arg(1)->Arg(4);
BENCHMARK(BM_MemcpySmall)->Arg(1)->Arg(4);
BENCHMARK(BM_LinePathRelative)->Arg(1000)->Arg(100000);
BENCHMARK(BM_LinePathAbsolute)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StateSettersCached);
BENCHMARK(BM_StateSettersWritten);

}  // namespace
