// Rewriting a 1 MB form for another resolution, as every page of a form
// overlay job (and every replayed page of a booklet) sends it: FORM_ProcessFile
// from a 600 dpi form to 300 dpi into a file through the output channel,
// beside a plain copy of the same file in 4,096-byte ReadFile / WriteFile
// blocks. Bytes per second; the figure is read as a ratio to the copy.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>
#include <vector>

#include "form/form_file.h"
#include "form_fixture.h"

namespace {

constexpr const WCHAR* kBenchForm = TEXT("C:\\Windows\\Temp\\bench_form.kfm");
constexpr const WCHAR* kBenchFormOut = TEXT("C:\\Windows\\Temp\\bench_form_out.bin");
constexpr size_t kBenchFormBytes = 1u << 20;

// A form of about 1 MB: page transforms, rectangles, comments and image
// rows of 600 bytes, the mix of a scanned letterhead with vector rules.
const form_test::Bytes& BenchForm() {
  static const form_test::Bytes bytes = [] {
    form_test::FormBytes form;
    form.Header().Facts(600, 600, 2);
    for (int i = 0; form.bytes.size() < kBenchFormBytes; ++i) {
      form.Origin(static_cast<SHORT>(i % 4000), static_cast<SHORT>(-(i % 3000))).Scale(1.0f, 1.0f);
      form.Box(10, 20, static_cast<WORD>(300 + i % 50), 400).Op(form_test::kOpPushGs);
      form.Comment("row " + std::to_string(i)).Data(600, static_cast<BYTE>(i)).Op(form_test::kOpPopGs);
    }
    return form.bytes;
  }();
  return bytes;
}

bool WriteBenchForm() {
  return form_test::WriteForm(kBenchForm, BenchForm());
}

void BM_FormRewrite(benchmark::State& state) {
  if (!WriteBenchForm()) {
    state.SkipWithError("no form file");
    return;
  }
  form_test::FormRecord record(kBenchFormOut);
  if (record.pdev->outputChannel == nullptr || record.pdev->outputChannel->file == INVALID_HANDLE_VALUE) {
    state.SkipWithError("no output file");
    return;
  }
  for (auto _ : state) {
    SetFilePointer(record.pdev->outputChannel->file, 0, nullptr, FILE_BEGIN);
    FormFacts facts{};
    benchmark::DoNotOptimize(FORM_ReadFacts(record.pdev.get(), kBenchForm, &facts, 300, 300));
    benchmark::DoNotOptimize(OUT_Flush(record.pdev->outputChannel));
    if (facts.size != BenchForm().size()) state.SkipWithError("the form was not read whole");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BenchForm().size()));
  record.Close();
  DeleteFileW(kBenchForm);
  DeleteFileW(kBenchFormOut);
}
BENCHMARK(BM_FormRewrite)->Unit(benchmark::kMillisecond);

void BM_FormPlainCopy(benchmark::State& state) {
  if (!WriteBenchForm()) {
    state.SkipWithError("no form file");
    return;
  }
  HANDLE out = CreateFileW(kBenchFormOut, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    state.SkipWithError("no output file");
    return;
  }
  std::vector<BYTE> block(4096);
  for (auto _ : state) {
    SetFilePointer(out, 0, nullptr, FILE_BEGIN);
    HANDLE in = CreateFileW(kBenchForm, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
    DWORD got = 0;
    while (ReadFile(in, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0) {
      DWORD written = 0;
      WriteFile(out, block.data(), got, &written, nullptr);
    }
    CloseHandle(in);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BenchForm().size()));
  CloseHandle(out);
  DeleteFileW(kBenchForm);
  DeleteFileW(kBenchFormOut);
}
BENCHMARK(BM_FormPlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace
