// Papers of the paper-size item by record identifier, by size and by name.
#include <windows.h>

#include "ddd_internal.h"
#include "model_queries.h"

namespace {

constexpr INT kSizeTolerance = 10;  // tenths of a millimetre

INT Difference(WORD a, WORD b) {
  return static_cast<INT>(a) - static_cast<INT>(b);
}

// The tolerance is inclusive both ways: 2100 against 2110 gives -10 and passes, 2100 against 2111
// gives -11 and fails.
BOOL Within(WORD a, WORD b) {
  const INT d = Difference(a, b);
  return d <= kSizeTolerance && d >= -kSizeTolerance;
}

BOOL Matches(WORD wMode, const ModelRecord* pPaper, const PaperMatch* pProbe) {
  const DddPair* size = DDD_GetPaperSize(pPaper);
  switch (wMode) {
    case DDD_PAPER_BY_ID:
      return pPaper->wId == pProbe->wPaperId;
    case DDD_PAPER_BY_SIZE:
      return DDD_SizesMatch(size->wFirst, size->wSecond, pProbe->wWidth, pProbe->wLength);
    case DDD_PAPER_BY_NAME: {
      const LPCWSTR name = DDD_GetRecordName(pPaper);
      return name != nullptr && lstrcmpW(name, pProbe->pszName) == 0;
    }
    default:
      return FALSE;
  }
}

}  // namespace

// A sheet matches either way round. If both are portrait or both landscape, like sides are
// compared; otherwise, squares included, the sides are crossed: 2100 x 2970 against 2970 x 2100
// compares 2970 with 2970 and 2100 with 2100.
BOOL DDD_SizesMatch(WORD a, WORD b, WORD c, WORD d) {
  const BOOL sameOrientation = (a > b && c > d) || (a < b && c < d);
  return sameOrientation ? Within(a, c) && Within(b, d) : Within(b, c) && Within(a, d);
}

// Options are tried from 1 upwards and the first match wins. pFound is cleared once the arguments
// pass, so it must not be the probe itself, and a name it still held would be lost unfreed.
BOOL DDD_FindPaperOption(ModelContext* pContext, WORD wSetting, WORD wMode, const PaperMatch* pProbe,
                         PaperMatch* pFound, WORD* pwStatus) {
  auto report = [pwStatus](WORD wStatus) {
    if (pwStatus != nullptr) *pwStatus = wStatus;
    return wStatus == DDD_MAPPED_OK;
  };
  if (pContext == nullptr || pProbe == nullptr || pFound == nullptr || wMode < DDD_PAPER_BY_ID ||
      wMode > DDD_PAPER_BY_NAME || (wMode == DDD_PAPER_BY_NAME && pProbe->pszName == nullptr))
    return report(DDD_MAPPED_ERROR);
  *pFound = PaperMatch{};
  WORD count = 0;
  ModelRecord* feature = nullptr;
  WORD status = DDD_MAPPED_OK;
  if (!DDD_GetFeature(pContext, wSetting, nullptr, &count, nullptr, &feature, &status)) return report(status);
  DDD_ReleaseRecord(feature);

  for (WORD choice = 1; choice <= count; ++choice) {
    OptionInfo* info = nullptr;
    if (!DDD_GetOption(pContext, wSetting, choice, &info, &status)) return report(status);
    WORD type = 0;
    ModelRecord* paper = info->pValue != nullptr
                             ? DDD_GetValueTarget(pContext, wSetting, info->pValue, &type, &status)
                             : nullptr;
    // The target has been read by now, so one free here serves every way out of the steps below.
    DDD_FreeOptionInfo(&info);
    if (paper == nullptr) continue;  // an option that names no record
    if (type == DDD_REC_PAPER && Matches(wMode, paper, pProbe)) {
      const DddPair* size = DDD_GetPaperSize(paper);
      pFound->wPaperId = paper->wId;
      pFound->wWidth = size->wFirst;
      pFound->wLength = size->wSecond;
      // The name is copied while the paper still exists; the result then owns the copy, to be
      // freed with DDD_FreePaperMatch. If the copy fails, the status tells, with the identifier
      // and sizes already filled in.
      const WORD copied = DddCopyText(DDD_GetRecordName(paper), &pFound->pszName);
      DDD_ReleaseRecord(paper);
      return report(DDD_MapStatus(copied));
    }
    DDD_ReleaseRecord(paper);
  }
  return report(DDD_MAPPED_NOT_FOUND);
}

void DDD_FreePaperMatch(PaperMatch* pMatch) {
  if (pMatch == nullptr) return;
  DddFree(pMatch->pszName);
  pMatch->pszName = nullptr;
}
