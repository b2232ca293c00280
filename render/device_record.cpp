// Operations on the device record itself.
#include "device_record.h"

#include "dm_client.h"
#include "settings_ids.h"

INT PDEV_IsValid(const DeviceRecord* pdev) {
  return pdev != nullptr && pdev->signature == PDEV_SIGNATURE && pdev->signatureTail == PDEV_SIGNATURE ? 1 : 0;
}

namespace {
// The setting's value word; false when the client cannot read it.
bool ReadSettingWord(DeviceRecord* pdev, WORD wSetting, ULONG_PTR* pValue) {
  *pValue = 0;
  if (pdev == nullptr) return false;
  WORD type = 0;
  INT size = 0;
  return DMAC_GetValue(wSetting, pdev->settings, pdev->printerSettings, &type, &size, pValue) == DMA_OK;
}
}  // namespace

SHORT PDEV_GetSettingShort(DeviceRecord* pdev, WORD wSetting) {
  ULONG_PTR value = 0;
  return ReadSettingWord(pdev, wSetting, &value) ? static_cast<SHORT>(value & 0xFFFF) : 0;
}

INT PDEV_GetSettingInt(DeviceRecord* pdev, WORD wSetting) {
  ULONG_PTR value = 0;
  return ReadSettingWord(pdev, wSetting, &value) ? static_cast<INT>(value & 0xFFFFFFFFu) : 0;
}

LPCWSTR PDEV_GetSettingString(DeviceRecord* pdev, WORD wSetting) {
  ULONG_PTR value = 0;
  return ReadSettingWord(pdev, wSetting, &value) ? reinterpret_cast<LPCWSTR>(value) : nullptr;
}

WORD PDEV_SetSettingShort(DeviceRecord* pdev, WORD wSetting, SHORT value) {
  if (pdev == nullptr) return DMA_ERR_FAILED;
  return DMAC_SetValue(wSetting, pdev->settings, pdev->printerSettings, DMA_TYPE_SHORT, sizeof(SHORT), &value);
}

WORD PDEV_SetSettingNumber(DeviceRecord* pdev, WORD wSetting, LONG value) {
  if (pdev == nullptr) return DMA_ERR_FAILED;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  const WORD status = DMAC_GetValue(wSetting, pdev->settings, pdev->printerSettings, &type, &size, &current);
  if (status != DMA_OK) return status;
  return DMAC_SetValue(wSetting, pdev->settings, pdev->printerSettings, type, size, &value);
}

INT PDEV_CopySetting(DeviceRecord* target, LPVOID sourceSettings, LPVOID sourcePrinterSettings, WORD wSetting) {
  if (target == nullptr || sourceSettings == nullptr) return -1;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wSetting, sourceSettings, sourcePrinterSettings, &type, &size, &value) != DMA_OK) return -1;
  // A number is written from the value word; a text or font record from the
  // address the word holds, which is what the word itself passes.
  return DMAC_SetValue(wSetting, target->settings, target->printerSettings, type, size, &value) == DMA_OK ? 0 : -1;
}
