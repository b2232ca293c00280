// Ordering of two setting values of the same type.
#include <cstring>

#include "item_values.h"
#include "le_bytes.h"
#include "settings_ids.h"

namespace {

// Compares instead of subtracting, so values far apart cannot overflow. T decides whether the
// order is signed.
template <typename T>
INT Order(T a, T b) {
  return a == b ? 0 : (a > b ? 1 : -1);
}

}  // namespace

// Answers -1, 0 or 1 for the order of A against B, and 2 when the two cannot be compared.
INT ITEM_CompareValues(WORD wType, LPCVOID pA, LPCVOID pB) {
  if (pA == nullptr || pB == nullptr) return 2;
  const BYTE* a = static_cast<const BYTE*>(pA);
  const BYTE* b = static_cast<const BYTE*>(pB);
  switch (wType) {
    case DMA_TYPE_FLAG:
    case DMA_TYPE_LONG:
    case DMA_TYPE_INT:
      // The casts make 0xFFFFFFFF order as -1, below 0; as DMA_TYPE_DWORD it is the largest value.
      return Order(static_cast<LONG>(LE_ReadDword(a)), static_cast<LONG>(LE_ReadDword(b)));
    case DMA_TYPE_SHORT:
      return Order(static_cast<SHORT>(LE_ReadWord(a)), static_cast<SHORT>(LE_ReadWord(b)));
    case DMA_TYPE_WORD:
      return Order(LE_ReadWord(a), LE_ReadWord(b));
    case DMA_TYPE_DWORD:
      return Order(LE_ReadDword(a), LE_ReadDword(b));
    case DMA_TYPE_BYTE:
      return Order(a[0], b[0]);
    case DMA_TYPE_TEXT: {
      const BYTE* textA = nullptr;
      const BYTE* textB = nullptr;
      // For a text the arguments point to a pointer to the characters, copied out bytewise so they
      // need no alignment.
      std::memcpy(&textA, a, sizeof(textA));
      std::memcpy(&textB, b, sizeof(textB));
      if (textA == nullptr || textB == nullptr) return 2;
      // Both texts must end in a zero character, since no length limits the loop. A text that is
      // the beginning of the other orders first.
      for (;; textA += 2, textB += 2) {
        const WORD ua = LE_ReadWord(textA);
        const WORD ub = LE_ReadWord(textB);
        if (ua != ub) return Order(ua, ub);
        if (ua == 0) return 0;
      }
    }
    default:
      return 2;
  }
}
