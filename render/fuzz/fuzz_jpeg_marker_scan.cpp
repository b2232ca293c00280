// The JPEG marker scan of escape 4210 under libFuzzer: any bytes, copied
// into a heap block of exactly their length so that a read past the data is
// caught. The scan answers 0 or -1 and reports a count of 0 to 255.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "entry/feature_escapes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<BYTE[]> exact(size != 0 ? new BYTE[size] : nullptr);
  if (size != 0) std::memcpy(exact.get(), data, size);
  INT components = -1;
  const INT answer = FEAT_ScanJpegComponents(exact.get(), size, &components);
  if (answer != 0 && answer != -1) std::abort();
  if (components < 0 || components > 255) std::abort();
  if (answer == -1 && components != 0) std::abort();
  return 0;
}
