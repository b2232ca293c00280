// The model's trays (item 32770): the record of a media source value, the
// tray's MediaSource code and the feed value it gives each of its papers.
#include <windows.h>

#include "model_queries.h"

namespace {

// The feed value `pTray` (read) gives paper `wPaper`: the code paired with the
// first paper entry equal to it, the tray's own source value when none is.
// DDD_ERROR (feed 0) when the matching entry has no code beside it.
WORD TrayFeedOfPaper(const ModelRecord* pTray, WORD wPaper, WORD* pwFeed) {
  const DddCell* entry = nullptr;
  for (WORD index = 1; DDD_GetRangeListEntry(pTray, index, &entry) == DDD_OK; ++index) {
    if (entry->wFirst != wPaper) continue;
    // A code list shorter than the paper list is a damaged record, not a
    // paper the tray says nothing about.
    return DDD_GetRangeCode(pTray, index, pwFeed) == DDD_OK ? DDD_OK : DDD_ERROR;
  }
  *pwFeed = pTray->wId;
  return DDD_OK;
}

}  // namespace

WORD DDD_ReadTrayRecord(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSource, ModelRecord** ppTray) {
  if (ppTray == nullptr) return DDD_ERROR;
  *ppTray = nullptr;
  WORD type = 0;
  ModelRecord* record = nullptr;
  const WORD status = DDD_FindItemRecord(FALSE, pMain, pCompanion, DDD_ITEM_TRAY, &wSource, &type, &record);
  if (status != DDD_OK) return status;
  *ppTray = record;
  return DDD_OK;
}

WORD DDD_GetTrayCode(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSource, WORD* pwCode) {
  if (pwCode == nullptr) return DDD_ERROR;
  *pwCode = 0;
  ModelRecord* tray = nullptr;
  const WORD status = DDD_ReadTrayRecord(pMain, pCompanion, wSource, &tray);
  if (status != DDD_OK) return status;
  SHORT code = 0;
  DDD_GetRangeValue(tray, &code);
  *pwCode = static_cast<WORD>(code);
  DDD_ReleaseRecord(tray);
  return DDD_OK;
}

WORD DDD_GetTrayFeedValue(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSource, WORD wPaper,
                          WORD* pwFeed) {
  if (pwFeed == nullptr) return DDD_ERROR;
  *pwFeed = 0;
  ModelRecord* tray = nullptr;
  WORD status = DDD_ReadTrayRecord(pMain, pCompanion, wSource, &tray);
  if (status != DDD_OK) return status;
  WORD feed = 0;
  status = TrayFeedOfPaper(tray, wPaper, &feed);
  if (status == DDD_OK) *pwFeed = feed;
  DDD_ReleaseRecord(tray);
  return status;
}
