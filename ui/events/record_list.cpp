// The process-wide list of job records, one per CREATEDCPRE, newest first.
// One critical section guards the search, the insertion and the removal; it
// lives from the library's attach to its detach, so no thread can meet it
// half made or already deleted while records come and go.
#include <cstring>

#include "events/document_events.h"
#include "events/event_record.h"
#include "model_db/model_db.h"
#include "module_paths.h"

namespace {

CRITICAL_SECTION g_listLock;
bool g_lockReady = false;
DocEventRecord* g_head = nullptr;

class ListGuard {
 public:
  ListGuard() { EnterCriticalSection(&g_listLock); }
  ~ListGuard() { LeaveCriticalSection(&g_listLock); }
  ListGuard(const ListGuard&) = delete;
  ListGuard& operator=(const ListGuard&) = delete;
};

void FreeBlock(LPVOID* ppBlock, DWORD* pcbLength) {
  if (*ppBlock != nullptr) GlobalFree(*ppBlock);
  *ppBlock = nullptr;
  if (pcbLength != nullptr) *pcbLength = 0;
}

// Closes the model context a record kept, if it opened one.
void CloseRecordModel(DocEventRecord* pRecord) {
  if (pRecord->pModelContext != nullptr) DDD_CloseModelContext(pRecord->pModelContext);
  pRecord->pModelContext = nullptr;
}

// Frees a record taken off the list: the PC-fax answer file its job left,
// its job blocks and model context, then its reference on this library.
void FreeRecord(DocEventRecord* pRecord) {
  DOCEV_RemoveFaxAnswerFile(pRecord);
  DOCEV_ReleaseJobResources(pRecord);
  CloseRecordModel(pRecord);
  const HMODULE self = pRecord->hSelf;
  GlobalFree(pRecord);
  if (self != nullptr) FreeLibrary(self);
}

}  // namespace

void DOCEV_InitRecordList() {
  if (g_lockReady) return;
  InitializeCriticalSection(&g_listLock);
  g_lockReady = true;
}

void DOCEV_TermRecordList() {
  if (!g_lockReady) return;
  // Records left at detach belong to device contexts the process never
  // deleted; their references on this library end with it.
  DocEventRecord* record = g_head;
  g_head = nullptr;
  while (record != nullptr) {
    DocEventRecord* next = record->pNext;
    DOCEV_RemoveFaxAnswerFile(record);
    DOCEV_ReleaseJobResources(record);
    CloseRecordModel(record);
    GlobalFree(record);
    record = next;
  }
  DeleteCriticalSection(&g_listLock);
  g_lockReady = false;
}

BOOL DOCEV_CreateRecord(HANDLE hPrinter) {
  if (!g_lockReady || hPrinter == nullptr) return FALSE;
  auto* record = static_cast<DocEventRecord*>(GlobalAlloc(GPTR, sizeof(DocEventRecord)));
  if (record == nullptr) return FALSE;
  record->hPrinter = hPrinter;
  DOCEV_ResetRecord(record);
  // The library stays loaded while a device context uses it.
  const LPCWSTR self = UTIL_GetModulePath();
  if (self != nullptr && self[0] != 0) record->hSelf = LoadLibraryW(self);
  ListGuard guard;
  record->pNext = g_head;
  g_head = record;
  return TRUE;
}

BOOL DOCEV_DeleteRecord(HANDLE hPrinter) {
  if (!g_lockReady) return FALSE;
  DocEventRecord* found = nullptr;
  {
    ListGuard guard;
    for (DocEventRecord** link = &g_head; *link != nullptr; link = &(*link)->pNext) {
      if ((*link)->hPrinter != hPrinter) continue;
      found = *link;
      *link = found->pNext;
      break;
    }
  }
  if (found == nullptr) return FALSE;
  FreeRecord(found);
  return TRUE;
}

DocEventRecord* DOCEV_FindRecord(HANDLE hPrinter) {
  if (!g_lockReady) return nullptr;
  ListGuard guard;
  for (DocEventRecord* record = g_head; record != nullptr; record = record->pNext)
    if (record->hPrinter == hPrinter) return record;
  return nullptr;
}

void DOCEV_ReleaseJobResources(DocEventRecord* pRecord) {
  if (pRecord == nullptr) return;
  FreeBlock(&pRecord->pJobHeaders, nullptr);
  FreeBlock(&pRecord->pOwnerTable, nullptr);
  FreeBlock(&pRecord->pFaxData, &pRecord->cbFaxData);
  FreeBlock(&pRecord->pTmbInfo, &pRecord->cbTmbInfo);
  FreeBlock(&pRecord->pFeatureBlock, &pRecord->cbFeatureBlock);
  FreeBlock(&pRecord->pOwnerList, &pRecord->cbOwnerList);
}

void DOCEV_ResetRecord(DocEventRecord* pRecord) {
  if (pRecord == nullptr) return;
  DOCEV_ReleaseJobResources(pRecord);
  pRecord->fDocumentStarted = 0;
  pRecord->dwFaxModel = 0;
  pRecord->fSharedWarningShown = 0;
  pRecord->szDocumentName[0] = 0;
  pRecord->szUserName[0] = 0;
  pRecord->annotation.annotationOn = 0;
  pRecord->jobIdentity = EscFeatureState{};
  pRecord->jobDetails = DocJobDetailsBlock{};
  pRecord->dwQueryValue = 0;
  pRecord->dwQueryCount = 0;
}

ModelContext* DOCEV_RecordModelContext(DocEventRecord* pRecord) {
  if (pRecord == nullptr) return nullptr;
  if (pRecord->pModelContext != nullptr) return pRecord->pModelContext;
  ModelContext* opened = DDD_OpenModelContext(pRecord->hPrinter);
  if (opened == nullptr) return nullptr;
  // Two threads drawing on one device context may race here: the first
  // context stored is kept, the other closed.
  PVOID held = InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(&pRecord->pModelContext), opened,
                                                 nullptr);
  if (held == nullptr) return opened;
  DDD_CloseModelContext(opened);
  return static_cast<ModelContext*>(held);
}
