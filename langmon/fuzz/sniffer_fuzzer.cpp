// The reader of the driver's header lines under libFuzzer: any first buffer,
// read in place, as LM_WritePort hands it over (no terminator behind it).
#include <cstdint>
#include <cstring>
#include <vector>

#include "jobs/lm_jobs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> buffer(data, data + size);
  PortRecord record{};
  std::strcpy(record.jobControlId, "030000000000C6A000000000");
  LM_SniffJobStream(&record, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (record.jobControlId[LM_ID_CHARS] != 0 || record.jobName[LM_ID_CHARS] != 0) __builtin_trap();
  return 0;
}
