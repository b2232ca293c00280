// libFuzzer target: arbitrary bytes as a model database, opened and read
// through every property and record.
#include <platform/testing.h>

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "ddd_query_walk.h"
#include "ddd_walk.h"
#include "model_db.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = platform::testing::LinuxPathOf(TEXT("C:\\FUZZ.DDD"));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ModelContext* context = DDD_OpenModelContextFromPath(TEXT("C:\\FUZZ.DDD"));
  if (context != nullptr) {
    DddWalkEverything(context->main, context->companion);
    DddQueryEverything(context);
    DDD_CloseModelContext(context);
  }
  return 0;
}
