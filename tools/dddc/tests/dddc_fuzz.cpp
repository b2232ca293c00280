// libFuzzer target: arbitrary text as a model database source. The compiler
// either refuses it with an error naming a line, or its pair opens in the
// reader and reads back through every property and record.
#include <platform/testing.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ddd_query_walk.h"
#include "ddd_walk.h"
#include "model_db.h"
#include "source.h"
#include "writer.h"

namespace {

void WriteBytes(const std::filesystem::path& path, const dddc::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool SameNameAnyCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = platform::testing::LinuxPathOf(TEXT("C:\\DDDC"));
  static const std::string sourcePath = platform::testing::LinuxPathOf(TEXT("C:\\FUZZ.ddds"));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    std::ofstream out(sourcePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  dddc::Source source;
  dddc::SourceError error;
  dddc::Output output;
  if (!dddc::ParseSource(sourcePath, &source, &error) || !dddc::Compile(source, source.level, &output, &error)) {
    if (error.message.empty() || error.where.file.empty()) std::abort();  // a refusal always says what and where
    return 0;
  }
  // The tool refuses a companion that would replace the main file.
  if (SameNameAnyCase(source.companion, "FUZZ.DDD")) return 0;
  WriteBytes(folder / "FUZZ.DDD", output.main);
  if (!source.companion.empty() && dddc::IsPlainFileName(source.companion))
    WriteBytes(folder / source.companion, output.companion);
  ModelContext* context = DDD_OpenModelContextFromPath(TEXT("C:\\DDDC\\FUZZ.DDD"));
  if (context == nullptr) {
    // Only a source that keeps inconsistencies on purpose may give a pair the
    // reader refuses.
    if (!source.keepInconsistent) std::abort();
    return 0;
  }
  DddWalkEverything(context->main, context->companion);
  DddQueryEverything(context);
  DDD_CloseModelContext(context);
  return 0;
}
