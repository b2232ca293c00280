// A reverse-order job's pages recorded into the page store and replayed from
// the last page to the first into a file, beside a plain file copy of the
// same page-store bytes: 500 small pages, and 20 pages of 20 MB images. The
// figures are pages per second and bytes per second; each is read as a
// ratio to the copy of the same run.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "device_record.h"
#include "job/page_replay.h"
#include "job/page_sequence.h"
#include "output/output_channel.h"
#include "output/page_recording.h"
#include "output/page_store.h"

namespace {

// The fixture deletes the replay output and the peer its two copy files, so neither benchmark uses
// the other's files.
constexpr const WCHAR* kReplayBenchOutput = TEXT("C:\\Windows\\Temp\\replay_bench_out.bin");
constexpr const WCHAR* kReplayBenchSource = TEXT("C:\\Windows\\Temp\\replay_bench_store.bin");
constexpr const WCHAR* kReplayBenchCopy = TEXT("C:\\Windows\\Temp\\replay_bench_copy.bin");
constexpr DWORD kReplayBenchWrite = 64 * 1024;

// A record in a begun reverse-order job on A4 at 600 dpi, with its channel
// recording into the page store and writing replays into a file.
struct ReplayBenchJob {
  // Held by pointer and destroyed after the destructor body, so the record is still valid when
  // RJOB_EndRecording gets it.
  std::unique_ptr<DeviceRecord> pdev = std::make_unique<DeviceRecord>();
  OutputChannel* channel = nullptr;
  bool ready = false;

  ReplayBenchJob(int pages, DWORD pageBytes) {
    // Whatever the lines below leave unset is zero, so a setting they don't mention is off or
    // empty.
    std::memset(pdev.get(), 0, sizeof(DeviceRecord));
    DeviceRecord& record = *pdev;
    record.signature = record.signatureTail = PDEV_SIGNATURE;
    // The document and the job are marked as begun but no page is, because Record opens each page
    // itself.
    record.jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN;
    JobSettings& job = record.jobSettings;
    job.reverseOrder = 1;
    job.pageStoreNeeded = 1;
    job.duplex = 1;
    job.nup = 1;
    job.copies = 1;
    job.colorMode = RJOB_PAGE_COLOR_MONO;
    LayoutRecord& layout = record.layout;
    layout.nup = 1;
    layout.columns = layout.rows = 1;
    layout.scale = 100;
    layout.xResolution = layout.yResolution = 600;
    layout.currentPaper.paperValue = 9;
    // Paper sizes are in tenths of a millimetre: A4 is 210 by 297 mm, hence 2100 by 2970. The
    // printable area is 10 mm smaller in each direction.
    layout.currentPaper.width = 2100;
    layout.currentPaper.height = 2970;
    layout.currentPaper.printableWidth = 2000;
    layout.currentPaper.printableHeight = 2870;
    layout.currentPaper.knownPaper = 1;
    // Copied only after the fields above are filled; earlier it would take over zeros.
    layout.pagePaper = layout.currentPaper;
    channel = OUT_CreateChannel(nullptr);
    record.outputChannel = channel;
    channel->mode = OUT_MODE_PRINTER;
    // The output file is opened only once all pages are recorded. If recording fails it isn't
    // opened, and ready stays false.
    ready = channel != nullptr && Record(pages, pageBytes) && OUT_OpenFile(channel, kReplayBenchOutput, nullptr, 1) == 0;
  }

  // Recording ends while the channel still exists, and the file is deleted last because Windows
  // refuses to delete a file held open without delete sharing.
  ~ReplayBenchJob() {
    RJOB_EndRecording(pdev.get());
    OUT_Close(channel);
    OUT_Destroy(channel);
    DeleteFileW(kReplayBenchOutput);
  }

  // The pages recorded as a reverse-order job records them.
  bool Record(int pages, DWORD pageBytes) {
    DeviceRecord* record = pdev.get();
    if (RJOB_BeginRecording(record, 0, RJOB_GROUP_MANY) != 0) return false;
    std::vector<BYTE> chunk(kReplayBenchWrite);
    // The cast keeps the low eight bits: i = 0 gives 5, and i = 20 gives 265, stored as 9.
    for (DWORD i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<BYTE>(i * 13 + 5);
    for (int page = 0; page < pages; ++page) {
      const WORD number = static_cast<WORD>(page);
      // Each page runs in the order begin, page info, data, end; the first failure abandons the
      // whole recording.
      if (RJOB_BeginRecordedPage(record, number, RJOB_PAGE_COLOR_MONO, RJOB_REC_SEQUENCING, 0, 0, 0) != 0 ||
          RJOB_PutSequencedPageInfo(record, number, 0) != 0)
        return false;
      for (DWORD done = 0; done < pageBytes;) {
        // A 2,048-byte page goes out in one short write, a 20 MiB page in 320 full ones.
        const DWORD part = pageBytes - done < kReplayBenchWrite ? pageBytes - done : kReplayBenchWrite;
        if (OUT_Write(channel, part, chunk.data()) != static_cast<INT>(part)) return false;
        done += part;
      }
      if (RJOB_EndRecordedPage(record, number) != 0) return false;
    }
    return true;
  }
};

void BM_ReverseOrderReplay(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const DWORD pageBytes = static_cast<DWORD>(state.range(1));
  // Recording happens in the constructor, outside the timed loop, so each iteration replays the
  // same stored pages.
  ReplayBenchJob job(pages, pageBytes);
  if (!job.ready) state.SkipWithError("no page store");
  for (auto _ : state) {
    if (!job.ready) break;
    // Rewinding makes each replay overwrite the last one instead of growing the file.
    SetFilePointer(job.channel->file, 0, nullptr, FILE_BEGIN);
    // The flush is timed too, so output still buffered in the channel counts towards the replay.
    if (RJOB_ReplayGroup(job.pdev.get()) != 0 || OUT_Flush(job.channel) != 0) {
      state.SkipWithError("replay failed");
      break;
    }
  }
  // The 64-bit cast comes first: at 419,430,400 bytes an iteration, a 32-bit product would
  // overflow at the eleventh.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pages * pageBytes);
  // kIsRate divides the count by the elapsed time: 5,000 pages in 2 seconds show as 2,500.
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * pages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReverseOrderReplay)->Args({500, 2048})->Args({20, 20 << 20})->Unit(benchmark::kMillisecond);

// The peer: the same bytes copied from one file to another with plain reads
// and writes.
void BM_PeerFileCopy(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const ULONGLONG total = static_cast<ULONGLONG>(pages) * static_cast<ULONGLONG>(state.range(1));
  std::vector<BYTE> buffer(kReplayBenchWrite, 0x5A);
  // Opened for reading and writing, since the same handle first fills the file and then serves the
  // timed reads.
  HANDLE source = CreateFileW(kReplayBenchSource, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE target = CreateFileW(kReplayBenchCopy, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  bool ready = source != INVALID_HANDLE_VALUE && target != INVALID_HANDLE_VALUE;
  for (ULONGLONG done = 0; ready && done < total; done += kReplayBenchWrite) {
    DWORD written = 0;
    ready = WriteFile(source, buffer.data(), kReplayBenchWrite, &written, nullptr) && written == kReplayBenchWrite;
  }
  if (!ready) state.SkipWithError("no source file");
  for (auto _ : state) {
    if (!ready) break;
    // Filling leaves the source pointer at the end, as does each pass; without this the first read
    // would return nothing.
    SetFilePointer(source, 0, nullptr, FILE_BEGIN);
    SetFilePointer(target, 0, nullptr, FILE_BEGIN);
    DWORD got = 0;
    // At end of file ReadFile succeeds with zero bytes, so the count has to end the loop.
    while (ReadFile(source, buffer.data(), kReplayBenchWrite, &got, nullptr) && got > 0) {
      DWORD written = 0;
      WriteFile(target, buffer.data(), got, &written, nullptr);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * pages, benchmark::Counter::kIsRate);
  // Either file may have failed to open alone, so each handle is checked separately.
  if (source != INVALID_HANDLE_VALUE) CloseHandle(source);
  if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
  DeleteFileW(kReplayBenchSource);
  DeleteFileW(kReplayBenchCopy);
}
// The argument pairs must match those of BM_ReverseOrderReplay, or the ratios compare different
// amounts of data.
BENCHMARK(BM_PeerFileCopy)->Args({500, 2048})->Args({20, 20 << 20})->Unit(benchmark::kMillisecond);

}  // namespace
