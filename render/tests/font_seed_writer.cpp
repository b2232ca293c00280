// Writes the seeds of the two font fuzz targets into the folders given:
// attribute blocks from the testsupport writer (plain, kerned, extended,
// Shift-JIS, without a direct table), and small glyph-set resources.
#include <cstdio>
#include <string>
#include <vector>

#include "font_fixture_specs.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

void Put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: font_seed_writer <block seed folder> <glyph-set seed folder>\n");
    return 2;
  }
  const std::string blocks = argv[1];
  const std::string sets = argv[2];
  bool ok = true;
  int n = 0;
  for (const font_block::Spec& spec : font_seeds::SeedSpecs())
    ok = WriteFile(blocks + "/block" + std::to_string(n++), font_block::Write(spec)) && ok;

  // Two runs: 'A'..'C' -> 0x41..0x43 and U+3042 -> 0x82A0.
  std::vector<std::uint8_t> set;
  Put32(&set, 0);
  Put32(&set, 4);
  Put32(&set, 4);
  Put32(&set, 2);
  Put32(&set, 0x41 | (3u << 16));
  Put32(&set, 0);
  Put32(&set, 0x3042 | (1u << 16));
  Put32(&set, 0);
  for (std::uint32_t h : {0x41u, 0x42u, 0x43u, 0x82A0u}) Put32(&set, h);
  ok = WriteFile(sets + "/two_runs", set) && ok;
  std::vector<std::uint8_t> empty;
  for (int i = 0; i < 4; ++i) Put32(&empty, 0);
  ok = WriteFile(sets + "/empty", empty) && ok;
  return ok ? 0 : 1;
}
