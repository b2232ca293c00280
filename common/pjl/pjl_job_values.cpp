// Setting reads, text cleaning and the attribute form shared by the PJL
// writers.
#include <windows.h>

#include "dm_client.h"
#include "pjl/pjl_internal.h"
#include "settings_ids.h"
#include "utilities.h"

// The outputs are zeroed before the null check, so a caller without a job sees type 0, size 0 and
// value 0 rather than leftovers.
INT PjlReadSetting(const PjlHeaderContext* pJob, WORD wSetting, WORD* pwType, INT* pnSize, ULONG_PTR* pValue) {
  *pwType = 0;
  *pnSize = 0;
  *pValue = 0;
  if (pJob == nullptr) return PJL_ERR_DATA_MANAGER;
  const WORD status = DMAC_GetValue(wSetting, pJob->pSettings, pJob->pPrinterSettings, pwType, pnSize, pValue);
  if (status == DMA_OK) return 0;
  // An identifier outside every range is one the data manager does not know;
  // every other failure is the data manager's own.
  return status == DMA_ERR_NO_RANGE ? PJL_ERR_UNKNOWN_SETTING : PJL_ERR_DATA_MANAGER;
}

// A failed read, a text and a type outside the list all give 0, so a caller cannot tell them from
// a setting whose value is 0.
DWORD PjlSettingNumber(const PjlHeaderContext* pJob, WORD wSetting) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (PjlReadSetting(pJob, wSetting, &type, &size, &value) < 0) return 0;
  switch (type) {
    case DMA_TYPE_SHORT:
    case DMA_TYPE_WORD:
      // The cast keeps the low 16 bits without sign extension: a short of -1 comes back as 65535,
      // not 4294967295.
      return static_cast<WORD>(value);
    case DMA_TYPE_BYTE:
      return static_cast<BYTE>(value);
    case DMA_TYPE_FLAG:
    case DMA_TYPE_LONG:
    case DMA_TYPE_DWORD:
    case DMA_TYPE_INT:
      return static_cast<DWORD>(value);
    default:
      return 0;
  }
}

// Returns the very pointer the read delivered, not a copy; null stands for a failed read as well
// as for a value of another type.
LPCWSTR PjlSettingText(const PjlHeaderContext* pJob, WORD wSetting) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (PjlReadSetting(pJob, wSetting, &type, &size, &value) < 0 || type != DMA_TYPE_TEXT) return nullptr;
  return reinterpret_cast<LPCWSTR>(value);
}

void PjlBlankControls(PjlWideText& text, BOOL fQuoted) {
  for (WCHAR& c : text)
    if (c < 0x20 || c == 0x7F || (fQuoted && c == '"')) c = ' ';
}

void PjlBlankControlsAnsi(std::string& text, BOOL fQuoted) {
  for (char& c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20, so
    // accented letters would be blanked.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || (fQuoted && byte == '"')) c = ' ';
  }
}

BOOL PjlHasBit(const PjlBuildContext* pBuild, DWORD dwBit) {
  return pBuild != nullptr && UTIL_TestCapability(pBuild->adwCapabilityWords, UTIL_CAPABILITY_BIT(dwBit));
}

// With bit 18 the text A=1 becomes @PJL SET JOBATTR="A=1"; without it the text goes out bare.
// Neither form adds a line end.
INT PjlWriteAttribute(const PjlBuildContext* pBuild, LPCWSTR pszAttribute, char* pOut, INT cbRoom) {
  if (!PjlHasBit(pBuild, 18)) return PJL_AppendWide(pszAttribute, pOut, cbRoom);
  PjlCursor cursor{pOut, cbRoom};
  cursor.Wide(TEXT("@PJL SET JOBATTR=\"")) && cursor.Wide(pszAttribute) && cursor.Wide(TEXT("\""));
  return cursor.Result();
}
