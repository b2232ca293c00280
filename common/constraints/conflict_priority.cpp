// Which of two conflict codes the user interface acts on.
#include "constraints/conflict_result.h"

namespace {

// Rank of a conflict code; 0 for a code without one.
WORD ConflictCodePriority(WORD wCode) {
  switch (wCode) {
    case 6: return 900;
    case 1: return 800;
    case 7: return 700;
    case 8: return 600;
    case 15: return 590;
    case 14: return 580;
    case 12: return 555;
    case 10: return 550;
    case 13: return 545;
    case 11: return 540;
    case 2: return 500;
    case 5: return 400;
    case 3: return 300;
    case 9: return 270;
    case 4: return 200;
    case 0: return 100;
    default: return 0;
  }
}

}  // namespace

void CNF_KeepHigherPriorityCode(WORD* pwCode, WORD wCandidate) {
  if (pwCode == nullptr || wCandidate == 0) return;
  const WORD wCandidateRank = ConflictCodePriority(wCandidate);
  if (wCandidateRank == 0) return;
  if (wCandidateRank > ConflictCodePriority(*pwCode)) *pwCode = wCandidate;
}
