// A job-owner hook that records what it is handed, linked in place of the
// package's hook by the job-owner tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pjl/job_owner.h"

namespace jown_test {

// One JobOwnerInfo as the hook saw it; a null text pointer is std::nullopt.
struct RecordedOwner {
  WORD fax = 0;
  DWORD staple = 0;
  WORD kind = 0;
  std::optional<std::string> port, document, kindText, printer, user, spare, fax1, fax2;
  BYTE hour = 0;
  BYTE minute = 0;
  LPVOID hookData = nullptr;
};

// What the hook saw, in call order; the hook writes ResultToGive() into the
// result slot.
std::vector<RecordedOwner>& RecordedOwners();
LPVOID& ResultToGive();

}  // namespace jown_test
