// Ctrl-C and SIGTERM end a print with nothing left behind: the host's
// private temporary folder (where the layer keeps its drive C:) and the
// partial job are removed, one line is printed, and the process exits with
// 128 plus the signal's number.
#pragma once

#include <filesystem>

namespace printhost {

// Makes a private folder in the temporary folder, points TMPDIR at it so
// everything the process keeps there lives inside, blocks SIGINT and SIGTERM
// in every thread and starts the thread that waits for them. Called once,
// before any other thread starts. Answers the private folder.
std::filesystem::path StartInterruptCleanup();

// The partial job the cleanup removes too (empty: none).
void SetPartialJobForCleanup(const std::filesystem::path& path);

// Removes the private folder at a normal end.
void FinishInterruptCleanup();

}  // namespace printhost
