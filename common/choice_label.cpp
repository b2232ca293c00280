// Entry labels of choice lists answered by item handlers.
#include "choice_label.h"

#include "item_values.h"

namespace {

constexpr int kLabelChars = 256;

// Shared by every request, as the page engine expects: an answer is read
// before the next request is made.
WCHAR g_label[kLabelChars + 1];
ULONG_PTR g_valueWord;

INT Answer(LPCWSTR pszLabel, LPCVOID pValue, WORD wValueType, ChoiceListRequest* pRequest) {
  g_valueWord = 0;
  ITEM_LoadValueWord(wValueType, &g_valueWord, pValue);
  pRequest->pszLabel = pszLabel;
  pRequest->pValue = &g_valueWord;
  pRequest->wValueType = wValueType;
  return 1;
}

}  // namespace

INT CTL_LoadChoiceLabel(UINT uStringOffset, LPCWSTR pszText, LPCVOID pValue, WORD wValueType,
                        ChoiceListRequest* pRequest) {
  if (pRequest == nullptr) return 0;
  if (uStringOffset == 0) return Answer(pszText, pValue, wValueType, pRequest);
  if (LoadStringW(pRequest->hResource, pRequest->uBaseStringId + uStringOffset, g_label, kLabelChars + 1) <=
      0)
    return 0;
  return Answer(g_label, pValue, wValueType, pRequest);
}

INT CTL_CopyChoiceLabel(LPCWSTR pszText, LPCVOID pValue, WORD wValueType, ChoiceListRequest* pRequest) {
  if (pRequest == nullptr) return 0;
  int i = 0;
  for (; pszText != nullptr && i < kLabelChars && pszText[i] != 0; ++i) g_label[i] = pszText[i];
  g_label[i] = 0;
  return Answer(g_label, pValue, wValueType, pRequest);
}
