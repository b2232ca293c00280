// Ctrl-C and SIGTERM end a print with nothing left behind: the host's
// private temporary folder (where the layer keeps its drive C:) and the
// partial job are removed, a job on its way to a network printer is aborted,
// one line is printed, and the process exits with 128 plus the signal's
// number. A job already delivered (its file in place, or taken whole by the
// printer) is not undone: the run goes on to its summary. Either the
// interruption or the run says the last word, never both. A run also removes
// the private folders of earlier runs that were killed before they could
// (their process is gone), never a live run's (private_folder.h).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace printhost {

// Makes a private folder in the temporary folder, points TMPDIR at it so
// everything the process keeps there lives inside, blocks SIGINT and SIGTERM
// in every thread and starts the thread that waits for them. Called once,
// before any other thread starts. Answers the private folder.
std::filesystem::path StartInterruptCleanup();

// The partial job the cleanup removes too (empty: none).
void SetPartialJobForCleanup(const std::filesystem::path& path);

// What an interruption found of a job under way on a network printer.
struct JobAtInterruption {
  bool delivered = false;  // the printer had taken the whole job: nothing was aborted
  std::string words;       // what the user is told: where the job went, or how much of it the printer had
};
// What an interruption does to a job under way on a network printer: it
// aborts the job unless the printer has taken it whole already, and answers
// what it found; empty: no job under way. Runs on the signal thread.
void SetJobAbortForCleanup(std::function<JobAtInterruption()> abort);

// The job reaches its place: `deliver` puts it there (answering whether it
// did) under the cleanup's lock, so an interruption comes either before it
// (and the run ends without the job) or after it (and the run goes on to
// report the job). `where` says where it went ("in place as document.prn"),
// for an interruption that cannot wait for the run's own report. Answers
// what `deliver` answered; while an interruption is ending the run the
// caller is held until the process ends.
bool DeliverJob(const std::function<bool()>& deliver, const std::string& where);

// The run is about to write its last lines (its summary, or why it failed)
// and exit with `status`. While an interruption is ending the run the caller
// is held until the process ends: only one of them speaks.
void BeginReport(int status);

// Removes the private folder at a normal end.
void FinishInterruptCleanup();

}  // namespace printhost
