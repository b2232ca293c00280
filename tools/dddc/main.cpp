// dddc: compiles a model database source into the binary main file and, when
// the source names one, its companion beside it.
//
//   dddc [--level N] -o <output.DDD> <source>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "source.h"
#include "writer.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: dddc [--level N] -o <output.DDD> <source>\n");
  return 2;
}

bool WriteFile(const std::filesystem::path& path, const dddc::Bytes& bytes) {
  // Written aside and renamed, so a reader never sees half a file.
  const std::filesystem::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::string input;
  std::int64_t levelOverride = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--level" && i + 1 < argc) {
      char* end = nullptr;
      levelOverride = std::strtoll(argv[++i], &end, 0);
      if (*end != 0 || levelOverride < 0) return Usage();
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (input.empty()) {
      input = arg;
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) return Usage();

  const std::filesystem::path out(output);
  std::error_code ignored;
  std::filesystem::remove(out, ignored);  // a failed compile leaves no stale output behind

  dddc::Source source;
  dddc::SourceError error;
  dddc::Output result;
  bool ok = dddc::ParseSource(input, &source, &error);
  const std::uint32_t level = levelOverride >= 0 ? static_cast<std::uint32_t>(levelOverride) : source.level;
  if (ok) ok = dddc::Compile(source, level, &result, &error);
  if (!ok) {
    std::fprintf(stderr, "%s:%d: error: %s\n", error.where.file.c_str(), error.where.line,
                 error.message.c_str());
    return 1;
  }
  // A companion name with folder parts stays in the header alone (only a
  // source that keeps inconsistencies gets this far with one).
  const bool plain = dddc::IsPlainFileName(source.companion);
  const bool writeCompanion = !source.companion.empty() && plain;
  const std::filesystem::path companion = out.parent_path() / source.companion;
  if (!WriteFile(out, result.main) || (writeCompanion && !WriteFile(companion, result.companion))) {
    std::fprintf(stderr, "%s: error: the output cannot be written\n", output.c_str());
    std::filesystem::remove(out, ignored);
    return 1;
  }
  return 0;
}
