// The directory-service values a printer publishes: whether it prints on both
// sides and whether it staples.
#include "entry/ui_entry.h"

#include <winspool.h>

#include "dm_client.h"

namespace {

// Turns numeric printer settings into two one-byte flags and writes them to the printer's
// "DsDriver" key. Reads go through one helper that reports failure and another that turns failure
// into zero; only the finisher setting uses the first directly, so only its failure ends the work
// early.
constexpr WORD kSetDuplexUnit = 4103;
constexpr WORD kSetStapler = 4101;
constexpr WORD kSetSaddleStapler = 4116;
constexpr WORD kSetFinisher = 4359;
constexpr WORD kSetStapleSupport = 5134;

// A printer setting as a number; false when it cannot be read.
bool ReadPrinterSetting(LPVOID pPrinterSettings, WORD wId, DWORD* pdwValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // The null leaves out the job settings, so the value comes from the printer settings.
  if (DMAC_GetValue(wId, nullptr, pPrinterSettings, &type, &size, &value) != DMA_OK) return false;
  *pdwValue = static_cast<DWORD>(value);
  return true;
}

DWORD SettingOrZero(LPVOID pPrinterSettings, WORD wId) {
  DWORD value = 0;
  return ReadPrinterSetting(pPrinterSettings, wId, &value) ? value : 0;
}

bool WriteDsByte(HANDLE hPrinter, LPCWSTR pszValue, BYTE bValue) {
  return SetPrinterDataExW(hPrinter, TEXT("DsDriver"), pszValue, REG_BINARY, &bValue, 1) == ERROR_SUCCESS;
}

}  // namespace

INT UIDRV_PublishDsData(HANDLE hPrinter, LPVOID pPrinterSettings) {
  if (hPrinter == nullptr || pPrinterSettings == nullptr) return 0;
  const BYTE duplex = SettingOrZero(pPrinterSettings, kSetDuplexUnit) != 0 ? 1 : 0;
  const bool duplexWritten = WriteDsByte(hPrinter, TEXT("printDuplexSupported"), duplex);
  DWORD finisher = 0;
  // The duplex flag is already written here and stays so when this returns 0.
  if (!ReadPrinterSetting(pPrinterSettings, kSetFinisher, &finisher)) return 0;
  const bool stapler = SettingOrZero(pPrinterSettings, kSetStapler) != 0 ||
                       SettingOrZero(pPrinterSettings, kSetSaddleStapler) != 0 || finisher != 0;
  // Support must be exactly 1: finisher 2 with support 1 gives 1, with support 0 gives 0.
  const BYTE stapling = stapler && SettingOrZero(pPrinterSettings, kSetStapleSupport) == 1 ? 1 : 0;
  const bool staplingWritten = WriteDsByte(hPrinter, TEXT("printStaplingSupported"), stapling);
  // A failed duplex write does not stop the stapling write, but still makes the result 0.
  return duplexWritten && staplingWritten ? 1 : 0;
}
