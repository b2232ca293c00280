// The colour layer on the rows of an A4 photograph at 600 dpi (4,960 pixels a
// row, 256 different rows): images through CLR_ConvertImage with a preset and
// a matrix (beside the two calls it makes), with a profile's grid (beside
// Little CMS's transform from the same profile) and with nothing to do
// (beside memcpy); the strict gray test over a gray row (beside memcpy of
// the row); and single text colours through CLR_ConvertObjectColors, whose
// three settings reads are its peer.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../../common/bench/bench_driver.h"
#include "../tests/icc_fixture_builder.h"
#include "../tests/page_bands.h"
#include "photo_rows.h"
#include "color/color_convert.h"
#include "color/color_detect.h"
#include "device_record.h"

namespace {

constexpr DWORD kBenchRowPixels = page_bands::kA4Width;
constexpr DWORD kBenchRows = 256;

const page_bands::Band& PhotoRows() {
  static const page_bands::Band band =
      page_bands::MakeBand(page_bands::kPhoto, page_bands::kRgb, kBenchRowPixels, kBenchRows, 2000);
  return band;
}

template <class Convert>
void RunPhotoRows(benchmark::State& state, Convert convert) {
  photo_rows::Run(state, PhotoRows(), kBenchRows, 1, convert);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A zero-filled colour object, as the document start makes it.
std::unique_ptr<ColorObject> BenchObject() {
  auto object = std::make_unique<ColorObject>();
  std::memset(object.get(), 0, sizeof(ColorObject));
  return object;
}

icc_fixture::Bytes BenchGridProfile() {
  using namespace icc_fixture;
  return ScannerProfile(Mft2(SrgbLikeLut(true, 17, 256, 4096, "Lab ")), "Lab ").Build();
}

void BM_ImagePresetAndMatrix(benchmark::State& state) {
  auto object = BenchObject();
  ICC_InitPresetConversion(&object->conversions[0], 6500, 22);
  object->preset = &object->conversions[0];
  ICM_BuildAdjustMatrix(&object->matrices[2], 20, 30, 10);
  object->imageMatrix = &object->matrices[2];
  object->imageFlags = CLR_IMAGE_FLAG_PRESET | CLR_IMAGE_FLAG_MATRIX;
  RunPhotoRows(state, [&](const BYTE* src, BYTE* dst) {
    CLR_ConvertImage(object.get(), src, dst, kBenchRowPixels, 1, nullptr, nullptr, 0, CLR_IMAGE_DIRECT, 24, 0);
  });
}

// The peer: the two steps called directly.
void BM_PresetThenMatrixCalls(benchmark::State& state) {
  auto object = BenchObject();
  ICC_InitPresetConversion(&object->conversions[0], 6500, 22);
  ICM_BuildAdjustMatrix(&object->matrices[2], 20, 30, 10);
  RunPhotoRows(state, [&](const BYTE* src, BYTE* dst) {
    ICC_ApplyConversion(&object->conversions[0], src, dst, kBenchRowPixels);
    ICM_ApplyAdjustMatrix(&object->matrices[2], dst, dst, kBenchRowPixels);
  });
}

void BM_ImageProfile(benchmark::State& state) {
  const icc_fixture::Bytes profile = BenchGridProfile();
  auto object = BenchObject();
  if (ICC_LoadProfileFromMemory(&object->conversions[1], profile.data(), static_cast<DWORD>(profile.size())) != 0) {
    state.SkipWithError("profile did not load");
    return;
  }
  object->secondProfile = &object->conversions[1];
  object->imageFlags = CLR_IMAGE_FLAG_SECOND_PROFILE;
  RunPhotoRows(state, [&](const BYTE* src, BYTE* dst) {
    CLR_ConvertImage(object.get(), src, dst, kBenchRowPixels, 1, nullptr, nullptr, 0, CLR_IMAGE_DIRECT, 24, 0);
  });
  ICC_ReleaseConversion(&object->conversions[1]);
}

// The peer: Little CMS from the same profile to its sRGB, blue-green-red bytes.
void BM_ProfileLittleCms(benchmark::State& state) {
  const icc_fixture::Bytes profile = BenchGridProfile();
  cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform =
      source == nullptr ? nullptr : cmsCreateTransform(source, TYPE_BGR_8, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
  if (transform == nullptr) {
    state.SkipWithError("Little CMS made no transform");
  } else {
    RunPhotoRows(state, [transform](const BYTE* src, BYTE* dst) { cmsDoTransform(transform, src, dst, kBenchRowPixels); });
    cmsDeleteTransform(transform);
  }
  cmsCloseProfile(srgb);
  if (source != nullptr) cmsCloseProfile(source);
}

void BM_ImageCopy(benchmark::State& state) {
  auto object = BenchObject();
  RunPhotoRows(state, [&](const BYTE* src, BYTE* dst) {
    CLR_ConvertImage(object.get(), src, dst, kBenchRowPixels, 1, nullptr, nullptr, 0, CLR_IMAGE_DIRECT, 24, 0);
  });
}

void BM_RowMemcpy(benchmark::State& state) {
  RunPhotoRows(state, [](const BYTE* src, BYTE* dst) { std::memcpy(dst, src, kBenchRowPixels * 3); });
}

// A gray row is read to its end.
void BM_TestRgbPixelsGray(benchmark::State& state) {
  const page_bands::Band gray =
      page_bands::MakeBand(page_bands::kPhoto, page_bands::kGray, kBenchRowPixels, kBenchRows, 2000);
  std::vector<BYTE> rows(static_cast<std::size_t>(kBenchRowPixels) * 3 * kBenchRows);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = gray.bytes[i / 3];
  DWORD y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CLR_TestRgbPixels(rows.data() + static_cast<std::size_t>(y) * kBenchRowPixels * 3, kBenchRowPixels, 1, 1));
    y = y + 1 == kBenchRows ? 0 : y + 1;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The settings of a colour job with true gray text, read from the real data
// manager, and a page open.
struct ObjectColorBench {
  HMODULE driver = nullptr;
  bool loaded = false;
  std::unique_ptr<DeviceRecord> pdev = std::make_unique<DeviceRecord>();
  std::unique_ptr<ColorObject> object = BenchObject();

  ObjectColorBench() {
    driver = BENCH_LoadDataManager(u"kestcolorbench.dll", &loaded);
    for (auto [id, value] : {std::pair<WORD, DWORD>{293, 2}, {270, 2}, {455, 1}}) {
      WORD type = 0;
      INT size = 0;
      ULONG_PTR current = 0;
      DMAC_GetValue(id, pdev->settings, nullptr, &type, &size, &current);
      DMAC_SetValue(id, pdev->settings, nullptr, type, size, &value);
    }
    pdev->jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE;
    pdev->jobState.pageColorMode = RJOB_PAGE_COLOR_COLOR;
    ICM_BuildAdjustMatrix(&object->matrices[0], 20, 30, 10);
    object->textMatrix = &object->matrices[0];
  }
  ~ObjectColorBench() {
    DMAC_UnloadDataManager();
    if (driver != nullptr) FreeLibrary(driver);
  }
};

void BM_ObjectColors(benchmark::State& state) {
  ObjectColorBench bench;
  if (!bench.loaded) {
    state.SkipWithError("the data manager did not load");
    return;
  }
  const BYTE colors[2][3] = {{0, 0, 200}, {90, 90, 90}};  // red: the matrix; gray: one gray byte
  BYTE out[3];
  INT cell = CLR_DETECT_UNTESTED;
  DWORD i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CLR_ConvertObjectColors(bench.object.get(), &cell, bench.pdev.get(),
                                                     bench.pdev->settings, colors[i & 1], out, 1, 1, CLR_KIND_TEXT, 1));
    ++i;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The peer: the three effective settings reads each colour makes.
void BM_ThreeSettingsReads(benchmark::State& state) {
  ObjectColorBench bench;
  if (!bench.loaded) {
    state.SkipWithError("the data manager did not load");
    return;
  }
  for (auto _ : state) {
    for (WORD id : {WORD(270), WORD(455), WORD(454)}) {
      WORD type = 0;
      INT size = 0;
      ULONG_PTR value = 0;
      benchmark::DoNotOptimize(DMAC_GetEffectiveValue(id, bench.pdev->settings, nullptr, &type, &size, &value));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(BM_ImagePresetAndMatrix);
BENCHMARK(BM_PresetThenMatrixCalls);
BENCHMARK(BM_ImageProfile);
BENCHMARK(BM_ProfileLittleCms);
BENCHMARK(BM_ImageCopy);
BENCHMARK(BM_RowMemcpy);
BENCHMARK(BM_TestRgbPixelsGray);
BENCHMARK(BM_ObjectColors);
BENCHMARK(BM_ThreeSettingsReads);

}  // namespace
