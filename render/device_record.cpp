// Operations on the device record itself.
#include "device_record.h"

INT PDEV_IsValid(const DeviceRecord* pdev) {
  return pdev != nullptr && pdev->signature == PDEV_SIGNATURE && pdev->signatureTail == PDEV_SIGNATURE ? 1 : 0;
}
