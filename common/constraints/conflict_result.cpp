// The conflict result and its identifier lists: creation, copying, emptying
// and the append that moves a list out of its inline store when it outgrows it.
#include "constraints/conflict_result.h"

#include <cstring>

namespace {

// Inline store and capacity of each of a result's three lists.
struct ResultListView {
  WORD* pwCount;
  WORD* pwInline;
  WORD** ppwList;
  WORD wInline;
};

void ConflictListsOf(ConflictResult* pResult, ResultListView (&aLists)[3]) {
  aLists[0] = {&pResult->wForwardCount, pResult->awForwardInline, &pResult->pwForward, CNF_FORWARD_INLINE};
  aLists[1] = {&pResult->wReverseCount, pResult->awReverseInline, &pResult->pwReverse, CNF_REVERSE_INLINE};
  aLists[2] = {&pResult->wRefreshCount, pResult->awRefreshInline, &pResult->pwRefresh, CNF_REFRESH_INLINE};
}

// Entries a list of wCount entries has room for: its inline capacity, then
// steps of five in its separate block.
DWORD ConflictListRoom(WORD wInline, DWORD dwCount) {
  if (dwCount <= wInline) return wInline;
  return wInline + 5 * ((dwCount - wInline + 4) / 5);
}

void EmptyConflictResult(ConflictResult* pResult) {
  ResultListView aLists[3];
  ConflictListsOf(pResult, aLists);
  for (const ResultListView& list : aLists) {
    if (*list.pwCount > list.wInline && *list.ppwList != nullptr && *list.ppwList != list.pwInline)
      GlobalFree(*list.ppwList);
  }
  std::memset(pResult, 0, sizeof(*pResult));
  ConflictListsOf(pResult, aLists);
  for (const ResultListView& list : aLists) *list.ppwList = list.pwInline;
}

}  // namespace

ConflictResult* CNF_CreateConflictResult() {
  auto* pResult = static_cast<ConflictResult*>(GlobalAlloc(GPTR, CNF_RESULT_BLOCK_BYTES));
  if (pResult == nullptr) return nullptr;
  pResult->pwForward = pResult->awForwardInline;
  pResult->pwReverse = pResult->awReverseInline;
  pResult->pwRefresh = pResult->awRefreshInline;
  return pResult;
}

WORD CNF_FreeConflictResult(ConflictResult* pResult) {
  if (pResult == nullptr) return 0;
  EmptyConflictResult(pResult);
  GlobalFree(pResult);
  return 1;
}

WORD CNF_ResetConflictResult(ConflictResult* pResult) {
  if (pResult == nullptr) return 1;
  EmptyConflictResult(pResult);
  return 0;
}

WORD CNF_CopyConflictResult(ConflictResult* pDest, const ConflictResult* pSource) {
  if (pDest == nullptr || pSource == nullptr) return 1;
  if (pDest == pSource) return 0;
  EmptyConflictResult(pDest);
  pDest->wConflictCode = pSource->wConflictCode;
  pDest->wDetailBits = pSource->wDetailBits;
  ResultListView aDest[3];
  ConflictListsOf(pDest, aDest);
  const WORD* apwSource[3] = {pSource->pwForward, pSource->pwReverse, pSource->pwRefresh};
  const WORD awSourceCount[3] = {pSource->wForwardCount, pSource->wReverseCount, pSource->wRefreshCount};
  for (int i = 0; i < 3; ++i) {
    const WORD wCount = awSourceCount[i];
    if (wCount == 0) continue;
    WORD* pwTarget = aDest[i].pwInline;
    if (wCount > aDest[i].wInline) {
      // The block has the room the append expects for this count, so that the
      // copy can grow like its source.
      pwTarget = static_cast<WORD*>(GlobalAlloc(GPTR, ConflictListRoom(aDest[i].wInline, wCount) * sizeof(WORD)));
      if (pwTarget == nullptr) {
        EmptyConflictResult(pDest);
        return 2;
      }
    }
    std::memcpy(pwTarget, apwSource[i], wCount * sizeof(WORD));
    *aDest[i].ppwList = pwTarget;
    *aDest[i].pwCount = wCount;
  }
  return 0;
}

WORD CNF_AppendUniqueId(WORD wId, WORD wInline, WORD** ppwList, WORD* pwCount) {
  if (ppwList == nullptr || pwCount == nullptr || *ppwList == nullptr) return 1;
  const WORD wCount = *pwCount;
  WORD* pwList = *ppwList;
  for (WORD i = 0; i < wCount; ++i) {
    if (pwList[i] == wId) return 0;
  }
  if (wCount == 0xFFFF) return 2;
  const DWORD dwRoom = ConflictListRoom(wInline, wCount);
  if (wCount >= dwRoom) {
    auto* pwGrown = static_cast<WORD*>(GlobalAlloc(GPTR, (dwRoom + 5) * sizeof(WORD)));
    if (pwGrown == nullptr) return 2;
    std::memcpy(pwGrown, pwList, wCount * sizeof(WORD));
    if (wCount > wInline) GlobalFree(pwList);  // only a separate block is freed
    pwList = pwGrown;
    *ppwList = pwGrown;
  }
  pwList[wCount] = wId;
  *pwCount = static_cast<WORD>(wCount + 1);
  return 0;
}
