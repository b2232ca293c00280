// The job-information collection of the renderer.
#include "job/job_info.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "device_record.h"
#include "job/booklet_side_count.h"
#include "pjl/pjl_job_info.h"

namespace {

constexpr DWORD kInfoPageCapacity = 10;
constexpr DWORD kInfoPageGrowth = 10;
// Callers allocate by RJOB_GetJobInfoBufferSize, and RJOB_WriteJobInfoPart passes this same size
// on without knowing the real room, so both must keep using one value.
constexpr INT kInfoBufferSize = 513;
constexpr WORD kInfoSetFaxCoverOnly = 381;

// Values of the block's lines.
constexpr INT kInfoPdlPclXl = 3;
constexpr INT kInfoModeColor = 1;
constexpr INT kInfoModeMono = 2;
constexpr INT kInfoModeEmpty = 3;
constexpr INT kInfoDuplexSimplex = 0;
constexpr INT kInfoDuplexLong = 1;
constexpr INT kInfoDuplexTumble = 2;
constexpr DWORD kInfoBindingShort = 1;
constexpr DWORD kInfoBindingLong = 2;
constexpr DWORD kInfoTrayOther = 0x8000;

// The INTRAY value of each media source.
struct InfoTrayRow {
  WORD source;
  DWORD tray;
};
constexpr InfoTrayRow kInfoTrays[] = {
    {7, 0},   {1, 1},   {272, 1}, {3, 2},   {271, 2}, {2, 3},     {261, 3},
    {257, 4}, {262, 4}, {4, 5},   {260, 5}, {265, 201}, {266, 202}, {267, 203},
};

// Sources may share a value, as 1 and 272 both give 1; a source not in the table, such as 5, gives
// 0x8000.
DWORD InfoTrayOf(WORD source) {
  for (const InfoTrayRow& row : kInfoTrays) {
    if (row.source == source) return row.tray;
  }
  return kInfoTrayOther;
}

// A booklet counts as tumble whatever the layout's binding says, which is why it is tested first.
INT InfoDuplexOf(const DeviceRecord* pdev) {
  if (pdev->jobSettings.booklet != 0 || pdev->layout.binding == kInfoBindingShort) return kInfoDuplexTumble;
  return pdev->layout.binding == kInfoBindingLong ? kInfoDuplexLong : kInfoDuplexSimplex;
}

// Sheets of one copy of a booklet of `pages` recorded pages: each run (the
// whole job, or each signature) takes its sides two to a sheet.
DWORD InfoBookletSheets(const JobSettings& job, INT pages) {
  if (pages <= 0) return 0;
  const BOOL cover = job.singleSidedCover != 0 ? TRUE : FALSE;
  // Each run is rounded up to whole sheets by itself, so 5 sides take 3 sheets, and the
  // single-sided cover applies only to the run that begins at page 0.
  const auto runSheets = [&](INT first, INT last) {
    return static_cast<DWORD>((BOOK_SideCount(first, last, first == 0 ? cover : FALSE) + 1) / 2);
  };
  // A signature size below 1 is counted as one run; in the fixed-size loop below it would give a
  // step that never reaches `pages`.
  if (job.bookletSplit == 0 || job.sheetsPerSignature < 1) return runSheets(0, pages - 1);
  DWORD sheets = 0;
  if (job.bookletSplit == 1) {
    // The first call, with no array, gives the number of signatures to make room for, and the
    // second fills them in. If either fails, the job is counted as one run.
    const INT count = BOOK_SplitSignatures(pages, FALSE, job.sheetsPerSignature, nullptr);
    if (count <= 0) return runSheets(0, pages - 1);
    std::vector<BookSignature> runs(static_cast<size_t>(count));
    if (BOOK_SplitSignatures(pages, FALSE, job.sheetsPerSignature, runs.data()) != 0) return runSheets(0, pages - 1);
    for (const BookSignature& run : runs) sheets += runSheets(run.firstPage, run.lastPage);
    return sheets;
  }
  // Signatures of a fixed number of sheets, collected as the job goes.
  const INT perRun = 4 * job.sheetsPerSignature;
  // Four pages go to a sheet, so 20 pages at 2 sheets a signature give the runs 0-7, 8-15 and
  // 16-19; the minimum keeps the last run within the recorded pages.
  for (INT first = 0; first < pages; first += perRun) sheets += runSheets(first, std::min(first + perRun, pages) - 1);
  return sheets;
}

}  // namespace

INT RJOB_ResetJobInfo(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  // An existing record is kept, so a repeated call does not leak it.
  if (pdev->jobInfo == nullptr) pdev->jobInfo = JOBINFO_Create(kInfoPageCapacity, kInfoPageGrowth);
  if (pdev->jobInfo == nullptr) return -1;
  JOBINFO_SetLineEnd(pdev->jobInfo, 0);
  return 0;
}

void RJOB_FreeJobInfo(DeviceRecord* pdev) {
  if (pdev == nullptr) return;
  JOBINFO_Free(pdev->jobInfo);
  pdev->jobInfo = nullptr;
}

INT RJOB_GetJobInfoBufferSize() {
  return kInfoBufferSize;
}

INT RJOB_WriteJobInfoPart(DeviceRecord* pdev, char* buffer, DWORD* more) {
  if (pdev == nullptr || pdev->jobInfo == nullptr || buffer == nullptr || more == nullptr) return -1;
  return JOBINFO_WriteBlock(pdev->jobInfo, buffer, kInfoBufferSize, more, nullptr);
}

INT RJOB_AddPageInfo(DeviceRecord* pdev, INT custom) {
  if (pdev == nullptr || pdev->jobInfo == nullptr) return -1;
  JobInfoRecord* record = pdev->jobInfo;
  const JobSettings& job = pdev->jobSettings;
  const RenderJobState& state = pdev->jobState;
  // A form job records only its first page; later ones succeed without adding anything.
  if (job.formJob != 0 && record->pPages != nullptr && record->pPages->cUsed > 0) return 0;
  if (!JOBINFO_AddPage(record)) return -1;
  INT shorter = pdev->layout.currentPaper.width;
  INT longer = pdev->layout.currentPaper.height;
  // The shorter side goes first, so both orientations give the same text: 2970 by 2100 tenths of a
  // millimetre becomes 210.0X297.0, with a leading * when `custom` is set.
  if (shorter > longer) {
    const INT t = shorter;
    shorter = longer;
    longer = t;
  }
  char size[24];
  std::snprintf(size, sizeof size, "%s%d.%dX%d.%d", custom != 0 ? "*" : "", shorter / 10, shorter % 10, longer / 10,
                longer % 10);
  JOBINFO_SetPageSize(record, size);
  INT mode = 0;
  // An empty page is reported as empty even when the job fixes a colour mode. Otherwise the job's
  // mode outranks the page's own, and a nonzero job mode other than 1 or 2 gives 0.
  if (state.pageKind == 0) {
    mode = kInfoModeEmpty;
  } else if (job.colorMode != 0) {
    mode = job.colorMode == 2 ? kInfoModeColor : (job.colorMode == 1 ? kInfoModeMono : 0);
  } else if (state.pageKind == 1) {
    mode = kInfoModeMono;
  } else {
    mode = state.pageColorMode == RJOB_PAGE_COLOR_COLOR ? kInfoModeColor : kInfoModeMono;
  }
  JOBINFO_SetPageMode(record, mode);
  JOBINFO_SetPageColors(record, job.colorCountRequested != 0 && mode == kInfoModeColor ? state.colorCount : 0);
  JOBINFO_SetPageInTray(record, InfoTrayOf(state.pageMediaSource));
  JOBINFO_SetPageDuplex(record, InfoDuplexOf(pdev));
  return 0;
}

// Takes its totals from the running page and sheet counters, so it has to run after the last page
// is counted and before the block is written out.
void RJOB_CompleteJobInfo(DeviceRecord* pdev) {
  if (pdev == nullptr || pdev->jobInfo == nullptr) return;
  JobInfoRecord* record = pdev->jobInfo;
  const JobSettings& job = pdev->jobSettings;
  const RenderJobState& state = pdev->jobState;
  char version[16];
  std::snprintf(version, sizeof version, "%u.%u.%u", static_cast<unsigned>((job.pclXlVersion >> 16) & 0xFF),
                static_cast<unsigned>((job.pclXlVersion >> 8) & 0xFF), static_cast<unsigned>(job.pclXlVersion & 0xFF));
  JOBINFO_SetPdl(record, kInfoPdlPclXl, version);
  const bool coverOnlyFax = PDEV_GetSettingShort(pdev, kInfoSetFaxCoverOnly) == 1;
  INT jobType = 0;
  // A form job outranks the fax test. With setting 381 at 1, a fax device alone does not make the
  // job type 1, but job type 4 still does.
  if (job.formJob != 0) {
    jobType = 3;
  } else if ((pdev->faxDevice != 0 && !coverOnlyFax) || job.jobType == 4) {
    jobType = 1;
  }
  JOBINFO_SetJobType(record, jobType);
  INT stored = 0;
  switch (job.jobType) {
    case 1: stored = 1; break;
    case 2: stored = 2; break;
    case 3: stored = 5; break;
    default: stored = 0; break;
  }
  // A fax the user timed for later (setting 1800) is held as a delayed job.
  if (pdev->faxDevice != 0 && pdev->faxOptions.timedSend != 0) stored = 3;
  JOBINFO_SetStoredJobType(record, stored);
  INT jobCopies = 1;
  INT pageCopies = 1;
  // When the driver collates, both counts stay 1. Otherwise the copies go to just one of them: 3
  // collated copies give 3 job copies and 1 page copy, 3 uncollated ones the reverse. Job type 2
  // is treated as collated.
  if (job.collateByDriver == 0) {
    if (job.collate != 0 || job.jobType == 2) {
      jobCopies = job.copies;
    } else {
      pageCopies = job.copies;
    }
  }
  JOBINFO_SetJobCopies(record, jobCopies);
  JOBINFO_SetPageCopies(record, pageCopies);
  JOBINFO_SetDuplexType(record, InfoDuplexOf(pdev));
  JOBINFO_SetNup(record, pdev->layout.nup);
  JOBINFO_SetPoster(record, job.poster != 0 ? job.posterColumns * job.posterRows : 1);
  if (job.booklet == 0) {
    JOBINFO_SetBooklet(record, 0, 1);
  } else if (job.bookletSplit == 0) {
    JOBINFO_SetBooklet(record, 1, 1);
  } else {
    JOBINFO_SetBooklet(record, job.bookletSplit == 1 ? 2 : 3, job.sheetsPerSignature);
  }
  JOBINFO_SetPageOrder(record, job.reverseOrder != 0 ? 1 : 0);
  JOBINFO_SetSlipSheet(record, job.setting1313Mode == 1 || job.setting1313Mode == 2 ? job.setting1313Mode : 0);
  JOBINFO_SetTonerSave(record, job.setting1320 != 0 ? 1 : 0);
  JOBINFO_SetLogicalPages(record, state.logicalPageCount);
  // Imposed jobs are counted as the sheets their sides land on: a booklet
  // folds its sides two to a sheet, a poster spreads each page over its tiles.
  // Covers and inserts are sheets the printer feeds too, in every copy.
  const DWORD copies = static_cast<DWORD>(job.copies > 0 ? job.copies : 1);
  DWORD sheets = state.sheetCount;
  // Booklet is tested before poster, so a job with both set is counted as a booklet. For a poster,
  // 4 sheets on 2 by 3 tiles become 24.
  if (job.booklet != 0) {
    // Inserts recorded into a booklet are imposed as pages of it.
    sheets = InfoBookletSheets(job, state.physicalPageCount + state.storedBlankPages) * copies;
  } else if (job.poster != 0 && job.posterColumns > 0 && job.posterRows > 0) {
    sheets = sheets * static_cast<DWORD>(job.posterColumns * job.posterRows);
  }
  // Blank sheets are added after the poster multiplication, so tiles do not multiply them: 24
  // poster sheets and 1 blank sheet in 2 copies make 26.
  JOBINFO_SetEstimatedSheets(record, sheets + state.blankSheets * copies);
}
