// The two orders of a margin quadruple.
#include "stores/paper_margin_entry.h"

namespace {

// kCallerFromStored[kind - 1][i]: the stored index that caller index i holds.
constexpr int kCallerFromStored[2][4] = {{0, 1, 3, 2}, {2, 3, 0, 1}};

}  // namespace

INT USTORE_ConvertMargins(INT nDirection, INT nLayoutKind, LONG* pStored, LONG* pCaller) {
  if (pStored == nullptr || pCaller == nullptr) return USTORE_MARGIN_BAD;
  if (nLayoutKind != USTORE_LAYOUT_PORTRAIT && nLayoutKind != USTORE_LAYOUT_LANDSCAPE) return USTORE_MARGIN_BAD;
  // The kind check above keeps this index at 0 or 1. Both rows are permutations, so converting to
  // one order and back returns the same quadruple.
  const int* map = kCallerFromStored[nLayoutKind - 1];
  LONG copy[4];
  switch (nDirection) {
    case USTORE_MARGINS_TO_STORED:
      // Copying first lets pStored and pCaller be the same array; writing directly would overwrite
      // values still to be read. Kind 2 with caller (10, 20, 30, 40) stores (30, 40, 10, 20).
      for (int i = 0; i < 4; ++i) copy[i] = pCaller[i];
      for (int i = 0; i < 4; ++i) pStored[map[i]] = copy[i];
      return USTORE_MARGIN_OK;
    case USTORE_MARGINS_TO_CALLER:
      for (int i = 0; i < 4; ++i) copy[i] = pStored[i];
      for (int i = 0; i < 4; ++i) pCaller[i] = copy[map[i]];
      return USTORE_MARGIN_OK;
    default:
      return USTORE_MARGIN_BAD;
  }
}

INT USTORE_GetDefaultMargins(LONG* pStored) {
  if (pStored == nullptr) return USTORE_MARGIN_BAD;
  for (int i = 0; i < 4; ++i) pStored[i] = USTORE_DEFAULT_MARGIN;
  return USTORE_MARGIN_OK;
}

INT USTORE_GetDefaultCallerMargins(LONG* pCaller, INT nLayoutKind) {
  LONG stored[4];
  USTORE_GetDefaultMargins(stored);
  // The four defaults are equal, so no order changes them; the call serves to check the kind and
  // pCaller.
  return USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, nLayoutKind, stored, pCaller);
}
