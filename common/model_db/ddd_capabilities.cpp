// The model's capability words and the capability test: a test value of
// 0xFFFF0000 + n names bit n, any other value is a mask on the first word.
#include <windows.h>

#include "ddd_internal.h"
#include "le_bytes.h"
#include "utilities.h"

namespace {

constexpr WORD kFirstWordProperty = 26;
constexpr WORD kSecondWordProperty = 39;  // read only from level 5632 on
constexpr DWORD kBitTestMarker = 0xFFFF0000u;

}  // namespace

BOOL UTIL_TestCapability(const DWORD* pdwWords, DWORD dwTest) {
  if (pdwWords == nullptr) return FALSE;
  if ((dwTest & kBitTestMarker) == kBitTestMarker) {
    const DWORD bit = dwTest & 0xFFFFu;
    if (bit < 32) return (pdwWords[0] >> bit) & 1u;
    if (bit < 64) return (pdwWords[1] >> (bit - 32)) & 1u;
    // Beyond the two words the value is taken as a mask like any other.
  }
  return (pdwWords[0] & dwTest) != 0;
}

BOOL DDD_GetCapabilityWords(ModelDatabase* pDatabase, DWORD* pdwWords) {
  if (pdwWords == nullptr) return FALSE;
  pdwWords[0] = pdwWords[1] = 0;
  if (pDatabase == nullptr) return FALSE;
  BYTE word[4] = {};
  if (DDD_ReadProperty(pDatabase, kFirstWordProperty, 4, 0, word) != DDD_OK) return FALSE;
  pdwWords[0] = LE_ReadDword(word);
  if (pDatabase->level >= DDD_LEVEL_5632 && DDD_GetPropertyCount(pDatabase, kSecondWordProperty) != 0)
    pdwWords[1] = DDD_GetPropertyValue(pDatabase, kSecondWordProperty, 4, 0);
  return TRUE;
}

BOOL DDD_HasCapability(ModelDatabase* pDatabase, DWORD dwTest) {
  DWORD words[2] = {};
  return DDD_GetCapabilityWords(pDatabase, words) && UTIL_TestCapability(words, dwTest);
}
