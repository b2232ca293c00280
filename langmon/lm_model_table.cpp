// The model table: which printers this monitor follows, by the model name of
// the printer's device identifier and by the printer's driver name, and the
// mask of its own model. The only file built twice: kestlmb follows the
// "Lumora M5530", kestlma (compiled with LM_MODEL_B) the "Lumora M5530 B".
#include <cstring>

#include "lm_model_table.h"

namespace {

struct ModelRow {
  const char* modelText;  // compared with the device identifier's MDL
  DWORD modelTextBytes;
  LPCWSTR driverName;  // compared with the printer's "Printer Driver"
  DWORD driverNameChars;
  DWORD maskLow;
  DWORD maskHigh;
};

#ifdef LM_MODEL_B
constexpr DWORD kOwnMaskLow = 0x0;
constexpr DWORD kOwnMaskHigh = 0x20;
constexpr ModelRow kModelRows[] = {
    {"Lumora M5530 B", 14, TEXT("ZQ Lumora M5530 B PS"), 20, kOwnMaskLow, kOwnMaskHigh},
    {"Lumora M5530 B", 14, TEXT("ZQ Lumora M5530 B PCL 6"), 23, kOwnMaskLow, kOwnMaskHigh},
    {nullptr, 0, nullptr, 0, 0, 0},
};
#else
constexpr DWORD kOwnMaskLow = 0x0;
constexpr DWORD kOwnMaskHigh = 0x10;
constexpr ModelRow kModelRows[] = {
    {"Lumora M5530", 12, TEXT("ZQ Lumora M5530 PS"), 18, kOwnMaskLow, kOwnMaskHigh},
    {"Lumora M5530", 12, TEXT("ZQ Lumora M5530 PCL 6"), 21, kOwnMaskLow, kOwnMaskHigh},
    {nullptr, 0, nullptr, 0, 0, 0},
};
#endif

}  // namespace

extern const DWORD LM_OWN_MODEL_LOW = kOwnMaskLow;
extern const DWORD LM_OWN_MODEL_HIGH = kOwnMaskHigh;

BOOL LM_FindModelByName(const char* name, DWORD length, DWORD* maskLow, DWORD* maskHigh) {
  for (const ModelRow* row = kModelRows; row->driverName != nullptr; ++row) {
    if (row->modelTextBytes == length && std::memcmp(row->modelText, name, length) == 0) {
      *maskLow = row->maskLow;
      *maskHigh = row->maskHigh;
      return TRUE;
    }
  }
  *maskLow = 0;
  *maskHigh = 0;
  return FALSE;
}

BOOL LM_FindModelByDriver(const WCHAR* value, DWORD valueChars, DWORD* maskLow, DWORD* maskHigh) {
  for (const ModelRow* row = kModelRows; row->driverName != nullptr; ++row) {
    // Equal to the row's name exactly, whether terminated within the value or not.
    if (row->driverNameChars > valueChars) continue;
    if (std::memcmp(value, row->driverName, row->driverNameChars * sizeof(WCHAR)) != 0) continue;
    if (row->driverNameChars == valueChars || value[row->driverNameChars] == 0) {
      *maskLow = row->maskLow;
      *maskHigh = row->maskHigh;
      return TRUE;
    }
  }
  return FALSE;
}
