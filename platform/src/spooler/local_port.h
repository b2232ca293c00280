// The "Local Port" monitor's file ports: a port named by a path, or a job
// with an output file (FILE:, or the document's own output name), gets the
// job's bytes written to that file when the job ends.
#pragma once

#include "spooler_world.h"

namespace platform::spooler {

// The file a finished job goes to, or empty when its port is not a file.
// The caller holds the world's lock.
Text FilePortTarget(World& w, const Job& job);

// Copies the job's spooled bytes to `file`, a window at a time; false with
// the last error set.
bool WriteJobToFile(const SpooledPieces& job, const Text& file);

}  // namespace platform::spooler
