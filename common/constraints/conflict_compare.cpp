// The comparison operators of constraint conditions over setting values.
#include "constraints/conflict_result.h"

#include <cstdint>
#include <cstring>

namespace {

// Reads a value of a numeric type as a signed or unsigned 64-bit number;
// false for a type that is not numeric.
bool ReadComparedNumber(WORD wType, const void* pValue, int64_t* pllOut) {
  switch (wType) {
    case 2: { int16_t v; std::memcpy(&v, pValue, sizeof(v)); *pllOut = v; return true; }
    case 3: { uint16_t v; std::memcpy(&v, pValue, sizeof(v)); *pllOut = v; return true; }
    case 8: { uint8_t v; std::memcpy(&v, pValue, sizeof(v)); *pllOut = v; return true; }
    case 4:
    case 10: { int32_t v; std::memcpy(&v, pValue, sizeof(v)); *pllOut = v; return true; }
    case 1:
    case 5: { uint32_t v; std::memcpy(&v, pValue, sizeof(v)); *pllOut = v; return true; }
    default: return false;
  }
}

// Operators 7, 8, 10, 11 and 12 compare as equality; the condition step adds
// a paper-size check on top.
bool IsPaperEqualityOperator(BYTE byOperator) {
  return byOperator == 7 || byOperator == 8 || byOperator == 10 || byOperator == 11 || byOperator == 12;
}

WORD HoldsOrFails(bool bHolds) { return bHolds ? CNF_CMP_HOLDS : CNF_CMP_FAILS; }

}  // namespace

WORD CNF_CompareValues(BYTE byOperator, WORD wTypeA, const void* pValueA, WORD wTypeB, const void* pValueB) {
  if (pValueA == nullptr || pValueB == nullptr) return CNF_CMP_NULL_VALUE;
  if (wTypeA != wTypeB) return CNF_CMP_TYPES_DIFFER;

  if (wTypeA == 6) {
    const WCHAR* pszA;
    const WCHAR* pszB;
    std::memcpy(&pszA, pValueA, sizeof(pszA));
    std::memcpy(&pszB, pValueB, sizeof(pszB));
    if (pszA == nullptr || pszB == nullptr) return CNF_CMP_NULL_VALUE;
    bool bEqual = true;
    for (size_t i = 0;; ++i) {
      if (pszA[i] != pszB[i]) { bEqual = false; break; }
      if (pszA[i] == 0) break;
    }
    if (byOperator <= 1 || IsPaperEqualityOperator(byOperator)) return HoldsOrFails(bEqual);
    if (byOperator == 2) return HoldsOrFails(!bEqual);
    return CNF_CMP_UNDEFINED;
  }

  int64_t llA = 0;
  int64_t llB = 0;
  if (!ReadComparedNumber(wTypeA, pValueA, &llA)) return CNF_CMP_NOT_COMPARABLE;
  ReadComparedNumber(wTypeB, pValueB, &llB);
  if (byOperator <= 1 || IsPaperEqualityOperator(byOperator)) return HoldsOrFails(llA == llB);
  if (byOperator == 2) return HoldsOrFails(llA != llB);
  if (wTypeA == 1) return CNF_CMP_UNDEFINED;  // a flag word has no order
  switch (byOperator) {
    case 3: return HoldsOrFails(llB < llA);
    case 4: return HoldsOrFails(llB <= llA);
    case 5: return HoldsOrFails(llB > llA);
    case 6: return HoldsOrFails(llB >= llA);
    default: return CNF_CMP_UNDEFINED;
  }
}
