// Ctrl-C and SIGTERM end a print with nothing left behind: the host's
// private temporary folder (where the layer keeps its drive C:) and the
// partial job are removed, a job on its way to a network printer is aborted,
// one line is printed, and the process exits with 128 plus the signal's
// number. A run also removes the private folders of earlier runs that were
// killed before they could (their process is gone), never a live run's
// (private_folder.h).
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

// What an interruption does to a job under way on a network printer: it
// aborts the job and answers what the user is told of it ("the printer had
// taken ..."); empty: no job under way. Runs on the signal thread.
void SetJobAbortForCleanup(std::function<std::string()> abort);

// Removes the private folder at a normal end.
void FinishInterruptCleanup();

}  // namespace printhost
