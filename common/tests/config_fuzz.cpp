// Configuration-file bytes through both table loaders: the override table of
// a model (and its fallback section) and the device-mode policies.
#include <platform/testing.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "config_file.h"
#include "dme_policies.h"

// Writes the fuzzer's bytes to one file and loads it back twice, first as the override table of a
// fixed model name and then as device-mode policies. Bytes that a loader rejects end that half
// early; a table that loads is queried before it is freed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = platform::testing::LinuxPathOf(TEXT("C:\\FUZZ.cfg"));
  {
    // The inner block closes the stream, so the bytes are flushed before a loader opens the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CfgOverrideTable* table = CFG_LoadOverrideTable(TEXT("Model-A 1/2"), TEXT("C:\\FUZZ.cfg"));
  if (table != nullptr) {
    WORD flags = 0;
    ULONG_PTR value = 0;
    for (WORD id : {16, 270, 320, 4129, 4359}) {
      CFG_GetOverrideFlags(id, table, &flags);
      CFG_GetOverrideValue(id, table, &value, 3);
    }
  }
  CFG_FreeOverrideTable(table);
  LPWSTR comment = CFG_ReadModelComment(TEXT("Model-A 1/2"), TEXT("C:\\FUZZ.cfg"));
  if (comment != nullptr) GlobalFree(comment);
  DmePolicyTable* policies = DME_LoadPolicies(TEXT("C:\\FUZZ.cfg"), 1);
  if (policies != nullptr) {
    DWORD fields = 0;
    DME_AdjustFieldMask(policies, 0xFFFFFFFF, 1, &fields);
    for (const DmeRule& rule : policies->rules) {
      DWORD driver = 0;
      DME_MapValue(&rule, 14, &driver);
    }
  }
  DME_FreePolicyTable(policies);
  return 0;
}
