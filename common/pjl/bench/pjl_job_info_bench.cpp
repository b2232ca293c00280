// A 10,000-page job's information block: adding the pages with their values
// as the renderer does at every page start, then writing the block in
// 513-byte parts as the trailer does; beside it the peer: copying the
// finished block in parts of the same size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "pjl/pjl_job_info.h"

namespace {

constexpr DWORD kBenchPages = 10000;
constexpr INT kBenchPart = 513;

// Builds the job's record page by page; null when an allocation failed.
JobInfoRecord* BuildBenchJob() {
  JobInfoRecord* record = JOBINFO_Create(10, 10);
  if (record == nullptr) return nullptr;
  JOBINFO_SetPdl(record, 3, "3.0");
  JOBINFO_SetJobType(record, 0);
  JOBINFO_SetJobCopies(record, 1);
  JOBINFO_SetPageCopies(record, 1);
  JOBINFO_SetDuplexType(record, 1);
  for (DWORD i = 0; i < kBenchPages; ++i) {
    if (JOBINFO_AddPage(record) != 1) {
      JOBINFO_Free(record);
      return nullptr;
    }
    JOBINFO_SetPageSize(record, i % 3 == 0 ? "297.0X420.0" : "210.0X297.0");
    JOBINFO_SetPageMode(record, 1 + static_cast<INT>(i % 2));
    JOBINFO_SetPageColors(record, 4);
    JOBINFO_SetPageInTray(record, i % 4);
    JOBINFO_SetPageDuplex(record, 1);
  }
  JOBINFO_SetLogicalPages(record, kBenchPages);
  JOBINFO_SetEstimatedSheets(record, kBenchPages / 2);
  return record;
}

// Writes the whole block in parts into out (appended); false on a part that
// holds no line.
bool WriteBenchBlock(JobInfoRecord* record, std::string* out) {
  char part[kBenchPart];
  DWORD more = 1;
  WORD incomplete = 0;
  while (more != 0) {
    const INT cb = JOBINFO_WriteBlock(record, part, kBenchPart, &more, &incomplete);
    if (cb <= 0 && more != 0) return false;
    out->append(part, static_cast<size_t>(cb));
  }
  return true;
}

void BM_JobInfoAddAndWrite(benchmark::State& state) {
  std::string block;
  for (auto _ : state) {
    JobInfoRecord* record = BuildBenchJob();
    block.clear();
    const bool written = record != nullptr && WriteBenchBlock(record, &block);
    JOBINFO_Free(record);
    if (!written) {
      state.SkipWithError("the block could not be built");
      return;
    }
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * kBenchPages);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_JobInfoAddAndWrite)->Unit(benchmark::kMicrosecond);

// The peer: the finished block copied out in parts of the same size.
void BM_JobInfoCopyParts(benchmark::State& state) {
  JobInfoRecord* record = BuildBenchJob();
  std::string block;
  const bool written = record != nullptr && WriteBenchBlock(record, &block);
  JOBINFO_Free(record);
  if (!written) {
    state.SkipWithError("the block could not be built");
    return;
  }
  std::string copy;
  for (auto _ : state) {
    copy.clear();
    for (size_t at = 0; at < block.size(); at += kBenchPart) {
      char part[kBenchPart];
      const size_t cb = block.size() - at < static_cast<size_t>(kBenchPart) ? block.size() - at : kBenchPart;
      std::memcpy(part, block.data() + at, cb);
      benchmark::DoNotOptimize(part);
      copy.append(part, cb);
    }
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * kBenchPages);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_JobInfoCopyParts)->Unit(benchmark::kMicrosecond);

}  // namespace
