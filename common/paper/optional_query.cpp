// The optional printer query of paper data. This driver does not support it:
// every step answers its "not supported" code, so callers take their fallback.
#include "paper_list.h"

namespace {

// The query's work area.
constexpr SIZE_T kWorkAreaBytes = 16;

}  // namespace

INT PAPER_OptionalQueryStub(HANDLE) {
  return PAPER_QUERY_UNSUPPORTED;
}

INT PAPER_RunOptionalQuery(HANDLE hPrinter, ModelContext* pContext, LPVOID pRequest, PaperQueryResult** ppResult) {
  if (hPrinter == nullptr || pContext == nullptr || pRequest == nullptr || ppResult == nullptr)
    return PAPER_QUERY_NO_ARGUMENT;
  LPVOID work = GlobalAlloc(GPTR, kWorkAreaBytes);
  if (work == nullptr) return PAPER_QUERY_NO_MEMORY;
  GlobalFree(work);
  return PAPER_QUERY_UNSUPPORTED;
}

INT PAPER_OptionalQueryResultStub(HANDLE, PaperQueryResult**) {
  return PAPER_QUERY_NO_RESULT;
}

INT PAPER_FreeQueryResult(PaperQueryResult* pResult) {
  if (pResult == nullptr) return PAPER_QUERY_NO_ARGUMENT;
  if (pResult->pBuffer != nullptr) GlobalFree(pResult->pBuffer);
  GlobalFree(pResult);
  return PAPER_OK;
}
