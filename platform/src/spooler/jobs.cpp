// Raw jobs: StartDocPrinterW, StartPagePrinter, WritePrinter, EndPagePrinter,
// EndDocPrinter, AbortPrinter, and the job calls GetJobW, SetJobW and
// EnumJobsW. Every WritePrinter piece goes to the job's spool file as written.
#include <cstddef>
#include <cstring>

#include "../failure_injection.h"
#include "info_packer.h"
#include "local_port.h"
#include "monitor_side.h"
#include "spooler_world.h"

namespace platform::spooler {
namespace {

// The caller holds w.lock. A job marked removed counts as absent here even while its record is
// still in w.jobs, where SpoolerJobs goes on reporting it. The shared pointer returned keeps the
// record alive for its holder.
std::shared_ptr<Job> FindJob(World& w, DWORD id) {
  for (auto& j : w.jobs) {
    if (j->id == id && !j->removed) return j;
  }
  return nullptr;
}

// The job a handle runs, or null with the last error set.
std::shared_ptr<Job> RunningJob(World& w, const PrinterHandle& handle) {
  // A jobId of 0 in the handle means it has no document running, so no lookup is made for it.
  std::shared_ptr<Job> job = handle.jobId != 0 ? FindJob(w, handle.jobId) : nullptr;
  if (!job) SetLastError(ERROR_SPL_NO_STARTDOC);
  return job;
}

void SettleDeleted(Job& job) {
  SettleDeletedJob(job);
}

// Keeps the order of w.jobs, to which StartDocPrinterW appends, so index + 1 in the result is the
// job's Position. Removed jobs are left out, and the positions of those behind them move up. The
// caller holds w.lock.
std::vector<std::shared_ptr<Job>> QueueOf(World& w, const Text& printer) {
  std::vector<std::shared_ptr<Job>> queue;
  for (auto& j : w.jobs) {
    if (!j->removed && SameName(j->printer, printer)) queue.push_back(j);
  }
  return queue;
}

// SYSTEMTIME is eight WORDs, but InfoRecord writes 32-bit fields, so the words go in pairs, the
// earlier one in the low half to land first in little-endian memory. For May 2024 the first pair
// is 2024 | (5 << 16) = 0x000507E8 at offset + 0; the second, weekday and day, goes to offset + 4.
void PutSystemTime(InfoRecord& r, std::size_t offset, const SYSTEMTIME& st) {
  const WORD parts[8] = {st.wYear, st.wMonth,  st.wDayOfWeek, st.wDay,
                         st.wHour, st.wMinute, st.wSecond,    st.wMilliseconds};
  for (int i = 0; i < 8; i += 2) {
    r.Dword(offset + i * sizeof(WORD),
            static_cast<DWORD>(parts[i]) | (static_cast<DWORD>(parts[i + 1]) << 16));
  }
}

// Adds one JOB_INFO record for the job to `out`; the packer later lays out the texts it points to.
// `position` is 1-based and comes from the caller, since a job does not know its own place in the
// queue. The caller holds the world's lock.
bool DescribeJob(const World& w, const SpoolerPrinter& p, const Job& j, DWORD position, DWORD level,
                 InfoPacker& out) {
  // With no status text, pStatus becomes a null pointer rather than a pointer to an empty string.
  const bool hasStatusText = !j.statusText.empty();
  if (level == 1) {
    InfoRecord r(sizeof(JOB_INFO_1W));
    r.Dword(offsetof(JOB_INFO_1W, JobId), j.id)
        .Text(offsetof(JOB_INFO_1W, pPrinterName), p.name)
        .Text(offsetof(JOB_INFO_1W, pMachineName), w.machineName)
        .Text(offsetof(JOB_INFO_1W, pUserName), w.userName)
        .Text(offsetof(JOB_INFO_1W, pDocument), j.document)
        .Text(offsetof(JOB_INFO_1W, pDatatype), j.datatype)
        .Text(offsetof(JOB_INFO_1W, pStatus), j.statusText, hasStatusText)
        .Dword(offsetof(JOB_INFO_1W, Status), j.status)
        .Dword(offsetof(JOB_INFO_1W, Priority), j.priority)
        .Dword(offsetof(JOB_INFO_1W, Position), position)
        .Dword(offsetof(JOB_INFO_1W, TotalPages), j.pages);
    PutSystemTime(r, offsetof(JOB_INFO_1W, Submitted), j.submitted);
    out.Add(std::move(r));
    return true;
  }
  if (level == 2) {
    InfoRecord r(sizeof(JOB_INFO_2W));
    r.Dword(offsetof(JOB_INFO_2W, JobId), j.id)
        .Text(offsetof(JOB_INFO_2W, pPrinterName), p.name)
        .Text(offsetof(JOB_INFO_2W, pMachineName), w.machineName)
        .Text(offsetof(JOB_INFO_2W, pUserName), w.userName)
        .Text(offsetof(JOB_INFO_2W, pDocument), j.document)
        .Text(offsetof(JOB_INFO_2W, pNotifyName), w.userName)
        .Text(offsetof(JOB_INFO_2W, pDatatype), j.datatype)
        .Text(offsetof(JOB_INFO_2W, pPrintProcessor), TEXT("winprint"))
        .Text(offsetof(JOB_INFO_2W, pParameters), Text())
        .Text(offsetof(JOB_INFO_2W, pDriverName), p.driver)
        .Text(offsetof(JOB_INFO_2W, pStatus), j.statusText, hasStatusText)
        .Dword(offsetof(JOB_INFO_2W, Status), j.status)
        .Dword(offsetof(JOB_INFO_2W, Priority), j.priority)
        .Dword(offsetof(JOB_INFO_2W, Position), position)
        .Dword(offsetof(JOB_INFO_2W, TotalPages), j.pages)
        .Dword(offsetof(JOB_INFO_2W, Size), static_cast<DWORD>(j.size));
    PutSystemTime(r, offsetof(JOB_INFO_2W, Submitted), j.submitted);
    out.Add(std::move(r));
    return true;
  }
  // Any other level adds nothing to the packer.
  return false;
}

// Ends the document a handle runs: whole, or aborted and deleted. `toFile`
// (written) says whether the job's bytes belong to a file rather than to the
// printer's port.
BOOL FinishDocument(HANDLE hPrinter, bool abort, bool& toFile) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return FALSE;
  World& w = TheWorld();
  // The lock stays held through the file write below, so no other spooler call sees the job half
  // finished. It is released on return, before EndJob calls the monitors.
  std::lock_guard<std::mutex> guard(w.lock);
  auto job = RunningJob(w, *handle);
  if (!job) return FALSE;
  // This must come before SettleDeleted, which leaves a job alone until it has ended.
  job->ended = true;
  job->status &= ~static_cast<DWORD>(JOB_STATUS_SPOOLING);
  if (abort) {
    job->aborted = true;
    job->status |= JOB_STATUS_DELETING;
  }
  // An aborted job leaves the queue here. So does one that SetJobW marked for deletion while the
  // application was still writing it.
  SettleDeleted(*job);
  // The handle is released from the job before the file is written, so it can start another
  // document even when that write fails.
  handle->jobId = 0;
  handle->pageOpen = false;
  // A finished job on a file port goes to its file, and to nowhere else.
  const Text file = FilePortTarget(w, *job);
  toFile = !file.empty();
  if (!abort && toFile) {
    if (!WriteJobToFile(PiecesOf(*job), file)) {
      // The job stays in the queue, marked in error and with its spool file kept; the release
      // below is reached only after a successful write.
      job->status |= JOB_STATUS_ERROR;
      return FALSE;
    }
    ReleaseSpoolFile(*job);
  }
  return TRUE;
}

// Common end of EndDocPrinter, AbortPrinter and EndDocumentOnClose: closes the document under the
// lock, then hands the job to the port monitors without it. OnJobEnded takes the same
// non-recursive mutex, so calling it from inside FinishDocument would deadlock.
BOOL EndJob(HANDLE hPrinter, bool abort) {
  DWORD jobId = 0;
  // The id is read first because FinishDocument sets it to 0 in the handle. After an abort the id
  // no longer finds a job, as it has been removed, and OnJobEnded returns at once.
  if (auto handle = HandleOf(hPrinter)) jobId = handle->jobId;
  bool toFile = false;
  if (!FinishDocument(hPrinter, abort, toFile)) return FALSE;
  // Installed monitors take the ended job to its port, unless the job was
  // printed to a file: then the port never sees it.
  if (!toFile) monitors::OnJobEnded(jobId);
  return TRUE;
}

}  // namespace

// Ends the document normally, as EndDocPrinter does but without its injected failure. With no
// document running it returns FALSE and sets ERROR_SPL_NO_STARTDOC.
BOOL EndDocumentOnClose(HANDLE hPrinter) {
  return EndJob(hPrinter, false);
}

// The caller holds the world's lock. It is called wherever one of the three conditions may just
// have come true: at the end of the document, on a delete command, and when the port thread
// finishes with the job. Whichever comes last removes it; the other calls change nothing.
void SettleDeletedJob(Job& job) {
  // A job leaves the queue once it is deleted and nothing writes or despools
  // it any more.
  if ((job.status & JOB_STATUS_DELETING) && job.ended && !job.despooling) {
    // Only the deletion bit is exchanged; the others stay, so DELETING | ERROR becomes DELETED |
    // ERROR.
    job.status = (job.status & ~static_cast<DWORD>(JOB_STATUS_DELETING)) | JOB_STATUS_DELETED;
    job.removed = true;
    ReleaseSpoolFile(job);
  }
}

// Takes a snapshot under the caller's lock: a share in the spool file and a copy of the piece
// sizes. A reader can then work without the lock, and a later ReleaseSpoolFile does not pull the
// file away from it.
SpooledPieces PiecesOf(const Job& job) {
  return SpooledPieces{job.spool, job.pieceSizes};
}

// Drops the job's share of the file and its piece list together, so a job without a file also
// lists no pieces. job.size is left alone and still reports the job's length.
void ReleaseSpoolFile(Job& job) {
  job.spool.reset();
  job.pieceSizes.clear();
  job.pieceSizes.shrink_to_fit();
}

}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" {

// Returns the new job's id, or 0 on failure. The checks run before anything is created, so a
// refused call leaves queue and handle as they were.
DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return 0;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return 0;
  }
  if (pDocInfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (platform::ShouldFail("StartDocPrinterW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  DOC_INFO_1W info;
  // The caller passes a plain byte pointer, so the structure is copied out rather than read in
  // place, which would depend on its alignment.
  std::memcpy(&info, pDocInfo, sizeof(info));
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  const SpoolerPrinter* p = PrinterOf(w, *handle);
  if (p == nullptr) return 0;
  // A handle runs one document at a time; the current one must end before the next starts.
  if (handle->jobId != 0) {
    SetLastError(ERROR_INVALID_PRINTER_STATE);
    return 0;
  }
  // Without a data type the job takes the printer's, which is raw.
  Text datatype = info.pDatatype != nullptr ? Text(info.pDatatype) : Text(TEXT("RAW"));
  if (!SameName(datatype, TEXT("RAW")) && !SameName(datatype, TEXT("TEXT")) &&
      !SameName(datatype, TEXT("NT EMF 1.008"))) {
    SetLastError(ERROR_INVALID_DATATYPE);
    return 0;
  }
  auto job = std::make_shared<Job>();
  job->id = w.nextJobId++;
  // The spool file is created before the job joins the queue, so a failure here leaves no job
  // behind; only its id is used up.
  job->spool = SpoolFile::Create(job->id);
  if (!job->spool) return 0;
  job->printer = p->name;
  job->document = TextOf(info.pDocName);
  job->outputFile = TextOf(info.pOutputFile);
  job->datatype = std::move(datatype);
  job->status = JOB_STATUS_SPOOLING;
  job->submitted = SpoolerTimeNow();
  // From here the job is visible to the queue calls, already with its status, names and submission
  // time.
  w.jobs.push_back(job);
  handle->jobId = job->id;
  handle->pageOpen = false;
  return job->id;
}

BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return FALSE;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  auto job = RunningJob(w, *handle);
  if (!job) return FALSE;
  // A job deleted while still being written stays in the list until its document ends. Until then
  // new pages and writes are refused as cancelled.
  if (job->status & JOB_STATUS_DELETING) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
  handle->pageOpen = true;
  // Pages are counted when they start, and this count is what GetJobW and EnumJobsW report as
  // TotalPages.
  ++job->pages;
  return TRUE;
}

// Appends one piece to the running job's spool file. An open page is not required, so data between
// pages is taken as well. On success *pcWritten may be less than cbBuf when a short write was
// requested through ShortenNthWrite.
BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return FALSE;
  if (pcWritten == nullptr || (pBuf == nullptr && cbBuf > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcWritten = 0;
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  auto job = RunningJob(w, *handle);
  if (!job) return FALSE;
  if (job->status & JOB_STATUS_DELETING) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
  if (platform::ShouldFail("WritePrinter")) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  DWORD accepted = cbBuf;
  // The countdown includes this write. Set to 3, it lets two writes through whole and cuts the
  // third to at most shortWriteBytes, then rests at 0, which turns it off. Writes refused above do
  // not count.
  if (w.shortWriteCountdown > 0 && --w.shortWriteCountdown == 0) {
    accepted = w.shortWriteBytes < cbBuf ? w.shortWriteBytes : cbBuf;
  }
  // A piece the spool file cannot take is refused whole; what the file held
  // before stays as it was.
  if (!job->spool || !job->spool->Append(static_cast<const BYTE*>(pBuf), accepted)) {
    if (!job->spool) SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
  // Sizes are recorded only after the append succeeds, so their running sum gives each piece's
  // offset in the spool file; ReadPieces depends on this.
  job->pieceSizes.push_back(accepted);
  job->size += accepted;
  *pcWritten = accepted;
  return TRUE;
}

BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return FALSE;
  if (platform::ShouldFail("EndPagePrinter")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  if (!RunningJob(w, *handle)) return FALSE;
  handle->pageOpen = false;
  return TRUE;
}

BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
  // A failed end leaves the job running; closing the handle ends it.
  if (HandleOf(hPrinter) && platform::ShouldFail("EndDocPrinter")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return EndJob(hPrinter, false);
}

BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  return EndJob(hPrinter, true);
}

// Finds the job by walking the printer's queue rather than by id alone: this gives its position
// and rejects the id of a job on another printer.
BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto handle = QueryHandle(hPrinter, pcbNeeded, Level == 1 || Level == 2);
  if (!handle) return FALSE;
  if (platform::ShouldFail("GetJobW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  const SpoolerPrinter* p = PrinterOf(w, *handle);
  if (p == nullptr) return FALSE;
  const auto queue = QueueOf(w, p->name);
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (queue[i]->id != JobId) continue;
    InfoPacker packer;
    DescribeJob(w, *p, *queue[i], static_cast<DWORD>(i + 1), Level, packer);
    return packer.Deliver(pJob, cbBuf, pcbNeeded);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Applies the fields of a level 1 or 2 record first, then the command. Level 0 carries no record,
// and pJob is then ignored.
BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return FALSE;
  if (Level > 2 || (Level != 0 && pJob == nullptr)) {
    // The level is judged first: level 5 with a null pJob gives ERROR_INVALID_LEVEL.
    SetLastError(Level > 2 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  World& w = TheWorld();
  // A unique_lock, because the restart command has to release it before calling the monitors.
  std::unique_lock<std::mutex> guard(w.lock);
  const SpoolerPrinter* p = PrinterOf(w, *handle);
  if (p == nullptr) return FALSE;
  // Recorded before the job is looked up, so SetJobCalls also lists calls with an unknown job id.
  w.setJobCalls.push_back(platform::testing::SetJobCall{p->name, JobId, Level, Command});
  auto job = FindJob(w, JobId);
  if (!job || !SameName(job->printer, p->name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Level == 1 || Level == 2) {
    // The caller's record may change the document name, priority and status text.
    LPWSTR document = nullptr;
    LPWSTR statusText = nullptr;
    DWORD priority = 0;
    if (Level == 1) {
      JOB_INFO_1W info;
      std::memcpy(&info, pJob, sizeof(info));
      document = info.pDocument;
      statusText = info.pStatus;
      priority = info.Priority;
    } else {
      JOB_INFO_2W info;
      std::memcpy(&info, pJob, sizeof(info));
      document = info.pDocument;
      statusText = info.pStatus;
      priority = info.Priority;
    }
    // Null pointers and a priority of 0 mean "leave as is", while an empty string does replace the
    // old text.
    if (document != nullptr) job->document = document;
    if (statusText != nullptr) job->statusText = statusText;
    if (priority != 0) job->priority = priority;
  }
  switch (Command) {
    case 0:
      break;
    case JOB_CONTROL_PAUSE:
      job->status |= JOB_STATUS_PAUSED;
      break;
    case JOB_CONTROL_RESUME:
      job->status &= ~static_cast<DWORD>(JOB_STATUS_PAUSED);
      break;
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      job->status |= JOB_STATUS_DELETING;
      // An idle, ended job goes at once. One still being written goes when its document ends, and
      // one on its way to a port when the despooling thread notices the mark and stops.
      SettleDeleted(*job);
      break;
    case JOB_CONTROL_RESTART:
      job->status |= JOB_STATUS_RESTART;
      // An ended job that its port let down still has its spool file: it goes
      // to the port again, from its first byte, without the old failure.
      if (job->ended && !job->aborted && !job->despooling && job->spool &&
          (job->status & (JOB_STATUS_ERROR | JOB_STATUS_PRINTED | JOB_STATUS_DELETING)) == JOB_STATUS_ERROR) {
        job->status &= ~static_cast<DWORD>(JOB_STATUS_ERROR | JOB_STATUS_RESTART);
        job->statusText.clear();
        // OnJobEnded locks the world itself, so the lock is given up first; the job must not be
        // touched after this without taking it again.
        guard.unlock();
        monitors::OnJobEnded(JobId);
      }
      break;
    case JOB_CONTROL_SENT_TO_PRINTER:
      job->status |= JOB_STATUS_PRINTING;
      break;
    case JOB_CONTROL_LAST_PAGE_EJECTED:
      ++job->lastPageEjected;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  return TRUE;
}

BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded, LPDWORD pcReturned) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return FALSE;
  if (!EnumOutputsValid(pcbNeeded, pcReturned) || !LevelKnown(Level == 1 || Level == 2)) return FALSE;
  if (platform::ShouldFail("EnumJobsW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  const SpoolerPrinter* p = PrinterOf(w, *handle);
  if (p == nullptr) return FALSE;
  const auto queue = QueueOf(w, p->name);
  InfoPacker packer;
  // FirstJob is a 0-based index, Position is 1-based: with five jobs, FirstJob 2 and NoJobs 2
  // return positions 3 and 4. A FirstJob past the end leaves the packer empty.
  for (std::size_t i = FirstJob; i < queue.size() && packer.Count() < NoJobs; ++i) {
    DescribeJob(w, *p, *queue[i], static_cast<DWORD>(i + 1), Level, packer);
  }
  return DeliverList(packer, pJob, cbBuf, pcbNeeded, pcReturned);
}

}  // extern "C"

namespace platform::testing {

namespace {

// Reads every piece of a job back from its spool file.
std::vector<std::vector<BYTE>> ReadPieces(const spooler::SpooledPieces& spooled) {
  std::vector<std::vector<BYTE>> pieces;
  pieces.reserve(spooled.sizes.size());
  std::uint64_t offset = 0;
  for (DWORD size : spooled.sizes) {
    std::vector<BYTE> piece(size);
    // Empty pieces are kept without a read: sizes 5, 0, 3 are taken at offsets 0, 5, 5. The first
    // failed read ends the list, so fewer pieces than sizes may come back.
    if (size > 0 && !spooled.file->Read(offset, piece.data(), size)) break;
    offset += size;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace

std::vector<BYTE> SpoolerJob::Bytes() const {
  std::vector<BYTE> all;
  for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

// Unlike QueueOf, this includes removed jobs, and an empty printer name selects the jobs of all
// printers. Jobs whose spool file was released come back without pieces.
std::vector<SpoolerJob> SpoolerJobs(const SpoolerText& printer) {
  World& w = TheWorld();
  std::vector<SpoolerJob> out;
  std::vector<spooler::SpooledPieces> spooled;
  {
  std::lock_guard<std::mutex> guard(w.lock);
  for (const auto& j : w.jobs) {
    if (!printer.empty() && !SameName(j->printer, printer)) continue;
    SpoolerJob s;
    s.id = j->id;
    s.printer = j->printer;
    s.document = j->document;
    s.datatype = j->datatype;
    s.outputFile = j->outputFile;
    // Pushed once per job, like `out`, so both vectors share an index in the loop below.
    spooled.push_back(PiecesOf(*j));
    s.pages = j->pages;
    s.status = j->status;
    s.ended = j->ended;
    s.aborted = j->aborted;
    s.lastPageEjected = j->lastPageEjected;
    out.push_back(std::move(s));
  }
  }
  // The files are read without the lock: what a job held when it was looked
  // at no longer changes.
  for (std::size_t i = 0; i < out.size(); ++i) out[i].pieces = ReadPieces(spooled[i]);
  return out;
}

std::vector<SetJobCall> SetJobCalls() {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  return w.setJobCalls;
}

// Counts from the next write on, over all jobs together; n = 0 cancels a pending request.
void ShortenNthWrite(unsigned n, DWORD accepted) {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  w.shortWriteCountdown = n;
  w.shortWriteBytes = accepted;
}

bool SetSpoolerJobStatus(DWORD jobId, DWORD setBits, DWORD clearBits) {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  auto job = FindJob(w, jobId);
  if (!job) return false;
  // Bits are cleared before they are set, so a bit named in both masks ends up set.
  job->status = (job->status & ~clearBits) | setBits;
  // Setting JOB_STATUS_DELETING on an ended, idle job therefore removes it at once.
  SettleDeleted(*job);
  return true;
}

}  // namespace platform::testing
